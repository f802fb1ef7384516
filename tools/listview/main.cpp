// listview: shows a list file by eye.
//
//   listview FILE.dxg [--screenshot OUT.png]
//   listview FILE.dxw
//
// An image list is laid out as a sheet: every item with its name and
// properties, then all its patterns on a grid, each numbered, drawn with
// transparency over a dark cell. The sheet is shown in a window (arrow keys,
// Page Up/Down and the mouse wheel scroll, Escape closes), or with
// --screenshot written whole to a PNG without any window. A wave list is
// listed, and its items are played one after another.
#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>
#include <stdlib.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <exception>
#include <memory>
#include <string>

#include "platform/DXDraw.h"
#include "platform/ImageList.h"
#include "platform/ListManifest.h"
#include "platform/WaveList.h"

using namespace zendrik;

namespace {

// Margin frames the sheet and indents every row. Gap separates the cells and the rows.
constexpr int Margin = 10;
constexpr int Gap = 6;
constexpr uint32_t SheetColor = 0x202020;
constexpr uint32_t CellColor = 0x503010;
constexpr uint32_t FrameColor = 0x808080;
constexpr uint32_t TitleColor = 0xFFFFFF;
constexpr uint32_t NumberColor = 0xA0A0A0;

// Draws four one-pixel strips just outside R, so the cell's own pixels stay untouched. The top and
// bottom strips reach one pixel further on each side to cover the corners.
void Outline(TDXSurface& Sheet, const TRect& R, uint32_t Color) {
  Sheet.FillRect({R.Left - 1, R.Top - 1, R.Right + 1, R.Top}, Color);
  Sheet.FillRect({R.Left - 1, R.Bottom, R.Right + 1, R.Bottom + 1}, Color);
  Sheet.FillRect({R.Left - 1, R.Top, R.Left, R.Bottom}, Color);
  Sheet.FillRect({R.Right, R.Top, R.Right + 1, R.Bottom}, Color);
}

// Gives one title line for each item. A missing picture prints as 0x0 instead of being
// dereferenced.
std::string Describe(int Index, const TPictureCollectionItem& Item) {
  const TDXSurface* Picture = Item.Picture();
  return Format("%d: %s   picture %dx%d, %d pattern(s) of %dx%d, skip %dx%d, %s $%06X", Index,
                Item.Name().c_str(), Picture ? Picture->Width() : 0,
                Picture ? Picture->Height() : 0, Item.PatternCount(), Item.Width(), Item.Height(),
                Item.SkipWidth, Item.SkipHeight, Item.Transparent ? "transparent" : "opaque",
                Item.TransparentColor());
}

// Lays out (and, given a sheet, draws) every item; returns the height used.
int LayOut(TDXImageList& List, TDXSurface* Sheet, TCanvas& Measure) {
  // LayOut runs twice with the same steps. With Sheet null, only Y advances, which gives the
  // height before the sheet is made. Both passes measure text with Measure, so the drawing pass
  // lands on the same positions.
  const int Width = TDXDraw::SurfaceWidth;
  Measure.Brush.Style = TBrushStyle::bsClear;
  int Y = Margin;
  for (int Index = 0; Index < List.Count(); ++Index) {
    TPictureCollectionItem& Item = *List.Items(Index);
    // The title font is set again for each item because the smaller number font below replaces it
    // on Measure.
    Measure.Font = {"Sans", 9, fsBold, TitleColor};
    if (Sheet) Sheet->Canvas().Font = Measure.Font;
    if (Sheet) Sheet->Canvas().Brush.Style = TBrushStyle::bsClear;
    if (Sheet) Sheet->Canvas().TextOut(Margin, Y, Describe(Index, Item));
    Y += Measure.TextHeight("A") + Gap;
    // Patterns wider than the sheet are shown scaled down.
    const double Scale = std::min(1.0, double(Width - 2 * Margin) / std::max(Item.Width(), 1));
    // Example: with Width 800 and a pattern 1560 wide, Scale is 780/1560 = 0.5 and the cell is 780
    // wide. max(...,1) keeps a zero-width item from dividing by zero and keeps every cell at least
    // 1x1.
    const int CellWidth = std::max(1, int(Item.Width() * Scale));
    const int CellHeight = std::max(1, int(Item.Height() * Scale));
    Measure.Font = {"Sans", 7, 0, NumberColor};
    const int NumberHeight = Measure.TextHeight("0");
    int X = Margin;
    for (int Pattern = 0; Pattern < Item.PatternCount(); ++Pattern) {
      // Wraps when a cell would cross the right margin, but never before the first cell of a row.
      // A cell as wide as the usable width is still placed.
      if (X > Margin && X + CellWidth > Width - Margin) {
        X = Margin;
        Y += CellHeight + NumberHeight + Gap;
      }
      if (Sheet) {
        const TRect Cell{X, Y, X + CellWidth, Y + CellHeight};
        Sheet->FillRect(Cell, CellColor);
        Outline(*Sheet, Cell, FrameColor);
        // Scaled patterns are stretched into the cell. Unscaled ones are drawn at their own size
        // from X,Y.
        if (Scale < 1.0) {
          Item.StretchDraw(Sheet, Cell, Pattern);
        } else {
          Item.Draw(Sheet, X, Y, Pattern);
        }
        Sheet->Canvas().Font = Measure.Font;
        Sheet->Canvas().TextOut(X, Y + CellHeight + 1, std::to_string(Pattern));
      }
      // Advances by the wider of the cell and its number label, so labels under narrow patterns do
      // not overlap.
      X += std::max(CellWidth, Measure.TextWidth(std::to_string(Pattern))) + Gap;
    }
    // Leaves room for the last row's cells and numbers, plus an extra gap before the next item's
    // title.
    Y += CellHeight + NumberHeight + 2 * Gap;
  }
  if (Sheet) Sheet->Canvas().Release();
  return Y;
}

int ShowImages(const std::string& Path, const std::string& Screenshot) {
  // These must be set before Draw.Initialize, because SDL reads them when video starts.
  if (!Screenshot.empty()) {
    // No window is needed for a picture of the sheet.
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    setenv("SDL_RENDER_DRIVER", "software", 1);
    setenv("SDL_FRAMEBUFFER_ACCELERATION", "0", 1);
  }
  TDXDraw Draw;
  Draw.SetCaption("listview - " + Path);
  Draw.Initialize();
  TDXImageList List(&Draw);
  List.LoadFromFile(Path);
  // A 1x1 surface used only for its canvas, which measures text in both layout passes.
  TDXSurface Probe(1, 1, 32);
  // The sheet is at least one screen high, so MaxTop below is never negative.
  const int Height = std::max(LayOut(List, nullptr, Probe.Canvas()), TDXDraw::SurfaceHeight);
  TDXSurface Sheet(TDXDraw::SurfaceWidth, Height, 32);
  Sheet.Fill(SheetColor);
  LayOut(List, &Sheet, Probe.Canvas());
  if (!Screenshot.empty()) {
    if (IMG_SavePNG(Sheet.Handle(), Screenshot.c_str()) != 0) {
      std::fprintf(stderr, "listview: cannot write %s: %s\n", Screenshot.c_str(), IMG_GetError());
      return 1;
    }
    std::printf("%s: %d item(s), sheet of 800x%d written to %s\n", Path.c_str(), List.Count(),
                Height, Screenshot.c_str());
    return 0;
  }
  int Top = 0;
  // Top runs from 0 to MaxTop. A sheet exactly one screen high gives MaxTop 0, so nothing scrolls.
  const int MaxTop = Height - TDXDraw::SurfaceHeight;
  for (;;) {
    // The visible band of the sheet is copied and flipped again after every event, whether or not
    // it moved.
    Draw.Surface()->Draw(0, 0, Sheet, {0, Top, TDXDraw::SurfaceWidth, Top + TDXDraw::SurfaceHeight},
                         false);
    Draw.Flip();
    SDL_Event Event;
    if (!SDL_WaitEvent(&Event)) return 1;
    if (Event.type == SDL_QUIT) return 0;
    int Step = 0;
    // Wheel y is positive when scrolling up, so one notch up moves the view 60 pixels toward the
    // top.
    if (Event.type == SDL_MOUSEWHEEL) Step = -Event.wheel.y * 60;
    if (Event.type == SDL_KEYDOWN) {
      switch (Event.key.keysym.sym) {
        case SDLK_ESCAPE:
          return 0;
        case SDLK_DOWN:
          Step = 40;
          break;
        case SDLK_UP:
          Step = -40;
          break;
        case SDLK_PAGEDOWN:
          // A page step keeps 40 pixels of the previous screen in view.
          Step = TDXDraw::SurfaceHeight - 40;
          break;
        case SDLK_PAGEUP:
          Step = 40 - TDXDraw::SurfaceHeight;
          break;
        case SDLK_HOME:
          // Home and End overshoot by the whole height, and the clamp below pins Top to 0 or
          // MaxTop.
          Step = -Height;
          break;
        case SDLK_END:
          Step = Height;
          break;
        default:
          break;
      }
    }
    Top = std::clamp(Top + Step, 0, MaxTop);
  }
}

// Every item is printed and flushed before sound is initialized, so the listing appears before
// anything plays.
int PlayWaves(const std::string& Path) {
  TDXSound Sound;
  TDXWaveList List(&Sound);
  List.LoadFromFile(Path);
  for (int Index = 0; Index < List.Count(); ++Index) {
    const TWaveCollectionItem& Item = *List.Items(Index);
    std::printf("%d: %s   looped %s, max playing %d, volume %d, pan %d, frequency %d\n", Index,
                Item.Name().c_str(), Item.Looped ? "yes" : "no", Item.MaxPlayingCount, Item.Volume,
                Item.Pan, Item.Frequency);
  }
  std::fflush(stdout);
  Sound.Initialize();
  for (int Index = 0; Index < List.Count(); ++Index) {
    TWaveCollectionItem& Item = *List.Items(Index);
    std::printf("playing %s\n", Item.Name().c_str());
    std::fflush(stdout);
    if (Item.Looped) {
      // A loop never ends by itself: two seconds of it.
      Item.Play();
      SDL_Delay(2000);
      Item.Stop();
    } else {
      Item.Play(true);
    }
    // A short pause so one item does not run into the next.
    SDL_Delay(300);
  }
  return 0;
}

int Usage() {
  std::fprintf(stderr,
               "usage: listview FILE.dxg [--screenshot OUT.png]\n       listview FILE.dxw\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  std::string Path, Screenshot;
  for (int I = 1; I < argc; ++I) {
    // Without a following argument, --screenshot falls through to the other branches and, since it
    // starts with '-', ends in Usage.
    if (std::strcmp(argv[I], "--screenshot") == 0 && I + 1 < argc) {
      Screenshot = argv[++I];
    } else if (Path.empty() && argv[I][0] != '-') {
      Path = argv[I];
    } else {
      return Usage();
    }
  }
  if (Path.empty()) return Usage();
  try {
    // The path alone decides the mode. --screenshot is accepted only for image lists.
    if (ListKindOfPath(Path) == TListKind::lkImages) return ShowImages(Path, Screenshot);
    if (!Screenshot.empty()) return Usage();
    return PlayWaves(Path);
  } catch (const std::exception& E) {
    std::fprintf(stderr, "listview: %s\n", E.what());
    return 1;
  }
}
