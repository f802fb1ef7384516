// zendrik-scores: the online score table of Zendrik.
#include <pthread.h>
#include <signal.h>

#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <iostream>
#include <memory>

#include "CommandLine.h"
#include "HttpServer.h"
#include "PostgresScoreStore.h"
#include "RateLimiter.h"
#include "ScoreService.h"
#include "VerifierPool.h"

using namespace zendrik::scores;

namespace {

constexpr int ExitBadUsage = 2;

std::string Utc(std::time_t Time) {
  char Text[32];
  std::tm Utc;
  gmtime_r(&Time, &Utc);
  std::strftime(Text, sizeof Text, "%Y-%m-%d %H:%M:%S", &Utc);
  return Text;
}

// A private folder for the verifier's runs, removed when the service ends.
class TWorkFolder {
 public:
  TWorkFolder() {
    const char* Base = std::getenv("TMPDIR");
    std::string Template = std::string(Base && *Base ? Base : "/tmp") + "/zendrik-scores-XXXXXX";
    if (mkdtemp(Template.data())) path_ = Template;
  }
  ~TWorkFolder() {
    std::error_code Ignored;
    if (!path_.empty()) std::filesystem::remove_all(path_, Ignored);
  }
  TWorkFolder(const TWorkFolder&) = delete;
  TWorkFolder& operator=(const TWorkFolder&) = delete;
  const std::string& Path() const { return path_; }

 private:
  std::string path_;
};

// Serves until SIGTERM or SIGINT. The signals are blocked in every thread
// (the server's threads inherit the mask) and taken by sigwait in the main
// thread, so stopping runs as ordinary code, not in a handler; a signal
// that comes during start-up waits.
int Serve(const TServerOptions& Options) {
  sigset_t Signals;
  sigemptyset(&Signals);
  for (int S : {SIGTERM, SIGINT}) sigaddset(&Signals, S);
  pthread_sigmask(SIG_BLOCK, &Signals, nullptr);
  // A client that hangs up mid-reply must not end the service.
  signal(SIGPIPE, SIG_IGN);

  std::unique_ptr<TScoreStore> Store;
  try {
    Store = OpenScoreStore(Options.Db);
  } catch (const TStoreError& E) {
    std::cerr << "zendrik-scores: " << E.what() << std::endl;
    return 1;
  }
  TVerifierOptions Verifier = Options.Verifier;
  FindGame(Verifier);
  if (access(Verifier.Program.c_str(), X_OK) != 0) {
    std::cerr << "zendrik-scores: the game's verifier " << Verifier.Program
              << " cannot be run (install the game, or give --verifier)" << std::endl;
    return 1;
  }
  TWorkFolder Work;
  if (Work.Path().empty()) {
    std::cerr << "zendrik-scores: cannot make a folder for the verifier's runs" << std::endl;
    return 1;
  }
  Verifier.WorkFolder = Work.Path();
  TRateLimiter Limits(Options.Rate, Options.Burst);
  // Its workers report to the service: it ends after the server and before
  // the service, so that what is left in its queue is recorded as dropped.
  auto Pool = std::make_unique<TVerifierPool>(Verifier, Options.VerifyWorkers, Options.VerifyQueue);
  TScoreService Service(*Store, SystemTime, &Limits, Pool.get(), Options.VerifiedOnly);
  TScoreHttpServer Server(Service, Options.Limits, Options.AccessLog ? &std::cerr : nullptr);
  int Port = 0;
  try {
    Port = Server.Start(Options.Bind, Options.Port);
  } catch (const std::exception& E) {
    std::cerr << "zendrik-scores: " << E.what() << std::endl;
    return 1;
  }
  std::cerr << "zendrik-scores: replays are checked by " << Verifier.Program << " on "
            << Verifier.GameData << std::endl;
  std::cout << "listening on " << Options.Bind << ":" << Port << std::endl;
  int Signal = 0;
  sigwait(&Signals, &Signal);
  Server.Stop();
  Pool.reset();
  return 0;
}

// The operator's commands on the database; the service may be running.
int Administer(const TAdminCommand& Admin) {
  try {
    const std::unique_ptr<TScoreStore> Opened = OpenScoreStore(Admin.Db);
    TScoreStore& Store = *Opened;
    switch (Admin.What) {
      case TAdminCommand::TWhat::List:
        for (const TStoredScore& Score : Store.Find(Admin.Filter)) {
          std::cout << Score.Id << '\t' << Utc(Score.Entry.Time) << '\t' << Score.Entry.Score
                    << '\t' << Score.Entry.Name << '\t' << Score.Entry.Country << '\t'
                    << (Score.Entry.Verified ? "verified" : "unverified") << '\n';
        }
        break;
      case TAdminCommand::TWhat::Replays:
        for (const TReplayRecord& Replay : Store.Replays(1000)) {
          std::cout << Replay.Id << '\t' << Utc(Replay.Received) << '\t' << Replay.Client << '\t'
                    << (Replay.Submission ? std::to_string(Replay.Submission) : "-") << '\t'
                    << StateName(Replay.State) << '\t' << Replay.Detail << '\n';
        }
        break;
      case TAdminCommand::TWhat::Delete:
        std::cout << "deleted " << Store.Delete(Admin.Filter) << " scores" << std::endl;
        break;
      case TAdminCommand::TWhat::Vacuum:
        Store.Vacuum();
        break;
    }
    return 0;
  } catch (const TStoreError& E) {
    std::cerr << "zendrik-scores: " << E.what() << std::endl;
    return 1;
  }
}

}  // namespace

int main(int argc, char** argv) {
  const TCommandLine Line = ParseCommandLine(std::vector<std::string>(argv + 1, argv + argc));
  switch (Line.Action) {
    case TCommandLine::TAction::Help:
      std::cout << Usage();
      return 0;
    case TCommandLine::TAction::Version:
      std::cout << "zendrik-scores " << ServiceVersion << std::endl;
      return 0;
    case TCommandLine::TAction::Error:
      std::cerr << "zendrik-scores: " << Line.Error << " (see --help)" << std::endl;
      return ExitBadUsage;
    case TCommandLine::TAction::Admin:
      return Administer(Line.Admin);
    case TCommandLine::TAction::Serve:
      break;
  }
  return Serve(Line.Options);
}
