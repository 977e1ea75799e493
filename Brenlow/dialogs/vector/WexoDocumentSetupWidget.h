#pragma once

// The vector Document Setup dialog: page size, orientation, the page setup
// and a printer's paper, the page margin and colour mode; the unit; the grid
// and snapping with their subdivisions. It edits the model in place, asks
// for a preview whenever a grid value changed, and leaves OK and Cancel to
// its opener; a page OK cannot take is refused in place. Tab walks the five
// length fields. Main thread only.

#include <QWidget>

#include <functional>
#include <memory>
#include <string>

#include "Brenlow/models/dialogs/WexoDocumentSetupModel.h"

class QLabel;
class QLineEdit;

namespace brenlow {

class WexoDocumentSetupWidget : public QWidget {
 public:
  WexoDocumentSetupWidget(std::shared_ptr<WexoDocumentSetupModel> model, std::function<void()> onCancel,
                          std::function<void()> onOK, std::function<void()> onPreview, QWidget* parent = nullptr);

  // Shows the model's values again.
  void refresh();
  // The OK button's step: closes through `onOK` unless the page is refused.
  void confirm();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // After an edit: the fields again, and a preview when a grid value changed.
  void edited();
  QLineEdit* lengthField(const char* name, std::function<void(double shown)> store);

  std::shared_ptr<WexoDocumentSetupModel> model_;
  std::function<void()> on_cancel_, on_ok_, on_preview_;
  std::string signature_;
  std::vector<QLineEdit*> lengths_;  // in Tab order
  std::vector<std::function<void()>> refreshers_;
  QLabel* refusal_ = nullptr;
  bool refreshing_ = false;
};

}  // namespace brenlow
