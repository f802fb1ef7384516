// The program entry: reads the command line, sets up the clock, the random
// generator and the model, creates the main window and runs the loop.
#include <SDL2/SDL.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <memory>
#include <optional>

#include "app/Application.h"
#include "app/CommandLine.h"
#include "app/GameFolders.h"
#include "app/MainForm.h"
#include "core/Registry.h"
#include "core/Replay.h"
#include "core/ScoresTable.h"
#include "support/Clock.h"
#include "support/ErrorReport.h"
#include "support/Random.h"
#include "support/Settings.h"
#include "support/TimerQueue.h"

using namespace zendrik;

namespace {

int Fail(const std::string& Message) {
  std::cerr << "zendrik: " << Message << std::endl;
  return 1;
}

// Error boxes show on a real display; headless runs only print them.
void ShowErrorBox(const std::string& Message) {
  std::cerr << "zendrik: " << Message << std::endl;
  const char* Driver = SDL_GetCurrentVideoDriver();
  if (Driver && std::string(Driver) != "offscreen" && std::string(Driver) != "dummy") {
    SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, "Zendrik", Message.c_str(), nullptr);
  }
}

}  // namespace

static int RunProgram(int argc, char** argv) {
  TProgramOptions Options;
  try {
    Options = ParseCommandLine(std::vector<std::string>(argv + 1, argv + argc));
  } catch (const std::exception& E) {
    std::cerr << "zendrik: " << E.what() << " (try 'zendrik --help')" << std::endl;
    return 2;
  }
  if (Options.Help) {
    std::cout << UsageText();
    return 0;
  }
  if (Options.Version) {
    std::cout << "Zendrik " << ZENDRIK_VERSION << std::endl;
    return 0;
  }

  namespace fs = std::filesystem;
  std::error_code Ec;
  TGameFolders Folders;
  try {
    TFolderFacts Facts;
    Facts.DataOption = Options.DataDir;
    Facts.HomeOption = Options.HomeDir;
    Facts.CurrentHasData = fs::is_directory("Data", Ec);
    if (const char* Value = std::getenv("XDG_DATA_HOME")) Facts.XdgDataHome = Value;
    if (const char* Value = std::getenv("HOME")) Facts.Home = Value;
    Facts.InstalledDataRoot = InstalledDataRoot();
    Folders = ResolveGameFolders(Facts);
  } catch (const std::exception& E) {
    return Fail(E.what());
  }
  const fs::path DataRoot = fs::absolute(Folders.DataRoot, Ec);
  if (Ec) return Fail("cannot use the data folder " + Folders.DataRoot + ": " + Ec.message());
  const bool HasData = fs::is_directory(DataRoot / "Data", Ec);
  if (Ec && Ec != std::errc::no_such_file_or_directory) {
    return Fail("cannot read the game data in " + (DataRoot / "Data").string() + ": " +
                Ec.message());
  }
  if (!HasData) return Fail("no game data: " + (DataRoot / "Data").string() + " is not a folder");
  if (access((DataRoot / "Data").c_str(), R_OK | X_OK) != 0) {
    return Fail("cannot read the game data in " + (DataRoot / "Data").string() + ": " +
                std::strerror(errno));
  }
  // Files named on the command line are where the caller meant them.
  if (!Options.ScriptFile.empty()) Options.ScriptFile = fs::absolute(Options.ScriptFile, Ec);
  for (auto* File : {&Options.ReplayFile, &Options.VerifyFile}) {
    if (!File->empty()) *File = fs::absolute(*File, Ec);
  }
  for (auto& Shot : Options.Screenshots) Shot.second = fs::absolute(Shot.second, Ec);
  if (Folders.PerUser) {
    try {
      MakePerUserFolder(Folders.HomeDir);
    } catch (const std::exception& E) {
      return Fail(E.what());
    }
  }
  if (!Folders.HomeDir.empty() && chdir(Folders.HomeDir.c_str()) != 0) {
    return Fail("cannot use the home folder " + Folders.HomeDir + ": " + std::strerror(errno));
  }
  if (access(".", R_OK | W_OK | X_OK) != 0) {
    return Fail("cannot use the home folder " + fs::current_path(Ec).string() + ": " +
                std::strerror(errno));
  }

  // Our own handlers end the program through its shut-down, not SDL's.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  // The window's picture goes straight to the display, not through an
  // emulated GL framebuffer, which would cost more than the whole frame
  // where no graphics card is at hand (the environment may still ask).
  SDL_SetHintWithPriority(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0", SDL_HINT_DEFAULT);
  TApplication::InstallSignalHandlers();

  // A replay is refused before anything starts when this program cannot
  // play it.
  std::optional<TReplay> Replay;
  const bool Verify = !Options.VerifyFile.empty();
  if (Verify || !Options.ReplayFile.empty()) {
    try {
      Replay = LoadReplay(Verify ? Options.VerifyFile : Options.ReplayFile);
      if (const std::string Refusal = ReplayRefusal(*Replay); !Refusal.empty()) {
        throw EReplayError(Refusal);
      }
    } catch (const std::exception& E) {
      std::cerr << "zendrik: " << E.what() << std::endl;
      return 2;
    }
  }
  if (Verify) {
    // Headless and silent: no window shows, no sound plays.
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
  }

  // The game's clock: from the system's, or virtual from 1 s.
  TManualClock GameClock(Options.VirtualTime ? 1000 : TRealClock().NowMs());
  SetMainClock(GameClock);
  InitModel();
  if (Options.Seed) RandSeed(*Options.Seed);
  ScoresTable().CheatMode = Options.CheatsEnabled;
  SetErrorBoxHandler(ShowErrorBox);

  try {
    TFormPaths Paths;
    Paths.DataRoot = DataRoot.string() + "/";
    TMainForm Form(Paths);
    Form.CheatsEnabled = Options.CheatsEnabled;
    if (Verify) {
      Form.DrawFrames = false;
      Form.SavesPlayerFiles = false;
      Settings().Sound = Settings().Music = false;
    }
    const char* Site = std::getenv("ZENDRIK_SITE");
    Form.SiteAddress = !Options.Site.empty() ? Options.Site : (Site ? Site : "");
    Form.ScoreServerAddress =
        ScoreServerAddress(Options.ScoreServer, std::getenv("ZENDRIK_SCORE_SERVER"));
    SetApplicationExceptionHandler(
        [&Form](TObject* Sender, const std::exception& E) { Form.HandleException(Sender, E); });
    TRunOptions Run;
    Run.Clock = &GameClock;
    Run.VirtualTime = Options.VirtualTime;
    Run.Replay = std::move(Replay);
    Run.VerifyReplay = Verify;
    Run.Frames = Options.Frames;
    Run.Screenshots = Options.Screenshots;
    Run.Trace = Options.Trace;
    Run.RandomPlayerSeed = Options.RandomPlayerSeed;
    if (!Options.ScriptFile.empty()) Run.Script = LoadInputScript(Options.ScriptFile);
    TApplication Application(Form, std::move(Run));
    const int Code = Application.Run();
    SetApplicationExceptionHandler(nullptr);
    return Code;
  } catch (const std::exception& E) {
    SetApplicationExceptionHandler(nullptr);
    return Fail(E.what());
  }
}

int main(int argc, char** argv) {
  // Whatever a file system or a library throws at start-up or shut-down
  // ends in one line and status 1, never in an abort.
  try {
    return RunProgram(argc, argv);
  } catch (const std::exception& E) {
    return Fail(E.what());
  } catch (...) {
    return Fail("unexpected error");
  }
}
