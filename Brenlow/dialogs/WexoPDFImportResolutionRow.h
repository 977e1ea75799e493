#pragma once

// The resolution row of the PDF open and import prompts, 480 × 28:
// "Resolution:", the field (1 to 9600), "pixels/inch" and the hint of the
// pixel size the page under the picker becomes ("2550 × 3300 px"),
// updated on every edit. Main thread only.

#include <QObject>
#include <QPointer>
#include <QWidget>

#include "Brenlow/models/dialogs/WexoPDFImportResolutionRowModel.h"

class QLabel;
class QLineEdit;

namespace brenlow {

class WexoPDFImportResolutionRow : public QObject {
 public:
  explicit WexoPDFImportResolutionRow(double dpi, QObject* parent = nullptr);
  ~WexoPDFImportResolutionRow() override;

  QWidget* view() const { return view_; }
  QLineEdit* field() const { return field_; }
  QLabel* hint() const { return hint_; }

  // The page the resolution applies to, in points; call updateHint after.
  void setPagePoints(double width, double height);
  void updateHint();
  // The field's value corrected to 1…9600 (300 when empty or not above 0).
  double dpi() const;

 private:
  WexoPDFImportResolutionRowModel model_;
  QPointer<QWidget> view_;
  QLineEdit* field_ = nullptr;
  QLabel* hint_ = nullptr;
};

}  // namespace brenlow
