#pragma once

// The Layer Properties dialog (also New Layer and New Fill Layer): a layer's
// name, label colour, blend mode and opacity in percent. It only edits its
// values and hands them to its callbacks; the opener applies them and closes
// the window. WexoLayerPropertiesDialogWidget shows it. Main thread only.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace brenlow {

class WexoLayerPropertiesDialog {
 public:
  // name as typed, blend key, opacity in whole percent, label colour name.
  using OK = std::function<void(const std::string& name, const std::string& blendKey, std::int64_t opacity,
                                const std::string& label)>;

  WexoLayerPropertiesDialog(std::string title, bool isGroup, std::optional<std::string> note, OK onOK,
                            std::function<void()> onCancel, std::string name, std::string blendKey, double opacity,
                            std::string label);

  const std::string title;
  const bool isGroup;
  const std::optional<std::string> note;

  const std::string& name() const { return name_; }
  void setName(std::string name) { name_ = std::move(name); }
  const std::string& blendKey() const { return blend_key_; }
  void setBlendKey(std::string key) { blend_key_ = std::move(key); }
  double opacity() const { return opacity_; }
  void setOpacity(double percent);
  const std::string& label() const { return label_; }
  void setLabel(std::string label) { label_ = std::move(label); }

  // The opacity field: the rounded value; typed text that is no whole
  // number leaves the value.
  std::string opacityText() const;
  void setOpacityText(const std::string& text);

  // OK is offered once the name holds more than spaces and tabs.
  bool okEnabled() const;
  void commit() const;
  void cancel() const;

  // Called after any value changed, so the widget can show it again.
  std::function<void()> changed;

 private:
  void notify() const {
    if (changed) changed();
  }

  OK on_ok_;
  std::function<void()> on_cancel_;
  std::string name_;
  std::string blend_key_;
  double opacity_ = 100;
  std::string label_;
};

}  // namespace brenlow
