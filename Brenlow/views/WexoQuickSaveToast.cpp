/*
 * Shows a parentless, frameless window that fades in over a reference frame, waits, and fades out.
 * A single static pointer tracks the toast on screen; present_quick_save_toast dismisses the old
 * one before registering the new. With no parent to own it, the toast must end through dismiss,
 * which the timer and the button both reach.
 */
#include "Brenlow/views/WexoQuickSaveToast.h"

#include <QApplication>
#include <QGuiApplication>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QScreen>
#include <QTimer>

#include <algorithm>
#include <utility>

#include "Brenlow/windowing/desktop_handlers.h"

namespace brenlow {

namespace {

// A QPointer resets itself when the widget is destroyed, so current() cannot return a deleted
// toast.
QPointer<WexoQuickSaveToast>& current_toast() {
  static QPointer<WexoQuickSaveToast> toast;
  return toast;
}

}  // namespace

WexoQuickSaveToast* WexoQuickSaveToast::current() { return current_toast().data(); }

WexoQuickSaveToast::WexoQuickSaveToast(std::filesystem::path url)
    : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::WindowDoesNotAcceptFocus),
      url_(std::move(url)) {
  setAttribute(Qt::WA_ShowWithoutActivating);
  // Leaves the corners outside the rounded shape see-through.
  setAttribute(Qt::WA_TranslucentBackground);
  setFixedSize(kWidth, kHeight);
  QPalette dark = palette();
  dark.setColor(QPalette::WindowText, QColor(240, 240, 240));
  dark.setColor(QPalette::Button, QColor(80, 80, 84));
  dark.setColor(QPalette::ButtonText, QColor(240, 240, 240));
  setPalette(dark);

  button_ = new QPushButton("Show in Folder", this);
  button_->setFocusPolicy(Qt::NoFocus);
  QFont small_button = button_->font();
  small_button.setPointSizeF(small_button.pointSizeF() * 0.9);
  button_->setFont(small_button);
  const QSize fitted = button_->sizeHint();
  // The button ends at 404, 16 short of the right edge. At the minimum width of 110 it starts at
  // 294, and the text column t is 266: from 16 to 282, leaving 12 free before the button.
  const int b = std::max(fitted.width(), 110);
  const int h = fitted.height();
  button_->setGeometry(404 - b, (kHeight - h) / 2, b, h);
  const int t = 404 - b - 12 - 16;

  const QString folder = QString::fromStdString(url_.parent_path().filename().string());
  const QString file = QString::fromStdString(url_.filename().string());
  folder_line_ = new QLabel(this);
  QFont medium = folder_line_->font();
  medium.setPixelSize(12);
  medium.setWeight(QFont::Medium);
  folder_line_->setFont(medium);
  // Eliding in the middle keeps both ends of a long name; the tooltip holds the full path.
  folder_line_->setText(QFontMetrics(medium).elidedText("Saved to " + folder, Qt::ElideMiddle, t));
  folder_line_->setToolTip(QString::fromStdString(url_.string()));
  folder_line_->setGeometry(16, kHeight - 29 - 16, t, 16);
  file_line_ = new QLabel(this);
  QFont plain = file_line_->font();
  plain.setPixelSize(11);
  file_line_->setFont(plain);
  file_line_->setText(QFontMetrics(plain).elidedText(file, Qt::ElideMiddle, t));
  file_line_->setStyleSheet("color: rgba(235, 235, 245, 150);");
  file_line_->setGeometry(16, kHeight - 11 - 15, t, 15);
  connect(button_, &QPushButton::clicked, this, [this] { reveal(); });
}

void WexoQuickSaveToast::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  QPainterPath shape;
  shape.addRoundedRect(QRectF(rect()), 12, 12);
  painter.fillPath(shape, QColor(30, 30, 32, 235));
}

QPoint WexoQuickSaveToast::placement(const QRect& reference) {
  // QRect's bottom() is one less than top plus height, hence the + 1. For a frame at 0, 0 of 1200
  // by 800 this gives 390, 656, so the toast ends at 712, 88 above the bottom.
  return {reference.center().x() + 1 - kWidth / 2, reference.bottom() + 1 - 88 - kHeight};
}

void WexoQuickSaveToast::show_over(QWidget* window) {
  QRect reference;
  // The frame comes from the given window, else the active window, else the primary screen, else a
  // fixed rectangle.
  QWidget* parent = window ? window->window() : nullptr;
  if (!parent) parent = QApplication::activeWindow();
  if (parent) {
    reference = parent->frameGeometry();
  } else if (QScreen* screen = QGuiApplication::primaryScreen()) {
    reference = screen->availableGeometry();
  } else {
    reference = QRect(0, 0, 800, 600);
  }
  move(placement(reference));
  // Transparent before show, so the toast does not flash at full strength. The fade sets no start
  // value and so begins at the current opacity.
  setWindowOpacity(0.0);
  show();
  auto* fade = new QPropertyAnimation(this, "windowOpacity", this);
  fade->setDuration(160);
  fade->setEndValue(1.0);
  fade->start(QAbstractAnimation::DeleteWhenStopped);
  dismissal_ = new QTimer(this);
  dismissal_->setSingleShot(true);
  connect(dismissal_, &QTimer::timeout, this, [this] { dismiss(true); });
  dismissal_->start(kShowMilliseconds);
}

void WexoQuickSaveToast::dismiss(bool animated) {
  // The timer exists only after show_over, hence the test.
  if (dismissal_) dismissal_->stop();
  // Released before the fade, so current() is already empty while the toast fades out. The
  // comparison keeps a late dismissal from clearing a newer toast.
  if (current_toast() == this) current_toast() = nullptr;
  if (!animated) {
    hide();
    deleteLater();
    return;
  }
  auto* fade = new QPropertyAnimation(this, "windowOpacity", this);
  fade->setDuration(250);
  fade->setEndValue(0.0);
  // The widget has to outlive its animation, so hiding and deletion wait for the end of the fade.
  connect(fade, &QPropertyAnimation::finished, this, [this] {
    hide();
    deleteLater();
  });
  fade->start(QAbstractAnimation::DeleteWhenStopped);
}

void WexoQuickSaveToast::reveal() {
  show_in_file_manager(url_);
  // Runs inside the button's clicked signal; even without the fade, dismiss defers the deletion.
  dismiss(false);
}

void present_quick_save_toast(const std::filesystem::path& file, QWidget* window) {
  if (WexoQuickSaveToast* last = WexoQuickSaveToast::current()) last->dismiss(false);
  auto* toast = new WexoQuickSaveToast(file);
  current_toast() = toast;
  toast->show_over(window);
}

}  // namespace brenlow
