// Finding list items by name regardless of letter case, through a hash of
// the lower-cased names that is rebuilt after any change of the list.
#pragma once

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "support/StrUtils.h"

namespace zendrik {

template <class TItem>
class TNameIndex {
 public:
  void Invalidate() { valid_ = false; }

  // The first item of that name, or none.
  TItem* Find(const std::vector<std::unique_ptr<TItem>>& Items, const std::string& Name) const {
    if (!valid_) {
      names_.clear();
      for (auto It = Items.rbegin(); It != Items.rend(); ++It) {
        names_[LowerCase((*It)->Name())] = It->get();
      }
      valid_ = true;
    }
    auto Found = names_.find(LowerCase(Name));
    return Found == names_.end() ? nullptr : Found->second;
  }

 private:
  mutable std::unordered_map<std::string, TItem*> names_;
  mutable bool valid_ = false;
};

}  // namespace zendrik
