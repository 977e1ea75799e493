/*
 * Builds the one feedback window and joins its composer, model and view. The view asks the model
 * for the status text and for whether sending is blocked, and passes Send back to it; the model
 * answers through an observer that refreshes the view and through reactions that close the window
 * or show an alert. Closing hides the window, so its state lasts until show_feedback() resets it.
 */
#include "Brenlow/WexoFeedbackWindow.h"

#include <QGuiApplication>
#include <QLabel>
#include <QMessageBox>
#include <QPointer>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>

#include <chrono>

#include "Brenlow/dialogs/WexoFloatingDialog.h"
#include "Brenlow/feedback/WexoFeedbackComposerView.h"
#include "Brenlow/models/feedback/WexoFeedbackComposerVM.h"
#include "Brenlow/models/feedback/WexoFeedbackWindowModel.h"
#include "Brenlow/windowing/WexoAppActivation.h"
#include "packages/utilities/app-support/WexoFeedbackQueue.h"

namespace brenlow {

namespace {

// Wall-clock milliseconds since the epoch, with a fraction; the model takes this function as its
// clock.
double now_ms() {
  using namespace std::chrono;
  return duration<double, std::milli>(system_clock::now().time_since_epoch()).count();
}

}  // namespace

// The window is allocated once and not deleted here, so no static destructor touches a widget
// after the application object has gone.
WexoFeedbackWindow& WexoFeedbackWindow::shared() {
  static WexoFeedbackWindow* window = new WexoFeedbackWindow();
  return *window;
}

// The model is built on *composer_, so composer_ has to stay declared before model_: members are
// made in that order and destroyed in reverse.
WexoFeedbackWindow::WexoFeedbackWindow()
    : QWidget(nullptr, Qt::Window | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::WindowMinimizeButtonHint),
      composer_(std::make_unique<WexoFeedbackComposerVM>(WexoFeedbackComposerVM::default_environment())),
      model_(std::make_unique<WexoFeedbackWindowModel>(
          *composer_,
          [](nlohmann::json body, double id, WexoFeedbackWindowModel::Completion done) {
            utilities::WexoFeedbackQueue::shared().enqueue(std::move(body), id, std::move(done));
          },
          &now_ms)) {
  setWindowTitle("Send Feedback");
  // shared() keeps returning the same object, so closing must not delete it.
  setAttribute(Qt::WA_DeleteOnClose, false);
  setFixedSize(460, 520);

  auto* heading = new QLabel("Tell us what happened");
  QFont bold = heading->font();
  bold.setPointSizeF(13);
  bold.setBold(true);
  heading->setFont(bold);

  // The callbacks below hold this weak pointer and do nothing once the window is gone.
  QPointer<WexoFeedbackWindow> self(this);
  WexoFeedbackComposerView::Options options;
  options.textHeight = 120;
  options.textFills = true;
  options.status = [self]() -> std::optional<std::string> {
    if (!self || self->model_->status().empty()) return std::nullopt;
    return self->model_->status();
  };
  options.sendBlocked = [self] { return self && self->model_->sending(); };
  options.onSend = [self] {
    if (self) self->model_->send_report();
  };
  options.onCancel = [self] {
    if (self) self->close();
  };
  view_ = new WexoFeedbackComposerView(*composer_, options);

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(16, 16, 16, 16);
  layout->setSpacing(8);
  layout->addWidget(heading, 0, Qt::AlignLeft);
  layout->addWidget(view_, 1);

  // Registered only after view_ exists, since the callback uses it without a check.
  observer_ = model_->add_observer([self] {
    if (self) self->view_->refresh();
  });
  model_->on_reaction = [self](const WexoFeedbackWindowModel::Reaction& reaction) {
    if (!self) return;
    using Kind = WexoFeedbackWindowModel::Reaction::Kind;
    if (reaction.kind == Kind::close_after) {
      // Passing the window as the timer's context drops the pending close if the window is
      // destroyed first.
      QTimer::singleShot(reaction.delay_ms, self, [self] {
        if (self) self->close();
      });
    } else if (reaction.kind == Kind::alert) {
      QMessageBox alert(QMessageBox::Warning, "Could not send feedback", "Could not send feedback", QMessageBox::Ok,
                        self);
      alert.setInformativeText(QString::fromStdString(reaction.reason));
      alert.exec();
    }
  };
  WexoFloatingDialog::restoreFrame(this, "WexoFeedbackWindow");
}

// The destructor body runs before the members go, so the model is still there to take the observer
// off.
WexoFeedbackWindow::~WexoFeedbackWindow() { model_->remove_observer(observer_); }

// Moves the window inside the usable area of its screen without resizing it. On an area 1440 wide
// from 0, a 460 wide frame at 1200 has its right edge at 1659; that edge moves to 1439, which puts
// the left at 980.
void WexoFeedbackWindow::fit_into_screen() {
  QScreen* screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
  if (!screen) return;
  const QRect visible = screen->availableGeometry();
  if (visible.isEmpty()) return;
  QRect frame = frameGeometry();
  const QRect before = frame;
  // Only the local rectangle shrinks. With a window larger than the area, both edge checks then
  // agree on the area's top left, so the title bar stays in reach.
  if (frame.width() > visible.width()) frame.setWidth(visible.width());
  if (frame.height() > visible.height()) frame.setHeight(visible.height());
  frame.moveLeft(std::max(frame.left(), visible.left()));
  frame.moveTop(std::max(frame.top(), visible.top()));
  if (frame.right() > visible.right()) frame.moveRight(visible.right());
  if (frame.bottom() > visible.bottom()) frame.moveBottom(visible.bottom());
  if (frame != before) move(frame.topLeft());
}

void WexoFeedbackWindow::show_feedback() {
  // An open or minimized window keeps the report being written; only a hidden one starts afresh.
  if (!isVisible() && !isMinimized()) model_->reset_for_new_report();
  // Restored first, so that the fit below measures the normal frame.
  if (isMinimized()) showNormal();
  fit_into_screen();
  WexoAppActivation::present(this);
}

}  // namespace brenlow
