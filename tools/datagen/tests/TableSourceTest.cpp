/*
 * Tests a compiler of three text tables: an image catalog of named pictures grouped under
 * list-file sections, a weapon table whose barrels name catalog pictures and sounds, and a unit
 * table that names pictures and compiled weapons. The fixture parses one catalog that every test
 * reuses. Weapons are always compiled before units, because the unit parser takes the weapon
 * records. Good input is checked field by field. Bad input must throw ExException with a message
 * that holds the file name and the offending line.
 */
#include <gtest/gtest.h>

#include "TableSource.h"
#include "support/Exceptions.h"

namespace zendrik::gamedata {
namespace {

// A bracketed list name opens a section, and each row gives a name, a WxH size, a frame count and
// a description; "#" starts a comment. Indices are positions within a section: in units.dxg player
// is 0 and fighter is 1, and small and spark are 0 in their lists. The expectations below rely on
// this.
const char* const kCatalog = R"(
# a comment
[units.dxg]
player   60x60  10  The ship.
fighter  44x40   1  A fighter.
[shoots.dxg]
bolt     6x20    1  A bolt.
pellet   8x8     1  A pellet.
[explosions.dxg]
small    64x64  12  Small.
[damages.dxg]
spark    24x24   6  Sparks.
)";

// Blaster gives no ammo keys and exercises the path syntax: each command is a count, optional
// direction signs, then ";". Rockets has two barrels with the same sound, and only the first
// barrel has a tag.
const char* const kWeapons = R"(
weapon blaster   # a comment after a name
  damage 6  rate 30
  barrel
    shot pellet  sound EnemyBlaster  speed 0.5 4  path { 100 V ; 20 ; 30 ^ < > ; }
  end
end
weapon rockets
  damage 40  rate 90  ammo 10  ammo_per_shot 1
  barrel shot bolt sound PlayerRocket speed 0 6 tag 3 path { 100 ^ ; } end
  barrel shot bolt sound PlayerRocket speed 0 6 path { 100 ^ ; } end
end
)";

// Player gives two muzzle offsets because rockets has two barrels, and fighter gives one for
// blaster's single barrel; the counts must match. Only Player gives lives, since an enemy with
// lives is rejected.
const char* const kUnits = R"(
unit Player
  image player  explosion small  damage_flash spark
  max_health 100  lives 3
  weapon rockets  6,8  44,8
end
unit fighter
  image fighter  explosion small  damage_flash spark
  max_health 20  health 15  scores 100  fire_probability 8  extra -1
  weapon blaster  18,38
end
)";

class TableSourceTest : public ::testing::Test {
 protected:
  // gtest builds a fresh fixture for every test, so each test gets this catalog parsed anew.
  ImageCatalog Images = ParseImageCatalog(kCatalog, "images.tbl");
};

TEST_F(TableSourceTest, TablesCompileIntoRecords) {
  const std::vector<TWeaponRecord> Weapons = ParseWeaponTable(kWeapons, "weapons.tbl", Images);
  ASSERT_EQ(Weapons.size(), 2u);
  const TWeaponRecord& Blaster = Weapons[0];
  EXPECT_EQ(Blaster.Name, "blaster");
  EXPECT_EQ(Blaster.Damage, 6);
  EXPECT_EQ(Blaster.Rate, 30);
  EXPECT_EQ(Blaster.Ammo, 1);  // unlimited: one round, none used
  EXPECT_EQ(Blaster.MaxAmmo, 1);
  EXPECT_EQ(Blaster.AmmoPerShot, 0);
  ASSERT_EQ(Blaster.Barrels.size(), 1u);
  const TBarrelRecord& B = Blaster.Barrels[0];
  // Pellet is the second row of shoots.dxg, so its index is 1; the index counts only within its
  // own list.
  EXPECT_EQ(B.ShotImageIndex, 1);
  EXPECT_EQ(B.SoundIndex, 2);
  EXPECT_EQ(B.ShotSpeedX, 0.5);
  EXPECT_EQ(B.ShotSpeedY, 4);
  // Traced from "100 V ; 20 ; 30 ^ < > ;": V becomes Down, a bare count gives an empty direction,
  // and "^ < >" combine into one set of three flags.
  EXPECT_EQ(B.Commands, (std::vector<MoveCommand>{
                            {100, TDirection::Down},
                            {20, {}},
                            {30, TDirection::Up | TDirection::Left | TDirection::Right}}));
  // Rockets gives ammo 10 and no max_ammo, and MaxAmmo comes out as 10.
  EXPECT_EQ(Weapons[1].MaxAmmo, 10);
  EXPECT_EQ(Weapons[1].Barrels[0].ShotTag, 3);
  // The second barrel names the same PlayerRocket sound as the first, so both resolve to the same
  // index.
  EXPECT_EQ(Weapons[1].Barrels[1].SoundIndex, 1);

  // The unit parser resolves unit weapon names against this vector, so the weapons must be
  // compiled first.
  const std::vector<TUnitRecord> Units = ParseUnitTable(kUnits, "units.tbl", Images, Weapons);
  ASSERT_EQ(Units.size(), 2u);
  // Player gives max_health 100 and no health, and Health comes out as 100; fighter's explicit
  // health 15 is kept separately below.
  EXPECT_EQ(Units[0].Health, 100);
  EXPECT_EQ(Units[0].Lives, 3);
  // Parsed from "6,8  44,8": one X,Y pair for each of rockets' two barrels, kept in order.
  EXPECT_EQ(Units[0].Weapons[0].Offsets, (decltype(TUnitWeaponSlot::Offsets){{{6, 8}, {44, 8}}}));
  const TUnitRecord& F = Units[1];
  EXPECT_EQ(F.ImageIndex, 1);
  EXPECT_EQ(F.ExplosionImageIndex, 0);
  EXPECT_EQ(F.DamageImageIndex, 0);
  EXPECT_EQ(F.MaxHealth, 20);
  EXPECT_EQ(F.Health, 15);
  EXPECT_EQ(F.Scores, 100);
  EXPECT_EQ(F.FireProbability, 8);
  EXPECT_EQ(F.ExtraValue, -1);
  EXPECT_EQ(F.Weapons[0].Name, "blaster");
}

// One case of a broken table. Message only has to appear somewhere in the exception text, so a
// case may give just the start of the wording.
struct BadTable {
  const char* Name;
  const char* Weapons;  // the valid ones when empty
  const char* Units;    // the valid ones when empty
  const char* Message;  // part of the error, with its line
};

// Cases show by their names in test listings.
void PrintTo(const BadTable& Case, std::ostream* Out) { *Out << Case.Name; }

// Derives from the plain fixture, so every case parses against the same catalog.
class BadTableTest : public TableSourceTest, public ::testing::WithParamInterface<BadTable> {};

// Both parses share one try. A weapon error throws before the units are read, and if neither parse
// throws, FAIL records the case as accepted.
TEST_P(BadTableTest, FailsWithFileAndLine) {
  const BadTable& T = GetParam();
  try {
    const std::vector<TWeaponRecord> Weapons =
        ParseWeaponTable(*T.Weapons ? T.Weapons : kWeapons, "weapons.tbl", Images);
    ParseUnitTable(*T.Units ? T.Units : kUnits, "units.tbl", Images, Weapons);
    FAIL() << "accepted";
  } catch (const ExException& E) {
    // A substring match; when it fails, the full message is printed beside it.
    EXPECT_NE(std::string(E.what()).find(T.Message), std::string::npos) << E.what();
  }
}

INSTANTIATE_TEST_SUITE_P(
    Tables, BadTableTest,
    ::testing::Values(
        BadTable{"UnknownKey", "weapon w\n damage 1 rate 1\n dmage 2\nend", "",
                 "weapons.tbl:3: unknown key \"dmage\""},
        BadTable{
            "MissingRate",
            "weapon w\n damage 1\n barrel shot bolt sound PlayerLaser speed 0 1 path { 1 ^ ; } "
            "end\nend",
            "", "weapons.tbl:1: weapon \"w\" has no \"rate\""},
        BadTable{"RateZero", "weapon w\n damage 1 rate 0\nend", "",
                 "weapons.tbl:2: rate (firings per minute) 0 is out of range"},
        BadTable{"UnknownPicture",
                 "weapon w damage 1 rate 1\n barrel shot laser sound PlayerLaser end end", "",
                 "weapons.tbl:2: no picture \"laser\" in shoots.dxg"},
        BadTable{"UnknownSound", "weapon w damage 1 rate 1\n barrel shot bolt sound Boom end end",
                 "", "weapons.tbl:2: \"Boom\" is not a sound of firing.dxw"},
        BadTable{"CommandWithoutSemicolon",
                 "weapon w damage 1 rate 1 barrel shot bolt sound PlayerLaser speed 0 1\n"
                 " path { 10 V }\nend end",
                 "", "weapons.tbl:2: \"}\" in a path"},
        BadTable{"LowerCaseDirection",
                 "weapon w damage 1 rate 1 barrel shot bolt sound PlayerLaser speed 0 1\n"
                 " path { 10 v ; }\nend end",
                 "", "weapons.tbl:2: \"v\" in a path"},
        BadTable{"ElevenCommands",
                 "weapon w damage 1 rate 1 barrel shot bolt sound PlayerLaser speed 0 1\n"
                 " path { 1 V ; 1 V ; 1 V ; 1 V ; 1 V ; 1 V ; 1 V ; 1 V ; 1 V ; 1 V ; 1 V ; }\n"
                 "end end",
                 "", "weapons.tbl:2: a path of 11 commands"},
        BadTable{"MaxAmmoBelowAmmo",
                 "weapon w damage 1 rate 1 ammo 5 max_ammo 2\n barrel shot bolt sound PlayerLaser "
                 "speed 0 1 path { 1 ^ ; } end end",
                 "", "weapons.tbl:1: weapon \"w\": max_ammo 2 is below ammo 5"},
        BadTable{"WeaponNameTooLong", "weapon abcdefghijklmnopqrst damage 1 end", "",
                 "weapons.tbl:1: weapon name \"abcdefghijklmnopqrst\" is longer than 19"},
        BadTable{"TwoWeaponsOfOneName",
                 "weapon w damage 1 rate 1 barrel shot bolt sound PlayerLaser speed 0 1 path { 1 ^ "
                 "; } end end\nweapon w damage 1 rate 1 barrel shot bolt sound PlayerLaser speed 0 "
                 "1 path { 1 ^ ; } end end",
                 "", "weapons.tbl:2: weapon \"w\" is defined twice"},
        BadTable{"UnknownWeapon", "",
                 "unit u image fighter explosion small damage_flash spark max_health 1\n"
                 " weapon laser 1,1\nend",
                 "units.tbl:2: unit \"u\": no weapon \"laser\""},
        BadTable{"OffsetsDoNotMatchBarrels", "",
                 "unit u image fighter explosion small damage_flash spark max_health 1\n"
                 " weapon rockets 1,1\nend",
                 "units.tbl:2: unit \"u\": weapon \"rockets\" has 2 barrels but 1 muzzle"},
        BadTable{"BadOffset", "",
                 "unit u image fighter explosion small damage_flash spark max_health 1\n"
                 " weapon blaster 1,x\nend",
                 "units.tbl:2: muzzle offset \"1,x\" is not X,Y"},
        BadTable{"MissingImage", "", "unit u\n explosion small damage_flash spark max_health 1 end",
                 "units.tbl:1: unit \"u\" has no \"image\""},
        BadTable{"FireProbabilityOverAThousand", "",
                 "unit u image fighter explosion small damage_flash spark max_health 1\n"
                 " fire_probability 1001 end",
                 "units.tbl:2: fire_probability 1001 is out of range 0..1000"},
        BadTable{"EnemyWithLives", "",
                 "unit u image fighter explosion small damage_flash spark max_health 1 lives 1 end",
                 "units.tbl:1: unit \"u\": only the player keeps lives"},
        BadTable{"UnitNameNotAName", "", "unit big-one image fighter end",
                 "units.tbl:1: unit name \"big-one\" is not a name"},
        BadTable{"UnitDefinedTwice", "",
                 "unit u image fighter explosion small damage_flash spark max_health 1 end\n"
                 "unit u image fighter explosion small damage_flash spark max_health 1 end",
                 "units.tbl:2: unit \"u\" is defined twice"},
        BadTable{"KeyTwice", "", "unit u image fighter\n image player end",
                 "units.tbl:2: key \"image\" given twice"},
        BadTable{"NoEnd", "", "unit u image fighter",
                 "units.tbl:1: a key or \"end\" expected, end of file found"}),
    [](const ::testing::TestParamInfo<BadTable>& Info) { return std::string(Info.param.Name); });

// Each case must throw. ADD_FAILURE, unlike FAIL, lets the loop go on to the next case after one
// is accepted. A row before any bracketed section is rejected, and a repeated picture name is
// reported on the line of its second row.
TEST_F(TableSourceTest, CatalogErrorsNameTheLine) {
  struct Case {
    const char* Text;
    const char* Message;
  };
  for (const Case& C :
       {Case{"ship 1x1 1 A ship.", "images.tbl:1: a picture before the first"},
        Case{"[units.dxg]\nship 10 1 A ship.", "images.tbl:2: picture \"ship\": size"},
        Case{"[units.dxg]\nship 1x1 0 A ship.", "images.tbl:2: picture \"ship\": frame"},
        Case{"[units.dxg]\nship 1x1 1", "images.tbl:2: picture \"ship\" has no desc"},
        Case{"[units.dxg]\na 1x1 1 A.\na 1x1 1 A.", "images.tbl:3: picture \"a\" given"}}) {
    try {
      ParseImageCatalog(C.Text, "images.tbl");
      ADD_FAILURE() << C.Text;
    } catch (const ExException& E) {
      EXPECT_NE(std::string(E.what()).find(C.Message), std::string::npos) << E.what();
    }
  }
}

// IndexOf looks only inside the named list. A name from another list (bolt lives in shoots.dxg)
// gives -1, and so does a list the catalog lacks.
TEST_F(TableSourceTest, PicturesAreNumberedInListOrder) {
  EXPECT_EQ(Images.IndexOf("units.dxg", "player"), 0);
  EXPECT_EQ(Images.IndexOf("units.dxg", "fighter"), 1);
  EXPECT_EQ(Images.IndexOf("units.dxg", "bolt"), -1);
  EXPECT_EQ(Images.IndexOf("bonuses.dxg", "life"), -1);
  // Frames and Width come from the "10" and the "60x60" of the player row.
  EXPECT_EQ(Images.Lists.at("units.dxg")[0].Frames, 10);
  EXPECT_EQ(Images.Lists.at("units.dxg")[0].Width, 60);
}

}  // namespace
}  // namespace zendrik::gamedata
