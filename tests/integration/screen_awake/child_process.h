#pragma once

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace vistrama::testing {

// A program started by a test, ended (and waited for) when the test ends. `firstLine`
// gets the first line the program writes to the descriptor it is told of on its command
// line ("{fd}" in an argument stands for it), read with a deadline.
class ChildProcess {
 public:
  explicit ChildProcess(std::vector<std::string> arguments) {
    int pipe[2] = {-1, -1};
    if (::pipe(pipe) != 0) return;
    for (std::string& argument : arguments) {
      if (const std::size_t at = argument.find("{fd}"); at != std::string::npos) {
        argument.replace(at, 4, std::to_string(pipe[1]));
      }
    }
    std::vector<char*> argv;
    for (std::string& argument : arguments) argv.push_back(argument.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addclose(&actions, pipe[0]);
    if (posix_spawnp(&pid_, argv[0], &actions, nullptr, argv.data(), environ) != 0) pid_ = -1;
    posix_spawn_file_actions_destroy(&actions);
    ::close(pipe[1]);
    read_ = pipe[0];
  }

  ~ChildProcess() {
    if (read_ >= 0) ::close(read_);
    if (pid_ <= 0) return;
    ::kill(pid_, SIGTERM);
    ::waitpid(pid_, nullptr, 0);
  }

  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  bool Started() const { return pid_ > 0; }

  // The first line written to the descriptor, or empty after 20 s or at its end.
  std::string FirstLine() {
    std::string line;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (std::chrono::steady_clock::now() < deadline) {
      fd_set ready;
      FD_ZERO(&ready);
      FD_SET(read_, &ready);
      timeval wait{0, 200000};
      if (::select(read_ + 1, &ready, nullptr, nullptr, &wait) <= 0) continue;
      char c = 0;
      if (::read(read_, &c, 1) != 1) break;
      if (c == '\n') return line;
      line.push_back(c);
    }
    return {};
  }

 private:
  pid_t pid_ = -1;
  int read_ = -1;
};

// Polls `condition` every 100 ms until it holds or `seconds` have passed.
inline bool Within(int seconds, const std::function<bool()>& condition) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  while (!condition()) {
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  return true;
}

}  // namespace vistrama::testing
