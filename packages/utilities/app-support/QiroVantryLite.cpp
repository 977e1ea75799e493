/*
 * Keeps a user id and an installation id, stamps events with them and hands these to an upload
 * queue, and sends feedback and data erasure requests. configure() must succeed first: it resolves
 * the ids, builds the queue and the feedback client, and publishes them together under lock_.
 * Events then go from track() or the session methods through record(), which copies the shared
 * state under the lock and enqueues outside it. The analytics flag lives in the key-value store
 * and counts as off when absent. A confirmed erasure replaces the ids and the feedback client.
 */
#include "packages/utilities/app-support/QiroVantryLite.h"

#include <algorithm>
#include <fstream>
#include <future>
#include <thread>

#include "packages/utilities/app-support/vantry_secret_vault.h"
#include "packages/utilities/foundation/build_info.h"
#include "platform/main_queue.h"

namespace utilities {

namespace {

// A value that is too long is dropped, not cut, so no shortened version is ever reported. Exactly
// 50 UTF-16 units still pass.
std::optional<std::string> vantryWithinFifty(std::optional<std::string> value) {
  if (value && vantryUTF16Length(*value) > 50) return std::nullopt;
  return value;
}

// The cast matters because std::tolower is undefined for negative char values. Ids go through here
// before being stored, so one UUID has one spelling.
std::string vantryLowerCased(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

}  // namespace

// Brings the leading numbers to three parts: "12.5" becomes 12.5.0 and "13" becomes 13.0.0. Text
// that does not start with a digit, such as "trixie/sid", gives no version.
std::optional<std::string> vantryDebianVersion(const std::string& text) {
  int parts[3] = {0, 0, 0};
  std::size_t i = 0;
  int count = 0;
  while (count < 3) {
    if (i >= text.size() || !std::isdigit(static_cast<unsigned char>(text[i]))) break;
    int value = 0;
    // The limit keeps the int from overflowing, as no part grows beyond six digits. "1234567"
    // stops at 123456, and since the next character is not a dot, parsing ends there with
    // 123456.0.0.
    while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])) && value < 100000)
      value = value * 10 + (text[i++] - '0');
    parts[count++] = value;
    if (i < text.size() && text[i] == '.') ++i;
    else break;
  }
  if (count == 0) return std::nullopt;
  return std::to_string(parts[0]) + "." + std::to_string(parts[1]) + "." + std::to_string(parts[2]);
}

// Only the bundle id is required, and an empty one throws. The other values are optional, and
// over-long ones are left out.
VantryAppMetadata VantryAppMetadata::make(std::string bundleID, std::optional<std::string> appVersion,
                                          std::optional<std::string> buildNumber,
                                          std::optional<std::string> sdkVersion,
                                          std::optional<std::string> osVersion) {
  if (bundleID.empty())
    throw VantryError(VantryError::Kind::invalidConfiguration, "The host app has no bundle identifier");
  VantryAppMetadata m;
  m.bundleID = std::move(bundleID);
  m.appVersion = vantryWithinFifty(std::move(appVersion));
  m.buildNumber = vantryWithinFifty(std::move(buildNumber));
  m.sdkVersion = vantryWithinFifty(std::move(sdkVersion));
  m.osVersion = vantryWithinFifty(std::move(osVersion));
  return m;
}

VantryAppMetadata VantryAppMetadata::current(std::string sdkVersion) {
  // Treats an empty build value like a missing one. For the bundle id this becomes an empty string
  // below, which makes make() throw.
  auto text = [](std::string_view key) -> std::optional<std::string> {
    auto value = build_info_value(key);
    if (!value || value->empty()) return std::nullopt;
    return std::string(*value);
  };
  std::optional<std::string> os;
  // A file that is missing or starts with no number just leaves the OS version unset.
  std::ifstream in("/etc/debian_version");
  std::string line;
  if (in && std::getline(in, line)) os = vantryDebianVersion(line);
  return make(text("CFBundleIdentifier").value_or(""), text("CFBundleShortVersionString"),
              text("CFBundleVersion"), std::move(sdkVersion), std::move(os));
}

QiroVantryLite::QiroVantryLite(Collaborators collaborators)
    : c_(std::move(collaborators)), log_(std::make_shared<VantryLog>()) {
  // The collaborators tested here may be left empty by the caller. The key-value store, transport,
  // metadata provider and storage factories get no fallback and are used without a test, so they
  // have to be supplied.
  if (!c_.uuid) c_.uuid = vantryNewUUID;
  if (!c_.clock) c_.clock = std::make_shared<VantryClock>();
  if (!c_.identityVault) c_.identityVault = std::make_shared<NoVantryIdentityVault>();
  if (!c_.isAppForeground) c_.isAppForeground = [] { return true; };
  if (!c_.sleep) c_.sleep = [](double s) { std::this_thread::sleep_for(std::chrono::duration<double>(s)); };
}

QiroVantryLite::~QiroVantryLite() = default;

bool QiroVantryLite::isConfigured() const {
  std::lock_guard lock(lock_);
  return configuration_.has_value();
}

// A malformed stored id counts as absent, so the callers move on to their next source.
std::optional<std::string> QiroVantryLite::usable(const std::optional<std::string>& text) const {
  if (!text || !isVersion4UUID(*text)) return std::nullopt;
  return vantryLowerCased(*text);
}

// Sources are tried in order: the caller's id, the vault, the key-value store, then a new UUID. A
// caller's id that is not a v4 UUID throws and does not fall through to the stored ones.
std::string QiroVantryLite::resolveUserID(std::optional<std::string> given) {
  VantryKeyValueStore& kv = *c_.keyValueStore;
  std::string id;
  if (given) {
    if (!isVersion4UUID(*given))
      throw VantryError(VantryError::Kind::invalidConfiguration, "userID must be a UUID v4");
    id = vantryLowerCased(*given);
  } else if (auto kept = usable(c_.identityVault->keychainString(kUserIDKey))) {
    id = *kept;
  } else if (auto stored = usable(kv.string(kUserIDKey))) {
    id = *stored;
  } else {
    id = vantryLowerCased(c_.uuid());
  }
  // Written back to both places whatever the source, so a copy lost or damaged in one is restored
  // from the other.
  c_.identityVault->setKeychainString(id, kUserIDKey);
  kv.setString(kUserIDKey, id);
  return id;
}

// The storage record is written first. If that throws, the vault and the key-value store still
// hold the old id and the caller can go on with it.
std::string QiroVantryLite::regenerateInstallationID(VantryQueueStorage& storage) {
  const std::string id = vantryLowerCased(c_.uuid());
  // The generator can be supplied from outside, so its output is checked before it replaces a
  // stored id.
  if (!isVersion4UUID(id)) throw VantryError(VantryError::Kind::persistenceFailed);
  storage.save(vantryEncode({{"installation_id", id}, {"version", 1}}));
  c_.identityVault->setKeychainString(id, kInstallationIDKey);
  c_.keyValueStore->setString(kInstallationIDKey, id);
  return id;
}

// Tries the vault, then the key-value store, then the storage record, and copies what it finds to
// the first two. A new id is made only when all three have none.
std::string QiroVantryLite::resolveInstallationID(VantryQueueStorage& storage) {
  VantryKeyValueStore& kv = *c_.keyValueStore;
  auto mirror = [&](const std::string& id) {
    c_.identityVault->setKeychainString(id, kInstallationIDKey);
    kv.setString(kInstallationIDKey, id);
    return id;
  };
  if (auto kept = usable(c_.identityVault->keychainString(kInstallationIDKey))) return mirror(*kept);
  if (auto stored = usable(kv.string(kInstallationIDKey))) return mirror(*stored);
  // A record that exists but cannot be understood is an error, not a reason to issue a new id;
  // only an absent record leads to regeneration.
  if (std::optional<std::string> bytes = storage.load()) {
    try {
      const nlohmann::json record = nlohmann::json::parse(*bytes);
      auto id = usable(record.at("installation_id").get<std::string>());
      if (record.at("version").get<int>() != 1 || !id) throw VantryError(VantryError::Kind::persistenceFailed);
      return mirror(*id);
    } catch (const VantryError&) {
      throw;
    } catch (...) {
      // JSON parse and type errors become persistenceFailed, so callers see one kind of error for
      // any bad record.
      throw VantryError(VantryError::Kind::persistenceFailed);
    }
  }
  return regenerateInstallationID(storage);
}

// Checks its input, claims the right to configure, resolves ids and builds objects without holding
// the lock, then publishes everything at once. The launch events come last, because record() needs
// the published state.
void QiroVantryLite::configure(const VantryConfiguration& configuration, std::optional<std::string> userID) {
  auto log = std::make_shared<VantryLog>(c_.logSink);
  try {
    configuration.validate();
  } catch (...) {
    log->error("Configuration rejected: invalid endpoint or key");
    throw;
  }
  if (!platform::is_main_thread()) {
    log->error("Configuration rejected: main thread required");
    throw VantryError(VantryError::Kind::invalidConfiguration, "configure must be called on the main thread");
  }
  {
    std::lock_guard lock(lock_);
    if (configuration_ || configurationInProgress_) {
      log->error("Configuration rejected: already configured or in progress");
      throw VantryError(VantryError::Kind::alreadyConfigured);
    }
    // Claims the job while the lock is released for storage work. A second configure() in that
    // time gets alreadyConfigured.
    configurationInProgress_ = true;
  }
  try {
    // Has to come before the ids are resolved, because they are read from the vault under this
    // service.
    c_.identityVault->setService(configuration.keychainService);
    const std::string user = resolveUserID(std::move(userID));
    VantryConfiguration effective = configuration;
    if (!effective.distributionChannel) effective.distributionChannel = VantryDistributionChannel::unknown;
    VantryAppMetadata metadata = c_.metadataProvider();
    std::shared_ptr<VantryQueueStorage> queueStorage = c_.queueStorageFactory(metadata.bundleID);
    std::shared_ptr<VantryQueueStorage> identityStorage = c_.identityStorageFactory(metadata.bundleID);
    const bool enabled = isAnalyticsEnabled();
    std::string installation = resolveInstallationID(*identityStorage);
    if (c_.keyValueStore->flag(kRotationOwedKey).value_or(false)) {
      // An erasure was confirmed but the new installation id could not be kept then.
      try {
        // The owed flag is removed only once the new id is stored. If this throws, configuration
        // goes on with the old id and the next configure() tries again.
        installation = regenerateInstallationID(*identityStorage);
        c_.keyValueStore->remove(kRotationOwedKey);
      } catch (...) {
      }
    }
    log->debug("Installation identity ready");
    auto queue = std::make_shared<VantryEventQueue>(effective.endpoint, effective.apiKey, queueStorage, c_.transport,
                                                    c_.clock, c_.scheduler, enabled, user, log);
    std::shared_ptr<const VantryFeedbackClient> feedback =
        makeFeedbackClient(effective, metadata, user, installation, log);
    {
      // All fields change in one locked step, so record() finds either the whole configuration or
      // none of it. The in-progress mark is cleared in the same step, which leaves no gap for a
      // second configure().
      std::lock_guard lock(lock_);
      configuration_ = effective;
      log_ = log;
      metadata_ = std::move(metadata);
      userID_ = user;
      installationID_ = installation;
      identityStorage_ = identityStorage;
      eventQueue_ = queue;
      feedbackClient_ = feedback;
      configurationInProgress_ = false;
    }
    log->info(std::string("SDK configured; analytics=") + (enabled ? "enabled" : "disabled"));
    // Leaving here keeps the first-launch flag unset, so that event is still recorded by a later
    // configure() that runs with analytics on.
    if (!enabled) return;
    // The session starts before the launch events so that they carry its id. Its errors are
    // swallowed, since the configuration is already published and a throw would report it as
    // failed.
    if (c_.isAppForeground()) {
      try {
        startSessionIfNeeded();
      } catch (...) {
      }
    }
    if (!c_.keyValueStore->flag(kFirstLaunchKey).value_or(false)) {
      try {
        record({VantryEventName::firstLaunch}, std::nullopt);
        // Set only after the event was accepted; if record() throws, the next configure() tries
        // the event again.
        c_.keyValueStore->setFlag(kFirstLaunchKey, true);
      } catch (...) {
      }
    }
    try {
      record({VantryEventName::appLaunch}, std::nullopt);
    } catch (...) {
    }
    queue->requestFlush();
  } catch (...) {
    {
      std::lock_guard lock(lock_);
      // Releases the claim so that configure() can be called again after a failure.
      configurationInProgress_ = false;
    }
    log->error("Configuration failed: local initialization unavailable");
    throw;
  }
}

bool QiroVantryLite::isAnalyticsEnabled() const {
  return c_.keyValueStore->flag(kEnabledKey).value_or(false);
}

// The two directions use opposite orders. Disabling clears the stored flag first, so track() stops
// before the queue does; enabling turns the queue on first, so track() passes events only once the
// queue takes them.
void QiroVantryLite::setAnalyticsEnabled(bool enabled) {
  std::shared_ptr<VantryEventQueue> queue;
  std::shared_ptr<VantryLog> log;
  if (!enabled) {
    {
      std::lock_guard lock(lock_);
      // The session is dropped without a session-end event. Enabling analytics later starts a new
      // one.
      sessionID_.reset();
      sessionStartedAt_.reset();
      queue = eventQueue_;
      log = log_;
    }
    c_.keyValueStore->setFlag(kEnabledKey, false);
    if (queue) queue->setEnabled(false);
    log->info("Analytics disabled");
    return;
  }
  {
    std::lock_guard lock(lock_);
    queue = eventQueue_;
    log = log_;
  }
  if (queue) queue->setEnabled(true);
  c_.keyValueStore->setFlag(kEnabledKey, true);
  if (isConfigured()) {
    // May throw if the session event cannot be recorded. Analytics is already switched on by then
    // and stays on.
    if (c_.isAppForeground()) startSessionIfNeeded();
    if (queue) queue->requestFlush();
  }
  log->info("Analytics enabled");
}

// Does not look at the analytics flag itself, so callers test it first. Throws notConfigured until
// configure() has published its state.
void QiroVantryLite::record(const VantryEvent& event, std::optional<std::string> sessionID) {
  VantryEventPayload p;
  std::shared_ptr<VantryEventQueue> queue;
  {
    std::lock_guard lock(lock_);
    if (!configuration_ || !metadata_ || !userID_ || !installationID_ || !eventQueue_)
      throw VantryError(VantryError::Kind::notConfigured);
    p.bundleId = metadata_->bundleID;
    p.userId = *userID_;
    p.installationId = *installationID_;
    p.identifierForVendor = metadata_->identifierForVendor;
    // An explicit id wins over the current one. endSession() relies on this, as it has already
    // cleared sessionID_ when it records its events.
    p.sessionId = sessionID ? sessionID : sessionID_;
    p.environment = event.environment.value_or(configuration_->environment);
    p.distributionChannel = configuration_->distributionChannel;
    p.platform = metadata_->platform;
    p.appVersion = metadata_->appVersion;
    p.buildNumber = metadata_->buildNumber;
    p.sdkVersion = metadata_->sdkVersion;
    p.deviceFamily = metadata_->deviceFamily;
    p.osVersion = metadata_->osVersion;
    queue = eventQueue_;
  }
  p.eventId = vantryLowerCased(c_.uuid());
  p.eventAt = vantryTimestamp(c_.clock->now());
  p.eventName = event.name.rawValue;
  p.productId = event.productID;
  p.transactionId = event.transactionID;
  p.originalTransactionId = event.originalTransactionID;
  p.price = event.price;
  p.currency = event.currency;
  if (!event.properties.empty()) p.properties = event.properties;
  queue->enqueue(p);
}

// With analytics off, events are dropped silently, even before configure(). With analytics on but
// nothing configured, record() throws.
void QiroVantryLite::track(const VantryEvent& event) {
  if (!isAnalyticsEnabled()) return;
  record(event, std::nullopt);
}

void QiroVantryLite::track(const VantryEventName& name, const VantryProperties& properties) {
  // Checked before the flag, so invalid properties throw even while analytics is off.
  VantryEvent::validateProperties(properties);
  VantryEvent event;
  event.name = name;
  event.properties = properties;
  if (isAnalyticsEnabled()) record(event, std::nullopt);
}

void QiroVantryLite::flush() {
  std::shared_ptr<VantryEventQueue> queue;
  {
    std::lock_guard lock(lock_);
    queue = eventQueue_;
  }
  if (queue && isAnalyticsEnabled()) queue->requestFlush();
}

// Returns the new session's id, or nothing when one is already open. The test and the assignment
// share one lock, so two threads cannot both start a session.
std::optional<std::string> QiroVantryLite::startSessionIfNeeded() {
  std::string id;
  std::shared_ptr<VantryLog> log;
  {
    std::lock_guard lock(lock_);
    if (sessionID_) return std::nullopt;
    id = vantryLowerCased(c_.uuid());
    sessionID_ = id;
    // Uptime, not the wall clock, so changing the system time does not distort the duration.
    sessionStartedAt_ = c_.clock->uptime();
    log = log_;
  }
  try {
    // Called after the locked block because record() takes lock_ itself.
    record({VantryEventName::sessionStart}, id);
  } catch (...) {
    std::lock_guard lock(lock_);
    // Undoes only this call's session: another thread may have ended it and opened a different one
    // in the meantime.
    if (sessionID_ == id) {
      sessionID_.reset();
      sessionStartedAt_.reset();
    }
    throw;
  }
  log->debug("Session started");
  return id;
}

// Takes the session out under the lock, so a second call finds none and records nothing. It then
// records the background event and the session end, both under the id it took.
void QiroVantryLite::endSession() {
  if (!isAnalyticsEnabled()) return;
  std::string id;
  double duration = 0;
  std::shared_ptr<VantryLog> log;
  {
    std::lock_guard lock(lock_);
    if (!sessionID_ || !sessionStartedAt_) return;
    id = *sessionID_;
    // Clamped so the duration is never negative. It is in seconds and reported in milliseconds, so
    // 2.5 becomes 2500.
    duration = std::max(0.0, c_.clock->uptime() - *sessionStartedAt_);
    sessionID_.reset();
    sessionStartedAt_.reset();
    log = log_;
  }
  const double ms = duration * 1000;
  if (log->hasSink()) log->debug("Session ended; duration_ms=" + std::to_string(static_cast<long long>(ms)));
  record({VantryEventName::appBackground}, id);
  VantryEvent end;
  end.name = VantryEventName::sessionEnd;
  end.properties = {{"duration_ms", ms}};
  record(end, id);
  // The flag is read again because analytics may have been switched off while the events were
  // recorded.
  if (isAnalyticsEnabled()) flush();
}

// Lets a failure to start the session reach the caller, whereas applicationDidUnhide() swallows it
// and skips the flush.
void QiroVantryLite::resumeSession() {
  if (!isAnalyticsEnabled()) return;
  startSessionIfNeeded();
  if (isAnalyticsEnabled()) flush();
}

void QiroVantryLite::applicationDidUnhide() {
  if (!isAnalyticsEnabled()) return;
  try {
    startSessionIfNeeded();
  } catch (...) {
    return;
  }
  if (isAnalyticsEnabled()) flush();
}

// Touches only the queue; the session stays open until the app is hidden or terminates.
void QiroVantryLite::applicationDidResignActive() {
  std::shared_ptr<VantryEventQueue> queue;
  {
    std::lock_guard lock(lock_);
    queue = eventQueue_;
  }
  if (queue && isAnalyticsEnabled()) queue->resumeUploads();
}

// Errors stop here, so a failed event cannot disturb hiding or quitting. The session is already
// closed by the time recording can fail.
void QiroVantryLite::applicationDidHide() {
  try {
    endSession();
  } catch (...) {
  }
}

// If the app was hidden before, its session has already ended and this records nothing more.
void QiroVantryLite::applicationWillTerminate() { applicationDidHide(); }

// Turns the asynchronous send into a blocking one. The transport must call back once, and not only
// after this thread returns, or get() would wait forever. A promise can only be moved, so the
// shared pointer lets the callback be copied and keeps the promise alive.
VantryTransportResult QiroVantryLite::sendAndWait(platform::HttpRequest request) {
  auto promise = std::make_shared<std::promise<VantryTransportResult>>();
  std::future<VantryTransportResult> answer = promise->get_future();
  c_.transport->send(std::move(request), [promise](VantryTransportResult r) { promise->set_value(std::move(r)); });
  return answer.get();
}

// Blocks through all attempts and waits. Until the deletion is confirmed the ids stay as they are,
// so after an error the caller can ask again for the same data.
VantryDataErasureReceipt QiroVantryLite::requestDataErasure() {
  std::optional<VantryConfiguration> configuration;
  std::optional<VantryAppMetadata> metadata;
  std::optional<std::string> user, installation;
  std::shared_ptr<VantryQueueStorage> identityStorage;
  std::shared_ptr<VantryEventQueue> queue;
  std::shared_ptr<VantryLog> log;
  {
    std::lock_guard lock(lock_);
    configuration = configuration_;
    metadata = metadata_;
    user = userID_;
    installation = installationID_;
    identityStorage = identityStorage_;
    queue = eventQueue_;
    log = log_;
  }
  if (!configuration || !metadata || !user || !installation || !identityStorage)
    throw VantryError(VantryError::Kind::notConfigured);
  // Done before sending, so tracking under the old ids stops while the request runs. Analytics
  // stays off afterwards, whether the erasure succeeds or fails.
  setAnalyticsEnabled(false);

  platform::HttpRequest request;
  request.method = "POST";
  // Trailing slashes are stripped below so that joining the path does not produce a double slash.
  std::string root = configuration->endpoint;
  while (!root.empty() && root.back() == '/') root.pop_back();
  request.url = root + "/v1/data-erasure";
  request.timeout = std::chrono::seconds(60);
  request.body = vantryEncodeErasureRequest({*user, *installation, metadata->identifierForVendor});
  request.headers = {{"Content-Type", "application/json"}, {"x-api-key", configuration->apiKey}};

  const std::vector<double>& delays = c_.feedbackRetryDelays;
  // Makes one attempt more than there are delays. With delays {1, 5}, the first failure waits 1 s,
  // the second 5 s, and the third throws retryExhausted.
  for (std::size_t attempt = 0;; ++attempt) {
    VantryTransportResult outcome = sendAndWait(request);
    bool retry = true;
    // A result that holds no HTTP response skips this block and is retried like a server error.
    if (const VantryHTTPResponse* r = std::get_if<VantryHTTPResponse>(&outcome)) {
      if (r->statusCode == 200) {
        bool deleted = false;
        try {
          const nlohmann::json body = nlohmann::json::parse(r->data);
          // A 200 alone is not proof: the body must be JSON whose status is the string "deleted".
          // Anything else throws invalidReceipt without a retry.
          deleted = body.at("status").is_string() && body.at("status").get<std::string>() == "deleted";
        } catch (...) {
        }
        if (!deleted) throw VantryDataErasureError(VantryDataErasureError::Kind::invalidReceipt);
        break;
      }
      // Only 429 and 500 to 599 are worth another try. Other codes, such as 404, end the request
      // at once.
      if (!(r->statusCode == 429 || (r->statusCode >= 500 && r->statusCode <= 599)))
        throw VantryDataErasureError(VantryDataErasureError::Kind::rejected, r->statusCode);
    }
    if (retry) {
      if (attempt < delays.size() && delays[attempt] > 0) c_.sleep(delays[attempt]);
      if (attempt == delays.size()) throw VantryDataErasureError(VantryDataErasureError::Kind::retryExhausted);
    }
  }

  // The backend has forgotten both ids: new ones, so nothing later joins the old data.
  const std::string newUser = vantryLowerCased(c_.uuid());
  if (queue) queue->reset(newUser);
  c_.identityVault->setKeychainString(newUser, kUserIDKey);
  c_.keyValueStore->setString(kUserIDKey, newUser);
  // Starts from the old id so that a failed rotation still leaves a usable one. The owed flag then
  // makes the next configure() finish the job.
  std::string newInstallation = *installation;
  try {
    newInstallation = regenerateInstallationID(*identityStorage);
    c_.keyValueStore->remove(kRotationOwedKey);
  } catch (...) {
    c_.keyValueStore->setFlag(kRotationOwedKey, true);
  }
  // Feedback prepared for the old ids is refused as stale from here on.
  std::shared_ptr<const VantryFeedbackClient> feedback =
      makeFeedbackClient(*configuration, *metadata, newUser, newInstallation, log);
  {
    // Both ids and the client built from them change together. The session is cleared too, in case
    // one was opened while the request was running.
    std::lock_guard lock(lock_);
    userID_ = newUser;
    installationID_ = newInstallation;
    feedbackClient_ = feedback;
    sessionID_.reset();
    sessionStartedAt_.reset();
  }
  log->info("Data erasure confirmed");
  return {true};
}

std::shared_ptr<const VantryFeedbackClient> QiroVantryLite::makeFeedbackClient(
    const VantryConfiguration& configuration, const VantryAppMetadata& metadata, const std::string& userID,
    const std::string& installationID, std::shared_ptr<VantryLog> log) {
  // The ids are handed over when the client is built, which is why an erasure needs a new client.
  // The session id is asked for through a callback instead, as it changes over the client's life.
  VantryFeedbackClient::Setup s;
  s.endpoint = configuration.endpoint;
  s.apiKey = configuration.apiKey;
  s.metadata = metadata;
  s.userID = userID;
  s.installationID = installationID;
  s.distributionChannel = configuration.distributionChannel;
  s.transport = c_.transport;
  s.uuid = c_.uuid;
  // The facade outlives the clients it owns.
  s.sessionID = [this] { return currentSessionID(); };
  s.diagnosticLogProvider = configuration.diagnosticLogProvider;
  s.retryDelays = c_.feedbackRetryDelays;
  s.log = std::move(log);
  s.sleep = c_.sleep;
  return std::make_shared<const VantryFeedbackClient>(std::move(s));
}

// Returns shared ownership, so a client in use stays alive even if an erasure replaces it during
// the call.
std::shared_ptr<const VantryFeedbackClient> QiroVantryLite::feedbackClient() const {
  std::lock_guard lock(lock_);
  if (!feedbackClient_) throw VantryError(VantryError::Kind::notConfigured);
  return feedbackClient_;
}

VantryFeedbackSubmission QiroVantryLite::prepareFeedback(const std::string& text,
                                                         std::vector<VantryFeedbackAttachment> attachments,
                                                         bool includeDiagnosticLogs,
                                                         const std::optional<VantryFeedbackContext>& context) {
  return feedbackClient()->makeSubmission(text, std::move(attachments), includeDiagnosticLogs, context);
}

VantryFeedbackReceipt QiroVantryLite::submitFeedback(const VantryFeedbackSubmission& submission) {
  return feedbackClient()->send(submission);
}

VantryFeedbackReceipt QiroVantryLite::submitFeedback(const std::string& text,
                                                     std::vector<VantryFeedbackAttachment> attachments,
                                                     bool includeDiagnosticLogs,
                                                     const std::optional<VantryFeedbackContext>& context) {
  const VantryFeedbackSubmission submission =
      prepareFeedback(text, std::move(attachments), includeDiagnosticLogs, context);
  // An erasure meanwhile replaced the client: the submission is then stale.
  return feedbackClient()->send(submission);
}

bool QiroVantryLite::canAttachDiagnosticLogs() const {
  std::lock_guard lock(lock_);
  return configuration_ && configuration_->diagnosticLogProvider != nullptr;
}

// This and the next two getters return copies made under the lock, empty when no such id is set.
std::optional<std::string> QiroVantryLite::currentUserID() const {
  std::lock_guard lock(lock_);
  return userID_;
}

std::optional<std::string> QiroVantryLite::currentInstallationID() const {
  std::lock_guard lock(lock_);
  return installationID_;
}

std::optional<std::string> QiroVantryLite::currentSessionID() const {
  std::lock_guard lock(lock_);
  return sessionID_;
}

// Leaves the UUID source, the foreground test and the sleep function unset; the constructor fills
// them in.
QiroVantryLite::Collaborators QiroVantryLite::defaultCollaborators() {
  Collaborators c;
  c.transport = std::make_shared<HttpSessionVantryTransport>();
  c.scheduler = std::make_shared<ThreadVantryRetryScheduler>();
  c.keyValueStore = std::make_shared<UserDefaultsVantryStore>();
  c.clock = std::make_shared<VantryClock>();
  c.identityVault = SecretServiceVantryIdentityVault::makeIfReachable();
  c.metadataProvider = [] { return VantryAppMetadata::current(sdkVersion); };
  c.queueStorageFactory = [](const std::string& ns) { return std::make_shared<FileVantryQueueStorage>(ns); };
  c.identityStorageFactory = [](const std::string& ns) {
    // Shares the queue's namespace but names its own file for the installation record.
    return std::make_shared<FileVantryQueueStorage>(ns, std::filesystem::path{}, "identity-v1.json");
  };
  return c;
}

QiroVantryLite& QiroVantryLite::shared() {
  // Created on first use and never deleted, so the reference stays valid while other static
  // objects are destroyed at exit.
  static QiroVantryLite* facade = new QiroVantryLite(defaultCollaborators());
  return *facade;
}

}  // namespace utilities
