/*
 * Maps a blend name on an element to a BlendMode and a Cairo operator through one constant table
 * keyed by attribute and name. blendMode queries the table for the data-wexo-blend value first and
 * turns to mix-blend-mode when that decides nothing; mix_blend_operator looks up a mix-blend-mode
 * name given directly. Both go through find_entry, whose null result means the name is unknown
 * under that attribute. The table has static storage, so pointers into it stay valid for the whole
 * run.
 */
#include "vector-engine/render/blend_modes.h"

#include <array>
#include <optional>
#include <string>

#include "vector-engine/render/computed_style.h"
#include "vector-engine/scene/ascii_text.h"

namespace svgscene::renderer {

namespace {

constexpr std::string_view kWexo = "data-wexo-blend";
constexpr std::string_view kMix = "mix-blend-mode";

// A name is valid only under its own attribute: "multiply" given as data-wexo-blend finds no row.
// The row count is part of the type, so a new mode needs the 29 raised along with its row.
constexpr std::array<BlendEntry, 29> kBlendTable{{
    {kWexo, "clear", BlendMode::clear, CAIRO_OPERATOR_CLEAR},
    {kWexo, "src", BlendMode::src, CAIRO_OPERATOR_SOURCE},
    {kWexo, "dst", BlendMode::dst, CAIRO_OPERATOR_DEST},
    {kWexo, "src-over", BlendMode::src_over, CAIRO_OPERATOR_OVER},
    {kWexo, "dst-over", BlendMode::dst_over, CAIRO_OPERATOR_DEST_OVER},
    {kWexo, "src-in", BlendMode::src_in, CAIRO_OPERATOR_IN},
    {kWexo, "dst-in", BlendMode::dst_in, CAIRO_OPERATOR_DEST_IN},
    {kWexo, "src-out", BlendMode::src_out, CAIRO_OPERATOR_OUT},
    {kWexo, "dst-out", BlendMode::dst_out, CAIRO_OPERATOR_DEST_OUT},
    {kWexo, "src-atop", BlendMode::src_atop, CAIRO_OPERATOR_ATOP},
    {kWexo, "dst-atop", BlendMode::dst_atop, CAIRO_OPERATOR_DEST_ATOP},
    {kWexo, "xor", BlendMode::xor_, CAIRO_OPERATOR_XOR},
    {kWexo, "plus", BlendMode::plus, CAIRO_OPERATOR_ADD},
    {kWexo, "modulate", BlendMode::modulate, CAIRO_OPERATOR_MULTIPLY},
    {kMix, "multiply", BlendMode::multiply, CAIRO_OPERATOR_MULTIPLY},
    {kMix, "screen", BlendMode::screen, CAIRO_OPERATOR_SCREEN},
    {kMix, "overlay", BlendMode::overlay, CAIRO_OPERATOR_OVERLAY},
    {kMix, "darken", BlendMode::darken, CAIRO_OPERATOR_DARKEN},
    {kMix, "lighten", BlendMode::lighten, CAIRO_OPERATOR_LIGHTEN},
    {kMix, "color-dodge", BlendMode::color_dodge, CAIRO_OPERATOR_COLOR_DODGE},
    {kMix, "color-burn", BlendMode::color_burn, CAIRO_OPERATOR_COLOR_BURN},
    {kMix, "hard-light", BlendMode::hard_light, CAIRO_OPERATOR_HARD_LIGHT},
    {kMix, "soft-light", BlendMode::soft_light, CAIRO_OPERATOR_SOFT_LIGHT},
    {kMix, "difference", BlendMode::difference, CAIRO_OPERATOR_DIFFERENCE},
    {kMix, "exclusion", BlendMode::exclusion, CAIRO_OPERATOR_EXCLUSION},
    {kMix, "hue", BlendMode::hue, CAIRO_OPERATOR_HSL_HUE},
    {kMix, "saturation", BlendMode::saturation, CAIRO_OPERATOR_HSL_SATURATION},
    {kMix, "color", BlendMode::color, CAIRO_OPERATOR_HSL_COLOR},
    {kMix, "luminosity", BlendMode::luminosity, CAIRO_OPERATOR_HSL_LUMINOSITY},
}};

const BlendEntry* find_entry(std::string_view attribute, std::string_view name) {
  for (const BlendEntry& e : kBlendTable) {
    if (e.attribute == attribute && e.name == name) return &e;
  }
  return nullptr;
}

}  // namespace

const BlendEntry* blend_table(int* count) {
  *count = static_cast<int>(kBlendTable.size());
  return kBlendTable.data();
}

bool mix_blend_operator(std::string_view name, cairo_operator_t* out) {
  // "normal" has no row because it is the absence of a blend; without this case it would be
  // reported as an unknown name.
  if (name == "normal") {
    *out = CAIRO_OPERATOR_OVER;
    return true;
  }
  const BlendEntry* e = find_entry(kMix, name);
  // `*out` stays untouched for an unknown name.
  if (e == nullptr) return false;
  *out = e->op;
  return true;
}

bool blendMode(const Node& element, BlendMode* out) {
  const Attr* wexo = element.find_attr(kWexo);
  if (wexo != nullptr && wexo->has_value) {
    // An unknown name here does not settle the matter: it falls through to mix-blend-mode below.
    if (const BlendEntry* e = find_entry(kWexo, trim_lower(wexo->value))) {
      // Returning here rather than falling through lets src-over cancel a mix-blend-mode on the
      // same element.
      if (e->mode == BlendMode::src_over) return false;
      *out = e->mode;
      return true;
    }
  }
  const std::optional<std::string> mix = style_property_of(element, kMix);
  if (!mix) return false;
  const BlendEntry* e = find_entry(kMix, trim_lower(*mix));
  // "normal" and a misspelt name both lack a row, so both end as no layer.
  if (e == nullptr) return false;
  *out = e->mode;
  return true;
}

}  // namespace svgscene::renderer
