#pragma once

// The brush popover's content: the title, the Diameter, Hardness and Spacing
// sliders on the shared brush options and a way to the Brushes palette. The
// sliders write when a drag ends or the field commits; the model clamps and
// announces, and the content shows the stored values again.

#include <QWidget>

#include <cstdint>
#include <functional>

#include "Brenlow/palettes/WexoDeferredRefresh.h"

class QPushButton;

namespace brenlow {

class WexoOptSliderWidget;
class WexoToolOptionsModel;

class WexoBrushPopoverContent : public QWidget {
 public:
  // `close` closes the popover; called before the Brushes palette shows.
  WexoBrushPopoverContent(WexoToolOptionsModel& opts, std::function<void()> close, QWidget* parent = nullptr);
  ~WexoBrushPopoverContent() override;

  WexoOptSliderWidget* diameter() const { return diameter_; }
  WexoOptSliderWidget* hardness() const { return hardness_; }
  WexoOptSliderWidget* spacing() const { return spacing_; }
  QPushButton* brushesButton() const { return brushes_; }
  void refresh();

 private:
  WexoToolOptionsModel& opts_;
  std::function<void()> close_;
  WexoOptSliderWidget* diameter_ = nullptr;
  WexoOptSliderWidget* hardness_ = nullptr;
  WexoOptSliderWidget* spacing_ = nullptr;
  QPushButton* brushes_ = nullptr;
  std::uint64_t observer_ = 0;
  // The notice comes before the value is stored: show it one turn later.
  WexoDeferredRefresh refresh_soon_{[this] { refresh(); }};
};

inline constexpr int kBrushPopoverContentWidth = 268;

}  // namespace brenlow
