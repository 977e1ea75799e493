/*
 * Runs one dialog window at a time in a nested event loop. runSwatchModal registers the window,
 * sizes, centres and shows it, then blocks until stopSwatchModal clears the registration and quits
 * the loop. The registered window and the current loop are static state shared by these functions;
 * the registration also tells whether a run has already ended. The loop carries no result, so the
 * content must report its choice itself.
 */
#include "Brenlow/dialogs/WexoSwatchModalHost.h"

#include <QEventLoop>
#include <QLayout>
#include <QPointer>
#include <QVBoxLayout>

#include <algorithm>

#include "Brenlow/dialogs/WexoAuxDialogWindow.h"
#include "Brenlow/dialogs/WexoFloatingDialog.h"
#include "Brenlow/dialogs/WexoVibrantDialogHost.h"
#include "Brenlow/windowing/WexoAppActivation.h"
#include "Brenlow/windowing/panel_backdrop.h"
#include "Brenlow/windowing/window_levels.h"
#include "platform/log.h"

namespace brenlow {

namespace {

// The guard is weak: a window destroyed without its loop returning no
// longer blocks the next dialog.
QPointer<QWidget>& runningWindow() {
  static QPointer<QWidget> window;
  return window;
}

QEventLoop*& runningLoop() {
  static QEventLoop* loop = nullptr;
  return loop;
}

void bringForward(QWidget* window) {
  window->show();
  window->raise();
  WexoAppActivation::activate(window);
}

}  // namespace

std::function<void(QWidget* window)>& swatchModalShownForTesting() {
  static std::function<void(QWidget*)> hook;
  return hook;
}

QWidget* swatchModalWindow() { return runningWindow().data(); }

WexoAuxDialogWindow* makeSwatchModalWindow(const std::string& title, QWidget* content, std::function<void()> onEscape) {
  auto* window = new WexoAuxDialogWindow();
  window->setWindowFlags(Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
  auto* layout = new QVBoxLayout(window);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(new WexoVibrantDialogHost(content, window));
  window->setWindowTitle(QString::fromStdString(title));
  if (onEscape) window->set_on_cancel(std::move(onEscape));
  return window;
}

bool swatchModalBusy() {
  QWidget* open = runningWindow().data();
  if (!open) return false;
  bringForward(open);
  platform::log(platform::LogLevel::Warn, "swatches",
                "swatch modal: a dialog is already open \u2014 brought it to the front instead of opening a second one");
  return true;
}

bool runSwatchModal(WexoAuxDialogWindow* window, QWidget* contentView, int minWidth, int minHeight) {
  if (swatchModalBusy()) {
    // The window belongs to this function from the call on, so a refused one is deleted too.
    window->deleteLater();
    return false;
  }
  runningWindow() = window;
  set_window_level(window, wexo_level::modal_panel);
  window->setWindowModality(Qt::ApplicationModal);
  force_dark_appearance(window);

  window->layout()->activate();
  if (contentView && contentView->layout()) contentView->layout()->activate();
  const QSize fitting = window->sizeHint();
  // A hint of 280 by 200 with minimums of 320 and 180 gives 320 by 200.
  const QSize size(std::max(fitting.width(), minWidth), std::max(fitting.height(), minHeight));
  window->set_client_size(size);
  window->resize(size);
  const std::optional<WexoScreen> screen = WexoFloatingDialog::preferredScreen(nullptr, window);
  WexoFloatingDialog::center(window, screen);
  // Shown only once laid out at its final size and place.
  window->setWindowOpacity(0);
  window->show();
  // Laid out and centred again while still transparent, so a shift caused by showing it is not
  // seen.
  window->layout()->activate();
  WexoFloatingDialog::center(window, screen);
  window->setWindowOpacity(1);
  WexoAppActivation::activate(window);

  QEventLoop loop;
  QEventLoop* outer = runningLoop();
  runningLoop() = &loop;
  bool stopped = false;
  QPointer<QWidget> guarded(window);
  if (swatchModalShownForTesting()) swatchModalShownForTesting()(window);
  // A test's hook may have ended the run already.
  stopped = runningWindow().data() != window;
  // exec() would forget a quit() made before it started, so a run that the hook ended must skip
  // the loop.
  if (!stopped && guarded) loop.exec(QEventLoop::DialogExec);
  runningLoop() = outer;
  // Cleared only while it is still this window, since another run may have registered its own.
  if (runningWindow().data() == window) runningWindow() = nullptr;
  if (guarded) {
    // The Escape handler goes first, as the window lives on until deleteLater takes effect.
    window->set_on_cancel(nullptr);
    window->hide();
    window->deleteLater();
  }
  return true;
}

void stopSwatchModal() {
  if (!runningWindow()) return;
  runningWindow() = nullptr;
  if (QEventLoop* loop = runningLoop()) loop->quit();
}

}  // namespace brenlow
