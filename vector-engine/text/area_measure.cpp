/*
 * Converts an area font into a text-engine font and wraps the engine's advance in a callback that
 * repeats the conversion on each measurement of non-empty text.
 */
#include "vector-engine/text/area_measure.h"

#include "platform/numbers.h"

namespace svgscene {

namespace {

std::int32_t weight_of(const std::string& weight) {
  if (weight == "700" || weight == "bold" || weight == "bolder") return 700;
  long long value = 0;
  // The range test comes before the narrowing cast. "600" gives 600, while "0", "-5" and "100001"
  // fall through to 400.
  if (platform::parse_int(weight, &value) && value > 0 && value <= 100000) return static_cast<std::int32_t>(value);
  return 400;
}

}  // namespace

TextFont area_text_font(const AreaFont& font) {
  TextFont f;
  f.family = font.family.empty() ? "Sans" : font.family;
  f.size = font.size;
  f.weight = weight_of(font.weight);
  f.slant = font.style == "italic" ? 1 : font.style == "oblique" ? 2 : 0;
  f.letter_spacing = font.letter_spacing_px();
  f.word_spacing = font.word_spacing_px();
  // With an empty stretch the call is skipped, so width and stretch keep the defaults of TextFont.
  if (!font.stretch.empty()) parse_font_stretch(font.stretch, f.width, f.stretch);
  f.variations = parse_font_variation_settings(font.variation_settings);
  f.kerning = font.kerning;
  f.bidi_level = font.rtl ? 1 : 0;
  f.digits = font.digits;
  f.ligatures = font.common_ligatures;
  f.discretionary_ligatures = font.discretionary_ligatures;
  f.scale_x = font.hscale;
  return f;
}

AreaMeasureFn area_measure(TextEngine& engine) {
  return [&engine](const std::string& text, const AreaFont& font) -> double {
    if (text.empty() || !engine.ready()) return 0;
    return engine.advance(text, area_text_font(font));
  };
}

}  // namespace svgscene
