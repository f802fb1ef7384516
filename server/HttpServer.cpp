#include "HttpServer.h"

#include <arpa/inet.h>
#include <microhttpd.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <ctime>
#include <sstream>
#include <stdexcept>

#include "ClientAddress.h"
#include "StaticFiles.h"

namespace zendrik::scores {

using TSteady = std::chrono::steady_clock;

struct TScoreHttpServer::TRequest {
  TSteady::time_point Started = TSteady::now();
  std::int64_t Arrived = std::time(nullptr);
  std::string Method = "-";
  std::string Target;  // the raw request target, query and all
  std::string Client;
  size_t BodyBytes = 0;
  size_t BodyLimit = 0;
  bool KeepsBody = false;   // a replay upload: its body is the replay
  bool OverBudget = false;  // its body did not fit in what uploads may hold
  std::string Body;
  bool HeadersSeen = false;
  int Status = 0;
  size_t Sent = 0;
};

struct TScoreHttpServer::TConnection {
  std::string Peer;
  int Socket = -1;
  TSteady::time_point RequestStarted = TSteady::now();
};

namespace {

constexpr const char* PlainText = "text/plain; charset=utf-8";
// The page's own style sheet, font and icon, and its form; nothing else.
constexpr const char* ContentPolicy =
    "default-src 'none'; style-src 'self'; font-src 'self'; img-src 'self'; form-action 'self'; "
    "base-uri 'none'; frame-ancestors 'none'";

// Whether an If-None-Match value names Tag: "*" or a list holding it (weak
// or strong, as a GET compares).
bool NamesTag(std::string_view Held, std::string_view Tag) {
  size_t At = 0;
  while (At < Held.size()) {
    size_t End = Held.find(',', At);
    if (End == std::string_view::npos) End = Held.size();
    std::string_view One = Held.substr(At, End - At);
    while (!One.empty() && (One.front() == ' ' || One.front() == '\t')) One.remove_prefix(1);
    while (!One.empty() && (One.back() == ' ' || One.back() == '\t')) One.remove_suffix(1);
    if (One.starts_with("W/")) One.remove_prefix(2);
    if (One == "*" || One == Tag) return true;
    At = End + 1;
  }
  return false;
}

std::string PeerOf(const sockaddr* Address) {
  char Text[INET6_ADDRSTRLEN] = "?";
  if (Address && Address->sa_family == AF_INET) {
    inet_ntop(AF_INET, &reinterpret_cast<const sockaddr_in*>(Address)->sin_addr, Text, sizeof Text);
  } else if (Address && Address->sa_family == AF_INET6) {
    inet_ntop(AF_INET6, &reinterpret_cast<const sockaddr_in6*>(Address)->sin6_addr, Text,
              sizeof Text);
  }
  return Text;
}

// What a client sent, safe on one line of a log: no control characters,
// and not longer than a line should be.
std::string Printable(std::string_view Text) {
  std::string Out;
  for (unsigned char C : Text.substr(0, 300)) {
    if (C < 0x20 || C == 0x7F || C == '"' || C == '\\') {
      char Hex[5];
      std::snprintf(Hex, sizeof Hex, "\\x%02X", C);
      Out += Hex;
    } else {
      Out += static_cast<char>(C);
    }
  }
  if (Text.size() > 300) Out += "...";
  return Out;
}

// The path of a request target, without its query.
std::string_view PathOf(std::string_view Target) { return Target.substr(0, Target.find('?')); }

// The library's callbacks, each handing over to the server object.
MHD_Result OnAccept(void* Server, const sockaddr* Address, socklen_t) {
  return static_cast<TScoreHttpServer*>(Server)->Accept(PeerOf(Address)) ? MHD_YES : MHD_NO;
}

void* OnBegin(void* Server, const char* Target, MHD_Connection* Connection) {
  return static_cast<TScoreHttpServer*>(Server)->Began(Connection, Target);
}

MHD_Result OnRequest(void* Server, MHD_Connection* Connection, const char*, const char* Method,
                     const char*, const char* UploadData, size_t* UploadSize, void** Context) {
  auto* Self = static_cast<TScoreHttpServer*>(Server);
  auto* Request = static_cast<TScoreHttpServer::TRequest*>(*Context);
  if (!Request) return MHD_NO;  // every request begins with its target
  if (*UploadSize > 0) {
    const size_t Bytes = *UploadSize;
    *UploadSize = 0;
    return Self->Body(Connection, *Request, UploadData, Bytes) ? MHD_YES : MHD_NO;
  }
  return Self->Answer(Connection, Method, *Request) ? MHD_YES : MHD_NO;
}

void OnCompleted(void* Server, MHD_Connection* Connection, void** Context,
                 MHD_RequestTerminationCode Reason) {
  const MHD_ConnectionInfo* Open =
      MHD_get_connection_info(Connection, MHD_CONNECTION_INFO_SOCKET_CONTEXT);
  static_cast<TScoreHttpServer*>(Server)->Completed(
      Open ? static_cast<TScoreHttpServer::TConnection*>(Open->socket_context) : nullptr,
      static_cast<TScoreHttpServer::TRequest*>(*Context), static_cast<int>(Reason));
  *Context = nullptr;
}

void OnConnection(void* Server, MHD_Connection* Connection, void** Context,
                  MHD_ConnectionNotificationCode Code) {
  auto* Self = static_cast<TScoreHttpServer*>(Server);
  auto*& Open = reinterpret_cast<TScoreHttpServer::TConnection*&>(*Context);
  if (Code == MHD_CONNECTION_NOTIFY_STARTED) {
    Self->Opened(Connection, Open);
  } else {
    Self->Closed(Open);
    Open = nullptr;
  }
}

}  // namespace

TScoreHttpServer::TScoreHttpServer(TScoreService& Service, THttpLimits Limits,
                                   std::ostream* AccessLog)
    : service_(Service), limits_(std::move(Limits)), log_(AccessLog) {}

TScoreHttpServer::~TScoreHttpServer() { Stop(); }

int TScoreHttpServer::Start(const std::string& Bind, int Port) {
  sockaddr_storage Address{};
  unsigned Flags = MHD_USE_EPOLL_INTERNAL_THREAD | MHD_USE_ERROR_LOG;
  auto* V4 = reinterpret_cast<sockaddr_in*>(&Address);
  auto* V6 = reinterpret_cast<sockaddr_in6*>(&Address);
  if (inet_pton(AF_INET, Bind.c_str(), &V4->sin_addr) == 1) {
    V4->sin_family = AF_INET;
    V4->sin_port = htons(static_cast<uint16_t>(Port));
  } else if (inet_pton(AF_INET6, Bind.c_str(), &V6->sin6_addr) == 1) {
    V6->sin6_family = AF_INET6;
    V6->sin6_port = htons(static_cast<uint16_t>(Port));
    Flags |= MHD_USE_IPv6;
  } else {
    throw std::runtime_error("cannot listen on " + Bind + ": not an IP address");
  }
  // The pool holds the request line and headers, and the reply's headers.
  const size_t Pool = limits_.MaxHeaderBytes * 2;
  daemon_ = MHD_start_daemon(
      Flags, static_cast<uint16_t>(Port), OnAccept, this, OnRequest, this, MHD_OPTION_SOCK_ADDR,
      &Address, MHD_OPTION_THREAD_POOL_SIZE, static_cast<unsigned>(limits_.Threads),
      MHD_OPTION_CONNECTION_LIMIT, static_cast<unsigned>(limits_.MaxConnections),
      MHD_OPTION_CONNECTION_TIMEOUT, static_cast<unsigned>(limits_.IdleTimeout),
      MHD_OPTION_CONNECTION_MEMORY_LIMIT, Pool, MHD_OPTION_LISTEN_BACKLOG_SIZE,
      static_cast<unsigned>(limits_.ListenBacklog), MHD_OPTION_URI_LOG_CALLBACK, OnBegin, this,
      MHD_OPTION_NOTIFY_COMPLETED, OnCompleted, this, MHD_OPTION_NOTIFY_CONNECTION, OnConnection,
      this, MHD_OPTION_END);
  if (!daemon_) {
    throw std::runtime_error("cannot listen on " + Bind + ":" + std::to_string(Port) + ": " +
                             std::strerror(errno));
  }
  const MHD_DaemonInfo* Info = MHD_get_daemon_info(daemon_, MHD_DAEMON_INFO_BIND_PORT);
  const int Bound = Info ? Info->port : Port;
  stopping_ = false;
  reaper_ = std::thread([this] { Reap(); });
  return Bound;
}

void TScoreHttpServer::Stop() {
  if (!daemon_) return;
  {
    std::lock_guard Lock(connectionsMutex_);
    stopping_ = true;
  }
  wake_.notify_all();
  if (reaper_.joinable()) reaper_.join();
  MHD_stop_daemon(daemon_);
  daemon_ = nullptr;
}

bool TScoreHttpServer::Accept(const std::string& Peer) {
  if (std::find(limits_.TrustedProxies.begin(), limits_.TrustedProxies.end(), Peer) !=
      limits_.TrustedProxies.end()) {
    return true;
  }
  std::lock_guard Lock(connectionsMutex_);
  const auto It = perClient_.find(Peer);
  return It == perClient_.end() || It->second < limits_.MaxPerClient;
}

void TScoreHttpServer::Opened(MHD_Connection* Connection, TConnection*& Context) {
  auto* Open = new TConnection;
  const MHD_ConnectionInfo* Address =
      MHD_get_connection_info(Connection, MHD_CONNECTION_INFO_CLIENT_ADDRESS);
  Open->Peer = PeerOf(Address ? Address->client_addr : nullptr);
  const MHD_ConnectionInfo* Socket =
      MHD_get_connection_info(Connection, MHD_CONNECTION_INFO_CONNECTION_FD);
  if (Socket) {
    Open->Socket = Socket->connect_fd;
    // A reply goes out the moment it is ready, not after a delayed ACK.
    const int On = 1;
    setsockopt(Open->Socket, IPPROTO_TCP, TCP_NODELAY, &On, sizeof On);
  }
  std::lock_guard Lock(connectionsMutex_);
  ++perClient_[Open->Peer];
  open_.insert(Open);
  Context = Open;
}

void TScoreHttpServer::Closed(TConnection* Open) {
  if (!Open) return;
  {
    std::lock_guard Lock(connectionsMutex_);
    open_.erase(Open);
    if (auto It = perClient_.find(Open->Peer); It != perClient_.end() && --It->second == 0) {
      perClient_.erase(It);
    }
  }
  delete Open;
}

// A request that is not whole by its deadline, however slowly it comes, is
// cut off: its socket is shut, and the library then closes the connection.
// The socket stays open while its entry is here, since the library reports
// the close before it closes the socket.
void TScoreHttpServer::Reap() {
  std::unique_lock Lock(connectionsMutex_);
  while (!stopping_) {
    wake_.wait_for(Lock, std::chrono::milliseconds(250));
    const auto Now = TSteady::now();
    for (TConnection* Open : open_) {
      if (Open->Socket >= 0 &&
          Now - Open->RequestStarted > std::chrono::seconds(limits_.RequestDeadline)) {
        shutdown(Open->Socket, SHUT_RDWR);
        Open->Socket = -1;
      }
    }
  }
}

TScoreHttpServer::TRequest* TScoreHttpServer::Began(MHD_Connection* Connection,
                                                    const char* Target) {
  auto* Request = new TRequest;
  Request->Target = Target ? Target : "";
  const MHD_ConnectionInfo* Address =
      MHD_get_connection_info(Connection, MHD_CONNECTION_INFO_CLIENT_ADDRESS);
  Request->Client = PeerOf(Address ? Address->client_addr : nullptr);
  return Request;
}

int TScoreHttpServer::Body(MHD_Connection* Connection, TRequest& Request, const char* Data,
                           size_t Bytes) {
  Request.BodyBytes += Bytes;
  if (Request.Status != 0) return 1;
  if (Request.BodyBytes > Request.BodyLimit) {
    // The rest is not read: the answer goes out and the connection closes.
    return Send(Connection, Request, {413, PlainText, "request body is too large"});
  }
  if (Request.KeepsBody && !Request.OverBudget) {
    // Bodies held at once are bounded in all, not only each: one over the
    // budget is read on without being kept and refused at its end.
    if (buffered_.fetch_add(Bytes) + Bytes > limits_.MaxBufferedBytes) {
      buffered_ -= Bytes;
      buffered_ -= Request.Body.size();
      std::string().swap(Request.Body);
      Request.OverBudget = true;
    } else {
      Request.Body.append(Data, Bytes);
    }
  }
  return 1;
}

int TScoreHttpServer::Answer(MHD_Connection* Connection, const char* Method, TRequest& Request) {
  if (Request.Status != 0) return 1;  // answered while the body came
  if (!Request.HeadersSeen) {
    // Headers only so far: a body announced too large is refused before a
    // byte of it is read.
    Request.HeadersSeen = true;
    Request.Method = Method;
    Request.KeepsBody =
        PathOf(Request.Target) == ReplayPath && std::strcmp(Method, MHD_HTTP_METHOD_POST) == 0;
    Request.BodyLimit = Request.KeepsBody ? limits_.MaxReplayBytes : limits_.MaxBodyBytes;
    const char* Length =
        MHD_lookup_connection_value(Connection, MHD_HEADER_KIND, MHD_HTTP_HEADER_CONTENT_LENGTH);
    if (Length && std::strtoull(Length, nullptr, 10) > Request.BodyLimit) {
      return Send(Connection, Request, {413, PlainText, "request body is too large"});
    }
    return 1;
  }
  if (const char* Forwarded =
          MHD_lookup_connection_value(Connection, MHD_HEADER_KIND, "X-Forwarded-For")) {
    Request.Client = ClientAddress(Request.Client, Forwarded, limits_.TrustedProxies);
  }
  const size_t Mark = Request.Target.find('?');
  const std::string_view Target = Request.Target;
  const std::string_view Path = PathOf(Target);
  const std::string_view Query =
      Mark == std::string::npos ? std::string_view() : Target.substr(Mark + 1);
  const bool Static = Path.starts_with(StaticRoot);
  if (Path != ScriptPath && Path != HealthPath && Path != ReplayPath && !Static) {
    return Send(Connection, Request, {404, PlainText, "no such address"});
  }
  if (Request.OverBudget) {
    return Send(Connection, Request,
                {503, PlainText, "too many uploads at once; try again later", 10});
  }
  if (Request.KeepsBody) {
    return Send(Connection, Request, service_.HandleReplay(Query, Request.Body, Request.Client));
  }
  // A HEAD must not issue a token or store a score that no one reads.
  if (std::strcmp(Method, MHD_HTTP_METHOD_GET) != 0) {
    return Send(Connection, Request,
                {405, PlainText,
                 Path == ReplayPath ? "only GET and POST are served here" : "only GET is served"});
  }
  if (Path == HealthPath) return Send(Connection, Request, service_.Health());
  if (Static) return Send(Connection, Request, service_.StaticFile(Path));
  if (Path == ReplayPath) return Send(Connection, Request, service_.ReplayStatus(Query));
  return Send(Connection, Request, service_.HandleQuery(Query, Request.Client));
}

int TScoreHttpServer::Send(MHD_Connection* Connection, TRequest& Request, const TReply& Reply) {
  // A reload of what the client holds costs no body.
  const char* Held =
      Reply.ETag.empty() || Reply.Status != 200
          ? nullptr
          : MHD_lookup_connection_value(Connection, MHD_HEADER_KIND, MHD_HTTP_HEADER_IF_NONE_MATCH);
  const bool Unchanged = Held && NamesTag(Held, Reply.ETag);
  const int Status = Unchanged ? 304 : Reply.Status;
  const std::string_view Body = Unchanged ? std::string_view() : std::string_view(Reply.Body);
  MHD_Response* Response = MHD_create_response_from_buffer(
      Body.size(), const_cast<char*>(Body.data()), MHD_RESPMEM_MUST_COPY);
  if (!Response) return 0;
  MHD_add_response_header(Response, MHD_HTTP_HEADER_CONTENT_TYPE, Reply.ContentType.c_str());
  MHD_add_response_header(Response, MHD_HTTP_HEADER_CACHE_CONTROL, Reply.CacheControl.c_str());
  if (!Reply.ETag.empty())
    MHD_add_response_header(Response, MHD_HTTP_HEADER_ETAG, Reply.ETag.c_str());
  // Every answer keeps to itself: no script, frame, other host or sniffing.
  MHD_add_response_header(Response, "Content-Security-Policy", ContentPolicy);
  MHD_add_response_header(Response, MHD_HTTP_HEADER_X_CONTENT_TYPE_OPTIONS, "nosniff");
  MHD_add_response_header(Response, MHD_HTTP_HEADER_X_FRAME_OPTIONS, "DENY");
  MHD_add_response_header(Response, "Referrer-Policy", "no-referrer");
  if (Reply.RetryAfter > 0) {
    MHD_add_response_header(Response, MHD_HTTP_HEADER_RETRY_AFTER,
                            std::to_string(Reply.RetryAfter).c_str());
  }
  if (Reply.Status == 405) {
    MHD_add_response_header(Response, MHD_HTTP_HEADER_ALLOW,
                            PathOf(Request.Target) == ReplayPath ? "GET, POST" : "GET");
  }
  const MHD_Result Queued = MHD_queue_response(Connection, static_cast<unsigned>(Status), Response);
  MHD_destroy_response(Response);
  Request.Status = Status;
  Request.Sent = Body.size();
  return Queued == MHD_YES;
}

void TScoreHttpServer::Completed(TConnection* Open, TRequest* Request, int Reason) {
  const auto Now = TSteady::now();
  if (Open) {
    // The next request on this connection has its own deadline.
    std::lock_guard Lock(connectionsMutex_);
    Open->RequestStarted = Now;
  }
  if (!Request) return;
  buffered_ -= Request->Body.size();
  if (log_) {
    const double Ms = std::chrono::duration<double, std::milli>(Now - Request->Started).count();
    char Stamp[32];
    const std::time_t Arrived = Request->Arrived;
    std::tm Utc;
    gmtime_r(&Arrived, &Utc);
    std::strftime(Stamp, sizeof Stamp, "%Y-%m-%dT%H:%M:%SZ", &Utc);
    std::ostringstream Line;
    Line << Stamp << ' ' << Request->Client << " \"" << Printable(Request->Method) << ' '
         << Printable(Request->Target) << "\" ";
    if (Request->Status != 0) {
      Line << Request->Status << ' ' << Request->Sent;
    } else {
      Line << "- -";  // refused by the library itself, or the client went away
    }
    Line.precision(3);
    Line << std::fixed << ' ' << Ms << " ms";
    if (Reason != MHD_REQUEST_TERMINATED_COMPLETED_OK) Line << " (ended early: " << Reason << ")";
    Line << '\n';
    std::lock_guard Lock(logMutex_);
    *log_ << Line.str() << std::flush;
  }
  delete Request;
}

}  // namespace zendrik::scores
