#pragma once

// The Average dialog: which axis the selected anchor points are averaged on.
// OK hands on "y" for Horizontal, "x" for Vertical and "both" for Both.
// WexoAverageAxisDialogWidget shows it. Main thread only.

#include <array>
#include <functional>
#include <string>
#include <string_view>

namespace brenlow {

class WexoAverageAxisDialog {
 public:
  enum class Axis { horizontal, vertical, both };
  struct AxisRow {
    Axis axis;
    std::string_view raw;
    std::string_view title;
    // What OK hands on.
    std::string_view result;
  };
  static const std::array<AxisRow, 3>& axes();

  WexoAverageAxisDialog(std::function<void()> onCancel, std::function<void(std::string)> onOK)
      : on_cancel_(std::move(onCancel)), on_ok_(std::move(onOK)) {}

  Axis axis() const { return axis_; }
  void setAxis(Axis axis) { axis_ = axis; }
  void ok() const;
  void cancel() const;

 private:
  std::function<void()> on_cancel_;
  std::function<void(std::string)> on_ok_;
  Axis axis_ = Axis::both;
};

}  // namespace brenlow
