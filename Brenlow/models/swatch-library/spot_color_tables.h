#pragma once

// The two spot-colour libraries built into the program: the CSS named
// colours (lower-case keywords, alphabetical, grey spellings and aliases
// included) and Werner's 1814 nomenclature with screen approximations.

#include <vector>

namespace brenlow {

struct WexoSpotColorRow {
  const char* name;
  // "#RRGGBB".
  const char* hex;
};

const std::vector<WexoSpotColorRow>& cssNamedColorRows();
const std::vector<WexoSpotColorRow>& wernerColorRows();

}  // namespace brenlow
