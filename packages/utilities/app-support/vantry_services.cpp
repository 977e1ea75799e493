/*
 * Supplies the default machine services behind the analytics interfaces. The transport hands a
 * request to the HTTP session and turns its answer into one of two results, while the scheduler
 * keeps timed work in a map ordered by due time, shared between callers and its own thread under
 * one mutex. The key-value store forwards to the user defaults, the file storage replaces its file
 * as a whole, and the log passes messages to the sink through a serial queue.
 */
#include "packages/utilities/app-support/vantry_services.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <system_error>

#include "packages/utilities/app-support/vantry_values.h"
#include "platform/paths.h"
#include "platform/serial_queue.h"
#include "platform/user_defaults.h"

namespace utilities {

HttpSessionVantryTransport::HttpSessionVantryTransport(platform::HttpSession& session, std::string caFile)
    : session_(session), caFile_(std::move(caFile)) {}

void HttpSessionVantryTransport::send(platform::HttpRequest request,
                                      std::function<void(VantryTransportResult)> done) {
  // A URL that does not parse and one with another scheme end here, before the session sees the
  // request.
  const auto url = platform::parse_http_url(request.url);
  if (!url || url->scheme != "https") {
    done(std::string("analytics requests go over https only"));
    return;
  }
  if (!caFile_.empty()) request.ca_file = caFile_;
  request.max_response_bytes = kMaxAnswerBytes;
  // No data for this long ends the request, whatever its overall time-out.
  request.stall_timeout = std::chrono::seconds(30);
  // A failure below HTTP becomes the string alternative. Any HTTP status, 500 as much as 200,
  // arrives as a VantryHTTPResponse, so judging the status is left to the receiver.
  session_.start(std::move(request), [done = std::move(done)](platform::HttpResponse response) {
    if (response.transport_error) {
      done(*response.transport_error);
      return;
    }
    done(VantryHTTPResponse{response.status, std::move(response.body)});
  });
}

// The thread starts running loop() at once, which works because thread_ is declared last: the
// mutex, the map and the stop flag already exist.
ThreadVantryRetryScheduler::ThreadVantryRetryScheduler() : thread_([this] { loop(); }) {}

ThreadVantryRetryScheduler::~ThreadVantryRetryScheduler() {
  {
    // Set under the mutex so that the loop cannot check the flag, miss the wake-up and then sleep
    // on. The join waits for work already running, so work must not destroy the scheduler.
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_all();
  thread_.join();
}

void ThreadVantryRetryScheduler::schedule(double delaySeconds, std::function<void()> work) {
  // A negative delay counts as zero. Work with equal due times keeps its order of scheduling, as
  // the multimap inserts behind equal keys.
  const auto when = std::chrono::steady_clock::now() +
                    std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                        std::chrono::duration<double>(std::max(0.0, delaySeconds)));
  {
    std::lock_guard lock(mutex_);
    due_.emplace(when, std::move(work));
  }
  wake_.notify_all();
}

void ThreadVantryRetryScheduler::loop() {
  std::unique_lock lock(mutex_);
  while (!stopping_) {
    if (due_.empty()) {
      wake_.wait(lock);
      continue;
    }
    // Read afresh after each wake-up, because an earlier entry may have come in: while the loop
    // waits for work due in 30 seconds, work due in 1 second moves to the front.
    const auto first = due_.begin()->first;
    if (std::chrono::steady_clock::now() < first) {
      wake_.wait_until(lock, first);
      continue;
    }
    // Taken out of the map before unlocking and run without the mutex, so that the work may itself
    // call schedule(). It must not throw, since an exception leaving the thread ends the process.
    std::function<void()> work = std::move(due_.begin()->second);
    due_.erase(due_.begin());
    lock.unlock();
    work();
    lock.lock();
  }
}

std::optional<std::string> UserDefaultsVantryStore::string(const std::string& key) const {
  const nlohmann::json value = platform::UserDefaults::shared().get_json(key);
  // A stored value of another type reads as absent.
  if (!value.is_string()) return std::nullopt;
  return value.get<std::string>();
}

void UserDefaultsVantryStore::setString(const std::string& key, const std::string& value) {
  platform::UserDefaults::shared().set(key, value);
}

std::optional<bool> UserDefaultsVantryStore::flag(const std::string& key) const {
  // Keeps a switch that was never set apart from one set to false.
  if (!platform::UserDefaults::shared().contains(key)) return std::nullopt;
  return platform::UserDefaults::shared().get_bool_reading(key, false);
}

void UserDefaultsVantryStore::setFlag(const std::string& key, bool value) {
  platform::UserDefaults::shared().set(key, value);
}

void UserDefaultsVantryStore::remove(const std::string& key) { platform::UserDefaults::shared().remove(key); }

FileVantryQueueStorage::FileVantryQueueStorage(const std::string& nameSpace, std::filesystem::path base,
                                               std::string fileName) {
  if (base.empty()) base = platform::application_support_dir();
  if (base.empty()) throw VantryError(VantryError::Kind::persistenceFailed);
  std::string folder = nameSpace;
  // Keeps the namespace to a single folder: "a/b" becomes "a_b". Nothing is created on disk yet.
  for (char& c : folder)
    if (c == '/') c = '_';
  file_ = base / "VantryLite" / folder / fileName;
}

std::optional<std::string> FileVantryQueueStorage::load() {
  std::error_code ec;
  if (!std::filesystem::exists(file_, ec)) return std::nullopt;
  const std::uintmax_t size = std::filesystem::file_size(file_, ec);
  if (ec) throw std::system_error(ec);
  if (size > kMaxBytes) {
    // The oversized file is deleted before the throw, so the next load finds nothing and can start
    // empty. Exactly 8388608 bytes are still accepted.
    std::filesystem::remove(file_, ec);
    throw VantryError(VantryError::Kind::persistenceFailed);
  }
  std::ifstream in(file_, std::ios::binary);
  if (!in) throw std::runtime_error("the stored analytics file cannot be read");
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

void FileVantryQueueStorage::save(const std::string& bytes) {
  if (bytes.size() > kMaxBytes) throw VantryError(VantryError::Kind::persistenceFailed);
  // The temporary file sits in the target's folder so that the rename stays on one file system and
  // swaps the file in one step. The process id keeps two processes from writing the same one.
  std::filesystem::path temp = file_;
  temp += ".tmp-" + std::to_string(::getpid());
  int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd < 0 && errno == ENOENT) {
    // The folder is made on the first write, and again should it go.
    std::filesystem::create_directories(file_.parent_path());
    fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  }
  if (fd < 0) throw std::system_error(errno, std::generic_category(), "opening " + temp.string());
  std::size_t done = 0;
  // write() may take fewer bytes than offered or be interrupted by a signal, so it is repeated
  // from where it stopped.
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      // Saved first, because close() and unlink() may overwrite errno.
      const int err = errno;
      ::close(fd);
      ::unlink(temp.c_str());
      throw std::system_error(err, std::generic_category(), "writing " + temp.string());
    }
    done += static_cast<std::size_t>(n);
  }
  // close() can report a late write error, so it is checked before the rename. On failure the
  // previous file stays in place.
  if (::close(fd) != 0 || ::rename(temp.c_str(), file_.c_str()) != 0) {
    const int err = errno;
    ::unlink(temp.c_str());
    throw std::system_error(err, std::generic_category(), "replacing " + file_.string());
  }
}

void FileVantryQueueStorage::remove() {
  std::error_code ec;
  std::filesystem::remove(file_, ec);
  if (ec && ec != std::errc::no_such_file_or_directory) throw std::system_error(ec);
}

// Defined here to keep the queue's header out of the class's header.
struct VantryLog::Delivery {
  platform::SerialQueue queue{"vantrylite.log"};
};

VantryLog::VantryLog(std::optional<Sink> sink) : sink_(std::move(sink)) {
  if (sink_) delivery_ = std::make_unique<Delivery>();
}

// Defaulted here, where Delivery is complete, as the unique_ptr needs to delete it.
VantryLog::~VantryLog() = default;

void VantryLog::debug(std::string message) const {
  // A sink implies that delivery_ exists. The task holds its own copy of the callback and the
  // message, so it does not refer back to the log.
  if (sink_ && sink_->debug) delivery_->queue.async([f = sink_->debug, m = std::move(message)] { f(m); });
}

void VantryLog::info(std::string message) const {
  if (sink_ && sink_->info) delivery_->queue.async([f = sink_->info, m = std::move(message)] { f(m); });
}

void VantryLog::error(std::string message) const {
  if (sink_ && sink_->error) delivery_->queue.async([f = sink_->error, m = std::move(message)] { f(m); });
}

}  // namespace utilities
