// The command line and the timed-input scripts of scripted runs.
#include <gtest/gtest.h>

#include "app/CommandLine.h"
#include "app/InputScript.h"
#include "TestHelpers.h"

using namespace zendrik;
using namespace zendrik::test;

// A single argument list holding every option with its value, allow_trainer first, is parsed once
// and then each field of the result is checked against the value that was given.
TEST(CommandLineTest, TrainerOnlyAsFirstArgumentAndEveryOption) {
  const TProgramOptions O = ParseCommandLine(
      {"allow_trainer", "--virtual-time", "--frames", "120", "--script", "s.txt",
       "--screenshot-at", "5:a.png", "--screenshot-at", "9:b.png", "--seed", "42", "--data",
       "/d", "--home", "/h", "--site", "http://x", "--trace"});
  EXPECT_TRUE(O.CheatsEnabled);
  EXPECT_TRUE(O.VirtualTime);
  EXPECT_TRUE(O.Trace);
  EXPECT_EQ(O.Frames, 120u);
  EXPECT_EQ(O.ScriptFile, "s.txt");
  // Each --screenshot-at adds one (frame, file) pair, split at the colon and kept in command-line
  // order, so "5:a.png" gives {5, "a.png"} and comes before the pair for frame 9.
  EXPECT_EQ(O.Screenshots, (std::vector<std::pair<uint64_t, std::string>>{{5, "a.png"},
                                                                           {9, "b.png"}}));
  EXPECT_EQ(O.Seed, 42u);
  EXPECT_EQ(O.DataDir, "/d");
  EXPECT_EQ(O.HomeDir, "/h");
  EXPECT_EQ(O.Site, "http://x");
  // With no arguments, or with only --help, cheats stay off, and --help sets Help instead.
  EXPECT_FALSE(ParseCommandLine({}).CheatsEnabled);
  EXPECT_FALSE(ParseCommandLine({"--help"}).CheatsEnabled);
  EXPECT_TRUE(ParseCommandLine({"--help"}).Help);
  // Case-sensitive, and only in the first place.
  EXPECT_NE(ErrorOf([] { ParseCommandLine({"Allow_Trainer"}); }), "");
  // allow_trainer placed after other options is reported as an error, so only the first argument
  // can turn cheats on.
  EXPECT_NE(ErrorOf([] { ParseCommandLine({"--seed", "1", "allow_trainer"}); }), "");
}

TEST(CommandLineTest, AReplayToWatchOrToVerify) {
  EXPECT_EQ(ParseCommandLine({"--replay", "a.zrp"}).ReplayFile, "a.zrp");
  EXPECT_EQ(ParseCommandLine({"--verify-replay", "b"}).VerifyFile, "b");
  // As a file manager hands it over.
  EXPECT_EQ(ParseCommandLine({"/home/p/x y.zrp"}).ReplayFile, "/home/p/x y.zrp");
  EXPECT_EQ(ErrorOf([] {
              ParseCommandLine({"--replay", "a.zrp", "--verify-replay", "b"});
            }),
            "--replay and --verify-replay exclude each other");
  // Only one bare path is taken, and a second one is reported as an unknown option.
  EXPECT_EQ(ErrorOf([] { ParseCommandLine({"a.zrp", "b.zrp"}); }), "unknown option 'b.zrp'");
}

TEST(CommandLineTest, WrongOptionsNameWhatIsWrong) {
  struct TCase {
    std::vector<std::string> Args;
    std::string Message;
  };
  // The cases cover a missing value, a word, a negative number, a number too large for --seed, a
  // screenshot value with no colon, and a frame before the colon that is not a number; each
  // message names the option and quotes the offending text.
  const TCase Cases[] = {
      {{"--bogus"}, "unknown option '--bogus'"},
      {{"--frames"}, "--frames needs a value"},
      {{"--frames", "ten"}, "--frames: 'ten' is not a valid number"},
      {{"--frames", "-5"}, "--frames: '-5' is not a valid number"},
      {{"--seed", "99999999999"}, "--seed: '99999999999' is not a valid number"},
      {{"--screenshot-at", "12"}, "--screenshot-at: '12' is not FRAME:FILE.png"},
      {{"--screenshot-at", "x:a.png"}, "--screenshot-at: 'x' is not a valid number"},
  };
  for (const TCase& Case : Cases) {
    // The whole error message of each parse is compared exactly.
    EXPECT_EQ(ErrorOf([&] { ParseCommandLine(Case.Args); }), Case.Message);
  }
}

TEST(InputScriptTest, EventsInFrameOrder) {
  // The comment line and the blank line are skipped, a CRLF line ending is accepted and non-ASCII
  // text is kept, so six event lines give six events, sorted by frame.
  const auto Events = ParseInputScript(
      "# a comment\n"
      "20 key down Left Ctrl\r\n"
      "\n"
      "5 text Zoë\n"
      "20 key up Return\n"
      "7 mouse down 570 218 right\n"
      "8 mouse up 570 218\n"
      "9 mouse move 1 2\n");
  ASSERT_EQ(Events.size(), 6u);
  EXPECT_EQ(Events[0].Frame, 5u);
  EXPECT_EQ(Events[0].Event.type, SDL_TEXTINPUT);
  EXPECT_STREQ(Events[0].Event.text.text, "Zoë");
  EXPECT_EQ(Events[1].Event.type, SDL_MOUSEBUTTONDOWN);
  EXPECT_EQ(Events[1].Event.button.button, SDL_BUTTON_RIGHT);
  EXPECT_EQ(Events[1].Event.button.x, 570);
  // A mouse up with no button name gives the left button.
  EXPECT_EQ(Events[2].Event.button.button, SDL_BUTTON_LEFT);
  EXPECT_EQ(Events[3].Event.type, SDL_MOUSEMOTION);
  EXPECT_EQ(Events[3].Event.motion.y, 2);
  // Same frame: file order.
  EXPECT_EQ(Events[4].Event.type, SDL_KEYDOWN);
  // "Left Ctrl" with its space is read as one key name.
  EXPECT_EQ(Events[4].Event.key.keysym.sym, SDLK_LCTRL);
  EXPECT_EQ(Events[5].Event.type, SDL_KEYUP);
  EXPECT_EQ(Events[5].Event.key.keysym.sym, SDLK_RETURN);
}

TEST(InputScriptTest, WrongLinesNameTheirNumber) {
  struct TCase {
    const char* Text;
    const char* Message;
  };
  const TCase Cases[] = {
      {"1 key down Nokey", "script line 1: unknown key 'Nokey'"},
      {"\n2 key press A", "script line 2: key events are down or up"},
      {"x key down A", "script line 1: expected FRAME and an event"},
      {"1 mouse down 5", "script line 1: mouse events need X and Y"},
      {"1 mouse down 5 5 thumb", "script line 1: unknown mouse button 'thumb'"},
      {"1 joystick", "script line 1: unknown event 'joystick'"},
      {"1 text ", "script line 1: text must hold 1 to 31 bytes"},
  };
  for (const TCase& Case : Cases) {
    // Streaming Case.Text labels whichever case fails.
    EXPECT_EQ(ErrorOf([&] { ParseInputScript(Case.Text); }), Case.Message) << Case.Text;
  }
}
