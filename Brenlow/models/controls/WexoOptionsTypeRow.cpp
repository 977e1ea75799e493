/*
 * Stateless rules that turn text attributes and typed values into what the type row shows or
 * sends. chooseStyle() relies on isBasicStyle() to pick among members with the same bold and
 * italic flags. swatch() trims the fill, then derives its flags in order, with the later ones
 * built on the earlier.
 */
#include "Brenlow/models/controls/WexoOptionsTypeRow.h"

#include <algorithm>
#include <cctype>
#include <cmath>

#include "Brenlow/models/controls/paint_hex.h"

namespace brenlow::WexoOptionsTypeRow {
namespace {

std::string lower(std::string_view text) {
  std::string out(text);
  // The cast matters for bytes above 127: where char is signed they are negative, and std::tolower
  // is undefined for such values.
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

std::string_view trimmed(std::string_view text) {
  const std::size_t first = text.find_first_not_of(" \t\r\n");
  // Blank text has to leave here, since substr() throws when it starts at npos.
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
}

}  // namespace

std::vector<std::string> familyList(const std::vector<std::string>& collection, std::string_view familyReal,
                                    bool familyMixed) {
  std::vector<std::string> out;
  for (const std::string& name : collection) {
    if (!name.empty() && std::find(out.begin(), out.end(), name) == out.end()) out.push_back(name);
  }
  if (out.empty()) out = {"Helvetica", "Arial", "Times New Roman", "Courier"};
  if (!familyReal.empty() && std::find(out.begin(), out.end(), familyReal) == out.end())
    out.insert(out.begin(), std::string(familyReal));
  // Inserted last so that it lands in front of the real family: {"Arial"} with "Courier" and mixed
  // families gives the placeholder, Courier, Arial.
  if (familyMixed) out.insert(out.begin(), std::string(kMixedFamily));
  return out;
}

bool isBasicStyle(std::string_view style) {
  static constexpr std::string_view kBasic[] = {"regular", "plain",       "normal",       "roman",      "bold",
                                                "italic",  "oblique",     "bold italic",  "bold oblique",
                                                "italic bold"};
  const std::string name = lower(style);
  return std::find(std::begin(kBasic), std::end(kBasic), name) != std::end(kBasic);
}

std::optional<WexoFontStyleCatalog::Member> chooseStyle(const std::vector<WexoFontStyleCatalog::Member>& members,
                                                        bool bold, bool italic, bool mixed) {
  if (mixed || members.empty()) return std::nullopt;
  std::optional<WexoFontStyleCatalog::Member> firstCandidate;
  for (const auto& member : members) {
    if (member.bold != bold || member.italic != italic) continue;
    if (isBasicStyle(member.style)) return member;
    // Remembered but not yet returned, because a basic name may still follow: if "Light" and
    // "Regular" carry the same flags, "Regular" wins even when listed second.
    if (!firstCandidate) firstCandidate = member;
  }
  return firstCandidate ? firstCandidate : members.front();
}

std::optional<std::int64_t> sizeToSend(double value) {
  // Clamping does not remove NaN, and converting NaN to an integer is undefined, so it is stopped
  // first. Finite values are rounded, then clamped: 12.5 sends 13 and 300 sends 288.
  if (!std::isfinite(value)) return std::nullopt;
  return static_cast<std::int64_t>(std::clamp(std::round(value), kMinSize, kMaxSize));
}

Swatch swatch(std::string_view fill, bool fillMixed) {
  Swatch out;
  const std::string_view hex = trimmed(fill);
  out.hex = hex.empty() ? "#000000" : std::string(hex);
  // A colour needs its hexadecimal digits, not only the right length.
  const bool digits = out.hex.size() > 1 && std::all_of(out.hex.begin() + 1, out.hex.end(), [](char c) {
                        return std::isxdigit(static_cast<unsigned char>(c)) != 0;
                      });
  out.valid = out.hex.front() == '#' && (out.hex.size() == 7 || out.hex.size() == 4) && digits;
  out.none = paintIsNone(out.hex);
  // A fill that is neither a readable colour nor none is shown as mixed, and the picker then opens
  // with black.
  out.showMixed = (!out.valid && !out.none) || fillMixed;
  out.initial = out.valid && !out.showMixed ? out.hex : "#000000";
  return out;
}

bool alignmentSelected(std::string_view code, std::string_view align, bool alignMixed) {
  // With mixed alignments no button is selected, whatever `align` holds.
  return !alignMixed && align == code;
}

}  // namespace brenlow::WexoOptionsTypeRow
