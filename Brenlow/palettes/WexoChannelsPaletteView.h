#pragma once

// The Channels palette: the hand-drawn channel list, the footer (load,
// save, new, delete) and each row's context menu, over the shared
// `WexoChannelsVM`. Main thread only.

#include <memory>

#include "Brenlow/palettes/WexoRasterPaletteHost.h"

class QMenu;
class QScrollArea;

namespace brenlow {

class WexoDivuzChannelsListView;

class WexoChannelsPaletteView : public WexoRasterPaletteHost {
 public:
  explicit WexoChannelsPaletteView(WexoPaletteManager& manager, QWidget* parent = nullptr);

  WexoDivuzChannelsListView* list() const { return list_; }
  QToolButton* loadButton() const { return load_; }
  QToolButton* saveButton() const { return save_; }
  QToolButton* newButton() const { return new_; }
  QToolButton* deleteButton() const { return delete_; }
  QMenu* contextMenuForRow(std::int64_t row);
  void addOptionsMenuRows(QMenu& menu) override;

 protected:
  void rebuild() override;

 private:
  WexoDivuzChannelsListView* list_ = nullptr;
  QScrollArea* scroll_ = nullptr;
  QToolButton* load_ = nullptr;
  QToolButton* save_ = nullptr;
  QToolButton* new_ = nullptr;
  QToolButton* delete_ = nullptr;
  QMenu* row_menu_ = nullptr;
  std::shared_ptr<WexoDivuzThumbnailSource> thumbs_;
};

}  // namespace brenlow
