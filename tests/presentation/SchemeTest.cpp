/*
 * Checks that the graphic and sound schemes turn an id into an item of one of the program's
 * installed image or wave lists, reject ids outside the lists with a named error, and that the
 * abstract base schemes refuse lookups. The fixture installs the lists into the global slots and
 * clears those slots again when the test ends, so no later test sees them. The lookup test swaps
 * the scheme class before the first lookup and counts constructions.
 */
#include <gtest/gtest.h>

#include "SpriteFixtures.h"
#include "TestHelpers.h"
#include "platform/WaveList.h"
#include "presentation/Scheme.h"

using namespace zendrik;
using namespace zendrik::test;

namespace {

// Installs five image lists and two wave lists for one test.
class SchemeTest : public ::testing::Test {
 protected:
  SchemeTest() {
    TDXImageList** Slots[] = {&DamageImageList, &ExplosionImageList, &ShootsImageList,
                              &UnitsImageList, &BonusImageList};
    for (int I = 0; I < 5; ++I) {
      Images[I] = std::make_unique<TDXImageList>();
      for (int J = 0; J <= I; ++J) Images[I]->Add();
      *Slots[I] = Images[I].get();
    }
    for (int I = 0; I < 2; ++I) {
      Waves[I] = std::make_unique<TDXWaveList>();
      Waves[I]->Add();
    }
    DamagesDXWaveList = Waves[0].get();
    ExplosionsDXWaveList = Waves[1].get();
  }
  // The globals only borrow the fixture's lists, so they are reset before the lists are freed.
  ~SchemeTest() override {
    DamageImageList = ExplosionImageList = ShootsImageList = UnitsImageList = BonusImageList =
        nullptr;
    DamagesDXWaveList = ExplosionsDXWaveList = nullptr;
  }

  std::unique_ptr<TDXImageList> Images[5];
  std::unique_ptr<TDXWaveList> Waves[2];
};

}  // namespace

TEST_F(SchemeTest, GraphicIdsChooseTheImageLists) {
  TZKGraphicScheme Scheme;
  for (int Id = 0; Id < 5; ++Id) EXPECT_EQ(Scheme.GetImage(Id, Id), Images[Id]->Items(Id));
  // Ids 0 to 4 name the five lists; anything else fails before any list is indexed.
  EXPECT_EQ(ErrorOf([&] { Scheme.GetImage(0, 5); }), "Invalid Graphic ID 5");
  EXPECT_EQ(ErrorOf([&] { Scheme.GetImage(0, -1); }), "Invalid Graphic ID -1");
  // List 0 holds one item, so index 1 fails inside the list itself.
  EXPECT_THROW(Scheme.GetImage(1, 0), EListError);  // the list's own index error
  EXPECT_THROW(TGraphicScheme().GetImage(0, 0), EAbstractError);
}

TEST_F(SchemeTest, SoundIdsChooseTheWaveLists) {
  TZKSoundScheme Scheme;
  EXPECT_EQ(Scheme.GetSound(0, 0), Waves[0]->Items(0));
  EXPECT_EQ(Scheme.GetSound(0, 1), Waves[1]->Items(0));
  EXPECT_EQ(ErrorOf([&] { Scheme.GetSound(0, 2); }), "Invalid Sound ID 2");
  EXPECT_EQ(ErrorOf([&] { Scheme.GetSound(0, -1); }), "Invalid Sound ID -1");
  EXPECT_THROW(TSoundScheme().GetSound(0, 0), EAbstractError);
}

TEST_F(SchemeTest, TheLookupMakesItsSchemeOnceEvenWhenTheFirstLookupFails) {
  // Static so the local struct's constructor can count without capturing.
  static int Made = 0;
  struct TCounted : TZKGraphicScheme {
    TCounted() { ++Made; }
  };
  TGraphicSchemeClass Class = SchemeClassOf<TGraphicScheme, TGraphicScheme>("TGraphicScheme");
  TGraphicSchemeLookup Lookup(Class);
  // The class reference is read at the first lookup, not before.
  Class = SchemeClassOf<TGraphicScheme, TCounted>("TCounted");
  // Id 7 fails after the scheme has been made; the next lookup reuses it, so Made stays 1.
  EXPECT_THROW(Lookup.GetImage(0, 7), ExException);
  EXPECT_EQ(Lookup.GetImage(0, 3), Images[3]->Items(0));
  EXPECT_EQ(Made, 1);

  // The program's lookup starts with the abstract base class.
  EXPECT_STREQ(GraphicSchemeClass.ClassName.c_str(), "TGraphicScheme");
  EXPECT_STREQ(SoundSchemeClass.ClassName.c_str(), "TSoundScheme");
}
