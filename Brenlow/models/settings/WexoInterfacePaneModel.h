#pragma once

// Settings ▸ Interface: the application's light or dark appearance, applied
// at once and again at every launch, and the text size of the floating
// palettes ("WexoPrefUITextSize": Medium is the key's absence). Main thread.

#include <functional>
#include <string>
#include <string_view>

#include "packages/utilities/settings/preference_accessors.h"

namespace brenlow {

enum class WexoUITextSize { small, medium, large };
std::string_view wexo_ui_text_size_raw(WexoUITextSize size);
std::string_view wexo_ui_text_size_title(WexoUITextSize size);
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
  // Writes only a new value: medium removes the key.
  void setSize(WexoUITextSize size);

 private:
  WexoUITextSizePref() : size_(stored()) {}
  WexoUITextSize size_;
};

class WexoInterfacePaneModel {
 public:
  static constexpr const char* kTextSizeReason =
      "Not available in this build: the floating palettes keep their own text size.";

  // `apply` shows the stored appearance on every window.
  explicit WexoInterfacePaneModel(std::function<void()> apply);

  utilities::WexoAppAppearance appearance() const { return appearance_; }
  // The pane comes on screen: a change made elsewhere shows.
  void reload() { appearance_ = utilities::appAppearance(); }
  // Nothing for the current choice; otherwise stores and applies it.
  void selectAppearance(utilities::WexoAppAppearance appearance);

  // The palette host does not follow the text size yet.
  static bool textSizeAvailable() { return false; }

 private:
  std::function<void()> apply_;
  utilities::WexoAppAppearance appearance_;
};

}  // namespace brenlow
