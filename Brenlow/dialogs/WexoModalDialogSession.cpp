/*
 * Runs a dialog as a blocking call: run_dialog builds a window around the caller's content and
 * spins a nested event loop until its session stops. The content's end action, the window's cancel
 * callback and window_should_close all lead to stop(), which clears running_ and quits the loop.
 * The session lives as long as the call, while the window is deleted later from the event loop, so
 * the two must be unhooked from each other before run_dialog returns.
 */
#include "Brenlow/dialogs/WexoModalDialogSession.h"

#include <QEventLoop>
#include <QFileDialog>
#include <QLayout>
#include <QVBoxLayout>

#include "Brenlow/dialogs/WexoFloatingDialog.h"
#include "Brenlow/dialogs/WexoVibrantDialogHost.h"
#include "Brenlow/models/placement/content_fitting.h"
#include "Brenlow/windowing/WexoAppActivation.h"
#include "Brenlow/windowing/panel_backdrop.h"
#include "Brenlow/windowing/text_focus.h"
#include "Brenlow/windowing/window_levels.h"
#include "platform/main_queue.h"

namespace brenlow {

// The running_ test makes a repeated request harmless: it neither counts again nor quits a loop
// twice.
void WexoModalDialogSession::stop() {
  if (!running_) return;
  running_ = false;
  ++stops_;
  if (loop_) loop_->quit();
}

// Answers false because run_dialog hides and deletes the window itself after the loop.
bool WexoModalDialogSession::window_should_close() {
  stop();
  return false;
}

// Returned by reference so that a test can assign it; the one static is shared by every run.
std::function<void(WexoAuxDialogWindow*, WexoModalDialogSession*)>& WexoModalDialogSession::on_shown_for_testing() {
  static std::function<void(WexoAuxDialogWindow*, WexoModalDialogSession*)> hook;
  return hook;
}

void WexoModalDialogSession::run_dialog(const std::string& title, bool focusesFirstField,
                                        const std::function<QWidget*(std::function<void()> end)>& content) {
  auto session = std::make_shared<WexoModalDialogSession>();
  // The content and window hold copies of end and can outlive the session, so a late call finds
  // nothing to lock.
  std::weak_ptr<WexoModalDialogSession> weak = session;
  std::function<void()> end = [weak] {
    if (auto s = weak.lock()) s->stop();
  };
  auto* window = new WexoAuxDialogWindow();
  auto* host = new WexoVibrantDialogHost(content(end), window);
  auto* layout = new QVBoxLayout(window);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(host);
  window->setWindowTitle(QString::fromStdString(title));
  window->delegate = session.get();
  window->set_on_cancel(end);
  set_window_level(window, wexo_level::modal_panel);
  window->setWindowModality(Qt::ApplicationModal);
  force_dark_appearance(window);

  layout->activate();
  WexoContentFitter fitter;
  fitter.fitting_size = [window] {
    window->layout()->activate();
    const QSize hint = window->sizeHint();
    return WexoSize{static_cast<double>(hint.width()), static_cast<double>(hint.height())};
  };
  fitter.content_size = [window] {
    return WexoSize{static_cast<double>(window->width()), static_cast<double>(window->height())};
  };
  fitter.set_content_size = [window](WexoSize size) {
    const QSize s(static_cast<int>(std::lround(size.width)), static_cast<int>(std::lround(size.height)));
    window->setFixedSize(s);
    window->set_client_size(s);
  };
  fit_to_content(fitter);
  const std::optional<WexoScreen> screen = WexoFloatingDialog::preferredScreen(nullptr, window);
  WexoFloatingDialog::center(window, screen);
  window->show();
  WexoAppActivation::activate(window);
  window->layout()->activate();
  // Centred again because showing the window and laying it out can change its size.
  WexoFloatingDialog::center(window, screen);

  QEventLoop loop;
  session->loop_ = &loop;
  platform::main_queue_post([weak_window = QPointer<WexoAuxDialogWindow>(window), focusesFirstField] {
    if (weak_window) focus_text_field(weak_window, focusesFirstField);
  });
  session->running_ = true;
  if (on_shown_for_testing()) on_shown_for_testing()(window, session.get());
  // The hook may already have stopped the run. A quit before exec has no effect, so entering the
  // loop then would block with nothing left to end it.
  if (session->running_) loop.exec(QEventLoop::DialogExec);
  session->loop_ = nullptr;
  // The loop can also end without stop(), as when the application quits; that still counts as one
  // stop.
  if (session->running_) {
    session->running_ = false;
    ++session->stops_;
  }
  window->set_on_cancel(nullptr);
  window->delegate = nullptr;
  window->hide();
  window->deleteLater();
}

int WexoModalDialogSession::run(QFileDialog& panel) {
  set_window_level(&panel, wexo_level::modal_panel);
  QPointer<QFileDialog> guarded(&panel);
  platform::main_queue_post([guarded] {
    // Sets the level once more from the queue, as exec() below blocks until the panel is answered.
    if (guarded) set_window_level(guarded, wexo_level::modal_panel);
  });
  return panel.exec();
}

}  // namespace brenlow
