// Stand-ins for the score service in unit tests: an HTTP server on a free
// loopback port with the test's own handlers, and a raw socket that accepts
// connections and then answers with fixed bytes or not at all.
#pragma once

#include <arpa/inet.h>
#include <httplib.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

namespace zendrik::test {

class TFakeHttpService {
 public:
  httplib::Server Server;

  // Call after the handlers are set.
  void Start() {
    port_ = Server.bind_to_any_port("127.0.0.1");
    thread_ = std::thread([this] { Server.listen_after_bind(); });
    // The socket listens already; stop() only works once the loop runs.
    while (!Server.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  ~TFakeHttpService() {
    Server.stop();
    if (thread_.joinable()) thread_.join();
  }
  std::string Base() const { return "http://127.0.0.1:" + std::to_string(port_); }

 private:
  int port_ = 0;
  std::thread thread_;
};

// Accepts every connection; sends Reply (nothing when empty) and then keeps
// the connection open until the test ends, or closes it at once.
class TRawService {
 public:
  TRawService(std::string Reply, bool CloseAfterReply)
      : reply_(std::move(Reply)), close_(CloseAfterReply) {
    listener_ = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in Address{};
    Address.sin_family = AF_INET;
    Address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(listener_, reinterpret_cast<sockaddr*>(&Address), sizeof Address);
    listen(listener_, 8);
    socklen_t Length = sizeof Address;
    getsockname(listener_, reinterpret_cast<sockaddr*>(&Address), &Length);
    port_ = ntohs(Address.sin_port);
    thread_ = std::thread([this] { Serve(); });
  }
  ~TRawService() {
    stopping_ = true;
    shutdown(listener_, SHUT_RDWR);
    close(listener_);
    thread_.join();
    for (int Connection : connections_) close(Connection);
  }
  std::string Base() const { return "http://127.0.0.1:" + std::to_string(port_); }

 private:
  void Serve() {
    while (!stopping_) {
      const int Connection = accept(listener_, nullptr, nullptr);
      if (Connection < 0) return;
      char Request[4096];
      (void)!recv(Connection, Request, sizeof Request, 0);
      if (!reply_.empty()) (void)!send(Connection, reply_.data(), reply_.size(), MSG_NOSIGNAL);
      if (close_) {
        close(Connection);
      } else {
        connections_.push_back(Connection);
      }
    }
  }

  std::string reply_;
  bool close_;
  int listener_ = -1;
  int port_ = 0;
  std::atomic<bool> stopping_{false};
  std::vector<int> connections_;
  std::thread thread_;
};

}  // namespace zendrik::test
