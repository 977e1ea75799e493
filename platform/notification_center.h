#pragma once

// Named broadcast notifications with a JSON payload, delivered on the main
// queue, or at once on the main thread by `post_now`.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace platform {

struct Notification {
  std::string name;
  nlohmann::json payload;
  // The answer box of a request (`request_now`): observers fill it in place.
  // Null for a post that expects no answer.
  std::shared_ptr<nlohmann::json> reply;
};

// Keeps an observation alive; destroying or resetting it removes the observer.
class ObserverToken {
 public:
  ObserverToken() = default;
  explicit ObserverToken(std::uint64_t id) : id_(id) {}
  ~ObserverToken() { reset(); }
  ObserverToken(ObserverToken&& other) noexcept : id_(other.id_) { other.id_ = 0; }
  ObserverToken& operator=(ObserverToken&& other) noexcept {
    if (this != &other) {
      reset();
      id_ = other.id_;
      other.id_ = 0;
    }
    return *this;
  }
  ObserverToken(const ObserverToken&) = delete;
  ObserverToken& operator=(const ObserverToken&) = delete;

  void reset();
  bool active() const { return id_ != 0; }

 private:
  std::uint64_t id_ = 0;
};

class NotificationCenter {
 public:
  static NotificationCenter& shared();

  // `name` empty observes every notification.
  [[nodiscard]] ObserverToken add_observer(std::string name, std::function<void(const Notification&)> observer);

  // Callable from any thread. Observers present when the notification is
  // delivered get it, on the main queue, in the order they were added.
  void post(std::string name, nlohmann::json payload = nlohmann::json::object());
  // Main thread only. Every observer present now has run, in the order they
  // were added, when this returns; for a poster that reads what the observers
  // write (a dialog confirming after its fields committed their typing).
  void post_now(std::string name, nlohmann::json payload = nlohmann::json::object());

  // Main thread only. Like `post_now`, with an empty object as the reply box;
  // returns the box once every observer has run.
  nlohmann::json request_now(std::string name, nlohmann::json payload = nlohmann::json::object());

  void remove_observer(std::uint64_t id);
  // Whether anyone observes `name` now (an observer of every name counts);
  // a poster of frequent notifications skips the post without one.
  bool has_observers(std::string_view name) const;
};

}  // namespace platform
