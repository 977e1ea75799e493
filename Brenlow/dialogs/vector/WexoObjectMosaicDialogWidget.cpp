/*
 * Lays out the Object Mosaic form and passes edits between its controls and the model_ it owns.
 * Typed text goes through commit_fields, which reads all four number fields at once, while the
 * steppers, the Result choice and the check box write to the model directly. Number changes end in
 * show_state, which rewrites the fields and the description from the model. The constructor must
 * create those controls before show_state first runs, since it uses them without a null check.
 */
#include "Brenlow/dialogs/vector/WexoObjectMosaicDialogWidget.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include <algorithm>

#include "Brenlow/dialogs/vector/vector_dialog_frame.h"
#include "Brenlow/dialogs/vector/vector_dialog_rows.h"
#include "packages/utilities/foundation/extensions.h"

namespace brenlow {

WexoObjectMosaicDialogWidget::WexoObjectMosaicDialogWidget(double currentWidth, double currentHeight,
                                                           std::function<void()> onCancel,
                                                           std::function<void(const WexoObjectMosaicValues&)> onOK,
                                                           QWidget* parent)
    : QWidget(parent), model_(currentWidth, currentHeight, std::move(onCancel), std::move(onOK)) {
  using Mosaic = WexoObjectMosaicDialog;
  // The field is passed by reference so that wide_ and high_ themselves get set. A step changes
  // the model's count in place and is clamped: from the maximum of 100, a step of +1 gives 101 and
  // falls back to 100.
  const auto tiles_row = [this](const char* label, QLineEdit*& field, const char* name, bool across) {
    return makeVectorCountRow(this, label, field, name, [this] { commit_fields(); }, [this, across](int delta) {
      std::int64_t& count = across ? model_.values().tilesWide : model_.values().tilesHigh;
      count = std::clamp<std::int64_t>(count + delta, Mosaic::kMinTiles, Mosaic::kMaxTiles);
      show_state();
    });
  };
  QWidget* wide_row = tiles_row("Width:", wide_, "wexo.mosaic.wide", true);
  QWidget* high_row = tiles_row("Height:", high_, "wexo.mosaic.high", false);

  auto* spacing = new QWidget();
  auto* spacing_layout = new QHBoxLayout(spacing);
  spacing_layout->setContentsMargins(0, 0, 0, 0);
  spacing_layout->setSpacing(8);
  const auto gap = [&](const char* label, int label_width, QLineEdit*& field, const char* name) {
    field = new QLineEdit();
    field->setObjectName(name);
    // Captures only this: the connection outlives the constructor, whereas the references held by
    // the surrounding lambda do not.
    connect(field, &QLineEdit::editingFinished, this, [this] { commit_fields(); });
    addVectorValue(spacing_layout, label, label_width, field, 60, "pt");
  };
  gap("Width:", 76, gap_x_, "wexo.mosaic.gap-x");
  gap("Height:", 60, gap_y_, "wexo.mosaic.gap-y");
  spacing_layout->addStretch(1);

  // The position in the list carries the meaning: index 0 is Color and index 1 is Gray, here and
  // in the callback.
  QWidget* result = makeVectorChoiceRow("Result:", {"Color", "Gray"}, model_.values().grayscale ? 1 : 0,
                                        [this](int i) { model_.values().grayscale = i == 1; });
  delete_raster_ = new QCheckBox(QString::fromStdString(utilities::localized("Delete Raster")));
  delete_raster_->setObjectName("wexo.mosaic.delete-raster");
  // Set before connecting, so the starting state is not written back to the model.
  delete_raster_->setChecked(model_.values().deleteRaster);
  connect(delete_raster_, &QCheckBox::toggled, this, [this](bool on) { model_.values().deleteRaster = on; });
  description_ = makeVectorNote("");
  description_->setObjectName("wexo.mosaic.description");

  WexoVectorDialogParts parts;
  parts.heading = "Object Mosaic";
  parts.width = 400;
  parts.rows = {makeVectorNote(model_.sizeLine(), 11),
                makeVectorDivider(),
                makeVectorSectionHeading("Number of Tiles"),
                wide_row,
                high_row,
                makeVectorDivider(),
                makeVectorSectionHeading("Tile Spacing"),
                spacing,
                makeVectorDivider(),
                result,
                delete_raster_,
                description_};
  // The footer is given commit_fields so that text whose editingFinished has not fired yet can
  // still be taken in.
  setCommitFooter(parts, &model_, [this] { commit_fields(); });
  fillWithVectorDialogFrame(this, parts);
  show_state();
}

void WexoObjectMosaicDialogWidget::commit_fields() {
  WexoObjectMosaicValues& v = model_.values();
  // The counts are read through a local because std::int64_t is not long long on every platform,
  // so a pointer to the model's member might not fit. A failed read leaves the old count, and
  // show_state then puts it back in the field.
  long long whole = 0;
  if (readLocaleInteger(wide_, &whole)) v.tilesWide = whole;
  if (readLocaleInteger(high_, &whole)) v.tilesHigh = whole;
  readLocaleNumber(gap_x_, &v.spacingX);
  readLocaleNumber(gap_y_, &v.spacingY);
  show_state();
}

// Setting text from code does not emit editingFinished, so this cannot call back into
// commit_fields.
void WexoObjectMosaicDialogWidget::show_state() {
  const WexoObjectMosaicValues& v = model_.values();
  showLocaleNumber(wide_, static_cast<double>(v.tilesWide), 0, 0);
  showLocaleNumber(high_, static_cast<double>(v.tilesHigh), 0, 0);
  showLocaleNumber(gap_x_, v.spacingX, 2, 2);
  showLocaleNumber(gap_y_, v.spacingY, 2, 2);
  description_->setText(QString::fromStdString(model_.description()));
}

}  // namespace brenlow
