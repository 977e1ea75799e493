#pragma once

// The seed colour and point colours of Create Gradient Mesh. Pure
// functions; any thread.

#include <cstdint>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "Brenlow/models/dialogs/WexoCreateGradientMeshDialog.h"

namespace brenlow {

// A fill colour text (hex, rgb()/rgba() or a CSS colour name, spaces and
// tabs around it ignored) as upper-case "#RRGGBB"; "#000000" for anything
// else.
std::string meshSeedHex(std::string_view colour);

// Rows + 1 rows of columns + 1 point records {"color": "#RRGGBB",
// "opacity": 1.0}; counts below 1 count as 1. To Center lightens towards
// white by highlight × the point's closeness to the grid's centre, To Edge
// by highlight × its closeness to the border, Flat not at all.
nlohmann::json meshColorGrid(std::string_view seed, std::int64_t rows, std::int64_t columns,
                             WexoCreateGradientMeshDialog::Appearance appearance, double highlight);

}  // namespace brenlow
