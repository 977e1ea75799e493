/*
 * Builds the complete option set of the lighting kernel from stored arguments. The surface and
 * ambient settings are read first and apply to every case; the lights then come from exactly one
 * of three sources, tried in order: a built-in preset, a numbered list of stored lights, or the
 * single light of the plain parameters. Each source ends in make_light, which receives percentages
 * together with the reference frame size. The table handler at the end uses the plane's own size
 * as that frame and fixed black and white for the two colour choices.
 */
#include "raster-engine/filters/lighting_args.h"

#include <algorithm>
#include <cmath>
#include <iterator>

namespace photodoc::filters {

namespace {

constexpr std::int32_t S = 0, P = 1, I = 2;  // spot, point, infinite

// The row order is part of the stored format: the "preset" argument holds the row index plus one,
// so a row inserted or moved changes what saved arguments mean. Each light lists kind, x, y,
// height, target x, target y, cone, hotspot, intensity and colour, in the order of
// LightingPresetLight. In the point lights the target repeats the position.
constexpr LightingPreset kPresets[] = {
    {"2 O'Clock Spotlight", 1, {{S, 78, 18, 55, 45, 58, 42, 55, 100, 0xFFFFFF}}},
    {"Blue Omni", 1, {{P, 50, 50, 60, 50, 50, 45, 60, 90, 0x4060FF}}},
    {"Circle of Light",
     4,
     {{P, 30, 30, 42, 30, 30, 45, 60, 60, 0xFFFFFF},
      {P, 70, 30, 42, 70, 30, 45, 60, 60, 0xFFFFFF},
      {P, 70, 70, 42, 70, 70, 45, 60, 60, 0xFFFFFF},
      {P, 30, 70, 42, 30, 70, 45, 60, 60, 0xFFFFFF}}},
    {"Crossing", 2, {{S, 18, 22, 50, 72, 58, 40, 55, 85, 0xFFFFFF}, {S, 82, 24, 50, 32, 60, 40, 55, 85, 0xFFFFFF}}},
    {"Crossing Down", 2, {{S, 18, 8, 68, 62, 82, 34, 50, 85, 0xFFFFFF}, {S, 82, 8, 68, 38, 82, 34, 50, 85, 0xFFFFFF}}},
    {"Default", 1, {{S, 30, 30, 60, 60, 60, 45, 60, 100, 0xFFFFFF}}},
    {"Five Lights Down",
     5,
     {{S, 10, 6, 55, 10, 76, 30, 50, 70, 0xFFFFFF},
      {S, 30, 6, 55, 30, 76, 30, 50, 70, 0xFFFFFF},
      {S, 50, 6, 55, 50, 76, 30, 50, 70, 0xFFFFFF},
      {S, 70, 6, 55, 70, 76, 30, 50, 70, 0xFFFFFF},
      {S, 90, 6, 55, 90, 76, 30, 50, 70, 0xFFFFFF}}},
    {"Five Lights Up",
     5,
     {{S, 10, 94, 55, 10, 24, 30, 50, 70, 0xFFFFFF},
      {S, 30, 94, 55, 30, 24, 30, 50, 70, 0xFFFFFF},
      {S, 50, 94, 55, 50, 24, 30, 50, 70, 0xFFFFFF},
      {S, 70, 94, 55, 70, 24, 30, 50, 70, 0xFFFFFF},
      {S, 90, 94, 55, 90, 24, 30, 50, 70, 0xFFFFFF}}},
    {"Flashlight", 1, {{P, 50, 50, 22, 50, 50, 45, 60, 100, 0xFFF0C0}}},
    {"Flood Light", 1, {{S, 50, 12, 95, 50, 66, 62, 80, 75, 0xFFFFFF}}},
    {"Parallel Directional", 1, {{I, 20, 20, 80, 80, 80, 45, 60, 90, 0xFFFFFF}}},
    {"RGB Lights",
     3,
     {{P, 30, 30, 48, 30, 30, 45, 60, 80, 0xFF0000},
      {P, 70, 30, 48, 70, 30, 45, 60, 80, 0x00FF00},
      {P, 50, 72, 48, 50, 72, 45, 60, 80, 0x0000FF}}},
    {"Soft Direct Lights",
     2,
     {{I, 25, 14, 90, 50, 62, 45, 60, 45, 0xFFFFFF}, {I, 75, 14, 90, 50, 62, 45, 60, 45, 0xFFFFFF}}},
    {"Soft Omni", 1, {{P, 50, 50, 115, 50, 50, 45, 60, 50, 0xFFFFFF}}},
    {"Soft Spotlight", 1, {{S, 32, 20, 92, 55, 60, 55, 85, 55, 0xFFFFFF}}},
    {"Three Down",
     3,
     {{S, 20, 8, 55, 20, 78, 32, 50, 75, 0xFFFFFF},
      {S, 50, 8, 55, 50, 78, 32, 50, 75, 0xFFFFFF},
      {S, 80, 8, 55, 80, 78, 32, 50, 75, 0xFFFFFF}}},
    {"Triple Spotlight",
     3,
     {{S, 30, 25, 50, 46, 46, 40, 60, 70, 0xFFFFFF},
      {S, 70, 25, 50, 54, 46, 40, 60, 70, 0xFFFFFF},
      {S, 50, 75, 50, 50, 56, 40, 60, 70, 0xFFFFFF}}},
};

// Stops the build when a row is added or removed without a look at the places that count on
// indices 0..16.
static_assert(std::size(kPresets) == 17);

// A value stored under the key, or `fallback` when absent or not finite.
double stored_or(const FilterArgs& args, const std::string& key, double fallback) {
  // Values are neither rounded nor limited here; a caller that converts the result to an integer
  // has to clamp it first.
  const auto it = args.values.find(key);
  return it != args.values.end() && std::isfinite(it->second) ? it->second : fallback;
}

// Choice 1 is the foreground and 2 the background; every other number, 0 included, gives white.
std::uint32_t colour_choice(int choice, std::uint32_t foreground, std::uint32_t background) {
  return choice == 1 ? foreground : choice == 2 ? background : 0xFFFFFFu;
}

}  // namespace

int lighting_preset_count() { return static_cast<int>(std::size(kPresets)); }

std::string lighting_preset_name(int index) {
  const LightingPreset* preset = lighting_preset(index);
  return preset != nullptr ? preset->name : "";
}

const LightingPreset* lighting_preset(int index) {
  // The pointer refers to the static table, so it stays valid for the whole run and must not be
  // freed.
  return index >= 0 && index < lighting_preset_count() ? &kPresets[index] : nullptr;
}

// Takes the frame size and the two colours as parameters, so that a caller can place the same
// lights on a frame other than the plane being filtered.
fast::LightingOptions lighting_effects_args(const FilterSpec& spec, const FilterArgs& args, int ref_width,
                                            int ref_height, std::uint32_t foreground, std::uint32_t background) {
  const float W = static_cast<float>(ref_width < 2 ? 1 : ref_width);
  const float H = static_cast<float>(ref_height < 2 ? 1 : ref_height);
  fast::LightingOptions o;
  const int height = rounded_param(spec, args, "height");
  // Turning "white_is_high" off flips the sign of the height, so a stored 40 becomes -40 and bumps
  // turn into dents.
  o.height = static_cast<float>(rounded_param(spec, args, "white_is_high") == 0 ? -height : height);
  // Maps -100..100 onto 0..1: -100 gives 0, 0 gives 0.5 and 100 gives 1. Material and ambience use
  // the same mapping.
  o.gloss = static_cast<float>(rounded_param(spec, args, "gloss") + 100) / 200;
  // Depends on the gloss computed just above: gloss 0, 0.5 and 1 give exponents 1, 16 and 256,
  // equal steps of the slider multiplying the exponent equally.
  o.exponent = std::exp2(8 * o.gloss);
  o.material = static_cast<float>(rounded_param(spec, args, "material") + 100) / 200;
  // Every 50 units double the light: 0 gives a factor of 1, 50 gives 2 and -50 gives 0.5.
  o.exposure = std::exp2(static_cast<float>(rounded_param(spec, args, "exposure")) / 50);
  o.ambience = static_cast<float>(rounded_param(spec, args, "ambience") + 100) / 200;
  const std::uint32_t ambient = colour_choice(rounded_param(spec, args, "ambient_color"), foreground, background);
  // Splits 0xRRGGBB into red, green and blue, each kept on the 0..255 scale.
  o.ambient_color = {static_cast<float>((ambient >> 16) & 255), static_cast<float>((ambient >> 8) & 255),
                     static_cast<float>(ambient & 255)};

  const int preset = rounded_param(spec, args, "preset");
  // "preset" is one-based, with 0 for no preset: 0 asks for row -1, gets null and falls through to
  // the stored lights, while 1 picks row 0. A chosen preset returns early, so stored lights are
  // then ignored.
  if (const LightingPreset* row = lighting_preset(preset - 1)) {
    o.light_count = std::min(row->light_count, 16);
    for (int k = 0; k < o.light_count; ++k) {
      const LightingPresetLight& l = row->lights[k];
      o.lights[static_cast<std::size_t>(k)] = fast::make_light(l.kind, l.color, l.x, l.y, l.height, l.target_x,
                                                                l.target_y, l.cone, l.hotspot, l.intensity, W, H);
    }
    return o;
  }
  // The clamp to 16 keeps the loop below inside the lights array, whatever count was stored. An
  // absent count reads as 0.
  const double count = std::clamp(stored_or(args, "light_count", 0), 0.0, 16.0);
  const int lights = static_cast<int>(std::round(count));
  // Without a stored list the plain "light_..." parameters describe one light. A count of 0.4
  // rounds to 0 and lands here too, whereas 0.5 rounds to 1 and reads "light0_...".
  if (lights < 1) {
    const auto arg = [&](const char* key) { return static_cast<float>(rounded_param(spec, args, key)); };
    const std::uint32_t colour = colour_choice(rounded_param(spec, args, "light_color"), foreground, background);
    o.lights[0] = fast::make_light(rounded_param(spec, args, "light_type"), colour, arg("light_x"), arg("light_y"),
                                   arg("light_height"), arg("light_target_x"), arg("light_target_y"), arg("cone"),
                                   arg("hotspot"), arg("light_intensity"), W, H);
    o.light_count = 1;
    return o;
  }
  for (int i = 0; i < lights; ++i) {
    // Keys are numbered from zero, such as "light0_x" and "light1_tx". A missing key takes the
    // fallback given at the call, so an incomplete light still gets usable values.
    const std::string prefix = "light" + std::to_string(i) + "_";
    const auto value = [&](const char* suffix, double fallback) {
      return static_cast<float>(stored_or(args, prefix + suffix, fallback));
    };
    // Clamped before the conversion, as a negative or huge double has no defined uint32 value; a
    // missing colour is white.
    const auto colour = static_cast<std::uint32_t>(std::round(std::clamp(stored_or(args, prefix + "color", 16777215), 0.0, 16777215.0)));
    // The limits reach one step past the kinds 0..2 on either side, so an unknown kind reaches
    // make_light as -1 or 3 instead of passing for a spot or an infinite light.
    const int kind = static_cast<int>(std::clamp(std::round(stored_or(args, prefix + "kind", 0)), -1.0, 3.0));
    o.lights[static_cast<std::size_t>(i)] =
        fast::make_light(kind, colour, value("x", 50), value("y", 50), value("z", 60), value("tx", 50),
                         value("ty", 50), value("cone", 45), value("hotspot", 60), value("intensity", 100), W, H);
  }
  o.light_count = lights;
  return o;
}

int filter_arg_texture(const FilterSpec& spec, const FilterArgs& args) { return rounded_param(spec, args, "texture"); }

}  // namespace photodoc::filters

namespace photodoc::fast {

bool lighting_effects_handler8(const View8& s, const View8& d, const IRect& rect, const filters::FilterArgs& args,
                               const filters::FilterSpec& spec, std::string* error) {
  // Percentages are taken of the whole source plane rather than of the rect, so filtering in
  // several rects keeps the lights in the same place.
  LightingOptions o = filters::lighting_effects_args(spec, args, s.cols, s.rows, 0x000000, 0xFFFFFF);
  o.plane = 0;
  o.per_plane_color = false;
  return lighting_u8(View8{}, s, d, rect, o, error);
}

}  // namespace photodoc::fast
