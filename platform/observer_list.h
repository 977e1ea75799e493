#pragma once

// The observers of one object's changes, each known by the id its adding
// returned. Not thread-safe: the owner's thread adds, removes and notifies.

#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

namespace platform {

template <class... Args>
class ObserverList {
 public:
  std::uint64_t add(std::function<void(Args...)> observer) {
    observers_.emplace_back(next_, std::move(observer));
    return next_++;
  }
  void remove(std::uint64_t id) {
    std::erase_if(observers_, [id](const auto& o) { return o.first == id; });
  }
  // An observer may add or remove observers while it is told.
  void notify(const Args&... args) const {
    auto observers = observers_;
    for (auto& [id, observer] : observers)
      if (observer) observer(args...);
  }

 private:
  std::vector<std::pair<std::uint64_t, std::function<void(Args...)>>> observers_;
  std::uint64_t next_ = 1;
};

}  // namespace platform
