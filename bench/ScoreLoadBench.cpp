// Load on the score service, as wrk would put it: the real program started
// on a free port in a folder of its own, then for each address (a token, a
// token and a submission, the page) and each way of connecting (kept
// alive, or a new connection per request) 1, 8 and 64 clients as fast as
// they can. Prints what was done a second (requests, or pairs for a token
// and its submission), the p50 and p99 latency of single requests, and the
// attempts that failed.
//   score_load_bench [SECONDS] [--service PATH | --db URL]
// Every client here is one address: the service runs without its limits per
// client (--rate 0 --max-per-client 1000). --service measures another
// build of the program (an older one, say), started with --port and --db
// alone; --db measures it on another store (a PostgreSQL database, say).
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "core/ScorePayload.h"

extern char** environ;

namespace {

using TClock = std::chrono::steady_clock;

// One HTTP/1.1 connection, blocking.
class TConnection {
 public:
  explicit TConnection(int Port) {
    fd_ = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in Address{};
    Address.sin_family = AF_INET;
    Address.sin_port = htons(static_cast<uint16_t>(Port));
    inet_pton(AF_INET, "127.0.0.1", &Address.sin_addr);
    const int On = 1;
    setsockopt(fd_, IPPROTO_TCP, TCP_NODELAY, &On, sizeof On);
    const timeval Timeout{10, 0};
    setsockopt(fd_, SOL_SOCKET, SO_RCVTIMEO, &Timeout, sizeof Timeout);
    ok_ = connect(fd_, reinterpret_cast<sockaddr*>(&Address), sizeof Address) == 0;
  }
  ~TConnection() { close(fd_); }
  bool Ok() const { return ok_; }

  // The body of the reply to GET Target; false when there was none or its
  // status was not 200.
  bool Get(const std::string& Target, bool KeepAlive, std::string& Body) {
    const std::string Request = "GET " + Target + " HTTP/1.1\r\nHost: bench\r\n" +
                                (KeepAlive ? "" : "Connection: close\r\n") + "\r\n";
    if (send(fd_, Request.data(), Request.size(), MSG_NOSIGNAL) !=
        static_cast<ssize_t>(Request.size()))
      return false;
    size_t HeaderEnd;
    while ((HeaderEnd = buffer_.find("\r\n\r\n")) == std::string::npos) {
      if (!Fill()) return false;
    }
    const std::string Head = buffer_.substr(0, HeaderEnd);
    size_t Length = 0;
    if (const size_t At = Head.find("Content-Length: "); At != std::string::npos) {
      Length = std::strtoul(Head.c_str() + At + 16, nullptr, 10);
    }
    while (buffer_.size() < HeaderEnd + 4 + Length) {
      if (!Fill()) return false;
    }
    Body = buffer_.substr(HeaderEnd + 4, Length);
    buffer_.erase(0, HeaderEnd + 4 + Length);
    return Head.starts_with("HTTP/1.1 200");
  }

 private:
  bool Fill() {
    char Chunk[16384];
    const ssize_t N = recv(fd_, Chunk, sizeof Chunk, 0);
    if (N <= 0) return false;
    buffer_.append(Chunk, static_cast<size_t>(N));
    return true;
  }

  int fd_ = -1;
  bool ok_ = false;
  std::string buffer_;
};

enum class TWork { Token, Pair, Page };

const char* NameOf(TWork Work) {
  return Work == TWork::Token ? "token" : Work == TWork::Pair ? "token+submission" : "page";
}

struct TResult {
  double PerSecond = 0, P50 = 0, P99 = 0;
  long Failed = 0;
};

// One unit of work on Connection, each request's latency added to
// Latencies; false when it failed. A pair keeps its connection for the
// submission that follows its token, as the game does.
bool Do(TWork Work, TConnection& Connection, bool KeepAlive, int Client, long& Counter,
        std::vector<double>& Latencies) {
  std::string Body;
  auto Start = TClock::now();
  const auto Lap = [&] {
    const auto Now = TClock::now();
    Latencies.push_back(std::chrono::duration<double, std::milli>(Now - Start).count());
    Start = Now;
  };
  if (Work == TWork::Page) {
    if (!Connection.Get("/cgi/version.pl?prg=Zendrik&show&type=0", KeepAlive, Body)) return false;
    Lap();
    return true;
  }
  if (!Connection.Get("/cgi/version.pl?version&prg=Zendrik", KeepAlive || Work == TWork::Pair,
                      Body))
    return false;
  Lap();
  if (Work == TWork::Token) return true;
  const std::string Name = "bench" + std::to_string(Client) + "-" + std::to_string(Counter++);
  std::string Payload = zendrik::BuildScorePayload(Name, static_cast<int32_t>(Counter % 100000),
                                                   zendrik::TokenOfReply(Body), "NZ");
  if (!Connection.Get("/cgi/version.pl?hs&prg=Zendrik&inf=" + zendrik::EncodePayload(Payload),
                      KeepAlive, Body) ||
      Body != "OK") {
    return false;
  }
  Lap();
  return true;
}

TResult Run(int Port, TWork Work, bool KeepAlive, int Clients, double Seconds) {
  std::atomic<bool> Stop = false;
  std::vector<std::vector<double>> Latencies(static_cast<size_t>(Clients));
  std::vector<long> Failed(static_cast<size_t>(Clients), 0), Units(static_cast<size_t>(Clients), 0);
  std::vector<std::thread> Threads;
  for (int C = 0; C < Clients; ++C) {
    Threads.emplace_back([&, C] {
      long Counter = 0;
      std::unique_ptr<TConnection> Connection;
      while (!Stop) {
        // A new connection's set-up counts in its request's time.
        if (!Connection || !KeepAlive) Connection = std::make_unique<TConnection>(Port);
        if (!Connection->Ok() ||
            !Do(Work, *Connection, KeepAlive, C, Counter, Latencies[static_cast<size_t>(C)])) {
          ++Failed[static_cast<size_t>(C)];
          Connection.reset();
          continue;
        }
        ++Units[static_cast<size_t>(C)];
      }
    });
  }
  std::this_thread::sleep_for(std::chrono::duration<double>(Seconds));
  Stop = true;
  for (auto& T : Threads) T.join();
  std::vector<double> All;
  TResult Result;
  long Done = 0;
  for (size_t C = 0; C < Latencies.size(); ++C) {
    All.insert(All.end(), Latencies[C].begin(), Latencies[C].end());
    Result.Failed += Failed[C];
    Done += Units[C];
  }
  std::sort(All.begin(), All.end());
  if (!All.empty()) {
    Result.PerSecond = static_cast<double>(Done) / Seconds;
    Result.P50 = All[All.size() / 2];
    Result.P99 = All[std::min(All.size() - 1, All.size() * 99 / 100)];
  }
  return Result;
}

}  // namespace

int main(int argc, char** argv) {
  const double Seconds = argc > 1 ? std::atof(argv[1]) : 3.0;
  const std::filesystem::path Folder =
      std::filesystem::temp_directory_path() / ("score-load-" + std::to_string(getpid()));
  std::filesystem::create_directories(Folder);
  const bool OtherStore = argc > 3 && std::string(argv[2]) == "--db";
  const std::string Db = OtherStore ? argv[3] : (Folder / "scores.sqlite").string();
  const std::string Out = (Folder / "out").string();
  std::vector<std::string> Line{
      ZENDRIK_SCORES_BINARY, "--port", "0", "--db", Db, "--rate", "0", "--max-per-client", "1000",
      "--no-access-log"};
  if (argc > 3 && std::string(argv[2]) == "--service") Line = {argv[3], "--port", "0", "--db", Db};
  std::vector<char*> Argv;
  for (auto& A : Line) Argv.push_back(A.data());
  Argv.push_back(nullptr);
  posix_spawn_file_actions_t Actions;
  posix_spawn_file_actions_init(&Actions);
  posix_spawn_file_actions_addopen(&Actions, STDOUT_FILENO, Out.c_str(),
                                   O_WRONLY | O_CREAT | O_TRUNC, 0644);
  pid_t Service = 0;
  if (posix_spawn(&Service, Argv[0], &Actions, nullptr, Argv.data(), environ) != 0) {
    std::fprintf(stderr, "cannot start %s\n", Argv[0]);
    return 1;
  }
  posix_spawn_file_actions_destroy(&Actions);
  int Port = 0;
  for (int I = 0; I < 100 && Port == 0; ++I) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    if (FILE* F = std::fopen(Out.c_str(), "r")) {
      char Text[128] = {};
      if (std::fgets(Text, sizeof Text, F)) {
        if (const char* Colon = std::strrchr(Text, ':')) Port = std::atoi(Colon + 1);
      }
      std::fclose(F);
    }
  }
  if (Port == 0) {
    std::fprintf(stderr, "the service did not start\n");
    kill(Service, SIGKILL);
    return 1;
  }
  std::printf("| address | connection | clients | per second | p50 ms | p99 ms | failed |\n");
  std::printf("|---|---|---|---|---|---|---|\n");
  for (TWork Work : {TWork::Token, TWork::Pair, TWork::Page}) {
    for (bool KeepAlive : {true, false}) {
      for (int Clients : {1, 8, 64}) {
        const TResult R = Run(Port, Work, KeepAlive, Clients, Seconds);
        std::printf("| %s | %s | %d | %.0f | %.2f | %.2f | %ld |\n", NameOf(Work),
                    KeepAlive ? "kept alive" : "new each", Clients, R.PerSecond, R.P50, R.P99,
                    R.Failed);
        std::fflush(stdout);
      }
    }
  }
  kill(Service, SIGTERM);
  waitpid(Service, nullptr, 0);
  std::filesystem::remove_all(Folder);
  return 0;
}
