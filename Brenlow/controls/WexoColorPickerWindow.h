#pragma once

// The floating colour picker window of a document window: a tool window
// (always above its parent) titled by its opener, hosting the picker view
// with its title line hidden. Closing it in any way — OK, Cancel, its close
// button, a newer picker — runs `onClose` once before it goes. Main thread.

#include <QWidget>

#include <functional>

#include "Brenlow/models/controls/WexoColorPickerVM.h"

namespace brenlow {

class WexoColorPickerWidget;

class WexoColorPickerWindow : public QWidget {
 public:
  WexoColorPickerWindow(const QString& title, WexoColorValue initial, WexoPickerCallbacks callbacks,
                        QWidget* parent);

  WexoColorPickerWidget& picker() { return *picker_; }
  std::function<void()> onClose;
  // Shown at once centred on the parent (or its screen), without a flash at
  // another place first.
  void present();

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  WexoColorPickerWidget* picker_ = nullptr;
};

}  // namespace brenlow
