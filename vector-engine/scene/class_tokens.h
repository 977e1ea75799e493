#pragma once

// Tokens of the "class" attribute, which holds white-space separated words.

#include <string>
#include <string_view>

#include "vector-engine/scene/node.h"

namespace svgscene {

// Whether the node's "class" holds the token as a whole word.
bool has_class(const Node& node, std::string_view token);

// The class text without every occurrence of the token, the other words
// joined by single spaces.
std::string without_class(std::string_view class_text, std::string_view token);

}  // namespace svgscene
