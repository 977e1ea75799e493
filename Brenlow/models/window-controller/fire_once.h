#pragma once

// A completion that reports at most once: the first call runs `completion`,
// later ones do nothing. Copies share the one state. Main thread.

#include <functional>
#include <memory>
#include <utility>

namespace brenlow {

inline std::function<void(bool)> fireOnce(std::function<void(bool)> completion) {
  if (!completion) return [](bool) {};
  auto shared = std::make_shared<std::function<void(bool)>>(std::move(completion));
  return [shared](bool result) {
    if (!*shared) return;
    std::function<void(bool)> fire = std::move(*shared);
    *shared = nullptr;
    fire(result);
  };
}

}  // namespace brenlow
