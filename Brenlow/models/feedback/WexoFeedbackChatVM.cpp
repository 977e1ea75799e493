/*
 * Turns a composed message into a history entry and an outbox record under one key, the time
 * stamp, and follows the report through queue notifications. send stores both and calls deliver,
 * which builds the payload and enqueues it; applyQueueUpdate later finds the entry by the same
 * number and sets its state. The history is saved whenever an entry changes, while outbox, posters
 * and in-flight set live in memory only. After a relaunch states can therefore still update, but
 * older messages cannot be sent again.
 */
#include "Brenlow/models/feedback/WexoFeedbackChatVM.h"

#include <algorithm>
#include <chrono>

#include "packages/utilities/app-support/WexoFeedbackQueue.h"
#include "packages/utilities/app-support/feedback_payload.h"
#include "platform/main_queue.h"
#include "platform/user_defaults.h"

namespace brenlow {

namespace {

// Strips ASCII blanks only. For text made of blanks alone b runs up to e, and the empty result
// counts as no text in send.
std::string trimmed(const std::string& text) {
  const auto is_space = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; };
  std::size_t b = 0, e = text.size();
  while (b < e && is_space(text[b])) ++b;
  while (e > b && is_space(text[e - 1])) --e;
  return text.substr(b, e - b);
}

constexpr const char* kAttachmentOnly = "(attachment only)";

}  // namespace

nlohmann::json WexoFeedbackEntry::to_json() const {
  nlohmann::json j = {{"text", text}, {"imageCount", imageCount}, {"ts", ts}};
  // Unset optionals are left out, not written as null, because from_json reads any key that is
  // present and a null would make its get throw.
  if (ok) j["ok"] = *ok;
  if (err) j["err"] = *err;
  if (queued) j["queued"] = *queued;
  if (video) j["video"] = {{"name", video->name}, {"bytes", video->bytes}, {"duration", video->duration}};
  return j;
}

WexoFeedbackEntry WexoFeedbackEntry::from_json(const nlohmann::json& j) {
  WexoFeedbackEntry e;
  e.text = j.at("text").get<std::string>();
  e.imageCount = j.at("imageCount").get<int>();
  e.ts = j.at("ts").get<double>();
  if (j.contains("ok")) e.ok = j.at("ok").get<bool>();
  if (j.contains("err")) e.err = j.at("err").get<std::string>();
  if (j.contains("queued")) e.queued = j.at("queued").get<bool>();
  if (j.contains("video")) {
    const nlohmann::json& v = j.at("video");
    e.video = WexoFeedbackEntryVideo{v.at("name").get<std::string>(), v.at("bytes").get<std::uint64_t>(),
                                     v.at("duration").get<double>()};
  }
  return e;
}

WexoFeedbackChatVM::ChatEnvironment WexoFeedbackChatVM::default_chat_environment() {
  ChatEnvironment env;
  env.composer = WexoFeedbackComposerVM::default_environment();
  env.defaults = &platform::UserDefaults::shared();
  env.enqueue = [](nlohmann::json body, double id) { utilities::WexoFeedbackQueue::shared().enqueue(std::move(body), id); };
  env.now_ms = [] {
    using namespace std::chrono;
    return duration<double, std::milli>(system_clock::now().time_since_epoch()).count();
  };
  return env;
}

WexoFeedbackChatVM& WexoFeedbackChatVM::shared() {
  // Never deleted, so the reference holds until the process ends.
  static WexoFeedbackChatVM* chat = new WexoFeedbackChatVM(default_chat_environment());
  return *chat;
}

WexoFeedbackChatVM::WexoFeedbackChatVM(ChatEnvironment environment)
    : WexoFeedbackComposerVM(environment.composer), chat_env_(std::move(environment)) {
  if (chat_env_.defaults && chat_env_.defaults->contains(kHistoryKey)) {
    try {
      nlohmann::json stored = chat_env_.defaults->get_json(kHistoryKey);
      // Older stores kept the array's text.
      if (stored.is_string()) stored = nlohmann::json::parse(stored.get<std::string>());
      // Entries are gathered aside and moved in last, so one unreadable entry leaves history_
      // empty, not half filled.
      std::vector<WexoFeedbackEntry> loaded;
      for (const nlohmann::json& j : stored) loaded.push_back(WexoFeedbackEntry::from_json(j));
      history_ = std::move(loaded);
    } catch (const nlohmann::json::exception&) {
      // Left as stored until the next save replaces it.
    }
  }
  std::weak_ptr<WexoFeedbackComposerVM*> weak = weak_self();
  queue_observer_ = platform::NotificationCenter::shared().add_observer(
      "WexoFeedbackQueueDidUpdate", [weak](const platform::Notification& n) {
        const nlohmann::json& p = n.payload;
        if (!p.is_object() || !p.contains("id") || !p["id"].is_number() || !p.contains("state") ||
            !p["state"].is_string())
          return;
        const double id = p["id"].get<double>();
        const std::string state = p["state"].get<std::string>();
        std::optional<std::string> reason;
        if (p.contains("reason") && p["reason"].is_string()) reason = p["reason"].get<std::string>();
        std::shared_ptr<WexoFeedbackComposerVM*> self = weak.lock();
        if (!self) return;
        // The cast holds because the handle came from this very object.
        static_cast<WexoFeedbackChatVM*>(*self)->applyQueueUpdate(id, state, reason);
      });
}

FeedbackPictureRef WexoFeedbackChatVM::sentPoster(double ts) const {
  auto it = sentPosters_.find(ts);
  return it == sentPosters_.end() ? nullptr : it->second;
}

// Doubles are compared exactly, so the queue has to return the id unchanged. The pointer goes
// stale at the next push_back to history_.
WexoFeedbackEntry* WexoFeedbackChatVM::entry(double ts) {
  for (WexoFeedbackEntry& e : history_)
    if (e.ts == ts) return &e;
  return nullptr;
}

void WexoFeedbackChatVM::send() {
  const std::string text = trimmed(draft());
  if (text.empty() && pending().empty()) return;
  if (videoJob()) {
    setAttachNotice("Still compressing \u201C" + videoJob()->name + "\u201D \u2014 send it as soon as the chip is ready.");
    return;
  }
  const std::string message = text.empty() ? std::string(kAttachmentOnly) : text;
  setAttachNotice(std::nullopt);
  const double now = chat_env_.now_ms ? chat_env_.now_ms() : 0;
  // The stamp is the key everywhere, so two sends must not share one. If both happen at
  // 1700000000000 ms, the second gets 1700000000000.001; doubles of that size are about 0.00024
  // apart, so the small step survives. It also keeps stamps rising when the clock is set back.
  const double ts = std::max(now, lastTs_ + 0.001);
  lastTs_ = ts;

  WexoFeedbackEntry e;
  e.text = message;
  // Counts every attachment: one picture plus a clip and its poster give 3.
  e.imageCount = static_cast<int>(pending().size());
  e.ts = ts;
  for (const WexoFeedbackAttachment& a : pending()) {
    if (!a.isVideo) continue;
    e.video = WexoFeedbackEntryVideo{a.name, a.data.size(), a.duration.value_or(0)};
    if (a.preview) sentPosters_[ts] = a.preview;
    break;
  }
  history_.push_back(std::move(e));
  saveHistory();
  // Has to precede setPending({}), which empties the list being copied here.
  outbox_[ts] = OutboxRecord{message, pending()};
  setDraft("");
  setPending({});
  deliver(ts);
}

void WexoFeedbackChatVM::deliver(double ts) {
  auto it = outbox_.find(ts);
  if (it == outbox_.end()) return;
  std::optional<nlohmann::json> payload = utilities::buildFeedbackPayload(it->second.message, it->second.images, "palette");
  if (payload) {
    // The insert succeeds once per stamp until applyQueueUpdate removes it, so a second deliver
    // does not enqueue the same report twice.
    if (inFlight_.insert(ts).second && chat_env_.enqueue) chat_env_.enqueue(std::move(*payload), ts);
    changed();
    return;
  }
  // No payload was built, so nothing went in flight, and the record stays in the outbox for a
  // retry.
  if (WexoFeedbackEntry* e = entry(ts)) {
    e->ok = false;
    e->queued = false;
    e->err = utilities::feedbackRejectionText();
  }
  saveHistory();
  changed();
}

void WexoFeedbackChatVM::applyQueueUpdate(double id, const std::string& state, const std::optional<std::string>& reason) {
  // Done before the entry is looked up, so the mark goes even when no entry matches. "queued"
  // keeps it, which makes both retry methods return early while the queue still holds the report.
  if (state == "delivered" || state == "failed") inFlight_.erase(id);
  WexoFeedbackEntry* e = entry(id);
  if (!e) return;
  if (state == "delivered") {
    e->ok = true;
    e->queued = false;
    e->err.reset();
    // Only delivery gives up the message and its attachments; after "failed" they remain for retry
    // or restoreToComposer.
    outbox_.erase(id);
  } else if (state == "queued") {
    e->ok.reset();
    e->queued = true;
    e->err = reason;
  } else if (state == "failed") {
    e->ok = false;
    e->queued = false;
    e->err = reason;
  }
  saveHistory();
  changed();
}

void WexoFeedbackChatVM::saveHistory() {
  if (!chat_env_.defaults) return;
  // With 53 entries first is 3, so the newest 50 are stored; history_ itself is not shortened.
  const std::size_t first = history_.size() > kStoredEntries ? history_.size() - kStoredEntries : 0;
  nlohmann::json array = nlohmann::json::array();
  for (std::size_t i = first; i < history_.size(); ++i) array.push_back(history_[i].to_json());
  chat_env_.defaults->set(kHistoryKey, std::move(array));
}

bool WexoFeedbackChatVM::hasOutboxAttachments(double ts) const {
  auto it = outbox_.find(ts);
  return it != outbox_.end() && !it->second.images.empty();
}

void WexoFeedbackChatVM::retry(double ts) {
  if (!outbox_.contains(ts) || inFlight_.contains(ts)) return;
  if (WexoFeedbackEntry* e = entry(ts)) {
    // All three unset is the state of a message just sent.
    e->ok.reset();
    e->err.reset();
    e->queued.reset();
  }
  saveHistory();
  deliver(ts);
}

void WexoFeedbackChatVM::retryWithoutAttachments(double ts) {
  auto it = outbox_.find(ts);
  if (it == outbox_.end() || it->second.images.empty() || inFlight_.contains(ts)) return;
  it->second.images.clear();
  if (WexoFeedbackEntry* e = entry(ts)) {
    e->ok.reset();
    e->err.reset();
    e->queued.reset();
    e->video.reset();
    e->imageCount = 0;
  }
  sentPosters_.erase(ts);
  saveHistory();
  deliver(ts);
}

void WexoFeedbackChatVM::restoreToComposer(double ts) {
  auto it = outbox_.find(ts);
  if (it == outbox_.end()) return;
  const std::string text = it->second.message == kAttachmentOnly ? std::string() : it->second.message;
  setDraft(draft().empty() ? text : draft() + "\n" + text);
  std::vector<WexoFeedbackAttachment> next = pending();
  for (const WexoFeedbackAttachment& a : it->second.images) {
    // Attachments beyond the free slots are left out, but the outbox record is not changed and
    // still has them all.
    if (static_cast<int>(next.size()) > utilities::kFeedbackMaxAttachments - 1) break;
    next.push_back(a);
  }
  setPending(std::move(next));
}

}  // namespace brenlow
