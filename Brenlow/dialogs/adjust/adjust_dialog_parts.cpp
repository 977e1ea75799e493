/*
 * Builds the small pieces adjustment dialogs are put together from: a column, a dividing line,
 * bold labels and check boxes, and the settings of a classic button. Widgets are created under the
 * parent passed in, which owns them by Qt's rules. A column dialog starts with column_of() and
 * ends with fill().
 */
#include "Brenlow/dialogs/adjust/adjust_dialog_parts.h"

#include <QCheckBox>
#include <QFont>
#include <QFrame>
#include <QLabel>
#include <QVBoxLayout>

#include <utility>

namespace brenlow::adjust_dialog_parts {

// Hands the layout back through layout for the caller to add rows to; the owner itself gets no
// layout here.
QWidget* column_of(QWidget* owner, QVBoxLayout** layout, int spacing) {
  auto* content = new QWidget(owner);
  *layout = new QVBoxLayout(content);
  (*layout)->setContentsMargins(0, 0, 0, 0);
  (*layout)->setSpacing(spacing);
  return content;
}

// The owner must not have a layout yet, as Qt does not replace an existing one.
void fill(QWidget* owner, QWidget* body) {
  auto* outer = new QVBoxLayout(owner);
  outer->setContentsMargins(0, 0, 0, 0);
  outer->addWidget(body);
}

QFrame* divider(QWidget* parent) {
  auto* line = new QFrame(parent);
  line->setFrameShape(QFrame::HLine);
  line->setFrameShadow(QFrame::Sunken);
  return line;
}

QLabel* bold_label(const char* text, int points, QWidget* parent) {
  auto* label = new QLabel(QString::fromUtf8(text), parent);
  QFont font = label->font();
  font.setBold(true);
  // The frames are in points of the layout, as the kit's fields size theirs.
  font.setPixelSize(points);
  label->setFont(font);
  return label;
}

// The classic column buttons: 87.5 x 25 points, 15-point titles.
WexoClassicColumnButton::Config column_button_config(const char* title, bool isDefault, std::function<void()> action) {
  WexoClassicColumnButton::Config config;
  config.title = title;
  config.isDefault = isDefault;
  config.width = 87.5;
  config.height = 25;
  config.fontSize = 15;
  config.action = std::move(action);
  return config;
}

QCheckBox* bold_check_box(const char* title, QWidget* parent) {
  auto* box = new QCheckBox(title, parent);
  QFont bold = box->font();
  bold.setBold(true);
  box->setFont(bold);
  return box;
}

}  // namespace brenlow::adjust_dialog_parts
