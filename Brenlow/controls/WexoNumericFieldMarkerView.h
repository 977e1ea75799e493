#pragma once

// The invisible marker a numeric field places behind its text field, by which
// the numeric-field machinery recognises the field. It takes no clicks and no
// focus; it is in the marker registry while it is shown in a window.

#include <QWidget>

namespace brenlow {

class WexoNumericFieldMarkerView : public QWidget {
 public:
  explicit WexoNumericFieldMarkerView(QWidget* parent = nullptr);
  ~WexoNumericFieldMarkerView() override;

 protected:
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;
};

}  // namespace brenlow
