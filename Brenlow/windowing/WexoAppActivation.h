#pragma once

// Whether Korvi is the active application, and the moments it stops and
// starts being it. Qt reports the application inactive once none of its
// windows has had the focus for a moment, so a click from one Korvi window
// to another does not count. Main thread only.

#include <cstdint>
#include <functional>
#include <optional>

#include "platform/observer_list.h"

class QWidget;

namespace brenlow {

class WexoAppActivation {
 public:
  static WexoAppActivation& shared();

  bool is_active() const;
  // Called when the application resigns, respectively becomes, active.
  std::uint64_t add_resign_observer(std::function<void()> observer);
  std::uint64_t add_become_observer(std::function<void()> observer);
  void remove_observer(std::uint64_t id);

  // Brings `window` to the front and gives it the keyboard, taking the focus
  // from other applications as far as the window manager allows.
  static void activate(QWidget* window);
  // Lays `window` out and activates it; a hidden one shows after that first
  // layout, without flashing empty.
  static void present(QWidget* window);

  // Tests drive the state themselves: a value overrides the system's and
  // tells the observers of a change; none returns to the system's.
  void set_active_for_testing(std::optional<bool> active);

 private:
  WexoAppActivation();
  void state_changed(bool active);

  std::optional<bool> override_;
  bool last_active_ = false;
  // One list, so that every observer has its own id; told the new state.
  platform::ObserverList<bool> observers_;
};

}  // namespace brenlow
