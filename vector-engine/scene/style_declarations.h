#pragma once

// The declarations of an inline "style" attribute. A ';' inside quotes or
// parentheses belongs to its value ("font-family: 'A;B'",
// "fill: url(#a;b)"), so declarations end only at a ';' outside both.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace svgscene {

struct StyleDeclaration {
  std::string name;   // trimmed, ASCII lower case
  std::string value;  // trimmed, case kept
};

// Where the declaration that starts at `start` ends: its closing ';' or the
// end of the text.
std::size_t declaration_end(std::string_view text, std::size_t start);

// The declarations in order, comments skipped; pieces without ':' or with an
// empty name are left out.
std::vector<StyleDeclaration> parse_style_declarations(std::string_view text);

// Removes a trailing "!important" (any case, blanks allowed around the '!')
// from a trimmed declaration value; true when there was one.
bool strip_important(std::string& value);

// "name: value;" for each, separated by one space.
std::string write_style_declarations(const std::vector<StyleDeclaration>& declarations);

class Transaction;
struct Node;

// The node's inline style without the declarations of `property` (compared
// trimmed and lower-cased): none when the style has none and stays as it is,
// an absent text when nothing else would be left in it.
std::optional<std::optional<std::string>> style_without_property(const Node& node, std::string_view property);

// Removes the declarations of `property` (compared trimmed and lower-cased)
// from the node's inline style in the transaction: the style stays byte for
// byte when it has none, and goes when nothing else is left in it. Commands
// that write a presentation attribute call it so that the attribute shows.
void remove_style_property(Transaction& tx, std::uint64_t id, std::string_view property);

}  // namespace svgscene
