/*
 * Broadcasts named JSON notifications to observers held in one process-wide registry. A post is
 * either queued for the main thread or delivered directly in the caller, through the same routine.
 * That routine copies the matching observers under the mutex and calls them with it unlocked, so
 * an observer may add, remove or post without deadlock.
 */
#include "platform/notification_center.h"

#include <map>
#include <mutex>
#include <vector>

#include "platform/main_queue.h"

namespace platform {

namespace {

struct Registry {
  std::mutex mutex;
  // Ids start at 1 because 0 marks an ObserverToken that holds nothing.
  std::uint64_t next_id = 1;
  // Ordered by id, which is the order of adding.
  std::map<std::uint64_t, std::pair<std::string, std::shared_ptr<std::function<void(const Notification&)>>>> observers;
};

Registry& registry() {
  // Never freed, so tokens destroyed while the program exits still find a live registry.
  static Registry* r = new Registry();
  return *r;
}

void deliver(const Notification& note) {
  Registry& r = registry();
  // The shared pointers keep a function alive through its own call even if it removes itself.
  // Observers added during delivery are not in this list and miss the notification.
  std::vector<std::pair<std::uint64_t, std::shared_ptr<std::function<void(const Notification&)>>>> targets;
  {
    std::lock_guard lock(r.mutex);
    for (auto& [id, entry] : r.observers)
      if (entry.first.empty() || entry.first == note.name) targets.emplace_back(id, entry.second);
  }
  for (auto& [id, fn] : targets) {
    // An earlier observer may have removed this one.
    {
      std::lock_guard lock(r.mutex);
      if (!r.observers.count(id)) continue;
    }
    (*fn)(note);
  }
}

}  // namespace

void ObserverToken::reset() {
  if (id_ != 0) NotificationCenter::shared().remove_observer(id_);
  id_ = 0;
}

NotificationCenter& NotificationCenter::shared() {
  static NotificationCenter center;
  return center;
}

ObserverToken NotificationCenter::add_observer(std::string name, std::function<void(const Notification&)> observer) {
  Registry& r = registry();
  std::lock_guard lock(r.mutex);
  std::uint64_t id = r.next_id++;
  r.observers.emplace(id, std::make_pair(std::move(name),
                                         std::make_shared<std::function<void(const Notification&)>>(std::move(observer))));
  return ObserverToken(id);
}

void NotificationCenter::remove_observer(std::uint64_t id) {
  Registry& r = registry();
  std::lock_guard lock(r.mutex);
  r.observers.erase(id);
}

bool NotificationCenter::has_observers(std::string_view name) const {
  Registry& r = registry();
  std::lock_guard lock(r.mutex);
  for (const auto& [id, entry] : r.observers)
    if (entry.first.empty() || entry.first == name) return true;
  return false;
}

void NotificationCenter::post(std::string name, nlohmann::json payload) {
  // Shared so that copying the task does not copy the JSON payload.
  auto note = std::make_shared<Notification>(Notification{std::move(name), std::move(payload), nullptr});
  main_queue_post([note] { deliver(*note); });
}

void NotificationCenter::post_now(std::string name, nlohmann::json payload) {
  deliver(Notification{std::move(name), std::move(payload), nullptr});
}

nlohmann::json NotificationCenter::request_now(std::string name, nlohmann::json payload) {
  auto reply = std::make_shared<nlohmann::json>(nlohmann::json::object());
  deliver(Notification{std::move(name), std::move(payload), reply});
  // The answer is moved out of the box, so whatever an observer writes later through a kept
  // pointer does not reach the caller.
  return std::move(*reply);
}

}  // namespace platform
