#include "raster-engine/edits/pattern.h"

#include "raster-engine/compositor/set_error.h"
#include "raster-engine/edits/clipboard.h"
#include "raster-engine/edits/copy_and_cut.h"

namespace photodoc {

bool define_pattern(DivuzDocument& document, std::uint64_t layer_id, Pattern& out, std::string* error) {
  const Selection& selection = document.selection;
  if (selection.bounds.empty() || (selection.mask && selection.mask->has_data()))
    return refuse(error, "Define Pattern needs a rectangular, un-feathered selection");
  Clipboard copy;
  std::string message;
  if (!copy_selection(document, layer_id, copy, false, &message)) {
    if (message.rfind("Copy: ", 0) == 0) message = "Define Pattern: " + message.substr(6);
    return refuse(error, message);
  }
  Pattern tile;
  tile.mode = document.mode;
  tile.rows = copy.rect.height();
  tile.cols = copy.rect.width();
  tile.planes = std::move(copy.planes);
  tile.alpha = std::move(copy.alpha);
  tile.color_table = document.color_table;
  out = std::move(tile);
  return true;
}

}  // namespace photodoc
