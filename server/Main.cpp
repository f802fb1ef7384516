// zendrik-scores: the online score table of Zendrik.
#include <pthread.h>
#include <signal.h>

#include <condition_variable>
#include <iostream>
#include <memory>
#include <mutex>
#include <thread>

#include "CommandLine.h"
#include "ScoreHttp.h"
#include "ScoreService.h"
#include "SqliteScoreStore.h"

using namespace zendrik::scores;

namespace {

constexpr int ExitBadUsage = 2;

// Serves until SIGTERM or SIGINT. The signals are blocked in every thread
// and taken by sigwait in the main thread, so stopping runs as ordinary
// code, not in a handler; a signal that comes during start-up waits.
int Serve(const TServerOptions& Options) {
  sigset_t Signals;
  sigemptyset(&Signals);
  // SIGUSR1 is how the serving thread says it ended by itself.
  for (int S : {SIGTERM, SIGINT, SIGUSR1}) sigaddset(&Signals, S);
  pthread_sigmask(SIG_BLOCK, &Signals, nullptr);

  std::unique_ptr<TSqliteScoreStore> Store;
  try {
    Store = std::make_unique<TSqliteScoreStore>(Options.Db);
  } catch (const TStoreError& E) {
    std::cerr << "zendrik-scores: " << E.what() << std::endl;
    return 1;
  }
  TScoreService Service(*Store);
  httplib::Server Server;
  ServeScores(Server, Service);

  int Port = Options.Port;
  const bool Bound = Port == 0 ? (Port = Server.bind_to_any_port(Options.Bind)) > 0
                               : Server.bind_to_port(Options.Bind, Port);
  if (!Bound) {
    std::cerr << "zendrik-scores: cannot listen on " << Options.Bind << ":" << Options.Port
              << std::endl;
    return 1;
  }
  std::cout << "listening on " << Options.Bind << ":" << Port << std::endl;

  // stop() does nothing before the server runs, so it must wait for that.
  // The server makes its task queue once it runs: that is the moment.
  std::mutex Mutex;
  std::condition_variable Changed;
  bool Running = false;
  auto SetRunning = [&] {
    {
      std::lock_guard Lock(Mutex);
      Running = true;
    }
    Changed.notify_all();
  };
  Server.new_task_queue = [&]() -> httplib::TaskQueue* {
    SetRunning();
    return new httplib::ThreadPool(CPPHTTPLIB_THREAD_POOL_COUNT);
  };
  const pthread_t MainThread = pthread_self();
  bool Served = true;
  std::thread Serving([&] {
    Served = Server.listen_after_bind();
    SetRunning();
    pthread_kill(MainThread, SIGUSR1);
  });
  int Signal = 0;
  sigwait(&Signals, &Signal);
  {
    std::unique_lock Lock(Mutex);
    Changed.wait(Lock, [&] { return Running; });
  }
  Server.stop();
  Serving.join();
  if (!Served) {
    std::cerr << "zendrik-scores: the server stopped accepting connections" << std::endl;
    return 1;
  }
  return 0;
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
    case TCommandLine::TAction::Serve:
      break;
  }
  return Serve(Line.Options);
}
