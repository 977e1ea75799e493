#pragma once

// The rules of a dialog that edits one whole number as typed and on a
// slider or marker (Posterize's levels, Threshold's level): every keystroke
// that reads as an allowed number moves the slider and previews, other text
// waits for OK's check; the slider clamps; one preset key; the opening
// number previews on appearance unless a stored default moved it; Alt's
// Reset previews the opening number without resetting the preview. It
// hands values to its opener's closures and never touches a document. Main
// thread only.

#include <algorithm>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "Brenlow/models/adjustments/adjustment_validation.h"
#include "Brenlow/models/dialogs/WexoAdjustDialogFlow.h"
#include "Brenlow/models/dialogs/dialog_presets.h"

namespace brenlow {

// `Values` is a record of the one number.
template <class Values>
class WexoSingleLevelDialog {
 public:
  using Closures = WexoAdjustDialogClosures<Values>;
  struct Rule {
    std::int64_t lower = 0;
    std::int64_t upper = 0;
    // The preset kind and the dictionary's one key.
    const char* presetControl = "";
    const char* presetKey = "";
    // OK's check of the typed text: the number, or false with the sentence.
    std::function<bool(std::string_view text, std::int64_t* level, std::string* sentence)> check;
  };

  WexoSingleLevelDialog(std::int64_t opening, Rule rule, Closures closures)
      : rule_(std::move(rule)), closures_(std::move(closures)), opening_(opening), text_(std::to_string(opening)),
        level_(opening) {}

  const std::string& text() const { return text_; }
  // The slider's number; the last good one while the text reads as none.
  std::int64_t level() const { return level_; }
  bool previewEnabled() const { return previewEnabled_; }
  bool optionHeld() const { return optionHeld_; }
  const std::optional<std::string>& validationMessage() const { return validationMessage_; }

  void setText(const std::string& text) {
    text_ = text;
    const std::optional<std::int64_t> n = parseWholeNumberText(text);
    if (n && *n >= rule_.lower && *n <= rule_.upper) setLevel(*n);
  }
  void setSliderLevel(std::int64_t level) { setLevel(std::clamp(level, rule_.lower, rule_.upper)); }
  void setPreviewEnabled(bool on) {
    previewEnabled_ = on;
    closures_.previewSwitched(on, validationMessage_, [this] { previewRequest(); });
  }
  void setOptionHeld(bool held) { optionHeld_ = held; }

  WexoPresetValues factoryPresetValues() const { return {{rule_.presetKey, static_cast<double>(opening_)}}; }
  WexoPresetValues presetValues() const { return {{rule_.presetKey, static_cast<double>(level_)}}; }
  void applyPreset(const WexoPresetValues& values) {
    setLevel(std::clamp(values.intValue(rule_.presetKey, level_), rule_.lower, rule_.upper));
  }
  void appear(const platform::UserDefaults& defaults) {
    const std::int64_t before = level_;
    if (auto stored = loadPresetValues(rule_.presetControl, kDefaultPresetName, defaults)) applyPreset(*stored);
    if (level_ == before) previewRequest();
  }

  void ok() {
    if (auto values = validate(); values && closures_.onApply) closures_.onApply(*values);
  }
  void cancelOrReset() {
    if (!optionHeld_) {
      closures_.cancel();
      return;
    }
    level_ = opening_;
    text_ = std::to_string(level_);
    validationMessage_.reset();
    previewRequest();
  }

 private:
  std::optional<Values> validate() {
    std::int64_t level = 0;
    std::string sentence;
    if (!rule_.check || !rule_.check(text_, &level, &sentence)) {
      validationMessage_ = sentence;
      return std::nullopt;
    }
    validationMessage_.reset();
    return Values{level};
  }
  void previewRequest() {
    if (!previewEnabled_) return;
    if (auto values = validate(); values && closures_.onPreview) closures_.onPreview(*values);
  }
  void setLevel(std::int64_t level) {
    const std::string text = std::to_string(level);
    if (level == level_ && text_ == text) return;
    level_ = level;
    text_ = text;
    validationMessage_.reset();
    previewRequest();
  }

  Rule rule_;
  Closures closures_;
  std::int64_t opening_;
  std::string text_;
  std::int64_t level_;
  bool previewEnabled_ = true;
  bool optionHeld_ = false;
  std::optional<std::string> validationMessage_;
};

}  // namespace brenlow
