#pragma once

// The Filter Gallery window's content: the live preview on the left; on the
// right the filter tiles, the chain list and the selected effect's
// parameters; below them the message line and the footer (As Smart Filters,
// Cancel or Reset with Alt held, OK). All rules live in
// WexoFilterGalleryDialog; the widget shows the renderer's picture, busy
// flag, thumbnails and last error as they change. Main thread only.

#include <QImage>
#include <QWidget>

#include <map>
#include <memory>
#include <optional>
#include <string>

#include "Brenlow/dialogs/WexoFilterGalleryPreviewView.h"
#include "Brenlow/models/dialogs/WexoFilterGalleryDialog.h"
#include "Brenlow/models/dialogs/WexoFilterGalleryRenderer.h"

namespace platform {
class UserDefaults;
}

class QLabel;
class QPushButton;
class QScrollArea;
class QVBoxLayout;

namespace brenlow {

class WexoAdjustDialogFooterWidget;
class WexoAdjustValidationText;
class WexoFilterGalleryEffectRow;
class WexoFilterGalleryParamEditorWidget;
class WexoFilterGalleryTile;
class WexoOptionKeyTracker;

struct WexoFilterGallerySetup;

class WexoFilterGalleryDialogWidget : public QWidget {
 public:
  // `renderer` may be null (nothing is ever rendered then).
  WexoFilterGalleryDialogWidget(std::shared_ptr<WexoFilterGalleryDialog> model,
                                std::shared_ptr<WexoFilterGalleryRenderer> renderer, QWidget* parent = nullptr);
  ~WexoFilterGalleryDialogWidget() override;

  // The gallery the Filter Gallery command asks for: the dialog's chain
  // renders on the setup's renderer.
  static WexoFilterGalleryDialogWidget* create(WexoFilterGallerySetup setup, platform::UserDefaults& defaults,
                                               QWidget* parent = nullptr);

  WexoFilterGalleryDialog& model() { return *model_; }
  // Every part shows the model again; changes of the model arrive here on
  // the next turn of the event loop.
  void refresh();

  WexoFilterGalleryPreviewView* preview() const { return preview_; }
  const std::map<std::string, WexoFilterGalleryTile*>& tiles() const { return tiles_; }
  std::vector<WexoFilterGalleryEffectRow*> effectRows() const;
  WexoFilterGalleryParamEditorWidget* editor() const { return editor_; }
  QLabel* countLabel() const { return count_; }
  QPushButton* okButton() const;
  QPushButton* secondButton() const;
  QPushButton* smartButton() const { return smart_; }
  QString messageText() const;

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void showRenderer();
  void rebuildRows();
  void rebuildEditorIfNeeded();

  std::shared_ptr<WexoFilterGalleryDialog> model_;
  std::shared_ptr<WexoFilterGalleryRenderer> renderer_;
  std::uint64_t observer_ = 0;
  std::uint64_t rendererObserver_ = 0;
  bool refreshQueued_ = false;
  bool shown_ = false;
  WexoFilterGalleryPreviewHost::Coordinator host_;
  std::map<std::string, WexoFilterGalleryPicture> thumbnailsShown_;
  WexoFilterGalleryPreviewView* preview_ = nullptr;
  std::map<std::string, WexoFilterGalleryTile*> tiles_;
  QLabel* count_ = nullptr;
  QLabel* emptyText_ = nullptr;
  QScrollArea* rowsArea_ = nullptr;
  QWidget* rowsHolder_ = nullptr;
  QVBoxLayout* rowsLayout_ = nullptr;
  QVBoxLayout* editorSlot_ = nullptr;
  WexoFilterGalleryParamEditorWidget* editor_ = nullptr;
  WexoAdjustValidationText* message_ = nullptr;
  WexoAdjustDialogFooterWidget* footer_ = nullptr;
  QPushButton* smart_ = nullptr;
  WexoOptionKeyTracker* altTracker_ = nullptr;
};

}  // namespace brenlow
