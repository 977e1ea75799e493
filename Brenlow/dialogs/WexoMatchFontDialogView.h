#pragma once

// The Match Font dialog: the crop, the text field, the status line with its
// progress, the list of the nearest installed faces (each row drawn in its
// own face) and OK / Cancel. Starts recognition when first shown.

#include <QWidget>

#include <cstdint>
#include <functional>
#include <memory>

#include "Brenlow/models/text/WexoMatchFontVM.h"

class QLabel;
class QLineEdit;
class QListWidget;
class QProgressBar;

namespace brenlow {

class WexoAdjustDialogFooterWidget;

class WexoMatchFontDialogView : public QWidget {
 public:
  WexoMatchFontDialogView(std::shared_ptr<WexoMatchFontVM> vm, std::function<void()> onCancel,
                          std::function<void(const WexoMatchFontCandidate&)> onOK, QWidget* parent = nullptr);
  ~WexoMatchFontDialogView() override;

  WexoMatchFontVM& model() { return *vm_; }
  QListWidget* list() const { return list_; }

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void scheduleRefresh();
  void refresh();
  void refreshRows();

  std::shared_ptr<WexoMatchFontVM> vm_;
  std::function<void()> onCancel_;
  std::function<void(const WexoMatchFontCandidate&)> onOK_;
  std::uint64_t observer_ = 0;
  bool refreshQueued_ = false;
  bool appeared_ = false;
  QLabel* status_ = nullptr;
  QLineEdit* field_ = nullptr;
  QProgressBar* progress_ = nullptr;
  QListWidget* list_ = nullptr;
  WexoAdjustDialogFooterWidget* footer_ = nullptr;
};

}  // namespace brenlow
