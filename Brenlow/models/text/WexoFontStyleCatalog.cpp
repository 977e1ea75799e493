// A family's faces from fontconfig, as style menu members.

#include "Brenlow/models/text/WexoFontStyleCatalog.h"

#include <functional>

#include "SkiaBridge/vector-facade/font_families.h"

namespace brenlow::WexoFontStyleCatalog {

namespace {

// fontconfig's FC_WEIGHT_BOLD and FC_SLANT_ROMAN.
constexpr int kBoldWeight = 200;
constexpr int kRomanSlant = 0;

}  // namespace

std::vector<Member> membersFromEntries(std::string_view family, const nlohmann::json& entries) {
  // With no faces to show, the family name stands in for the PostScript name.
  if (!entries.is_array() || entries.empty()) return {Member{"Regular", std::string(family), false, false}};
  std::vector<Member> out;
  for (const nlohmann::json& entry : entries) {
    // The type checks come before the get calls, which would throw on a wrong type. The weight in
    // entry[2] is not read, since the traits already carry the boldness.
    if (!entry.is_array() || entry.size() < 4 || !entry[0].is_string() || !entry[1].is_string()) continue;
    if (!entry[3].is_number_integer()) continue;
    const long long traits = entry[3].get<long long>();
    out.push_back(Member{entry[1].get<std::string>(), entry[0].get<std::string>(), (traits & kBoldTrait) != 0,
                         (traits & kItalicTrait) != 0});
  }
  return out;
}

std::vector<Member> members(std::string_view family) {
  // The faces go through the same entry form as outside lists, so both sources share one parser
  // and one fallback.
  nlohmann::json entries = nlohmann::json::array();
  for (const skiabridge::FontFace& face : skiabridge::font_family_faces(family)) {
    // A face of weight 200 with a slant other than 0 gets 2 | 1 = 3; one of weight 180 and slant 0
    // gets 0.
    const int traits = (face.weight >= kBoldWeight ? kBoldTrait : 0) | (face.slant != kRomanSlant ? kItalicTrait : 0);
    entries.push_back({face.postscript_name, face.style, face.weight, traits});
  }
  return membersFromEntries(family, entries);
}

}  // namespace brenlow::WexoFontStyleCatalog

// Mixes the same four fields that operator== compares, so equal members hash equally. Each step
// depends on the seed so far, so swapping style and psName normally changes the result.
std::size_t std::hash<brenlow::WexoFontStyleCatalog::Member>::operator()(
    const brenlow::WexoFontStyleCatalog::Member& m) const noexcept {
  std::size_t seed = 0;
  auto mix = [&seed](std::size_t h) { seed ^= h + 0x9e3779b97f4a7c15ULL + (seed << 6) + (seed >> 2); };
  mix(std::hash<std::string>{}(m.style));
  mix(std::hash<std::string>{}(m.psName));
  mix(std::hash<bool>{}(m.bold));
  mix(std::hash<bool>{}(m.italic));
  return seed;
}
