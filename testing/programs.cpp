/*
 * Runs outside programs without a shell and turns their end into true, or false with a sentence
 * saying why. Both run functions go through one spawn routine, which sets up the three standard
 * streams, drains the output pipe if there is one, waits for the child and only then builds the
 * error text. The xmllint and Python checks are built on the plain run function. The PATH search
 * and the number reader start no program.
 */
#include "testing/programs.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <mutex>

#include "platform/numbers.h"
#include "platform/set_error.h"

extern char** environ;

namespace korvi::testing {

namespace {

// How much of a failed program's standard error goes into the sentence.
constexpr std::size_t kErrorExcerpt = 2000;


// The start of what was written to `fd` (a file read from its beginning),
// trimmed of trailing whitespace.
std::string excerpt(int fd) {
  std::string text(kErrorExcerpt, '\0');
  // The child's writes moved the file offset that both processes share, so the read names offset 0
  // itself.
  const ssize_t n = ::pread(fd, text.data(), text.size(), 0);
  text.resize(n > 0 ? static_cast<std::size_t>(n) : 0);
  while (!text.empty() && (text.back() == '\n' || text.back() == ' ' || text.back() == '\r')) text.pop_back();
  return text;
}

// Spawns argv[0] with an empty standard input, standard output sent to
// `output` when given (else discarded) and standard error kept for `error`;
// true when it exited with status 0.
bool spawn(const std::vector<std::string>& argv, const std::vector<std::string>& environment, std::string* output,
           std::string* error) {
  if (argv.empty()) {
    platform::set_error(error, "No program was named.");
    return false;
  }
  std::vector<char*> args;
  // posix_spawnp takes non-const pointers. They point into the caller's strings, which outlive the
  // call.
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  std::vector<char*> env;
  for (const std::string& e : environment) env.push_back(const_cast<char*>(e.c_str()));
  env.push_back(nullptr);

  int pipe_ends[2] = {-1, -1};
  // Close-on-exec keeps both pipe ends out of the child; the copy that dup2 makes on descriptor 1
  // does not inherit the flag and stays open.
  if (output != nullptr && ::pipe2(pipe_ends, O_CLOEXEC) != 0) {
    platform::set_error(error, std::string("No pipe for the output of ") + argv[0] + ": " + std::strerror(errno) + ".");
    return false;
  }
  // Standard error goes to an anonymous file so that a failure can say what
  // the program complained about; it has no path to clean up.
  const int err_fd = ::memfd_create("korvi-program-stderr", MFD_CLOEXEC);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  if (output != nullptr) {
    posix_spawn_file_actions_adddup2(&actions, pipe_ends[1], 1);
  } else {
    // Writable: programs that check their writes (coreutils, ImageMagick's
    // -version) fail on a read-only standard output.
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  }
  if (err_fd >= 0) {
    posix_spawn_file_actions_adddup2(&actions, err_fd, 2);
  } else {
    // Without the anonymous file the program still runs, and a failure is then reported without
    // its complaint.
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  }
  pid_t pid = 0;
  // The result is an error number, not -1 with errno set, so the message below is made from rc.
  const int rc = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environment.empty() ? environ : env.data());
  posix_spawn_file_actions_destroy(&actions);
  // Our copy of the write end has to be closed before the loop: while it is open, read never
  // reports the end of the output. The loop in turn comes before waitpid, because a program that
  // fills the pipe would block on its write and never exit.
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
  if (rc != 0) {
    if (err_fd >= 0) ::close(err_fd);
    platform::set_error(error, argv[0] + " could not be started: " + std::strerror(rc) + ".");
    return false;
  }
  int status = 0;
  pid_t waited = 0;
  // A signal handler may interrupt the wait; the child is still there, so wait again.
  do {
    waited = ::waitpid(pid, &status, 0);
  } while (waited < 0 && errno == EINTR);
  std::string complaint;
  if (err_fd >= 0) {
    complaint = excerpt(err_fd);
    ::close(err_fd);
  }
  if (waited != pid) {
    platform::set_error(error, "Waiting for " + argv[0] + " failed: " + std::strerror(errno) + ".");
    return false;
  }
  if (WIFEXITED(status) && WEXITSTATUS(status) == 0) return true;
  // Gives for example "xmllint exited with status 1: " followed by the excerpt, or just a full
  // stop after the status when the program wrote nothing to standard error.
  std::string why = WIFEXITED(status) ? argv[0] + " exited with status " + std::to_string(WEXITSTATUS(status))
                    : WIFSIGNALED(status) ? argv[0] + " was ended by signal " + std::to_string(WTERMSIG(status))
                                          : argv[0] + " ended abnormally";
  why += complaint.empty() ? "." : ": " + complaint;
  platform::set_error(error, std::move(why));
  return false;
}

}  // namespace

bool run_program(const std::vector<std::string>& argv, const std::vector<std::string>& environment,
                 std::string* error) {
  return spawn(argv, environment, nullptr, error);
}

bool run_program_output(const std::vector<std::string>& argv, std::string* output,
                        const std::vector<std::string>& environment, std::string* error) {
  // Spawn appends to the string, so text from an earlier run has to go first.
  output->clear();
  return spawn(argv, environment, output, error);
}

bool xmllint_accepts(std::string_view xml, std::string* error) {
  // mkstemp replaces the six X characters in place, so path names the real file afterwards.
  std::string path = (std::filesystem::temp_directory_path() / "korvi-xmllint-XXXXXX").string();
  const int fd = ::mkstemp(path.data());
  if (fd < 0) {
    platform::set_error(error, std::string("No file for xmllint to read: ") + std::strerror(errno) + ".");
    return false;
  }
  const bool written = ::write(fd, xml.data(), xml.size()) == static_cast<ssize_t>(xml.size());
  ::close(fd);
  // A partly written text never reaches xmllint, which would blame the text for being cut short.
  // In that case the run has set no error, and the next line does.
  const bool accepted = written && run_program({"xmllint", "--noout", path}, {}, error);
  if (!written) platform::set_error(error, "The text for xmllint could not be written.");
  std::filesystem::remove(path);
  return accepted;
}

bool program_on_path(std::string_view name) {
  const char* path = std::getenv("PATH");
  const std::string dirs = path ? path : "/usr/bin:/bin";
  std::size_t start = 0;
  // For "/a:/b", size 5, the pieces are 0 to 2 and 3 to 5; start then becomes 6 and the loop ends.
  // With no colon left, find gives npos, which min brings back to the size.
  while (start <= dirs.size()) {
    const std::size_t end = std::min(dirs.find(':', start), dirs.size());
    const std::string dir = dirs.substr(start, end - start);
    if (!dir.empty() && ::access((std::filesystem::path(dir) / name).c_str(), X_OK) == 0) return true;
    start = end + 1;
  }
  return false;
}

bool python_imports(const std::string& modules) {
  static std::mutex mutex;
  static std::map<std::string, bool> known;
  // Held while Python runs, so threads asking for the same modules start it once. The key is the
  // exact text: "PIL, numpy" and "numpy, PIL" are checked separately.
  std::lock_guard lock(mutex);
  if (const auto it = known.find(modules); it != known.end()) return it->second;
  const bool importable = ::access("/usr/bin/python3", X_OK) == 0 &&
                          run_program({"/usr/bin/python3", "-c", "import " + modules});
  known[modules] = importable;
  return importable;
}

double leading_number(std::string_view text) {
  const char* first = text.data();
  const char* last = first + text.size();
  while (first != last && (*first == ' ' || *first == '\t' || *first == '\n' || *first == '\r')) ++first;
  double value = 0;
  platform::parse_double_prefix(first, last, &value);
  return value;
}

}  // namespace korvi::testing
