// The argument readers every raster tool shares, and the name readers.

#include <gtest/gtest.h>

#include <cstdlib>
#include <limits>

#include "Brenlow/models/mcp/mcp_arguments.h"
#include "Brenlow/models/tests/mcp/mcp_allocation_count.h"

namespace brenlow {
namespace {

using json = nlohmann::json;

// Pins how loosely typed JSON arguments become numbers, flags, colours, names, points, boxes and
// paths, mostly through tables of input and expected result. The readers take the argument object
// and a key and answer with an empty optional, or a fallback value, when the input doesn't fit.
// The tests share no state. Which inputs are rounded, cut, clamped, trimmed or refused differs
// from reader to reader, and those differences are what a change here is likely to upset.
TEST(MCPArguments, readers_take_numbers_and_booleans_and_never_convert_text) {
  const json args = json::parse(R"({"f": 2.9, "n": -2.9, "t": true, "z": 0, "s": "3", "null": null, "e": "",
                                    "blank": " ", "big": 1e300, "u": 18446744073709551615, "false": false})");
  struct Case {
    const char* key;
    std::optional<std::int64_t> integer;
    std::optional<double> number;
    std::optional<bool> flag;
    std::optional<std::string> text;
  };
  // Integers are cut towards zero, so 2.9 gives 2 and -2.9 gives -2, and 1e300 or 2^64 - 1 stops
  // at the largest 64-bit value. Any non-zero number is true, so 2.9 is too. The text "3" is never
  // read as a number. An empty string counts as absent, while a single space is kept as text.
  const Case cases[] = {
      {"f", 2, 2.9, true, std::nullopt},
      {"n", -2, -2.9, true, std::nullopt},
      {"t", 1, 1.0, true, std::nullopt},
      {"false", 0, 0.0, false, std::nullopt},
      {"z", 0, 0.0, false, std::nullopt},
      {"s", std::nullopt, std::nullopt, std::nullopt, "3"},
      {"null", std::nullopt, std::nullopt, std::nullopt, std::nullopt},
      {"e", std::nullopt, std::nullopt, std::nullopt, std::nullopt},
      {"blank", std::nullopt, std::nullopt, std::nullopt, " "},
      {"missing", std::nullopt, std::nullopt, std::nullopt, std::nullopt},
      {"big", std::numeric_limits<std::int64_t>::max(), 1e300, true, std::nullopt},
      {"u", std::numeric_limits<std::int64_t>::max(), 18446744073709551615.0, true, std::nullopt},
  };
  for (const Case& c : cases) {
    // Names the key in the output of the four checks below, which would otherwise look alike
    // across cases.
    SCOPED_TRACE(c.key);
    EXPECT_EQ(mcp_arg_int(args, c.key), c.integer);
    EXPECT_EQ(mcp_arg_double(args, c.key), c.number);
    EXPECT_EQ(mcp_arg_bool(args, c.key), c.flag);
    EXPECT_EQ(mcp_arg_string(args, c.key), c.text);
  }
  // Arguments that are not an object hold nothing.
  EXPECT_EQ(mcp_arg_int(json::array({1}), "0"), std::nullopt);
}

TEST(MCPArguments, hex_colours_need_six_digits_after_one_optional_hash) {
  // Spaces around the colour are dropped, including the no-break and the ideographic space, but a
  // trailing line feed is not. Three-digit shorthand, a second hash, a seventh digit and the
  // letter g all give nothing.
  const std::pair<const char*, std::optional<std::uint32_t>> cases[] = {
      {" \t#A0B1C2 ", 0xA0B1C2}, {"a0b1c2", 0xA0B1C2}, {"\u00a0#ffffff\u3000", 0xFFFFFF},
      {"#abc", std::nullopt},    {"##a0b1c2", std::nullopt}, {"#a0b1c2d", std::nullopt},
      {"#a0b1g2", std::nullopt}, {"#a0b1c2\n", std::nullopt}, {"", std::nullopt},
  };
  for (const auto& [text, colour] : cases) EXPECT_EQ(mcp_arg_hex_color(text), colour) << text;
}

TEST(MCPArguments, name_readers_lower_case_but_do_not_trim) {
  const std::pair<const char*, std::optional<int>> modes[] = {
      {"gray", 1},         {"GRAYSCALE", 1},           {"Bitmap", 0},          {"indexed", 2},
      {"RGB", 3},          {"cmyk", 4},                {"Lab", 5},             {"multichannel", 6},
      {"greyscale", std::nullopt}, {"rgb ", std::nullopt}, {"", std::nullopt},
  };
  for (const auto& [name, mode] : modes) EXPECT_EQ(mcp_mode_from_name(name), mode) << name;
  // Key and name must be each other's inverse for the modes 0 to 6.
  for (int mode = 0; mode <= 6; ++mode) EXPECT_EQ(mcp_mode_from_name(mcp_mode_key(mode)), mode);
  // Outside that range the key falls back, so 9 gives "rgb", which reads back as 3.
  EXPECT_EQ(mcp_mode_key(9), "rgb");

  // An unknown operation means replace and is not an error, so the untrimmed " add" gives 0 and
  // not 1. Mode names differ here: an unknown one gives no value.
  const std::pair<std::optional<std::string>, int> ops[] = {
      {std::nullopt, 0}, {"REPLACE", 0}, {"nonsense", 0}, {"Add", 1}, {"subtract", 2}, {"INTERSECT", 3}, {" add", 0}};
  for (const auto& [name, code] : ops) EXPECT_EQ(mcp_selection_op_from_name(name), code) << name.value_or("(none)");

  // Missing and unknown names both fall back to 2, the code for bicubic.
  const std::pair<std::optional<std::string>, int> samplers[] = {
      {std::nullopt, 2}, {"bicubic", 2}, {"whatever", 2}, {"Nearest", 0},
      {"bilinear", 1},   {"AUTOMATIC", 3}, {"auto", 3},   {"LANCZOS", 4}};
  for (const auto& [name, code] : samplers) EXPECT_EQ(mcp_resample_from_name(name), code) << name.value_or("(none)");
}

TEST(MCPArguments, six_ints_pad_and_ignore_what_is_no_number_array) {
  // Two numbers fill the first two places and zeros the rest. A seventh number is dropped in the
  // next check.
  EXPECT_EQ(mcp_arg_six_ints({{"r", {10, 20}}}, "r"), (std::array<std::int32_t, 6>{10, 20, 0, 0, 0, 0}));
  EXPECT_EQ(mcp_arg_six_ints({{"r", {1, 2, 3, 4, 5, 6, 7}}}, "r"), (std::array<std::int32_t, 6>{1, 2, 3, 4, 5, 6}));
  // One element that is no number voids the whole array: the result is six zeros, not 1 followed
  // by zeros.
  EXPECT_EQ(mcp_arg_six_ints({{"r", {1, "2"}}}, "r"), (std::array<std::int32_t, 6>{}));
  EXPECT_EQ(mcp_arg_six_ints(json::object(), "r"), (std::array<std::int32_t, 6>{}));
}

TEST(MCPArguments, points_and_boxes_are_finite_and_fit_32_bits) {
  using Point = std::optional<std::pair<std::int64_t, std::int64_t>>;
  // Coordinates are rounded to the nearest whole number, unlike the integer reader: 2.5 gives 3
  // and -3.4 gives -3. 3e9 is past 2147483647 and is refused, as are a missing or textual
  // coordinate and a bare pair.
  const std::pair<json, Point> points[] = {
      {{{"p", {{"x", 2.5}, {"y", -3.4}}}}, Point{{3, -3}}},
      {{{"p", {{"x", 1}}}}, std::nullopt},
      {{{"p", {{"x", "1"}, {"y", 2}}}}, std::nullopt},
      {{{"p", {{"x", 3e9}, {"y", 0}}}}, std::nullopt},
      {{{"p", {1, 2}}}, std::nullopt},
  };
  for (const auto& [args, point] : points) EXPECT_EQ(mcp_arg_point(args, "p"), point) << args.dump();

  const json box = {{"b", {{"x", -1}, {"y", 2}, {"width", 3.5}, {"height", 4}}}};
  // Stops the test here when there is no box, since the next line reads through the optional.
  ASSERT_TRUE(mcp_arg_box(box, "b"));
  // Boxes keep their fractions, where points are rounded.
  EXPECT_EQ(mcp_arg_box(box, "b")->width, 3.5);
  // A zero width, a missing height and an infinite width are each refused. JSON has no infinity,
  // so a failure message prints that width as null.
  for (const json& bad : {json{{"b", {{"x", 0}, {"y", 0}, {"width", 0}, {"height", 4}}}},
                          json{{"b", {{"x", 0}, {"y", 0}, {"width", 1}}}},
                          json{{"b", {{"x", 0}, {"y", 0}, {"width", std::numeric_limits<double>::infinity()}, {"height", 1}}}}}) {
    EXPECT_FALSE(mcp_arg_box(bad, "b")) << bad.dump();
  }
}

TEST(MCPArguments, tilde_expands_only_as_the_home_folder) {
  // The null check matters because building a string from a null pointer is undefined.
  const std::string home = std::getenv("HOME") ? std::getenv("HOME") : "";
  // With an empty home folder the expected paths below would be wrong or meaningless.
  ASSERT_FALSE(home.empty());
  EXPECT_EQ(mcp_expand_tilde("~/a.tif"), home + "/a.tif");
  EXPECT_EQ(mcp_expand_tilde("~"), home);
  // Another user's home and a tilde further along a path are left as they are.
  EXPECT_EQ(mcp_expand_tilde("~bob/a.tif"), "~bob/a.tif");
  EXPECT_EQ(mcp_expand_tilde("/x/~/a"), "/x/~/a");
  EXPECT_EQ(mcp_rect_result(1, 2, 3, 4), (json{{"x", 1.0}, {"y", 2.0}, {"width", 3.0}, {"height", 4.0}}));
}

// A rectangle costs its object and its four members, with no pair arrays
// built and copied on the way.
TEST(MCPArguments, a_rectangle_result_allocates_only_its_object_and_members) {
  if (!mcp_testing::allocation_counter()) GTEST_SKIP() << "allocations are counted under AddressSanitizer only";
  json rect;
  // Only the building and the move into `rect` are counted. The comparison after it makes a second
  // rectangle, whose allocations must stay outside.
  const std::size_t made = mcp_testing::allocations_of([&] { rect = mcp_rect_result(1, 2, 3, 4); });
  EXPECT_EQ(rect, (json{{"x", 1.0}, {"y", 2.0}, {"width", 3.0}, {"height", 4.0}}));
  // One allocation for the object and one for each of four members makes five. The key names are
  // short enough to sit inside their strings without a heap block.
  EXPECT_LE(made, 5u);
}

}  // namespace
}  // namespace brenlow
