#pragma once

// The Filter Gallery window's content: the live preview on the left; on the
// right the filter tiles, the chain list and the selected effect's
// parameters; below them the message line and the footer (As Smart Filters,
// Cancel or Reset with Alt held, OK). All rules live in
// WexoFilterGalleryDialog; the renderer's state arrives through
// showRendererState() and setThumbnail(). Main thread only.

#include <QImage>
#include <QWidget>

#include <map>
#include <memory>
#include <optional>
#include <string>

#include "Brenlow/dialogs/WexoFilterGalleryPreviewView.h"
#include "Brenlow/models/dialogs/WexoFilterGalleryDialog.h"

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

class WexoFilterGalleryDialogWidget : public QWidget {
 public:
  struct RendererState {
    const WexoFilterGalleryPreviewHost::Picture* picture = nullptr;
    bool busy = false;
    std::optional<std::string> lastError;
  };

  explicit WexoFilterGalleryDialogWidget(std::shared_ptr<WexoFilterGalleryDialog> model, QWidget* parent = nullptr);
  ~WexoFilterGalleryDialogWidget() override;

  WexoFilterGalleryDialog& model() { return *model_; }
  void showRendererState(const RendererState& state);
  void setThumbnail(const std::string& filterId, const QImage& image);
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
  void rebuildRows();
  void rebuildEditorIfNeeded();

  std::shared_ptr<WexoFilterGalleryDialog> model_;
  std::uint64_t observer_ = 0;
  bool refreshQueued_ = false;
  bool shown_ = false;
  std::optional<std::string> lastError_;
  WexoFilterGalleryPreviewHost host_;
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
