#pragma once

// The align and distribute symbols drawn here, since icon themes name none:
// a key line and two bars for an alignment, three bars and their guides for
// a distribution, by the symbol names of the Control and Align palettes
// ("align.horizontal.left.fill", "distribute.vertical.center", …). Any other
// name gives the null icon.

#include <QIcon>

#include <string_view>

namespace brenlow {

QIcon align_symbol_icon(std::string_view symbol, int side = 16);

}  // namespace brenlow
