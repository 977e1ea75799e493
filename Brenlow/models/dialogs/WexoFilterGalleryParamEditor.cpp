/*
 * Derives from each filter parameter the control that edits it, choosing by the parameter's kind,
 * and for number rows also the ranges, step and unit. It holds no state and reads no current
 * values.
 */
#include "Brenlow/models/dialogs/WexoFilterGalleryParamEditor.h"

#include <algorithm>

#include "Brenlow/models/dialogs/WexoFilterParamDialog.h"

namespace brenlow {

namespace {

constexpr double kSliderLimit = 4000;

}  // namespace

bool WexoFilterGalleryParamEditor::hasRow(const photodoc::filters::FilterParam& param) {
  int kind = static_cast<int>(param.kind);
  return kind != WexoFilterParamDialog::kKindKernel3 && kind != WexoFilterParamDialog::kKindKernel5;
}

WexoFilterGalleryParamRow WexoFilterGalleryParamEditor::row(const photodoc::filters::FilterParam& param) {
  WexoFilterGalleryParamRow row;
  // The row points into the filter's spec, so the spec must outlive the row.
  row.param = &param;
  const int kind = static_cast<int>(param.kind);
  if (kind == WexoFilterParamDialog::kKindFlag) {
    row.control = WexoFilterGalleryParamRow::Control::checkBox;
    return row;
  }
  if (kind == WexoFilterParamDialog::kKindChoice) {
    // Four choices give radio rows, five give a pop-up menu.
    row.control = param.choices.size() < kPopUpChoices ? WexoFilterGalleryParamRow::Control::radioRows
                                                       : WexoFilterGalleryParamRow::Control::popUp;
    return row;
  }
  const bool real = kind == WexoFilterParamDialog::kKindReal;
  row.decimals = real ? 1 : 0;
  row.fieldLower = param.min;
  // A maximum below the minimum collapses the field's range to the minimum instead of turning it
  // round.
  row.fieldUpper = std::max(param.max, param.min);
  row.sliderLower = std::max(param.min, -kSliderLimit);
  // A range of -10000 to 10000 gives a slider from -4000 to 4000 while the field keeps the full
  // range; a range of 0 to 0 gives 0 to 1, so the slider never has zero length.
  row.sliderUpper = std::max(std::min(param.max, kSliderLimit), row.sliderLower + 1);
  row.sliderStep = real ? 0.1 : 1;
  row.unit = kind == WexoFilterParamDialog::kKindAngle ? "\u00B0" : param.unit;
  return row;
}

std::vector<WexoFilterGalleryParamRow> WexoFilterGalleryParamEditor::rows(const photodoc::filters::FilterSpec& spec) {
  std::vector<WexoFilterGalleryParamRow> out;
  for (const photodoc::filters::FilterParam& param : spec.params)
    if (hasRow(param)) out.push_back(row(param));
  return out;
}

}  // namespace brenlow
