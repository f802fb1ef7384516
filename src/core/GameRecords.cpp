/*
 * Translates the fixed-size little-endian records of the unit and weapon files to and from their
 * structs. Each record type's layout is written once, as a template over a codec. With
 * TFieldReader it decodes and with TFieldWriter it encodes, so the offsets are the same in both
 * directions. VisitRecords walks a file whole record by whole record. FindRecord stops at the
 * first matching name with lengths and counts clamped. ReadRecords collects every record and
 * refuses bad lengths and counts. Encoding refuses a name or list too long for its field.
 */
#include "core/GameRecords.h"

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cstring>
#include <fstream>

#include "support/Exceptions.h"

namespace zendrik {

namespace {

// Reads the fields of a record from its bytes, bounding lengths and counts.
class TFieldReader {
 public:
  // Holds only a pointer, so the bytes must outlive the reader. Bounds decides whether Bounded
  // clamps or throws.
  TFieldReader(const uint8_t* Bytes, TFieldBounds Bounds) : p_(Bytes), bounds_(Bounds) {}
  // Gives a reader whose offset 0 lies Offset bytes further on, so a nested record uses its own
  // offsets.
  TFieldReader At(size_t Offset) const { return {p_ + Offset, bounds_}; }

  // Byte At is the lowest byte; for example, bytes 01 02 00 00 give 1 + 2*256 = 513.
  void Int(size_t At, int32_t& Value) const {
    const uint8_t* P = p_ + At;
    Value = static_cast<int32_t>(uint32_t(P[0]) | uint32_t(P[1]) << 8 | uint32_t(P[2]) << 16 |
                                 uint32_t(P[3]) << 24);
  }
  void Word(size_t At, uint16_t& Value) const {
    Value = static_cast<uint16_t>(p_[At] | p_[At + 1] << 8);
  }
  void Real(size_t At, double& Value) const {
    uint64_t Bits = 0;
    // Walks from the eighth byte down to the first, so byte At ends in the lowest bits before the
    // 64 bits are reinterpreted as a double.
    for (int I = 7; I >= 0; --I) Bits = Bits << 8 | p_[At + static_cast<size_t>(I)];
    Value = std::bit_cast<double>(Bits);
  }
  // Four flag bytes, any non-zero value set: Down, Up, Left, Right.
  void Directions(size_t At, TDirections& Value) const {
    Value = TDirections();
    const TDirection Order[] = {TDirection::Down, TDirection::Up, TDirection::Left,
                                TDirection::Right};
    for (size_t I = 0; I < 4; ++I) {
      if (p_[At + I] != 0) Value |= Order[I];
    }
  }
  // A length byte and up to MaxLength characters.
  void Name(size_t At, int MaxLength, std::string& Value, const char* What) const {
    // Bounding the length keeps the copy inside the field. With MaxLength 18, a stored 200 becomes
    // 18 under Clamp, while Refuse throws.
    const int Length = Bounded(p_[At], MaxLength, "the length of the", What);
    Value.assign(reinterpret_cast<const char*>(p_ + At + 1), static_cast<size_t>(Length));
  }
  // A count of Width bytes (1 or 4); Items gets as many default items.
  template <class T>
  void Count(size_t At, int Width, int Max, std::vector<T>& Items, const char* What) const {
    // Starts from the single byte; a four-byte count then reads over it. Resizing leaves every
    // entry at its defaults, and the caller's loop then fills exactly Items.size() entries.
    int32_t Stored = p_[At];
    if (Width == 4) Int(At, Stored);
    Items.resize(static_cast<size_t>(Bounded(Stored, Max, "the number of", What)));
  }

 private:
  // Under Clamp a value below 0 becomes 0 and one above Max becomes Max. For example, -3 gives 0,
  // and 50 with Max 40 gives 40.
  int Bounded(int32_t Stored, int Max, const char* Measure, const char* What) const {
    if (bounds_ == TFieldBounds::Refuse && (Stored < 0 || Stored > Max)) {
      throw ExException(Format("%s %s is %d, outside 0..%d", Measure, What, Stored, Max));
    }
    return std::clamp(Stored, 0, Max);
  }

  const uint8_t* p_;
  TFieldBounds bounds_;
};

// Writes the fields of a record into its bytes, refusing what does not fit.
class TFieldWriter {
 public:
  explicit TFieldWriter(uint8_t* Bytes) : p_(Bytes) {}
  TFieldWriter At(size_t Offset) const { return TFieldWriter(p_ + Offset); }

  void Int(size_t At, int32_t Value) const {
    // Mirrors TFieldReader::Int. The unsigned cast stores a negative value in its two's-complement
    // bytes, which the reader turns back into the same value.
    for (size_t I = 0; I < 4; ++I) p_[At + I] = static_cast<uint8_t>(uint32_t(Value) >> (8 * I));
  }
  void Word(size_t At, uint16_t Value) const {
    p_[At] = static_cast<uint8_t>(Value);
    p_[At + 1] = static_cast<uint8_t>(Value >> 8);
  }
  void Real(size_t At, double Value) const {
    const auto Bits = std::bit_cast<uint64_t>(Value);
    for (size_t I = 0; I < 8; ++I) p_[At + I] = static_cast<uint8_t>(Bits >> (8 * I));
  }
  void Directions(size_t At, TDirections Value) const {
    const TDirection Order[] = {TDirection::Down, TDirection::Up, TDirection::Left,
                                TDirection::Right};
    for (size_t I = 0; I < 4; ++I) p_[At + I] = Value.Contains(Order[I]) ? 1 : 0;
  }
  void Name(size_t At, int MaxLength, const std::string& Value, const char* What) const {
    // Unlike the reader, the writer never shortens: a name too long for its field throws instead
    // of being cut.
    if (Value.size() > static_cast<size_t>(MaxLength)) {
      throw ExException(
          Format("the %s \"%s\" is longer than %d characters", What, Value.c_str(), MaxLength));
    }
    p_[At] = static_cast<uint8_t>(Value.size());
    std::memcpy(p_ + At + 1, Value.data(), Value.size());
  }
  template <class T>
  void Count(size_t At, int Width, int Max, const std::vector<T>& Items, const char* What) const {
    // Writes only the count; the caller's loop then writes the items themselves.
    if (Items.size() > static_cast<size_t>(Max)) {
      throw ExException(Format("%zu %s, at most %d fit", Items.size(), What, Max));
    }
    if (Width == 4) {
      Int(At, static_cast<int32_t>(Items.size()));
    } else {
      p_[At] = static_cast<uint8_t>(Items.size());
    }
  }

 private:
  uint8_t* p_;
};

// The layout of the records, written once for both directions: with a
// reader Record is filled, with a writer it is const and stored.
template <class TCodec, class Record>
void BarrelFields(const TCodec& C, Record& B) {
  // Bytes 12 to 15 are left unread and unwritten, so the two doubles start at 16.
  C.Int(0, B.ShotImageIndex);
  C.Int(4, B.ShotTag);
  C.Int(8, B.SoundIndex);
  C.Real(16, B.ShotSpeedX);
  C.Real(24, B.ShotSpeedY);
  // Allows up to 10 commands, counted by the byte at 32. With 10 of them, directions fill 33 to 72
  // and durations fill 76 to 115, inside the 120 bytes.
  C.Count(32, 1, TBarrelRecord::MaxCommands, B.Commands, "path commands");
  for (size_t M = 0; M < B.Commands.size(); ++M) {
    C.Directions(33 + 4 * M, B.Commands[M].Directions);
    C.Int(76 + 4 * M, B.Commands[M].Duration);
  }
}

template <class TCodec, class Record>
void WeaponFields(const TCodec& C, Record& W) {
  // The name field runs from 4 to 23, a length byte and 19 characters, ending just before
  // AmmoPerShot at 24.
  C.Name(4, TWeaponRecord::MaxNameLength, W.Name, "weapon name");
  C.Int(24, W.AmmoPerShot);
  C.Int(28, W.Ammo);
  C.Int(32, W.Damage);
  C.Int(36, W.MaxAmmo);
  C.Word(40, W.Rate);
  C.Count(44, 4, TWeaponRecord::MaxBarrels, W.Barrels, "barrels");
  for (size_t I = 0; I < W.Barrels.size(); ++I) {
    BarrelFields(C.At(48 + TBarrelRecord::Size * I), W.Barrels[I]);
  }
}

template <class TCodec, class Record>
void UnitFields(const TCodec& C, Record& U) {
  // A length byte at 21 and 18 characters fill 21 to 39, ending just before ImageIndex at 40.
  C.Name(21, TUnitRecord::MaxNameLength, U.Name, "unit name");
  C.Int(40, U.ImageIndex);
  C.Int(44, U.ExplosionImageIndex);
  C.Int(48, U.DamageImageIndex);
  C.Int(52, U.ExtraValue);
  C.Int(56, U.MaxHealth);
  C.Int(60, U.Health);
  C.Int(68, U.Scores);
  C.Int(72, U.Lives);
  C.Word(76, U.FireProbability);
  C.Count(96, 4, TUnitRecord::MaxWeapons, U.Weapons, "weapons");
  // Only Weapons.size() slots are handled; slots past the count are skipped on reading and stay
  // zero on writing.
  for (size_t K = 0; K < U.Weapons.size(); ++K) {
    // A slot of 337 bytes: the weapon's name, then 40 offset pairs.
    const TCodec Slot = C.At(100 + 337 * K);
    Slot.Name(0, TUnitWeaponSlot::MaxNameLength, U.Weapons[K].Name, "weapon name");
    // Offsets is a fixed array of 40 pairs, so all 40 pairs are handled whatever the weapon's
    // barrel count. Pair J sits at 17 + 8*J, so pair 39 fills 329 to 336, the slot's last byte.
    for (size_t J = 0; J < U.Weapons[K].Offsets.size(); ++J) {
      Slot.Int(17 + 8 * J, U.Weapons[K].Offsets[J][0]);
      Slot.Int(21 + 8 * J, U.Weapons[K].Offsets[J][1]);
    }
  }
}

// These checks tie the field offsets to the declared sizes: 100 + 20*337 = 6840, 17 + 40*8 = 337,
// and 48 + 40*120 = 4848.
static_assert(100 + TUnitRecord::MaxWeapons * 337 == TUnitRecord::Size);
static_assert(17 + TWeaponRecord::MaxBarrels * 8 == 337);
static_assert(48 + TWeaponRecord::MaxBarrels * TBarrelRecord::Size == TWeaponRecord::Size);

// Opens a record file, makes sure it holds whole records and hands them to
// Visit in order, with their index, until Visit returns false.
template <class TRecord, class TVisit>
void VisitRecords(const std::string& Path, TVisit Visit) {
  std::ifstream File(Path, std::ios::binary);
  if (!File) {
    throw EFOpenError(Format("Cannot open file \"%s\". %s", Path.c_str(), std::strerror(errno)));
  }
  File.seekg(0, std::ios::end);
  const auto Size = static_cast<long long>(File.tellg());
  File.seekg(0);
  // Only a positive multiple of the record size passes. A units file of 6839 or 6841 bytes is
  // refused before any record is read.
  if (Size <= 0 || Size % TRecord::Size != 0) {
    throw EReadError(Format("Stream read error in \"%s\": %lld bytes are not whole records of %d",
                            Path.c_str(), Size, TRecord::Size));
  }
  std::array<uint8_t, TRecord::Size> Bytes;
  // The loop ends when read fails at the end of the file. Since the size was checked, every read
  // before that fills the whole buffer.
  for (int Index = 0; File.read(reinterpret_cast<char*>(Bytes.data()), TRecord::Size); ++Index) {
    if (!Visit(Bytes, Index)) return;
  }
}

template <class TRecord, class TDecode>
TRecord FindRecord(const std::string& Path, const std::string& Name, TDecode Decode) {
  TRecord Record;
  VisitRecords<TRecord>(Path, [&](const auto& Bytes, int) {
    // Every record is decoded before its name is compared, so when no name matches, Record is left
    // holding the file's last record. The comparison is exact and case-sensitive.
    Record = Decode(Bytes, TFieldBounds::Clamp);
    return Record.Name != Name;
  });
  return Record;
}

template <class TRecord, class TDecode>
std::vector<TRecord> ReadRecords(const std::string& Path, TDecode Decode) {
  std::vector<TRecord> Records;
  VisitRecords<TRecord>(Path, [&](const auto& Bytes, int Index) {
    try {
      Records.push_back(Decode(Bytes, TFieldBounds::Refuse));
    } catch (const ExException& E) {
      throw ExException(Format("\"%s\", record %d: %s", Path.c_str(), Index + 1, E.what()));
    }
    return true;
  });
  return Records;
}

// Encodes with Fields, naming the record in any error.
template <class TRecord, class TFields>
std::array<uint8_t, TRecord::Size> Encode(const TRecord& Record, const char* What, TFields Fields) {
  // Zero-initialised, so bytes that no field writes stay zero.
  std::array<uint8_t, TRecord::Size> Bytes{};
  try {
    Fields(TFieldWriter(Bytes.data()), Record);
  } catch (const ExException& E) {
    throw ExException(Format("%s \"%s\": %s", What, Record.Name.c_str(), E.what()));
  }
  return Bytes;
}

}  // namespace

TUnitRecord DecodeUnitRecord(std::span<const uint8_t, TUnitRecord::Size> Bytes,
                             TFieldBounds Bounds) {
  TUnitRecord U;
  UnitFields(TFieldReader(Bytes.data(), Bounds), U);
  return U;
}

TWeaponRecord DecodeWeaponRecord(std::span<const uint8_t, TWeaponRecord::Size> Bytes,
                                 TFieldBounds Bounds) {
  TWeaponRecord W;
  WeaponFields(TFieldReader(Bytes.data(), Bounds), W);
  return W;
}

std::array<uint8_t, TUnitRecord::Size> EncodeUnitRecord(const TUnitRecord& Unit) {
  // Instantiating with the writer and a const record makes the shared layout store the record's
  // fields rather than fill them.
  return Encode(Unit, "unit", UnitFields<TFieldWriter, const TUnitRecord>);
}

std::array<uint8_t, TWeaponRecord::Size> EncodeWeaponRecord(const TWeaponRecord& Weapon) {
  return Encode(Weapon, "weapon", WeaponFields<TFieldWriter, const TWeaponRecord>);
}

TUnitRecord FindUnitRecord(const std::string& Path, const std::string& Name) {
  return FindRecord<TUnitRecord>(Path, Name, DecodeUnitRecord);
}

TWeaponRecord FindWeaponRecord(const std::string& Path, const std::string& Name) {
  return FindRecord<TWeaponRecord>(Path, Name, DecodeWeaponRecord);
}

std::vector<TUnitRecord> ReadUnitRecords(const std::string& Path) {
  return ReadRecords<TUnitRecord>(Path, DecodeUnitRecord);
}

std::vector<TWeaponRecord> ReadWeaponRecords(const std::string& Path) {
  return ReadRecords<TWeaponRecord>(Path, DecodeWeaponRecord);
}

}  // namespace zendrik
