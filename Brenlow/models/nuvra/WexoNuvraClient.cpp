/*
 * Talks to the AI server for the filters: it keeps the sign-in session, uploads pictures and
 * masks, runs jobs and downloads results. Requests go through send(), which handles retries and
 * error answers on top of exchange(), which blocks the calling thread until the HTTP session
 * answers; sign-in calls use exchange() through identityExchange() instead. Authorised requests
 * get their token from validIdToken(), which may refresh the session or start a new one first. A
 * picture must be uploaded and ready before its asset id serves masks and jobs. The task passed
 * along carries cancellation into every wait, and observers hear of session changes.
 */
#include "Brenlow/models/nuvra/WexoNuvraClient.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <cmath>
#include <cstdint>
#include <future>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "Brenlow/models/nuvra/WexoNuvraDocument.h"
#include "SkiaBridge/raster-facade/raster_session.h"
#include "SkiaBridge/raster-facade/file_road.h"
#include "packages/utilities/app-support/secret_store.h"
#include "packages/utilities/foundation/extensions.h"
#include "platform/http_session.h"
#include "platform/log.h"
#include "platform/numbers.h"
#include "platform/paths.h"
#include "platform/user_defaults.h"
#include "platform/utf8.h"
#include "platform/uuid.h"
#include "platform/worker_pool.h"
#include "raster-engine/document/divuz_document.h"

namespace brenlow::nuvra {

namespace {

constexpr const char* kSecretService = "org.korvi.Korvi.nuvra";
constexpr const char* kRefreshAccount = "refreshToken";
constexpr const char* kReadyAssetsKey = "WexoNuvraReadyAssets";
// markAssetReady() puts the newest id first, so the ids beyond this count are the ones marked
// longest ago.
constexpr std::size_t kReadyAssetsLimit = 200;

void debugLine(const std::string& line) { platform::log(platform::LogLevel::Debug, "", "[Nuvra] " + line); }
void warnLine(const std::string& line) { platform::log(platform::LogLevel::Warn, "", "[Nuvra] " + line); }

// Text made only of blanks gives an empty string, which defaultsString() then treats as unset.
std::string trimmed(std::string_view text) {
  const char* blanks = " \t\r\n\v\f";
  const std::size_t first = text.find_first_not_of(blanks);
  if (first == std::string_view::npos) return {};
  const std::size_t last = text.find_last_not_of(blanks);
  return std::string(text.substr(first, last - first + 1));
}

// Only the unreserved characters stay literal (form bodies, query values).
std::string percentEncodeStrict(std::string_view text) { return utilities::percent_encoded(text); }

// The user's own addresses: https, or http to this machine (a server of
// one's own, the tests' fakes).
bool usableAddress(const std::string& url) { return platform::reaches(url, platform::HttpReach::own_server); }

// Shortens ids for log lines; an id under eight bytes comes back whole.
std::string prefix8(const std::string& id) { return id.substr(0, std::min<std::size_t>(8, id.size())); }

// The first 400 bytes as text; empty when they are not valid UTF-8.
std::string preview400(std::string_view body) {
  const std::string_view head = body.substr(0, std::min<std::size_t>(400, body.size()));
  return platform::is_valid_utf8(head) ? std::string(head) : std::string();
}

// The services send the token's lifetime as text, such as "3600". Text that is no finite number
// counts as one hour.
double expirySeconds(const std::string& text) {
  double value = 0;
  if (platform::parse_double(trimmed(text), &value) && std::isfinite(value)) return value;
  return 3600;
}

// Decides which headers of an upload ticket are left out of the request. Names are lowered for
// ASCII letters only, so the result doesn't depend on the locale, and a name holding a line break
// or a colon is dropped because it could not stand as one header.
bool dropsTicketHeader(const std::string& name) {
  std::string n;
  for (char c : name) n += static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  return n == "host" || n == "authorization" || n == "cookie" || n.starts_with("proxy-") || n == "content-length" ||
         n == "transfer-encoding" || n.find_first_of("\r\n:") != std::string::npos;
}

// An answer larger than the request takes: every try would get it again.
class AnswerTooLarge : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// One try's private temporary file: a fresh 0700 folder holding one 0600
// file that the transfer writes as the body arrives. A good answer is
// mapped and the folder removed; any other answer keeps only its first
// bytes as text, for the error's message. The folder goes in every case.
class DownloadFile {
 public:
  DownloadFile() {
    std::string why;
    if (!platform::make_private_temp_dir("korvi-nvr-download", &folder_, &why)) throw std::runtime_error(why);
    path_ = folder_ / "body";
    // O_EXCL makes the open fail if the file already exists, so the descriptor is that of a file
    // created here.
    fd_ = ::open(path_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd_ < 0) {
      const std::string reason = std::strerror(errno);
      // A constructor that throws gets no destructor call, so the folder has to be removed by
      // hand.
      remove();
      throw std::runtime_error("the download could not be stored: " + reason);
    }
  }
  DownloadFile(const DownloadFile&) = delete;
  DownloadFile& operator=(const DownloadFile&) = delete;
  ~DownloadFile() {
    closeFile();
    remove();
  }

  // Runs on the HTTP session's thread, one piece after another.
  std::function<bool(std::string_view)> sink() {
    // The function holds a bare pointer to this object, which must therefore outlive the exchange.
    // A single write may take only part of the piece, so the loop goes on with the rest until
    // nothing is left or the write fails.
    return [this](std::string_view piece) {
      while (!piece.empty()) {
        const ssize_t n = ::write(fd_, piece.data(), piece.size());
        // A signal interrupted the call before anything was written; the same bytes are tried
        // again.
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        piece.remove_prefix(static_cast<std::size_t>(n));
      }
      return true;
    };
  }

  // After the exchange: a 2xx body becomes `received` (a failed map is a
  // transport failure, tried again); another status's body its first bytes.
  void finish(long status, std::string* body, WexoNuvraDownload* received) {
    closeFile();
    if (status >= 200 && status <= 299) {
      std::string why;
      WexoNuvraDownload mapped;
      // Throwing a plain runtime_error sends this into the transport handler of send(), which
      // tries again with a new file.
      if (!mapped.adopt(path_, folder_, &why)) throw std::runtime_error("the download could not be read: " + why);
      if (received) *received = std::move(mapped);
      return;
    }
    std::ifstream in(path_, std::ios::binary);
    // The string is sized to the limit first and then cut to the bytes really read, so a 200-byte
    // error body ends up 200 long.
    body->assign(kFailureBodyBytes, '\0');
    in.read(body->data(), static_cast<std::streamsize>(body->size()));
    body->resize(static_cast<std::size_t>(std::max<std::streamsize>(0, in.gcount())));
  }

 private:
  static constexpr std::size_t kFailureBodyBytes = 64 * 1024;
  void closeFile() {
    if (fd_ >= 0) ::close(fd_);
    // The reset lets finish() close the file and the destructor call this again without closing a
    // descriptor twice.
    fd_ = -1;
  }
  void remove() {
    std::error_code ignored;
    // The error_code form doesn't throw on a file system error, which matters because the
    // destructor calls this.
    if (!folder_.empty()) std::filesystem::remove_all(folder_, ignored);
  }
  std::filesystem::path folder_;
  std::filesystem::path path_;
  int fd_ = -1;
};

}  // namespace

// ---- task

void WexoNuvraTask::cancel() {
  {
    // The flag changes under the mutex so that sleepFor() can't test it, find it clear and then
    // miss the wake-up before it starts to wait.
    std::lock_guard lock(mutex_);
    flag_->store(true);
  }
  woken_.notify_all();
}

void WexoNuvraTask::sleepFor(double seconds) {
  // Written as a negation so that NaN returns at once as well as zero and negative values.
  if (!(seconds > 0)) return;
  std::unique_lock lock(mutex_);
  // The predicate ignores wake-ups without a cancel and ends the wait at once if the task was
  // cancelled beforehand. The caller isn't told which happened, so loops test isCancelled()
  // afterwards.
  woken_.wait_for(lock, std::chrono::duration<double>(seconds), [&] { return flag_->load(); });
}

// ---- client

WexoNuvraClient::WexoNuvraClient(platform::UserDefaults& defaults, std::shared_ptr<utilities::SecretStore> secrets,
                                 platform::HttpSession& http)
    : WexoNuvraClient(defaults, std::move(secrets), http, Timing{}) {}

WexoNuvraClient::WexoNuvraClient(platform::UserDefaults& defaults, std::shared_ptr<utilities::SecretStore> secrets,
                                 platform::HttpSession& http, Timing timing)
    : defaults_(defaults), secrets_(std::move(secrets)), http_(http), timing_(timing) {
  email_ = defaultsString("WexoNuvraEmail");
}

WexoNuvraClient& WexoNuvraClient::shared() {
  // Created on first use and deliberately not deleted, so no destructor runs at exit while other
  // code may still hold the reference.
  static WexoNuvraClient* client =
      new WexoNuvraClient(platform::UserDefaults::shared(), utilities::SecretStore::shared(),
                          platform::HttpSession::shared());
  return *client;
}

std::uint64_t WexoNuvraClient::addObserver(std::function<void()> observer) {
  // The id given out is the key just used; the counter moves on afterwards, so ids are not reused
  // after a removal.
  observers_[nextObserver_] = std::move(observer);
  return nextObserver_++;
}

void WexoNuvraClient::removeObserver(std::uint64_t id) { observers_.erase(id); }

void WexoNuvraClient::changed() {
  // Runs over a copy of the map, so an observer may add or remove observers while being called.
  // One removed during the round is still called in that round if its turn had not come.
  for (auto& [id, observer] : std::map<std::uint64_t, std::function<void()>>(observers_)) observer();
}

void WexoNuvraClient::setLastError(std::optional<std::string> text) {
  lastError_ = std::move(text);
  changed();
}

std::optional<std::string> WexoNuvraClient::defaultsString(const char* key) const {
  // Stored text is trimmed on every read, so a pasted address with a trailing line break works and
  // a blank one counts as missing.
  std::string value = trimmed(defaults_.get_string(key, ""));
  if (value.empty()) return std::nullopt;
  return value;
}

std::optional<std::string> WexoNuvraClient::baseURL() const {
  const std::optional<std::string> value = defaultsString("WexoNuvraServerURL");
  // An address that is set but not usable is reported just like one that is not set.
  if (!value || !usableAddress(*value)) return std::nullopt;
  return value;
}

// The identity and token services' addresses, with the key as the query.
std::optional<std::string> WexoNuvraClient::serviceURL(const char* key, const std::string& path) const {
  const std::optional<std::string> base = defaultsString(key);
  const std::optional<std::string> apiKey = defaultsString("WexoNuvraWebAPIKey");
  if (!base || !apiKey || !usableAddress(*base)) return std::nullopt;
  std::string root = *base;
  while (!root.empty() && root.back() == '/') root.pop_back();
  return root + path + "?key=" + percentEncodeStrict(*apiKey);
}

bool WexoNuvraClient::isConfigured() const {
  // The path "/x" is never requested; the calls only test that each address is usable and that a
  // key exists.
  return baseURL() && defaultsString("WexoNuvraWebAPIKey") && serviceURL("WexoNuvraIdentityURL", "/x") &&
         serviceURL("WexoNuvraTokenURL", "/x");
}

platform::HttpReach WexoNuvraClient::serverAddressReach(const std::string& url) const {
  // Without a usable server address the comparison is made against an empty base.
  const std::optional<std::string> base = baseURL();
  return platform::supplied_url_reach(url, base.value_or(""));
}

std::string WexoNuvraClient::resolve(const std::string& path) const {
  const std::optional<std::string> base = baseURL();
  if (!base) throw WexoNuvraError::notConfigured();
  // A path from the root replaces whatever path the base address has.
  const std::size_t scheme = base->find("://");
  const std::size_t slash = base->find_first_of("/?#", scheme == std::string::npos ? 0 : scheme + 3);
  const std::string origin = slash == std::string::npos ? *base : base->substr(0, slash);
  // A path without a leading slash would run into the host name, so it is refused.
  if (path.empty() || path.front() != '/') throw WexoNuvraError::notConfigured();
  return origin + path;
}

// ---- transfer

WexoNuvraClient::Reply WexoNuvraClient::exchange(WexoNuvraTask& task, const Request& request,
                                                 std::function<bool(std::string_view)> sink) {
  platform::HttpRequest q;
  q.sink = std::move(sink);
  q.method = request.method;
  q.url = request.url;
  q.headers = request.headers;
  // The first body present wins, in this order: stream, shared bytes, own text. With none of them
  // the request goes out empty.
  if (request.bodyStream) {
    q.body_stream = request.bodyStream;
  } else if (request.sharedBody) {
    q.shared_body = request.sharedBody;
  } else if (request.body) {
    q.body = *request.body;
  }
  const double total = seconds(request.timeout);
  // Rounded to milliseconds but kept at 1 or more, so a tiny timeout doesn't turn into zero: 1.5 s
  // gives 1500.
  q.timeout = std::chrono::milliseconds(std::max<long long>(1, std::llround(total * 1000)));
  // The limit for a stalled transfer is the shorter of the total and the idle timeout, rounded up
  // to whole seconds: a total of 2.3 s with an idle limit of 30 s gives 3 s.
  q.stall_timeout = std::chrono::seconds(std::max<long long>(1, std::llround(std::ceil(std::min(total,
                                                                                    seconds(timing_.idleTimeout))))));
  q.max_response_bytes = request.maxBytes;
  // The HTTP session shares the task's own flag, so a cancel from another thread reaches a
  // transfer already under way.
  q.cancel = task.flag();
  q.reach = request.reach;
  std::promise<platform::HttpResponse> promise;
  std::future<platform::HttpResponse> future = promise.get_future();
  // The callback refers to the local promise, so this function must not leave before the answer
  // has arrived. That is why the loop below keeps waiting even after a cancel.
  http_.start(std::move(q), [&promise](platform::HttpResponse response) { promise.set_value(std::move(response)); });
  bool woke = false;
  // Looks for a cancel every 20 ms and wakes the session once, so that it notices the flag without
  // waiting for network activity.
  while (future.wait_for(std::chrono::milliseconds(20)) != std::future_status::ready) {
    if (task.isCancelled() && !woke) {
      http_.wake();
      woke = true;
    }
  }
  platform::HttpResponse response = future.get();
  // The special outcomes are sorted out before the general transport error, because send() treats
  // each differently: only the general one is worth another try. The lines for a refused address
  // and an oversized answer rely on transport_error being set as well.
  if (response.cancelled) throw WexoNuvraError::cancelled();
  if (response.address_refused)
    throw WexoNuvraError::api(0, "invalid_argument", "the address is not one Korvi may reach: " + *response.transport_error);
  if (response.too_large) throw AnswerTooLarge(*response.transport_error);
  if (response.transport_error) throw std::runtime_error(*response.transport_error);
  return {response.status, std::move(response.body)};
}

std::string WexoNuvraClient::send(WexoNuvraTask& task, const Request& request, const std::string& label, bool quiet,
                                  int attempts, Transfer transfer, WexoNuvraDownload* received) {
  // Zero or negative attempts still mean one try.
  const int tries = std::max(1, attempts);
  std::string lastTransport;
  for (int i = 0; i < tries; ++i) {
    if (task.isCancelled()) throw WexoNuvraError::cancelled();
    // The wait doubles with each try up to the cap: 1, 2, 4 and so on. With three tries only the
    // waits of 1 and 2 are used, since the last failure ends the loop.
    const double delay = std::min(std::pow(2.0, i), timing_.retryCap);
    const std::string delayText = std::to_string(static_cast<long long>(delay));
    const auto start = std::chrono::steady_clock::now();
    Reply reply;
    // Declared outside the try block because the log line below asks whether there was one. It is
    // new in each round, so a retry doesn't append to the bytes of a broken transfer.
    std::optional<DownloadFile> file;
    try {
      // An upload without a body sends zero bytes, which exchange() does
      // for any request without one.
      if (transfer == Transfer::download) {
        file.emplace();
        reply = exchange(task, request, file->sink());
        // Must come after the exchange, when no more pieces can arrive, as it closes the file the
        // sink writes to.
        file->finish(reply.status, &reply.body, received);
      } else {
        reply = exchange(task, request);
      }
    } catch (const WexoNuvraError&) {
      // A cancel or a refused address would end the same way on another try, so it goes straight
      // to the caller.
      throw;
    } catch (const AnswerTooLarge& failure) {
      // This handler has to stand ahead of the general one: the type derives from
      // std::runtime_error and would otherwise be caught there and retried.
      warnLine(label + " gave up: " + failure.what());
      throw WexoNuvraError::transport("Nuvra sent an answer larger than " + platform::format_byte_count(request.maxBytes) +
                                      ", the most Korvi takes for this request.");
    } catch (const std::exception& failure) {
      lastTransport = failure.what();
      if (i < tries - 1) {
        warnLine(label + " transport failure; retry " + std::to_string(i + 1) + "/" + std::to_string(tries - 1) +
                 " in " + delayText + " s");
        // A cancel cuts the sleep short, and the test at the top of the loop then throws.
        task.sleepFor(seconds(delay));
        continue;
      }
      warnLine(label + " gave up: " + lastTransport);
      throw WexoNuvraError::transport("Nuvra could not be reached: " + lastTransport);
    }
    const long status = reply.status;
    if (status >= 200 && status <= 299) {
      if (!quiet) {
        const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
        // For a stored download the size comes from the received file, because its bytes went
        // there and not into the reply's body.
        debugLine((request.method.empty() ? std::string("?") : request.method) + " " + label + " → " +
                  std::to_string(status) + ", " +
                  std::to_string(file && received ? received->size() : reply.body.size()) + " B in " +
                  std::to_string(ms.count()) + " ms");
      }
      // The move is needed since a member of a local is not moved by a plain return; without it
      // the whole body would be copied.
      return std::move(reply.body);
    }
    std::optional<WexoNvrErrorEnvelope> envelope;
    if (std::optional<nlohmann::json> json = parseNuvraJSON(reply.body)) envelope = WexoNvrErrorEnvelope::fromJSON(*json);
    // Without an error code from the server the status stands in for it, such as "http_503".
    const std::string code = envelope && envelope->error.code ? *envelope->error.code : "http_" + std::to_string(status);
    const std::string message =
        envelope && envelope->error.message ? *envelope->error.message : preview400(reply.body);
    // Recognised by the start of the message, whatever the failing status, and thrown before the
    // retry test below. The short waits here are not meant for a boot; submitJob() and
    // submitAndFollowJob() deal with it.
    if (message.starts_with("GPU starting")) {
      debugLine(label + " → GPU starting");
      throw WexoNuvraError::gpuStarting(message);
    }
    // Only server-side failures are tried again; a 4xx answer is final on the first try.
    if (status >= 500 && i < tries - 1) {
      warnLine(label + " → " + std::to_string(status) + " " + code + "; retry " + std::to_string(i + 1) + "/" +
               std::to_string(tries - 1) + " in " + delayText + " s");
      task.sleepFor(seconds(delay));
      continue;
    }
    warnLine(label + " → " + std::to_string(status) + " " + code + ": " + message);
    throw WexoNuvraError::api(status, code, message);
  }
  throw WexoNuvraError::cancelled();  // not reached: the loop returns or throws
}

// Does not return normally: the reason and the start of the body go to the log, while the caller
// gets an error naming only the type.
void WexoNuvraClient::decodeFailed(const char* why, std::string_view body, const std::string& label,
                                   const char* type) const {
  warnLine(label + " decode failed: " + why + " — " + preview400(body));
  throw WexoNuvraError::decoding(type);
}

// Building the request can itself use the network, since the token may have to be refreshed first,
// and it can throw before anything is sent to path.
WexoNuvraClient::Request WexoNuvraClient::jsonRequest(WexoNuvraTask& task, const char* method,
                                                      const std::string& path, std::optional<double> timeout) {
  Request request;
  request.method = method;
  // Resolved ahead of the token, so a missing server address fails without a token request.
  request.url = resolve(path);
  request.timeout = timeout.value_or(timing_.requestTimeout);
  request.headers.emplace_back("Accept", "application/json");
  request.headers.emplace_back("Authorization", "Bearer " + validIdToken(task));
  return request;
}

// ---- session

// One try at the identity or token service; no retries, as the session's
// callers decide what a failure means.
WexoNuvraClient::Reply WexoNuvraClient::identityExchange(WexoNuvraTask& task, const Request& request) {
  // Turns other exceptions, an oversized answer included, into a transport error, so the session
  // code needs to catch only WexoNuvraError.
  try {
    return exchange(task, request);
  } catch (const WexoNuvraError&) {
    throw;
  } catch (const std::exception& failure) {
    throw WexoNuvraError::transport("Nuvra could not be reached: " + std::string(failure.what()));
  }
}

void WexoNuvraClient::keychainWrite(const std::optional<std::string>& value, const std::string& account) {
  // The old entry goes first, so a null or empty value simply deletes it. If the new write is then
  // refused, the session lives on in memory only.
  secrets_->remove(kSecretService, account);
  if (!value || value->empty()) return;
  if (!secrets_->write(kSecretService, account, *value, "Korvi Nuvra " + account))
    warnLine("keychain write refused (the secret store did not keep it)");
}

std::optional<std::string> WexoNuvraClient::keychainRead(const std::string& account) {
  std::optional<std::string> value = secrets_->read(kSecretService, account);
  // Bytes that are not valid UTF-8 are treated as no saved value.
  if (!value || !platform::is_valid_utf8(*value)) return std::nullopt;
  return value;
}

void WexoNuvraClient::loadRefreshToken() {
  if (refreshTokenLoaded_) return;
  // Set before reading and even when nothing is found, so the secret store is asked only once
  // until the session changes.
  refreshTokenLoaded_ = true;
  refreshTokenStorage_ = keychainRead(kRefreshAccount);
}

// Digs out error.message from the answer. A missing level, a wrong type or an empty text gives
// none, and the caller supplies its own wording.
std::optional<std::string> WexoNuvraClient::identityErrorMessage(std::string_view body) {
  std::optional<nlohmann::json> json = parseNuvraJSON(body);
  if (!json || !json->is_object() || json->empty()) return std::nullopt;
  auto error = json->find("error");
  if (error == json->end() || !error->is_object() || error->empty()) return std::nullopt;
  auto message = error->find("message");
  if (message == error->end() || !message->is_string() || message->get<std::string>().empty()) return std::nullopt;
  return message->get<std::string>();
}

// Joins the document's serial, the change counters, size, mode and bit depth into one text; a
// change in one of them makes ensureUploadedAsset() skip the cached asset. Serial 5, epochs 2 and
// 9, 800 by 600, mode 1 and 8 bits give "5/2/9/800x600/1/8".
std::string WexoNuvraClient::pictureSignature(const skiabridge::RasterSession& model) {
  const photodoc::DivuzDocument* doc = model.divuzDocument();
  return std::to_string(doc ? doc->serial : 0) + "/" + std::to_string(model.structureEpoch()) + "/" +
         std::to_string(model.pixelContentEpoch()) + "/" + std::to_string(model.cols()) + "x" +
         std::to_string(model.rows()) + "/" + std::to_string(model.mode()) + "/" + std::to_string(model.files().bitDepth());
}

void WexoNuvraClient::clearSession() {
  idToken_.reset();
  // Marked as loaded with nothing in it, so that loadRefreshToken() doesn't bring back the entry
  // which is deleted only at the end.
  refreshTokenLoaded_ = true;
  refreshTokenStorage_.reset();
  // The earliest possible time fails every later test for a token that is still good.
  tokenExpiry_ = std::chrono::system_clock::time_point::min();
  uid_.reset();
  changed();
  secrets_->remove(kSecretService, kRefreshAccount);
}

void WexoNuvraClient::restoreSessionIfNeeded(WexoNuvraTask& task) {
  // Runs at most once, unless startTemporaryId() fails and clears the mark, and not at all when a
  // user id is already known.
  if (restoreTried_ || uid_ || !isConfigured()) return;
  restoreTried_ = true;
  loadRefreshToken();
  if (refreshTokenStorage_) {
    try {
      // Called for its effect: it trades the saved refresh token for a new id token and sets uid_.
      // It throws if that can't be done.
      validIdToken(task);
      debugLine("session restored (uid " + uid_.value_or("?") + ")");
      // Handles its own errors, so a failed profile request doesn't undo the restored session.
      refreshMe(task);
      return;
    } catch (const WexoNuvraError& failure) {
      clearSession();
      warnLine("session restore failed: " + failure.description() + " — starting a new temporary id");
    }
  }
  startTemporaryId(task);
}

// Signs up without an account and stores the resulting session. Failures are not thrown but end up
// in lastError_, so a caller learns the outcome from idToken_.
void WexoNuvraClient::startTemporaryId(WexoNuvraTask& task) {
  if (!isConfigured()) {
    setLastError(WexoNuvraError::notConfigured().description());
    return;
  }
  // Raised before the first request and lowered on both ways out, with observers told each time.
  busy_ = true;
  lastError_.reset();
  changed();
  try {
    const std::optional<std::string> url = serviceURL("WexoNuvraIdentityURL", "/v1/accounts:signUp");
    if (!url) throw WexoNuvraError::notConfigured();
    Request request;
    request.method = "POST";
    request.url = *url;
    request.timeout = timing_.requestTimeout;
    request.headers.emplace_back("Content-Type", "application/json");
    request.body = R"({"returnSecureToken":true})";
    const Reply reply = identityExchange(task, request);
    if (reply.status != 200) {
      throw WexoNuvraError::api(reply.status, "unauthenticated",
                                identityErrorMessage(reply.body).value_or("temporary id refused"));
    }
    const WexoNvrSignInResponse signIn = decode<WexoNvrSignInResponse>(reply.body, "/v1/accounts:signUp");
    // The token, its expiry and the user id must all be in place before refreshMe() and
    // refreshGPU(), whose requests ask validIdToken() for them.
    idToken_ = signIn.idToken;
    refreshTokenLoaded_ = true;
    refreshTokenStorage_ = signIn.refreshToken;
    tokenExpiry_ = std::chrono::system_clock::now() +
                   std::chrono::duration_cast<std::chrono::system_clock::duration>(
                       std::chrono::duration<double>(expirySeconds(signIn.expiresIn)));
    keychainWrite(signIn.refreshToken, kRefreshAccount);
    uid_ = signIn.localId;
    changed();
    debugLine("temporary id created (uid " + signIn.localId + ")");
    refreshMe(task);
    refreshGPU(task);
    busy_ = false;
    changed();
  } catch (const WexoNuvraError& failure) {
    lastError_ = failure.description();
    // Lets a later restoreSessionIfNeeded() try again, for example once the network is back.
    restoreTried_ = false;
    warnLine("temporary id failed: " + failure.description());
    busy_ = false;
    changed();
  }
}

// Gives the token in memory while it lasts, else trades the refresh token for a new one. Where the
// service refuses that token, it falls back to a new temporary id, so the user id may differ after
// the call.
std::string WexoNuvraClient::validIdToken(WexoNuvraTask& task) {
  const auto now = std::chrono::system_clock::now();
  // The 60 seconds of margin keep a token from running out on its way: one with 45 seconds left is
  // already renewed.
  if (idToken_ && tokenExpiry_ > now + std::chrono::seconds(60)) return *idToken_;
  if (!isConfigured()) throw WexoNuvraError::notConfigured();
  loadRefreshToken();
  if (!refreshTokenStorage_) throw WexoNuvraError::notSignedIn();
  const std::optional<std::string> url = serviceURL("WexoNuvraTokenURL", "/v1/token");
  if (!url) throw WexoNuvraError::notConfigured();
  Request request;
  request.method = "POST";
  request.url = *url;
  request.timeout = timing_.requestTimeout;
  request.headers.emplace_back("Content-Type", "application/x-www-form-urlencoded");
  // The body is a form, so the token is percent-encoded; a raw "+" or "&" in it would be read as a
  // space or a new field.
  request.body = "grant_type=refresh_token&refresh_token=" + percentEncodeStrict(*refreshTokenStorage_);
  const Reply reply = identityExchange(task, request);
  if (reply.status != 200) {
    // The service refused the saved session: it is forgotten, so that the
    // next restore signs up anew instead of failing for the whole launch.
    if (reply.status == 400 || reply.status == 401 || reply.status == 403) {
      clearSession();
      warnLine("the saved session was refused — starting a new temporary id");
      startTemporaryId(task);
      // startTemporaryId() doesn't throw on failure, and clearSession() emptied the token before
      // it, so a token here means that the sign-up worked.
      if (idToken_) return *idToken_;
    }
    // Reached for other statuses too, such as 500; those leave the saved session in place for a
    // later try.
    throw WexoNuvraError::api(reply.status, "unauthenticated", "The saved Nuvra session has expired — sign in again.");
  }
  const WexoNvrRefreshResponse refreshed = decode<WexoNvrRefreshResponse>(reply.body, "/v1/token");
  const std::optional<std::string> knownUid = uid_;
  const std::optional<std::string> knownEmail = email_;
  idToken_ = refreshed.id_token;
  refreshTokenLoaded_ = true;
  refreshTokenStorage_ = refreshed.refresh_token;
  tokenExpiry_ = std::chrono::system_clock::now() + std::chrono::duration_cast<std::chrono::system_clock::duration>(
                                                         std::chrono::duration<double>(expirySeconds(refreshed.expires_in)));
  // The answer brings a refresh token of its own, which replaces the stored one for the next
  // launch.
  keychainWrite(refreshed.refresh_token, kRefreshAccount);
  // A user id already known is kept; the answer's id counts only when there was none, as on the
  // first refresh after a launch.
  uid_ = knownUid ? knownUid : std::optional<std::string>(refreshed.user_id);
  if (knownEmail && !knownEmail->empty()) {
    email_ = knownEmail;
    defaults_.set("WexoNuvraEmail", *knownEmail);
  }
  changed();
  return refreshed.id_token;
}

std::optional<WexoNvrMe> WexoNuvraClient::refreshMe(WexoNuvraTask& task) {
  // With neither a user id nor a saved token a request could not be authorised, so none is made
  // and no error is shown.
  if (!uid_) {
    loadRefreshToken();
    if (!refreshTokenStorage_) return std::nullopt;
  }
  try {
    WexoNvrMe record = getJSON<WexoNvrMe>(task, "/v1/me", "/v1/me", false);
    me_ = record;
    // The server's values replace the known ones only when they are present and not empty.
    if (record.email && !record.email->empty()) email_ = record.email;
    if (record.uid && !record.uid->empty()) uid_ = record.uid;
    changed();
    return record;
  } catch (const WexoNuvraError& failure) {
    setLastError(failure.description());
    return std::nullopt;
  }
}

// A background question: a failure leaves the last known state in gpu_ and is not reported to
// observers, unlike in refreshMe().
std::optional<WexoNvrGpuStatus> WexoNuvraClient::refreshGPU(WexoNuvraTask& task) {
  if (!uid_) {
    loadRefreshToken();
    if (!refreshTokenStorage_) return std::nullopt;
  }
  try {
    WexoNvrGpuStatus record = getJSON<WexoNvrGpuStatus>(task, "/v1/gpu", "/v1/gpu", true);
    gpu_ = record;
    changed();
    return record;
  } catch (const WexoNuvraError&) {
    return std::nullopt;
  }
}

// Polls until the GPU reports ready, the time is up or the task is cancelled. The state already in
// gpu_ is tested first, so a known ready state returns without a request.
bool WexoNuvraClient::waitForGPUReady(WexoNuvraTask& task, double timeout) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds(timeout));
  const auto ready = [&] { return gpu_ && gpu_->state == "ready"; };
  for (;;) {
    // At the deadline the last state still decides, so an answer that came in during the final
    // round is not lost.
    if (std::chrono::steady_clock::now() >= deadline) return ready();
    if (ready()) return true;
    task.sleepFor(seconds(timing_.gpuPoll));
    // Tested right after the sleep, which a cancel cuts short, so that no further request goes
    // out.
    if (task.isCancelled()) return false;
    refreshGPU(task);
  }
}

WexoNvrEnginesResponse WexoNuvraClient::engines(WexoNuvraTask& task) {
  return getJSON<WexoNvrEnginesResponse>(task, "/v1/engines", "/v1/engines", false);
}

// ---- assets

std::vector<std::string> WexoNuvraClient::readyAssets() const {
  const nlohmann::json value = defaults_.get_json(kReadyAssetsKey);
  std::vector<std::string> out;
  if (!value.is_array()) return out;
  for (const nlohmann::json& e : value) {
    // One entry that is not text makes the whole list count as empty; the assets are then simply
    // asked about again.
    if (!e.is_string()) return {};
    out.push_back(e.get<std::string>());
  }
  return out;
}

void WexoNuvraClient::markAssetReady(const std::string& id) {
  std::vector<std::string> list = readyAssets();
  // Removing the id first keeps it from appearing twice: marking a in the list b, a gives a, b.
  std::erase(list, id);
  list.insert(list.begin(), id);
  if (list.size() > kReadyAssetsLimit) list.resize(kReadyAssetsLimit);
  defaults_.set(kReadyAssetsKey, list);
}

// Returns an asset id the server has ready for the present picture. The steps are the cache, then
// encoding and hashing, then creating the asset, uploading if asked, and waiting; a failure at one
// of them throws and leaves the cache as it was.
std::string WexoNuvraClient::ensureUploadedAsset(WexoNuvraTask& task, skiabridge::RasterSession& model,
                                                 const std::optional<std::string>& suggestedName) {
  if (!model.hasDocument()) throw WexoNuvraError::document("Open a picture first.");
  // Taken before the picture is encoded, and stored with the asset id at the end.
  const std::string signature = pictureSignature(model);
  const auto isReady = [&](const std::string& id) {
    const std::vector<std::string> list = readyAssets();
    return std::find(list.begin(), list.end(), id) != list.end();
  };
  // The cache is keyed by the session's address, so the signature has to match as well. The id
  // must also still be in the saved list, which drops old entries beyond its limit.
  if (auto it = assetCache_.find(&model); it != assetCache_.end() && it->second.signature == signature &&
                                          isReady(it->second.assetId)) {
    return it->second.assetId;
  }
  WexoNuvraDocument::Upload prepared = WexoNuvraDocument::prepareUpload(model, suggestedName);
  // The encoded picture is held once, from the digest to the last byte sent.
  const auto data = std::make_shared<const std::string>(std::move(prepared.data));
  const WexoNuvraDocument::Upload& upload = prepared;
  std::string digest;
  // The digest runs off this thread; the wait never depends on a free worker.
  platform::PoolTask hashing([&] { digest = utilities::sha256Hex(*data); });
  // The task writes digest through a reference to this frame, so the value may be read only after
  // this wait.
  hashing.wait();
  WexoNvrCreateAssetRequest body;
  body.sha256 = digest;
  body.filename = upload.filename;
  body.mime = upload.mime;
  body.bytes = static_cast<std::int64_t>(data->size());
  const WexoNvrCreateAssetResponse created =
      postJSON<WexoNvrCreateAssetResponse>(task, "/v1/assets", body, "/v1/assets");
  // No ticket means that the server needs no bytes for this asset, and both the upload and the
  // completion call are skipped.
  if (!created.upload) {
    debugLine("asset already on the server (" + prefix8(created.assetId) + "…)");
  } else {
    uploadToTicket(task, *created.upload, data, upload.mime);
    // Must follow the upload: it tells the server that the bytes are there to be processed.
    Request complete = jsonRequest(task, "POST", completePath(created.assetId), std::nullopt);
    send(task, complete, "/v1/assets/…/complete", false, 3, Transfer::data);
  }
  waitUntilAssetReady(task, created.assetId, timing_.assetWait);
  assetCache_[&model] = CachedAsset{signature, created.assetId};
  markAssetReady(created.assetId);
  return created.assetId;
}

// Copies the bytes into shared storage; callers with large data use the shared form below.
void WexoNuvraClient::uploadToTicket(WexoNuvraTask& task, const WexoNvrUploadTicket& ticket, const std::string& bytes,
                                     const std::string& mime) {
  uploadToTicket(task, ticket, std::make_shared<const std::string>(bytes), mime);
}

void WexoNuvraClient::uploadToTicket(WexoNuvraTask& task, const WexoNvrUploadTicket& ticket,
                                     std::shared_ptr<const std::string> bytes, const std::string& mime) {
  if (!platform::parse_http_url(ticket.url))
    throw WexoNuvraError::api(0, "invalid_argument", "the upload address the server sent is not a URL");
  // The address comes from the server's answer, so how far it may reach is worked out against the
  // configured server address, and an address beyond that is refused before any byte is sent.
  const platform::HttpReach reach = serverAddressReach(ticket.url);
  if (!platform::reaches(ticket.url, reach))
    throw WexoNuvraError::api(0, "invalid_argument", "the upload address the server sent is not a secure address");
  Request request;
  request.reach = reach;
  request.method = ticket.method.value_or("PUT");
  // A method that is empty or holds a space or line break would spoil the request line, so it
  // falls back to PUT.
  if (request.method.empty() || request.method.find_first_of(" \r\n") != std::string::npos) request.method = "PUT";
  request.url = ticket.url;
  request.timeout = timing_.uploadTimeout;
  // The answer to an upload is of little interest, so 1 MiB (1048576 bytes) is the most accepted.
  request.maxBytes = std::size_t(1) << 20;
  bool anyHeader = false;
  if (ticket.headers && !ticket.headers->empty()) {
    for (const auto& [name, value] : *ticket.headers) {
      // Set before the filter below, so a ticket whose headers were all dropped still counts as
      // having given some, and no Content-Type is added.
      anyHeader = true;
      // Headers that would carry or redirect authority are the server's to
      // give only through the address itself.
      if (dropsTicketHeader(name) || value.find_first_of("\r\n") != std::string::npos) continue;
      request.headers.emplace_back(name, value);
    }
  }
  if (!anyHeader) request.headers.emplace_back("Content-Type", mime);
  // Read before the pointer is moved into the request, after which bytes is empty.
  const std::size_t size = bytes->size();
  request.sharedBody = std::move(bytes);
  send(task, request, "signed upload (" + std::to_string(size) + " B)", false, 1, Transfer::upload);
}

// Polls the asset until it is ready, but returns at once when the saved list already names it.
// Throws when the time is up, the task is cancelled or the server reports a failure.
void WexoNuvraClient::waitUntilAssetReady(WexoNuvraTask& task, const std::string& id, double timeout) {
  {
    const std::vector<std::string> list = readyAssets();
    if (std::find(list.begin(), list.end(), id) != list.end()) return;
  }
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds(timeout));
  for (;;) {
    if (std::chrono::steady_clock::now() >= deadline)
      throw WexoNuvraError::transport("Nuvra is still preparing this picture — try again in a moment.");
    if (task.isCancelled()) throw WexoNuvraError::cancelled();
    const WexoNvrAsset asset =
        getJSON<WexoNvrAsset>(task, "/v1/assets/" + percentEncodePathSegment(id), "/v1/assets/" + prefix8(id), true);
    // A missing status or one other than these two means the server is still at work, so the loop
    // goes on.
    if (asset.status && *asset.status == "ready") return;
    if (asset.status && *asset.status == "failed")
      throw WexoNuvraError::api(200, "failed", asset.error.value_or("the picture could not be prepared"));
    task.sleepFor(seconds(timing_.assetPoll));
  }
}

// ---- warm-up and masks

void WexoNuvraClient::warmUp(WexoNuvraTask& task, const std::string& assetId, const std::optional<std::string>& engine) {
  // Warming up is optional: a failure is logged and the caller carries on. The GPU state is
  // fetched only when the request went through.
  try {
    Request request = jsonRequest(task, "POST", warmupPath(assetId), std::nullopt);
    request.headers.emplace_back("Content-Type", "application/json");
    request.body = WexoNvrWarmupRequest{engine}.toJSON().dump();
    send(task, request, "/v1/assets/…/warmup", false, 1, Transfer::data);
  } catch (const WexoNuvraError& failure) {
    warnLine("warmup: " + failure.description());
    return;
  }
  refreshGPU(task);
}

// Builds the text before and after the PNG in a multipart form with two parts, assetId and file.
// The empty line after each part's headers is required, as it separates them from the content.
WexoNuvraClient::MaskForm WexoNuvraClient::maskForm(const std::string& boundary, const std::string& assetId) {
  MaskForm form;
  form.head = "--" + boundary;
  form.head += "\r\nContent-Disposition: form-data; name=\"assetId\"\r\n\r\n";
  form.head += assetId;
  form.head += "\r\n";
  form.head += "--" + boundary;
  form.head += "\r\nContent-Disposition: form-data; name=\"file\"; filename=\"mask.png\"\r\n";
  form.head += "Content-Type: image/png\r\n\r\n";
  // The line break in front belongs to the delimiter and not to the PNG; the two dashes at the end
  // close the form.
  form.tail = "\r\n--" + boundary + "--\r\n";
  return form;
}

namespace {

// The mask form as the transfer reads it: its text around the PNG's bytes,
// which it shares with the caller instead of copying them into one body.
class MaskFormBody final : public platform::HttpBodyStream {
 public:
  MaskFormBody(WexoNuvraClient::MaskForm form, std::shared_ptr<const std::vector<std::uint8_t>> png)
      : form_(std::move(form)), png_(std::move(png)) {}
  // Must equal the total that read() hands out, or the announced length would not match the body.
  std::uint64_t size() const override { return form_.head.size() + png_->size() + form_.tail.size(); }
  // Goes back to the first byte, which a repeated send of the same request needs.
  void restart() override { at_ = 0; }
  // Copies the next bytes across the borders of the three pieces. With a head of 100, a PNG of
  // 1000, a tail of 20 and a buffer of 512, the calls give 512 (100 and 412), 512, 96 (76 and 20)
  // and then 0.
  std::size_t read(char* buffer, std::size_t capacity) override {
    const std::string_view pieces[] = {form_.head,
                                       {reinterpret_cast<const char*>(png_->data()), png_->size()},
                                       form_.tail};
    std::size_t given = 0, start = 0;
    for (const std::string_view piece : pieces) {
      if (given == capacity) break;
      // Pieces that end at or before the current position are already sent and are skipped; start
      // is the offset at which the piece begins in the whole form.
      if (at_ < start + piece.size()) {
        // Takes the smaller of the room left in the buffer and the bytes left in this piece.
        const std::size_t n = std::min(capacity - given, start + piece.size() - at_);
        std::copy_n(piece.data() + (at_ - start), n, buffer + given);
        given += n;
        at_ += n;
      }
      start += piece.size();
    }
    return given;
  }

 private:
  WexoNuvraClient::MaskForm form_;
  std::shared_ptr<const std::vector<std::uint8_t>> png_;
  std::size_t at_ = 0;
};

}  // namespace

WexoNvrMaskResponse WexoNuvraClient::uploadSelectionMask(WexoNuvraTask& task, skiabridge::RasterSession& model,
                                                         const std::string& assetId) {
  std::optional<std::vector<std::uint8_t>> png = WexoNuvraDocument::selectionMaskPNG(model);
  // No PNG means there is no selection to send, which becomes a message for the user.
  if (!png) throw WexoNuvraError::document("Select the part of the picture to work on first.");
  return uploadMask(task, assetId, std::make_shared<const std::vector<std::uint8_t>>(std::move(*png)));
}

WexoNvrMaskResponse WexoNuvraClient::uploadMask(WexoNuvraTask& task, const std::string& assetId,
                                                const std::string& png) {
  return uploadMask(task, assetId, std::make_shared<const std::vector<std::uint8_t>>(png.begin(), png.end()));
}

WexoNvrMaskResponse WexoNuvraClient::uploadMask(WexoNuvraTask& task, const std::string& assetId,
                                                std::shared_ptr<const std::vector<std::uint8_t>> png) {
  // The random part makes it practically impossible for the boundary to occur inside the PNG's
  // bytes, where it would end the part early.
  const std::string boundary = "korvi-nvr-" + platform::random_uuid_text();
  Request request = jsonRequest(task, "POST", "/v1/masks", std::nullopt);
  request.headers.emplace_back("Content-Type", "multipart/form-data; boundary=" + boundary);
  // Read first, because png is moved into the body stream on the next line.
  const std::size_t size = png->size();
  request.bodyStream = std::make_shared<MaskFormBody>(maskForm(boundary, assetId), std::move(png));
  const std::string reply =
      send(task, request, "/v1/masks (" + std::to_string(size) + " B)", false, 3, Transfer::data);
  return decode<WexoNvrMaskResponse>(reply, "/v1/masks");
}

WexoNvrMask WexoNuvraClient::fetchMask(WexoNuvraTask& task, const std::string& maskId) {
  return getJSON<WexoNvrMask>(task, "/v1/masks/" + percentEncodePathSegment(maskId), "/v1/masks/" + prefix8(maskId),
                              false);
}

// ---- jobs

WexoNvrJob WexoNuvraClient::submitAndFollowJob(WexoNuvraTask& task, const WexoNvrJobRequest& request,
                                               const JobUpdate& onUpdate) {
  // The request is kept for one repeat. The loop runs at most twice: a GPU that is still starting,
  // seen at submission or while following, leads to a wait and a second round in which
  // retryAllowed is false.
  const WexoNvrJobRequest kept = request;
  WexoNvrJobRequest current = request;
  bool retryAllowed = true;
  for (;;) {
    WexoNvrJob job = submitJob(task, current);
    if (onUpdate) onUpdate(job);
    std::optional<std::string> gpuMessage = job.gpuStartingMessage();
    if (gpuMessage && retryAllowed) {
      debugLine(*gpuMessage + " — waiting for the boot, then one retry");
    } else if (job.isFinal()) {
      // Some jobs are finished in the first answer; these skip the polling.
      return WexoNuvraDocument::checkFinishedNuvraJob(job);
    } else {
      try {
        job = followJob(task, job.followId(), onUpdate);
      } catch (const WexoNuvraError& failure) {
        // A job given up for lack of progress is stopped on the server too.
        if (failure.kind() == WexoNuvraError::Kind::transport && failure.message() == "Nuvra did not finish the job in time.")
          cancelJob(job.followId());
        throw;
      }
      // Asked again because job now holds the last record followed, and the GPU message may have
      // turned up only there.
      gpuMessage = job.gpuStartingMessage();
      if (!(gpuMessage && retryAllowed)) return WexoNuvraDocument::checkFinishedNuvraJob(job);
    }
    // gpuMessage has a value on both paths that lead here, so reading it is valid.
    if (!waitForGPUReady(task, timing_.gpuWait)) throw WexoNuvraError::gpuStarting(*gpuMessage);
    current = kept;
    // The repeat needs a key of its own; under the old one the server could take it for the
    // submission that already failed.
    current.idempotencyKey = platform::random_uuid_text();
    retryAllowed = false;
  }
}

// Turns the "GPU starting" error into a failed job with the same message, so submitAndFollowJob()
// handles it like a job that failed for that reason later. Other errors pass through.
WexoNvrJob WexoNuvraClient::submitJob(WexoNuvraTask& task, const WexoNvrJobRequest& request) {
  try {
    WexoNvrJob job = postJSON<WexoNvrJob>(task, "/v1/jobs", request, "/v1/jobs " + request.type);
    debugLine("job " + request.type + " → " + job.status.value_or("?") + " " + job.followId());
    return job;
  } catch (const WexoNuvraError& failure) {
    if (failure.kind() != WexoNuvraError::Kind::gpuStarting) throw;
    WexoNvrJob job;
    job.status = "failed";
    job.error = WexoNvrErrorBody{"unavailable", failure.message()};
    return job;
  }
}

WexoNvrJob WexoNuvraClient::followJob(WexoNuvraTask& task, const std::string& id, const JobUpdate& onUpdate) {
  // An empty id would make the path below address the job list instead of one job.
  if (id.empty()) throw WexoNuvraError::decoding("a job with no id cannot be followed");
  const auto window = std::chrono::duration<double>(seconds(timing_.jobDeadline));
  // The deadline limits the time without progress and not the whole run, since it is moved on
  // below.
  auto deadline = std::chrono::steady_clock::now() + window;
  std::optional<nlohmann::json> lastSeen;
  for (;;) {
    if (task.isCancelled()) throw WexoNuvraError::cancelled();
    // submitAndFollowJob() compares this exact text to decide whether to cancel the job on the
    // server, so both places have to change together.
    if (std::chrono::steady_clock::now() >= deadline) throw WexoNuvraError::transport("Nuvra did not finish the job in time.");
    // Sleeps before the first question too, as the submission has only just returned a record.
    task.sleepFor(seconds(timing_.jobPoll));
    WexoNvrJob job =
        getJSON<WexoNvrJob>(task, "/v1/jobs/" + percentEncodePathSegment(id), "/v1/jobs/" + prefix8(id), true);
    if (onUpdate) onUpdate(job);
    if (job.isFinal()) return job;
    // A job whose record moves (status, heartbeat, attempt) is progressing:
    // its deadline moves with it.
    nlohmann::json seen = {job.status.value_or(""), job.heartbeatAt.value_or(""), job.attempt.value_or(0),
                           job.worker.value_or("")};
    // The first record only sets the baseline. After that a change in one field is enough: an
    // attempt going from 1 to 2 starts a full new window.
    if (lastSeen && seen != *lastSeen) deadline = std::chrono::steady_clock::now() + window;
    lastSeen = std::move(seen);
  }
}

void WexoNuvraClient::cancelJob(const std::string& id) {
  // Uses a task of its own, because the caller's may already be cancelled and send() would then
  // refuse to start.
  WexoNuvraTask own;
  try {
    Request request = jsonRequest(own, "POST", cancelPath(id), std::nullopt);
    send(own, request, "/v1/jobs/…/cancel", false, 1, Transfer::data);
  } catch (const WexoNuvraError& failure) {
    // Only logged, so that a failed cancel doesn't replace the error the caller is about to
    // rethrow.
    warnLine("cancel " + prefix8(id) + ": " + failure.description());
  }
}

// Fetches a result into a file-backed object. The request carries no Authorization header, so the
// address itself has to grant access.
WexoNuvraDownload WexoNuvraClient::download(WexoNuvraTask& task, const std::string& address,
                                           const std::string& label, std::size_t maxBytes) {
  if (!platform::parse_http_url(address))
    throw WexoNuvraError::api(0, "invalid_argument", "the download address is not a URL");
  // The same test as for upload tickets: the reach follows from the configured server address, and
  // it is passed on in the request as well.
  const platform::HttpReach reach = serverAddressReach(address);
  if (!platform::reaches(address, reach))
    throw WexoNuvraError::api(0, "invalid_argument", "the download address is not a secure address");
  Request request;
  request.reach = reach;
  request.method = "GET";
  request.url = address;
  request.timeout = timing_.downloadTimeout;
  request.maxBytes = maxBytes;
  WexoNuvraDownload received;
  // Each of up to three tries writes a new temporary file; received is filled only by a 2xx
  // answer, and otherwise this call throws.
  send(task, request, "GET " + label, false, 3, Transfer::download, &received);
  return received;
}

}  // namespace brenlow::nuvra
