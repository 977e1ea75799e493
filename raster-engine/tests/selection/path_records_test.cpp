/*
 * Checks path records and the small SVG text they are stored in. A record is an id, a name, a kind
 * and path data; the kind is plain text that the predicates interpret. Writing escapes the values
 * into attributes of path elements, and reading undoes that, so most tests send records through
 * both and compare. The rest cover how ids and names are looked up and how new ones are chosen.
 */
#include "raster-engine/paths/path_records.h"

#include <gtest/gtest.h>

namespace photodoc {
namespace {

// Kinds are case-sensitive and may overlap: a clipping path is also a saved path. A vector mask is
// recognised by its prefix including the colon, and its owner is the run of digits after it, so
// "vectorMask:12abc" gives 12 and no digits give 0.
TEST(PathRecords, kind_tests_follow_the_kind_text_byte_for_byte) {
  struct Case {
    const char* kind;
    bool work, saved, clipping, mask;
    std::uint64_t owner;
  };
  const Case cases[] = {
      {"work", true, false, false, false, 0},       {"Work", false, false, false, false, 0},
      {"saved", false, true, false, false, 0},      {"clipping", false, true, true, false, 0},
      {"vectorMask:", false, false, false, true, 0}, {"vectorMask:12abc", false, false, false, true, 12},
      {"vectorMask:42", false, false, false, true, 42}, {"vectorMask", false, false, false, false, 0},
      {"other", false, false, false, false, 0},
  };
  for (const Case& c : cases) {
    const PathRecord r{"path-1", "", c.kind, "M0 0L1 1"};
    EXPECT_EQ(is_work_path(r), c.work) << c.kind;
    EXPECT_EQ(is_saved_path(r), c.saved) << c.kind;
    EXPECT_EQ(is_clipping_path(r), c.clipping) << c.kind;
    EXPECT_EQ(is_vector_mask_path(r), c.mask) << c.kind;
    EXPECT_EQ(vector_mask_owner(r), c.owner) << c.kind;
  }
  EXPECT_EQ(vector_mask_kind(17), "vectorMask:17");
}

// The exact text matters here, including attribute order. An empty name leaves its attribute out,
// and reading turns the absence back into an empty name.
TEST(PathRecords, markup_is_written_exactly_and_reads_back) {
  EXPECT_EQ(empty_paths_scene(), "<svg xmlns=\"http://www.w3.org/2000/svg\"></svg>");
  EXPECT_EQ(path_element_markup({}), "<path d=\"\"/>");
  const std::vector<PathRecord> records = {{"path-1", "Outline", "work", "M0,0L10,0L10,10z"},
                                           {"path-2", "", "vectorMask:3", "M1,1L2,2"}};
  const std::string text = paths_scene_markup(records);
  EXPECT_EQ(text,
            "<svg xmlns=\"http://www.w3.org/2000/svg\"><path id=\"path-1\" data-bq-name=\"Outline\" "
            "data-bq-kind=\"work\" d=\"M0,0L10,0L10,10z\"/><path id=\"path-2\" data-bq-kind=\"vectorMask:3\" "
            "d=\"M1,1L2,2\"/></svg>");
  EXPECT_EQ(parse_paths_scene(text), records);
}

// Names that already look like entities are the hard case: "&lt;" has to be stored with its
// ampersand escaped, or it would come back as "<".
TEST(PathRecords, names_with_entities_and_quotes_round_trip) {
  for (const std::string name : {"R&D", "a < b > c", "say \"hi\"", "it's", "R&amp;D", "&lt;", "Ünïcode ✓"}) {
    const std::vector<PathRecord> records = {{"path-1", name, "saved", "M0 0L1 1"}};
    const std::vector<PathRecord> back = parse_paths_scene(paths_scene_markup(records));
    ASSERT_EQ(back.size(), 1u) << name;
    EXPECT_EQ(back[0].name, name);
  }
  // The apostrophe stays as it is because attribute values are written in double quotes.
  EXPECT_EQ(xml_escape("it's <&\">"), "it's &lt;&amp;&quot;&gt;");
}

// Replaced text is not scanned again, so "&amp;lt;" ends as "&lt;" and not as "<". Unknown,
// upper-case or unfinished entities are copied unchanged.
TEST(PathRecords, unescaping_is_one_pass) {
  const std::pair<const char*, const char*> cases[] = {
      {"plain", "plain"},           {"&amp;lt;", "&lt;"},   {"&lt;&gt;&quot;", "<>\""},
      {"&apos;&#39;", "''"},        {"&#60;", "&#60;"},     {"&AMP;", "&AMP;"},
      {"a & b", "a & b"},           {"&amp", "&amp"},
  };
  for (const auto& [in, out] : cases) EXPECT_EQ(xml_unescape(in), out) << in;
}

// Paths nested in a group, other elements and a second svg are passed over. A missing or empty
// kind reads as "saved", and a path without an id or data is still returned.
TEST(PathRecords, reading_takes_direct_path_children_of_the_first_svg) {
  EXPECT_TRUE(parse_paths_scene("").empty());
  EXPECT_TRUE(parse_paths_scene("<svg><g><path id=\"p\" d=\"M0 0\"/></g></svg>").empty());
  const auto records = parse_paths_scene(
      "<svg><path id=\"a\" d=\"M0 0L1 1\"/><path data-bq-kind=\"\" d=\"\"/><text>x</text></svg>"
      "<svg><path id=\"late\" d=\"M0 0\"/></svg>");
  ASSERT_EQ(records.size(), 2u);
  EXPECT_EQ(records[0], (PathRecord{"a", "", "saved", "M0 0L1 1"}));
  EXPECT_EQ(records[1].kind, "saved");
  EXPECT_TRUE(records[1].id.empty());
}

TEST(PathRecords, lookups_ids_and_names_take_the_first_free_number) {
  std::vector<PathRecord> records = {{"path-1", "Path 1", "saved", "M0 0"},
                                     {"path-3", "Path 3", "work", "M0 0"},
                                     {"", "", "saved", ""}};
  // The gap left between path-1 and path-3 is filled first; the number is not the count plus one.
  EXPECT_EQ(next_path_id(records), "path-2");
  EXPECT_EQ(unique_path_name(records, "Path"), "Path 2");
  EXPECT_EQ(next_path_id({}), "path-1");
  EXPECT_EQ(unique_path_name({}, "Path"), "Path 1");
  // Lookups return pointers into the vector, so they hold only until it is changed. An empty id or
  // name finds nothing, even though the third record has both empty.
  EXPECT_EQ(find_path_record(records, "path-3"), &records[1]);
  EXPECT_EQ(find_path_record(records, ""), nullptr);
  EXPECT_EQ(find_path_by_name(records, "Path 1"), &records[0]);
  EXPECT_EQ(find_path_by_name(records, ""), nullptr);
  EXPECT_EQ(find_work_path(records), &records[1]);
}

}  // namespace
}  // namespace photodoc
