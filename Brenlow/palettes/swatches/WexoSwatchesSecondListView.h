#pragma once

// The Swatches palette's second list, made of plain widgets: in a scroll
// area without scroll bars, a header per colour group, then the group's
// named rows (name view) or a grid of chips (swatch views) unless the group
// is collapsed. Rows, cells and headers hold only what they show; clicks,
// menus and keys go to the palette's list delegate, drag hovers and drops
// to the second list model. A rebuild retires the old widgets on the next
// turn, so a gesture still running in one of them finishes safely. Main
// thread only.

#include <QScrollArea>

#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "Brenlow/views/WexoSwatchesListView.h"

namespace brenlow {

class WexoSwatchesSecondList;

class WexoSwatchesSecondListView : public QScrollArea {
 public:
  explicit WexoSwatchesSecondListView(QWidget* parent = nullptr);
  ~WexoSwatchesSecondListView() override;

  // Builds the widgets afresh from the model's sections; mode 0 names,
  // 1 small chips, 2 large chips.
  void updateList(WexoSwatchesSecondList& model, std::int64_t mode, WexoSwatchesListDelegate delegate);
  // The row or chip grid showing the swatch, or the header of "g:" and a
  // group; null when none shows it.
  QWidget* widgetFor(const std::string& key) const;
  // Repaints what shows the swatch (a hover came or went).
  void repaintSwatch(const std::string& id) const;

  struct Shared;

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void fit();

  std::shared_ptr<Shared> shared_;
  std::map<std::string, QWidget*> shown_;
};

}  // namespace brenlow
