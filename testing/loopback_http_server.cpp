/*
 * Answers HTTP requests on a loopback port from one background thread that the constructor starts
 * and the destructor stops. The loop waits on the listening socket and a wake pipe together, and
 * serves each accepted connection to its end before taking the next, so one slow answer delays
 * later clients. Serving parses one request, records it under the mutex, wakes waiters, then calls
 * the test's callback and sends what it returns. Test threads share only the recorded requests
 * with the server thread.
 */
#include "testing/loopback_http_server.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>

namespace korvi::testing {

namespace {

std::string lower(std::string text) {
  for (char& c : text)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return text;
}

bool read_some(int fd, std::string* into) {
  char buf[65536];
  ssize_t n = ::recv(fd, buf, sizeof buf, 0);
  // Zero means the peer closed its side, negative an error; both end the request being read.
  if (n <= 0) return false;
  into->append(buf, static_cast<std::size_t>(n));
  return true;
}

const char* reason(int status) {
  switch (status) {
    case 200: return "OK";
    case 201: return "Created";
    case 302: return "Found";
    case 401: return "Unauthorized";
    case 404: return "Not Found";
    case 408: return "Request Timeout";
    case 413: return "Payload Too Large";
    case 429: return "Too Many Requests";
    case 500: return "Internal Server Error";
    case 503: return "Service Unavailable";
    default: return "Status";
  }
}

}  // namespace

LoopbackHttpServer::LoopbackHttpServer(std::function<Answer(const Request&)> answer) : answer_(std::move(answer)) {
  listen_fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // Port 0 lets the kernel choose a free port; getsockname below reads back which one.
  addr.sin_port = 0;
  socklen_t len = sizeof addr;
  // The first failing step skips the rest and leaves port_ at 0 with no thread started, which
  // base_url() reports as an empty string.
  if (listen_fd_ < 0 || ::bind(listen_fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
      ::listen(listen_fd_, 16) != 0 || ::getsockname(listen_fd_, reinterpret_cast<sockaddr*>(&addr), &len) != 0 ||
      ::pipe2(wake_, O_CLOEXEC) != 0) {
    return;
  }
  port_ = ntohs(addr.sin_port);
  thread_ = std::thread([this] { loop(); });
}

LoopbackHttpServer::~LoopbackHttpServer() {
  if (thread_.joinable()) {
    [[maybe_unused]] ssize_t n = ::write(wake_[1], "x", 1);
    // Joining comes before closing, since the loop still uses these descriptors until it returns.
    // A connection being served is finished first.
    thread_.join();
  }
  for (int fd : {listen_fd_, wake_[0], wake_[1]})
    if (fd >= 0) ::close(fd);
}

std::string LoopbackHttpServer::base_url() const {
  return port_ ? "http://127.0.0.1:" + std::to_string(port_) : std::string();
}

std::vector<LoopbackHttpServer::Request> LoopbackHttpServer::requests() const {
  std::lock_guard lock(mutex_);
  return requests_;
}

bool LoopbackHttpServer::wait_for_requests(std::size_t count, std::chrono::milliseconds timeout) const {
  std::unique_lock lock(mutex_);
  // Counts recorded requests, so it can return true while the last answer is still being made or
  // sent. It returns at once if the count is already reached.
  return changed_.wait_for(lock, timeout, [&] { return requests_.size() >= count; });
}

void LoopbackHttpServer::loop() {
  for (;;) {
    pollfd fds[2] = {{wake_[0], POLLIN, 0}, {listen_fd_, POLLIN, 0}};
    if (::poll(fds, 2, -1) < 0) continue;
    // The wake pipe is checked first, so a stop wins over a connection that is waiting. Its byte
    // is never read, as the loop ends here.
    if (fds[0].revents) return;
    int fd = ::accept4(listen_fd_, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0) continue;
    serve(fd);
    ::close(fd);
  }
}

namespace {

bool send_all(int fd, const std::string& bytes) {
  std::size_t sent = 0;
  while (sent < bytes.size()) {
    // MSG_NOSIGNAL turns a client that hung up into an error return instead of a SIGPIPE that
    // would end the test program.
    const ssize_t n = ::send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
    if (n <= 0) return false;
    sent += static_cast<std::size_t>(n);
  }
  return true;
}

}  // namespace

void LoopbackHttpServer::serve(int fd) {
  std::string data;
  std::size_t header_end;
  // A read may run past the blank line; those extra bytes are the start of the body and are picked
  // up below.
  while ((header_end = data.find("\r\n\r\n")) == std::string::npos)
    if (!read_some(fd, &data)) return;
  Request request;
  std::size_t line_end = data.find("\r\n");
  std::string first = data.substr(0, line_end);
  std::size_t sp1 = first.find(' ');
  std::size_t sp2 = first.find(' ', sp1 + 1);
  request.method = first.substr(0, sp1);
  // For "GET /a HTTP/1.1", sp1 is 3 and sp2 is 6, so the path is the 2 characters from 4.
  request.path = first.substr(sp1 + 1, sp2 - sp1 - 1);
  std::size_t pos = line_end + 2;
  while (pos < header_end) {
    std::size_t end = data.find("\r\n", pos);
    std::string line = data.substr(pos, end - pos);
    std::size_t colon = line.find(':');
    if (colon != std::string::npos) {
      std::string value = line.substr(colon + 1);
      while (!value.empty() && value.front() == ' ') value.erase(value.begin());
      // A repeated header keeps only its last value.
      request.headers[lower(line.substr(0, colon))] = value;
    }
    pos = end + 2;
  }
  std::size_t length = 0;
  if (auto it = request.headers.find("content-length"); it != request.headers.end())
    length = static_cast<std::size_t>(std::strtoull(it->second.c_str(), nullptr, 10));
  std::string body = data.substr(header_end + 4);
  while (body.size() < length)
    if (!read_some(fd, &body)) return;
  request.body = body.substr(0, length);

  // Recorded before the answer goes out: a client that has its answer must
  // find its request here.
  {
    std::lock_guard lock(mutex_);
    requests_.push_back(request);
  }
  changed_.notify_all();
  // Called on the server thread with the mutex released, so the callback may itself call
  // requests().
  Answer answer = answer_(request);
  if (!answer.drop) {
    std::string out = "HTTP/1.1 " + std::to_string(answer.status) + " " + reason(answer.status) + "\r\n";
    for (const auto& [name, value] : answer.headers) out += name + ": " + value + "\r\n";
    const std::size_t length = answer.generate ? answer.generated_length : answer.body.size();
    // An overriding length changes only this header; the body still goes out whole, which lets a
    // test announce more or less than it sends.
    out += "Content-Length: " + std::to_string(answer.content_length.value_or(length)) +
           "\r\nConnection: close\r\n\r\n";
    if (answer.generate) {
      if (!send_all(fd, out)) return;
      std::string piece;
      for (std::size_t offset = 0; offset < answer.generated_length;) {
        // For 150000 bytes the pieces are 65536, 65536 and 18928.
        const std::size_t n = std::min<std::size_t>(64 * 1024, answer.generated_length - offset);
        piece.resize(n);
        answer.generate(offset, piece.data(), n);
        if (!send_all(fd, piece)) return;
        offset += n;
      }
      return;
    }
    // The status line and headers go out together; only the body trickles.
    if (answer.byte_delay.count() > 0) {
      if (::send(fd, out.data(), out.size(), MSG_NOSIGNAL) != static_cast<ssize_t>(out.size())) return;
      for (char c : answer.body) {
        std::this_thread::sleep_for(answer.byte_delay);
        if (::send(fd, &c, 1, MSG_NOSIGNAL) != 1) return;
      }
      return;
    }
    out += answer.body;
    std::size_t sent = 0;
    while (sent < out.size()) {
      ssize_t n = ::send(fd, out.data() + sent, out.size() - sent, MSG_NOSIGNAL);
      if (n <= 0) break;
      sent += static_cast<std::size_t>(n);
    }
  }
}

}  // namespace korvi::testing
