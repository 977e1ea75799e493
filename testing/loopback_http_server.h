#pragma once

// A small HTTP/1.1 server on 127.0.0.1 for tests of network clients: every
// request is answered from a table the test supplies, one connection at a
// time, and kept for the test to read.

#include <chrono>
#include <condition_variable>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace korvi::testing {

class LoopbackHttpServer {
 public:
  struct Request {
    std::string method;
    std::string path;
    std::map<std::string, std::string> headers;  // names in lower case
    std::string body;
  };
  struct Answer {
    Answer() = default;
    Answer(int status_code, std::string text = {}, std::vector<std::pair<std::string, std::string>> extra = {})
        : status(status_code), body(std::move(text)), headers(std::move(extra)) {}
    static Answer dropped() {
      Answer a;
      a.drop = true;
      return a;
    }

    int status = 200;
    std::string body;
    std::vector<std::pair<std::string, std::string>> headers;
    // Close the connection without answering.
    bool drop = false;
    // Sends the body a byte at a time this far apart (a slow trickle).
    std::chrono::milliseconds byte_delay{0};
    // Announces this length instead of the body's own.
    std::optional<std::size_t> content_length;
    // When set, the body is `generated_length` bytes made piece by piece as
    // they go out (offset, buffer, count), so a large answer is never held.
    std::function<void(std::size_t offset, char* out, std::size_t count)> generate;
    std::size_t generated_length = 0;
  };

  explicit LoopbackHttpServer(std::function<Answer(const Request&)> answer);
  ~LoopbackHttpServer();
  LoopbackHttpServer(const LoopbackHttpServer&) = delete;
  LoopbackHttpServer& operator=(const LoopbackHttpServer&) = delete;

  // "http://127.0.0.1:<port>"; empty when the server could not start.
  std::string base_url() const;
  std::vector<Request> requests() const;
  // True once `count` requests have been answered, false after `timeout`.
  bool wait_for_requests(std::size_t count, std::chrono::milliseconds timeout) const;

 private:
  void loop();
  void serve(int fd);

  std::function<Answer(const Request&)> answer_;
  int listen_fd_ = -1;
  int port_ = 0;
  int wake_[2] = {-1, -1};
  mutable std::mutex mutex_;
  mutable std::condition_variable changed_;
  std::vector<Request> requests_;
  std::thread thread_;
};

}  // namespace korvi::testing
