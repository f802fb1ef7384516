// The score service on GNU libmicrohttpd: event-driven (epoll), a few
// threads, and limits that keep one client from taking what the others
// need: the size of a request, its time, connections overall and per
// client, and (through the service) the rate of tokens and submissions.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <map>
#include <memory>
#include <mutex>
#include <ostream>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "ScoreService.h"

struct MHD_Daemon;
struct MHD_Connection;

namespace zendrik::scores {

struct THttpLimits {
  unsigned Threads = 4;            // each with its own epoll loop
  unsigned MaxConnections = 1024;  // open connections in all
  unsigned MaxPerClient = 32;      // per peer address (trusted proxies are exempt)
  unsigned IdleTimeout = 5;        // seconds a connection may stay silent
  unsigned RequestDeadline = 10;   // seconds for a whole request, however it trickles
  size_t MaxHeaderBytes = 8192;    // the request line and headers together
  size_t MaxBodyBytes = 4096;      // a GET says nothing in a body
  size_t MaxReplayBytes = TScoreService::MaxReplayBytes;  // the body of a replay upload
  size_t MaxBufferedBytes = 64 << 20;                     // replay bodies held at once, in all
  unsigned ListenBacklog = 512;
  std::vector<std::string> TrustedProxies;  // whose X-Forwarded-For is believed
};

class TScoreHttpServer {
 public:
  // AccessLog gets one line per request; none when null. Service must
  // outlive the server.
  TScoreHttpServer(TScoreService& Service, THttpLimits Limits, std::ostream* AccessLog);
  ~TScoreHttpServer();
  TScoreHttpServer(const TScoreHttpServer&) = delete;
  TScoreHttpServer& operator=(const TScoreHttpServer&) = delete;

  // Listens on Bind (an IPv4 or IPv6 address) and Port (0: a free one) and
  // serves from then on; gives the port. Throws std::runtime_error with a
  // one-line reason.
  int Start(const std::string& Bind, int Port);
  // Stops accepting, finishes the requests under way and returns.
  void Stop();

  // For the library's callbacks.
  struct TRequest;
  struct TConnection;
  int Answer(MHD_Connection* Connection, const char* Method, TRequest& Request);
  bool Accept(const std::string& Peer);
  void Opened(MHD_Connection* Connection, TConnection*& Context);
  void Closed(TConnection* Context);
  void Completed(TConnection* Open, TRequest* Request, int Reason);
  TRequest* Began(MHD_Connection* Connection, const char* Target);
  int Body(MHD_Connection* Connection, TRequest& Request, const char* Data, size_t Bytes);

 private:
  int Send(MHD_Connection* Connection, TRequest& Request, const TReply& Reply);
  void Reap();

  TScoreService& service_;
  const THttpLimits limits_;
  std::ostream* log_;
  std::mutex logMutex_;
  std::atomic<size_t> buffered_ = 0;
  MHD_Daemon* daemon_ = nullptr;

  // Open connections, for the per-client cap and the request deadline.
  std::mutex connectionsMutex_;
  std::map<std::string, unsigned> perClient_;
  std::set<TConnection*> open_;
  std::thread reaper_;
  bool stopping_ = false;
  std::condition_variable_any wake_;
};

}  // namespace zendrik::scores
