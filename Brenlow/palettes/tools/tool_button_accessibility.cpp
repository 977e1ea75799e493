/*
 * Gives buttons that carry a selected mark an accessibility interface of their own. The mark is a
 * dynamic property: set_tool_button_selected installs the factory and stores the property, the
 * factory recognises a button by it, and the interface reads it back for the selected state. A
 * button without the property keeps Qt's own interface.
 */
#include "Brenlow/palettes/tools/tool_button_accessibility.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QAccessibleWidget>
#include <QVariant>

namespace brenlow {

namespace {

constexpr const char* kSelectedProperty = "wexoToolSelected";

class ToolButtonAccessible : public QAccessibleWidget {
 public:
  explicit ToolButtonAccessible(QAbstractButton* button) : QAccessibleWidget(button, QAccessible::Button) {}

  QAccessible::State state() const override {
    QAccessible::State state = QAccessibleWidget::state();
    state.selectable = true;
    state.selected = tool_button_selected(button());
    return state;
  }

  QString text(QAccessible::Text t) const override {
    if (t == QAccessible::Name) return button()->accessibleName();
    // The value only, never the tooltip a description falls back to.
    if (t == QAccessible::Description) return button()->accessibleDescription();
    return QAccessibleWidget::text(t);
  }

  // Press is the one action offered, so the base class's focus action is left out.
  QStringList actionNames() const override { return {QAccessibleActionInterface::pressAction()}; }

  void doAction(const QString& action) override {
    if (action == QAccessibleActionInterface::pressAction() && button()->isEnabled()) button()->click();
  }

  QStringList keyBindingsForAction(const QString&) const override { return {}; }

 private:
  QAbstractButton* button() const { return static_cast<QAbstractButton*>(widget()); }
};

QAccessibleInterface* tool_button_factory(const QString&, QObject* object) {
  auto* button = qobject_cast<QAbstractButton*>(object);
  // Null leaves the object to Qt's other factories. The test is for presence, so a button marked
  // false still gets this interface.
  if (!button || !button->property(kSelectedProperty).isValid()) return nullptr;
  return new ToolButtonAccessible(button);
}

}  // namespace

void set_tool_button_selected(QAbstractButton* button, bool selected) {
  static const bool installed = [] {
    QAccessible::installFactory(tool_button_factory);
    return true;
  }();
  (void)installed;
  // An unset property is an invalid variant, not false, so the first marking counts as a change.
  const bool changed = button->property(kSelectedProperty) != QVariant(selected);
  button->setProperty(kSelectedProperty, selected);
  if (changed && QAccessible::isActive()) {
    QAccessible::State state;
    state.selected = true;
    // Sent after the property is stored, since a client may read state() back. The flag names what
    // changed, not its new value.
    QAccessibleStateChangeEvent event(button, state);
    QAccessible::updateAccessibility(&event);
  }
}

bool tool_button_selected(const QAbstractButton* button) { return button->property(kSelectedProperty).toBool(); }

}  // namespace brenlow
