/*
 * Shows the canvas size dialog: size entries, a nine-cell anchor grid and a choice of extension
 * colour, backed by one shared model. Input goes straight to model setters, and `changed` runs
 * refresh(), which updates the controls from the model, including the highlighted anchor cell and
 * the selected colour row. Helper functions hand back some labels, the validation line and the
 * footer through pointers or return values, so the constructor has to finish those calls before it
 * installs the callback and refreshes.
 */
#include "Brenlow/dialogs/image/WexoCanvasSizeDialogWidget.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include "Brenlow/controls/WexoAppColorWell.h"
#include "Brenlow/dialogs/image/image_dialog_parts.h"
#include "Brenlow/dialogs/kit/WexoAdjustDialogFooterWidget.h"
#include "Brenlow/dialogs/kit/WexoAdjustValidationText.h"
#include "Brenlow/dialogs/kit/WexoOptionKeyTracker.h"
#include "Brenlow/dialogs/kit/WexoStdField.h"
#include "Brenlow/dialogs/kit/WexoStdRadioRow.h"
#include "Brenlow/dialogs/kit/dialog_styles.h"

namespace brenlow {

WexoCanvasSizeDialogWidget::WexoCanvasSizeDialogWidget(std::shared_ptr<WexoCanvasSizeDialog> model, QWidget* parent)
    : QWidget(parent), model_(std::move(model)) {
  WexoCanvasSizeDialog* m = model_.get();
  QVBoxLayout* column = sizeDialogColumn(this, 400, &current_, &detail_);

  QVBoxLayout* newColumn = nullptr;
  QWidget* newBox = newSizeBox(this, &newColumn, &new_size_);
  // Adds one labelled entry row and returns its field, which the caller keeps so that refresh()
  // can reload its text. It captures local variables by reference and so may be used only inside
  // this constructor; the bindings passed in hold the model pointer by value.
  auto entry = [&](const char* title, WexoBinding<std::string> binding) {
    auto* row = new QHBoxLayout();
    row->setSpacing(10);
    row->addWidget(rowLabel(title, 88, newBox));
    auto* field = new WexoStdField(title, std::move(binding), 88, newBox);
    row->addWidget(field);
    row->addStretch(1);
    newColumn->addLayout(row);
    return field;
  };
  width_ = entry("Width:", {[m] { return m->widthText(); }, [m](std::string t) { m->setWidthText(t); }});
  height_ = entry("Height:", {[m] { return m->heightText(); }, [m](std::string t) { m->setHeightText(t); }});
  auto* unitRow = new QHBoxLayout();
  unitRow->setSpacing(10);
  // An 88-pixel gap takes the place of the label that the rows above have.
  unitRow->addSpacing(88);
  unit_ = unitMenu(this, newBox, [m](int index) { m->setUnit(index); });
  unitRow->addWidget(unit_);
  relative_ = new QCheckBox("Relative", newBox);
  connect(relative_, &QCheckBox::toggled, this, [m](bool on) { m->setRelative(on); });
  unitRow->addWidget(relative_);
  unitRow->addStretch(1);
  newColumn->addLayout(unitRow);
  warning_ = new QLabel("The new canvas size is smaller than the current canvas size; some clipping will occur.", newBox);
  warning_->setWordWrap(true);
  warning_->setStyleSheet("color: #e08000;");
  QFont caption = warning_->font();
  // Scales the label's own font size: 12 pt becomes 10.2 pt.
  caption.setPointSizeF(caption.pointSizeF() * 0.85);
  warning_->setFont(caption);
  newColumn->addWidget(warning_);
  column->addWidget(sectionBox(newBox));

  auto* anchorBox = new QWidget(this);
  auto* anchorRow = new QHBoxLayout(anchorBox);
  anchorRow->setContentsMargins(0, 0, 0, 0);
  anchorRow->setSpacing(24);
  auto* gridColumn = new QVBoxLayout();
  gridColumn->setSpacing(6);
  gridColumn->addWidget(secondaryLabel("Anchor:", anchorBox));
  auto* grid = new QGridLayout();
  grid->setSpacing(4);
  // Cells are numbered row by row: cell 5 lands in row 1, column 2, and cell 4 is the centre.
  // refresh() compares these same numbers with anchor().
  for (int cell = 0; cell < 9; ++cell) {
    auto* button = new QPushButton(anchorBox);
    button->setFixedSize(24, 24);
    button->setFlat(true);
    // The button has no text, so this name is what assistive tools can announce.
    button->setAccessibleName(QString("Anchor %1").arg(cell));
    connect(button, &QPushButton::clicked, this, [m, cell] { m->setAnchor(cell); });
    grid->addWidget(button, cell / 3, cell % 3);
    anchors_[static_cast<std::size_t>(cell)] = button;
  }
  gridColumn->addLayout(grid);
  gridColumn->addStretch(1);
  anchorRow->addLayout(gridColumn);
  auto* colourColumn = new QVBoxLayout();
  colourColumn->setSpacing(6);
  colourColumn->addWidget(secondaryLabel("Canvas extension colour:", anchorBox));
  const auto& titles = WexoCanvasSizeDialog::extensionChoices();
  for (int choice = 0; choice < 4; ++choice) {
    auto* radio = new WexoStdRadioRow(titles[static_cast<std::size_t>(choice)], false, true,
                                      [m, choice] { m->setExtensionChoice(choice); }, anchorBox);
    choices_[static_cast<std::size_t>(choice)] = radio;
    // The fourth row is created here but placed below, beside the colour well it belongs to.
    if (choice < 3) colourColumn->addWidget(radio);
  }
  auto* otherRow = new QHBoxLayout();
  otherRow->setSpacing(8);
  choices_[3]->setFixedWidth(84);
  otherRow->addWidget(choices_[3]);
  well_ = new WexoAppColorWell("Canvas Extension Color", "wexo.canvassize.colorwell", anchorBox);
  well_->onColorChanged = [m](const WexoColorValue& c) { m->setOtherColor({c.r, c.g, c.b}); };
  otherRow->addWidget(well_);
  otherRow->addStretch(1);
  colourColumn->addLayout(otherRow);
  anchorRow->addLayout(colourColumn);
  anchorRow->addStretch(1);
  column->addWidget(sectionBox(anchorBox));

  footer_ = endDialogColumn(this, column, modelFooterConfig(m), [m](bool held) { m->setOptionHeld(held); },
                            &validation_);
  model_->changed = [this] { refresh(); };
  refresh();
}

// `changed` captures `this`, and another owner may keep the model alive after the widget.
WexoCanvasSizeDialogWidget::~WexoCanvasSizeDialogWidget() { model_->changed = nullptr; }

void WexoCanvasSizeDialogWidget::refresh() {
  current_->setText(QString::fromStdString(model_->currentSizeLine()));
  detail_->setText(QString::fromStdString(model_->currentDetailLine()));
  new_size_->setText(QString::fromStdString(model_->newSizeLine()));
  width_->refresh();
  height_->refresh();
  {
    // Keeps the combo box from reporting the model's own unit as a new choice.
    QSignalBlocker quiet(unit_);
    unit_->setCurrentIndex(model_->unit());
  }
  {
    // toggled is connected to setRelative(), so without the blocker a changed tick would be sent
    // back to the model.
    QSignalBlocker quiet(relative_);
    relative_->setChecked(model_->relative());
  }
  warning_->setVisible(model_->clipsCanvas());
  const QColor accent = palette().color(QPalette::Highlight);
  for (std::size_t cell = 0; cell < anchors_.size(); ++cell) {
    // An anchor of 4 highlights the centre cell and greys the other eight, which also clears an
    // earlier highlight. A value outside 0 to 8 highlights none.
    const bool chosen = static_cast<std::int64_t>(cell) == model_->anchor();
    anchors_[cell]->setStyleSheet(chosen ? QString("background: %1; border: 1px solid palette(mid);").arg(accent.name())
                                         : QString("background: rgba(128,128,128,46); border: 1px solid palette(mid);"));
  }
  for (std::size_t choice = 0; choice < choices_.size(); ++choice) {
    // Each row is told its state, so the previously selected one is switched off.
    choices_[choice]->setSelected(static_cast<int>(choice) == model_->extensionChoice());
  }
  const std::array<double, 3> other = model_->otherColor();
  well_->setColor({other[0], other[1], other[2]});
  validation_->setMessage(model_->validationMessage());
  footer_->setOptionHeld(model_->optionHeld());
}

}  // namespace brenlow
