/*
 * Turns a text manifest into a list file. TParser reads the manifest line by line: a '[name]' line
 * closes the previous block and opens a new one, and 'key = value' lines fill in the item of the
 * kind chosen from the output's extension. Each finished block adds one entry to the parallel
 * Images or Waves, Files and Lines vectors. PackList then walks those vectors by index, finds and
 * reads each named file, checks it with SDL_image or SDL, and converts non-PNG pictures to PNG.
 * Only after every item has succeeded does it hand the list to the ListFile writer.
 */
#include "platform/ListManifest.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>

#include <filesystem>
#include <fstream>
#include <set>

#include "support/FileUtils.h"
#include "support/StrUtils.h"

namespace zendrik {

namespace {

// Carriage returns are stripped as well, so a manifest with CRLF line endings parses the same way.
std::string Trim(const std::string& S) {
  size_t B = 0, E = S.size();
  while (B < E && (S[B] == ' ' || S[B] == '\t' || S[B] == '\r')) ++B;
  while (E > B && (S[E - 1] == ' ' || S[E - 1] == '\t' || S[E - 1] == '\r')) --E;
  return S.substr(B, E - B);
}

// A '#' at the start or after a blank begins a comment; one inside a word
// (a file name such as "a#1.png") does not.
std::string StripComment(const std::string& Line) {
  // In 'file = a#1.png  # note' the text is cut before '# note'; the '#' in 'a#1.png' follows a
  // letter and stays.
  for (size_t I = 0; I < Line.size(); ++I) {
    if (Line[I] == '#' && (I == 0 || Line[I - 1] == ' ' || Line[I - 1] == '\t')) {
      return Line.substr(0, I);
    }
  }
  return Line;
}

// Parser state: the item being built (both image_ and wave_ are filled, but only the one for the
// manifest's kind is kept), its header line, the keys seen in its block, and every item name seen
// so far.
class TParser {
 public:
  TParser(const std::string& Path, TListKind Kind) : path_(Path) { manifest_.Kind = Kind; }

  TListManifest Parse() {
    std::ifstream Stream(Path());
    if (!Stream) throw EListManifestError(Format("Cannot open manifest %s", path_.c_str()));
    std::string Line;
    // line_ counts every physical line, blank and comment lines included, so reported numbers
    // match the lines in the file.
    while (std::getline(Stream, Line)) {
      ++line_;
      ParseLine(Trim(StripComment(Line)));
    }
    if (Stream.bad()) throw EListManifestError(Format("Cannot read manifest %s", path_.c_str()));
    // The last block has no following header to close it, so it is finished here.
    FinishItem();
    return std::move(manifest_);
  }

 private:
  const std::string& Path() const { return path_; }

  // AtLine 0 means the current line. FinishItem passes the item's header line instead, because a
  // missing 'file =' is found only at the next header or at the end of the file.
  [[noreturn]] void Fail(const std::string& What, int AtLine = 0) const {
    throw EListManifestError(
        Format("%s(%d): %s", path_.c_str(), AtLine ? AtLine : line_, What.c_str()));
  }

  bool Images() const { return manifest_.Kind == TListKind::lkImages; }

  void ParseLine(const std::string& Line) {
    if (Line.empty()) return;
    if (Line.front() == '[') {
      // A lone '[' fails here, since its last character is '['. '[]' passes and is then rejected
      // as an empty name.
      if (Line.back() != ']') Fail("an item header must end with ']'");
      StartItem(Trim(Line.substr(1, Line.size() - 2)));
      return;
    }
    const size_t Eq = Line.find('=');
    if (Eq == std::string::npos) Fail(Format("expected 'key = value', got '%s'", Line.c_str()));
    // Keys ignore letter case and values keep it: 'File = Sky.PNG' sets key 'file' to 'Sky.PNG'.
    const std::string Key = LowerCase(Trim(Line.substr(0, Eq)));
    const std::string Value = Trim(Line.substr(Eq + 1));
    if (!inItem_) Fail(Format("key '%s' before the first [item]", Key.c_str()));
    // The lower-cased key is recorded, so 'file' and 'FILE' in one block count as given twice.
    if (!keys_.insert(Key).second) Fail(Format("key '%s' given twice", Key.c_str()));
    SetKey(Key, Value);
  }

  void StartItem(const std::string& Name) {
    // Closing the previous block first lets its 'file =' check and push happen before the new
    // item's state overwrites it.
    FinishItem();
    if (Name.empty()) Fail("empty item name");
    // Names are compared lower-cased, so '[Sky]' after '[sky]' is a duplicate.
    if (!names_.insert(LowerCase(Name)).second) {
      Fail(Format("item '%s' given twice (names ignore letter case)", Name.c_str()));
    }
    inItem_ = true;
    keys_.clear();
    itemLine_ = line_;
    // Both structs go back to their defaults, so a key missing from this block takes the default,
    // not a previous item's value.
    image_ = TImageItemData{};
    wave_ = TWaveItemData{};
    image_.Name = wave_.Name = Name;
    file_.clear();
  }

  void FinishItem() {
    if (!inItem_) return;
    if (file_.empty()) Fail(Format("item '%s' has no 'file ='", image_.Name.c_str()), itemLine_);
    if (Images()) {
      manifest_.Images.push_back(image_);
    } else {
      manifest_.Waves.push_back(wave_);
    }
    manifest_.Files.push_back(file_);
    manifest_.Lines.push_back(itemLine_);
    inItem_ = false;
  }

  int32_t Int(const std::string& Key, const std::string& Value, int32_t Min, int32_t Max) {
    int32_t V = 0;
    // A parse failure and an out-of-range number give the same message, which shows the allowed
    // range.
    if (!TryStrToInt(Value, V) || V < Min || V > Max) {
      Fail(Format("%s = '%s' is not a number in %d .. %d", Key.c_str(), Value.c_str(), Min, Max));
    }
    return V;
  }

  bool Bool(const std::string& Key, const std::string& Value) {
    if (SameText(Value, "true")) return true;
    if (SameText(Value, "false")) return false;
    Fail(Format("%s = '%s' is neither true nor false", Key.c_str(), Value.c_str()));
  }

  void SetKey(const std::string& Key, const std::string& Value) {
    if (Key == "file") {
      if (Value.empty()) Fail("empty file name");
      file_ = Value;
      return;
    }
    if (Images()) {
      if (Key == "pattern_width") return void(image_.PatternWidth = Int(Key, Value, 0, 65536));
      if (Key == "pattern_height") return void(image_.PatternHeight = Int(Key, Value, 0, 65536));
      if (Key == "skip_width") return void(image_.SkipWidth = Int(Key, Value, 0, 65536));
      if (Key == "skip_height") return void(image_.SkipHeight = Int(Key, Value, 0, 65536));
      if (Key == "transparent") return void(image_.Transparent = Bool(Key, Value));
      if (Key == "system_memory") return void(image_.SystemMemory = Bool(Key, Value));
      if (Key == "transparent_color") {
        // The '$' is required and stays in the text passed to Int; '$FF00FF', for example, must
        // parse and lie in 0 .. 0xFFFFFF.
        if (Value.empty() || Value[0] != '$') {
          Fail(Format("transparent_color = '%s' must be written $BBGGRR", Value.c_str()));
        }
        image_.TransparentColor = static_cast<uint32_t>(Int(Key, Value, 0, 0xFFFFFF));
        return;
      }
    } else {
      if (Key == "looped") return void(wave_.Looped = Bool(Key, Value));
      if (Key == "max_playing_count") {
        return void(wave_.MaxPlayingCount = Int(Key, Value, 0, 1000));
      }
      if (Key == "volume") return void(wave_.Volume = Int(Key, Value, -10000, 0));
      if (Key == "pan") return void(wave_.Pan = Int(Key, Value, -10000, 10000));
      if (Key == "frequency") {
        wave_.Frequency = Int(Key, Value, 0, 200000);
        // Int allows 0 .. 200000; this check removes 1 .. 99, leaving 0 or 100 .. 200000, as
        // CheckWaveItem demands.
        if (wave_.Frequency != 0 && wave_.Frequency < 100) {
          Fail(Format("frequency = %d is below 100 Hz", wave_.Frequency));
        }
        return;
      }
    }
    // A key that belongs to the other kind also ends here, such as 'volume' in an image manifest.
    Fail(Format("unknown key '%s' for a %s list", Key.c_str(), Images() ? ".dxg" : ".dxw"));
  }

  std::string path_;
  TListManifest manifest_;
  int line_ = 0;
  int itemLine_ = 0;
  bool inItem_ = false;
  std::set<std::string> keys_;
  std::set<std::string> names_;
  TImageItemData image_;
  TWaveItemData wave_;
  std::string file_;
};

std::vector<uint8_t> ReadWhole(const std::filesystem::path& Path, const std::string& Manifest,
                               int Line) {
  std::ifstream Stream(Path, std::ios::binary);
  std::vector<uint8_t> Data;
  if (Stream) {
    Data = ReadRest<std::vector<uint8_t>>(Stream);
  }
  // After reading to the end, the stream may report failure together with end of file. Only a
  // failure without end of file, such as a file that could not be opened, is an error.
  if (!Stream && !Stream.eof()) {
    throw EListManifestError(
        Format("%s(%d): cannot read %s", Manifest.c_str(), Line, Path.string().c_str()));
  }
  return Data;
}

std::filesystem::path FindFile(const std::string& Name, const std::filesystem::path& ManifestDir,
                               const std::vector<std::string>& SearchDirs,
                               const std::string& Manifest, int Line) {
  namespace fs = std::filesystem;
  const fs::path Relative(Name);
  std::vector<fs::path> Dirs{ManifestDir};
  Dirs.insert(Dirs.end(), SearchDirs.begin(), SearchDirs.end());
  // With an error code, a folder that cannot be inspected counts as a miss instead of throwing,
  // and the search moves on.
  std::error_code Error;
  for (const fs::path& Dir : Dirs) {
    // An absolute name replaces Dir under operator/, so it is tried exactly as given. With an
    // empty ManifestDir (a manifest path without a folder), the name resolves against the current
    // directory.
    const fs::path Candidate = Dir / Relative;
    if (fs::is_regular_file(Candidate, Error)) return Candidate;
  }
  throw EListManifestError(Format("%s(%d): file '%s' not found in the manifest's folder%s",
                                  Manifest.c_str(), Line, Name.c_str(),
                                  SearchDirs.empty() ? "" : " nor in any --search folder"));
}

// PNG bytes are kept as they are; a picture in another format SDL_image
// reads (a readable XPM, say) is stored as PNG.
std::vector<uint8_t> PngOf(const std::vector<uint8_t>& Data, const std::string& File,
                           const std::string& OutPath, const std::string& Manifest, int Line) {
  SDL_RWops* Ops = SDL_RWFromConstMem(Data.data(), static_cast<int>(Data.size()));
  // IMG_isPNG only looks at the signature; the load below must still succeed, so a damaged PNG is
  // rejected too.
  const bool Png = Ops && IMG_isPNG(Ops);
  // Passing 0 leaves Ops open, so it is closed on the next line.
  SDL_Surface* Picture = Ops ? IMG_Load_RW(Ops, 0) : nullptr;
  if (Ops) SDL_RWclose(Ops);
  if (!Picture) {
    throw EListManifestError(
        Format("%s(%d): %s is not a readable picture", Manifest.c_str(), Line, File.c_str()));
  }
  if (Png) {
    SDL_FreeSurface(Picture);
    return Data;
  }
  // IMG_SavePNG takes a file name, so the picture goes through a temporary file beside the output,
  // such as 'out.dxg.picture.png'. The file is removed whether or not saving worked.
  const std::string Temp = OutPath + ".picture.png";
  const int Saved = IMG_SavePNG(Picture, Temp.c_str());
  SDL_FreeSurface(Picture);
  std::vector<uint8_t> Result;
  if (Saved == 0) Result = ReadWhole(Temp, Manifest, Line);
  std::filesystem::remove(Temp);
  if (Saved != 0) {
    throw EListManifestError(Format("%s(%d): cannot convert %s to PNG: %s", Manifest.c_str(), Line,
                                    File.c_str(), IMG_GetError()));
  }
  return Result;
}

void CheckSound(const std::vector<uint8_t>& Wav, const std::string& File,
                const std::string& Manifest, int Line) {
  SDL_AudioSpec Spec;
  Uint8* Buffer = nullptr;
  Uint32 Length = 0;
  SDL_RWops* Ops = SDL_RWFromConstMem(Wav.data(), static_cast<int>(Wav.size()));
  // Passing 1 makes SDL close Ops itself. The decoded samples only serve as a check and are freed;
  // the original bytes are what gets stored.
  if (!Ops || !SDL_LoadWAV_RW(Ops, 1, &Spec, &Buffer, &Length)) {
    throw EListManifestError(Format("%s(%d): %s is not a readable WAV sound: %s", Manifest.c_str(),
                                    Line, File.c_str(), SDL_GetError()));
  }
  SDL_FreeWAV(Buffer);
}

}  // namespace

TListKind ListKindOfPath(const std::string& Path) {
  // Only the extension counts, in any letter case: 'A.DXG' is an image list, and another extension
  // or none throws.
  const std::string Extension = std::filesystem::path(Path).extension().string();
  if (SameText(Extension, ".dxg")) return TListKind::lkImages;
  if (SameText(Extension, ".dxw")) return TListKind::lkWaves;
  throw EListManifestError(
      Format("%s: a list file must end in .dxg (images) or .dxw (waves)", Path.c_str()));
}

TListManifest ReadListManifest(const std::string& Path, TListKind Kind) {
  return TParser(Path, Kind).Parse();
}

void PackList(const std::string& ManifestPath, const std::string& OutPath,
              const std::vector<std::string>& SearchDirs) {
  // The kind comes from the output path, so the same manifest packed to a .dxw file is parsed with
  // the wave keys.
  const TListKind Kind = ListKindOfPath(OutPath);
  TListManifest Manifest = ReadListManifest(ManifestPath, Kind);
  const std::filesystem::path ManifestDir = std::filesystem::path(ManifestPath).parent_path();
  for (size_t I = 0; I < Manifest.Files.size(); ++I) {
    const int Line = Manifest.Lines[I];
    const std::filesystem::path File =
        FindFile(Manifest.Files[I], ManifestDir, SearchDirs, ManifestPath, Line);
    std::vector<uint8_t> Data = ReadWhole(File, ManifestPath, Line);
    if (Kind == TListKind::lkImages) {
      Manifest.Images[I].Png = PngOf(Data, File.string(), OutPath, ManifestPath, Line);
    } else {
      CheckSound(Data, File.string(), ManifestPath, Line);
      Manifest.Waves[I].Wav = std::move(Data);
    }
  }
  // Writing starts only after every file has been found and checked, so a failing item throws
  // before any writer is called.
  if (Kind == TListKind::lkImages) {
    WriteImageListFile(OutPath, Manifest.Images);
  } else {
    WriteWaveListFile(OutPath, Manifest.Waves);
  }
}

}  // namespace zendrik
