/*
 * Exercises WriteArchive, ReadArchive and EntryTimeOf against real files. The fixture gives each
 * test its own temporary folder, and Write puts input files into it. Each test packs those files,
 * then reads them back through ReadArchive or the Listing helper and compares names, contents,
 * times or raw bytes. The BuiltArchives tests instead read the archives a build left under
 * ZENDRIK_BUILD_DIR. They check that each built game file lies, unchanged, in one archive only,
 * and that this archive's place in the start-up suits the file.
 */
#include <archive.h>
#include <archive_entry.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "ShmArchive.h"
#include "support/Exceptions.h"

namespace zendrik::shm {
namespace {

namespace fs = std::filesystem;

// A fixed entry time, passed explicitly so that no test depends on SOURCE_DATE_EPOCH or the clock.
constexpr time_t kTime = 1700000000;

class ShmArchiveTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id and the test's name keep concurrent runs and separate tests apart; leftovers
    // of an earlier run are removed before the folders are made.
    dir_ = fs::temp_directory_path() /
           ("shmpack-test-" + std::to_string(getpid()) + "-" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    // "sub" lets tests pack files from a folder, whose name the archive must drop.
    fs::create_directories(dir_ / "in" / "sub");
  }
  void TearDown() override { fs::remove_all(dir_); }

  // Name is relative to "in" and may hold "sub/"; the full path comes back, ready for the list of
  // files to pack.
  std::string Write(const std::string& Name, const std::string& Data) {
    const fs::path P = dir_ / "in" / Name;
    std::ofstream(P, std::ios::binary) << Data;
    return P.string();
  }

  // The "out/Game" folders do not exist beforehand, so every write also shows that WriteArchive
  // creates them.
  std::string Archive() const { return (dir_ / "out" / "Game" / "default.shm").string(); }

  fs::path dir_;
};

TEST_F(ShmArchiveTest, PackedFilesComeBackFlatWithThePassword) {
  // The length 10 keeps the bytes after the leading NUL, which a plain C string would cut off, so
  // binary data is checked as well.
  const std::string Binary("\0\1\2\xff units", 10);
  const std::vector<std::string> Files = {Write("Units.dat", Binary),
                                          Write("sub/Levels.dat", "levels_count = 0\n"),
                                          Write("Empty.dat", "")};
  WriteArchive(Archive(), Files, "qjx", kTime);
  const std::map<std::string, std::string> Expected = {
      {"Units.dat", Binary}, {"Levels.dat", "levels_count = 0\n"}, {"Empty.dat", ""}};
  EXPECT_EQ(ReadArchive(Archive(), "qjx"), Expected);
  // Once the write is done, nothing may be left under the archive's name with ".part" appended.
  EXPECT_FALSE(fs::exists(Archive() + ".part"));
}

TEST_F(ShmArchiveTest, EncryptedArchiveRefusesAWrongOrMissingPassword) {
  WriteArchive(Archive(), {Write("Units.dat", "secret records")}, "qjx", kTime);
  // The empty password reads the encrypted archive with no passphrase at all.
  for (const char* Password : {"qjy", ""}) {
    SCOPED_TRACE(Password);
    try {
      ReadArchive(Archive(), Password);
      FAIL() << "read without the right password";
    } catch (const ExException& E) {
      EXPECT_NE(std::string(E.what()).find("default.shm"), std::string::npos) << E.what();
      // Searching without the first letter accepts libarchive's reason whether it writes
      // "Passphrase" or "passphrase".
      EXPECT_NE(std::string(E.what()).find("assphrase"), std::string::npos) << E.what();
    }
  }
}

TEST_F(ShmArchiveTest, ArchiveWithoutPasswordIsPlainlyReadable) {
  WriteArchive(Archive(), {Write("1.xm", "module")}, "", kTime);
  EXPECT_EQ(ReadArchive(Archive(), "").at("1.xm"), "module");
}

TEST_F(ShmArchiveTest, BadInputFailsAndKeepsTheOldArchive) {
  WriteArchive(Archive(), {Write("Units.dat", "old")}, "", kTime);
  // A file that does not exist must fail the write.
  EXPECT_THROW(WriteArchive(Archive(), {(dir_ / "in" / "absent.dat").string()}, "", kTime),
               ExException);
  // "a.dat" and "sub/a.dat" both flatten to "a.dat", so this write fails on the duplicate name.
  EXPECT_THROW(
      WriteArchive(Archive(), {Write("a.dat", "1"), Write("sub/a.dat", "2")}, "", kTime),
      ExException);
  // After both failures the first archive is still there with its old contents.
  EXPECT_EQ(ReadArchive(Archive(), "").at("Units.dat"), "old");
  EXPECT_FALSE(fs::exists(Archive() + ".part"));
}

// Each entry's name and time, in the archive's order.
std::vector<std::pair<std::string, time_t>> Listing(const std::string& Path,
                                                    const std::string& Password) {
  // archive_read_free, given as the deleter, releases the reader when A goes out of scope.
  std::unique_ptr<archive, int (*)(archive*)> A(archive_read_new(), archive_read_free);
  archive_read_support_format_zip(A.get());
  if (!Password.empty()) archive_read_add_passphrase(A.get(), Password.c_str());
  // 16384 is the block size libarchive reads the file in.
  EXPECT_EQ(archive_read_open_filename(A.get(), Path.c_str(), 16384), ARCHIVE_OK);
  std::vector<std::pair<std::string, time_t>> Result;
  archive_entry* Entry = nullptr;
  // The loop ends at the archive's end or at the first header that cannot be read.
  while (archive_read_next_header(A.get(), &Entry) == ARCHIVE_OK) {
    Result.emplace_back(archive_entry_pathname(Entry), archive_entry_mtime(Entry));
  }
  return Result;
}

std::string Bytes(const std::string& Path) {
  std::ifstream Stream(Path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(Stream), std::istreambuf_iterator<char>());
}

TEST_F(ShmArchiveTest, TheSameFilesGiveTheSameArchiveWhateverTheirTimesAndOrder) {
  // The files are written in the order b, a, c, so neither their creation order nor the order of
  // the inputs matches the sorted names by chance.
  const std::string B = Write("b.dat", "second"), A = Write("a.dat", "first"),
                    C = Write("sub/c.dat", std::string(5000, 'c'));
  for (const std::string& Password : {std::string(), std::string("qjx")}) {
    SCOPED_TRACE(Password);
    const std::string First = (dir_ / "first.shm").string();
    const std::string Second = (dir_ / "second.shm").string();
    // a.dat is fifty hours older for the first archive than for the second, and the two file lists
    // come in different orders. Both listings must still show sorted names, each with kTime.
    fs::last_write_time(A, fs::file_time_type::clock::now() - std::chrono::hours(50));
    WriteArchive(First, {B, C, A}, Password, kTime);
    fs::last_write_time(A, fs::file_time_type::clock::now());
    WriteArchive(Second, {A, B, C}, Password, kTime);
    const std::vector<std::pair<std::string, time_t>> Expected = {
        {"a.dat", kTime}, {"b.dat", kTime}, {"c.dat", kTime}};
    EXPECT_EQ(Listing(First, Password), Expected);
    EXPECT_EQ(Listing(Second, Password), Expected);
    if (Password.empty()) {
      EXPECT_EQ(Bytes(First), Bytes(Second));
    } else {
      // Only the random salt, and the ciphertext drawn from it, may differ.
      EXPECT_EQ(Bytes(First).size(), Bytes(Second).size());
      EXPECT_EQ(ReadArchive(First, Password), ReadArchive(Second, Password));
    }
  }
}

TEST(EntryTime, SourceDateEpochElseTheZipEpoch) {
  // 315532800 is 1980-01-01 00:00 UTC, the fallback when the variable is unset.
  EXPECT_EQ(EntryTimeOf(nullptr), 315532800);
  EXPECT_EQ(EntryTimeOf("1700000000"), 1700000000);
  EXPECT_EQ(EntryTimeOf("315532800"), 315532800);
  // Rejected: empty text, a word, exponent notation, a trailing blank, a negative value, and one
  // second before 1980.
  for (const char* Bad : {"", "soon", "17e8", "1700000000 ", "-1", "315532799"}) {
    SCOPED_TRACE(Bad);
    EXPECT_THROW(EntryTimeOf(Bad), ExException);
  }
}

TEST_F(ShmArchiveTest, DamagedArchiveFailsWithAReason) {
  // A short file of text that is no valid archive must fail, as must a path where no file exists.
  std::ofstream((dir_ / "bad.shm"), std::ios::binary) << "PK\3\4 this is not a zip";
  EXPECT_THROW(ReadArchive((dir_ / "bad.shm").string(), ""), ExException);
  EXPECT_THROW(ReadArchive((dir_ / "missing.shm").string(), ""), ExException);
}

// The archives of the build: every game file the build made is in the
// archive the start-up unpacks before its first use, unchanged.
struct ShippedArchive {
  const char* Path;
  const char* Password;
  bool AtCreation;  // unpacked when the window is created, before the splash
};

// Every archive the build ships, with its password and whether it is unpacked at window creation.
constexpr ShippedArchive kArchives[] = {
    {"Data/Graphic/intro.shm", "", true},   {"Data/Sound/mus.shm", "", true},
    {"Data/Game/first.shm", "", true},      {"Data/Graphic/defaultg.shm", "", false},
    {"Data/Sound/defaultw.shm", "", false}, {"Data/Game/default.shm", "qjx", false}};

// Every file the start-up expects among the unpacked files.
const std::vector<std::string> kGameFiles = {
    "CRYSTAL_.TTF",   "Splash.dxg",         "Units.dat",
    "Weapons.dat",    "Levels.dat",         "1.xm",
    "2.xm",           "Main.dxg",           "menu.dxg",
    "Main.dxw",       "Game.dxg",           "units.dxg",
    "shoots.dxg",     "damages.dxg",        "bonuses.dxg",
    "explosions.dxg", "damages.dxw",        "explosions.dxw",
    "bonuses.dxw",    "firing.dxw",         "TempImg.dxg",
    "Intro.dxw",      "MenuWnd.dxg",        "MenuWnd2.dxg",
    "MenuHelp.dxg",   "MenuHighScores.dxg", "Dlg.dxg"};

std::string ReadFile(const fs::path& P) {
  std::ifstream Stream(P, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(Stream), std::istreambuf_iterator<char>());
}

TEST(BuiltArchives, HoldEveryBuiltGameFileWhereTheStartUpNeedsIt) {
  // ZENDRIK_BUILD_DIR names the build folder, which must hold the archives and a "gamefiles"
  // folder with the built files.
  const fs::path Build(ZENDRIK_BUILD_DIR);
  // Maps each entry name to the archive that held it, so that duplicates are caught and the holder
  // of a file can be looked up later.
  std::map<std::string, const ShippedArchive*> Holder;
  for (const ShippedArchive& A : kArchives) {
    SCOPED_TRACE(A.Path);
    for (const auto& [Name, Data] : ReadArchive((Build / A.Path).string(), A.Password)) {
      EXPECT_TRUE(std::find(kGameFiles.begin(), kGameFiles.end(), Name) != kGameFiles.end())
          << Name << " is no file of the game";
      EXPECT_FALSE(Holder.contains(Name)) << Name << " is in two archives";
      Holder[Name] = &A;
      // Each entry must equal the built copy under "gamefiles" byte for byte.
      EXPECT_EQ(Data, ReadFile(Build / "gamefiles" / Name)) << Name;
    }
  }
  for (const std::string& Name : kGameFiles) {
    // Only files the build actually produced must appear in an archive; absent ones are skipped.
    if (fs::exists(Build / "gamefiles" / Name)) {
      EXPECT_TRUE(Holder.contains(Name)) << Name;
    }
  }
  // The window's creation needs the font and the splash picture.
  for (const char* Early : {"CRYSTAL_.TTF", "Splash.dxg"}) {
    // This check applies only when the file was packed at all; the next loop demands the font
    // regardless.
    if (Holder.contains(Early)) {
      EXPECT_TRUE(Holder[Early]->AtCreation) << Early;
    }
  }
  for (const char* Needed : {"CRYSTAL_.TTF", "Units.dat", "Weapons.dat", "Levels.dat"}) {
    EXPECT_TRUE(Holder.contains(Needed)) << Needed;
  }
  // Units.dat must sit in the password-protected game-data archive.
  EXPECT_STREQ(Holder.at("Units.dat")->Password, "qjx");
}

TEST(BuiltArchives, GameDataArchiveRefusesAWrongPassword) {
  const fs::path Default = fs::path(ZENDRIK_BUILD_DIR) / "Data/Game/default.shm";
  // "QJX" shows that the password is compared case-sensitively; the empty one shows that the
  // archive is encrypted at all.
  EXPECT_THROW(ReadArchive(Default.string(), "QJX"), ExException);
  EXPECT_THROW(ReadArchive(Default.string(), ""), ExException);
}

}  // namespace
}  // namespace zendrik::shm
