#pragma once

// The conversions the Quick Action performs, one per file-manager action.

#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace quickaction {

enum class KorviQuickActionKind {
  convertColorProfile,
  grayscale,
  grayscaleJPEG,
  jpeg,
  sRGB,
  sRGBJPEG,
  invert,
};

struct KindRow {
  KorviQuickActionKind kind;
  const char* raw_value;         // what --kind names
  const char* fallback_name;     // shown when --name is absent or empty
};

// Every kind, in declaration order.
std::span<const KindRow> all_kinds();

const char* raw_value(KorviQuickActionKind kind);

// Exact, case-sensitive match of the whole string; anything else is no kind.
std::optional<KorviQuickActionKind> kind_from_raw(std::string_view raw);

// The kind an action was started for: the --kind value with surrounding
// blanks and newlines removed, letter case kept. Absent value: no kind.
std::optional<KorviQuickActionKind> kind_from_option(const std::optional<std::string>& value);

// The title of alerts: --name when it holds at least one character (used
// unchanged), else the kind's fallback name.
std::string display_name(KorviQuickActionKind kind, const std::optional<std::string>& name_option);

// The three kinds that always write JPEG.
bool is_jpeg_kind(KorviQuickActionKind kind);

}  // namespace quickaction
