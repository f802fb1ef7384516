// Text on a surface: fonts by family name (found through fontconfig, or
// registered from a file at run time), sizes in points, colours as $BBGGRR.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "support/Region.h"

typedef struct _TTF_Font TTF_Font;
struct SDL_Surface;

namespace zendrik {

class TDXSurface;

enum TFontStyle : unsigned { fsBold = 1, fsItalic = 2, fsUnderline = 4, fsStrikeOut = 8 };
using TFontStyles = unsigned;

struct TFont {
  std::string Name = "Sans";
  int Size = 8;  // points, at 96 pixels per inch
  TFontStyles Style = 0;
  uint32_t Color = 0;
  bool operator==(const TFont&) const = default;
};

// Clear and hatched brushes leave the background of text untouched; a solid
// brush fills the text cell and FillRect with its colour.
enum class TBrushStyle { bsSolid, bsClear, bsHatched };

struct TBrush {
  TBrushStyle Style = TBrushStyle::bsSolid;
  uint32_t Color = 0xFFFFFF;
};

// Registers the faces of a font file for this run under their family names
// (the game's "CRYSTAL_.TTF" becomes "Crystal"); gives the number of faces
// added, 0 when the file is no readable font. Names are matched ignoring
// letter case and win over the system's fonts.
int AddFontResource(const std::string& Path);
// Forgets the faces of a registered file; false when it was not registered.
bool RemoveFontResource(const std::string& Path);

class TCanvas {
 public:
  explicit TCanvas(TDXSurface& Surface) : surface_(Surface) {}
  ~TCanvas();
  TCanvas(const TCanvas&) = delete;
  TCanvas& operator=(const TCanvas&) = delete;

  TFont Font;
  TBrush Brush;

  void TextOut(int X, int Y, const std::string& Text);
  int TextWidth(const std::string& Text);
  int TextHeight(const std::string& Text);
  void FillRect(const TRect& Rect);
  // Ends a use of the canvas: the face it selected is let go and the next
  // use selects Font afresh.
  void Release();

 private:
  // A stretch of text that one face draws: the selected font where it has
  // the characters, else a system font that has them.
  struct TRun {
    TTF_Font* Face;
    std::string Text;
  };
  TTF_Font* Selected();
  std::vector<TRun> Runs(const std::string& Text);
  static int RunWidth(const TRun& Run);
  // The run as the face draws it in Color. Drawings are kept: a frame draws
  // mostly the texts of the frame before, and laying text out costs more
  // than the copy.
  SDL_Surface* Rendered(const TRun& Run, uint32_t Color);

  TDXSurface& surface_;
  TTF_Font* selected_ = nullptr;
  TFont selectedFont_;
  int generation_ = -1;
  // Drawings by face, text and colour, of the fonts' generation drawnFor_.
  std::map<std::tuple<TTF_Font*, std::string, uint32_t>, SDL_Surface*> drawn_;
  int drawnFor_ = -1;
};

}  // namespace zendrik
