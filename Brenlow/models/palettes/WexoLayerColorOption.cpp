/*
 * Holds the fixed colour list and answers two questions for a layer's options: what a colour text
 * is called, and why a new name is refused.
 */
#include "Brenlow/models/palettes/WexoLayerColorOption.h"

#include <algorithm>
#include <cctype>

namespace brenlow {

const std::vector<WexoLayerColorOption>& WexoLayerColorOption::all() {
  static const std::vector<WexoLayerColorOption> options{
      {"Light Blue", "#4F80FF"}, {"Red", "#E03B3B"},     {"Green", "#3BA84F"},     {"Yellow", "#E0A800"},
      {"Magenta", "#B83BE0"},    {"Cyan", "#00B3B3"},    {"Orange", "#E06A00"},    {"Dark Blue", "#1E40AF"},
      {"Gray", "#777777"},       {"Black", "#000000"},
  };
  return options;
}

std::string layerColorName(std::string_view hex) {
  for (const WexoLayerColorOption& option : WexoLayerColorOption::all()) {
    // This std::equal takes no end for the second range, so the sizes must match before it runs.
    if (option.hex.size() != hex.size()) continue;
    if (std::equal(hex.begin(), hex.end(), option.hex.begin(), [](char a, char b) {
          return std::toupper(static_cast<unsigned char>(a)) == std::toupper(static_cast<unsigned char>(b));
        })) {
      return option.name;
    }
  }
  return "Custom";
}

std::optional<std::string> layerNameRefusal(const std::string& name, const std::string& old_name,
                                            const std::vector<WexoLayer>& layers) {
  // A name made only of spaces, tabs and line breaks counts as empty.
  if (name.find_first_not_of(" \t\r\n") == std::string::npos) return "A layer needs a name.";
  // Tested before the search, which would otherwise find the layer's own entry and call the name
  // taken. The comparison heeds case, so "Sky" and "sky" can both exist.
  if (name == old_name) return std::nullopt;
  const bool taken = std::any_of(layers.begin(), layers.end(), [&](const WexoLayer& l) { return l.name == name; });
  if (taken) return "Another layer is already named \u201c" + name + "\u201d.";
  return std::nullopt;
}

}  // namespace brenlow
