#pragma once

// Rows the object dialogs build from: radio groups, explanatory notes that
// follow their model, colour swatches, steppers and number fields read and
// written in the user's locale.

#include <functional>
#include <string>
#include <vector>

#include "Brenlow/models/controls/paint_hex.h"

class QLabel;
class QLineEdit;
class QRadioButton;
class QWidget;

namespace brenlow {

// The label on the leading side, then one radio button per title; `chosen`
// is checked. `onChoose` hears the index of a button turned on.
QWidget* makeVectorChoiceRow(const std::string& label, const std::vector<std::string>& titles, int chosen,
                             const std::function<void(int)>& onChoose, std::vector<QRadioButton*>* buttons = nullptr);

// A wrapping note in the secondary colour at `pixelSize`.
QLabel* makeVectorNote(const std::string& text, int pixelSize = 10);
// A section heading: 11, semibold.
QLabel* makeVectorSectionHeading(const std::string& text);
QWidget* makeVectorDivider();
// An empty box `width` wide that indents the row it starts.
QWidget* makeVectorIndent(int width = 8);

// A 26 by 18 rounded swatch outlined in the separator colour.
QWidget* makeVectorSwatch();
void setVectorSwatchColour(QWidget* swatch, const WexoDisplayColor& colour);

// Two arrows, up and down; `onStep` hears +1 or −1.
QWidget* makeVectorStepper(const std::function<void(int)>& onStep);

// The field's text read as a number in the user's locale (blanks trimmed);
// false for text that is no number.
bool readLocaleNumber(const QLineEdit* field, double* value);
// A whole number read the same way, rounded; false beyond ±10⁹.
bool readLocaleInteger(const QLineEdit* field, long long* value);
// Writes `value` with `minDigits` to `maxDigits` fraction digits in the
// user's locale, unless the field already shows that text.
void showLocaleNumber(QLineEdit* field, double value, int minDigits, int maxDigits);

}  // namespace brenlow
