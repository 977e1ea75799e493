#pragma once

// Settings ▸ Interface: the application's light or dark appearance, applied
// at once and again at every launch, and the text size of the floating
// palettes ("WexoPrefUITextSize": Medium is the key's absence). Main thread.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "packages/utilities/settings/preference_accessors.h"
#include "platform/observer_list.h"

namespace brenlow {

enum class WexoUITextSize { small, medium, large };
std::string_view wexo_ui_text_size_raw(WexoUITextSize size);
std::string_view wexo_ui_text_size_title(WexoUITextSize size);
// How much a palette's default font grows: 11 and 15 points against the
// desktop's 13; medium leaves the palette's own font as it is.
double wexo_ui_text_scale(WexoUITextSize size);
std::string_view wexo_app_appearance_title(utilities::WexoAppAppearance appearance);

// The palettes' text size, read once when first used and only written after.
class WexoUITextSizePref {
 public:
  static WexoUITextSizePref& shared();
  // A preference over what is stored now (tests; the shared one is made once).
  static WexoUITextSizePref readNow() { return WexoUITextSizePref(); }
  // "small" and "large" are theirs; anything else is medium.
  static WexoUITextSize stored();

  WexoUITextSize size() const { return size_; }
  // Tells the observers, then writes only a new value: medium removes the key.
  void setSize(WexoUITextSize size);

  // Told the size after every setting; the open palettes follow it.
  std::uint64_t add_observer(std::function<void(WexoUITextSize)> observer) {
    return observers_.add(std::move(observer));
  }
  void remove_observer(std::uint64_t id) { observers_.remove(id); }

 private:
  WexoUITextSizePref() : size_(stored()) {}
  WexoUITextSize size_;
  platform::ObserverList<WexoUITextSize> observers_;
};

class WexoInterfacePaneModel {
 public:
  // `apply` shows the stored appearance on every window.
  explicit WexoInterfacePaneModel(std::function<void()> apply);

  utilities::WexoAppAppearance appearance() const { return appearance_; }
  // The pane comes on screen: a change made elsewhere shows.
  void reload() { appearance_ = utilities::appAppearance(); }
  // Nothing for the current choice; otherwise stores and applies it.
  void selectAppearance(utilities::WexoAppAppearance appearance);

 private:
  std::function<void()> apply_;
  utilities::WexoAppAppearance appearance_;
};

}  // namespace brenlow
