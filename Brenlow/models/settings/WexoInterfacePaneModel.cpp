/*
 * Turns the two interface choices into stored preferences, titles and a font scale. The text size
 * lives in one shared preference object that tells its observers of each setting, while the pane
 * model keeps its own copy of the appearance and hands the display work to a callback.
 */
#include "Brenlow/models/settings/WexoInterfacePaneModel.h"

#include "platform/user_defaults.h"

namespace brenlow {

namespace {

constexpr const char* kTextSizeKey = "WexoPrefUITextSize";

}  // namespace

std::string_view wexo_ui_text_size_raw(WexoUITextSize size) {
  switch (size) {
    case WexoUITextSize::small: return "small";
    case WexoUITextSize::large: return "large";
    case WexoUITextSize::medium: break;
  }
  // Medium and any value outside the enum end here, matching how stored() reads unknown text.
  return "medium";
}

std::string_view wexo_ui_text_size_title(WexoUITextSize size) {
  switch (size) {
    case WexoUITextSize::small: return "Small";
    case WexoUITextSize::large: return "Large";
    case WexoUITextSize::medium: break;
  }
  return "Medium";
}

// Small gives 11/13, about 0.85, and large 15/13, about 1.15, so a 13 point font becomes 11 or 15
// points.
double wexo_ui_text_scale(WexoUITextSize size) {
  switch (size) {
    case WexoUITextSize::small: return 11.0 / 13.0;
    case WexoUITextSize::large: return 15.0 / 13.0;
    case WexoUITextSize::medium: break;
  }
  return 1.0;
}

std::string_view wexo_app_appearance_title(utilities::WexoAppAppearance appearance) {
  switch (appearance) {
    case utilities::WexoAppAppearance::light: return "Light";
    case utilities::WexoAppAppearance::dark: return "Dark";
    case utilities::WexoAppAppearance::system: break;
  }
  return "System";
}

WexoUITextSizePref& WexoUITextSizePref::shared() {
  // Never destroyed: palettes closing at exit still leave it.
  static WexoUITextSizePref* pref = new WexoUITextSizePref();
  return *pref;
}

// The match is exact and case counts: "Large" would read as medium. These words must stay the same
// as those from wexo_ui_text_size_raw, or a saved size is lost at the next start.
WexoUITextSize WexoUITextSizePref::stored() {
  const std::string raw = platform::UserDefaults::shared().get_string(kTextSizeKey, "");
  if (raw == "small") return WexoUITextSize::small;
  if (raw == "large") return WexoUITextSize::large;
  return WexoUITextSize::medium;
}

void WexoUITextSizePref::setSize(WexoUITextSize size) {
  // Compared before size_ is overwritten; observers are told even when the size is the same, but
  // the preferences are then left alone.
  const bool changed = size != size_;
  size_ = size;
  observers_.notify(size);
  if (!changed) return;
  if (size == WexoUITextSize::medium) {
    platform::UserDefaults::shared().remove(kTextSizeKey);
  } else {
    platform::UserDefaults::shared().set(kTextSizeKey, std::string(wexo_ui_text_size_raw(size)));
  }
}

WexoInterfacePaneModel::WexoInterfacePaneModel(std::function<void()> apply)
    : apply_(std::move(apply)), appearance_(utilities::appAppearance()) {}

void WexoInterfacePaneModel::selectAppearance(utilities::WexoAppAppearance appearance) {
  if (appearance == appearance_) return;
  appearance_ = appearance;
  // Stored before apply_ runs, because apply_ is given no argument and works from the stored
  // value.
  utilities::store_app_appearance(appearance);
  if (apply_) apply_();
}

}  // namespace brenlow
