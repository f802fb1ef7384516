// The name=value store of the settings file and the game's six settings.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "support/Object.h"

namespace zendrik {

class TCustomSettings : public TPersistent {
 public:
  TCustomSettings() = default;
  const char* ClassName() const override { return "TCustomSettings"; }

  std::vector<std::string> Lines;

  void Assign(const TPersistent* Source) override;

  // The value after the first "=" of the first line whose name part equals
  // Name ignoring case; empty when there is none. Nothing is trimmed.
  virtual void ReadString(const std::string& Name, std::string& Value) const;
  virtual bool ReadBool(const std::string& Name) const;
  virtual int32_t ReadInteger(const std::string& Name) const;
  virtual double ReadFloat(const std::string& Name) const;
  // Writers append a line; they never replace one.
  virtual void WriteBool(const std::string& Name, bool Value);
  virtual void WriteInteger(const std::string& Name, int32_t Value);
  virtual void WriteString(const std::string& Name, const std::string& Value);
  virtual bool LoadFromFile(const std::string& Path) = 0;

 protected:
  // Derived classes call this from their constructor.
  virtual void SetDefaults() {}
  std::string ValueOf(const std::string& Name) const;
};

class TZKSettings : public TCustomSettings {
 public:
  TZKSettings();
  const char* ClassName() const override { return "TZKSettings"; }

  bool Music;
  bool Sound;
  bool FullScreen;
  std::string PlayerName;
  std::string Country;
  bool ShowFPS;

  // False when Path does not exist (the settings stay). Reads the keys in a
  // fixed order; a bad boolean stops the load with the conversion error,
  // keeping what was read before it.
  bool LoadFromFile(const std::string& Path) override;
  // Writes the six lines, CR LF ended, through a temporary file renamed over
  // Path.
  void SaveToFile(const std::string& Path);

 protected:
  void SetDefaults() override;
};

// The program's settings: created with the defaults and loaded from
// "settings.cfg" on the first call. A load error propagates from that call,
// but the object stays and later calls return it.
TZKSettings& Settings();

}  // namespace zendrik
