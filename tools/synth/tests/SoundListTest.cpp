// The sound lists in content/sounds: every name the game looks up is there,
// and every item's file is made by a recipe that renders.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <set>

#include "platform/ListManifest.h"
#include "support/StrUtils.h"
#include "synth/Recipe.h"

namespace zendrik {
namespace {

namespace fs = std::filesystem;

TListManifest ReadList(const std::string& ListName) {
  return ReadListManifest((fs::path(ZENDRIK_SOUNDS_DIR) / (ListName + ".list")).string(),
                          TListKind::lkWaves);
}

std::vector<std::string> Names(const TListManifest& List) {
  std::vector<std::string> Result;
  for (const TWaveItemData& Item : List.Waves) Result.push_back(Item.Name);
  return Result;
}

TEST(SoundLists, HoldTheNamesAndIndexesTheGameLooksUp) {
  // The menu finds its clicks by name, as the wave list's Find does.
  const std::vector<std::string> Main = Names(ReadList("Main"));
  for (const char* Wanted : {"MenuSelect", "MenuActivate"}) {
    EXPECT_TRUE(std::any_of(Main.begin(), Main.end(), [&](const std::string& Name) {
      return SameText(Name, Wanted);
    })) << Wanted;
  }
  // Weapons name firing sounds by index.
  EXPECT_EQ(Names(ReadList("firing")),
            (std::vector<std::string>{"PlayerLaser", "PlayerRocket", "EnemyBlaster", "EnemyLaser",
                                      "HeavyCannon", "SpreadShot"}));
  // Damage flashes play item 0; an enemy's explosion item 1.
  EXPECT_GE(ReadList("damages").Waves.size(), 1u);
  EXPECT_GE(ReadList("explosions").Waves.size(), 2u);
  // A bonus plays the item of its carrier's picture index, 0 to 6.
  EXPECT_EQ(ReadList("bonuses").Waves.size(), 7u);
  // Item 0 of the intro list is the door.
  const std::vector<std::string> Intro = Names(ReadList("Intro"));
  ASSERT_FALSE(Intro.empty());
  EXPECT_EQ(Intro[0], "Door");
}

TEST(SoundLists, EveryItemIsMadeByARecipeThatRendersAndEveryRecipeIsUsed) {
  std::set<std::string> Used;
  for (const auto& Entry : fs::directory_iterator(ZENDRIK_SOUNDS_DIR)) {
    if (Entry.path().extension() != ".list") continue;
    const TListManifest List = ReadListManifest(Entry.path().string(), TListKind::lkWaves);
    for (size_t I = 0; I < List.Waves.size(); ++I) {
      SCOPED_TRACE(Entry.path().filename().string() + " [" + List.Waves[I].Name + "]");
      const fs::path Wave(List.Files[I]);
      ASSERT_EQ(Wave.extension(), ".wav");
      const fs::path Recipe = fs::path(ZENDRIK_SOUNDS_DIR) / Wave.stem().concat(".sfx");
      ASSERT_TRUE(fs::exists(Recipe)) << Recipe;
      Used.insert(Recipe.filename().string());
      const std::vector<float> Samples = Render(ReadSoundRecipe(TSourceFile::Load(Recipe)));
      float Loudest = 0;
      for (float Sample : Samples) Loudest = std::max(Loudest, std::fabs(Sample));
      EXPECT_GT(Loudest, 0.05f);
      EXPECT_LE(Loudest, 1.0f);
    }
  }
  for (const auto& Entry : fs::directory_iterator(ZENDRIK_SOUNDS_DIR)) {
    if (Entry.path().extension() == ".sfx") {
      EXPECT_TRUE(Used.count(Entry.path().filename().string())) << "unused " << Entry.path();
    }
  }
}

}  // namespace
}  // namespace zendrik
