/*
 * Stores settings as raw name=value lines in Lines. Readers scan them for the first matching name
 * and convert the text, and writers append lines. TZKSettings maps its six fields to fixed keys:
 * it loads by splitting the file into Lines and saves by rebuilding Lines and writing them out.
 * Settings hands out one lazily created instance.
 */
#include "support/Settings.h"

#include <fstream>
#include <sstream>

#include "support/Exceptions.h"
#include "support/FileUtils.h"
#include "support/StrUtils.h"

namespace zendrik {

void TCustomSettings::Assign(const TPersistent* Source) {
  if (auto* Other = dynamic_cast<const TCustomSettings*>(Source)) {
    // Only Lines is copied; a TZKSettings target keeps its typed fields as they were.
    Lines = Other->Lines;
    return;
  }
  TPersistent::Assign(Source);
}

std::string TCustomSettings::ValueOf(const std::string& Name) const {
  for (const std::string& Line : Lines) {
    // Splits at the first '=', so "a=b=c" gives name "a" and value "b=c". Lines without '=' are
    // skipped.
    const size_t Eq = Line.find('=');
    if (Eq == std::string::npos) continue;
    if (SameText(Line.substr(0, Eq), Name)) return Line.substr(Eq + 1);
  }
  return {};
}

void TCustomSettings::ReadString(const std::string& Name, std::string& Value) const {
  Value = ValueOf(Name);
}

bool TCustomSettings::ReadBool(const std::string& Name) const { return StrToBool(ValueOf(Name)); }

int32_t TCustomSettings::ReadInteger(const std::string& Name) const {
  return StrToInt(ValueOf(Name));
}

double TCustomSettings::ReadFloat(const std::string& Name) const {
  return StrToFloat(ValueOf(Name));
}

void TCustomSettings::WriteBool(const std::string& Name, bool Value) {
  Lines.push_back(Name + "=" + (Value ? "-1" : "0"));
}

void TCustomSettings::WriteInteger(const std::string& Name, int32_t Value) {
  Lines.push_back(Name + "=" + std::to_string(Value));
}

void TCustomSettings::WriteString(const std::string& Name, const std::string& Value) {
  Lines.push_back(Name + "=" + Value);
}

TZKSettings::TZKSettings() { TZKSettings::SetDefaults(); }

void TZKSettings::SetDefaults() {
  Music = true;
  Sound = true;
  FullScreen = false;
  PlayerName = "Player";
  Country = "USA";
  ShowFPS = true;
}

namespace {

// Splits text into lines ended by CR LF, LF or CR.
std::vector<std::string> SplitLines(const std::string& Text) {
  std::vector<std::string> Result;
  std::string Line;
  for (size_t I = 0; I < Text.size(); ++I) {
    const char C = Text[I];
    if (C == '\r' || C == '\n') {
      Result.push_back(Line);
      Line.clear();
      // A CR directly followed by LF ends just one line: "a\r\nb\n" gives "a" and "b", while
      // "a\n\nb" keeps the empty middle line.
      if (C == '\r' && I + 1 < Text.size() && Text[I + 1] == '\n') ++I;
    } else {
      Line += C;
    }
  }
  // Text after the last line break still counts, and a final break adds no empty line.
  if (!Line.empty()) Result.push_back(Line);
  return Result;
}

}  // namespace

bool TZKSettings::LoadFromFile(const std::string& Path) {
  std::ifstream File(Path, std::ios::binary);
  if (!File) return false;
  std::ostringstream Text;
  Text << File.rdbuf();
  Lines = SplitLines(Text.str());
  ShowFPS = ReadBool("show_fps");
  FullScreen = ReadBool("full_screen");
  Sound = ReadBool("sound");
  Music = ReadBool("music");
  ReadString("player_name", PlayerName);
  ReadString("country", Country);
  return true;
}

void TZKSettings::SaveToFile(const std::string& Path) {
  // Lines is rebuilt from scratch, so any keys the file held beyond the six are not written back.
  Lines.clear();
  WriteBool("show_fps", ShowFPS);
  WriteBool("full_screen", FullScreen);
  WriteBool("sound", Sound);
  WriteBool("music", Music);
  WriteString("player_name", PlayerName);
  WriteString("country", Country);
  WriteFileAtomically(Path, [this](std::ostream& Stream) {
    for (const std::string& Line : Lines) Stream << Line << "\r\n";
  });
}

TZKSettings& Settings() {
  static TZKSettings* Instance = nullptr;
  if (!Instance) {
    static TZKSettings Storage;
    // Instance is set before the load runs. A missing file makes LoadFromFile return false, which
    // is ignored, so the defaults stay.
    Instance = &Storage;
    Instance->LoadFromFile("settings.cfg");
  }
  return *Instance;
}

}  // namespace zendrik
