/*
 * Supplies TPersistent's base Assign, which accepts no source and raises EConvertError naming both
 * classes.
 */
#include "support/Object.h"

#include "support/Exceptions.h"

namespace zendrik {

void TPersistent::Assign(const TPersistent* Source) {
  throw EConvertError(Format("Cannot assign a %s to a %s", Source ? Source->ClassName() : "nil",
                             ClassName()));
}

}  // namespace zendrik
