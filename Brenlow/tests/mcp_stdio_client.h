/*
 * Starts Korvi as a child process in a throwaway home and talks to it in JSON-RPC, one message a
 * line. make_home() prepares the folders and the setting first; Home then supplies the
 * environment, spawn() forks and executes the program, and StdioClient keeps the parent's two pipe
 * ends. A request writes one line and takes the next line that comes back, so requests go one at a
 * time. Closing the input tells the child to end, and wait_exit() reaps it. The Home has to
 * outlive its clients, since their folders and logs lie in it.
 */
#pragma once

// A private home for the programs of an MCP test, and `Korvi --mcp-stdio`
// driven over pipes on both of its standard streams.

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "korvi_build_paths.h"
#include "platform/user_defaults.h"
#include "testing/temp_dir.h"

namespace brenlow::mcp_testing {

namespace fs = std::filesystem;
using json = nlohmann::json;
using namespace std::chrono_literals;

// The private home every process of this program shares.
struct Home {
  korvi::testing::TempDir dir;
  fs::path data() const { return dir.path() / "data"; }
  fs::path config() const { return dir.path() / "config"; }
  fs::path temp() const { return dir.path() / "tmp"; }
  fs::path bridge() const { return data() / "Korvi" / "WexoMCPBridge"; }
  // This is the child's whole environment, as execve passes on nothing else. No display is needed
  // with the offscreen platform.
  std::vector<std::string> environment() const {
    std::vector<std::string> env = {"HOME=" + dir.path().string(),
                                    "XDG_DATA_HOME=" + data().string(),
                                    "XDG_CONFIG_HOME=" + config().string(),
                                    "XDG_CACHE_HOME=" + (dir.path() / "cache").string(),
                                    "XDG_RUNTIME_DIR=" + (dir.path() / "run").string(),
                                    "TMPDIR=" + temp().string(),
                                    "QT_QPA_PLATFORM=offscreen",
                                    "PATH=/usr/bin:/bin"};
    // Sanitizer options of the test run would otherwise be lost; those that are unset are left
    // out.
    for (const char* inherited : {"ASAN_OPTIONS", "UBSAN_OPTIONS", "LSAN_OPTIONS"}) {
      if (const char* value = std::getenv(inherited)) env.push_back(std::string(inherited) + "=" + value);
    }
    return env;
  }
  // The environment of a Korvi of another session: a runtime folder of
  // its own (`name` in the home), so it hands nothing to the first.
  std::vector<std::string> other_session_environment(const std::string& name) const {
    const fs::path run = dir.path() / name;
    // The mode is set separately because the umask can narrow what creation gives; a runtime
    // folder must belong to its user alone.
    fs::create_directories(run);
    ::chmod(run.c_str(), 0700);
    std::vector<std::string> env = environment();
    for (std::string& entry : env) {
      // Replaced in place, so the list never holds two runtime folders for the child to choose
      // from.
      if (entry.starts_with("XDG_RUNTIME_DIR=")) entry = "XDG_RUNTIME_DIR=" + run.string();
    }
    return env;
  }
  // Whether a log file of the home holds `text` yet.
  bool log_holds(const std::string& log, const std::string& text) const {
    // A log that does not exist yet reads as empty, so a test can poll for a text before the child
    // has written anything.
    std::ifstream in(dir.path() / log);
    const std::string held((std::istreambuf_iterator<char>(in)), {});
    return held.find(text) != std::string::npos;
  }
  // Writes to the defaults file below the config folder that environment() names.
  void set_default(const std::string& key, const json& value) const {
    platform::UserDefaults store(config() / "Korvi" / "defaults.json");
    store.set(key, value);
  }
};

// Returns the child's pid, or -1 if the fork failed; the child never returns from here. It puts
// the two descriptors on its standard input and output, closes everything from 3 up, and exits
// with 127 if the program cannot be executed.
inline pid_t spawn(const std::vector<std::string>& argv, const std::vector<std::string>& env, int in_fd, int out_fd,
            const fs::path& err_file) {
  const pid_t pid = ::fork();
  if (pid != 0) return pid;
  ::dup2(in_fd, 0);
  ::dup2(out_fd, 1);
  // Appending lets several clients share one log without overwriting each other. If it cannot be
  // opened, the child keeps the test's own standard error.
  const int err = ::open(err_file.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
  if (err >= 0) ::dup2(err, 2);
  ::close_range(3, ~0U, 0);
  // The pointers refer to the strings of argv and env, which stay alive until execve replaces the
  // process. Both lists must end in a null pointer.
  std::vector<char*> args, vars;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  for (const std::string& e : env) vars.push_back(const_cast<char*>(e.c_str()));
  args.push_back(nullptr);
  vars.push_back(nullptr);
  ::execve(args[0], args.data(), vars.data());
  ::_exit(127);
}

// One `Korvi --mcp-stdio` with pipes on both ends.
class StdioClient {
 public:
  explicit StdioClient(const Home& home, const std::vector<std::string>& extra_environment = {}) {
    int in[2], out[2];
    // Close-on-exec keeps these ends out of other programs the test starts. A stray copy of the
    // write end would keep this child from seeing its input end after close_input().
    if (::pipe2(in, O_CLOEXEC) != 0 || ::pipe2(out, O_CLOEXEC) != 0) std::abort();
    std::vector<std::string> env = home.environment();
    env.insert(env.end(), extra_environment.begin(), extra_environment.end());
    pid_ = spawn({KORVI_EXECUTABLE, "--mcp-stdio"}, env, in[0], out[1], home.dir.path() / "stdio.log");
    ::close(in[0]);
    ::close(out[1]);
    // The child's ends are closed in this process by now, so reading can reach end of file once
    // the child's side has closed.
    to_ = in[1];
    from_ = out[0];
  }
  // The input closes first so that the child can end by itself, and the output stays open while it
  // does. A child still running after the default ten seconds is killed.
  ~StdioClient() {
    close_input();
    wait_exit();
    if (from_ >= 0) ::close(from_);
  }
  // A pipe may take only part of the bytes, hence the loop. The caller supplies the newline; a
  // failed write is not reported and shows up as a missing reply.
  void write_raw(const std::string& bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
      const ssize_t n = ::write(to_, bytes.data() + done, bytes.size() - done);
      if (n <= 0) return;
      done += std::size_t(n);
    }
  }
  // The next reply line, or none within the time.
  std::optional<std::string> read_line(std::chrono::milliseconds limit = 20s) {
    // One deadline covers the whole line, however many chunks it arrives in.
    const auto give_up = std::chrono::steady_clock::now() + limit;
    for (;;) {
      // The buffer is searched before any read, since one chunk may carry several lines. With
      // "a\nb" held, "a" is returned and "b" waits for the rest of its line.
      if (const std::size_t feed = buffer_.find('\n'); feed != std::string::npos) {
        std::string line = buffer_.substr(0, feed);
        buffer_.erase(0, feed + 1);
        return line;
      }
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(give_up - std::chrono::steady_clock::now());
      if (left.count() <= 0) return std::nullopt;
      pollfd p{from_, POLLIN, 0};
      if (::poll(&p, 1, int(left.count())) <= 0) return std::nullopt;
      char chunk[65536];
      const ssize_t n = ::read(from_, chunk, sizeof chunk);
      // Zero is end of file. An unfinished last line stays in the buffer and is not returned.
      if (n <= 0) return std::nullopt;
      buffer_.append(chunk, std::size_t(n));
    }
  }
  // dump() escapes newlines inside strings, so the message stays on one line. The id of the reply
  // is not compared. A missing line gives null and an unreadable one a discarded value; neither
  // throws.
  json request(const std::string& method, const json& params, const json& id = 1) {
    write_raw(json{{"jsonrpc", "2.0"}, {"id", id}, {"method", method}, {"params", params}}.dump() + "\n");
    const std::optional<std::string> line = read_line(60s);
    if (!line) return json();
    return json::parse(*line, nullptr, false);
  }
  // The text and isError of a tool call's result.
  std::pair<std::string, bool> call(const std::string& tool, const json& arguments = json::object()) {
    const json reply = request("tools/call", {{"name", tool}, {"arguments", arguments}});
    // Null and discarded replies have no members, so they end up here too: a timeout gives "(no
    // reply) null" and true.
    if (!reply.contains("result")) return {"(no reply) " + reply.dump(), true};
    return {reply["result"]["content"][0]["text"].get<std::string>(), reply["result"]["isError"].get<bool>()};
  }
  // A text that is not JSON, such as "(no reply) null", becomes a discarded value instead of an
  // exception.
  json call_json(const std::string& tool, const json& arguments = json::object()) {
    return json::parse(call(tool, arguments).first, nullptr, false);
  }
  void close_input() {
    if (to_ >= 0) ::close(to_);
    // With -1 here a second call does nothing, which the destructor counts on after a test has
    // closed the input itself.
    to_ = -1;
  }
  // As when the client is killed: both of its pipe ends close at once,
  // with nothing read back.
  void vanish() {
    close_input();
    if (from_ >= 0) ::close(from_);
    from_ = -1;
  }
  pid_t pid() const { return pid_; }
  // Gives the exit code, or none if the child was ended by a signal or had to be killed at the
  // limit.
  std::optional<int> wait_exit(std::chrono::milliseconds limit = 10s) {
    // Once reaped, the child's stored result is returned again. The test also keeps -1 away from
    // waitpid, where it would mean any child of this process.
    if (pid_ <= 0) return exit_;
    const auto give_up = std::chrono::steady_clock::now() + limit;
    int status = 0;
    // With WNOHANG, zero means the child is still running.
    while (::waitpid(pid_, &status, WNOHANG) == 0) {
      if (std::chrono::steady_clock::now() > give_up) {
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, &status, 0);
        pid_ = -1;
        return std::nullopt;
      }
      std::this_thread::sleep_for(10ms);
    }
    pid_ = -1;
    exit_ = WIFEXITED(status) ? std::optional<int>(WEXITSTATUS(status)) : std::nullopt;
    return exit_;
  }

 private:
  pid_t pid_ = -1;
  int to_ = -1;
  int from_ = -1;
  std::string buffer_;
  std::optional<int> exit_;
};

// Has to run before a client starts, as the environment only names these folders and does not
// create them.
inline void make_home(const Home& home) {
  for (const fs::path& dir : {home.data(), home.config() / "Korvi", home.temp(), home.dir.path() / "run"}) {
    fs::create_directories(dir);
    ::chmod(dir.c_str(), 0700);
  }
  home.set_default("WexoMCPExternalControl", true);
}

// Reads the pid from the first line of host.alive; a file that is absent or starts with an empty
// line gives -1.
inline pid_t heartbeat_pid(const Home& home) {
  std::string pid_text;
  std::getline(std::ifstream(home.bridge() / "host.alive"), pid_text);
  return pid_text.empty() ? -1 : std::stoi(pid_text);
}

}  // namespace brenlow::mcp_testing
