/*
 * Checks the path model that sits between SVG path text, stored path records and numbered path
 * resources. Text is parsed into subpaths made of knots, each an anchor with an incoming and an
 * outgoing control point, and written back in one normal form with absolute coordinates. The text
 * tests go through both directions at once, so a failing row can come from the reader or the
 * writer. The last two tests convert records to resources and back, which relies on the same text
 * form.
 */
#include "raster-engine/paths/path_geometry.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "vector-engine/tests/comma_locale.h"

namespace photodoc {
namespace {

struct TextCase {
  const char* in;
  const char* out;  // path_geometry_data of what was read
};

// Read, then written again: covers the reader's commands, its malformed
// tails and the writer's number text together.
const TextCase kTextCases[] = {
    {"", ""},
    {"10 10 L 20 20", ""},
    {"M 10 10", ""},
    {"M0 0 M 5 5", ""},
    {"M 10 10 20 20", "M10,10L20,20"},
    {"m 10 10 20 20", "M10,10L30,30"},
    {"M0 0 L10 0 L10 10 Z", "M0,0L10,0L10,10z"},
    {"M0 0 L10 0 L10 10 L0 0 z", "M0,0L10,0L10,10z"},
    {"M0 0 H10 V10 h-10 z", "M0,0L10,0L10,10L0,10z"},
    {"M0 0 L10 0 Z L 5 5", "M0,0L10,0zM0,0L5,5"},
    {"M0 0 Q 3 3 6 0", "M0,0C2,2 4,2 6,0"},
    {"M0 0 C 0 5 10 5 10 0 z", "M0,0C0,5 10,5 10,0z"},
    {"M0 0 L10 0 X 5 5", "M0,0L10,0"},
    {"M0 0 L10 0 Z 5 5", "M0,0L10,0z"},
    {"M0 0 L10", "M0,0"},
    {"M 5 5 L", "M5,5"},
    {"M0.1 0.2 L0.30000000000000004 100", "M0.1,0.2L0.3,100"},
    {"M-0.0000001 0 L1.234567 1e2", "M0,0L1.23457,100"},
    {"M0 0 A 0 5 0 0 1 10 0", "M0,0L10,0"},
    {"M0 0 A 5 5 0 0 1 0 0", "M0,0L0,0"},
};

// A lone move yields nothing, but a move followed by a drawing command with missing numbers keeps
// its single knot, so "M 5 5 L" gives "M5,5". Reading stops at the first error and keeps what came
// before. Quadratic curves are raised to cubics: the control (3,3) between 0,0 and 6,0 becomes 2,2
// and 4,2, two thirds of the way from each end.
TEST(PathGeometry, path_data_reads_and_writes_as_the_table_says) {
  for (const TextCase& c : kTextCases) EXPECT_EQ(path_geometry_data(parse_path_geometry(c.in)), c.out) << c.in;
}

// Repeats the whole table while the decimal sign is a comma. Locale-aware conversion would write
// 0.1 as "0,1", which path data reads as two numbers.
TEST(PathGeometry, number_texts_ignore_a_comma_decimal_locale) {
  svgscene::testing::CommaLocale comma;
  for (const TextCase& c : kTextCases) EXPECT_EQ(path_geometry_data(parse_path_geometry(c.in)), c.out) << c.in;
  EXPECT_EQ(format_path_number(2.5), "2.5");
}

// Rounding comes before the sign is written, so -0.000001 gives "0" and not "-0". Trailing zeros
// are dropped, and NaN becomes "0" so the path text stays readable.
TEST(PathGeometry, number_text_has_five_decimals_at_most) {
  const std::pair<double, const char*> cases[] = {
      {2.5, "2.5"},         {3.0, "3"}, {1.234567, "1.23457"}, {-0.000001, "0"}, {0.1 + 0.2, "0.3"},
      {100, "100"},         {0, "0"},   {-12.5, "-12.5"},      {std::numeric_limits<double>::quiet_NaN(), "0"},
  };
  for (const auto& [value, text] : cases) EXPECT_EQ(format_path_number(value), text) << value;
}

TEST(PathGeometry, arcs_become_one_cubic_per_started_quarter_turn) {
  // Flags run together ("11"); the radius is too small and is scaled up to a
  // half circle from (0, 0) to (20, 20).
  const std::vector<Subpath> half = parse_path_geometry("M0 0 a 5 5 0 1120 20");
  ASSERT_EQ(half.size(), 1u);
  // A half turn is two quarter turns, so two cubics and, with the start, three knots.
  ASSERT_EQ(half[0].knots.size(), 3u);
  EXPECT_DOUBLE_EQ(half[0].knots[2].anchor_x, 20);
  EXPECT_DOUBLE_EQ(half[0].knots[2].anchor_y, 20);
  // The end point lies almost on the start and the large-arc flag is set, so this is just short of
  // a full turn: at most four cubics, or five knots.
  const std::vector<Subpath> full = parse_path_geometry("M0 0 A 10 10 0 1 0 0.001 0");
  ASSERT_EQ(full.size(), 1u);
  EXPECT_LE(full[0].knots.size(), 5u);
  EXPECT_GE(full[0].knots.size(), 4u);
}

TEST(PathGeometry, knots_carry_controls_and_smoothness) {
  const std::vector<Subpath> s = parse_path_geometry("M0 0 C0 10 10 10 10 0 S 20 -10 20 0");
  ASSERT_EQ(s.size(), 1u);
  ASSERT_EQ(s[0].knots.size(), 3u);
  // S mirrors the previous control point about the anchor: (10, 10) about (10, 0) gives (10, -10).
  // The two controls then lie on one line through the anchor, and the knot counts as smooth.
  const PathKnot& mid = s[0].knots[1];
  EXPECT_DOUBLE_EQ(mid.in_x, 10);
  EXPECT_DOUBLE_EQ(mid.in_y, 10);
  EXPECT_DOUBLE_EQ(mid.out_x, 10);
  EXPECT_DOUBLE_EQ(mid.out_y, -10);
  EXPECT_TRUE(mid.smooth);
  EXPECT_FALSE(s[0].knots[0].smooth);
  // A closed square: three straight knots after the start, no closing knot.
  const std::vector<Subpath> sq = parse_path_geometry("M0 0 L4 0 L4 4 L0 4 Z");
  ASSERT_EQ(sq.size(), 1u);
  EXPECT_TRUE(sq[0].closed);
  EXPECT_EQ(sq[0].knots.size(), 4u);
  EXPECT_EQ(path_geometry_data(sq), "M0,0L4,0L4,4L0,4z");
}

TEST(PathGeometry, single_knot_subpaths_write_only_their_move) {
  // All control points equal the anchor, so the knot has no handles. Closing it adds only the z,
  // never a line back to itself.
  Subpath open{false, {PathKnot{3, 4, 3, 4, 3, 4, false}}};
  Subpath closed = open;
  closed.closed = true;
  EXPECT_EQ(path_geometry_data({open}), "M3,4");
  EXPECT_EQ(path_geometry_data({closed}), "M3,4z");
  EXPECT_EQ(path_geometry_data({Subpath{}}), "");
}

TEST(PathGeometry, export_numbers_resources_without_gaps_up_to_2998) {
  std::vector<PathRecord> records = {{"path-1", "", "work", "M0 0L5 5"},
                                     {"path-2", "Empty", "saved", ""},
                                     {"path-3", "Unreadable", "saved", "Q"},
                                     {"path-4", "Mask", "vectorMask:7", "M1 1L2 2"}};
  // Records whose text gives no geometry are skipped before numbering, so "path-4" takes 2001
  // directly after 2000. A record without a name is exported under its id.
  std::vector<PathResource> out = records_to_path_resources(records);
  ASSERT_EQ(out.size(), 2u);
  EXPECT_EQ(out[0].resource_id, 2000);
  EXPECT_EQ(out[0].name, "path-1");
  EXPECT_EQ(out[1].resource_id, 2001);
  EXPECT_EQ(out[1].name, "Mask");
  EXPECT_FALSE(out[1].fill_flag);

  // The ids 2000 to 2998 hold 999 paths, so the last of these 1000 records is left out.
  records.assign(1000, PathRecord{"p", "n", "saved", "M0 0L1 1"});
  out = records_to_path_resources(records);
  ASSERT_EQ(out.size(), 999u);
  EXPECT_EQ(out.back().resource_id, 2998);
}

TEST(PathGeometry, import_numbers_paths_and_finds_the_clipping_path) {
  std::vector<PathResource> resources(3);
  resources[0].name = "Outline";
  resources[0].subpaths = parse_path_geometry("M0 0L10 0L10 10z");
  resources[1].name = "Nothing";
  resources[2].name = "";
  resources[2].subpaths = parse_path_geometry("M1 1L2 2");
  // The empty resource uses up no number, so the third one becomes "path-2" and, having no name,
  // takes that id as its name. The clipping path is found by comparing names.
  std::vector<PathRecord> records = path_resources_to_records(resources, "Outline");
  ASSERT_EQ(records.size(), 2u);
  EXPECT_EQ(records[0], (PathRecord{"path-1", "Outline", "clipping", "M0,0L10,0L10,10z"}));
  EXPECT_EQ(records[1], (PathRecord{"path-2", "path-2", "saved", "M1,1L2,2"}));
  // An empty clipping name matches no path, so the same outline is now an ordinary saved one.
  records = path_resources_to_records(resources, "");
  EXPECT_EQ(records[0].kind, "saved");
}

}  // namespace
}  // namespace photodoc
