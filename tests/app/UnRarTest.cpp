// The unpacker: what it writes, what it refuses, and how it reports.
#include "app/UnRar.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "AppTestSupport.h"

using namespace zendrik;
using namespace zendrik::test;
namespace fs = std::filesystem;

namespace {

struct TReport {
  // Each error is kept as (code, message) and each status in the order it was reported.
  std::vector<std::pair<int, std::string>> Errors;
  std::vector<TRarStatus> Statuses;
};

// An unpacker for Archive into Folder whose reports go to Report.
void Watch(TDFUnRar& UnRar, TReport& Report, const std::string& Archive,
           const std::string& Folder) {
  UnRar.FileName = Archive;
  UnRar.Directory = Folder;
  // The callbacks hold Report by reference, so Report must outlive the extraction.
  UnRar.OnError = [&Report](TObject*, const std::string& Message, int Code) {
    Report.Errors.emplace_back(Code, Message);
  };
  UnRar.OnRarStatus = [&Report](TObject*, const std::string&, TRarStatus Status) {
    Report.Statuses.push_back(Status);
  };
}

}  // namespace

TEST(UnRarTest, ExtractsEveryEntryWithItsPathAndOverwrites) {
  TTempDir Dir;
  WriteZip(Dir.Path("a.shm"), {{"Main.dxg", "pictures"}, {"sub/deep/1.xm", "music"}});
  // The old file in the output folder shows that extraction overwrites an existing file.
  WriteText(Dir.Path("out/Main.dxg"), "old");
  TReport Report;
  TDFUnRar UnRar;
  Watch(UnRar, Report, Dir.Path("a.shm"), Dir.Path("out"));
  EXPECT_TRUE(UnRar.Extract());
  EXPECT_TRUE(Report.Errors.empty());
  EXPECT_EQ(ReadFile(Dir.Path("out/Main.dxg")), "pictures");
  EXPECT_EQ(ReadFile(Dir.Path("out/sub/deep/1.xm")), "music");
  // A successful run reports exactly these three statuses, in this order.
  EXPECT_EQ(Report.Statuses,
            (std::vector<TRarStatus>{RAR_ONBEFOREOPEN, RAR_ONOPEN, RAR_AFTERCLOSE}));
  EXPECT_FALSE(UnRar.DllVersion().empty());
}

TEST(UnRarTest, PasswordArchives) {
  TTempDir Dir;
  WriteZip(Dir.Path("p.shm"), {{"Units.dat", "records"}}, "qjx");
  struct TCase {
    std::string Password;
    bool Extracted;
    int ErrorCode;
  };
  // The right password extracts, and its code of -1 is never checked; a missing password fails
  // with code 0 and a wrong one with code 12, each as a single error.
  for (const TCase& Case : {TCase{"qjx", true, -1}, TCase{"", false, 0}, TCase{"nope", false, 12}}) {
    SCOPED_TRACE(Case.Password);
    fs::remove_all(Dir.Path("out"));
    TReport Report;
    TDFUnRar UnRar;
    Watch(UnRar, Report, Dir.Path("p.shm"), Dir.Path("out"));
    UnRar.Password = Case.Password;
    EXPECT_EQ(UnRar.Extract(), Case.Extracted);
    if (Case.Extracted) {
      EXPECT_EQ(ReadFile(Dir.Path("out/Units.dat")), "records");
      // Extracting a protected archive reports RAR_ONPASSWORD among its statuses.
      EXPECT_NE(std::find(Report.Statuses.begin(), Report.Statuses.end(), RAR_ONPASSWORD),
                Report.Statuses.end());
    } else {
      ASSERT_EQ(Report.Errors.size(), 1u);
      EXPECT_EQ(Report.Errors[0].first, Case.ErrorCode);
      // A wrong password leaves no half-written file behind.
      EXPECT_FALSE(fs::exists(Dir.Path("out/Units.dat")));
    }
  }
}

TEST(UnRarTest, HostileEntriesAreRefusedAndNothingLandsOutside) {
  TTempDir Dir;
  struct TCase {
    const char* What;
    TArchiveEntry Entry;
  };
  // The entries try to leave the output folder by a parent step, a nested parent step, an absolute
  // path, and a link whose third field points outside.
  const TCase Cases[] = {
      {"parent", {"../escaped", "x"}},
      {"nested parent", {"a/../../escaped", "x"}},
      {"absolute", {Dir.Path("escaped"), "x"}},
      {"link", {"link", "", Dir.Path("escaped")}},
  };
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.What);
    // The hostile entry sits between two good ones: the entry before it is written, extraction
    // stops at it with a single error of code 16, and the entry after it is never written.
    WriteZip(Dir.Path("h.shm"), {{"good.dat", "ok"}, Case.Entry, {"after.dat", "late"}});
    fs::remove_all(Dir.Path("out"));
    TReport Report;
    TDFUnRar UnRar;
    Watch(UnRar, Report, Dir.Path("h.shm"), Dir.Path("out"));
    EXPECT_FALSE(UnRar.Extract());
    ASSERT_EQ(Report.Errors.size(), 1u);
    EXPECT_EQ(Report.Errors[0], (std::pair<int, std::string>{16, "Fehler beim Erstellen der Datei"}));
    EXPECT_EQ(ReadFile(Dir.Path("out/good.dat")), "ok");
    EXPECT_FALSE(fs::exists(Dir.Path("out/after.dat")));
    EXPECT_FALSE(fs::exists(Dir.Path("escaped")));
    EXPECT_FALSE(fs::exists(Dir.Path("out/link")));
  }
}

TEST(UnRarTest, MissingArchiveEndsSilentlyAndGarbageIsUnknownFormat) {
  TTempDir Dir;
  TReport Missing;
  TDFUnRar First;
  // A missing archive reports only the before-open status and no error, while 300 bytes of junk
  // give error code 14.
  Watch(First, Missing, Dir.Path("none.shm"), Dir.Path("out"));
  EXPECT_FALSE(First.Extract());
  EXPECT_TRUE(Missing.Errors.empty());
  EXPECT_EQ(Missing.Statuses, std::vector<TRarStatus>{RAR_ONBEFOREOPEN});

  WriteText(Dir.Path("junk.shm"), std::string(300, 'j'));
  TReport Junk;
  TDFUnRar Second;
  Watch(Second, Junk, Dir.Path("junk.shm"), Dir.Path("out"));
  EXPECT_FALSE(Second.Extract());
  ASSERT_EQ(Junk.Errors.size(), 1u);
  EXPECT_EQ(Junk.Errors[0], (std::pair<int, std::string>{14, "Unbekanntes Datenformat"}));
}

TEST(UnRarTest, ListModeWritesNothing) {
  TTempDir Dir;
  WriteZip(Dir.Path("a.shm"), {{"Main.dxg", "pictures"}});
  TReport Report;
  TDFUnRar UnRar;
  Watch(UnRar, Report, Dir.Path("a.shm"), Dir.Path("out"));
  // In DFRAR_LIST mode each entry name goes to OnFileProcessing, and not even the output folder is
  // created.
  UnRar.Mode = DFRAR_LIST;
  std::vector<std::string> Seen;
  UnRar.OnFileProcessing = [&Seen](TObject*, const std::string& Name, int64_t) {
    Seen.push_back(Name);
  };
  EXPECT_TRUE(UnRar.Extract());
  EXPECT_EQ(Seen, std::vector<std::string>{"Main.dxg"});
  EXPECT_FALSE(fs::exists(Dir.Path("out")));
}

TEST(UnRarTest, SafeEntryPaths) {
  for (const char* Good : {"a", "a/b.dat", "dir/", "x..y", ".hidden"}) {
    EXPECT_TRUE(SafeEntryPath(Good)) << Good;
  }
  // Refused are the empty path, absolute paths, any "." or ".." component, the empty component in
  // "a//b", and parent steps written with backslashes; a ".." inside a name, as in "x..y", is
  // allowed.
  for (const char* Bad : {"", "/etc/passwd", "..", "../a", "a/../b", "a/./b", "a//b", "a\\..\\b"}) {
    EXPECT_FALSE(SafeEntryPath(Bad)) << Bad;
  }
}
