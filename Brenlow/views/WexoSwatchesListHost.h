#pragma once

// The scroll area that holds the swatch list: a vertical scroll bar only,
// no frame, the list as wide as the visible area and at least as tall.
// Each update hands the list its width first, then mode, reorder switch and
// items, then sizes it to its content. Main thread only.

#include <QScrollArea>

#include <cstdint>
#include <vector>

#include "Brenlow/views/WexoSwatchesListView.h"

namespace brenlow {

class WexoSwatchesListHost : public QScrollArea {
 public:
  explicit WexoSwatchesListHost(QWidget* parent = nullptr);

  void updateList(std::int64_t mode, bool reorderEnabled, std::vector<WexoSwatchRowItem> items,
                  WexoSwatchesListDelegate delegate);
  WexoSwatchesListView& list() { return *list_; }

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void fit();

  WexoSwatchesListView* list_;
};

}  // namespace brenlow
