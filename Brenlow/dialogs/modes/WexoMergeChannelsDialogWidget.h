#pragma once

// The Merge Channels dialog on screen: the Mode pop-up and one document
// pop-up per channel of the mode, rebuilt when the mode changes. The rules
// live in WexoMergeChannelsDialog.

#include <QWidget>

#include <memory>

#include "Brenlow/dialogs/modes/mode_dialog_frame.h"
#include "Brenlow/models/dialogs/WexoMergeChannelsDialog.h"

class QComboBox;
class QVBoxLayout;

namespace brenlow {

class WexoMergeChannelsDialogWidget : public QWidget {
 public:
  explicit WexoMergeChannelsDialogWidget(std::shared_ptr<WexoMergeChannelsDialog> model, QWidget* parent = nullptr);
  ~WexoMergeChannelsDialogWidget() override;
  void refresh();

 private:
  void rebuildChannelRows();

  std::shared_ptr<WexoMergeChannelsDialog> model_;
  ModeDialogFrame frame_;
  QComboBox* mode_ = nullptr;
  QVBoxLayout* channelRows_ = nullptr;
  std::vector<QComboBox*> pickers_;
  std::int64_t shownMode_ = -1;
};

}  // namespace brenlow
