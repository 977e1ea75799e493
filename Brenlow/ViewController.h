#pragma once

// The content of a document window: the canvas inside its ruler container,
// set as the window's central widget, with the rulers' guide and origin
// requests going to the window controller. It lives as a child of its window.
// Main thread only.

#include <QObject>
#include <QPointer>

#include <memory>

class QMainWindow;

namespace skiabridge {
class WexoSkiaViewWidget;
}

namespace brenlow {

class WexoDocManager;
class WexoGPURulerContainerView;

class ViewController : public QObject {
 public:
  explicit ViewController(QMainWindow* window);
  ~ViewController() override;

  std::weak_ptr<WexoDocManager> gui_delegatex;
  QPointer<skiabridge::WexoSkiaViewWidget> skia_view;
  QPointer<WexoGPURulerContainerView> skia_container;

  // Builds the canvas and its rulers once; nothing without a window
  // controller or a window.
  void setupNativeCanvas();

  // The controller of the window's content, or null.
  static ViewController* of(QWidget* window);

 private:
  QPointer<QMainWindow> window_;
};

}  // namespace brenlow
