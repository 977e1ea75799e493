#pragma once

// What the usage-analytics package needs of the machine, each behind a small
// interface with one default: the HTTP transport, the retry timer, the clock,
// the small key-value store of its switches, and the files of the event
// queue and of the installation identity.

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <variant>

#include "platform/http_session.h"

namespace utilities {

struct VantryHTTPResponse {
  long statusCode = 0;
  std::string data;
};

// The answer, or the sentence of a failure below HTTP.
using VantryTransportResult = std::variant<VantryHTTPResponse, std::string>;

class VantryTransport {
 public:
  virtual ~VantryTransport() = default;
  // `done` runs once, on a thread of the transport's.
  virtual void send(platform::HttpRequest request, std::function<void(VantryTransportResult)> done) = 0;
};

// Over the process's HTTP session: redirects come back as they are, no
// cookies are kept, answers are capped, and only https leaves the machine.
class HttpSessionVantryTransport final : public VantryTransport {
 public:
  // `caFile`: authorities to trust instead of the system's (empty: the system's).
  explicit HttpSessionVantryTransport(platform::HttpSession& session = platform::HttpSession::shared(),
                                      std::string caFile = {});
  void send(platform::HttpRequest request, std::function<void(VantryTransportResult)> done) override;
  static constexpr std::size_t kMaxAnswerBytes = std::size_t(1) << 20;

 private:
  platform::HttpSession& session_;
  std::string caFile_;
};

class VantryRetryScheduler {
 public:
  virtual ~VantryRetryScheduler() = default;
  virtual void schedule(double delaySeconds, std::function<void()> work) = 0;
};

// One background thread that runs each piece of work once its time has come.
class ThreadVantryRetryScheduler final : public VantryRetryScheduler {
 public:
  ThreadVantryRetryScheduler();
  // Drops what has not run yet.
  ~ThreadVantryRetryScheduler() override;
  void schedule(double delaySeconds, std::function<void()> work) override;

 private:
  void loop();
  std::mutex mutex_;
  std::condition_variable wake_;
  std::multimap<std::chrono::steady_clock::time_point, std::function<void()>> due_;
  bool stopping_ = false;
  std::thread thread_;
};

class VantryClock {
 public:
  virtual ~VantryClock() = default;
  virtual std::chrono::system_clock::time_point now() const { return std::chrono::system_clock::now(); }
  // Seconds on a monotonic clock, for durations.
  virtual double uptime() const {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
  }
};

class VantryKeyValueStore {
 public:
  virtual ~VantryKeyValueStore() = default;
  virtual std::optional<std::string> string(const std::string& key) const = 0;
  virtual void setString(const std::string& key, const std::string& value) = 0;
  virtual std::optional<bool> flag(const std::string& key) const = 0;
  virtual void setFlag(const std::string& key, bool value) = 0;
  virtual void remove(const std::string& key) = 0;
};

// The process's user defaults.
class UserDefaultsVantryStore final : public VantryKeyValueStore {
 public:
  std::optional<std::string> string(const std::string& key) const override;
  void setString(const std::string& key, const std::string& value) override;
  std::optional<bool> flag(const std::string& key) const override;
  void setFlag(const std::string& key, bool value) override;
  void remove(const std::string& key) override;
};

class VantryQueueStorage {
 public:
  virtual ~VantryQueueStorage() = default;
  // None when nothing is stored; throws when the stored file cannot be used.
  virtual std::optional<std::string> load() = 0;
  virtual void save(const std::string& bytes) = 0;
  virtual void remove() = 0;
};

// "<base>/VantryLite/<namespace with / as _>/<name>", written whole through a
// temporary file and a rename (mode 0600). The queue is rewritten after
// every change, so it is not flushed to the disk each time: a crash loses at
// most the newest events, never the file.
class FileVantryQueueStorage final : public VantryQueueStorage {
 public:
  static constexpr std::uintmax_t kMaxBytes = 8388608;
  // `base` empty: the application-support folder.
  FileVantryQueueStorage(const std::string& nameSpace, std::filesystem::path base = {},
                         std::string fileName = "events-v1.json");
  const std::filesystem::path& fileURL() const { return file_; }
  std::optional<std::string> load() override;
  void save(const std::string& bytes) override;
  void remove() override;

 private:
  std::filesystem::path file_;
};

// The package's log: without a sink nothing is composed or written. The
// sink is called in order, off the caller's thread.
class VantryLog {
 public:
  struct Sink {
    std::function<void(const std::string&)> debug, info, error;
  };
  explicit VantryLog(std::optional<Sink> sink = std::nullopt);
  ~VantryLog();
  bool hasSink() const { return sink_.has_value(); }
  void debug(std::string message) const;
  void info(std::string message) const;
  void error(std::string message) const;

 private:
  struct Delivery;
  std::optional<Sink> sink_;
  std::unique_ptr<Delivery> delivery_;
};

}  // namespace utilities
