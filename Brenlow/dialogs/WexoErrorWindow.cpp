#include "Brenlow/dialogs/WexoErrorWindow.h"

#include <algorithm>

#include <QApplication>
#include <QClipboard>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QVBoxLayout>

#include "Brenlow/windowing/WexoAppFrontmostGate.h"
#include "Brenlow/windowing/WexoAppActivation.h"
#include "Brenlow/models/placement/window_placement.h"
#include "Brenlow/windowing/WexoChildWindows.h"
#include "Brenlow/windowing/palette_host.h"
#include "Brenlow/windowing/screen_geometry.h"
#include "Brenlow/windowing/window_frame_autosave.h"
#include "Brenlow/windowing/window_levels.h"
#include "Brenlow/windowing/window_order.h"
#include "platform/main_queue.h"

namespace brenlow {

namespace {

// Red that reads on the text background of either appearance.
QColor entry_color(const QPalette& palette) {
  const bool dark = palette.color(QPalette::Base).lightnessF() < 0.5;
  return dark ? QColor::fromRgbF(1.0, 0.42, 0.38) : QColor::fromRgbF(0.78, 0.10, 0.06);
}

}  // namespace

WexoErrorWindow& WexoErrorWindow::shared() {
  static WexoErrorWindow* window = new WexoErrorWindow();
  return *window;
}

// Under a window manager that focuses the transients of the focused window
// (openbox), showing without activating is not enough to keep the keyboard
// where it was: the window says it takes no input focus.
WexoErrorWindow::WexoErrorWindow() : QWidget(nullptr, Qt::Tool) {
  setWindowTitle("Errors");
  setAttribute(Qt::WA_ShowWithoutActivating);
  setAttribute(Qt::WA_DeleteOnClose, false);
  set_window_level(this, wexo_level::floating);
  resize(640, 360);

  copy_button_ = new QPushButton("Copy");
  clear_button_ = new QPushButton("Clear");
  clear_button_->setToolTip("Empties the error list");
  connect(copy_button_, &QPushButton::clicked, this, [this] { copy_all(); });
  connect(clear_button_, &QPushButton::clicked, this, [this] { clear_all(); });
  auto* buttons = new QHBoxLayout();
  buttons->setContentsMargins(8, 6, 8, 6);
  buttons->setSpacing(8);
  buttons->addWidget(copy_button_);
  buttons->addWidget(clear_button_);
  buttons->addStretch();

  text_view_ = new QPlainTextEdit();
  text_view_->setReadOnly(true);
  text_view_->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
  text_view_->setFrameShape(QFrame::NoFrame);
  text_view_->setLineWrapMode(QPlainTextEdit::WidgetWidth);
  text_view_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  text_view_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  text_view_->document()->setDocumentMargin(4);
  QFont mono = QFontDatabase::systemFont(QFontDatabase::FixedFont);
  mono.setPixelSize(11);
  text_view_->setFont(mono);
  QPalette p = text_view_->palette();
  p.setColor(QPalette::Text, entry_color(p));
  text_view_->setPalette(p);

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addLayout(buttons);
  layout->addWidget(text_view_, 1);

  log_.add_observer([this](const WexoErrorLog::Change& change) { log_changed(change); });
  placed_ = set_frame_autosave_name(this, "WexoErrorWindow");
}

void WexoErrorWindow::report(const std::string& message) {
  if (platform::is_main_thread()) {
    shared().append(message);
    return;
  }
  platform::main_queue_post([message] { shared().append(message); });
}

void WexoErrorWindow::append(const std::string& message) {
  if (!log_.append(message)) return;
  show_window();
}

void WexoErrorWindow::log_changed(WexoErrorLog::Change change) {
  switch (change) {
    case WexoErrorLog::Change::appended: {
      QTextCursor end(text_view_->document());
      end.movePosition(QTextCursor::End);
      end.insertText(QString::fromStdString(log_.last_entry()));
      break;
    }
    case WexoErrorLog::Change::trimmed:
    case WexoErrorLog::Change::cleared:
      text_view_->setPlainText(QString::fromStdString(log_.text()));
      break;
  }
  text_view_->verticalScrollBar()->setValue(text_view_->verticalScrollBar()->maximum());
}

namespace {

// The window a failure concerns: the active one, or the window a palette
// or dialog of it is attached to; while nothing is active (a closed dialog,
// the next window not yet activated) the document window in front.
QWidget* concerned_window(const QWidget* errors) {
  QWidget* active = QApplication::activeWindow();
  WexoChildWindows& children = WexoChildWindows::shared();
  for (QWidget* up = active ? children.parent_of(active) : nullptr; up; up = children.parent_of(up)) active = up;
  if (active && active != errors) return active;
  QWidget* main = wexo_main_window();
  return main != errors ? main : nullptr;
}

}  // namespace

void WexoErrorWindow::place_free(const QWidget* concerned) {
  std::vector<WexoRect> palettes;
  for (QWidget* top : QApplication::topLevelWidgets()) {
    if (top != this && top->isVisible() && dynamic_cast<WexoPaletteWindow*>(top)) palettes.push_back(window_frame(top));
  }
  const WexoSize size = frame_size_for_client(this, WexoSize{static_cast<double>(width()), static_cast<double>(height())});
  const WexoRect own{window_frame(this).x, window_frame(this).y, size.width, size.height};
  const auto covers = [&](const WexoRect& palette) {
    const WexoRect common = palette.intersection(own);
    return common.width > 0 && common.height > 0;
  };
  if (placed_ && std::none_of(palettes.begin(), palettes.end(), covers)) return;
  const bool first = !placed_ && concerned;
  const WexoRect around = first ? window_frame(concerned) : own;
  std::optional<WexoRect> area = wexo_visible_frame_for(around, const_cast<QWidget*>(concerned));
  if (!area) return;
  placed_ = true;
  // First over the concerned window's lower right, off the middle of its
  // canvas where the next click goes.
  const skiabridge::WexoPoint near =
      first ? skiabridge::WexoPoint{around.maxX() - size.width / 2 - 32, around.minY() + size.height / 2 + 48}
            : skiabridge::WexoPoint{own.midX(), own.midY()};
  set_window_origin(this, free_place_origin(size, *area, near, palettes));
}

void WexoErrorWindow::toggle_shown() {
  if (isVisible()) {
    hide();
    return;
  }
  show_window();
}

void WexoErrorWindow::show_window() {
  // Shown without taking the focus, a parentless window goes behind the
  // focused one under some window managers: it comes up attached to the
  // window it concerns, which keeps it in front.
  auto order_front = [this] {
    QWidget* concerned = concerned_window(this);
    if (concerned && WexoChildWindows::shared().parent_of(this) != concerned)
      WexoChildWindows::shared().add_child(concerned, this);
    if (!isVisible()) place_free(concerned);
    show();
    raise();
  };
  if (!WexoAppFrontmostGate::allowOrderFront(this, order_front)) return;
  order_front();
}

void WexoErrorWindow::copy_all() { QGuiApplication::clipboard()->setText(QString::fromStdString(log_.text())); }

void WexoErrorWindow::clear_all() { log_.clear(); }

}  // namespace brenlow
