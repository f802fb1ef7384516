// zendrik-scores: the online score table of Zendrik.
#include <pthread.h>
#include <signal.h>

#include <csignal>
#include <ctime>
#include <iostream>
#include <memory>

#include "CommandLine.h"
#include "HttpServer.h"
#include "PostgresScoreStore.h"
#include "RateLimiter.h"
#include "ScoreService.h"

using namespace zendrik::scores;

namespace {

constexpr int ExitBadUsage = 2;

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
  TRateLimiter Limits(Options.Rate, Options.Burst);
  TScoreService Service(*Store, SystemTime, &Limits);
  TScoreHttpServer Server(Service, Options.Limits, Options.AccessLog ? &std::cerr : nullptr);
  int Port = 0;
  try {
    Port = Server.Start(Options.Bind, Options.Port);
  } catch (const std::exception& E) {
    std::cerr << "zendrik-scores: " << E.what() << std::endl;
    return 1;
  }
  std::cout << "listening on " << Options.Bind << ":" << Port << std::endl;
  int Signal = 0;
  sigwait(&Signals, &Signal);
  Server.Stop();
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
          char Day[32];
          const std::time_t Time = Score.Entry.Time;
          std::tm Utc;
          gmtime_r(&Time, &Utc);
          std::strftime(Day, sizeof Day, "%Y-%m-%d %H:%M:%S", &Utc);
          std::cout << Score.Id << '\t' << Day << '\t' << Score.Entry.Score << '\t'
                    << Score.Entry.Name << '\t' << Score.Entry.Country << '\n';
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
