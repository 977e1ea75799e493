#pragma once

// The symbol icons of items made from raster menu rows, keyed by row id (or
// filter id). Symbol names are mapped to the icon theme by the one symbol
// table of the interface; an id without a row here shows no icon.

#include <string_view>

namespace brenlow {

std::string_view menu_row_symbol(std::string_view row_id);

}  // namespace brenlow
