/*
 * Keeps the conversions in one table and searches it in both directions: from a kind to its option
 * text or title, and from option text back to a kind. A --kind value enters through
 * kind_from_option, which trims both ends and hands the rest to kind_from_raw; an absent, blank or
 * unmatched value yields no kind.
 */
#include "quick-action/foundation/quick_action_kind.h"

namespace quickaction {

namespace {

// A kind added to the enum needs its row here, in the same order. row() answers a missing kind
// with the first row, so the new kind would go by that row's names.
constexpr KindRow kKinds[] = {
    {KorviQuickActionKind::convertColorProfile, "convert-color-profile", "Convert Color Profile"},
    {KorviQuickActionKind::grayscale, "grayscale", "Convert to Grayscale"},
    {KorviQuickActionKind::grayscaleJPEG, "grayscale-jpg", "Convert to Grayscale .JPG"},
    {KorviQuickActionKind::jpeg, "jpg", "Convert to JPG"},
    {KorviQuickActionKind::sRGB, "srgb", "Convert to sRGB"},
    {KorviQuickActionKind::sRGBJPEG, "srgb-jpg", "Convert to sRGB .JPG"},
    {KorviQuickActionKind::invert, "invert", "Invert Color"},
};

const KindRow& row(KorviQuickActionKind kind) {
  for (const KindRow& r : kKinds) {
    if (r.kind == kind) return r;
  }
  return kKinds[0];
}

bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

}  // namespace

std::span<const KindRow> all_kinds() { return kKinds; }

const char* raw_value(KorviQuickActionKind kind) { return row(kind).raw_value; }

std::optional<KorviQuickActionKind> kind_from_raw(std::string_view raw) {
  for (const KindRow& r : kKinds) {
    if (raw == r.raw_value) return r.kind;
  }
  return std::nullopt;
}

std::optional<KorviQuickActionKind> kind_from_option(const std::optional<std::string>& value) {
  if (!value) return std::nullopt;
  // A view into `*value`: trimming moves its ends and copies nothing.
  std::string_view v = *value;
  while (!v.empty() && is_blank(v.front())) v.remove_prefix(1);
  while (!v.empty() && is_blank(v.back())) v.remove_suffix(1);
  return kind_from_raw(v);
}

std::string display_name(KorviQuickActionKind kind, const std::optional<std::string>& name_option) {
  if (name_option && !name_option->empty()) return *name_option;
  return row(kind).fallback_name;
}

bool is_jpeg_kind(KorviQuickActionKind kind) {
  return kind == KorviQuickActionKind::grayscaleJPEG || kind == KorviQuickActionKind::jpeg ||
         kind == KorviQuickActionKind::sRGBJPEG;
}

}  // namespace quickaction
