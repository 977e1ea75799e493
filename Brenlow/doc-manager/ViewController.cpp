/*
 * Fills a document window with its canvas, rulers, scrollbar, status row and tab strip, and routes
 * canvas gestures back to the window session. Document::makeWindowControllers creates the
 * controller on the window, sets gui_delegatex, then calls setupNativeCanvas, and afterwards takes
 * skia_view to boot the document. The order matters, because the setup does nothing without a
 * session. Widgets belong to the window through Qt parenting, while the session is reached only
 * through weak pointers.
 */
#include "Brenlow/doc-manager/ViewController.h"

#include <QBoxLayout>
#include <QMainWindow>

#include "Brenlow/doc-manager/Document.h"
#include "Brenlow/doc-manager/WexoCanvasDropRoad.h"
#include "Brenlow/doc-manager/WexoWindowSession.h"
#include "Brenlow/doc-manager/WexoWindowDocument.h"
#include "Brenlow/doc-manager/WexoWindowPalettes.h"
#include "Brenlow/doc-manager/WexoWindowView.h"
#include "Brenlow/models/window-state/SVGBottomPanelVM.h"
#include "Brenlow/models/window-state/SVGToolVM.h"
#include "Brenlow/doc-manager/WexoDocWindowController.h"
#include "Brenlow/doc-manager/WexoDocumentTabBarController.h"
#include "Brenlow/views/WexoDocumentTabBarView.h"
#include "Brenlow/views/WexoGPURulerContainerView.h"
#include "Brenlow/views/WexoScrollbarView.h"
#include "Brenlow/views/WexoStatusBarView.h"
#include "Brenlow/views/window_chrome_colours.h"
#include "SkiaBridge/widget/WexoSkiaViewWidget.h"
#include "platform/log.h"

namespace brenlow {

// The window as parent and the object name together are what of() searches by; changing either
// makes that lookup return null.
ViewController::ViewController(QMainWindow* window) : QObject(window), window_(window) {
  setObjectName("ViewController");
}

ViewController::~ViewController() { platform::log(platform::LogLevel::Debug, "", "release_controller"); }

// Looks at direct children only, so a controller nested deeper in the window is not found. A null
// window gives null.
ViewController* ViewController::of(QWidget* window) {
  return window ? window->findChild<ViewController*>("ViewController", Qt::FindDirectChildrenOnly) : nullptr;
}

void ViewController::setupNativeCanvas() {
  std::shared_ptr<WexoWindowSession> controller = gui_delegatex.lock();
  // An existing container also ends the call, so a second call keeps the first canvas and its
  // callbacks.
  if (!controller || !window_ || skia_container) return;
  auto* canvas = new skiabridge::WexoSkiaViewWidget();
  canvas->canvas().setSceneMode(true);
  auto* container = new WexoGPURulerContainerView(canvas, window_);
  skia_view = canvas;
  skia_container = container;
  // The callbacks live as long as the container, so they capture the session weakly: they neither
  // prolong its life nor act once it has gone.
  std::weak_ptr<WexoWindowSession> weak = controller;
  container->onGuideCreateContent = [weak](const std::string& kind, double value) {
    if (auto self = weak.lock()) self->view().add_guide(kind, value);
  };
  container->onGuideDialog = [weak](const std::string& id, double value) {
    if (auto self = weak.lock()) self->view().open_shape_or_guide_dialog(id, value, 0);
  };
  WexoCanvasDropTarget::install(canvas, weak);
  container->onRulerOriginSet = [weak](double x, double y) {
    if (auto self = weak.lock()) self->view().set_ruler_origin(x, y);
  };
  window_->setCentralWidget(make_window_content(*controller, container));
}

QWidget* ViewController::make_window_content(WexoWindowSession& controller, QWidget* canvas_area) {
  // Canvas and vertical scrollbar, then the status row ending in the corner
  // square under the scrollbar; no gaps between the cells.
  auto* content = new QWidget(window_);
  content->setObjectName("documentContent");
  auto* column = new QVBoxLayout(content);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  auto divider = [content](bool upright) { return chrome_divider_line(content, upright); };

  // The group's tab strip heads the content; the window manager owns the
  // title bar.
  if (controller.document().xdoc()) {
    tab_bar = new WexoDocumentTabBarController(controller.document().xdoc(), content);
    column->addWidget(tab_bar->bar());
  }
  auto* canvas_row = new QHBoxLayout();
  canvas_row->setSpacing(0);
  canvas_row->addWidget(canvas_area, 1);
  canvas_row->addWidget(divider(true));
  vertical_scrollbar = new WexoScrollbarView(controller.palettes().svg_bottom_panel_sui_vm(), true, content);
  canvas_row->addWidget(vertical_scrollbar);
  // canvas_row has no parent widget until it joins column; here its canvas moves from the window
  // to content. The stretch of 1 gives this row the spare height.
  column->addLayout(canvas_row, 1);
  column->addWidget(divider(false));
  auto* status_row = new QHBoxLayout();
  status_row->setSpacing(0);
  status_bar = new WexoStatusBarView(controller.palettes().svg_bottom_panel_sui_vm(),
                                     controller.palettes().svg_tool_sui_vm(), content);
  // The status bar takes the width the fixed cells leave: in a row 800 wide, 784 less the divider.
  status_row->addWidget(status_bar, 1);
  status_row->addWidget(divider(true));
  auto* corner = new QWidget(content);
  corner->setFixedSize(16, 22);
  // A plain QWidget paints no background of its own without this; the fill uses the palette's
  // Window colour set below.
  corner->setAutoFillBackground(true);
  QPalette palette = corner->palette();
  palette.setColor(QPalette::Window, chrome_background());
  corner->setPalette(palette);
  status_row->addWidget(corner);
  column->addLayout(status_row);
  return content;
}

}  // namespace brenlow
