/*
 * Writes unit and weapon tables as binary files. Each record goes through its encoder, and the
 * bytes are appended in vector order, with nothing between or around them.
 */
#include "DataRecords.h"

#include <ostream>

#include "support/FileUtils.h"

namespace zendrik::gamedata {

namespace {

template <typename Record, typename Encoder>
void WriteRecords(const std::string& Path, const std::vector<Record>& Records, Encoder Encode) {
  WriteFileAtomically(Path, [&](std::ostream& Stream) {
    for (const Record& R : Records) {
      // The encoder's result is written raw, so its data must be contiguous bytes.
      const auto Bytes = Encode(R);
      Stream.write(reinterpret_cast<const char*>(Bytes.data()),
                   static_cast<std::streamsize>(Bytes.size()));
    }
  });
}

}  // namespace

void WriteUnitsFile(const std::string& Path, const std::vector<TUnitRecord>& Units) {
  WriteRecords(Path, Units, EncodeUnitRecord);
}

void WriteWeaponsFile(const std::string& Path, const std::vector<TWeaponRecord>& Weapons) {
  WriteRecords(Path, Weapons, EncodeWeaponRecord);
}

}  // namespace zendrik::gamedata
