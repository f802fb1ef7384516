// A PostgreSQL server of the tests' own: Debian's server programs, run in a
// fresh folder on a free loopback port, started on first use and stopped
// when the test program ends. initdb and pg_ctl refuse to run as root, so
// root runs them as the postgres user the Debian package makes.
#pragma once

#include <libpq-fe.h>
#include <netinet/in.h>
#include <pwd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace zendrik::scores::test {

class TPostgresServer {
 public:
  static TPostgresServer& Shared() {
    static TPostgresServer Server;
    return Server;
  }

  bool Running() const { return running_; }
  // Why it is not running, for the skip message.
  const std::string& Why() const { return why_; }

  // A new, empty database of its own on the server; its address.
  std::string NewDatabase() {
    const std::string Name = "t" + std::to_string(getpid()) + "_" + std::to_string(++made_);
    PGconn* C = PQconnectdb(Url("postgres").c_str());
    PQclear(PQexec(C, ("CREATE DATABASE " + Name).c_str()));
    PQfinish(C);
    return Url(Name);
  }

  std::string Url(const std::string& Database) const {
    return "postgresql://postgres@127.0.0.1:" + std::to_string(port_) + "/" + Database;
  }

 private:
  TPostgresServer() {
    namespace fs = std::filesystem;
    std::error_code Ec;
    for (const auto& Version : fs::directory_iterator("/usr/lib/postgresql", Ec)) {
      if (fs::exists(Version.path() / "bin" / "initdb")) bin_ = (Version.path() / "bin").string();
    }
    if (bin_.empty()) {
      why_ = "PostgreSQL's server is not installed (Debian's postgresql)";
      return;
    }
    char Template[] = "/tmp/zendrik-pg-XXXXXX";
    if (!mkdtemp(Template)) {
      why_ = "no folder for PostgreSQL";
      return;
    }
    folder_ = Template;
    if (geteuid() == 0) {
      const passwd* User = getpwnam("postgres");
      if (!User || access("/usr/bin/setpriv", X_OK) != 0) {
        why_ = "running as root without a postgres user or setpriv";
        return;
      }
      if (chown(folder_.c_str(), User->pw_uid, User->pw_gid) != 0) {
        why_ = "cannot give the folder to postgres";
        return;
      }
      as_ = "setpriv --reuid=postgres --regid=postgres --init-groups ";
    }
    port_ = FreePort();
    const std::string Data = folder_ + "/data";
    const std::string InitDb = as_ + bin_ + "/initdb -D " + Data +
                               " -A trust -U postgres -E UTF8 --no-sync > " + folder_ +
                               "/initdb.log 2>&1";
    const std::string Start = as_ + bin_ + "/pg_ctl -D " + Data + " -l " + folder_ +
                              "/server.log -w -o \"-p " + std::to_string(port_) + " -k " + folder_ +
                              " -c listen_addresses=127.0.0.1 -c fsync=off\" start > " + folder_ +
                              "/pg_ctl.log 2>&1";
    if (std::system(InitDb.c_str()) != 0 || std::system(Start.c_str()) != 0) {
      why_ = "PostgreSQL did not start (see " + folder_ + ")";
      return;
    }
    running_ = true;
  }

  ~TPostgresServer() {
    if (running_) {
      const std::string Stop =
          as_ + bin_ + "/pg_ctl -D " + folder_ + "/data -m immediate stop > /dev/null 2>&1";
      std::system(Stop.c_str());
    }
    if (!folder_.empty() && running_) {
      std::error_code Ec;
      std::filesystem::remove_all(folder_, Ec);
    }
  }

  static int FreePort() {
    const int S = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in A{};
    A.sin_family = AF_INET;
    A.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(S, reinterpret_cast<sockaddr*>(&A), sizeof A);
    socklen_t Length = sizeof A;
    getsockname(S, reinterpret_cast<sockaddr*>(&A), &Length);
    close(S);
    return ntohs(A.sin_port);
  }

  std::string bin_, folder_, as_, why_;
  int port_ = 0;
  bool running_ = false;
  std::atomic<int> made_ = 0;
};

}  // namespace zendrik::scores::test
