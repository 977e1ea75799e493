#pragma once

// The Expand dialog: whether strokes become filled outlines. OK hands the
// choice on. WexoExpandDialogWidget shows it. Main thread only.

#include <functional>

namespace brenlow {

class WexoExpandDialog {
 public:
  WexoExpandDialog(std::function<void()> onCancel, std::function<void(bool)> onOK)
      : on_cancel_(std::move(onCancel)), on_ok_(std::move(onOK)) {}

  bool outlineStroke() const { return outline_stroke_; }
  void setOutlineStroke(bool on) { outline_stroke_ = on; }
  void ok() const {
    if (on_ok_) on_ok_(outline_stroke_);
  }
  void cancel() const {
    if (on_cancel_) on_cancel_();
  }

 private:
  std::function<void()> on_cancel_;
  std::function<void(bool)> on_ok_;
  bool outline_stroke_ = true;
};

}  // namespace brenlow
