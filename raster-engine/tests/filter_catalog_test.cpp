/*
 * Pins down the filter catalogue: which rows it has and in what order, what some of them declare,
 * and how stored arguments become usable numbers. find_filter gives a row or null, and find_param
 * and int_arg then combine that row's defaults and ranges with the values in a FilterArgs. The
 * expected numbers come from the catalogue, so a change to a row tested here must be made in both
 * places.
 */
#include "raster-engine/filters/filter_catalog.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace photodoc::filters {
namespace {

TEST(FilterCatalog, lookup_is_exact_and_rows_keep_listing_order) {
  const std::vector<FilterSpec>& all = effect_catalog();
  ASSERT_FALSE(all.empty());
  std::vector<std::string> ids;
  for (const FilterSpec& s : all) ids.push_back(s.id);
  // The whole list is compared, so adding, removing or moving a filter fails here until the list
  // is updated.
  EXPECT_EQ(ids, (std::vector<std::string>{"add_noise", "diffuse", "facet", "dither", "palettize"}));

  const FilterSpec* dither = find_filter("dither");
  ASSERT_NE(dither, nullptr);
  EXPECT_EQ(dither->label, "Dither");
  EXPECT_EQ(dither->category, "Pixelate");
  EXPECT_EQ(dither->psCommand, 4102);
  // Neither letter case nor a trailing space is forgiven, and an empty id finds no row.
  EXPECT_EQ(find_filter("Dither"), nullptr);
  EXPECT_EQ(find_filter("dither "), nullptr);
  EXPECT_EQ(find_filter(""), nullptr);
}

TEST(FilterCatalog, rows_carry_their_parameters_and_flags) {
  const FilterSpec* facet = find_filter("facet");
  ASSERT_NE(facet, nullptr);
  EXPECT_TRUE(facet->params.empty());
  EXPECT_FALSE(facet->has_dialog);
  EXPECT_FALSE(facet->has_preview);

  const FilterSpec* palettize = find_filter("palettize");
  ASSERT_NE(palettize, nullptr);
  EXPECT_TRUE(palettize->has_dialog && palettize->has_preview);
  // An assertion, not an expectation, because the next line indexes the fourth parameter.
  ASSERT_EQ(palettize->params.size(), 6u);
  const FilterParam& dither = palettize->params[3];
  EXPECT_EQ(dither.key, "dither");
  EXPECT_EQ(dither.kind, ParamKind::Choice);
  EXPECT_EQ(dither.max, 12);
  EXPECT_EQ(dither.choices.front(), "None");
  EXPECT_EQ(find_filter("dither")->params[0].choices.front(), "Threshold");
  EXPECT_EQ(dither.choices[5], "Floyd–Steinberg");
  // For a choice, the default is an index into choices: 5 selects the entry checked just above.
  EXPECT_EQ(dither.def, 5);

  const FilterParam& amount = find_filter("add_noise")->params[0];
  EXPECT_EQ(amount.kind, ParamKind::Real);
  EXPECT_DOUBLE_EQ(amount.step, 0.1);
  EXPECT_EQ(amount.unit, "%");
}

TEST(FilterCatalog, find_param_defaults_clamps_and_passes_undeclared_keys) {
  const FilterSpec& noise = *find_filter("add_noise");
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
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
    // A case that is not stored leaves the key out altogether, which differs from storing 0: for
    // amount, absent gives 12.5 and 0 gives 0.1.
    if (c.stored) args.values[c.key] = c.value;
    EXPECT_DOUBLE_EQ(find_param(noise, args, c.key), c.expected) << c.key << " " << c.value;
  }
}

TEST(FilterCatalog, int_arg_rounds_half_away_and_clamps) {
  const FilterSpec& dither = *find_filter("dither");
  // 2.5 must become 3, which rules out rounding halves to the even number. 1e300 does not fit an
  // int, so it has to be limited before it is converted.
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
