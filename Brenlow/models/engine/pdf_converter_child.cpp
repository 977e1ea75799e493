/*
 * Runs a program with its three standard streams on pipes and gathers what it writes until both
 * output pipes close. One poll loop feeds the input, drains the output and errors, and watches
 * time, memory and output size. After the loop the child is reaped in every case, killed first if
 * a limit was passed, and its end is turned into a result. A separate helper makes text fit for a
 * log line.
 */
#include "Brenlow/models/engine/pdf_converter_child.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <pthread.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>

#include "platform/utf8.h"

extern char** environ;

namespace brenlow {

namespace {

constexpr int kPipeBytes = 1 << 20;
constexpr std::chrono::milliseconds kMemoryCheckInterval{50};

// The child's resident memory in bytes; 0 when it cannot be read.
std::size_t resident_bytes(pid_t pid) {
  // The first two fields of statm are total and resident size, both in pages. The 0 given on
  // failure cannot exceed a limit, so an unreadable count kills nothing.
  std::ifstream statm("/proc/" + std::to_string(pid) + "/statm");
  std::size_t pages = 0, resident = 0;
  if (!(statm >> pages >> resident)) return 0;
  return resident * static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
}

// Moves finished lines out and keeps the rest for the next read: "a\nbc" yields "a" and leaves
// "bc". With `flush` the rest counts as a line too.
void split_lines(std::string& pending, std::vector<std::string>& lines, bool flush) {
  std::size_t start = 0;
  for (std::size_t nl = pending.find('\n'); nl != std::string::npos; nl = pending.find('\n', start)) {
    lines.push_back(pending.substr(start, nl - start));
    start = nl + 1;
  }
  pending.erase(0, start);
  if (flush && !pending.empty()) {
    lines.push_back(pending);
    pending.clear();
  }
}

}  // namespace

std::string loggable_page_text(std::string_view text, std::size_t limit) {
  const std::string valid = platform::valid_utf8(text);
  std::string out;
  std::size_t pos = 0;
  char32_t c = 0;
  while (pos < valid.size() && platform::next_code_point(valid, &pos, &c)) {
    if (c < 0x20 || c == 0x7F || (c >= 0x80 && c <= 0x9F)) continue;
    std::string piece;
    platform::append_utf8(piece, c);
    // Measured before it is added, so a character is not cut in half: with 299 of 300 bytes used,
    // a two-byte character ends the text.
    if (out.size() + piece.size() > limit) break;
    out += piece;
  }
  return out;
}

PdfConverterRun run_pdf_converter_child(const std::string& program, const std::vector<std::string>& args,
                                        std::string_view input, const PdfConverterLimits& limits) {
  PdfConverterRun run;
  int in[2], out[2], err[2];
  // The close-on-exec flag keeps the parent's ends out of the child. A child holding the write end
  // of its own input would wait for an end of file that cannot come. The dup2 copies below do not
  // carry the flag.
  if (::pipe2(in, O_CLOEXEC) != 0) {
    run.failure = std::strerror(errno);
    return run;
  }
  if (::pipe2(out, O_CLOEXEC) != 0) {
    run.failure = std::strerror(errno);
    ::close(in[0]);
    ::close(in[1]);
    return run;
  }
  if (::pipe2(err, O_CLOEXEC) != 0) {
    run.failure = std::strerror(errno);
    for (int fd : {in[0], in[1], out[0], out[1]}) ::close(fd);
    return run;
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, in[0], STDIN_FILENO);
  posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
  posix_spawn_file_actions_adddup2(&actions, err[1], STDERR_FILENO);
  std::vector<std::string> argv_text;
  argv_text.push_back(program);
  argv_text.insert(argv_text.end(), args.begin(), args.end());
  // The pointers are taken once argv_text is complete, since growing it later could move the
  // strings they point into.
  std::vector<char*> argv;
  for (std::string& a : argv_text) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t pid = -1;
  const int spawned = ::posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
  // The child's ends are closed in the parent next; while the parent held the write ends, the
  // output pipes would not report their end.
  posix_spawn_file_actions_destroy(&actions);
  ::close(in[0]);
  ::close(out[1]);
  ::close(err[1]);
  // posix_spawn returns the error number instead of setting errno.
  if (spawned != 0) {
    run.failure = std::strerror(spawned);
    for (int fd : {in[1], out[0], err[0]}) ::close(fd);
    return run;
  }
  run.started = true;
  ::fcntl(in[1], F_SETFL, O_NONBLOCK);
  // A page's SVG runs to tens of megabytes: a wider pipe and larger reads
  // take it in fewer turns (the default width stays when refused).
  ::fcntl(out[0], F_SETPIPE_SZ, kPipeBytes);
  // A child that stops reading must not kill the editor with SIGPIPE: the
  // write reports EPIPE instead (MSG_NOSIGNAL is for sockets only).
  sigset_t pipe_set, saved;
  sigemptyset(&pipe_set);
  sigaddset(&pipe_set, SIGPIPE);
  pthread_sigmask(SIG_BLOCK, &pipe_set, &saved);

  const auto deadline = std::chrono::steady_clock::now() + limits.time;
  std::size_t written = 0;
  int in_fd = in[1], out_fd = out[0], err_fd = err[0];
  // With nothing to send, closing at once lets the child see the end of its input.
  if (input.empty()) {
    ::close(in_fd);
    in_fd = -1;
  }
  std::string pending_err;
  bool kill_child = false;
  std::vector<char> buffer(kPipeBytes);
  auto next_memory_check = std::chrono::steady_clock::time_point{};
  // Input still unsent does not keep the loop going; the two output pipes decide.
  while (out_fd >= 0 || err_fd >= 0) {
    const auto now = std::chrono::steady_clock::now();
    if (now >= deadline) {
      run.out_of_time = kill_child = true;
      break;
    }
    // At the poll's pace, not on every chunk of a long answer.
    if (now >= next_memory_check) {
      if (resident_bytes(pid) > limits.memory) {
        run.out_of_memory = kill_child = true;
        break;
      }
      next_memory_check = now + kMemoryCheckInterval;
    }
    pollfd fds[3];
    int count = 0;
    // Closed ends are left out, so a position in `fds` does not tell which pipe it is; the loop
    // below compares descriptors instead.
    auto add = [&](int fd, short events) {
      if (fd >= 0) fds[count++] = pollfd{fd, events, 0};
    };
    add(in_fd, POLLOUT);
    add(out_fd, POLLIN);
    add(err_fd, POLLIN);
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - now).count();
    // Wakes often enough to watch the child's memory.
    const int ready = ::poll(fds, static_cast<nfds_t>(count),
                             static_cast<int>(std::min<long long>(left, kMemoryCheckInterval.count())));
    // After an interruption `ready` is negative, so the loop below is skipped and the limits are
    // checked again.
    if (ready < 0 && errno != EINTR) break;
    for (int i = 0; i < count && ready > 0; ++i) {
      // Hang-ups and errors count as well: the read or write that follows reports them, and the
      // end is then closed.
      if (fds[i].revents == 0) continue;
      if (fds[i].fd == in_fd) {
        // The pipe is non-blocking and takes what fits. A blocking write could hang both sides,
        // with the child waiting for its own output to be read.
        const ssize_t n = ::write(in_fd, input.data() + written, input.size() - written);
        if (n > 0) written += static_cast<std::size_t>(n);
        // Closing marks the end of the input. On an error such as EPIPE the rest is given up, yet
        // the output is still read.
        if ((n < 0 && errno != EAGAIN && errno != EINTR) || written == input.size()) {
          ::close(in_fd);
          in_fd = -1;
        }
      } else {
        const ssize_t n = ::read(fds[i].fd, buffer.data(), buffer.size());
        if (n > 0) {
          if (fds[i].fd == out_fd) {
            run.output.append(buffer.data(), static_cast<std::size_t>(n));
            // Checked after appending, so the kept output can pass the limit by up to one read.
            // The excess is reported as out_of_memory.
            if (run.output.size() > limits.output) run.out_of_memory = kill_child = true;
          } else {
            pending_err.append(buffer.data(), static_cast<std::size_t>(n));
            split_lines(pending_err, run.messages, false);
          }
        } else if (n == 0 || (errno != EAGAIN && errno != EINTR)) {
          if (fds[i].fd == out_fd) {
            ::close(out_fd);
            out_fd = -1;
          } else {
            ::close(err_fd);
            err_fd = -1;
          }
        }
      }
    }
    if (kill_child) break;
  }
  // The input can still be open if the child closed its outputs early; closing it ends a wait for
  // more input.
  for (int fd : {in_fd, out_fd, err_fd})
    if (fd >= 0) ::close(fd);
  split_lines(pending_err, run.messages, true);
  if (kill_child) ::kill(pid, SIGKILL);
  // A child that closed its output may still run: it gets the same deadline.
  int status = 0;
  for (;;) {
    // Polls without blocking until the deadline. After a kill it blocks, since the child is about
    // to end and must be reaped.
    const pid_t ended = ::waitpid(pid, &status, kill_child ? 0 : WNOHANG);
    if (ended == pid || (ended < 0 && errno != EINTR)) break;
    if (ended == 0) {
      if (std::chrono::steady_clock::now() >= deadline) {
        run.out_of_time = kill_child = true;
        ::kill(pid, SIGKILL);
      } else {
        ::usleep(1000);
      }
    }
  }
  // Drops a SIGPIPE the writes above left pending before unblocking.
  sigset_t pending;
  sigpending(&pending);
  if (sigismember(&pending, SIGPIPE)) {
    timespec zero{0, 0};
    sigtimedwait(&pipe_set, nullptr, &zero);
  }
  pthread_sigmask(SIG_SETMASK, &saved, nullptr);
  // The limits come first because a child killed here also counts as ended by a signal, which
  // would hide the reason.
  if (run.out_of_time) {
    run.failure = "killed after its time ran out";
  } else if (run.out_of_memory) {
    run.failure = "killed for using too much memory";
  } else if (WIFEXITED(status) && WEXITSTATUS(status) == 0) {
    run.succeeded = true;
  } else if (WIFSIGNALED(status)) {
    run.failure = std::string("ended by signal ") + std::to_string(WTERMSIG(status));
  } else {
    run.failure = "exited with status " + std::to_string(WEXITSTATUS(status));
  }
  return run;
}

}  // namespace brenlow
