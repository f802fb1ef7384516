#include "platform/Canvas.h"

#include <SDL2/SDL_ttf.h>
#include <fontconfig/fontconfig.h>

#include <map>
#include <tuple>
#include <vector>

#include "platform/Surface.h"
#include "support/Exceptions.h"
#include "support/StrUtils.h"

namespace zendrik {

namespace {

// Font files found or registered, and the faces opened from them per size.
class TFontCache {
 public:
  ~TFontCache() {
    CloseAll();
    if (ttfStarted_) TTF_Quit();
    if (fcStarted_) FcFini();
  }

  int Generation() const { return generation_; }

  int Register(const std::string& Path) {
    StartTTF();
    TTF_Font* Probe = TTF_OpenFont(Path.c_str(), 12);
    if (!Probe) return 0;
    const long Faces = TTF_FontFaces(Probe);
    TTF_CloseFont(Probe);
    int Added = 0;
    for (long Index = 0; Index < Faces; ++Index) {
      TTF_Font* Face = TTF_OpenFontIndex(Path.c_str(), 12, Index);
      if (!Face) continue;
      const char* Family = TTF_FontFaceFamilyName(Face);
      if (Family && *Family) {
        registered_[LowerCase(Family)] = {Path, Index};
        ++Added;
      }
      TTF_CloseFont(Face);
    }
    if (Added) ++generation_;
    return Added;
  }

  bool Unregister(const std::string& Path) {
    bool Found = false;
    for (auto It = registered_.begin(); It != registered_.end();) {
      if (It->second.Path == Path) {
        It = registered_.erase(It);
        Found = true;
      } else {
        ++It;
      }
    }
    if (Found) {
      CloseAll();
      ++generation_;
    }
    return Found;
  }

  TTF_Font* Open(const TFont& Font) {
    StartTTF();
    TFace Face;
    bool Synthesize = (Font.Style & fsBold) != 0;
    auto Registered = registered_.find(LowerCase(Font.Name));
    if (Registered != registered_.end()) {
      Face = Registered->second;
    } else {
      // Asking fontconfig costs more than drawing the text: each family and
      // style is matched once.
      const auto MatchKey = std::make_tuple(LowerCase(Font.Name), Font.Style & (fsBold | fsItalic));
      auto Matched = matched_.find(MatchKey);
      if (Matched == matched_.end()) {
        bool Bold = false;
        TFace Found = Match(Font, Bold);
        Matched = matched_.emplace(MatchKey, std::make_pair(Found, Bold)).first;
      }
      Face = Matched->second.first;
      Synthesize = Synthesize && !Matched->second.second;
    }
    const int Size = Font.Size > 0 ? Font.Size : 1;
    const auto Key = std::make_tuple(Face.Path, Face.Index, Size);
    auto It = open_.find(Key);
    if (It == open_.end()) {
      TTF_Font* Opened = TTF_OpenFontIndexDPI(Face.Path.c_str(), Size, Face.Index, 96, 96);
      if (!Opened) {
        throw Exception(Format("Cannot open font '%s' (%s): %s", Font.Name.c_str(),
                               Face.Path.c_str(), TTF_GetError()));
      }
      It = open_.emplace(Key, Opened).first;
    }
    int Style = TTF_STYLE_NORMAL;
    if (Synthesize) Style |= TTF_STYLE_BOLD;
    if (Font.Style & fsItalic) Style |= TTF_STYLE_ITALIC;
    if (Font.Style & fsUnderline) Style |= TTF_STYLE_UNDERLINE;
    if (Font.Style & fsStrikeOut) Style |= TTF_STYLE_STRIKETHROUGH;
    if (TTF_GetFontStyle(It->second) != Style) TTF_SetFontStyle(It->second, Style);
    return It->second;
  }

 private:
  struct TFace {
    std::string Path;
    long Index = 0;
  };

  void StartTTF() {
    if (ttfStarted_) return;
    if (TTF_Init() != 0)
      throw Exception(Format("Cannot start the font engine: %s", TTF_GetError()));
    ttfStarted_ = true;
  }

  // The system font fontconfig picks for the family; Bold tells whether the
  // file itself is bold, so that bold is synthesised only for regular faces.
  TFace Match(const TFont& Font, bool& Bold) {
    if (!fcStarted_) {
      if (!FcInit()) throw Exception("Cannot start fontconfig");
      fcStarted_ = true;
    }
    FcPattern* Pattern = FcPatternCreate();
    FcPatternAddString(Pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(Font.Name.c_str()));
    FcPatternAddInteger(Pattern, FC_WEIGHT,
                        Font.Style & fsBold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
    FcPatternAddInteger(Pattern, FC_SLANT,
                        Font.Style & fsItalic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
    FcPatternAddBool(Pattern, FC_SCALABLE, FcTrue);
    FcConfigSubstitute(nullptr, Pattern, FcMatchPattern);
    FcDefaultSubstitute(Pattern);
    FcResult Result;
    FcPattern* Found = FcFontMatch(nullptr, Pattern, &Result);
    FcPatternDestroy(Pattern);
    TFace Face;
    FcChar8* File = nullptr;
    if (Found && FcPatternGetString(Found, FC_FILE, 0, &File) == FcResultMatch) {
      Face.Path = reinterpret_cast<const char*>(File);
      int Index = 0;
      if (FcPatternGetInteger(Found, FC_INDEX, 0, &Index) == FcResultMatch) Face.Index = Index;
      int Weight = FC_WEIGHT_REGULAR;
      FcPatternGetInteger(Found, FC_WEIGHT, 0, &Weight);
      Bold = Weight >= FC_WEIGHT_DEMIBOLD;
    }
    if (Found) FcPatternDestroy(Found);
    if (Face.Path.empty()) throw Exception(Format("No font found for '%s'", Font.Name.c_str()));
    return Face;
  }

  void CloseAll() {
    for (auto& Entry : open_) TTF_CloseFont(Entry.second);
    open_.clear();
  }

  bool ttfStarted_ = false;
  bool fcStarted_ = false;
  int generation_ = 0;
  std::map<std::string, TFace> registered_;
  // The system faces found for a family and its bold and italic bits, with
  // whether the file itself is bold.
  std::map<std::tuple<std::string, unsigned>, std::pair<TFace, bool>> matched_;
  std::map<std::tuple<std::string, long, int>, TTF_Font*> open_;
};

TFontCache& Fonts() {
  static TFontCache Cache;
  return Cache;
}

SDL_Color ToSDLColor(uint32_t Color) { return {RedOf(Color), GreenOf(Color), BlueOf(Color), 255}; }

}  // namespace

int AddFontResource(const std::string& Path) { return Fonts().Register(Path); }

bool RemoveFontResource(const std::string& Path) { return Fonts().Unregister(Path); }

TTF_Font* TCanvas::Selected() {
  if (!selected_ || !(selectedFont_ == Font) || generation_ != Fonts().Generation()) {
    selected_ = Fonts().Open(Font);
    selectedFont_ = Font;
    generation_ = Fonts().Generation();
  }
  return selected_;
}

void TCanvas::Release() { selected_ = nullptr; }

int TCanvas::TextWidth(const std::string& Text) {
  int W = 0, H = 0;
  TTF_SizeUTF8(Selected(), Text.c_str(), &W, &H);
  return W;
}

int TCanvas::TextHeight(const std::string& Text) {
  int W = 0, H = 0;
  TTF_SizeUTF8(Selected(), Text.c_str(), &W, &H);
  return H;
}

void TCanvas::TextOut(int X, int Y, const std::string& Text) {
  if (Text.empty()) return;
  TTF_Font* Face = Selected();
  if (Brush.Style == TBrushStyle::bsSolid) {
    int W = 0, H = 0;
    TTF_SizeUTF8(Face, Text.c_str(), &W, &H);
    surface_.FillRect({X, Y, X + W, Y + H}, Brush.Color);
  }
  SDL_Surface* Glyphs = TTF_RenderUTF8_Blended(Face, Text.c_str(), ToSDLColor(Font.Color));
  if (!Glyphs) return;
  SDL_SetSurfaceBlendMode(Glyphs, SDL_BLENDMODE_BLEND);
  SDL_Rect Dest{X, Y, 0, 0};
  SDL_BlitSurface(Glyphs, nullptr, surface_.Handle(), &Dest);
  SDL_FreeSurface(Glyphs);
}

void TCanvas::FillRect(const TRect& Rect) {
  if (Brush.Style != TBrushStyle::bsClear) surface_.FillRect(Rect, Brush.Color);
}

}  // namespace zendrik
