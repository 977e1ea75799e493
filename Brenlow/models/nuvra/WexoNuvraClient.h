#pragma once

// The AI image server client: the anonymous session at the identity
// service, the request core with its bounded retries, the account, GPU and
// engine reads, the picture's upload once while it is unchanged, warm-ups,
// masks and jobs. Operations block the thread that calls them (a command's
// task thread, never the interface's) and all of them are called from that
// one thread at a time; a WexoNuvraTask stops one from another thread.
// Secrets (tokens, the key) never reach a log line, a file or a message.

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "Brenlow/models/nuvra/WexoNuvraDownload.h"
#include "Brenlow/models/nuvra/nuvra_records.h"
#include "platform/http_reach.h"

namespace platform {
class HttpBodyStream;
class HttpSession;
class UserDefaults;
}  // namespace platform

namespace utilities {
class SecretStore;
}

namespace skiabridge {
class RasterSession;
}

namespace brenlow::nuvra {

// The cancellation of one operation: a flag any thread may raise, and the
// sleeps of the operation end at once when it is raised.
class WexoNuvraTask {
 public:
  void cancel();
  bool isCancelled() const { return flag_->load(); }
  // Waits `seconds`, less when cancelled.
  void sleepFor(double seconds);
  std::shared_ptr<const std::atomic<bool>> flag() const { return flag_; }

 private:
  std::shared_ptr<std::atomic<bool>> flag_ = std::make_shared<std::atomic<bool>>(false);
  std::mutex mutex_;
  std::condition_variable woken_;
};

class WexoNuvraClient {
 public:
  // Every wait and time-out of the client, in seconds; tests shrink them.
  struct Timing {
    double scale = 1;  // multiplies every value below
    double requestTimeout = 60;
    double idleTimeout = 240;
    double uploadTimeout = 900;
    double downloadTimeout = 300;
    double retryCap = 8;
    double gpuPoll = 3;
    double gpuWait = 300;
    double assetPoll = 2;
    double assetWait = 300;
    double jobPoll = 2;
    // A job that shows no progress for this long is given up.
    double jobDeadline = 600;
  };
  enum class Transfer { data = 0, upload = 1, download = 2 };
  struct Request {
    std::string method = "GET";
    std::string url;
    std::vector<std::pair<std::string, std::string>> headers;
    std::optional<std::string> body;
    // Sent instead of `body` when set: every try of a large upload sends
    // the one copy.
    std::shared_ptr<const std::string> sharedBody;
    // Sent instead of either when set: the body made piece by piece as it
    // goes out, restarted for every try.
    std::shared_ptr<platform::HttpBodyStream> bodyStream;
    double timeout = 60;  // seconds, before the timing's scale
    // The largest reply body taken in; a larger one, received or announced,
    // ends the call at once, as every try would get it again.
    std::size_t maxBytes = std::size_t(8) << 20;
    // The user's configured addresses unless the server handed this one out.
    platform::HttpReach reach = platform::HttpReach::own_server;
  };
  struct CachedAsset {
    std::string signature;
    std::string assetId;
  };

  WexoNuvraClient(platform::UserDefaults& defaults, std::shared_ptr<utilities::SecretStore> secrets,
                  platform::HttpSession& http);
  WexoNuvraClient(platform::UserDefaults& defaults, std::shared_ptr<utilities::SecretStore> secrets,
                  platform::HttpSession& http, Timing timing);
  WexoNuvraClient(const WexoNuvraClient&) = delete;
  WexoNuvraClient& operator=(const WexoNuvraClient&) = delete;
  // The application's client, made on first use and kept for the process.
  static WexoNuvraClient& shared();

  // Observable state; every assignment calls the observers.
  const std::optional<std::string>& uid() const { return uid_; }
  const std::optional<std::string>& email() const { return email_; }
  const std::optional<WexoNvrMe>& me() const { return me_; }
  const std::optional<WexoNvrGpuStatus>& gpu() const { return gpu_; }
  bool busy() const { return busy_; }
  const std::optional<std::string>& lastError() const { return lastError_; }
  std::uint64_t addObserver(std::function<void()> observer);
  void removeObserver(std::uint64_t id);

  // Settings, read anew each time.
  std::optional<std::string> baseURL() const;
  bool isConfigured() const;

  // Session.
  void restoreSessionIfNeeded(WexoNuvraTask& task);
  void startTemporaryId(WexoNuvraTask& task);
  std::string validIdToken(WexoNuvraTask& task);
  std::optional<WexoNvrMe> refreshMe(WexoNuvraTask& task);
  std::optional<WexoNvrGpuStatus> refreshGPU(WexoNuvraTask& task);
  void clearSession();
  void keychainWrite(const std::optional<std::string>& value, const std::string& account);
  std::optional<std::string> keychainRead(const std::string& account);
  static std::optional<std::string> identityErrorMessage(std::string_view body);
  // Names the picture's content: the document's serial and content epochs,
  // size, mode and depth (an undo followed by another edit never matches).
  static std::string pictureSignature(const skiabridge::RasterSession& model);
  bool restoreTried() const { return restoreTried_; }

  // Request core. A `download` transfer goes into a private temporary file
  // (never the heap), handed to `received` mapped; its answer is empty.
  std::string send(WexoNuvraTask& task, const Request& request, const std::string& label, bool quiet, int attempts,
                   Transfer transfer, WexoNuvraDownload* received = nullptr);
  template <class R>
  R decode(std::string_view body, const std::string& label) const {
    std::optional<nlohmann::json> json = parseNuvraJSON(body);
    std::optional<R> record = json ? R::fromJSON(*json) : std::nullopt;
    if (!record) decodeFailed(json ? "the reply does not fit the record" : "the reply is not JSON", body, label, R::kName);
    return std::move(*record);
  }
  template <class R>
  R getJSON(WexoNuvraTask& task, const std::string& path, const std::string& label, bool quiet) {
    Request request = jsonRequest(task, "GET", path, std::nullopt);
    return decode<R>(send(task, request, label, quiet, 3, Transfer::data), label);
  }
  template <class R, class B>
  R postJSON(WexoNuvraTask& task, const std::string& path, const B& body, const std::string& label,
             std::optional<double> timeout = std::nullopt) {
    Request request = jsonRequest(task, "POST", path, timeout);
    request.headers.emplace_back("Content-Type", "application/json");
    request.body = body.toJSON().dump();
    return decode<R>(send(task, request, label, false, 3, Transfer::data), label);
  }
  bool waitForGPUReady(WexoNuvraTask& task, double timeout);
  WexoNvrEnginesResponse engines(WexoNuvraTask& task);

  // Assets.
  std::string ensureUploadedAsset(WexoNuvraTask& task, skiabridge::RasterSession& model,
                                  const std::optional<std::string>& suggestedName = std::nullopt);
  void uploadToTicket(WexoNuvraTask& task, const WexoNvrUploadTicket& ticket, const std::string& bytes,
                      const std::string& mime);
  // The same over the one copy of the bytes, which the upload shares.
  void uploadToTicket(WexoNuvraTask& task, const WexoNvrUploadTicket& ticket,
                      std::shared_ptr<const std::string> bytes, const std::string& mime);
  void waitUntilAssetReady(WexoNuvraTask& task, const std::string& id, double timeout);
  void markAssetReady(const std::string& id);
  std::vector<std::string> readyAssets() const;

  // Warm-up and masks.
  void warmUp(WexoNuvraTask& task, const std::string& assetId, const std::optional<std::string>& engine);
  WexoNvrMaskResponse uploadSelectionMask(WexoNuvraTask& task, skiabridge::RasterSession& model,
                                          const std::string& assetId);
  WexoNvrMaskResponse uploadMask(WexoNuvraTask& task, const std::string& assetId, const std::string& png);
  // The same over the PNG's one copy: the form goes out around its bytes,
  // never built whole.
  WexoNvrMaskResponse uploadMask(WexoNuvraTask& task, const std::string& assetId,
                                 std::shared_ptr<const std::vector<std::uint8_t>> png);
  // The multipart form's text before and after the PNG's bytes.
  struct MaskForm {
    std::string head;
    std::string tail;
  };
  static MaskForm maskForm(const std::string& boundary, const std::string& assetId);
  WexoNvrMask fetchMask(WexoNuvraTask& task, const std::string& maskId);

  // Jobs.
  using JobUpdate = std::function<void(const WexoNvrJob&)>;
  WexoNvrJob submitAndFollowJob(WexoNuvraTask& task, const WexoNvrJobRequest& request, const JobUpdate& onUpdate);
  WexoNvrJob submitJob(WexoNuvraTask& task, const WexoNvrJobRequest& request);
  WexoNvrJob followJob(WexoNuvraTask& task, const std::string& id, const JobUpdate& onUpdate);
  void cancelJob(const std::string& id);
  // At most `maxBytes`; only https to another machine, or an address on the
  // configured server itself. The file arrives through a private temporary
  // file, so its size never weighs on the heap.
  WexoNuvraDownload download(WexoNuvraTask& task, const std::string& address, const std::string& label,
                       std::size_t maxBytes);

  const Timing& timing() const { return timing_; }

 private:
  void changed();
  void setLastError(std::optional<std::string> text);
  std::optional<std::string> defaultsString(const char* key) const;
  std::optional<std::string> serviceURL(const char* key, const std::string& path) const;
  void loadRefreshToken();
  Request jsonRequest(WexoNuvraTask& task, const char* method, const std::string& path,
                      std::optional<double> timeout);
  std::string resolve(const std::string& path) const;
  // Where an address the server handed out may go: https to another
  // machine, or the configured server's own scheme, host and port.
  platform::HttpReach serverAddressReach(const std::string& url) const;
  [[noreturn]] void decodeFailed(const char* why, std::string_view body, const std::string& label,
                                 const char* type) const;
  struct Reply {
    long status = 0;
    std::string body;
  };
  // `sink`, when set, takes the answer's body instead of the reply.
  Reply exchange(WexoNuvraTask& task, const Request& request,
                 std::function<bool(std::string_view)> sink = nullptr);
  Reply identityExchange(WexoNuvraTask& task, const Request& request);
  double seconds(double value) const { return value * timing_.scale; }

  platform::UserDefaults& defaults_;
  std::shared_ptr<utilities::SecretStore> secrets_;
  platform::HttpSession& http_;
  Timing timing_;

  std::optional<std::string> uid_;
  std::optional<std::string> email_;
  std::optional<WexoNvrMe> me_;
  std::optional<WexoNvrGpuStatus> gpu_;
  bool busy_ = false;
  std::optional<std::string> lastError_;
  std::optional<std::string> idToken_;
  bool refreshTokenLoaded_ = false;
  std::optional<std::string> refreshTokenStorage_;
  std::chrono::system_clock::time_point tokenExpiry_ = std::chrono::system_clock::time_point::min();
  bool restoreTried_ = false;
  std::map<const skiabridge::RasterSession*, CachedAsset> assetCache_;
  std::map<std::uint64_t, std::function<void()>> observers_;
  std::uint64_t nextObserver_ = 1;
};

}  // namespace brenlow::nuvra
