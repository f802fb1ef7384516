// zendrik-scores run as a child process, the way an operator runs it.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <stdexcept>
#include <string>
#include <vector>

extern char** environ;

namespace zendrik::scores::test {

class TServerProcess {
 public:
  // Starts the program with Args; what it writes to stderr goes to
  // ErrorFile. Before, when given, is a command the program runs under
  // (setpriv to run it as another user, say).
  TServerProcess(const std::vector<std::string>& Args, const std::string& ErrorFile,
                 const std::vector<std::string>& Before = {}) {
    int Pipe[2];
    if (pipe2(Pipe, O_CLOEXEC) != 0) throw std::runtime_error("no pipe");
    posix_spawn_file_actions_t Actions;
    posix_spawn_file_actions_init(&Actions);
    posix_spawn_file_actions_adddup2(&Actions, Pipe[1], STDOUT_FILENO);
    posix_spawn_file_actions_addopen(&Actions, STDERR_FILENO, ErrorFile.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0644);
    std::vector<std::string> Line = Before;
    Line.push_back(ZENDRIK_SCORES_BINARY);
    Line.insert(Line.end(), Args.begin(), Args.end());
    std::vector<char*> Argv;
    for (auto& A : Line) Argv.push_back(A.data());
    Argv.push_back(nullptr);
    const int Rc = posix_spawnp(&pid_, Argv[0], &Actions, nullptr, Argv.data(), environ);
    posix_spawn_file_actions_destroy(&Actions);
    close(Pipe[1]);
    if (Rc != 0) {
      close(Pipe[0]);
      throw std::runtime_error("cannot start " + Line[0]);
    }
    out_ = fdopen(Pipe[0], "r");
  }
  ~TServerProcess() {
    if (pid_ > 0) Stop(SIGKILL);
    if (out_) fclose(out_);
  }
  TServerProcess(const TServerProcess&) = delete;
  TServerProcess& operator=(const TServerProcess&) = delete;

  // The next line of standard output without its newline; empty once the
  // program closed it.
  std::string ReadLine() {
    std::string Line;
    for (int C; (C = fgetc(out_)) != EOF && C != '\n';) Line += static_cast<char>(C);
    return Line;
  }

  // All the rest of standard output, once the program closed it.
  std::string ReadAll() {
    std::string Text;
    for (int C; (C = fgetc(out_)) != EOF;) Text += static_cast<char>(C);
    return Text;
  }

  // The port from the "listening on ADDR:PORT" line; 0 when the program
  // ended without one.
  int WaitForPort() {
    const std::string Line = ReadLine();
    const size_t Colon = Line.rfind(':');
    if (!Line.starts_with("listening on ") || Colon == std::string::npos) return 0;
    return std::stoi(Line.substr(Colon + 1));
  }

  // Sends Signal and returns the wait status.
  int Stop(int Signal) {
    kill(pid_, Signal);
    return Wait();
  }

  // The wait status once the program ended by itself.
  int Wait() {
    int Status = 0;
    waitpid(pid_, &Status, 0);
    pid_ = -1;
    return Status;
  }

 private:
  pid_t pid_ = -1;
  FILE* out_ = nullptr;
};

}  // namespace zendrik::scores::test
