// The service on its HTTP server, in-process on a free port: answers, and
// the limits that keep one client from holding up the others.
#include "HttpServer.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <httplib.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <regex>
#include <set>
#include <sstream>
#include <thread>

#include "RateLimiter.h"
#include "ScoreTestSupport.h"
#include "SqliteScoreStore.h"
#include "TestHelpers.h"

namespace zendrik::scores {
namespace {

using zendrik::test::TTempDir;

// A connection of our own, from a loopback address of our choice: each
// address is another client to the server.
class TRawClient {
 public:
  // Binding to From before connecting makes the server see that loopback address as the peer, so
  // each address counts as a separate client.
  TRawClient(int Port, const char* From = "127.0.0.1") {
    fd_ = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in Local{};
    Local.sin_family = AF_INET;
    inet_pton(AF_INET, From, &Local.sin_addr);
    bind(fd_, reinterpret_cast<sockaddr*>(&Local), sizeof Local);
    sockaddr_in Server{};
    Server.sin_family = AF_INET;
    Server.sin_port = htons(static_cast<uint16_t>(Port));
    inet_pton(AF_INET, "127.0.0.1", &Server.sin_addr);
    connected_ = connect(fd_, reinterpret_cast<sockaddr*>(&Server), sizeof Server) == 0;
    // A 5-second receive timeout bounds ReadToEnd and Closed, so a server that never answers fails
    // the test instead of hanging it.
    const timeval Timeout{5, 0};
    setsockopt(fd_, SOL_SOCKET, SO_RCVTIMEO, &Timeout, sizeof Timeout);
  }
  ~TRawClient() { close(fd_); }
  TRawClient(const TRawClient&) = delete;
  TRawClient& operator=(const TRawClient&) = delete;

  bool Connected() const { return connected_; }
  bool Send(const std::string& Bytes) {
    // MSG_NOSIGNAL makes a write to a connection the server has closed return an error instead of
    // raising SIGPIPE in the test process. A short or failed send gives false.
    return send(fd_, Bytes.data(), Bytes.size(), MSG_NOSIGNAL) ==
           static_cast<ssize_t>(Bytes.size());
  }
  // What the server sends until it closes the connection (or 5 s pass).
  std::string ReadToEnd() {
    std::string Text;
    char Buffer[4096];
    // recv returns 0 at an orderly close and -1 on a reset or a timeout, and either one ends the
    // loop.
    for (ssize_t N; (N = recv(fd_, Buffer, sizeof Buffer, 0)) > 0;) Text.append(Buffer, N);
    return Text;
  }
  // Whether the server has closed (or reset) the connection.
  bool Closed() {
    char Byte;
    // Reads at most one byte without blocking: EAGAIN or EWOULDBLOCK means still open with nothing
    // to read, 0 means closed, and any other error, such as a reset, also counts as closed.
    const ssize_t N = recv(fd_, &Byte, 1, MSG_DONTWAIT);
    return N == 0 || (N < 0 && errno != EAGAIN && errno != EWOULDBLOCK);
  }

 private:
  int fd_ = -1;
  bool connected_ = false;
};

int StatusOf(const std::string& Reply) {
  // Takes the three digits at offsets 9 to 11, for example "413" from "HTTP/1.1 413 Payload Too
  // Large". An empty or short reply, such as from a connection dropped unanswered, gives 0.
  return Reply.size() > 12 && Reply.starts_with("HTTP/1.") ? std::stoi(Reply.substr(9, 3)) : 0;
}

std::string Get(const std::string& Target, const std::string& Headers = "") {
  // Connection: close makes the server end the connection after replying, so ReadToEnd returns
  // once the answer is complete. Each extra header must end in CRLF.
  return "GET " + Target + " HTTP/1.1\r\nHost: scores\r\n" + Headers + "Connection: close\r\n\r\n";
}

class HttpServerTest : public ::testing::Test {
 protected:
  void Start(THttpLimits Limits = {}, TRateLimiter* Rates = nullptr) {
    service_ = std::make_unique<TScoreService>(Store, SystemTime, Rates, &Checker);
    server_ = std::make_unique<TScoreHttpServer>(*service_, std::move(Limits), &Log);
    // Port 0 lets the system pick a free port; the port returned is the one every client uses.
    Port = server_->Start("127.0.0.1", 0);
    ASSERT_GT(Port, 0);
  }
  void TearDown() override { Stop(); }
  // Resetting the server here lets a test read Log after the server is gone. Members are destroyed
  // in reverse order, so the server and service also go before Store, Checker and Log when the
  // fixture ends.
  void Stop() { server_.reset(); }

  TTempDir Dir;
  // Dir is declared before Store, so the directory already exists when the store opens its file
  // there.
  TSqliteScoreStore Store{Dir.Path("scores.sqlite")};
  test::TFakeChecker Checker;
  std::ostringstream Log;
  int Port = 0;

 private:
  std::unique_ptr<TScoreService> service_;
  std::unique_ptr<TScoreHttpServer> server_;
};

const std::string Page = std::string(ScriptPath) + "?prg=Zendrik&show&type=0";
// TokenOfReply takes the token needed for a submission from the reply to this query.
const std::string TokenQuery = std::string(ScriptPath) + "?version&prg=Zendrik";

TEST_F(HttpServerTest, EightClientsSubmittingAtOnceAllGetTheirScoresStored) {
  Start();
  // Eight threads each do 25 token-then-submit rounds on their own client, 200 submissions in all,
  // with distinct names so the count in the store shows none was lost or merged.
  constexpr int Clients = 8, Submissions = 25;
  std::atomic<int> Ok = 0;
  std::vector<std::thread> Threads;
  for (int C = 0; C < Clients; ++C)
    Threads.emplace_back([&, C] {
      httplib::Client Client("127.0.0.1", Port);
      for (int S = 0; S < Submissions; ++S) {
        const auto Version = Client.Get(TokenQuery);
        // A failed token request skips the round, which then shows as a shortfall in Ok.
        if (!Version || Version->status != 200) continue;
        const std::string Name = "c" + std::to_string(C) + "-" + std::to_string(S);
        const std::string Query = test::SubmitQuery(
            BuildScorePayload(Name, C * 100 + S, TokenOfReply(Version->body), "NZ"));
        const auto Stored = Client.Get(std::string(ScriptPath) + "?" + Query);
        if (Stored && Stored->status == 200 && Stored->body == "OK") ++Ok;
      }
    });
  for (auto& T : Threads) T.join();
  EXPECT_EQ(Ok, Clients * Submissions);
  std::set<std::string> Names;
  // Asking for 1000 entries is more than the 200 stored, so every name comes back.
  for (const auto& E : Store.Best(1000, false)) Names.insert(E.Name);
  EXPECT_EQ(Names.size(), static_cast<size_t>(Clients * Submissions));
}

TEST_F(HttpServerTest, OtherAddressesAndMethodsAreRefusedWithOneLineAndHealthIsOk) {
  Start();
  httplib::Client Client("127.0.0.1", Port);
  const auto Other = Client.Get("/cgi/other.pl?version&prg=Zendrik");
  ASSERT_TRUE(Other);
  EXPECT_EQ(Other->status, 404);
  // A HEAD would get a token or store a score without anyone reading it.
  const auto Head = Client.Head(TokenQuery);
  ASSERT_TRUE(Head);
  EXPECT_EQ(Head->status, 405);
  EXPECT_EQ(Head->get_header_value("Allow"), "GET");
  const auto Post = Client.Post(TokenQuery, "x", "text/plain");
  ASSERT_TRUE(Post);
  EXPECT_EQ(Post->status, 405);
  // Refusals carry a body that is non-empty and a single line.
  for (const auto* R : {&Other, &Post}) {
    EXPECT_FALSE((*R)->body.empty());
    EXPECT_EQ((*R)->body.find('\n'), std::string::npos) << (*R)->body;
  }
  const auto Health = Client.Get(std::string(HealthPath));
  ASSERT_TRUE(Health);
  EXPECT_EQ(Health->status, 200);
  EXPECT_EQ(Health->body, "ok");
  // The health answer is never stored by caches, while the page may be cached but must be
  // revalidated.
  EXPECT_EQ(Client.Get(std::string(HealthPath))->get_header_value("Cache-Control"), "no-store");
  EXPECT_EQ(Client.Get(Page)->get_header_value("Cache-Control"), "no-cache");
}

TEST_F(HttpServerTest, ThePageAndItsFilesCarryTheirHeadersAndAReloadCostsA304) {
  Start();
  httplib::Client Client("127.0.0.1", Port);
  const std::string Page = std::string(ScriptPath) + "?prg=Zendrik&show&type=0";
  const auto First = Client.Get(Page);
  ASSERT_TRUE(First);
  ASSERT_EQ(First->status, 200);
  const std::pair<const char*, const char*> Expected[] = {
      {"Content-Type", "text/html; charset=utf-8"},
      {"Cache-Control", "no-cache"},
      {"X-Content-Type-Options", "nosniff"},
      {"X-Frame-Options", "DENY"},
      {"Referrer-Policy", "no-referrer"},
      {"Content-Security-Policy",
       "default-src 'none'; style-src 'self'; font-src 'self'; img-src 'self'; form-action "
       "'self'; base-uri 'none'; frame-ancestors 'none'"},
  };
  for (const auto& [Name, Value] : Expected)
    EXPECT_EQ(First->get_header_value(Name), Value) << Name;
  const std::string Tag = First->get_header_value("ETag");
  ASSERT_FALSE(Tag.empty());
  // Naming the tag, alone, weak or in a list, gets a 304 without a body.
  for (const std::string& Held : {Tag, "W/" + Tag, "\"other\", " + Tag, std::string("*")}) {
    const auto Again = Client.Get(Page, {{"If-None-Match", Held}});
    ASSERT_TRUE(Again);
    EXPECT_EQ(Again->status, 304) << Held;
    EXPECT_TRUE(Again->body.empty());
    EXPECT_EQ(Again->get_header_value("ETag"), Tag);
  }
  EXPECT_EQ(Client.Get(Page, {{"If-None-Match", "\"other\""}})->status, 200);
  // A file of the page: a year's caching, its own tag.
  std::smatch Css;
  // The stylesheet's address is taken from the page body: a hex segment under /scores/ followed by
  // zendrik.css.
  ASSERT_TRUE(std::regex_search(First->body, Css, std::regex("/scores/[0-9a-f]+/zendrik.css")));
  const auto Sheet = Client.Get(Css.str());
  ASSERT_TRUE(Sheet);
  EXPECT_EQ(Sheet->status, 200);
  EXPECT_EQ(Sheet->get_header_value("Content-Type"), "text/css; charset=utf-8");
  EXPECT_EQ(Sheet->get_header_value("Cache-Control"), "public, max-age=31536000, immutable");
  EXPECT_EQ(Sheet->get_header_value("X-Content-Type-Options"), "nosniff");
  EXPECT_EQ(Client.Get(Css.str(), {{"If-None-Match", Sheet->get_header_value("ETag")}})->status,
            304);
  // Refusals are never 304, whatever is named.
  EXPECT_EQ(Client.Get(Page + "&page=0", {{"If-None-Match", "*"}})->status, 400);
}

TEST_F(HttpServerTest, OversizedRequestsAreRefusedWithoutReadingOn) {
  Start();
  struct TCase {
    const char* What;
    std::string Request;
    std::set<int> Statuses;
  };
  std::string ManyLines;
  // Each line is about 105 bytes, so 2,000 lines add up to roughly 210 KB of headers, though no
  // single line is large.
  for (int I = 0; I < 2000; ++I)
    ManyLines += "X-Line-" + std::to_string(I) + ": " + std::string(90, 'v') + "\r\n";
  const TCase Cases[] = {
      // Announced: refused before a byte of the 100 MB is sent.
      {"body of 100 MB",
       "GET " + Page + " HTTP/1.1\r\nHost: s\r\nContent-Length: 100000000\r\n\r\n",
       {413}},
      {"one header of 20 KB", Get(Page, "X-Big: " + std::string(20000, 'x') + "\r\n"), {431}},
      {"2,000 header lines", Get(Page, ManyLines), {431}},
      {"a request line of 20 KB", Get(Page + "&pad=" + std::string(20000, 'p')), {414, 431}},
  };
  for (const TCase& C : Cases) {
    TRawClient Client(Port);
    ASSERT_TRUE(Client.Connected());
    Client.Send(C.Request);
    const std::string Reply = Client.ReadToEnd();
    EXPECT_TRUE(C.Statuses.count(StatusOf(Reply))) << C.What << ": " << Reply.substr(0, 40);
  }
  // A body that comes without a length is cut off once it is too long.
  TRawClient Chunked(Port);
  Chunked.Send("GET " + Page + " HTTP/1.1\r\nHost: s\r\nTransfer-Encoding: chunked\r\n\r\n");
  // Each chunk declares 0x1000 = 4096 bytes, which matches its payload; 1000 chunks would be about
  // 4 MB.
  const std::string Chunk = "1000\r\n" + std::string(4096, 'c') + "\r\n";
  bool Refused = false;
  // Stops as soon as a send fails or the server has closed; either case counts as refused, and so
  // does a 413 read afterwards.
  for (int I = 0; I < 1000 && !Refused; ++I) Refused = !Chunked.Send(Chunk) || Chunked.Closed();
  const std::string Reply = Chunked.ReadToEnd();
  EXPECT_TRUE(Refused || StatusOf(Reply) == 413) << Reply.substr(0, 40);
  // The service serves on.
  EXPECT_EQ(httplib::Client("127.0.0.1", Port).Get(Page)->status, 200);
}

TEST_F(HttpServerTest, AReplayIsPostedWholeAndOnlyThere) {
  THttpLimits Limits;
  // 1 << 20 = 1048576 bytes is the total that may be buffered across all connections, which the
  // two uploads at the end test.
  Limits.MaxBufferedBytes = 1 << 20;
  Start(Limits);
  httplib::Client Client("127.0.0.1", Port);
  const std::string Token = TokenOfReply(Client.Get(TokenQuery)->body);
  const std::string Query = test::SubmitQuery(BuildScorePayload("Ada", 5, Token, ""));
  ASSERT_EQ(Client.Get(std::string(ScriptPath) + "?" + Query)->body, "OK");
  const std::string Target = std::string(ReplayPath) + "?prg=Zendrik&p=" + Token;
  // A replay is bigger than any other body: a whole megabyte is taken.
  TReplay Game;
  Game.Header.PlayerName = "Ada";
  Game.Passes.push_back({0, {}});
  const std::string Bytes = WriteReplay(Game);
  const auto Posted = Client.Post(Target, Bytes, "application/octet-stream");
  ASSERT_TRUE(Posted);
  // 202 means accepted for checking: the fake checker records the exact bytes it received, and a
  // GET on the same target then reports the job as queued.
  EXPECT_EQ(Posted->status, 202) << Posted->body;
  ASSERT_EQ(Checker.Jobs.size(), 1u);
  EXPECT_EQ(Checker.Jobs[0].first, Bytes);
  EXPECT_EQ(Client.Get(Target)->body, "OK|queued|");
  const struct {
    const char* What;
    std::string Request;
    int Status;
  } Cases[] = {
      {"an announced body over 1 MiB",
       "POST " + Target + " HTTP/1.1\r\nHost: s\r\nContent-Length: 1048577\r\n\r\n", 413},
      {"a megabyte elsewhere",
       "POST " + TokenQuery + " HTTP/1.1\r\nHost: s\r\nContent-Length: 1048576\r\n\r\n", 413},
      {"another method",
       "PUT " + Target + " HTTP/1.1\r\nHost: s\r\nContent-Length: 0\r\nConnection: close\r\n\r\n",
       405},
  };
  // 1048577 bytes is one over 1 MiB at the replay path, a full MiB is refused on the token path,
  // and PUT gets 405 with both allowed methods listed.
  for (const auto& C : Cases) {
    TRawClient Raw(Port);
    Raw.Send(C.Request);
    const std::string Reply = Raw.ReadToEnd();
    EXPECT_EQ(StatusOf(Reply), C.Status) << C.What << ": " << Reply.substr(0, 60);
    if (C.Status == 405) {
      EXPECT_NE(Reply.find("Allow: GET, POST"), std::string::npos) << Reply;
    }
  }
  // Bodies held at once are bounded in all: with a megabyte for all, the
  // second of two uploads under way is refused while the first is held.
  const std::string Head =
      "POST " + Target +
      " HTTP/1.1\r\nHost: s\r\nContent-Length: 1048576\r\nConnection: close\r\n\r\n";
  // While the first upload holds 600 KiB (614400 bytes), the second needs a full 1048576, and
  // together they exceed the 1 MiB total, so the second gets 503. The distinct addresses keep
  // per-client limits out of play.
  const std::string Part(600 * 1024, 'r');
  TRawClient First(Port, "127.0.0.2"), Second(Port, "127.0.0.3");
  First.Send(Head + Part);
  // The pause lets the server begin buffering the first body before the second one arrives.
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  Second.Send(Head + Part + std::string(1048576 - Part.size(), 'r'));
  EXPECT_EQ(StatusOf(Second.ReadToEnd()), 503);
  // The refusal leaves the server healthy for other clients.
  EXPECT_EQ(Client.Get(std::string(HealthPath))->status, 200);
}

TEST_F(HttpServerTest, SlowAndIdleClientsHoldNoOneElseUp) {
  THttpLimits Limits;
  Limits.MaxPerClient = 20;
  Limits.RequestDeadline = 2;
  Limits.IdleTimeout = 30;
  Start(Limits);
  // From one address: connections up to its cap, each sending a request a
  // byte at a time (or nothing at all).
  std::vector<std::unique_ptr<TRawClient>> Slow;
  for (int I = 0; I < 20; ++I) {
    Slow.push_back(std::make_unique<TRawClient>(Port, "127.0.0.2"));
    ASSERT_TRUE(Slow.back()->Connected());
    if (I % 2 == 0) Slow.back()->Send("G");
  }
  // One more from that address is turned away; another address is served.
  TRawClient OverCap(Port, "127.0.0.2");
  // The 21st connection is closed without any reply, so StatusOf sees nothing and gives 0.
  EXPECT_EQ(StatusOf(OverCap.ReadToEnd()), 0);
  httplib::Client Other("127.0.0.1", Port);
  // A one-second read timeout makes the test fail quickly if the slow connections were holding the
  // server up.
  Other.set_read_timeout(1, 0);
  const auto Answer = Other.Get(Page);
  ASSERT_TRUE(Answer);
  EXPECT_EQ(Answer->status, 200);
  // However slowly the bytes come, a request not whole by its deadline is
  // cut off.
  const auto Until = std::chrono::steady_clock::now() + std::chrono::seconds(4);
  bool AllClosed = false;
  while (!AllClosed && std::chrono::steady_clock::now() < Until) {
    std::this_thread::sleep_for(std::chrono::milliseconds(250));
    AllClosed = true;
    for (auto& Client : Slow) {
      // A byte every 250 ms keeps each connection active, so any close comes from the request
      // deadline and not from idleness.
      Client->Send("E");
      AllClosed = AllClosed && Client->Closed();
    }
  }
  EXPECT_TRUE(AllClosed);
}

TEST_F(HttpServerTest, RatesArePerClientAndForwardedAddressesComeOnlyFromTrustedProxies) {
  // At 0.001 requests a second with a burst of 3, a client that has spent its burst waits about 1
  // / 0.001 = 1000 s for its next request.
  TRateLimiter Rates(0.001, 3);  // three at once, then hardly any
  THttpLimits Limits;
  Limits.TrustedProxies = {"127.0.0.3"};
  Start(Limits, &Rates);
  const auto Status = [&](const char* From, const char* ForwardedFor) {
    TRawClient Client(Port, From);
    Client.Send(Get(TokenQuery,
                    ForwardedFor ? std::string("X-Forwarded-For: ") + ForwardedFor + "\r\n" : ""));
    return StatusOf(Client.ReadToEnd());
  };
  for (int I = 0; I < 3; ++I) EXPECT_EQ(Status("127.0.0.1", "10.0.0.1"), 200);
  // A header anyone can write names no one: the peer is the client.
  EXPECT_EQ(Status("127.0.0.1", "10.0.0.9"), 429);
  // Through the trusted proxy, each forwarded client has its own share.
  for (int I = 0; I < 3; ++I) EXPECT_EQ(Status("127.0.0.3", "10.0.0.1"), 200);
  EXPECT_EQ(Status("127.0.0.3", "10.0.0.1"), 429);
  EXPECT_EQ(Status("127.0.0.3", "192.0.2.7, 10.0.0.2"), 200);
  // The page is read freely.
  EXPECT_EQ(Status("127.0.0.1", nullptr), 429);
  TRawClient Reader(Port);
  Reader.Send(Get(Page));
  const std::string Reply = Reader.ReadToEnd();
  EXPECT_EQ(StatusOf(Reply), 200);
  TRawClient Refused(Port);
  Refused.Send(Get(TokenQuery));
  // A request refused for its rate carries a Retry-After header.
  EXPECT_NE(Refused.ReadToEnd().find("Retry-After: "), std::string::npos);
}

TEST_F(HttpServerTest, EveryRequestGetsALineInTheAccessLog) {
  Start();
  httplib::Client Client("127.0.0.1", Port);
  ASSERT_TRUE(Client.Get(TokenQuery));
  ASSERT_TRUE(Client.Get("/missing"));
  TRawClient Big(Port);
  Big.Send(Get(Page, "X-Big: " + std::string(20000, 'x') + "\r\n"));
  Big.ReadToEnd();
  Stop();  // every line is written by then
  const std::string Text = Log.str();
  // A log line is expected to hold the client address, the quoted method and target, the status
  // and a duration ending in ms.
  EXPECT_NE(Text.find(" 127.0.0.1 \"GET /cgi/version.pl?version&prg=Zendrik\" 200 "),
            std::string::npos)
      << Text;
  EXPECT_NE(Text.find(" 127.0.0.1 \"GET /missing\" 404 "), std::string::npos) << Text;
  EXPECT_NE(Text.find(" ms\n"), std::string::npos) << Text;
}

TEST_F(HttpServerTest, AStoreThatLostItsFileFailsItsHealthAndItsWrites) {
  Start();
  httplib::Client Client("127.0.0.1", Port);
  // The file is removed while the store is in use; health then reports 503, and a token request
  // fails with 500.
  std::filesystem::remove(Dir.Path("scores.sqlite"));
  EXPECT_EQ(Client.Get(std::string(HealthPath))->status, 503);
  EXPECT_EQ(Client.Get(TokenQuery)->status, 500);
}

}  // namespace
}  // namespace zendrik::scores
