#include "testing/programs.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

extern char** environ;

namespace korvi::testing {

namespace {

// Starts argv[0] with standard output going to `stdout_fd` (or /dev/null
// when negative) and waits for it; its resource use goes to `usage`.
bool spawn_and_wait(const std::vector<std::string>& argv, const std::vector<std::string>& environment, int stdout_fd,
                    struct rusage* usage) {
  if (argv.empty()) return false;
  std::vector<char*> args;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  std::vector<char*> env;
  for (const std::string& e : environment) env.push_back(const_cast<char*>(e.c_str()));
  env.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (stdout_fd >= 0) {
    posix_spawn_file_actions_adddup2(&actions, stdout_fd, 1);
  } else {
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", 0, 0);
  }
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", 0, 0);
  pid_t pid = 0;
  const int rc = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environment.empty() ? environ : env.data());
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) return false;
  int status = 0;
  struct rusage ignored {};
  if (wait4(pid, &status, 0, usage ? usage : &ignored) != pid) return false;
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace

bool run_program(const std::vector<std::string>& argv, const std::vector<std::string>& environment) {
  return spawn_and_wait(argv, environment, -1, nullptr);
}

bool run_program_output(const std::vector<std::string>& argv, std::string* output,
                        const std::vector<std::string>& environment) {
  const int fd = memfd_create("program-output", MFD_CLOEXEC);
  if (fd < 0) return false;
  const bool ok = spawn_and_wait(argv, environment, fd, nullptr);
  output->clear();
  lseek(fd, 0, SEEK_SET);
  char buffer[4096];
  for (ssize_t n; (n = read(fd, buffer, sizeof buffer)) > 0;) output->append(buffer, static_cast<std::size_t>(n));
  close(fd);
  return ok;
}

bool run_program_measured(const std::vector<std::string>& argv, long* peak_kib) {
  struct rusage usage {};
  const bool ok = spawn_and_wait(argv, {}, -1, &usage);
  *peak_kib = usage.ru_maxrss;
  return ok;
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
