#pragma once

// The usage-analytics facade: configured once, it owns the user and
// installation identities, the session and the event queue; the host reads
// and sets the sharing switch, records events and asks the backend to erase
// what it holds. Nothing is recorded, no identity made and nothing sent while
// sharing is off, which is how it starts.

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "packages/utilities/app-support/VantryEventQueue.h"
#include "packages/utilities/app-support/VantryFeedbackClient.h"
#include "packages/utilities/app-support/vantry_app_metadata.h"
#include "packages/utilities/app-support/vantry_services.h"
#include "packages/utilities/app-support/vantry_values.h"

namespace utilities {

// Where the identities keep a copy that outlives the preferences.
class VantryIdentityVault {
 public:
  virtual ~VantryIdentityVault() = default;
  virtual void setService(const std::string& service) = 0;
  virtual std::optional<std::string> keychainString(const std::string& account) = 0;
  // False when the item could not be written.
  virtual bool setKeychainString(const std::string& value, const std::string& account) = 0;
};

// A machine without a Secret Service: nothing is kept, nothing is found.
class NoVantryIdentityVault final : public VantryIdentityVault {
 public:
  void setService(const std::string&) override {}
  std::optional<std::string> keychainString(const std::string&) override { return std::nullopt; }
  bool setKeychainString(const std::string&, const std::string&) override { return false; }
};

class QiroVantryLite {
 public:
  static constexpr const char* sdkVersion = "1.5.2";
  static constexpr const char* kEnabledKey = "vantrylite.analytics-enabled.v1";
  static constexpr const char* kFirstLaunchKey = "vantrylite.first-launch.v1";
  static constexpr const char* kUserIDKey = "c.v.a.u.i";
  static constexpr const char* kInstallationIDKey = "c.v.a.i.i";
  // Set while a rotation of the installation id after an erasure is owed.
  static constexpr const char* kRotationOwedKey = "vantrylite.installation-rotation-owed.v1";

  struct Collaborators {
    std::shared_ptr<VantryTransport> transport;
    std::shared_ptr<VantryRetryScheduler> scheduler;
    std::shared_ptr<VantryKeyValueStore> keyValueStore;
    std::shared_ptr<VantryClock> clock;
    std::shared_ptr<VantryIdentityVault> identityVault;
    std::function<std::string()> uuid;
    std::function<VantryAppMetadata()> metadataProvider;
    std::function<std::shared_ptr<VantryQueueStorage>(const std::string&)> queueStorageFactory;
    std::function<std::shared_ptr<VantryQueueStorage>(const std::string&)> identityStorageFactory;
    std::vector<double> feedbackRetryDelays{1, 2, 4};
    std::function<bool()> isAppForeground;
    std::function<void(double)> sleep;
    std::optional<VantryLog::Sink> logSink;
  };
  // The process's defaults (user defaults, the application-support folder,
  // the process's HTTP session, the Secret Service when one answers).
  static Collaborators defaultCollaborators();
  static QiroVantryLite& shared();

  explicit QiroVantryLite(Collaborators collaborators);
  ~QiroVantryLite();
  QiroVantryLite(const QiroVantryLite&) = delete;
  QiroVantryLite& operator=(const QiroVantryLite&) = delete;

  // Main thread. Throws VantryError.
  void configure(const VantryConfiguration& configuration, std::optional<std::string> userID);
  bool isConfigured() const;

  // The persisted switch; off when never set.
  bool isAnalyticsEnabled() const;
  void setAnalyticsEnabled(bool enabled);

  void track(const VantryEvent& event);
  // Validates the properties even while sharing is off.
  void track(const VantryEventName& name, const VantryProperties& properties);
  void flush();
  void resumeSession();

  // The application's own state changes.
  void applicationDidUnhide();
  void applicationDidResignActive();
  void applicationDidHide();
  void applicationWillTerminate();

  // Switches sharing off, empties the queue and asks the backend to erase the
  // data of this user and installation. Blocks: run it off the main thread.
  // A confirmed erasure reports deleted even when the installation id could
  // not be rotated yet (that is retried at the next configuration).
  VantryDataErasureReceipt requestDataErasure();

  // Feedback through the client of the identities in force. Each throws
  // VantryError notConfigured before configuration, else VantryFeedbackError.
  VantryFeedbackSubmission prepareFeedback(const std::string& text, std::vector<VantryFeedbackAttachment> attachments,
                                           bool includeDiagnosticLogs,
                                           const std::optional<VantryFeedbackContext>& context);
  // Both block through every attempt: run them off the main thread.
  VantryFeedbackReceipt submitFeedback(const VantryFeedbackSubmission& submission);
  VantryFeedbackReceipt submitFeedback(const std::string& text, std::vector<VantryFeedbackAttachment> attachments,
                                       bool includeDiagnosticLogs,
                                       const std::optional<VantryFeedbackContext>& context);
  // Configured with a diagnostic log provider.
  bool canAttachDiagnosticLogs() const;

  std::optional<std::string> currentUserID() const;
  std::optional<std::string> currentInstallationID() const;
  std::optional<std::string> currentSessionID() const;

 private:
  std::string resolveUserID(std::optional<std::string> given);
  std::string resolveInstallationID(VantryQueueStorage& storage);
  std::string regenerateInstallationID(VantryQueueStorage& storage);
  void record(const VantryEvent& event, std::optional<std::string> sessionID);
  std::optional<std::string> startSessionIfNeeded();
  void endSession();
  std::optional<std::string> usable(const std::optional<std::string>& text) const;
  VantryTransportResult sendAndWait(platform::HttpRequest request);
  std::shared_ptr<const VantryFeedbackClient> makeFeedbackClient(const VantryConfiguration& configuration,
                                                                 const VantryAppMetadata& metadata,
                                                                 const std::string& userID,
                                                                 const std::string& installationID,
                                                                 std::shared_ptr<VantryLog> log);
  std::shared_ptr<const VantryFeedbackClient> feedbackClient() const;

  Collaborators c_;
  mutable std::mutex lock_;
  std::optional<VantryConfiguration> configuration_;
  bool configurationInProgress_ = false;
  std::shared_ptr<VantryLog> log_;
  std::optional<VantryAppMetadata> metadata_;
  std::optional<std::string> userID_;
  std::optional<std::string> installationID_;
  std::shared_ptr<VantryQueueStorage> identityStorage_;
  std::optional<std::string> sessionID_;
  std::optional<double> sessionStartedAt_;
  std::shared_ptr<VantryEventQueue> eventQueue_;
  std::shared_ptr<const VantryFeedbackClient> feedbackClient_;
};

}  // namespace utilities
