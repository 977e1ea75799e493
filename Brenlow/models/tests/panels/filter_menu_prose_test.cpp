/*
 * Checks the dialog prose of the Filter menu against the filter catalogue from three sides. One
 * test compares the finished text of each listed row with a fixed table. Another feeds a small
 * made-up record to filter_range_prose and checks how placeholders become ranges. The last goes
 * the other way: it scans the finished prose for ranges, turns them back into numbers and looks
 * for a parameter with those bounds. A changed catalogue range therefore reaches the menu by
 * itself, but the table here has to be edited to match.
 */
#include <gtest/gtest.h>

#include <regex>
#include <set>
#include <string>

#include "Brenlow/models/menus/raster_menu_rows.h"
#include "platform/numbers.h"
#include "raster-engine/filters/filter_catalog.h"

namespace brenlow {
namespace {

using photodoc::filters::FilterSpec;

// Ids such as "perspective" and "defringe" also name rows of other menus.
const WexoMenuEntry* filter_row(const std::vector<WexoMenuEntry>& rows, std::string_view id) {
  // Searches depth first, testing a row before its children, so the first match in menu order
  // wins. The result points into the vector passed in and is valid only as long as that vector is;
  // null means that no row at any level has the id.
  for (const WexoMenuEntry& row : rows) {
    if (row.id == id) return &row;
    if (const WexoMenuEntry* child = filter_row(row.children, id)) return child;
  }
  return nullptr;
}

// The dialog prose of every catalogue row of the Filter menu, as users read
// it; the ranges in it are written from the catalogue.
TEST(FilterMenuProse, every_row_reads_as_before) {
  struct Case {
    const char* id;
    const char* dialog;
  };
  // The text is compared byte for byte, so the signs matter: "–" joins plain ranges, "…" joins
  // ranges written with a negative end in that form, and negative numbers take "−" and not a
  // hyphen. Both −100…100 and −100–100 occur, depending on the form that the row uses.
  static const Case cases[] = {
      {"local_contrast",
       "tiles 2–16, clip limit 1–10, amount 0–100 %, ○ Luminosity ○ Per Channel"},
      {"descreen",
       "○ Auto ○ 85/133/150 lpi ○ Manual, scan dpi, strength, notch radius, protect, peaks, harmonics"},
      {"clarity",
       "amount −100…100 %, radius 1–500 px"},
      {"dehaze",
       "amount 0–100 %, radius 1–50 px (the dark-channel patch)"},
      {"texture",
       "amount −100…100 %, radius 1–100 px"},
      {"gaussian_blur",
       "radius 0.1–1000 px"},
      {"motion_blur",
       "angle −360…360°, distance 1–999 px"},
      {"box_blur",
       "radius 1–999 px"},
      {"surface_blur",
       "radius 1–100 px, threshold 2–255 levels"},
      {"radial_blur",
       "amount 0–100, method ○ Spin ○ Zoom, quality ○ Draft ○ Good ○ Best, centre x / y 0–100 %"},
      {"tilt_shift",
       "blur 0–500 px, centre x / y 0–100 %, angle, focus band 0–100 %, feather 0–100 %, distortion −100–100 %"},
      {"iris_blur",
       "blur 0–500 px, centre x / y 0–100 %, width / height 1–100 %, angle, roundness 0–100, feather 0–100 %"},
      {"lens_blur",
       "radius 0–100 px, iris shape ○ circle ○ 3–8 blades, blade curvature 0–100, rotation, depth map ○ none ○ transparency ○ layer mask ○ alpha channel, blur focal distance 0–255, invert, specular brightness / threshold, noise amount 0–100 ○ uniform ○ gaussian, monochromatic"},
      {"unsharp_mask",
       "amount 1–500 %, radius 0.1–99.9 px, threshold 0–255"},
      {"smart_sharpen",
       "amount 1–500 %, radius 0.1–64 px, reduce noise 0–100 %, remove ○ Gaussian Blur ○ Lens Blur ○ Motion Blur + angle, ☐ More Accurate, fade shadows / highlights + tonal widths + fade radius"},
      {"deblur",
       "blur ○ Auto (estimate) ○ Gaussian Blur ○ Lens Blur ○ Motion Blur, size 0.1–64 px, angle, noise 0–100 %, amount 1–300 %"},
      {"add_noise",
       "amount 0.1–400 %, ○ Uniform ○ Gaussian, ☐ Monochromatic"},
      {"dust_scratches",
       "radius 1–16 px, threshold 0–255"},
      {"median",
       "radius 1–500 px, ○ Square ○ Round"},
      {"denoise",
       "strength 0–10, preserve details 0–100 %, reduce color noise 0–100 %, sharpen details 0–100 %, ☐ Remove JPEG Artifact"},
      {"reduce_jpeg_artifacts",
       "blockiness 0–100 %, ringing 0–100 %, ○ 8 × 8 ○ 16 × 16"},
      {"displace",
       "horizontal / vertical scale ±999 %, ○ Stretch To Fit ○ Tile, ○ Wrap Around ○ Repeat Edge Pixels ○ Transparent — then the map file"},
      {"pinch",
       "amount −100…100 % (+ pinches, − bulges)"},
      {"polar_coordinates",
       "○ Rectangular to Polar ○ Polar to Rectangular"},
      {"ripple",
       "amount −999…999 %, ○ Small ○ Medium ○ Large"},
      {"shear",
       "top / bottom / bow offset ±999 px, ○ Wrap Around ○ Repeat Edge Pixels ○ Transparent"},
      {"spherize",
       "amount −100…100 %, ○ Normal ○ Horizontal Only ○ Vertical Only"},
      {"twirl",
       "angle −999…999° (positive = clockwise at the centre)"},
      {"wave",
       "generators 1–999, wavelength / amplitude min–max px, scale H/V 0–100 %, ○ Sine ○ Triangle ○ Square, undefined areas, randomize (seed)"},
      {"zigzag",
       "amount −100…100 %, ridges 0–20, ○ Pond Ripples ○ Out From Center ○ Around Center"},
      {"glass",
       "distortion 0–20, smoothness 1–15, ○ Blocks ○ Canvas ○ Frosted ○ Tiny Lens, scaling 50–200 %, ☐ invert"},
      {"ocean_ripple",
       "ripple size 1–15, ripple magnitude 0–20"},
      {"mirror",
       "○ Vertical Axis ○ Horizontal Axis ○ Both Axes, ○ Fold First Half ○ Fold Second Half ○ Reflect All, axis position 0–100 %"},
      {"kaleidoscope",
       "segments 1–32, angle ±360°, centre X/Y in %, ○ Rotational ○ Mirrored"},
      {"perspective_warp",
       "the four corner handles as X/Y in % of the plane (defaults = the corners, i.e. the identity), ○ Wrap Around ○ Repeat Edge Pixels ○ Transparent"},
      {"liquify",
       "the Liquify window: Forward Warp, Reconstruct, Smooth, Twirl CW/CCW, Pucker, Bloat, Push Left, Freeze/Thaw Mask; Size/Density/Pressure/Rate; Show Mesh/Mask/Backdrop; Reconstruct, Restore All; Load/Save Mesh; ☐ Smart Filter"},
      {"pin_warp",
       "the Pin Warp window: click to add a pin, drag to deform, ⌥-click to hold one in place, ⌫ to delete; ○ Rigid ○ Similarity ○ Affine, falloff α 0.5–2, ○ Wrap Around ○ Repeat Edge Pixels ○ Transparent; Reset, Remove All"},
      {"color_halftone",
       "max radius 4–127 px, screen angle per channel (108 / 162 / 90 / 45°)"},
      {"crystallize",
       "cell size 3–300 px"},
      {"dot_screen",
       "size 2–100 px, angle, contrast 1–50"},
      {"hexagonal_pixelate",
       "cell size 3–300 px"},
      {"mosaic",
       "cell size 2–64 px"},
      {"pointillize",
       "cell size 3–300 px, background colour between the dots"},
      {"dither",
       "method (13: Threshold, Bayer 2/4/8, Blue Noise, Floyd–Steinberg, Atkinson, Jarvis, Stucki, Burkes, Sierra ×3), levels 2–256, ○ Color ○ Monochrome, amount 0–100 %, ☐ Serpentine"},
      {"palettize",
       "palette ○ Adaptive ○ Uniform ○ Web ○ Grayscale, colors 2–256, method ○ Median Cut ○ Wu ○ Octree ○ Exact, dither (13), amount 0–100 %, ☐ Serpentine"},
      {"clouds",
       "scale 4–4096 px, detail 1–8, roughness 0–100 %, contrast 0–100 %, noise ○ Perlin ○ Simplex ○ Value ○ Cells ○ Cell Walls, ☐ Turbulence, color ○ Foreground to Background ○ Black to White ○ Spectrum, seed 0–65535 (0 = fresh)"},
      {"difference_clouds",
       "the same field, composited with the layer in Difference (|source − clouds|)"},
      {"plasma",
       "scale 4–4096 px, detail 1–8, roughness 0–100 %, contrast 0–100 %, noise (5), ☐ Turbulence, color (3, Spectrum by default), seed 0–65535"},
      {"vignette",
       "amount ±100 % (+ adds, − removes), midpoint 0–100 %, roundness ±100, feather 0–100 %"},
      {"bloom",
       "threshold 0–255, radius 0.1–250.0 px, intensity 0–300 %, ○ Screen ○ Add"},
      {"lens_flare",
       "brightness 0–300 % (0 = off), lens ○ 50–300mm Zoom ○ 35mm Prime ○ 105mm Prime ○ Movie Prime, center x/y 0–100 %, ghosts 0–12, halo 0–200 %, streaks 0–16"},
      {"light_leak",
       "amount 0–100 %, preset ○ Warm Edge ○ Sunset ○ Golden Hour ○ Magenta Streak ○ Cool Window, angle ±360°, position 0–100 %, softness 0–100 %, texture 0–100 %, seed 0–65535"},
      {"sunrays",
       "center x/y 0–100 %, threshold 0–255, amount 0–300 %, length 0–100 %, decay 0–100 %"},
      {"chromatic_aberration",
       "amount 0.0–20.0 px at the border, center x/y 0–100 %, falloff ○ Linear ○ Quadratic"},
      {"glitch",
       "amount 0–100 %, style ○ Digital Glitch ○ VHS ○ CRT ○ Old Film, slices 0–64, displacement 0–200 px, channel shift 0–100 px, scanlines 0–100 %, noise 0–100 %, curvature 0–100 %, seed 0–65535"},
      {"lighting_effects",
       "preset (Custom + the reference editor's 17), texture channel ○ None ○ Red ○ Green ○ Blue ○ Transparency ○ Layer Mask, height 0–100, ☑ White Is High, light ○ Spot ○ Point ○ Infinite with intensity ±100 %, colour, X/Y/height and target X/Y in % of the layer, cone 5–85°, hotspot 0–100 %, gloss ±100, material ±100, exposure ±100, ambience ±100 + its colour"},
      {"diffuse",
       "○ Normal ○ Darken Only ○ Lighten Only ○ Anisotropic"},
      {"trace_contour",
       "level 0–255, ○ Lower ○ Upper"},
      {"oil_paint",
       "stylization 0.1–10, cleanliness 0–10, scale 0.1–10, bristle detail 0–10, lighting angle, shine 0–10 (0 = lighting off)"},
      {"cartoon",
       "smoothing 0–10, levels 2–64, softness 0–100 %, edge strength 0–100 %, edge width 0.3–10 px"},
      {"line_art",
       "○ Line Art ○ Soft ○ Pencil Sketch ○ Woodcut, radius 0.3–10 px, scale ratio 1–5, sharpness 0–200, threshold ±128 levels, softness 1–200, tone 0–100 %"},
      {"watercolor",
       "smoothing 0–10, wobble 0–20 px, wobble scale 4–200 px, edge darkening 0–100 %, granulation 0–100 %, paper scale 2–100 px"},
      {"emboss",
       "angle −360…360°, height 1–100 px, amount 1–500 %"},
      {"glowing_edges",
       "edge width 1–14 px, edge brightness 0–20, smoothness 1–15"},
      {"halftone_pattern",
       "size 1–12 px, contrast 0–50, ○ Circle ○ Dot ○ Line"},
      {"long_shadow",
       "angle −360…360°, length 0–500 px, ○ Black ○ White ○ Background, opacity 0–100 %"},
      {"texturizer",
       "○ Brick ○ Burlap ○ Canvas ○ Sandstone, scaling 50–200 %, relief 0–50, light (8 compass points), ☐ Invert"},
      {"stained_glass",
       "cell size 2–50 px, border thickness 0–20 px, light intensity 0–10"},
      {"mosaic_tiles",
       "tile size 2–100 px, grout width 0–15 px, lighten grout 0–10"},
      {"patchwork",
       "square size 1–64 px, relief 0–50"},
      {"optics-auto-align",
       "maximum shift 1–50 % of the canvas"},
      {"optics-focus-stack",
       "☑ Align frames first, detail radius 1–32 px, selectivity 25–400 %"},
      {"lens_correction",
       "remove distortion ±100 (Brown–Conrady k₁, plus k₂ / k₃ and the decentring p₁ / p₂), fix red/cyan · green/magenta · blue/yellow fringe ±100, vignette amount ±100 % + midpoint, vertical / horizontal perspective ±100, angle, scale 50–200 %, edge ○ Transparent ○ Edge Extension ○ Background Color, ○ Bilinear ○ Bicubic"},
      {"defringe",
       "purple amount 0–100 % + hue 220–340°, green amount 0–100 % + hue 60–180°, hue range 5–90°, radius 1–64 px"},
      {"perspective",
       "vertical / horizontal keystone ±100, rotate ±180°, scale 25–400 %, aspect 50–200 %, edge ○ Transparent ○ Edge Extension ○ Background Color, ○ Bilinear ○ Bicubic"},
      {"remove_object",
       "method ○ Auto ○ Smooth (Fast Marching) ○ Smooth (Navier–Stokes) ○ Texture (Exemplar), radius 1–64 px, patch 3–99 px, sample area 8–500 px"},
      {"frequency-separation",
       "radius 1.0–30.0 px, ○ Gaussian ○ Median"},
      {"skin_smoothing",
       "amount 0–100 %, radius 1–100 px, detail 0–100 % — smooths INSIDE the selection only"},
      {"seamless-clone",
       "○ Normal ○ Mixed ○ Monochrome transfer"},
      {"red_eye",
       "pupil size 0–100 %, darken amount 0–100 %"},
  };
  for (const Case& c : cases) {
    const WexoMenuEntry* row = filter_row(raster_filter_rows(), c.id);
    // A missing row stops the test, because the next line reads through the pointer. A wrong text
    // only records a failure, so one run lists all the rows that differ up to that point.
    ASSERT_NE(row, nullptr) << c.id;
    // The dialog is optional; a row without one compares unequal and fails, with no need to test
    // for it first.
    EXPECT_EQ(row->dialog, c.dialog) << c.id;
  }
}

// The prose follows the record it is given: a changed range changes the text,
// negative ends take a true minus and each form joins the ends its own way.
TEST(FilterMenuProse, ranges_come_from_the_record) {
  // A record made for the test, so the expected texts do not move when the catalogue does. It has
  // one whole-number parameter with a negative end and one fractional parameter, enough to reach
  // each form below.
  FilterSpec spec = photodoc::filters::make_spec(
      "probe", "Probe", "Other", 0,
      {photodoc::filters::int_param("amount", "Amount", "%", -100, 100, 0),
       photodoc::filters::real_param("radius", "Radius", "px", 0.1, 250, 1)});
  struct Case {
    const char* text;
    const char* expected;
  };
  // A plain name joins the ends with "–", a trailing "…" joins them with that sign, and "±" prints
  // the upper end alone. A digit after the point fixes the decimals for both ends: {radius.1}
  // gives 0.1–250.0, where {radius} gives 0.1–250. An unknown name or an unclosed brace is left in
  // the text as written, so a typing mistake shows up in the menu.
  const Case cases[] = {
      {"radius {radius} px", "radius 0.1–250 px"},
      {"amount {amount…} %", "amount −100…100 %"},
      {"amount {amount±} %", "amount ±100 %"},
      {"radius {radius.1} px", "radius 0.1–250.0 px"},
      {"amount {amount.0…}", "amount −100…100"},
      {"amount {amount}, radius {radius}", "amount −100–100, radius 0.1–250"},
      {"no ranges here", "no ranges here"},
      {"size {size} px", "size {size} px"},
      {"unclosed {radius", "unclosed {radius"},
  };
  for (const Case& c : cases) EXPECT_EQ(brenlow::filter_range_prose(spec, c.text), c.expected) << c.text;
  // Index 1 is the radius. The same template must now give 99.9, which shows that the range is
  // read from the record at each call and not remembered from the loop above.
  spec.params[1].max = 99.9;
  EXPECT_EQ(brenlow::filter_range_prose(spec, "radius {radius} px"), "radius 0.1–99.9 px");
}

// Every range the prose of a catalogue row states ("a–b", "a…b", "±b") is
// the range of one of that filter's parameters, so the menu never promises
// values the filter clamps away.
TEST(FilterMenuProse, every_stated_range_is_a_catalogue_range) {
  // Numbers in the prose that are no parameter's range: a lens's name and
  // the blade counts of the iris shapes.
  const std::set<std::pair<std::string, std::string>> not_ranges = {
      {"lens_flare", "50–300"}, {"lens_blur", "3–8"}};
  // Commands of their own whose dialogs hold their bounds; no catalogue
  // record describes them.
  const std::set<std::string> own_dialogs = {"optics-auto-align", "optics-focus-stack"};
  // Group 1 is a leading "±", group 2 the first number, group 3 the joining sign and group 4 the
  // second number; "2–255" fills 2, 3 and 4, and "±100" fills 1 and 2. The pattern works on bytes
  // and these signs take several bytes each in UTF-8, so they stand in groups: a bare "−?" would
  // make only the last byte optional, and a bracketed set would match single bytes.
  const std::regex range("(±)?((?:−)?[0-9]+(?:\\.[0-9]+)?)(?:(–|…)((?:−)?[0-9]+(?:\\.[0-9]+)?))?");
  // Turns a matched number back into a double. The "−" is not the ASCII minus, so it is noted,
  // removed by its full length in bytes and applied at the end: "−100" is parsed as 100 and
  // returned as -100.
  auto number = [](std::string text) {
    double v = 0;
    const bool negative = text.starts_with("−");
    if (negative) text.erase(0, std::string("−").size());
    // An EXPECT, since the fatal ASSERT macros cannot be used in a function that returns a value.
    // A failed parse is reported and the scan goes on.
    EXPECT_TRUE(platform::parse_double(text, &v)) << text;
    return negative ? -v : v;
  };
  std::size_t ranges_seen = 0;
  for (const WexoMenuEntry& group : raster_filter_rows()) {
    // Only groups with a "filter-" id and rows of their own are scanned; other entries at the top
    // level are passed over.
    if (!group.id.starts_with("filter-") || group.children.empty()) continue;
    for (const WexoMenuEntry& row : group.children) {
      // The title comes from the record too: an id the catalogue lacks shows.
      EXPECT_FALSE(row.title.empty()) << row.id << " has no catalogue record to take its title from";
      // A row without a dialog has no prose and so no range to check, but its title has already
      // been checked.
      if (!row.dialog) continue;
      std::string key = row.id;
      // Menu ids may contain hyphens where the lookup keys have underscores, so "seamless-clone"
      // is looked up as "seamless_clone". The row's own id is left alone, because the two
      // exception sets and the messages use it.
      for (char& c : key) c = c == '-' ? '_' : c;
      const FilterSpec* spec = photodoc::filters::find_filter(key);
      // Retouch commands are looked up separately, and only when the catalogue has no filter of
      // that name. The result may still be null here; that matters only once the prose states a
      // range.
      if (!spec) spec = photodoc::filters::retouch_command_spec(key);
      // Refers to the row's own string. The regex iterator keeps positions in this text and a
      // pointer to the pattern, so both must stay alive and unchanged throughout the loop.
      const std::string& text = *row.dialog;
      for (auto it = std::sregex_iterator(text.begin(), text.end(), range); it != std::sregex_iterator(); ++it) {
        const std::smatch& m = *it;
        const bool plus_minus = m[1].matched;
        // In "85/133/150 lpi" each number matches by itself, with neither "±" nor a second end,
        // and is skipped. "±100" has no second end either, but it does state a range.
        if (!plus_minus && !m[3].matched) continue;  // a lone number
        // The exception holds for one row and one exact text, so "3–8" in another filter's prose
        // would still be checked.
        if (not_ranges.count({row.id, m.str(0)})) continue;
        // Counted before the rows with their own dialogs are left out, as the total only has to
        // show that the pattern still finds ranges.
        ++ranges_seen;
        if (own_dialogs.count(row.id)) continue;
        // Checked this late so that a row without a record passes as long as its prose states no
        // range. Being fatal, it ends the whole test before spec is read below.
        ASSERT_NE(spec, nullptr) << row.id << " states " << m.str(0) << " but has no catalogue record";
        const double hi = number(plus_minus ? m.str(2) : m.str(4));
        // "±" gives only the upper end, so the lower is its negative: "±360" becomes -360 to 360,
        // the same pair as "−360…360".
        const double lo = plus_minus ? -hi : number(m.str(2));
        bool found = false;
        // Both ends must belong to the same parameter and be equal with no tolerance, so prose
        // rounded away from the catalogue's value fails. Any parameter of the filter will do: the
        // scan does not tie a range to the word before it.
        for (const auto& p : spec->params) found = found || (p.min == lo && p.max == hi);
        EXPECT_TRUE(found) << row.id << ": the prose states " << m.str(0)
                           << ", which is no parameter's range in the catalogue";
      }
    }
  }
  // Without this the test would pass with nothing checked if the group ids or the range signs
  // changed and the loops no longer matched anything.
  EXPECT_GT(ranges_seen, 0u) << "the scan found no ranges at all";
}

}  // namespace
}  // namespace brenlow
