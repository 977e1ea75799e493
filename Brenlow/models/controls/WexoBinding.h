#pragma once

// A two-way reference to a value that lives elsewhere (a tool option, a field
// of a palette's state): reading calls `get`, writing calls `set`.

#include <functional>
#include <memory>
#include <utility>

namespace brenlow {

template <class T>
struct WexoBinding {
  std::function<T()> get;
  std::function<void(T)> set;

  T operator()() const { return get ? get() : T{}; }
  void operator()(T value) const {
    if (set) set(std::move(value));
  }
  explicit operator bool() const { return static_cast<bool>(get); }

  // A binding over a value of its own, for owners without a model.
  static WexoBinding stored(T initial) {
    auto box = std::make_shared<T>(std::move(initial));
    return {[box] { return *box; }, [box](T value) { *box = std::move(value); }};
  }
};

}  // namespace brenlow
