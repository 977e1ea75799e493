#pragma once

// The develop panel as assistive technology sees it. The view paints its
// rows itself, so Qt's accessibility sees no controls of its own: the view
// answers as a group "RAW editor" whose children are one element per panel
// item (then its own child widgets, the curve editor and the scope). Every
// query of an element first refreshes its item from the view, and every
// action goes back to the view's ax* methods. Main thread only.

#include <QAccessible>
#include <QAccessibleInterface>
#include <QAccessibleWidget>
#include <QPointer>

#include <string>

#include "Brenlow/camera-raw/HeskRawAXItem.h"

namespace brenlow {

class HeskZoriVedEditView;

class HeskRawAXElement : public QAccessibleInterface,
                         public QAccessibleValueInterface,
                         public QAccessibleActionInterface {
 public:
  explicit HeskRawAXElement(HeskZoriVedEditView* view);

  // Copies the item and takes its range and help from its kind.
  void adoptItem(const HeskRawAXItem& item);
  // The item as the view holds it now; false (item kept) when the view no
  // longer lists its identifier or is gone.
  bool refresh() const;
  const HeskRawAXItem& item() const { return item_; }
  HeskZoriVedEditView* view() const { return view_.data(); }
  void setView(HeskZoriVedEditView* view) { view_ = view; }
  const std::string& help() const { return help_; }

  // Each answers false when it does nothing: a press acts on enabled
  // items of kind 2 and up; increments move sliders and luminance bars.
  bool performPress();
  bool performIncrement() { return step(+1); }
  bool performDecrement() { return step(-1); }

  bool isValid() const override { return !view_.isNull(); }
  QObject* object() const override { return nullptr; }
  QWindow* window() const override;
  QAccessibleInterface* childAt(int, int) const override { return nullptr; }
  QAccessibleInterface* parent() const override;
  QAccessibleInterface* child(int) const override { return nullptr; }
  int childCount() const override { return 0; }
  int indexOfChild(const QAccessibleInterface*) const override { return -1; }
  // Name the label, Value the value text, Help the help; Description the
  // value text too (the Linux bridge carries no text value), else the help.
  QString text(QAccessible::Text t) const override;
  void setText(QAccessible::Text, const QString&) override {}
  QRect rect() const override;
  QAccessible::Role role() const override;
  QAccessible::State state() const override;
  void* interface_cast(QAccessible::InterfaceType type) override;

  // Sliders and luminance bars by number; check boxes, switches and tools 1 or 0.
  QVariant currentValue() const override;
  // Numbers only: a slider's value, or a check box turned to it; anything
  // else is ignored.
  void setCurrentValue(const QVariant& value) override;
  QVariant maximumValue() const override;
  QVariant minimumValue() const override;
  QVariant minimumStepSize() const override;

  QStringList actionNames() const override;
  void doAction(const QString& actionName) override;
  QStringList keyBindingsForAction(const QString&) const override { return {}; }

 private:
  bool step(int direction);
  bool hasValue() const { return item_.kind == 1 || (item_.kind >= 3 && item_.kind <= 5); }

  QPointer<HeskZoriVedEditView> view_;
  mutable HeskRawAXItem item_;
  bool ranged_ = false;
  double minimum_ = 0, maximum_ = 0;
  std::string help_;
};

// The view itself: a group labelled "RAW editor".
class HeskRawAXView : public QAccessibleWidget {
 public:
  explicit HeskRawAXView(HeskZoriVedEditView* view);
  QString text(QAccessible::Text t) const override;
  int childCount() const override;
  QAccessibleInterface* child(int index) const override;
  int indexOfChild(const QAccessibleInterface* child) const override;
  // Screen coordinates; none (the view itself) outside every child.
  QAccessibleInterface* childAt(int x, int y) const override;

 private:
  HeskZoriVedEditView* view() const;
};

// Makes Qt answer every develop view with HeskRawAXView; once per process.
void HeskInstallRawAccessibility();

}  // namespace brenlow
