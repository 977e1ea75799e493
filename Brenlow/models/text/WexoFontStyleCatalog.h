#pragma once

// The styles (faces) of one installed family, for the style menus of the
// text palettes, which match the selection's bold and italic against them.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

namespace brenlow {

namespace WexoFontStyleCatalog {

struct Member {
  std::string style;
  // The face's PostScript name; the member's identity.
  std::string psName;
  bool bold = false;
  bool italic = false;
  bool operator==(const Member&) const = default;
};

// The trait bits of a face entry.
inline constexpr int kItalicTrait = 1;
inline constexpr int kBoldTrait = 2;

// In fontconfig's order of the family's faces (weight, width, slant,
// style); bold from bold weight up, italic when not roman.
std::vector<Member> members(std::string_view family);

// The members of a face list whose entries are [PostScript name, style
// name, weight, traits]: malformed entries are skipped, an empty list gives
// one "Regular" member named after the family.
std::vector<Member> membersFromEntries(std::string_view family, const nlohmann::json& entries);

}  // namespace WexoFontStyleCatalog

}  // namespace brenlow

template <>
struct std::hash<brenlow::WexoFontStyleCatalog::Member> {
  std::size_t operator()(const brenlow::WexoFontStyleCatalog::Member& m) const noexcept;
};
