#pragma once

// The Filter Gallery's in-place parameter editor as data: which control each
// parameter of the selected effect's filter gets, with the field's and the
// slider's ranges. The values themselves live in the gallery's chain and
// are written through WexoFilterGalleryDialog's setters.

#include <string>
#include <vector>

#include "raster-engine/filters/filter_catalog.h"

namespace brenlow {

struct WexoFilterGalleryParamRow {
  enum class Control { checkBox, radioRows, popUp, number };

  const photodoc::filters::FilterParam* param = nullptr;
  Control control = Control::number;
  // Number rows: the field accepts the whole range; the slider spans at most
  // −4000 … 4000 and at least 1.
  int decimals = 0;
  double fieldLower = 0, fieldUpper = 0;
  double sliderLower = 0, sliderUpper = 1, sliderStep = 1;
  std::string unit;
};

class WexoFilterGalleryParamEditor {
 public:
  static constexpr const char* kNoSelectionText = "Select an effect to edit its parameters.";
  static constexpr const char* kNoParametersText = "This filter has no parameters.";
  // Below this many choices a choice shows radio rows, else a pop-up menu.
  static constexpr std::size_t kPopUpChoices = 5;

  // One row per parameter in the filter's order; kernel parameters get none.
  static std::vector<WexoFilterGalleryParamRow> rows(const photodoc::filters::FilterSpec& spec);
  static bool hasRow(const photodoc::filters::FilterParam& param);
  static WexoFilterGalleryParamRow row(const photodoc::filters::FilterParam& param);
};

}  // namespace brenlow
