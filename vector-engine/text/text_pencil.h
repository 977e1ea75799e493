#pragma once

// The Text Pencil: a typed text written along freehand strokes. Each stroke
// carries as many letters as fit its length, letters can grow or shrink and
// change colour with the stroke's speed, and the next stroke goes on with the
// text. A slice decides the letters of one stroke; the writer inserts the
// stroke as an invisible path with a text on it.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace svgscene {

class Scene;

struct TextPencilOptions {
  std::uint32_t per_word = 0;  // 1: end a stroke's letters at a word boundary
  std::uint32_t spread = 0;    // 1: spread the letters over the whole stroke
  std::uint64_t resume_start = 0;  // letter to start at when the requested one is outside the text
  bool size_by_speed = false;
  bool colour_by_speed = false;
  std::vector<double> sample_positions;  // distance along the stroke, ascending
  std::vector<double> sample_speeds;     // speed at each position
  double reference_speed = 0;            // scale 1 and colours halfway
  double min_scale = 1;
  double max_scale = 1;
  double ratio = 3;  // speed factor from the reference at which a limit is reached
  std::int32_t smoothing = 0;  // half-width in samples of the moving average of speeds
  std::string slow_colour;
  std::string fast_colour;
};

// Consecutive placed letters with equal scale and fill.
struct TextPencilRun {
  std::string text;
  double scale = 1;
  std::string fill;  // empty: the text's own fill

  bool operator==(const TextPencilRun&) const = default;
};

// The letters of one stroke; all zero or empty when none fit.
struct TextPencilSlice {
  std::uint64_t first = 0;  // first letter placed
  std::uint64_t next = 0;   // letter the next stroke starts with
  std::uint64_t count = 0;
  std::string text;
  double natural_length = 0;  // sum of advance × scale
  double spacing = 0;         // letter spacing that spreads the letters; 0 when not spread
  std::vector<TextPencilRun> runs;
  std::vector<double> scales;
  std::vector<std::string> fills;
};

struct TextPencilStyle {
  std::string fill;
  std::string stroke;
  std::string font_family;
  double font_size = 0;
  double letter_spacing = 0;
};

struct TextPencilResult {
  bool success = false;
  std::uint64_t path_node = 0;  // node ids of the inserted elements
  std::uint64_t text_node = 0;
  std::string path_id;
  std::string text_id;
  std::string label;
};

// Letter k of `text` is the bytes [offsets[k], offsets[k + 1]); `advances`
// holds each letter's natural advance at the base size, in user units.
TextPencilSlice text_pencil_slice(std::string_view text, const std::vector<double>& advances,
                                  const std::vector<std::size_t>& offsets, std::uint64_t requested_start,
                                  const TextPencilOptions& options, double stroke_length);

// Inserts, in one step "Text Pencil", an unpainted path holding the stroke at
// `index` under the parent and after it a text whose textPath follows the
// path, one tspan per run that has its own scale or fill. `next_id` gives a
// fresh element id per call. Fails, touching nothing, for an empty stroke or
// text, a parent id of 0, or no ids.
TextPencilResult text_pencil_stroke(Scene& scene, std::uint64_t parent, std::size_t index,
                                    const std::string& path_data, const std::vector<TextPencilRun>& runs,
                                    const TextPencilStyle& style, const std::function<std::string()>& next_id,
                                    bool select);
// The same with one unstyled run; fails for an empty text.
TextPencilResult text_pencil_stroke_plain(Scene& scene, std::uint64_t parent, std::size_t index,
                                          const std::string& path_data, const std::string& text,
                                          const TextPencilStyle& style, const std::function<std::string()>& next_id,
                                          bool select);

// Exactly 3, 6 or 8 hex digits (either case), one leading '#' and spaces or
// tabs around allowed; channels 0-255. False for anything else.
bool parse_hex_rgb(std::string_view text, int& red, int& green, int& blue);
// "#rrggbb" of slow blended toward fast by the factor (clamped to 0..1); empty
// when either colour does not read.
std::string mix_hex_colors(std::string_view slow, std::string_view fast, double factor);

// The scale the speed gives, between the sanitised minimum and maximum.
double text_pencil_speed_scale(const TextPencilOptions& options, double speed);
// The colour factor the speed gives, 0 slowest to 1 fastest, 0.5 at the
// reference speed.
double text_pencil_speed_mix(const TextPencilOptions& options, double speed);

}  // namespace svgscene
