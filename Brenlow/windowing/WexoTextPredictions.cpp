/*
 * Switches input-method aids off by adding hints to text widgets, and fits accessories into file
 * panels. install covers the widgets that exist through a walk of the tree, and later ones through
 * an application-wide filter that acts as each gains focus. The accessory path uses the same walk
 * before it touches the panel's layout.
 */
#include "Brenlow/windowing/WexoTextPredictions.h"

#include <QApplication>
#include <QEvent>
#include <QFileDialog>
#include <QGridLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScreen>
#include <QTextEdit>

#include <stdexcept>
#include <string>

#include "Brenlow/windowing/text_focus.h"
#include "platform/log.h"

namespace brenlow {

namespace {

constexpr Qt::InputMethodHints kNoAids = Qt::ImhNoPredictiveText | Qt::ImhNoAutoUppercase;

class FocusObserver : public QObject {
 public:
  bool eventFilter(QObject* object, QEvent* event) override {
    if (event->type() == QEvent::FocusIn) WexoTextPredictions::apply(object);
    // False lets the event go on to its widget; the filter only watches.
    return false;
  }
};

// What the panel answers when it cannot take an accessory.
struct AccessoryRefused : std::runtime_error {
  using std::runtime_error::runtime_error;
};

void attach(QWidget* accessory, QFileDialog* panel) {
  auto* grid = qobject_cast<QGridLayout*>(panel->layout());
  // Thrown before anything is added, so a refusing panel stays as it was.
  if (!grid) throw AccessoryRefused("the panel has no layout of its own");
  grid->addWidget(accessory, grid->rowCount(), 0, 1, grid->columnCount());
  // The panel took its size from its hint before the accessory's row was
  // there; at that size the layout squeezes the rows and clips the bottom.
  grid->activate();
  // Grows but never shrinks the panel, then caps it: 600x400 with a hint of 580x460 becomes
  // 600x460, or 600x440 where the screen has only 440 free.
  QSize wanted = panel->size().expandedTo(panel->sizeHint());
  if (const QScreen* screen = panel->screen()) wanted = wanted.boundedTo(screen->availableGeometry().size());
  panel->resize(wanted);
}

}  // namespace

void WexoTextPredictions::apply(QObject* object) {
  auto* widget = qobject_cast<QWidget*>(object);
  if (!widget) return;
  if (qobject_cast<QLineEdit*>(widget) || qobject_cast<QTextEdit*>(widget) ||
      qobject_cast<QPlainTextEdit*>(widget)) {
    // Added to the hints already set, so a field keeps its own, and applying twice changes
    // nothing.
    widget->setInputMethodHints(widget->inputMethodHints() | kNoAids);
  }
}

void WexoTextPredictions::applyToViewTree(QWidget* view) {
  if (!view) return;
  apply(view);
  for (QObject* child : view->children()) {
    if (auto* widget = qobject_cast<QWidget*>(child)) applyToViewTree(widget);
  }
}

void WexoTextPredictions::install() {
  static bool installed = false;
  // Without an application the flag stays unset, so a later call can still install.
  if (installed || !qApp) return;
  installed = true;
  qApp->installEventFilter(new FocusObserver());
  for (QWidget* window : QApplication::topLevelWidgets()) applyToViewTree(window);
}

void installSavePanelAccessory(QWidget* accessory, QFileDialog* panel) {
  if (!accessory || !panel) return;
  WexoTextPredictions::applyToViewTree(accessory);
  endEditingInVisibleWindows();
  // The AccessoryRefused handler has to come first, as it derives from std::exception and the
  // general handler would catch it too.
  try {
    attach(accessory, panel);
  } catch (const AccessoryRefused& refused) {
    platform::log(platform::LogLevel::Warn, "",
                  std::string("Save-panel accessory view raised AccessoryRefused: ") + refused.what() +
                      " — accessory skipped, the panel still opens.");
  } catch (const std::exception& failure) {
    platform::log(platform::LogLevel::Warn, "",
                  std::string("Save-panel accessory view raised std::exception: ") + failure.what() +
                      " — accessory skipped, the panel still opens.");
  }
}

}  // namespace brenlow
