/*
 * Paints a push button as a closed combo box and sends its input down two paths: a left press,
 * Space, Return or a programmatic click runs `on_press`, while Up, Down and F4 pop up the attached
 * menu. A triggered menu row goes to `chosen`, or straight to selectItem() when that is empty. The
 * selected row supplies the painted title, the size hint and the menu's opening position, so
 * whoever installs a new menu has to select a row again.
 */
#include "Brenlow/controls/WexoFontPopUpButton.h"

#include <QAction>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QStyleOptionComboBox>
#include <QStylePainter>

namespace brenlow {

WexoFontPopUpButton::WexoFontPopUpButton(QWidget* parent) : QPushButton(parent) {
  setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
  // A programmatic click counts as a press; the mouse never reaches the base.
  QObject::connect(this, &QPushButton::clicked, this, [this] { press(); });
}

void WexoFontPopUpButton::press() {
  if (isEnabled() && on_press) on_press();
}

void WexoFontPopUpButton::setPopUpMenu(QMenu* menu) {
  // Without this test, setting the same menu again would schedule the menu being kept for
  // deletion.
  if (menu_ == menu) return;
  // Deletion waits for the event loop, so a swap made from inside the old menu's triggered signal
  // does not destroy the sender while it is still emitting.
  if (menu_) menu_->deleteLater();
  menu_ = menu;
  selected_ = nullptr;
  if (menu_) {
    // The flags are passed along because the one-argument setParent() resets them, which would
    // turn the pop-up window into an embedded child.
    menu_->setParent(this, menu_->windowFlags());
    QObject::connect(menu_, &QMenu::triggered, this, [this](QAction* row) {
      if (chosen) {
        chosen(row);
      } else {
        selectItem(row);
      }
    });
  }
  update();
}

void WexoFontPopUpButton::selectItem(QAction* row) {
  selected_ = row;
  // The size hint is measured from the title, so the layout has to ask for it again.
  updateGeometry();
  update();
}

QString WexoFontPopUpButton::shownTitle() const { return selected_ ? selected_->text() : QString(); }

void WexoFontPopUpButton::setBorderless(bool borderless) {
  borderless_ = borderless;
  update();
}

void WexoFontPopUpButton::openMenu() {
  if (!menu_ || !isEnabled()) return;
  if (selected_) menu_->setActiveAction(selected_);
  // Given an action, popup() shifts the menu so that this row, not the menu's top edge, lies at
  // the point.
  menu_->popup(mapToGlobal(QPoint(0, height())), selected_);
}

void WexoFontPopUpButton::mousePressEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) press();
  event->accept();
}

void WexoFontPopUpButton::mouseReleaseEvent(QMouseEvent* event) { event->accept(); }

void WexoFontPopUpButton::keyPressEvent(QKeyEvent* event) {
  switch (event->key()) {
    case Qt::Key_Space:
    case Qt::Key_Return:
    case Qt::Key_Enter:
      // As the press, but the key works whatever the enabled state says.
      if (on_press) on_press();
      event->accept();
      return;
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_F4:
      openMenu();
      event->accept();
      return;
    default:
      break;
  }
  QPushButton::keyPressEvent(event);
}

namespace {

QStyleOptionComboBox combo_option(const QPushButton* button, bool borderless, const QString& title) {
  QStyleOptionComboBox option;
  option.initFrom(button);
  option.editable = false;
  option.frame = !borderless;
  option.currentText = title;
  if (button->isDown()) option.state |= QStyle::State_Sunken;
  return option;
}

}  // namespace

void WexoFontPopUpButton::paintEvent(QPaintEvent*) {
  QStylePainter painter(this);
  QStyleOptionComboBox option = combo_option(this, borderless_, QString());
  // The field is measured with an empty title first, because the elided text depends on its width.
  const QRect text = style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, this);
  option.currentText = fontMetrics().elidedText(shownTitle(), Qt::ElideRight, text.width());
  painter.drawComplexControl(QStyle::CC_ComboBox, option);
  painter.drawControl(QStyle::CE_ComboBoxLabel, option);
}

QSize WexoFontPopUpButton::sizeHint() const {
  const QStyleOptionComboBox option = combo_option(this, borderless_, shownTitle());
  const QSize text(fontMetrics().horizontalAdvance(shownTitle()) + 4, fontMetrics().height());
  return style()->sizeFromContents(QStyle::CT_ComboBox, &option, text, this);
}

QSize WexoFontPopUpButton::minimumSizeHint() const {
  const QStyleOptionComboBox option = combo_option(this, borderless_, QString());
  // The title is left out, so a layout may shrink the button to about three characters and
  // painting elides the rest.
  return style()->sizeFromContents(QStyle::CT_ComboBox, &option, QSize(fontMetrics().averageCharWidth() * 3,
                                                                         fontMetrics().height()), this);
}

}  // namespace brenlow
