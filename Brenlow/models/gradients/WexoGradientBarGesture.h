#pragma once

// The stop bar's pointer gesture: which marker a press holds, the offset a
// pointer position gives, the removal zone below the bar, and what the host
// is told (one press, any number of moves and one end per held stop). The
// widget draws and forwards presses; this type owns the gesture state.
// View coordinates: origin top left, y down. Main thread.

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace brenlow {

struct WexoGradientBarStop {
  std::string id;
  double offset = 0;
  bool operator==(const WexoGradientBarStop&) const = default;
};

struct WexoGradientBarGeometry {
  static constexpr double kInset = 7;
  static constexpr double kBarHeight = 26;
  static constexpr double kHitRadius = 11;
  static constexpr double kEndSnap = 0.015;
  // Points below the bar's bottom edge past which a release removes.
  static constexpr double kRemovalDepth = 22;

  double viewWidth = 0;
  double barLeft() const { return kInset; }
  double barWidth() const { return viewWidth - 2 * kInset <= 1 ? 1 : viewWidth - 2 * kInset; }
  double markerX(double offset) const;
  // Within 1.5 % of either end lands on the end.
  double offsetAt(double x) const;
};

class WexoGradientBarGesture {
 public:
  struct Callbacks {
    std::function<void(const std::string&)> onPress;
    std::function<void(const std::string&, double)> onMove;
    // id, moved, removed.
    std::function<void(const std::string&, bool, bool)> onEnd;
    std::function<std::optional<std::string>(double)> onAdd;
    // Run by the host on the next turn, after onEnd.
    std::function<void(const std::string&)> onEditColor;
  };

  Callbacks callbacks;
  WexoGradientBarGeometry geometry;
  // In the order drawn; an earlier stop wins a tie.
  std::vector<WexoGradientBarStop> stops;

  // The nearest marker within 11 points horizontally.
  std::optional<std::string> hitTest(double x) const;

  void press(double x, bool doubleClick);
  void drag(double x, double y);
  void release();
  // Hovering with no button: true when the hovered stop changed.
  bool hover(std::optional<double> x);

  const std::optional<std::string>& held() const { return held_; }
  const std::optional<std::string>& pendingDelete() const { return pendingDelete_; }
  const std::optional<std::string>& hovered() const { return hovered_; }

 private:
  const WexoGradientBarStop* find(const std::string& id) const;

  std::optional<std::string> held_;
  double pressOffset_ = 0;
  bool moved_ = false;
  std::optional<std::string> pendingDelete_;
  std::optional<std::string> doubleClicked_;
  std::optional<std::string> hovered_;
};

}  // namespace brenlow
