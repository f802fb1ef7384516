/*
 * Checks the system helpers: the temporary folder, the shared SystemInfo record and CheckHandle's
 * errors for a zero handle. It also checks the debug log file and the routing of ErrorBox to an
 * installed handler.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <system_error>

#include "support/ErrorReport.h"
#include "support/Exceptions.h"
#include "support/SystemInfo.h"

using namespace zendrik;

TEST(SystemInfo, TempFolderEndsWithASeparator) {
  const std::string Folder = TempFolder();
  ASSERT_FALSE(Folder.empty());
  EXPECT_EQ(Folder.back(), '/');
  EXPECT_EQ(access(Folder.c_str(), W_OK), 0);
  // SystemInfo returns the same object on every call.
  EXPECT_EQ(&SystemInfo(), &SystemInfo());
  EXPECT_EQ(SystemInfo().CPU.Speed, 500);
}

TEST(SystemInfo, CheckHandle) {
  EXPECT_NO_THROW(CheckHandle(5, false));
  try {
    CheckHandle(0, false);
    FAIL();
  } catch (const EInvWin32Code& E) {
    EXPECT_STREQ(E.what(), "Invalid Win32 Handle 0");
  }
  // With the second argument true, a zero handle raises std::system_error instead.
  EXPECT_THROW(CheckHandle(0, true), std::system_error);
}

TEST(ErrorReport, DebugLogAppendsLines) {
  char Old[4096];
  ASSERT_NE(getcwd(Old, sizeof Old), nullptr);
  const std::string Dir = ::testing::TempDir();
  // WriteDebugLog writes Debug.txt in the current folder, so the test moves to the temporary
  // folder and back.
  ASSERT_EQ(chdir(Dir.c_str()), 0);
  std::remove("Debug.txt");
  WriteDebugLog("first");
  WriteDebugLog("second");
  std::ifstream Log("Debug.txt", std::ios::binary);
  const std::string Text((std::istreambuf_iterator<char>(Log)), {});
  std::remove("Debug.txt");
  ASSERT_EQ(chdir(Old), 0);
  EXPECT_EQ(Text, "first\r\nsecond\r\n");
}

TEST(ErrorReport, ErrorBoxGoesToTheInstalledHandler) {
  std::string Shown;
  SetErrorBoxHandler([&](const std::string& M) { Shown = M; });
  ErrorBox("Font not registred");
  // The handler is removed so that later calls do not write to Shown after it is gone.
  SetErrorBoxHandler(nullptr);
  EXPECT_EQ(Shown, "Font not registred");
}
