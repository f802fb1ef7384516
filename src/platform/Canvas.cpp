/*
 * Turns a TFont into an SDL_ttf face and draws text with it on a surface. One process-wide cache
 * resolves the family from files registered by AddFontResource, or else through fontconfig. It
 * keeps opened faces keyed by file, face index and size, and a generation counter that rises
 * whenever the registered set changes. A canvas compares that counter to drop its selected face
 * and its rendered texts. Text is split into runs per face, with characters the selected face
 * lacks drawn in a system fallback face at the same size and style.
 */
#include "platform/Canvas.h"

#include <SDL2/SDL_ttf.h>
#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <map>
#include <optional>
#include <tuple>
#include <vector>

#include "platform/Surface.h"
#include "support/Exceptions.h"
#include "support/StrUtils.h"
#include "support/Utf8.h"

namespace zendrik {

namespace {

// Font files found or registered, and the faces opened from them per size.
class TFontCache {
 public:
  // Runs at program exit, since the cache is a function-local static. Faces are closed before
  // TTF_Quit and the sorted font set is destroyed before FcFini, because each needs its library
  // still running.
  ~TFontCache() {
    CloseAll();
    if (fallbackOrder_) FcFontSetDestroy(fallbackOrder_);
    if (ttfStarted_) TTF_Quit();
    if (fcStarted_) FcFini();
  }

  int Generation() const { return generation_; }

  // Probes at size 12 only to learn how many faces the file holds. Each face with a non-empty
  // family is stored under its lower-cased family, so a later file with the same family replaces
  // the earlier entry. An unreadable file returns 0 without throwing.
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
    // Only a real addition bumps the generation, so canvases reselect and can pick up a newly
    // registered family.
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
      // Every cached face is closed, system ones included, since faces from the removed file may
      // be among them. The generation bump then makes canvases drop face pointers that now dangle.
      CloseAll();
      ++generation_;
    }
    return Found;
  }

  TTF_Font* Open(const TFont& Font) {
    StartTTF();
    TFace Face;
    // Registered faces always get bold synthesised when asked for; matched faces only when
    // fontconfig's file is not bold itself.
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
        // Example: "Crystal" in bold, not registered. If fontconfig returns a regular file, Bold
        // stays false, so Synthesize stays true and TTF_STYLE_BOLD is set below.
        TFace Found = Match(Font, Bold);
        Matched = matched_.emplace(MatchKey, std::make_pair(Found, Bold)).first;
      }
      Face = Matched->second.first;
      Synthesize = Synthesize && !Matched->second.second;
    }
    // Sizes of 0 or below are opened at 1; the size is in points at 96 DPI.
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
    // One opened face is shared by every font of the same file and size whatever its style, so
    // each Open sets the style that the asking font needs.
    if (TTF_GetFontStyle(It->second) != Style) TTF_SetFontStyle(It->second, Style);
    return It->second;
  }

  // A face of the system's that draws Ch, at the size and in the style of
  // Primary; none when no font has the character.
  TTF_Font* Fallback(TTF_Font* Primary, int Size, char32_t Ch) {
    auto Found = fallbacks_.find(Ch);
    // Misses are remembered too, as an empty optional, so a character no font has is looked up
    // once.
    if (Found == fallbacks_.end()) Found = fallbacks_.emplace(Ch, FindFallback(Ch)).first;
    if (!Found->second) return nullptr;
    const TFace& Face = *Found->second;
    const auto Key = std::make_tuple(Face.Path, Face.Index, Size);
    auto It = open_.find(Key);
    if (It == open_.end()) {
      TTF_Font* Opened = TTF_OpenFontIndexDPI(Face.Path.c_str(), Size, Face.Index, 96, 96);
      if (!Opened) {
        // A file that fails to open becomes a miss, so it is not tried again.
        Found->second.reset();
        return nullptr;
      }
      It = open_.emplace(Key, Opened).first;
    }
    // The fallback takes the selected face's style, so bold or italic text stays bold or italic
    // across runs.
    const int Style = TTF_GetFontStyle(Primary);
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
    // SDL_ttf starts on first use, from Register or Open, and a failure throws.
    if (TTF_Init() != 0)
      throw Exception(Format("Cannot start the font engine: %s", TTF_GetError()));
    ttfStarted_ = true;
  }

  // The system font fontconfig picks for the family; Bold tells whether the
  // file itself is bold, so that bold is synthesised only for regular faces.
  TFace Match(const TFont& Font, bool& Bold) {
    // The family, weight, slant and scalable wish go into a pattern, and substitution fills the
    // rest. FcFontMatch then returns the single best system font, whose weight decides Bold.
    StartFontconfig();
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
    // No file in the match throws, so callers always get a path.
    if (Face.Path.empty()) throw Exception(Format("No font found for '%s'", Font.Name.c_str()));
    return Face;
  }

  // The fonts fontconfig would put in place of a sans-serif one, best
  // first, asked once; outline fonts only, since SDL_ttf scales no bitmap
  // (colour emoji) font to the text's size.
  std::optional<TFace> FindFallback(char32_t Ch) {
    StartFontconfig();
    // The sans-serif order is sorted once and kept. If sorting fails, this character is a miss,
    // and a later character tries the sort again.
    if (!fallbackOrder_) {
      FcPattern* Pattern = FcPatternCreate();
      FcPatternAddString(Pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>("sans-serif"));
      FcConfigSubstitute(nullptr, Pattern, FcMatchPattern);
      FcDefaultSubstitute(Pattern);
      FcResult Result;
      fallbackOrder_ = FcFontSort(nullptr, Pattern, FcFalse, nullptr, &Result);
      FcPatternDestroy(Pattern);
      if (!fallbackOrder_) return std::nullopt;
    }
    for (int I = 0; I < fallbackOrder_->nfont; ++I) {
      FcPattern* Font = fallbackOrder_->fonts[I];
      FcCharSet* Chars = nullptr;
      FcBool Outline = FcFalse, Color = FcFalse;
      FcChar8* File = nullptr;
      // Fonts without a character set, without Ch or without a file are skipped, in sorted order,
      // so the first usable one wins.
      if (FcPatternGetCharSet(Font, FC_CHARSET, 0, &Chars) != FcResultMatch ||
          !FcCharSetHasChar(Chars, Ch) ||
          FcPatternGetString(Font, FC_FILE, 0, &File) != FcResultMatch) {
        continue;
      }
      FcPatternGetBool(Font, FC_OUTLINE, 0, &Outline);
      FcPatternGetBool(Font, FC_COLOR, 0, &Color);
      // Bitmap and colour fonts are passed over, for the reason given above.
      if (!Outline || Color) continue;
      TFace Face;
      Face.Path = reinterpret_cast<const char*>(File);
      int Index = 0;
      if (FcPatternGetInteger(Font, FC_INDEX, 0, &Index) == FcResultMatch) Face.Index = Index;
      return Face;
    }
    return std::nullopt;
  }

  void StartFontconfig() {
    if (fcStarted_) return;
    if (!FcInit()) throw Exception("Cannot start fontconfig");
    fcStarted_ = true;
  }

  // Closes every opened face and forgets it; the next Open reopens what it needs.
  void CloseAll() {
    for (auto& Entry : open_) TTF_CloseFont(Entry.second);
    open_.clear();
  }

  bool ttfStarted_ = false;
  bool fcStarted_ = false;
  // Rises on every change of the registered set; canvases compare it with the value they last saw.
  int generation_ = 0;
  std::map<std::string, TFace> registered_;
  // The system faces found for a family and its bold and italic bits, with
  // whether the file itself is bold.
  std::map<std::tuple<std::string, unsigned>, std::pair<TFace, bool>> matched_;
  // Shared by registered, matched and fallback faces, keyed by file, face index and size.
  std::map<std::tuple<std::string, long, int>, TTF_Font*> open_;
  FcFontSet* fallbackOrder_ = nullptr;
  // The fallback found for each character asked for; none when no font has it.
  std::map<char32_t, std::optional<TFace>> fallbacks_;
};

// Created on first use and lives until the program ends.
TFontCache& Fonts() {
  static TFontCache Cache;
  return Cache;
}

// The colour's parts as SDL needs them, always opaque.
SDL_Color ToSDLColor(uint32_t Color) { return {RedOf(Color), GreenOf(Color), BlueOf(Color), 255}; }

}  // namespace

// Returns how many families the file added; 0 when it could not be read.
int AddFontResource(const std::string& Path) { return Fonts().Register(Path); }

bool RemoveFontResource(const std::string& Path) { return Fonts().Unregister(Path); }

// Reopens when nothing is selected, when Font differs from the font last selected, or when the
// generation has moved since then.
TTF_Font* TCanvas::Selected() {
  if (!selected_ || !(selectedFont_ == Font) || generation_ != Fonts().Generation()) {
    selected_ = Fonts().Open(Font);
    selectedFont_ = Font;
    generation_ = Fonts().Generation();
  }
  return selected_;
}

// Drops only the face pointer, so the next drawing resolves Font again; the rendered texts stay.
void TCanvas::Release() { selected_ = nullptr; }

TCanvas::~TCanvas() {
  for (const auto& Entry : drawn_) SDL_FreeSurface(Entry.second);
}

SDL_Surface* TCanvas::Rendered(const TRun& Run, uint32_t Color) {
  // A change of the fonts may close faces: their drawings go with them. The
  // few texts of a screen stay well under the bound; past it (a counter
  // running through its values) the drawings start afresh.
  constexpr size_t Bound = 256;
  // The key holds the face pointer, and a face reopened after a generation change may reuse a
  // closed face's address, so the whole cache is cleared then. Reaching 256 entries clears it too.
  if (drawnFor_ != Fonts().Generation() || drawn_.size() >= Bound) {
    for (const auto& Entry : drawn_) SDL_FreeSurface(Entry.second);
    drawn_.clear();
    drawnFor_ = Fonts().Generation();
  }
  auto Key = std::make_tuple(Run.Face, Run.Text, Color);
  if (const auto It = drawn_.find(Key); It != drawn_.end()) return It->second;
  SDL_Surface* Glyphs = TTF_RenderUTF8_Blended(Run.Face, Run.Text.c_str(), ToSDLColor(Color));
  // A failed render is not stored, so it is tried again on the next draw.
  if (!Glyphs) return nullptr;
  SDL_SetSurfaceBlendMode(Glyphs, SDL_BLENDMODE_BLEND);
  drawn_.emplace(std::move(Key), Glyphs);
  return Glyphs;
}

std::vector<TCanvas::TRun> TCanvas::Runs(const std::string& Text) {
  TTF_Font* Primary = Selected();
  const std::u32string Chars = DecodeUtf8(Text);
  // Example: "Aé✓" with ✓ missing from the selected face gives two runs, {selected, "Aé"} and
  // {fallback, "✓"}. A character no font has stays in the selected face's run.
  const bool Whole = std::all_of(Chars.begin(), Chars.end(), [Primary](char32_t Ch) {
    return TTF_GlyphIsProvided32(Primary, Ch) != 0;
  });
  // The common case: the font has every character, the text is one run.
  if (Whole) return {TRun{Primary, Text}};
  std::vector<TRun> Result;
  for (char32_t Ch : Chars) {
    TTF_Font* Face = Primary;
    if (!TTF_GlyphIsProvided32(Primary, Ch)) {
      // Sizes are clamped as in Open, so the fallback matches the selected face's size.
      Face = Fonts().Fallback(Primary, Font.Size > 0 ? Font.Size : 1, Ch);
      if (!Face) Face = Primary;
    }
    // Neighbouring characters from the same face join one run, so each face is measured and
    // rendered once per stretch.
    if (Result.empty() || Result.back().Face != Face) Result.push_back(TRun{Face, ""});
    Result.back().Text += EncodeUtf8(Ch);
  }
  return Result;
}

int TCanvas::RunWidth(const TRun& Run) {
  int W = 0, H = 0;
  // A failed measure leaves W at 0.
  TTF_SizeUTF8(Run.Face, Run.Text.c_str(), &W, &H);
  return W;
}

int TCanvas::TextWidth(const std::string& Text) {
  int Width = 0;
  // Summing the runs counts fallback glyphs at their own widths.
  for (const TRun& Run : Runs(Text)) Width += RunWidth(Run);
  return Width;
}

int TCanvas::TextHeight(const std::string& Text) {
  int W = 0, H = 0;
  // Measured with the selected face only, fallback faces aside.
  TTF_SizeUTF8(Selected(), Text.c_str(), &W, &H);
  return H;
}

void TCanvas::TextOut(int X, int Y, const std::string& Text) {
  // Empty text draws nothing, not even the brush.
  if (Text.empty()) return;
  TTF_Font* Primary = Selected();
  const std::vector<TRun> Parts = Runs(Text);
  if (Brush.Style == TBrushStyle::bsSolid) {
    int Width = 0;
    for (const TRun& Run : Parts) Width += RunWidth(Run);
    // A solid brush fills the whole text box first: the summed run widths by the selected face's
    // height.
    surface_.FillRect({X, Y, X + Width, Y + TextHeight(Text)}, Brush.Color);
  }
  // Each run is rendered in the font's colour, cached, and blitted with blending over the surface.
  for (const TRun& Run : Parts) {
    SDL_Surface* Glyphs = Rendered(Run, Font.Color);
    if (!Glyphs) continue;
    // A fallback face shares the selected one's baseline.
    SDL_Rect Dest{X, Y + TTF_FontAscent(Primary) - TTF_FontAscent(Run.Face), 0, 0};
    SDL_BlitSurface(Glyphs, nullptr, surface_.Handle(), &Dest);
    // A single run needs no advance; with several, each run starts where the previous one ended.
    if (Parts.size() > 1) X += RunWidth(Run);
  }
}

void TCanvas::FillRect(const TRect& Rect) {
  // Any brush style except clear fills the rectangle.
  if (Brush.Style != TBrushStyle::bsClear) surface_.FillRect(Rect, Brush.Color);
}

}  // namespace zendrik
