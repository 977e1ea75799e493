#pragma once

// The Transform dialog of the scale, rotate, reflect and shear tools: the
// numbers of one transform of the selection, reported as a parameter
// dictionary for a live preview and a commit. It knows no document; its
// opener turns the dictionaries into previews and steps. Every way out
// ends with the preview dropped (a nil dictionary). Main thread only.

#include <functional>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

namespace platform {
class UserDefaults;
}

namespace brenlow {

class WexoTransformPreviewDialog {
 public:
  // Stores Scale Strokes & Effects; absent (or not a switch) is on.
  static constexpr const char* kScaleStrokesKey = "wexo_scale_strokes";
  using Params = nlohmann::json;

  WexoTransformPreviewDialog(std::string kind, std::function<void()> onCancel,
                             std::function<void(const std::optional<Params>&)> onPreview,
                             std::function<void(const Params&, bool copy)> onCommit,
                             std::function<void(bool)> onScaleStrokes, platform::UserDefaults& defaults);

  const std::string kind;
  // "Scale", "Rotate", "Reflect" or "Shear"; English keys.
  std::string title() const;
  // The kind's dictionary: "scale" sx and sy (sx again while uniform);
  // "rotate" angle; "reflect" axis; "shear" angle and axis.
  Params params() const;

  bool uniform() const { return uniform_; }
  bool preview() const { return preview_; }
  const std::string& axis() const { return axis_; }
  bool scaleStrokes() const;
  // Percent and degrees as typed; not checked against the transform.
  double sx = 100, sy = 100, angle = 0;

  // Each sends a preview (or its drop while Preview is off).
  void setUniform(bool on);
  void setPreview(bool on);
  // "vertical" or "horizontal".
  void setAxis(const std::string& axis);
  // Stored at once; no preview.
  void setScaleStrokes(bool on);
  // A number field's Return.
  void sendPreview() const;

  void ok() const;
  void copy() const;
  void cancel() const;
  // The dialog's window went away, however it closed.
  void disappeared() const;

 private:
  std::function<void()> on_cancel_;
  std::function<void(const std::optional<Params>&)> on_preview_;
  std::function<void(const Params&, bool)> on_commit_;
  std::function<void(bool)> on_scale_strokes_;
  platform::UserDefaults& defaults_;
  bool uniform_ = true;
  bool preview_ = false;
  std::string axis_ = "vertical";
  // After a way out no preview opens again.
  mutable bool ended_ = false;
};

// Transform Each: scales (percent), moves (points) and a rotation (degrees)
// for every selected object about its own centre. The dialog's fields keep
// to the ranges below; the model holds any double.
struct WexoTransformEachModel {
  static constexpr double kScaleLowest = 0, kScaleHighest = 400;
  static constexpr double kMoveLowest = -500, kMoveHighest = 500;
  static constexpr double kAngleLowest = 0, kAngleHighest = 360;
  double scaleH = 100, scaleV = 100;
  double moveH = 0, moveV = 0;
  double angle = 0;
  bool random = false;
};

}  // namespace brenlow
