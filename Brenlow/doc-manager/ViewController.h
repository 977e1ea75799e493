#pragma once

// The content of a document window: the canvas inside its ruler container
// with the vertical scrollbar and the status row, set as the window's
// central widget, with the rulers' guide and origin
// requests going to the window controller. It lives as a child of its window.
// Main thread only.

#include <QObject>
#include <QPointer>

#include <memory>

class QMainWindow;
class QWidget;

namespace skiabridge {
class WexoSkiaViewWidget;
}

namespace brenlow {

class WexoWindowSession;
class WexoGPURulerContainerView;
class WexoDocumentTabBarController;
class WexoScrollbarView;
class WexoStatusBarView;

class ViewController : public QObject {
 public:
  explicit ViewController(QMainWindow* window);
  ~ViewController() override;

  std::weak_ptr<WexoWindowSession> gui_delegatex;
  QPointer<skiabridge::WexoSkiaViewWidget> skia_view;
  QPointer<WexoGPURulerContainerView> skia_container;
  QPointer<WexoScrollbarView> vertical_scrollbar;
  QPointer<WexoStatusBarView> status_bar;
  QPointer<WexoDocumentTabBarController> tab_bar;

  // Builds the canvas and its rulers once; nothing without a window
  // controller or a window.
  void setupNativeCanvas();

  // The controller of the window's content, or null.
  static ViewController* of(QWidget* window);

 private:
  QWidget* make_window_content(WexoWindowSession& controller, QWidget* canvas_area);

  QPointer<QMainWindow> window_;
};

}  // namespace brenlow
