// Sprites that show image-list pictures: an animated picture, and a grid of
// cells drawn from one picture's patterns.
#pragma once

#include <vector>

#include "presentation/Sprite.h"

namespace zendrik {

class TDXSurface;
class TPictureCollectionItem;

// Whether two patterns placed at (X1, Y1) and (X2, Y2) touch with pixels
// that are not transparent. S1 and S2 hold the patterns at R1 and R2. Without
// a surface the rectangles decide; surfaces of different depths that overlap
// count as touching; a lock that fails counts as no contact.
bool PixelOverlap(TDXSurface* S1, TDXSurface* S2, const TRect& R1, const TRect& R2, int X1, int Y1,
                  int X2, int Y2);

class TImageSprite : public TSprite {
 public:
  using TSprite::TSprite;
  const char* ClassName() const override { return "TImageSprite"; }

  int FrameCount = 0;
  bool FrameLoop = false;                     // wrap around instead of stopping on the last frame
  double FramePos = 0;                        // in frames
  double FrameSpeed = 0;                      // frames per tick
  int FirstFrame = 0;                         // the pattern shown for frame 0
  TPictureCollectionItem* Picture = nullptr;  // not owned
  bool PixelExact = false;                    // contacts are confirmed pixel by pixel
  TBoundsField<bool> Wrap{*this, false};      // the position wraps around the surface

  int CurrentPattern() const { return TruncToInt(FramePos) + FirstFrame; }
  // The bounds moved so that the picture is centred on the sprite.
  TRect DrawRect() const;
  // Where the current pattern, drawn by Render, is opaque on the surface.
  TRect SolidRect();

  void Render() override;
  void Advance(int Elapsed) override;
  TRect GetBounds() const override;
  bool AcceptsCollision(TSprite* Other) override;
};

class TBackgroundSprite : public TSprite {
 public:
  explicit TBackgroundSprite(TSprite* Parent);
  const char* ClassName() const override { return "TBackgroundSprite"; }

  // Not owned; gives every cell's pattern.
  TBoundsField<TPictureCollectionItem*> Picture{*this, nullptr};
  // Row-major, GridWidth × GridHeight; written by the owner.
  std::vector<int> Cells;                 // pattern per cell; negative: empty
  std::vector<bool> SolidCells;           // cells that take part in contacts
  TBoundsField<bool> Wrap{*this, false};  // the grid repeats endlessly

  int GridWidth() const { return gridWidth_; }
  int GridHeight() const { return gridHeight_; }
  // A non-positive size empties the grid; a new size fills every cell with
  // pattern 0, solid.
  void SetGridSize(int Width, int Height);
  // -1 outside the grid.
  int CellAt(int Column, int Row) const;
  // False outside the grid.
  bool SolidAt(int Column, int Row) const;

  void Render() override;
  TRect GetBounds() const override;
  bool AcceptsCollision(TSprite* Other) override;
  // Wrapped, with an opaque pattern in every cell.
  bool CoversSurface() const override;
  // Clip less the side bands that sprites drawn after this one, beside it
  // under the engine, cover opaquely: where Render draws.
  TRect UncoveredClip(TRect Clip);

 private:
  // The size of pattern 0; false when there is nothing to draw or test.
  bool CellSize(int& CellWidth, int& CellHeight) const;

  int gridWidth_ = 0, gridHeight_ = 0;
};

}  // namespace zendrik
