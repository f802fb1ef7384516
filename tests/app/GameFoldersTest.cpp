// Where a run finds Data/ and keeps the player's files, and the making of
// the per-user folder.
#include "app/GameFolders.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>

#include "TestHelpers.h"

using namespace zendrik;
using namespace zendrik::test;

namespace {

// Data root given to every case below; the expected values compare against this same text.
const char* const Installed = "/opt/z/share/games/zendrik";

// Builds the facts for one case. Data and HomeOption default to empty, which the rows treat as the
// option not given.
TFolderFacts Facts(bool CurrentHasData, std::optional<std::string> Xdg,
                   std::optional<std::string> Home, std::string Data = "",
                   std::string HomeOption = "") {
  TFolderFacts F;
  F.DataOption = std::move(Data);
  F.HomeOption = std::move(HomeOption);
  F.CurrentHasData = CurrentHasData;
  F.XdgDataHome = std::move(Xdg);
  F.Home = std::move(Home);
  F.InstalledDataRoot = Installed;
  return F;
}

}  // namespace

// Each row pairs the facts with the expected data root, home folder and per-user flag. Without
// Data in the current folder, an XDG_DATA_HOME of "/x" gives "/x/zendrik", while an unset, empty
// or relative one falls back to Home plus ".local/share/zendrik". In every row with --home,
// PerUser is false.
TEST(GameFoldersTest, TheCurrentFolderTheInstalledDataAndTheOptionsDecide) {
  struct TCase {
    const char* What;
    TFolderFacts Facts;
    std::string DataRoot, HomeDir;
    bool PerUser;
  };
  const TCase Cases[] = {
      {"a folder with Data is a game of its own", Facts(true, "/x", "/u"), ".", "", false},
      {"elsewhere: installed data, XDG folder", Facts(false, "/x", "/u"), Installed,
       "/x/zendrik", true},
      {"XDG_DATA_HOME unset", Facts(false, std::nullopt, "/u"), Installed,
       "/u/.local/share/zendrik", true},
      {"XDG_DATA_HOME empty", Facts(false, "", "/u"), Installed, "/u/.local/share/zendrik", true},
      {"XDG_DATA_HOME relative is ignored", Facts(false, "rel", "/u"), Installed,
       "/u/.local/share/zendrik", true},
      {"--data elsewhere keeps the per-user folder", Facts(false, "/x", "/u", "/d"), "/d",
       "/x/zendrik", true},
      {"--data beside Data keeps the current folder", Facts(true, "/x", "/u", "/d"), "/d", "",
       false},
      {"--home elsewhere", Facts(false, "/x", "/u", "", "/h"), Installed, "/h", false},
      {"--home beside Data", Facts(true, "/x", "/u", "", "/h"), ".", "/h", false},
      {"--home without any base folder", Facts(false, std::nullopt, std::nullopt, "", "/h"),
       Installed, "/h", false},
      {"no base folder needed beside Data", Facts(true, std::nullopt, std::nullopt), ".", "",
       false},
  };
  for (const TCase& Case : Cases) {
    // Tags any failure inside this iteration with the row's description.
    SCOPED_TRACE(Case.What);
    const TGameFolders Folders = ResolveGameFolders(Case.Facts);
    EXPECT_EQ(Folders.DataRoot, Case.DataRoot);
    EXPECT_EQ(Folders.HomeDir, Case.HomeDir);
    EXPECT_EQ(Folders.PerUser, Case.PerUser);
  }
}

// With no Data in the current folder, neither XDG_DATA_HOME nor a Home that is absent or empty
// leaves a base for the per-user folder. The error must name XDG_DATA_HOME.
TEST(GameFoldersTest, NoBaseFolderForThePerUserFolderIsAnError) {
  for (const auto& Home : {std::optional<std::string>(), std::optional<std::string>("")}) {
    const std::string Error =
        ErrorOf([&] { ResolveGameFolders(Facts(false, std::nullopt, Home)); });
    EXPECT_NE(Error.find("XDG_DATA_HOME"), std::string::npos) << Error;
  }
}

TEST(GameFoldersTest, ThePerUserFolderIsMadeWithItsParentsForItsOwnerOnly) {
  namespace fs = std::filesystem;
  // Gives the test its own scratch root, so that "share/deep" does not exist before the call and
  // MakePerUserFolder has to create the parents as well.
  TTempDir Temp;
  const fs::path Root = Temp.Folder();
  const fs::path Folder = Root / "share" / "deep" / "zendrik";
  MakePerUserFolder(Folder.string());
  struct stat Info {};
  ASSERT_EQ(stat(Folder.c_str(), &Info), 0);
  // Only the permission bits are compared: read, write and search for the owner alone. The
  // parents' modes are not checked.
  EXPECT_EQ(Info.st_mode & 0777, 0700u);
  // A second run finds it made.
  MakePerUserFolder(Folder.string());

  // A file where a folder must go is named in the error.
  std::ofstream(Root / "blocked") << "x";
  // A folder cannot be made below a regular file, and the error must carry the blocking path.
  const std::string Error =
      ErrorOf([&] { MakePerUserFolder((Root / "blocked" / "zendrik").string()); });
  EXPECT_NE(Error.find("blocked"), std::string::npos) << Error;
}
