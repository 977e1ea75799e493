#include "testing/programs.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>

extern char** environ;

namespace korvi::testing {

namespace {

// Spawns argv[0] with standard error discarded and standard output sent to
// `output` when given (else discarded); true when it exited with status 0.
bool spawn(const std::vector<std::string>& argv, const std::vector<std::string>& environment, std::string* output) {
  if (argv.empty()) return false;
  std::vector<char*> args;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  std::vector<char*> env;
  for (const std::string& e : environment) env.push_back(const_cast<char*>(e.c_str()));
  env.push_back(nullptr);
  int pipe_ends[2] = {-1, -1};
  if (output != nullptr && ::pipe(pipe_ends) != 0) return false;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (output != nullptr) {
    posix_spawn_file_actions_adddup2(&actions, pipe_ends[1], 1);
    posix_spawn_file_actions_addclose(&actions, pipe_ends[0]);
    posix_spawn_file_actions_addclose(&actions, pipe_ends[1]);
  } else {
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", 0, 0);
  }
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", 0, 0);
  pid_t pid = 0;
  const int rc = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environment.empty() ? environ : env.data());
  posix_spawn_file_actions_destroy(&actions);
  if (output != nullptr) {
    ::close(pipe_ends[1]);
    if (rc == 0) {
      char buffer[65536];
      for (ssize_t n; (n = ::read(pipe_ends[0], buffer, sizeof buffer)) != 0;) {
        if (n < 0) {
          if (errno == EINTR) continue;
          break;
        }
        output->append(buffer, static_cast<std::size_t>(n));
      }
    }
    ::close(pipe_ends[0]);
  }
  if (rc != 0) return false;
  int status = 0;
  if (waitpid(pid, &status, 0) != pid) return false;
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace

bool run_program(const std::vector<std::string>& argv, const std::vector<std::string>& environment) {
  return spawn(argv, environment, nullptr);
}

bool run_program_output(const std::vector<std::string>& argv, std::string* output,
                        const std::vector<std::string>& environment) {
  output->clear();
  return spawn(argv, environment, output);
}

bool program_on_path(std::string_view name) {
  const char* path = std::getenv("PATH");
  const std::string dirs = path ? path : "/usr/bin:/bin";
  std::size_t start = 0;
  while (start <= dirs.size()) {
    const std::size_t end = std::min(dirs.find(':', start), dirs.size());
    const std::string dir = dirs.substr(start, end - start);
    if (!dir.empty() && ::access((std::filesystem::path(dir) / name).c_str(), X_OK) == 0) return true;
    start = end + 1;
  }
  return false;
}

}  // namespace korvi::testing
