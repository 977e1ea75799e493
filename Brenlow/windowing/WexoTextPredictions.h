#pragma once

// Typing aids off in Korvi's text fields: fields hold numbers, names,
// formulas and script text, where input-method predictions and automatic
// capitalisation get in the way. Also the one place that attaches an
// accessory widget to an open or save panel, so that a panel refusing it
// still opens.
// Main thread only.

class QFileDialog;
class QObject;
class QWidget;

namespace brenlow {

struct WexoTextPredictions {
  // Once per process: every text widget that takes the keyboard from now on
  // gets the aids off, and every existing one right away.
  static void install();
  // The aids off when `object` is a text field or text view; else nothing.
  static void apply(QObject* object);
  // apply() to `view` and, depth first, to every widget below it.
  static void applyToViewTree(QWidget* view);
};

// Attaches `accessory` below the panel's own controls, after switching its
// fields' aids off and ending field edits, and grows the panel (within its
// screen) so every row keeps its height. A panel that cannot take it
// (a native one) opens without it, with one warning line.
void installSavePanelAccessory(QWidget* accessory, QFileDialog* panel);

}  // namespace brenlow
