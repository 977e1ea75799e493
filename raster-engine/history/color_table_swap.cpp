/*
 * Exchanges the record's table with the document's; a second exchange cancels the first, so apply
 * and unapply have to alternate.
 */
#include "raster-engine/history/color_table_swap.h"

#include <utility>

#include "raster-engine/document/divuz_document.h"

namespace photodoc::pixel_ops {

void ColorTableSwap::apply(DivuzDocument& document) { std::swap(table, document.color_table); }

void ColorTableSwap::unapply(DivuzDocument& document) { std::swap(table, document.color_table); }

}  // namespace photodoc::pixel_ops
