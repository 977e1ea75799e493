/*
 * Builds the labels, unit menu, size boxes and closing rows that image dialogs are put together
 * from. Parts the caller has to fill in later are handed back through pointers. sizeDialogColumn()
 * starts a dialog's layout, the caller adds its own rows to that column, and endDialogColumn()
 * closes it with the validation line, divider and footer.
 */
#include "Brenlow/dialogs/image/image_dialog_parts.h"

#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QVBoxLayout>

#include <utility>

#include "Brenlow/dialogs/kit/WexoAdjustDialogFooterWidget.h"
#include "Brenlow/dialogs/kit/WexoAdjustValidationText.h"
#include "Brenlow/dialogs/kit/WexoOptionKeyTracker.h"
#include "Brenlow/dialogs/kit/dialog_styles.h"
#include "SkiaBridge/WexoDivuzModel.h"

namespace brenlow {

// Installs the layout on `dialog`, which must not have one yet. `headline` and `detail` are
// written by currentSizeBox(), so neither may be null.
QVBoxLayout* sizeDialogColumn(QWidget* dialog, int minimumWidth, QLabel** headline, QLabel** detail) {
  dialog->setMinimumWidth(minimumWidth);
  auto* column = new QVBoxLayout(dialog);
  column->setContentsMargins(20, 20, 20, 20);
  column->setSpacing(14);
  column->addWidget(currentSizeBox(dialog, headline, detail));
  return column;
}

QComboBox* unitMenu(QWidget* owner, QWidget* parent, std::function<void(int)> chosen) {
  auto* menu = new QComboBox(parent);
  menu->setFixedWidth(140);
  // Units are added in number order, so the menu index is the unit number: picking the third row
  // calls `chosen` with 2.
  for (int unit = 0; unit <= 5; ++unit)
    menu->addItem(QString::fromStdString(skiabridge::WexoDivuzModel::unitName(unit)));
  // `activated` is sent for the user's picks, not for setCurrentIndex(), so a caller can set the
  // menu without hearing itself. The connection ends when `owner` is destroyed.
  QObject::connect(menu, &QComboBox::activated, owner, std::move(chosen));
  return menu;
}

QLabel* secondaryLabel(const QString& text, QWidget* parent) {
  auto* label = new QLabel(text, parent);
  // A palette role instead of a fixed colour, so the text follows the palette in use.
  label->setForegroundRole(QPalette::PlaceholderText);
  return label;
}

QLabel* semiboldLabel(const QString& text, QWidget* parent) {
  auto* label = new QLabel(text, parent);
  QFont font = label->font();
  font.setWeight(QFont::DemiBold);
  label->setFont(font);
  return label;
}

QLabel* rowLabel(const QString& text, int width, QWidget* parent) {
  auto* label = new QLabel(text, parent);
  label->setFixedWidth(width);
  label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  return label;
}

// Both labels start empty; the caller sets their text through the returned pointers.
QWidget* currentSizeBox(QWidget* parent, QLabel** headline, QLabel** detail) {
  auto* box = new QWidget(parent);
  auto* column = new QVBoxLayout(box);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(4);
  *headline = semiboldLabel(QString(), box);
  *detail = secondaryLabel(QString(), box);
  column->addWidget(*headline);
  column->addWidget(*detail);
  return sectionBox(box);
}

// Returned without the sectionBox() wrapping that currentSizeBox() applies. The headline is
// already the first row, so rows the caller adds to `column` land below it.
QWidget* newSizeBox(QWidget* parent, QVBoxLayout** column, QLabel** headline) {
  auto* box = new QWidget(parent);
  *column = new QVBoxLayout(box);
  (*column)->setContentsMargins(0, 0, 0, 0);
  (*column)->setSpacing(10);
  *headline = semiboldLabel(QString(), box);
  (*column)->addWidget(*headline);
  return box;
}

// Call this after the dialog's own rows are in: whatever is added to `column` later ends up under
// the footer. The validation line starts hidden and appears with its first message.
WexoAdjustDialogFooterWidget* endDialogColumn(QWidget* owner, QVBoxLayout* column,
                                              const WexoAdjustDialogFooter::Config& config,
                                              std::function<void(bool)> optionHeld,
                                              WexoAdjustValidationText** validation) {
  *validation = new WexoAdjustValidationText(owner);
  column->addWidget(*validation);
  auto* divider = new QFrame(owner);
  divider->setFrameShape(QFrame::HLine);
  column->addWidget(divider);
  auto* footer = new WexoAdjustDialogFooterWidget(config, nullptr, owner);
  column->addWidget(footer);
  new WexoOptionKeyTracker(owner, std::move(optionHeld));
  return footer;
}

}  // namespace brenlow
