/*
 * Ties the cases of each option kind to their stored texts and titles at compile time. A kind is
 * an enumeration plus a specialisation of WexoOptionKind; option_cases picks the table by type,
 * and the lookups scan it from case to text or from text to case. The two directions agree as long
 * as the stored texts within a kind differ. A new case has to go into both the enumeration and the
 * table, with the array's count raised to match.
 */
#pragma once

// The option kinds of the raster tool options: small enumerations whose cases
// a choice option stores as text. Case order is the order pop-ups list them.
// Every kind is one table of (case, stored text, title).

#include <array>
#include <optional>
#include <string_view>

namespace brenlow {

enum class WexoMarqueeStyle { normal, ratio, fixed };
enum class WexoEraserMode { brush, pencil, block };
enum class WexoToneRange { shadows, midtones, highlights };
enum class WexoSpongeMode { desaturate, saturate };
enum class WexoGradientKind { linear, radial };
enum class WexoGradientSource { fgbg, palette };
enum class WexoBucketFill { foreground, pattern };
enum class WexoEyedropperSample { point, avg3, avg5 };
// Enumerators cannot start with a digit or hold a colon, hence r4x3 for the stored "4:3".
enum class WexoCropRatio { free, orig, r1x1, r4x3, r3x4, r3x2, r2x3, r16x9, r9x16, r5x4, r4x5 };

template <class Kind>
struct WexoOptionCase {
  Kind value;
  // Kept in the user defaults, so after a change here values stored earlier match no case and read
  // as the option's default.
  std::string_view stored;
  // For display; no lookup matches against it, so its wording can change without touching stored
  // values.
  std::string_view title;
};

// The case table of each kind.
template <class Kind>
struct WexoOptionKind;

template <>
struct WexoOptionKind<WexoMarqueeStyle> {
  static constexpr std::array<WexoOptionCase<WexoMarqueeStyle>, 3> cases = {{
      {WexoMarqueeStyle::normal, "normal", "Normal"},
      {WexoMarqueeStyle::ratio, "ratio", "Fixed Ratio"},
      {WexoMarqueeStyle::fixed, "fixed", "Fixed Size"},
  }};
};

template <>
struct WexoOptionKind<WexoEraserMode> {
  static constexpr std::array<WexoOptionCase<WexoEraserMode>, 3> cases = {{
      {WexoEraserMode::brush, "brush", "Brush"},
      {WexoEraserMode::pencil, "pencil", "Pencil"},
      {WexoEraserMode::block, "block", "Block"},
  }};
};

template <>
struct WexoOptionKind<WexoToneRange> {
  // The first row is only the fallback for a value that has no row. An unknown stored text reads
  // instead as the default in the option table, which is midtones for both dodge and burn.
  static constexpr std::array<WexoOptionCase<WexoToneRange>, 3> cases = {{
      {WexoToneRange::shadows, "shadows", "Shadows"},
      {WexoToneRange::midtones, "midtones", "Midtones"},
      {WexoToneRange::highlights, "highlights", "Highlights"},
  }};
};

template <>
struct WexoOptionKind<WexoSpongeMode> {
  static constexpr std::array<WexoOptionCase<WexoSpongeMode>, 2> cases = {{
      {WexoSpongeMode::desaturate, "desaturate", "Desaturate"},
      {WexoSpongeMode::saturate, "saturate", "Saturate"},
  }};
};

template <>
struct WexoOptionKind<WexoGradientKind> {
  static constexpr std::array<WexoOptionCase<WexoGradientKind>, 2> cases = {{
      {WexoGradientKind::linear, "linear", "Linear"},
      {WexoGradientKind::radial, "radial", "Radial"},
  }};
};

template <>
struct WexoOptionKind<WexoGradientSource> {
  static constexpr std::array<WexoOptionCase<WexoGradientSource>, 2> cases = {{
      {WexoGradientSource::fgbg, "fgbg", "Foreground to Background"},
      {WexoGradientSource::palette, "palette", "Gradient Palette"},
  }};
};

template <>
struct WexoOptionKind<WexoBucketFill> {
  static constexpr std::array<WexoOptionCase<WexoBucketFill>, 2> cases = {{
      {WexoBucketFill::foreground, "foreground", "Foreground"},
      {WexoBucketFill::pattern, "pattern", "Pattern"},
  }};
};

template <>
struct WexoOptionKind<WexoEyedropperSample> {
  static constexpr std::array<WexoOptionCase<WexoEyedropperSample>, 3> cases = {{
      {WexoEyedropperSample::point, "point", "Point Sample"},
      {WexoEyedropperSample::avg3, "avg3", "3 by 3 Average"},
      {WexoEyedropperSample::avg5, "avg5", "5 by 5 Average"},
  }};
};

template <>
struct WexoOptionKind<WexoCropRatio> {
  // The count must equal the rows: a larger one still compiles and leaves cases with empty texts
  // at the end. Ratio texts keep the "W:H" form because crop_ratio_proportion splits them at the
  // colon.
  static constexpr std::array<WexoOptionCase<WexoCropRatio>, 11> cases = {{
      {WexoCropRatio::free, "free", "Free"},
      {WexoCropRatio::orig, "orig", "Original Ratio"},
      {WexoCropRatio::r1x1, "1:1", "1:1 (Square)"},
      {WexoCropRatio::r4x3, "4:3", "4:3"},
      {WexoCropRatio::r3x4, "3:4", "3:4 (Portrait)"},
      {WexoCropRatio::r3x2, "3:2", "3:2"},
      {WexoCropRatio::r2x3, "2:3", "2:3 (Portrait)"},
      {WexoCropRatio::r16x9, "16:9", "16:9"},
      {WexoCropRatio::r9x16, "9:16", "9:16 (Portrait)"},
      {WexoCropRatio::r5x4, "5:4", "5:4"},
      {WexoCropRatio::r4x5, "4:5", "4:5 (Portrait)"},
  }};
};

// A kind without a specialisation fails to compile here, as the primary template is only declared.
template <class Kind>
constexpr const auto& option_cases() {
  return WexoOptionKind<Kind>::cases;
}

// The returned view refers to a string literal and can be kept.
template <class Kind>
constexpr std::string_view stored_text(Kind value) {
  for (const auto& c : option_cases<Kind>())
    if (c.value == value) return c.stored;
  // Reached only by a value without a row, such as a number cast to the enumeration or a case left
  // out of the table.
  return option_cases<Kind>()[0].stored;
}

template <class Kind>
constexpr std::string_view option_title(Kind value) {
  for (const auto& c : option_cases<Kind>())
    if (c.value == value) return c.title;
  return option_cases<Kind>()[0].title;
}

// The case whose stored text is exactly `text` (case matters); none otherwise.
template <class Kind>
constexpr std::optional<Kind> parse_option(std::string_view text) {
  for (const auto& c : option_cases<Kind>())
    if (c.stored == text) return c.value;
  // Left empty so that the caller picks the default: the choice accessors add their own with
  // value_or.
  return std::nullopt;
}

inline std::string_view eraserModeTitle(WexoEraserMode mode) { return option_title(mode); }
inline std::string_view cropRatioTitle(WexoCropRatio ratio) { return option_title(ratio); }

// Width ÷ height the crop tool keeps for a stored ratio text: none for "free"
// and for texts of no known form; the document's own proportion for "orig";
// W ÷ H for any "W:H" with both parts above zero.
std::optional<double> crop_ratio_proportion(std::string_view stored, double document_width, double document_height);

}  // namespace brenlow
