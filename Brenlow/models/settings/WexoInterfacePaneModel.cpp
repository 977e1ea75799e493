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

std::string_view wexo_app_appearance_title(utilities::WexoAppAppearance appearance) {
  switch (appearance) {
    case utilities::WexoAppAppearance::light: return "Light";
    case utilities::WexoAppAppearance::dark: return "Dark";
    case utilities::WexoAppAppearance::system: break;
  }
  return "System";
}

WexoUITextSizePref& WexoUITextSizePref::shared() {
  static WexoUITextSizePref pref;
  return pref;
}

WexoUITextSize WexoUITextSizePref::stored() {
  const std::string raw = platform::UserDefaults::shared().get_string(kTextSizeKey, "");
  if (raw == "small") return WexoUITextSize::small;
  if (raw == "large") return WexoUITextSize::large;
  return WexoUITextSize::medium;
}

void WexoUITextSizePref::setSize(WexoUITextSize size) {
  if (size == size_) return;
  size_ = size;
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
  utilities::store_app_appearance(appearance);
  if (apply_) apply_();
}

}  // namespace brenlow
