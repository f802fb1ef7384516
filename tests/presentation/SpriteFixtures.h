// Sprites and pictures the presentation tests build for themselves.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/DXDraw.h"
#include "platform/ImageList.h"
#include "platform/Surface.h"
#include "presentation/ImageSprite.h"

namespace zendrik::test {

// A sprite whose reactions the test sets, writing what happens to it into a
// shared log as "<event> <name>[ <other>]".
class TLogSprite : public TSprite {
 public:
  TLogSprite(TSprite* Parent, std::string Name, std::vector<std::string>& Log, int X = 0, int Y = 0,
             int Size = 10)
      : TSprite(Parent), Name(std::move(Name)), log_(Log) {
    this->X = X;
    this->Y = Y;
    Width = Height = Size;
  }

  std::string Name;
  bool ProbeInAdvance = false;
  std::function<void(TLogSprite* Other, bool& Done)> OnHit;
  std::function<void(int Elapsed)> OnAdvance;

  static const std::string& NameOf(TSprite* S) { return static_cast<TLogSprite*>(S)->Name; }

  void HandleCollision(TSprite* Other, bool& Done) override {
    log_.push_back("hit " + Name + " " + NameOf(Other));
    if (OnHit) OnHit(static_cast<TLogSprite*>(Other), Done);
  }
  void Render() override { log_.push_back("render " + Name); }
  void Advance(int Elapsed) override {
    log_.push_back("advance " + Name);
    if (OnAdvance) OnAdvance(Elapsed);
    if (ProbeInAdvance) LastHits = CheckCollisions();
  }
  int LastHits = -1;

 private:
  std::vector<std::string>& log_;
};

// An initialised display (offscreen) and an image list prepared for it.
class TPictures {
 public:
  TPictures() : List(&Draw) { Draw.Initialize(); }

  static constexpr uint32_t Key = 0x00FF00;  // the transparent colour

  // An item of Width × Height whose pixels Colour(x, y) gives ($BBGGRR),
  // cut into patterns of PatternWidth × PatternHeight (0: the whole picture).
  TPictureCollectionItem* Add(int Width, int Height, int PatternWidth, int PatternHeight,
                              const std::function<uint32_t(int, int)>& Colour) {
    auto Picture = std::make_unique<TDXSurface>(Width, Height, 32);
    for (int Y = 0; Y < Height; ++Y) {
      for (int X = 0; X < Width; ++X) Picture->FillRect({X, Y, X + 1, Y + 1}, Colour(X, Y));
    }
    return AddPicture(std::move(Picture), PatternWidth, PatternHeight);
  }
  // A solid square of one colour.
  TPictureCollectionItem* Square(int Size, uint32_t Colour) {
    auto Picture = std::make_unique<TDXSurface>(Size, Size, 32);
    Picture->Fill(Colour);
    return AddPicture(std::move(Picture), 0, 0);
  }

  TDXDraw Draw;
  TDXImageList List;

 private:
  TPictureCollectionItem* AddPicture(std::unique_ptr<TDXSurface> Picture, int PatternWidth,
                                     int PatternHeight) {
    TPictureCollectionItem* Item = List.Add();
    Item->PatternWidth = PatternWidth;
    Item->PatternHeight = PatternHeight;
    Item->SetTransparentColor(Key);
    Item->SetPicture(std::move(Picture));
    return Item;
  }
};

}  // namespace zendrik::test
