#pragma once

// The Feedback palette's model: the composer plus the history of sent
// messages, each shown as a bubble whose state follows its report through
// the outbox ("WexoFeedbackQueueDidUpdate"), also after a relaunch. The text
// and attachments of messages sent in this run stay in memory, so a failed
// one can be sent again, sent without its attachments or put back.
//
// Main thread only.

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "Brenlow/models/feedback/WexoFeedbackComposerVM.h"
#include "platform/notification_center.h"

namespace platform {
class UserDefaults;
}

namespace brenlow {

struct WexoFeedbackEntryVideo {
  std::string name;
  std::uint64_t bytes = 0;
  double duration = 0;
};

struct WexoFeedbackEntry {
  std::string text;
  int imageCount = 0;
  std::optional<bool> ok;
  double ts = 0;
  std::optional<std::string> err;
  std::optional<bool> queued;
  std::optional<WexoFeedbackEntryVideo> video;

  nlohmann::json to_json() const;
  // Throws nlohmann::json::exception when a required key is missing.
  static WexoFeedbackEntry from_json(const nlohmann::json& j);
};

class WexoFeedbackChatVM : public WexoFeedbackComposerVM {
 public:
  struct OutboxRecord {
    std::string message;
    std::vector<WexoFeedbackAttachment> images;
  };
  struct ChatEnvironment {
    WexoFeedbackComposerVM::Environment composer;
    platform::UserDefaults* defaults = nullptr;
    // Hands one report to the outbox; `id` is the message's time stamp.
    std::function<void(nlohmann::json body, double id)> enqueue;
    // Milliseconds since 1970.
    std::function<double()> now_ms;
  };

  static WexoFeedbackChatVM& shared();
  static ChatEnvironment default_chat_environment();

  explicit WexoFeedbackChatVM(ChatEnvironment environment);

  const std::vector<WexoFeedbackEntry>& history() const { return history_; }
  FeedbackPictureRef sentPoster(double ts) const;

  void send();
  void deliver(double ts);
  void applyQueueUpdate(double id, const std::string& state, const std::optional<std::string>& reason);
  void saveHistory();
  bool hasOutbox(double ts) const { return outbox_.contains(ts); }
  bool hasOutboxAttachments(double ts) const;
  void retry(double ts);
  void retryWithoutAttachments(double ts);
  void restoreToComposer(double ts);

  static constexpr const char* kHistoryKey = "WexoFeedbackChatHistory";
  static constexpr std::size_t kStoredEntries = 50;

 private:
  WexoFeedbackEntry* entry(double ts);

  ChatEnvironment chat_env_;
  std::vector<WexoFeedbackEntry> history_;
  std::map<double, FeedbackPictureRef> sentPosters_;
  std::set<double> inFlight_;
  double lastTs_ = 0;
  std::map<double, OutboxRecord> outbox_;
  platform::ObserverToken queue_observer_;
};

}  // namespace brenlow
