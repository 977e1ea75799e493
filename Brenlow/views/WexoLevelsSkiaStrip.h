#pragma once

// One Levels strip on screen: the histogram or the output ramp drawn by
// WexoLevelsSkiaRenderer, with handles the user drags along levels 0 to
// 255. It only maps the pointer to levels and reports them; the owner
// stores the value and loads the strip again. Main thread only.

#include <QWidget>

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "Brenlow/models/dialogs/WexoLevelsDialog.h"

namespace brenlow {

struct LevelsHandleValue {
  LevelsControlField field = LevelsControlField::black;
  std::int32_t value = 0;
  bool operator==(const LevelsHandleValue&) const = default;
};

class WexoLevelsSkiaStrip : public QWidget {
 public:
  WexoLevelsSkiaStrip(bool gradient, double boxHeight, double handleWidth, double handleHeight,
                      QWidget* parent = nullptr);

  void setValues(std::vector<std::uint32_t> values);
  void setHandles(std::vector<LevelsHandleValue> handles);
  const std::vector<LevelsHandleValue>& handles() const { return handles_; }
  bool gradient() const { return gradient_; }

  std::function<void(LevelsControlField, std::int32_t)> update;
  std::function<void()> onEnded;

  // Pointer geometry, in points along a strip `width` wide.
  std::optional<LevelsHandleValue> nearestHandle(double x, double width) const;
  std::int32_t levelValue(double x, double width) const;
  void dragChanged(double x, double width);
  void dragEnded();
  std::optional<LevelsControlField> activeField() const { return activeField_; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  std::vector<std::uint32_t> values_;
  bool gradient_ = false;
  std::vector<LevelsHandleValue> handles_;
  double boxHeight_ = 0;
  double handleWidth_ = 0;
  double handleHeight_ = 0;
  std::optional<LevelsControlField> activeField_;
};

}  // namespace brenlow
