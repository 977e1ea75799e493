/*
 * Pins down the filter catalogue: its order, contents, lookups and argument handling. Two tables
 * hold the expected contents, one written out here for the filters and one read from a
 * tab-separated file for their parameters, so a change to the catalogue needs the same change in
 * the table that covers it. Lookups hand out pointers into the list that effect_catalog() returns,
 * which is why some tests compare addresses. The argument tests store at most one value in a
 * FilterArgs and check how the readers default, clamp and round it.
 */
#include "raster-engine/filters/filter_catalog.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <fstream>
#include <limits>
#include <map>
#include <new>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "platform/numbers.h"
#include "raster-engine/filters/built_once.h"
#include "korvi_build_paths.h"

namespace photodoc::filters {
namespace {

// Every filter in listing order: id, label, category, command, parameter
// count, Filter Gallery mark and preset count.
struct FilterRow {
  // Index into effect_catalog(), counted from 0.
  int pos;
  const char* id;
  const char* label;
  const char* category;
  // Compared with psCommand. The numbers do not rise with the position: blur comes first with
  // 4007, custom 18th with 4001.
  std::int32_t command;
  std::size_t params;
  bool gallery;
  std::size_t presets;
};

// A new filter needs a row at its catalogue position, and the rows after an insertion need a new
// pos. The params and presets columns are plain counts; the parameters themselves are compared in
// a later test.
constexpr FilterRow kFilters[] = {
      {0, "blur", "Blur", "Blur", 4007, 0, false, 0},
      {1, "blur_more", "Blur More", "Blur", 4008, 0, false, 0},
      {2, "gaussian_blur", "Gaussian Blur", "Blur", 4003, 1, false, 3},
      {3, "motion_blur", "Motion Blur", "Blur", 4014, 2, false, 0},
      {4, "sharpen", "Sharpen", "Sharpen", 4009, 0, false, 0},
      {5, "sharpen_more", "Sharpen More", "Sharpen", 4010, 0, false, 0},
      {6, "sharpen_edges", "Sharpen Edges", "Sharpen", 4019, 0, false, 0},
      {7, "unsharp_mask", "Unsharp Mask", "Sharpen", 4021, 3, false, 4},
      {8, "add_noise", "Add Noise", "Noise", 4016, 3, false, 0},
      {9, "despeckle", "Despeckle", "Noise", 4020, 0, false, 0},
      {10, "dust_scratches", "Dust & Scratches", "Noise", 4101, 2, false, 3},
      {11, "median", "Median", "Noise", 4012, 2, false, 0},
      {12, "diffuse", "Diffuse", "Stylize", 4015, 1, false, 0},
      {13, "facet", "Facet", "Pixelate", 4013, 0, false, 0},
      {14, "find_edges", "Find Edges", "Stylize", 4004, 0, false, 0},
      {15, "mosaic", "Mosaic", "Pixelate", 4018, 1, false, 0},
      {16, "trace_contour", "Trace Contour", "Stylize", 4017, 2, false, 0},
      {17, "custom", "Custom", "Other", 4001, 3, false, 0},
      {18, "high_pass", "High Pass", "Other", 4011, 1, false, 0},
      {19, "maximum", "Maximum", "Other", 4005, 2, false, 0},
      {20, "minimum", "Minimum", "Other", 4006, 2, false, 0},
      {21, "offset", "Offset", "Other", 4002, 3, false, 0},
      {22, "dither", "Dither", "Pixelate", 4102, 5, false, 0},
      {23, "palettize", "Palettize", "Pixelate", 4103, 6, false, 0},
      {24, "color_halftone", "Color Halftone", "Pixelate", 4130, 5, false, 0},
      {25, "crystallize", "Crystallize", "Pixelate", 4131, 1, false, 0},
      {26, "pointillize", "Pointillize", "Pixelate", 4132, 1, false, 0},
      {27, "hexagonal_pixelate", "Hexagonal Pixelate", "Pixelate", 4133, 1, false, 0},
      {28, "dot_screen", "Dot Screen", "Pixelate", 4134, 3, false, 0},
      {29, "local_contrast", "Local Contrast", "Enhance", 4150, 4, false, 0},
      {30, "descreen", "Descreen", "Enhance", 4151, 7, false, 0},
      {31, "remove_object", "Remove Object", "Retouch", 4170, 4, false, 0},
      {32, "average", "Average", "Blur", 4180, 0, false, 0},
      {33, "box_blur", "Box Blur", "Blur", 4181, 1, false, 0},
      {34, "surface_blur", "Surface Blur", "Blur", 4182, 2, false, 0},
      {35, "denoise", "Denoise", "Noise", 4190, 5, false, 3},
      {36, "reduce_jpeg_artifacts", "Reduce JPEG Artifacts", "Noise", 4191, 3, false, 0},
      {37, "oil_paint", "Oil Paint", "Stylize", 4210, 6, true, 0},
      {38, "cartoon", "Cartoon", "Stylize", 4211, 5, true, 0},
      {39, "line_art", "Line Art", "Stylize", 4212, 7, true, 0},
      {40, "watercolor", "Watercolor", "Stylize", 4213, 6, true, 0},
      {41, "clarity", "Clarity", "Enhance", 4200, 2, false, 0},
      {42, "texture", "Texture", "Enhance", 4201, 2, false, 0},
      {43, "dehaze", "Dehaze", "Enhance", 4202, 2, false, 0},
      {44, "smart_sharpen", "Smart Sharpen", "Sharpen", 4160, 11, false, 0},
      {45, "deblur", "Deblur", "Sharpen", 4161, 5, false, 0},
      {46, "skin_smoothing", "Skin Smoothing", "Retouch", 4220, 3, false, 0},
      {47, "red_eye", "Red Eye", "Retouch", 4221, 2, false, 0},
      {48, "liquify", "Liquify", "Distort", 4270, 0, false, 0},
      {49, "emboss", "Emboss", "Stylize", 4240, 3, true, 0},
      {50, "solarize", "Solarize", "Stylize", 4241, 0, true, 0},
      {51, "glowing_edges", "Glowing Edges", "Stylize", 4242, 3, true, 0},
      {52, "halftone_pattern", "Halftone Pattern", "Stylize", 4243, 3, true, 0},
      {53, "long_shadow", "Long Shadow", "Stylize", 4244, 4, true, 0},
      {54, "clouds", "Clouds", "Render", 4280, 8, false, 0},
      {55, "difference_clouds", "Difference Clouds", "Render", 4281, 8, false, 0},
      {56, "plasma", "Plasma / Simplex Noise", "Render", 4282, 8, false, 0},
      {57, "vignette", "Vignette", "Render", 4283, 4, true, 0},
      {58, "bloom", "Bloom / Glow", "Render", 4284, 4, true, 0},
      {59, "radial_blur", "Radial Blur", "Blur", 4250, 5, false, 0},
      {60, "tilt_shift", "Tilt-Shift", "Blur", 4251, 7, false, 0},
      {61, "iris_blur", "Iris Blur", "Blur", 4252, 8, false, 0},
      {62, "lens_correction", "Lens Correction", "Optics", 4300, 16, false, 0},
      {63, "defringe", "Defringe", "Optics", 4301, 6, false, 0},
      {64, "perspective", "Perspective Correction", "Optics", 4302, 7, false, 0},
      {65, "displace", "Displace", "Distort", 4260, 4, false, 0},
      {66, "pinch", "Pinch", "Distort", 4261, 1, false, 0},
      {67, "polar_coordinates", "Polar Coordinates", "Distort", 4262, 1, false, 0},
      {68, "ripple", "Ripple", "Distort", 4263, 2, false, 0},
      {69, "spherize", "Spherize", "Distort", 4264, 2, false, 0},
      {70, "twirl", "Twirl", "Distort", 4265, 1, false, 0},
      {71, "wave", "Wave", "Distort", 4266, 10, false, 0},
      {72, "zigzag", "ZigZag", "Distort", 4267, 3, false, 0},
      {73, "shear", "Shear", "Distort", 4268, 4, false, 0},
      {74, "lens_flare", "Lens Flare", "Render", 4290, 7, false, 0},
      {75, "light_leak", "Light Leak", "Render", 4291, 7, false, 0},
      {76, "sunrays", "Sunrays / God Rays", "Render", 4292, 6, false, 0},
      {77, "chromatic_aberration", "Chromatic Aberration", "Render", 4293, 4, false, 0},
      {78, "glitch", "Glitch / VHS / CRT", "Render", 4294, 9, false, 0},
      {79, "lens_blur", "Lens Blur", "Blur", 4320, 13, false, 0},
      {80, "glass", "Glass", "Distort", 4330, 5, false, 0},
      {81, "ocean_ripple", "Ocean Ripple", "Distort", 4331, 2, false, 0},
      {82, "mirror", "Mirror", "Distort", 4332, 4, false, 0},
      {83, "kaleidoscope", "Kaleidoscope", "Distort", 4333, 5, false, 0},
      {84, "perspective_warp", "Perspective", "Distort", 4334, 9, false, 0},
      {85, "lighting_effects", "Lighting Effects", "Render", 4310, 19, false, 0},
      {86, "texturizer", "Texturizer", "Stylize", 4340, 5, true, 0},
      {87, "stained_glass", "Stained Glass", "Stylize", 4341, 3, true, 0},
      {88, "mosaic_tiles", "Mosaic Tiles", "Stylize", 4342, 3, true, 0},
      {89, "patchwork", "Patchwork", "Stylize", 4343, 2, true, 0},
      {90, "pin_warp", "Pin Warp", "Distort", 4350, 3, false, 0},
};

TEST(FilterCatalog, lists_the_91_filters_in_order_with_labels_categories_commands_and_marks) {
  const std::vector<FilterSpec>& all = effect_catalog();
  // Stops the test on a size mismatch, because the loop below indexes the catalogue by pos.
  ASSERT_EQ(all.size(), std::size(kFilters));
  for (const FilterRow& row : kFilters) {
    const FilterSpec& spec = all[static_cast<std::size_t>(row.pos)];
    SCOPED_TRACE(row.id);
    EXPECT_EQ(spec.id, row.id);
    EXPECT_EQ(spec.label, row.label);
    EXPECT_EQ(spec.category, row.category);
    EXPECT_EQ(spec.psCommand, row.command);
    EXPECT_EQ(spec.params.size(), row.params);
    EXPECT_EQ(spec.gallery, row.gallery);
    EXPECT_EQ(spec.presets.size(), row.presets);
    EXPECT_TRUE(spec.sksl_source.empty());
    // liquify declares no parameters and still has a dialog, so it breaks the rule of the other
    // branch, where dialog and preview exist exactly when there are parameters: neither for blur
    // with 0, both for gaussian_blur with 1.
    if (spec.id == "liquify") {
      EXPECT_TRUE(spec.has_dialog);
      EXPECT_FALSE(spec.has_preview);
    } else {
      EXPECT_EQ(spec.has_dialog, !spec.params.empty());
      EXPECT_EQ(spec.has_preview, !spec.params.empty());
    }
  }
}

// getline yields no field after a trailing separator, so "a|" alone would give just "a". The last
// step adds the empty field back, and a table row whose final column is blank still counts nine
// fields. An empty line gives no fields.
std::vector<std::string> split(const std::string& line, char separator) {
  std::vector<std::string> parts;
  std::string part;
  std::istringstream in(line);
  while (std::getline(in, part, separator)) parts.push_back(part);
  if (!line.empty() && line.back() == separator) parts.emplace_back();
  return parts;
}

// Uses EXPECT_TRUE because the ASSERT macros return without a value and do not compile in a
// function that returns a double. A bad cell is reported and the test goes on.
double number(const std::string& text) {
  double v = 0;
  EXPECT_TRUE(platform::parse_double(text, &v)) << text;
  return v;
}

// A data row holds filter id, key, label, kind, min, max, default, unit and choices. Rows are
// matched to parameters by their order within a filter, and the counts are compared afterwards, so
// a missing row fails as well as a surplus one.
TEST(FilterCatalog, parameters_match_the_table_of_keys_labels_kinds_ranges_defaults_units_and_choices) {
  // The macro has to expand to a string literal, since it is joined to the file name by literal
  // concatenation.
  std::ifstream file(KORVI_TEST_DATA_DIR "/filter_parameters.tsv");
  ASSERT_TRUE(file.good());
  std::map<std::string, std::size_t> seen;  // parameters checked per filter
  std::string line;
  while (std::getline(file, line)) {
    if (line.empty() || line[0] == '#') continue;
    const std::vector<std::string> f = split(line, '\t');
    // Fatal, because fields up to f[8] are read further down.
    ASSERT_EQ(f.size(), 9u) << line;
    const FilterSpec* spec = find_filter(f[0]);
    ASSERT_NE(spec, nullptr) << f[0];
    // A filter's first row creates its counter at 0, so the index runs 0, 1, 2 and so on. Rows of
    // one filter must keep the order of spec->params, but rows of other filters may stand between
    // them.
    const std::size_t index = seen[f[0]]++;
    // A surplus row stops the test here, before params is indexed out of range.
    ASSERT_LT(index, spec->params.size()) << f[0];
    const FilterParam& p = spec->params[index];
    SCOPED_TRACE(f[0] + "." + f[1]);
    EXPECT_EQ(p.key, f[1]);
    EXPECT_EQ(p.label, f[2]);
    // The table stores the kind as the number of its enumerator, so reordering ParamKind changes
    // what the column means.
    EXPECT_EQ(static_cast<int>(p.kind), static_cast<int>(number(f[3])));
    EXPECT_EQ(p.min, number(f[4]));
    EXPECT_EQ(p.max, number(f[5]));
    EXPECT_EQ(p.def, number(f[6]));
    EXPECT_EQ(p.unit, f[7]);
    // The step has no column of its own: it follows from the kind.
    EXPECT_EQ(p.step, p.kind == ParamKind::Real ? 0.1 : 1.0);
    EXPECT_EQ(p.choices, f[8].empty() ? std::vector<std::string>{} : split(f[8], '|'));
  }
  std::size_t total = 0;
  for (const auto& [id, count] : seen) {
    EXPECT_EQ(count, find_filter(id)->params.size()) << id;
    total += count;
  }
  // A filter missing from the table never enters seen, so the loop above cannot notice it. The sum
  // over the catalogue does, because its parameters count in declared but not in total.
  std::size_t declared = 0;
  for (const FilterSpec& spec : effect_catalog()) declared += spec.params.size();
  EXPECT_EQ(total, declared);
}

TEST(FilterCatalog, lookup_is_exact_by_id_and_by_command) {
  const FilterSpec* gauss = find_filter("gaussian_blur");
  ASSERT_NE(gauss, nullptr);
  // The address must match, not just the content: the lookup points into the catalogue and does
  // not hand out a copy.
  EXPECT_EQ(gauss, &effect_catalog()[2]);
  EXPECT_EQ(gauss->psCommand, 4003);
  // A capital letter or a trailing blank is enough to find nothing.
  EXPECT_EQ(find_filter("Gaussian_blur"), nullptr);
  EXPECT_EQ(find_filter("gaussian_blur "), nullptr);
  EXPECT_EQ(find_filter(""), nullptr);

  ASSERT_NE(find_filter_by_command(4001), nullptr);
  EXPECT_EQ(find_filter_by_command(4001)->id, "custom");
  // 4000 and 4351 lie one below the lowest command, 4001, and one above the highest, 4350.
  EXPECT_EQ(find_filter_by_command(4000), nullptr);
  EXPECT_EQ(find_filter_by_command(4351), nullptr);
  // Sets drop duplicates, so a size below the catalogue's would mean that two filters share a
  // command or an id, and a lookup could reach just one of them.
  std::set<std::int32_t> commands;
  std::set<std::string> ids;
  for (const FilterSpec& spec : effect_catalog()) {
    commands.insert(spec.psCommand);
    ids.insert(spec.id);
  }
  EXPECT_EQ(commands.size(), effect_catalog().size());
  EXPECT_EQ(ids.size(), effect_catalog().size());
}

TEST(FilterCatalog, gallery_list_holds_the_15_marked_filters_in_catalogue_order) {
  std::vector<std::string> ids;
  for (const FilterSpec* spec : gallery_filters()) ids.push_back(spec->id);
  EXPECT_EQ(ids, (std::vector<std::string>{"oil_paint", "cartoon", "line_art", "watercolor", "emboss", "solarize",
                                           "glowing_edges", "halftone_pattern", "long_shadow", "vignette", "bloom",
                                           "texturizer", "stained_glass", "mosaic_tiles", "patchwork"}));
  // The gallery list points at the catalogue's own entries, so an id leads back to the same
  // address.
  for (const FilterSpec* spec : gallery_filters()) EXPECT_EQ(spec, find_filter(spec->id));
}

TEST(FilterCatalog, presets_keep_table_order_and_only_declared_keys) {
  const FilterSpec& sharpen = *find_filter("unsharp_mask");
  ASSERT_EQ(sharpen.presets.size(), 4u);
  EXPECT_EQ(sharpen.presets[0].name, "Web / Screen");
  // Whole maps are compared, so a stray key fails as well as a missing one.
  EXPECT_EQ(sharpen.presets[0].values, (std::map<std::string, double>{{"amount", 85}, {"radius", 0.6}, {"threshold", 2}}));
  EXPECT_EQ(sharpen.presets[3].name, "Landscape (crisp)");
  const FilterSpec& gauss = *find_filter("gaussian_blur");
  ASSERT_EQ(gauss.presets.size(), 3u);
  EXPECT_EQ(gauss.presets[2].values, (std::map<std::string, double>{{"radius", 25}}));
  // at() works on a const map and throws when the key is absent, which fails the test.
  EXPECT_EQ(find_filter("denoise")->presets[1].values.at("reduce_color_noise"), 45);
}

TEST(FilterCatalog, default_args_hold_parameter_defaults_and_the_custom_kernel) {
  const FilterArgs custom = default_args(*find_filter("custom"));
  // The table above gives custom three parameters, but values holds two numbers; the kernel has
  // its own array of 25.
  EXPECT_EQ(custom.values, (std::map<std::string, double>{{"scale", 1}, {"offset", 0}}));
  for (int i = 0; i < 25; ++i) EXPECT_EQ(custom.kernel[i], default_kernel()[i]) << i;
  // Index 12 is the centre of the 5 x 5 kernel counted row by row; 7, 11, 13 and 17 are its
  // neighbours above, left, right and below. The sum is 5 - 4 = 1, so with scale 1 and offset 0 a
  // flat area keeps its value.
  EXPECT_EQ(default_kernel()[12], 5);
  EXPECT_EQ(default_kernel()[7] + default_kernel()[11] + default_kernel()[13] + default_kernel()[17], -4);
  int others = 0;
  for (int i = 0; i < 25; ++i) others += default_kernel()[i] != 0;
  EXPECT_EQ(others, 5);

  EXPECT_TRUE(default_args(*find_filter("blur")).values.empty());
  const FilterArgs lens = default_args(*find_filter("lens_blur"));
  EXPECT_EQ(lens.values.size(), 13u);
  EXPECT_EQ(lens.values.at("noise_mono"), 1);
  EXPECT_EQ(lens.values.at("shape"), 4);
  // The loop may run over a member of the temporary, because binding to kernel keeps the whole
  // FilterArgs alive until the loop ends.
  for (int v : default_args(*find_filter("gaussian_blur")).kernel) EXPECT_EQ(v, 0);
}

TEST(FilterCatalog, modes_and_last_filter_label) {
  EXPECT_FALSE(mode_supports_filters(Mode::Bitmap));
  EXPECT_FALSE(mode_supports_filters(Mode::Indexed));
  for (Mode m : {Mode::Grayscale, Mode::RGB, Mode::CMYK, Mode::Lab, Mode::Multichannel})
    EXPECT_TRUE(mode_supports_filters(m)) << mode_name(m);

  const std::string sharpen = "unsharp_mask", unknown = "no_such_filter", empty;
  // The label comes from the catalogue, with "Apply " in front. An unknown id, an empty id and a
  // null pointer share one fallback, so a caller need not check the id first.
  EXPECT_EQ(last_filter_label(&sharpen), "Apply Unsharp Mask");
  EXPECT_EQ(last_filter_label(&unknown), "Last Filter");
  EXPECT_EQ(last_filter_label(&empty), "Last Filter");
  EXPECT_EQ(last_filter_label(nullptr), "Last Filter");
}

// The first build throws, so built_once answers with the empty fallback and must not take the
// table as built. The second call builds and keeps the result, and the third reuses it, which is
// why builds ends at 2 after three calls.
TEST(FilterCatalog, a_build_that_runs_out_of_memory_answers_empty_and_builds_again_later) {
  int builds = 0;
  const std::vector<int> none;
  auto table = [&builds] {
    if (++builds == 1) throw std::bad_alloc();
    return std::vector<int>{4, 2};
  };
  EXPECT_TRUE(built_once(table, none).empty());
  EXPECT_EQ(built_once(table, none), (std::vector<int>{4, 2}));
  EXPECT_EQ(built_once(table, none), (std::vector<int>{4, 2}));
  EXPECT_EQ(builds, 2);
}

TEST(FilterCatalog, find_param_defaults_clamps_and_passes_undeclared_keys) {
  const FilterSpec& noise = *find_filter("add_noise");
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  // amount has the default 12.5 and the range 0.1 to 400: a finite stored value is clamped, while
  // an absent or non-finite one gives the default. add_noise declares no seed, so there is neither
  // range nor default: 7.9 passes through, and an absent or infinite value becomes 0.
  struct Case {
    const char* key;
    bool stored;
    double value;
    double expected;
  } cases[] = {
      {"amount", false, 0, 12.5},     // absent: the default
      {"amount", true, 5000, 400},    // above max
      {"amount", true, 0, 0.1},       // below min
      {"amount", true, nan, 12.5},    // not finite: the default
      {"amount", true, 33, 33},
      {"seed", true, 7.9, 7.9},       // undeclared: as stored
      {"seed", true, inf, 0},         // undeclared and not finite
      {"seed", false, 0, 0},          // undeclared and absent
  };
  for (const Case& c : cases) {
    FilterArgs args;
    // An absent value must stay out of the map altogether: a stored 0 would be clamped to 0.1
    // instead of giving the default 12.5.
    if (c.stored) args.values[c.key] = c.value;
    EXPECT_DOUBLE_EQ(find_param(noise, args, c.key), c.expected) << c.key << " " << c.value;
  }
}

TEST(FilterCatalog, int_arg_rounds_half_away_and_clamps) {
  const FilterSpec& dither = *find_filter("dither");
  // Rounding half away from zero makes 2.5 into 3, where rounding to even would give 2. 1e300 does
  // not fit an int, so it has to be clamped before the conversion. 255.5 rounds to 256, the upper
  // limit itself.
  struct Case {
    double stored;
    int expected;
  } cases[] = {{2.5, 3}, {2.4, 2}, {1e300, 256}, {-7, 2}, {255.5, 256}};
  for (const Case& c : cases) {
    FilterArgs args;
    args.values["levels"] = c.stored;
    EXPECT_EQ(int_arg(dither, args, "levels", 2, 256, 2), c.expected) << c.stored;
  }
  FilterArgs none;
  EXPECT_EQ(int_arg(dither, none, "levels", 2, 256, 9), 2);  // the catalogue default wins over the fallback
}

}  // namespace
}  // namespace photodoc::filters
