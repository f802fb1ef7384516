// The built picture lists, read as the game reads them: every name the game
// looks up is in the list it looks in, with the patterns it counts on, and
// the pictures fit the places the game draws them at. Transparent pictures
// have clean edges, since the pixel-exact collision test counts every pixel
// that differs from the transparent colour. Every picture the unit and weapon
// records point at exists.
#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "TableSource.h"
#include "core/GameRecords.h"
#include "platform/ImageList.h"

namespace zendrik {
namespace {

namespace fs = std::filesystem;

const std::vector<std::string> AllLists = {"Splash",     "Main",           "Game",    "menu",
                                           "TempImg",    "units",          "shoots",  "damages",
                                           "explosions", "bonuses",        "MenuWnd", "MenuWnd2",
                                           "MenuHelp",   "MenuHighScores", "Dlg"};

std::string ListPath(const std::string& List) {
  return (fs::path(ZENDRIK_GAME_FILES_DIR) / (List + ".dxg")).string();
}

// Each list is loaded once, with the real loader, without a display.
TDXImageList& Loaded(const std::string& List) {
  static std::map<std::string, std::unique_ptr<TDXImageList>> Lists;
  auto& Slot = Lists[List];
  if (!Slot) {
    Slot = std::make_unique<TDXImageList>();
    Slot->LoadFromFile(ListPath(List));
  }
  return *Slot;
}

TRect At(int Left, int Top, const TPictureCollectionItem& Item) {
  return {Left, Top, Left + Item.Width(), Top + Item.Height()};
}

bool Inside(const TRect& Inner, const TRect& Outer) {
  return Inner.Left >= Outer.Left && Inner.Top >= Outer.Top && Inner.Right <= Outer.Right &&
         Inner.Bottom <= Outer.Bottom;
}

bool Overlap(const TRect& A, const TRect& B) {
  return A.Left < B.Right && B.Left < A.Right && A.Top < B.Bottom && B.Top < A.Bottom;
}

std::string Show(const TRect& R) {
  return "(" + std::to_string(R.Left) + "," + std::to_string(R.Top) + ")-(" +
         std::to_string(R.Right) + "," + std::to_string(R.Bottom) + ")";
}

const TRect Screen{0, 0, 800, 600};

// The picture's pixels as R, G, B, A bytes.
struct TPixels {
  explicit TPixels(const TPictureCollectionItem& Item) {
    SDL_Surface* Converted =
        SDL_ConvertSurfaceFormat(Item.Picture()->Handle(), SDL_PIXELFORMAT_RGBA32, 0);
    if (!Converted) throw std::runtime_error(SDL_GetError());
    Width = Converted->w;
    Height = Converted->h;
    for (int Y = 0; Y < Height; ++Y) {
      const Uint8* Row = static_cast<const Uint8*>(Converted->pixels) + Y * Converted->pitch;
      Bytes.insert(Bytes.end(), Row, Row + Width * 4);
    }
    SDL_FreeSurface(Converted);
  }
  const Uint8* At(int X, int Y) const { return &Bytes[(Y * Width + X) * 4]; }
  bool Clear(int X, int Y) const { return At(X, Y)[3] == 0; }

  int Width = 0, Height = 0;
  std::vector<Uint8> Bytes;
};

struct TExpected {
  const char* List;
  const char* Name;
  int Patterns;  // 0: at least one
};

TEST(GameArt, EveryPictureTheGameLooksUpIsInItsListWithItsPatterns) {
  const TExpected Expected[] = {
      {"Main", "back", 0},
      {"Game", "sky", 1},
      {"Game", "GameBase", 1},
      {"Game", "LampsRG", 0},
      {"Game", "Energy", 6},  // full to empty
      {"Game", "PathInd", 0},
      {"Game", "lives", 4},  // 3, 2, 1 and 0 lives
      {"Game", "upgrade_s", 0},
      {"Game", "rockets_s", 0},
      {"Game", "armor_s", 0},
      {"Game", "WheelsGame", 0},
      {"TempImg", "Door", 0},
      {"TempImg", "Text", 0},
      {"TempImg", "WheelsAnim", 0},
      {"menu", "Start", 3},
      {"menu", "Options", 3},
      {"menu", "Hight", 3},
      {"menu", "Help", 3},
      {"menu", "Visit", 3},
      {"menu", "Exit", 3},
      {"MenuWnd", "bcg", 0},
      {"MenuWnd", "back", 3},
      {"MenuWnd", "OptionsBtn", 3},
      {"MenuWnd2", "bcg", 0},
      {"MenuWnd2", "back", 3},
      {"MenuHelp", "up", 3},
      {"MenuHelp", "down", 3},
      {"MenuHelp", "help", 3},  // the controls, the bonuses, the enemies
      {"MenuHighScores", "clear", 3},
      {"MenuHighScores", "view_whs", 3},
      {"Dlg", "dlg", 0},
      {"Dlg", "clear", 0},
      {"Dlg", "exit", 0},
      {"Dlg", "sendres", 0},
      {"Dlg", "enter", 0},
      {"Dlg", "yes", 3},
      {"Dlg", "no", 3},
      {"Dlg", "ok", 3},
  };
  for (const TExpected& Case : Expected) {
    SCOPED_TRACE(std::string(Case.List) + ".dxg \"" + Case.Name + "\"");
    const TPictureCollectionItem* Item = Loaded(Case.List).Find(Case.Name);
    if (Case.Patterns > 0) {
      EXPECT_EQ(Item->PatternCount(), Case.Patterns);
    } else {
      EXPECT_GE(Item->PatternCount(), 1);
    }
  }
  // The loading screen stretches the first item, whatever its name.
  EXPECT_GE(Loaded("Splash").Count(), 1);
  // The door's wheels and the lamps animate while the door moves.
  EXPECT_GE(Loaded("TempImg").Find("WheelsAnim")->PatternCount(), 2);
  EXPECT_GE(Loaded("Game").Find("LampsRG")->PatternCount(), 2);
}

TEST(GameArt, UnitPicturesHaveTheFramesTheImagesPlay) {
  // The player's ship: 0-3 bank left, 4-5 level flight, 6-9 bank right.
  EXPECT_EQ(Loaded("units").Items(0)->PatternCount(), 10);
  // A bonus carrier's picture follows its bonus class, 0 to 6.
  EXPECT_EQ(Loaded("bonuses").Count(), 7);
  // Flashes and explosions play their patterns once; they come in several sizes.
  for (const char* List : {"damages", "explosions"}) {
    SCOPED_TRACE(List);
    const TDXImageList& Effects = Loaded(List);
    ASSERT_GE(Effects.Count(), 2);
    std::map<int, int> Sizes;
    for (int I = 0; I < Effects.Count(); ++I) {
      EXPECT_GE(Effects.Items(I)->PatternCount(), 4) << Effects.Items(I)->Name();
      ++Sizes[Effects.Items(I)->Width()];
    }
    EXPECT_GE(Sizes.size(), 2u);
  }
  EXPECT_GE(Loaded("shoots").Count(), 1);
}

TEST(GameArt, PicturesFitWhereTheGameDrawsThem) {
  // The main menu's buttons lie on the screen and apart.
  const std::vector<std::pair<const char*, TRect>> Menu = {
      {"Start", {483, 191}}, {"Options", {589, 102}}, {"Hight", {597, 256}},
      {"Help", {483, 31}},   {"Visit", {586, 353}},   {"Exit", {482, 432}}};
  std::vector<TRect> Buttons;
  for (const auto& [Name, Place] : Menu) {
    Buttons.push_back(At(Place.Left, Place.Top, *Loaded("menu").Find(Name)));
    EXPECT_TRUE(Inside(Buttons.back(), Screen)) << Name << " " << Show(Buttons.back());
  }
  for (size_t A = 0; A < Buttons.size(); ++A) {
    for (size_t B = A + 1; B < Buttons.size(); ++B) {
      EXPECT_FALSE(Overlap(Buttons[A], Buttons[B])) << Menu[A].first << " " << Menu[B].first;
    }
  }

  // The play screen: the frame covers the screen, the door the playfield.
  const TPictureCollectionItem& Base = *Loaded("Game").Find("GameBase");
  EXPECT_EQ(At(0, 0, Base), Screen);
  const TPictureCollectionItem& Door = *Loaded("TempImg").Find("Door");
  EXPECT_EQ(Door.Width(), 562);
  EXPECT_EQ(Door.Height(), 600);
  EXPECT_TRUE(Inside(At(260, 140, *Loaded("TempImg").Find("Text")), At(0, 0, Door)));
  const std::vector<std::pair<const char*, TRect>> Panel = {
      {"LampsRG", {633, 105}}, {"Energy", {616, 468}},    {"lives", {585, 334}},
      {"PathInd", {743, 338}}, {"upgrade_s", {764, 575}}, {"rockets_s", {738, 575}},
      {"armor_s", {712, 575}}, {"WheelsGame", {538, 235}}};
  for (const auto& [Name, Place] : Panel) {
    EXPECT_TRUE(Inside(At(Place.Left, Place.Top, *Loaded("Game").Find(Name)), Screen)) << Name;
  }
  // The bonus lights sit side by side, 26 pixels apart.
  EXPECT_LE(Loaded("Game").Find("armor_s")->Width(), 26);
  EXPECT_LE(Loaded("Game").Find("rockets_s")->Width(), 26);
  EXPECT_EQ(Loaded("Game").Find("WheelsGame")->Width(),
            Loaded("TempImg").Find("WheelsAnim")->Width());

  // Sub-screens: the back button, the options plates, the help page and buttons.
  for (const char* List : {"MenuWnd", "MenuWnd2"}) {
    EXPECT_TRUE(Inside(At(556, 538, *Loaded(List).Find("back")), Screen)) << List;
  }
  const TPictureCollectionItem& Plate = *Loaded("MenuWnd").Find("OptionsBtn");
  EXPECT_FALSE(Overlap(At(185, 173, Plate), At(185, 229, Plate)));
  EXPECT_FALSE(Overlap(At(385, 327, Plate), At(385, 383, Plate)));
  EXPECT_TRUE(Inside(At(385, 383, Plate), Screen));
  const TRect Up = At(655, 430, *Loaded("MenuHelp").Find("up"));
  const TRect Down = At(655, 488, *Loaded("MenuHelp").Find("down"));
  const TRect Page = At(128, 69, *Loaded("MenuHelp").Find("help"));
  EXPECT_FALSE(Overlap(Up, Down));
  EXPECT_TRUE(Inside(Down, Screen));
  EXPECT_TRUE(Inside(Page, Screen));
  EXPECT_FALSE(Overlap(Page, Up)) << Show(Page);
  const TRect Clear = At(250, 527, *Loaded("MenuHighScores").Find("clear"));
  const TRect View = At(390, 527, *Loaded("MenuHighScores").Find("view_whs"));
  const TRect Back = At(556, 538, *Loaded("MenuWnd2").Find("back"));
  EXPECT_FALSE(Overlap(Clear, View));
  EXPECT_FALSE(Overlap(View, Back));
  EXPECT_TRUE(Inside(View, Screen));
}

TEST(GameArt, DialogPicturesFitTheirPlacesOnThePlate) {
  const TDXImageList& Dlg = Loaded("Dlg");
  const TRect Plate = At(0, 0, *Dlg.Find("dlg"));
  for (const TRect& Corner : {TRect{200, 200}, TRect{163, 207}}) {
    EXPECT_TRUE(Inside(At(Corner.Left, Corner.Top, *Dlg.Find("dlg")), Screen));
  }
  // Buttons: confirm at 30,120 and cancel at 180,120; the name dialog's at 100,120.
  const TRect Yes = At(30, 120, *Dlg.Find("yes"));
  const TRect No = At(180, 120, *Dlg.Find("no"));
  const TRect Ok = At(100, 120, *Dlg.Find("ok"));
  for (const TRect& Button : {Yes, No, Ok}) EXPECT_TRUE(Inside(Button, Plate)) << Show(Button);
  EXPECT_FALSE(Overlap(Yes, No));
  // Messages lie on the plate, above the buttons.
  const std::vector<std::pair<const char*, TRect>> Messages = {
      {"clear", {35, 30}}, {"exit", {85, 60}}, {"sendres", {40, 25}}, {"enter", {25, 20}}};
  for (const auto& [Name, Place] : Messages) {
    const TRect Message = At(Place.Left, Place.Top, *Dlg.Find(Name));
    EXPECT_TRUE(Inside(Message, Plate)) << Name << " " << Show(Message);
    EXPECT_LE(Message.Bottom, Yes.Top + 4) << Name;
  }
  // The name dialog: the edit field (60,70, 200 x 50) and the score's prompt
  // (200,17) lie on the plate.
  EXPECT_TRUE(Inside(TRect{60, 70, 260, 120}, Plate));
  EXPECT_LT(200, Plate.Right);
}

TEST(GameArt, TransparentPicturesHaveCleanEdges) {
  for (const std::string& List : AllLists) {
    const TDXImageList& Pictures = Loaded(List);
    for (int I = 0; I < Pictures.Count(); ++I) {
      const TPictureCollectionItem& Item = *Pictures.Items(I);
      if (!Item.Transparent) continue;
      SCOPED_TRACE(List + ".dxg \"" + Item.Name() + "\"");
      const TPixels Pixels(Item);
      int Soft = 0, Keyed = 0, Clear = 0;
      for (int Y = 0; Y < Pixels.Height; ++Y) {
        for (int X = 0; X < Pixels.Width; ++X) {
          const Uint8* P = Pixels.At(X, Y);
          if (P[3] == 0) ++Clear;
          if (P[3] != 0 && P[3] != 255) ++Soft;
          if (P[3] == 255 && RGBColor(P[0], P[1], P[2]) == Item.TransparentColor()) ++Keyed;
        }
      }
      // No half-transparent fringe, and no drawn pixel that the key would hide.
      EXPECT_EQ(Soft, 0);
      EXPECT_EQ(Keyed, 0);
      EXPECT_LT(Clear, Pixels.Width * Pixels.Height);  // something is drawn
    }
  }
}

TEST(GameArt, ShapesAreSeeThroughWhereTheGameNeedsIt) {
  // The playfield shows through the frame; the panel does not.
  const TPixels Base(*Loaded("Game").Find("GameBase"));
  for (int Y = 0; Y < 600; Y += 7) {
    for (int X = 0; X < 562; X += 7) ASSERT_TRUE(Base.Clear(X, Y)) << X << "," << Y;
    for (int X = 572; X < 800; X += 7) ASSERT_FALSE(Base.Clear(X, Y)) << X << "," << Y;
  }
  // Shaped buttons react only over their plate: their corners are clear.
  for (const auto& [List, Name] :
       std::vector<std::pair<std::string, std::string>>{{"menu", "Start"},
                                                        {"menu", "Exit"},
                                                        {"MenuWnd", "back"},
                                                        {"MenuHelp", "up"},
                                                        {"MenuHelp", "down"}}) {
    const TPictureCollectionItem& Item = *Loaded(List).Find(Name);
    const TPixels Pixels(Item);
    EXPECT_TRUE(Pixels.Clear(0, 0)) << Name;
    EXPECT_TRUE(Pixels.Clear(Item.Width() - 1, Item.Height() - 1)) << Name;
    EXPECT_FALSE(Pixels.Clear(Item.Width() / 2, Item.Height() / 2)) << Name;
  }
  // The top of the help page stays clear for the screen's title at 320,95.
  const TPixels Help(*Loaded("MenuHelp").Find("help"));
  for (int X = 320 - 128; X < 420 - 128; X += 3) EXPECT_TRUE(Help.Clear(X, 95 - 69 + 10)) << X;
}

TEST(GameArt, UnitAndEffectListsFollowThePictureCatalogue) {
  // The records number their pictures by this catalogue; the art follows it
  // item by item, with the sizes the muzzle offsets assume.
  const std::string Catalogue = (fs::path(ZENDRIK_DATA_DIR) / "images.tbl").string();
  const gamedata::ImageCatalog Images =
      gamedata::ParseImageCatalog(gamedata::ReadTextFile(Catalogue), Catalogue);
  for (const char* List : {"units", "shoots", "damages", "explosions", "bonuses"}) {
    SCOPED_TRACE(List);
    const auto Found = Images.Lists.find(std::string(List) + ".dxg");
    ASSERT_NE(Found, Images.Lists.end());
    const TDXImageList& Pictures = Loaded(List);
    ASSERT_EQ(Pictures.Count(), static_cast<int>(Found->second.size()));
    for (int I = 0; I < Pictures.Count(); ++I) {
      const gamedata::ImageItem& Wanted = Found->second[I];
      const TPictureCollectionItem& Item = *Pictures.Items(I);
      EXPECT_EQ(Item.Name(), Wanted.Name) << I;
      EXPECT_EQ(Item.Width(), Wanted.Width) << Wanted.Name;
      EXPECT_EQ(Item.Height(), Wanted.Height) << Wanted.Name;
      EXPECT_EQ(Item.PatternCount(), Wanted.Frames) << Wanted.Name;
    }
  }
}

TEST(GameArt, EveryPictureTheRecordsNameExists) {
  const fs::path Files(ZENDRIK_GAME_FILES_DIR);
  const auto Units = ReadUnitRecords((Files / "Units.dat").string());
  const auto Weapons = ReadWeaponRecords((Files / "Weapons.dat").string());
  ASSERT_FALSE(Units.empty());
  ASSERT_FALSE(Weapons.empty());
  const auto Names = [](const TDXImageList& List, int Index) {
    return Index >= 0 && Index < List.Count();
  };
  for (const TUnitRecord& Unit : Units) {
    SCOPED_TRACE(Unit.Name);
    EXPECT_TRUE(Names(Loaded("units"), Unit.ImageIndex)) << Unit.ImageIndex;
    EXPECT_TRUE(Names(Loaded("explosions"), Unit.ExplosionImageIndex)) << Unit.ExplosionImageIndex;
    EXPECT_TRUE(Names(Loaded("damages"), Unit.DamageImageIndex)) << Unit.DamageImageIndex;
  }
  for (const TWeaponRecord& Weapon : Weapons) {
    for (const TBarrelRecord& Barrel : Weapon.Barrels) {
      EXPECT_TRUE(Names(Loaded("shoots"), Barrel.ShotImageIndex))
          << Weapon.Name << " " << Barrel.ShotImageIndex;
    }
  }
}

}  // namespace
}  // namespace zendrik
