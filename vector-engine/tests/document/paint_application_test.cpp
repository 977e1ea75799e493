/*
 * Covers the ways a colour reaches elements: set_color paints a selection and then brings the
 * swatch library and the elements' swatch links into line, while swatch_apply paints and links to
 * a swatch id it is given, leaving the library alone. Both put the value into the normalised form
 * checked first and replace a selected group by the elements inside it. A call that changes
 * something is one history step, so one undo takes back paint, links and library together. A
 * refused call adds no step.
 */
#include "vector-engine/commands/paint_application.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/base64.h"
#include "vector-engine/commands/swatch_library.h"
#include "vector-engine/tests/scene_fixture.h"

namespace svgscene {
namespace {

using testing::counting_ids;
using Fixture = testing::SceneFixture;

// "one" is matched as a whole word before a hash is added; otherwise it would come out as "#one".
// Other text without a hash simply gets one in front, without a check that it is a colour.
TEST(NormalizePaintValue, adds_the_hash_and_reads_one_as_none) {
  EXPECT_EQ(normalize_paint_value("#abc"), "#abc");
  EXPECT_EQ(normalize_paint_value("abc"), "#abc");
  EXPECT_EQ(normalize_paint_value(""), "#");
  EXPECT_EQ(normalize_paint_value("one"), "none");
  EXPECT_EQ(normalize_paint_value("none"), "none");
}

TEST(SetColor, paints_targets_then_syncs_swatches) {
  // The selection mixes a group, bare lines and a shape with an inline fill, some with links to a
  // swatch "old" that the library does not hold.
  Fixture f(R"~(<g id="g"><line id="gl"/><text id="t"><tspan id="s" fill="#000" se:fill-swatch="old">x</tspan></text></g>)~"
            R"~(<line id="l" se:fill-swatch="old"/><polyline id="pl"/><rect id="r" se:fill-swatch="old" style="fill:#ff0000;stroke:none"/>)~");
  SwatchContext context{counting_ids()};
  const ColorResult r = set_color(f.scene, {f.id("g"), f.id("l"), f.id("pl"), f.id("r")}, PaintTarget::fill, "abc", context);
  ASSERT_TRUE(r.ok);
  EXPECT_TRUE(r.changed);
  EXPECT_FALSE(f.has("g", "fill"));
  // The group is painted through its contents, down to the tspan, and gets no fill of its own. The
  // line "gl" inside it is filled, unlike the directly selected lines checked below.
  for (const char* id : {"gl", "t", "s", "r"}) EXPECT_EQ(f.attr(id, "fill"), "#abc") << id;
  // A line or polyline selected directly takes no fill.
  EXPECT_FALSE(f.has("l", "fill"));
  EXPECT_FALSE(f.has("pl", "fill"));
  // The inline style gave way so that the new fill shows.
  EXPECT_EQ(f.attr("r", "style"), "stroke: none;");
  // All painted elements share one colour, so the sync makes a single record, with the first id
  // from the counting source.
  EXPECT_EQ(r.created, 1);
  EXPECT_EQ(f.attr("r", "fill-swatch"), "new1");
  EXPECT_EQ(f.attr("gl", "fill-swatch"), "new1");
  EXPECT_EQ(f.attr("s", "fill-swatch"), "old");  // links are cleared from the text, not from its spans
  // The stale link goes even though the line was not painted; having no fill, it gets no new one.
  EXPECT_EQ(f.attr("l", "fill-swatch"), "");
  const std::vector<SwatchRecord> records = parse_swatch_library(f.scene);
  ASSERT_EQ(records.size(), 1u);
  // The record holds the long upper-case form, while the elements keep "#abc" as it was given.
  EXPECT_EQ(records[0].hex, "#AABBCC");
  EXPECT_EQ(f.scene.history.back().label, "Fill Color");
  // The selection stays as passed in, with the group itself and not its contents.
  EXPECT_EQ(f.scene.selection, (std::vector<std::uint64_t>{f.id("g"), f.id("l"), f.id("pl"), f.id("r")}));
  f.scene.undo();
  // The library is part of the same step, so undo empties it again.
  EXPECT_EQ(swatch_library(f.scene), "[]");
  EXPECT_EQ(f.attr("l", "fill-swatch"), "old");
}

TEST(SetColor, strokes_lines_and_runs_the_hook_inside_the_step) {
  Fixture f(R"~(<line id="l"/><text id="t">x</text>)~");
  // No id source is given here: painting with "none" calls for no new swatch.
  SwatchContext context;
  int calls = 0;
  // The hook gets the transaction that set_color is still filling. Its change to "t", which is not
  // selected, therefore shares the one history step and disappears with the same undo.
  const ColorResult r = set_color(f.scene, {f.id("l")}, PaintTarget::stroke, "none", context, [&](Transaction& tx) {
    ++calls;
    tx.set_attr(f.id("t"), "data-hooked", "1");
  });
  EXPECT_TRUE(r.ok);
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(f.attr("l", "stroke"), "none");
  EXPECT_EQ(f.scene.history.size(), 1u);
  EXPECT_EQ(f.scene.history.back().label, "Stroke Color");
  f.scene.undo();
  EXPECT_FALSE(f.has("t", "data-hooked"));
}

// Selections of shapes alone, whose paint and links are changed element by
// element: the written text after each change, and after undo and redo.
TEST(SetColor, shapes_write_the_same_text_through_their_steps) {
  // The expected texts fix attribute places too: an attribute already there is replaced where it
  // stands, even if its quotes change, and a new one goes at the end. Swatches are synced for both
  // paints at each step, so in the line case filling also relinks the line's old stroke, which
  // takes new2 and leaves new3 for the later stroke colour.
  struct Case {
    const char* what;
    const char* body;
    const char* selected;  // ids, space-separated
    const char* filled;    // written after fill "#abc"
    const char* stroked;   // and then stroke "#f00"
  } cases[] = {
      {"links kept in odd quotes and places",
       R"~(<rect id="a" se:fill-swatch='old'
   fill="#000"/><path id="b" se:fill-swatch="old" style="fill:#111;opacity:.5" d="M0 0"/>)~",
       "a b",
       R"~(<svg xmlns:se="https://korvi.org/ns/se" se:swatches="W3siaWQiOiJuZXcxIiwibmFtZSI6IiNBQUJCQ0MiLCJoZXgiOiIjQUFCQkNDIn1d"><defs/><rect id="a" se:fill-swatch="new1"
   fill="#abc"/><path id="b" se:fill-swatch="new1" style="opacity: .5;" d="M0 0" fill="#abc"/></svg>)~",
       R"~(<svg xmlns:se="https://korvi.org/ns/se" se:swatches="W3siaWQiOiJuZXcxIiwibmFtZSI6IiNBQUJCQ0MiLCJoZXgiOiIjQUFCQkNDIn0seyJpZCI6Im5ldzIiLCJuYW1lIjoiI0ZGMDAwMCIsImhleCI6IiNGRjAwMDAifV0="><defs/><rect id="a" se:fill-swatch="new1"
   fill="#abc" stroke="#f00" se:stroke-swatch="new2"/><path id="b" se:fill-swatch="new1" style="opacity: .5;" d="M0 0" fill="#abc" stroke="#f00" se:stroke-swatch="new2"/></svg>)~"},
      {"a line among shapes", R"~(<rect id="a" fill="#123"/><line id="l" stroke="#000" se:stroke-swatch="x"/>)~", "a l",
       R"~(<svg xmlns:se="https://korvi.org/ns/se" se:swatches="W3siaWQiOiJuZXcxIiwibmFtZSI6IiNBQUJCQ0MiLCJoZXgiOiIjQUFCQkNDIn0seyJpZCI6Im5ldzIiLCJuYW1lIjoiIzAwMDAwMCIsImhleCI6IiMwMDAwMDAifV0="><defs/><rect id="a" fill="#abc" se:fill-swatch="new1"/><line id="l" stroke="#000" se:stroke-swatch="new2"/></svg>)~",
       R"~(<svg xmlns:se="https://korvi.org/ns/se" se:swatches="W3siaWQiOiJuZXcxIiwibmFtZSI6IiNBQUJCQ0MiLCJoZXgiOiIjQUFCQkNDIn0seyJpZCI6Im5ldzIiLCJuYW1lIjoiIzAwMDAwMCIsImhleCI6IiMwMDAwMDAifSx7ImlkIjoibmV3MyIsIm5hbWUiOiIjRkYwMDAwIiwiaGV4IjoiI0ZGMDAwMCJ9XQ=="><defs/><rect id="a" fill="#abc" se:fill-swatch="new1" stroke="#f00" se:stroke-swatch="new3"/><line id="l" stroke="#f00" se:stroke-swatch="new3"/></svg>)~"},
      {"a group", R"~(<g id="g"><rect id="a" se:fill-swatch="old"/></g><rect id="b"/>)~", "g b",
       R"~(<svg xmlns:se="https://korvi.org/ns/se" se:swatches="W3siaWQiOiJuZXcxIiwibmFtZSI6IiNBQUJCQ0MiLCJoZXgiOiIjQUFCQkNDIn1d"><defs/><g id="g"><rect id="a" se:fill-swatch="new1" fill="#abc"/></g><rect id="b" fill="#abc" se:fill-swatch="new1"/></svg>)~",
       R"~(<svg xmlns:se="https://korvi.org/ns/se" se:swatches="W3siaWQiOiJuZXcxIiwibmFtZSI6IiNBQUJCQ0MiLCJoZXgiOiIjQUFCQkNDIn0seyJpZCI6Im5ldzIiLCJuYW1lIjoiI0ZGMDAwMCIsImhleCI6IiNGRjAwMDAifV0="><defs/><g id="g"><rect id="a" se:fill-swatch="new1" fill="#abc" stroke="#f00" se:stroke-swatch="new2"/></g><rect id="b" fill="#abc" se:fill-swatch="new1" stroke="#f00" se:stroke-swatch="new2"/></svg>)~"},
      {"one element twice", R"~(<rect id="a" se:fill-swatch="old" fill="#f00"/>)~", "a a",
       R"~(<svg xmlns:se="https://korvi.org/ns/se" se:swatches="W3siaWQiOiJuZXcxIiwibmFtZSI6IiNBQUJCQ0MiLCJoZXgiOiIjQUFCQkNDIn1d"><defs/><rect id="a" se:fill-swatch="new1" fill="#abc"/></svg>)~",
       R"~(<svg xmlns:se="https://korvi.org/ns/se" se:swatches="W3siaWQiOiJuZXcxIiwibmFtZSI6IiNBQUJCQ0MiLCJoZXgiOiIjQUFCQkNDIn0seyJpZCI6Im5ldzIiLCJuYW1lIjoiI0ZGMDAwMCIsImhleCI6IiNGRjAwMDAifV0="><defs/><rect id="a" se:fill-swatch="new1" fill="#abc" stroke="#f00" se:stroke-swatch="new2"/></svg>)~"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Fixture f(std::string("<defs/>") + c.body);
    const std::string before = f.scene.to_xml();
    std::vector<std::uint64_t> ids;
    std::string names = c.selected;
    // Splits the names at spaces. For "a b", end is 1 and then 3, giving "a" and "b", and at
    // becomes 4, past the end. The min turns a failed find into the string's length. "a a" yields
    // the same id twice, which must paint and link the element only once.
    for (std::size_t at = 0; at < names.size();) {
      const std::size_t end = std::min(names.find(' ', at), names.size());
      ids.push_back(f.id(names.substr(at, end - at).c_str()));
      at = end + 1;
    }
    // One context serves both calls, so the id count runs on and the stroke's swatch cannot repeat
    // the fill's id.
    SwatchContext context{counting_ids()};
    ASSERT_TRUE(set_color(f.scene, ids, PaintTarget::fill, "#abc", context).ok);
    const std::string filled = f.scene.to_xml();
    ASSERT_TRUE(set_color(f.scene, ids, PaintTarget::stroke, "#f00", context).ok);
    const std::string stroked = f.scene.to_xml();
    EXPECT_EQ(filled, c.filled);
    EXPECT_EQ(stroked, c.stroked);
    // Steps back through both commands and forward again, comparing at each stop, so an error in
    // the middle state is not hidden by correct ends.
    f.scene.undo();
    EXPECT_EQ(f.scene.to_xml(), filled);
    f.scene.undo();
    EXPECT_EQ(f.scene.to_xml(), before);
    f.scene.redo();
    EXPECT_EQ(f.scene.to_xml(), filled);
    f.scene.redo();
    EXPECT_EQ(f.scene.to_xml(), stroked);
  }
}

TEST(SetColor, an_empty_selection_is_refused) {
  Fixture f(R"~(<rect id="r"/>)~");
  SwatchContext context;
  // An id that matches no element is treated like no selection at all: the same error, and no
  // history step.
  for (const std::vector<std::uint64_t>& ids : {std::vector<std::uint64_t>{}, std::vector<std::uint64_t>{4242}}) {
    const ColorResult r = set_color(f.scene, ids, PaintTarget::fill, "#fff", context);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.error, "empty selection");
  }
  EXPECT_TRUE(f.scene.history.empty());
}

TEST(SwatchApply, links_the_painted_elements_to_the_swatch_without_syncing) {
  Fixture f(R"~(<g id="g"><rect id="a"/><rect id="b" fill="url(#p)"/></g><rect id="other" fill="#123456"/>)~");
  // The group stands for "a" and "b", and "b" loses its pattern reference to the colour. The
  // swatch id is taken as given, without a record for it in the library, which stays empty.
  EXPECT_TRUE(swatch_apply(f.scene, {f.id("g")}, PaintTarget::fill, "sw", "#F80"));
  EXPECT_EQ(f.attr("a", "fill"), "#F80");
  EXPECT_EQ(f.attr("a", "fill-swatch"), "sw");
  EXPECT_EQ(f.attr("b", "fill-swatch"), "sw");
  EXPECT_FALSE(f.has("other", "fill-swatch"));
  EXPECT_EQ(swatch_library(f.scene), "[]");
  EXPECT_EQ(f.scene.history.back().label, "Fill Color");

  // Painting with no colour still links: "one" is normalised to "none", and the swatch id is
  // written beside it.
  EXPECT_TRUE(swatch_apply(f.scene, {f.id("a")}, PaintTarget::stroke, "nothing", "one"));
  EXPECT_EQ(f.attr("a", "stroke"), "none");
  EXPECT_EQ(f.attr("a", "stroke-swatch"), "nothing");
  EXPECT_TRUE(swatch_apply(f.scene, {f.id("a")}, PaintTarget::stroke, "named", "red"));
  // Colour names are not recognised, so "red" gets a hash like any other bare text.
  EXPECT_EQ(f.attr("a", "stroke"), "#red");
  EXPECT_EQ(f.attr("a", "stroke-swatch"), "named");

  // The calls below must return false and leave the history as long as it is now. The first
  // repeats the paint and link that "a" already has, and the last names an id that no element has.
  const std::size_t steps = f.scene.history.size();
  EXPECT_FALSE(swatch_apply(f.scene, {f.id("a")}, PaintTarget::stroke, "named", "red"));  // nothing changes
  EXPECT_FALSE(swatch_apply(f.scene, {f.id("a")}, PaintTarget::fill, "", "#000"));
  EXPECT_FALSE(swatch_apply(f.scene, {4242}, PaintTarget::fill, "x", "#000"));
  EXPECT_EQ(f.scene.history.size(), steps);
}

}  // namespace
}  // namespace svgscene
