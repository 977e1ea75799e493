// Path-data tokens, page rectangles, paint order and bounds over scene trees.
#include <gtest/gtest.h>

#include <cairo.h>

#include <string>

#include "SkiaBridge/canvas_scene_services.h"
#include "platform/base64.h"
#include "vector-engine/render/scene_renderer.h"
#include "SkiaBridge/move_preview_runs.h"
#include "vector-engine/scene/scene.h"
#include "vector-engine/scene/svg_reader.h"

namespace skiabridge {

namespace {

// Lets a table row spell its expected commands as a braced list, with segs({}) for a text that
// yields no command at all.
std::vector<RawSeg> segs(std::initializer_list<RawSeg> list) { return list; }

svgscene::Scene scene_of(const char* svg) { return svgscene::Scene(svgscene::parse_svg(svg)); }

}  // namespace

// A command is kept only with its full set of numbers: "C 1 2 3 4 5" is one short and yields
// nothing, while "M0 0 L 5 5 L 7" keeps the two complete commands and loses the last. Numbers
// after an unknown letter or after Z belong to no command, so they are skipped up to the next
// known letter.
TEST(PathDataTokens, implicit_repeats_bad_letters_and_truncation_follow_the_grammar) {
  struct Case {
    const char* text;
    std::vector<RawSeg> expected;
  };
  // Extra pairs after a move become lines of the same case, M giving L and m giving l. In "a5 5 0
  // 1110 10" the flags take one character each, so "1110" reads as 1, 1 and 10. In "M1e1-2" the
  // exponent gives 10 and the minus sign starts the next number without a separator.
  const Case cases[] = {
      {"M 10 20 30 40 z", segs({{'M', {10, 20}}, {'L', {30, 40}}, {'z', {}}})},
      {"M1 2 3 4", segs({{'M', {1, 2}}, {'L', {3, 4}}})},
      {"m1,2 3,4", segs({{'m', {1, 2}}, {'l', {3, 4}}})},
      {"x1 2 M 3 4", segs({{'M', {3, 4}}})},
      {"M 1", segs({})},
      {"C 1 2 3 4 5", segs({})},
      {"M0 0 L 5 5 L 7", segs({{'M', {0, 0}}, {'L', {5, 5}}})},
      {"M0 0Z 5 5 L1 1", segs({{'M', {0, 0}}, {'Z', {}}, {'L', {1, 1}}})},
      {"A 5 5 0 0 1 10 10", segs({{'A', {5, 5, 0, 0, 1, 10, 10}}})},
      // Arc flags are single characters, so they may run into what follows.
      {"M0 0a5 5 0 1110 10", segs({{'M', {0, 0}}, {'a', {5, 5, 0, 1, 1, 10, 10}}})},
      {"M0 0A5,5,0,0,17,7", segs({{'M', {0, 0}}, {'A', {5, 5, 0, 0, 1, 7, 7}}})},
      {"M1e1-2h3v-4", segs({{'M', {10, -2}}, {'h', {3}}, {'v', {-4}}})},
  };
  for (const Case& c : cases) EXPECT_EQ(svgscene::tokenize_path_cmds(c.text), c.expected) << c.text;
}

// Both edit functions change the numbers in place and return the command letter in upper case,
// whichever case came in, so a caller can switch on one set of letters.
TEST(PathDataTokens, end_point_edits_touch_only_the_end_numbers) {
  RawSeg h{'h', {5}};
  // A horizontal command has only an x, so 5 + 2 gives 7 and the y offset of 9 is dropped.
  EXPECT_EQ(offset_path_command_end(h, 2, 9), 'H');
  EXPECT_EQ(h.args, std::vector<double>{7});
  // An arc needs seven numbers. With six, the last two are not the end point, so the arguments
  // must stay as they were.
  RawSeg shortArc{'A', {1, 2, 3, 4, 5, 6}};
  offset_path_command_end(shortArc, 1, 1);
  EXPECT_EQ(shortArc.args, (std::vector<double>{1, 2, 3, 4, 5, 6}));
  // Setting replaces the last two numbers and leaves both control points alone.
  RawSeg cubic{'c', {1, 2, 3, 4, 5, 6}};
  EXPECT_EQ(set_path_command_end(cubic, 50, 60), 'C');
  EXPECT_EQ(cubic.args, (std::vector<double>{1, 2, 3, 4, 50, 60}));
  // A close has no numbers to write to, but its letter is still reported.
  RawSeg close{'z', {}};
  EXPECT_EQ(set_path_command_end(close, 1, 1), 'Z');
}

// The index names the last command before the close, and the result is the index of the move that
// opened the subpath, or -1. In the first text the commands are M, L, L, Z, so index 2 is the line
// back to 0,0 and the answer is 0.
TEST(PathDataTokens, the_start_of_a_closed_subpath_is_found_only_where_it_ends) {
  EXPECT_EQ(subpath_start_before_close(svgscene::tokenize_path_cmds("M0 0 L10 0 L0 0 Z"), 2), 0);
  // Relative steps have to be summed to find the end: 0 + 10 - 10 returns to the start.
  EXPECT_EQ(subpath_start_before_close(svgscene::tokenize_path_cmds("M0 0 l10 0 l-10 0 z"), 2), 0);
  EXPECT_EQ(subpath_start_before_close(svgscene::tokenize_path_cmds("M0 0 L10 0 L5 5 Z"), 2), -1);
  // Here the index is the move itself, which has no segment leading back to it, so the answer is
  // -1 although a close follows.
  EXPECT_EQ(subpath_start_before_close(svgscene::tokenize_path_cmds("M0 0 Z"), 0), -1);
  // The end meets the start, but without a z the subpath is not closed.
  EXPECT_EQ(subpath_start_before_close(svgscene::tokenize_path_cmds("M0 0 L10 0 L0 0"), 2), -1);
}

TEST(CanvasFlags, drops_by_extension_in_any_case_and_no_gpu_raster) {
  EXPECT_TRUE(canvas_accepts_drop_extension("photo.JPG"));
  EXPECT_TRUE(canvas_accepts_drop_extension("scan.TIF"));
  EXPECT_FALSE(canvas_accepts_drop_extension("notes.txt"));
  // A bare word without a dot is a name, not an extension.
  EXPECT_FALSE(canvas_accepts_drop_extension("svg"));
  EXPECT_FALSE(wexo_gpu_raster_self_check());
}

TEST(PageRect, view_box_then_lengths_then_the_default_page) {
  struct Case {
    const char* svg;
    PageRect page;
  };
  // A view box counts only with four numbers and a usable size, so three numbers or a zero width
  // fall through to width and height. Lengths convert at 96 units to the inch: 72pt and 25.4mm
  // both give 96, while 20em keeps its plain number. One percentage length sends both sides to the
  // 1024 default, even with a good height of 100. An svg element below another root is still
  // found.
  const Case cases[] = {
      {"<svg viewBox='10,20 300 400'/>", {10, 20, 300, 400}},
      {"<svg viewBox='10 20 300' width='50' height='60'/>", {0, 0, 50, 60}},
      {"<svg viewBox='0 0 0 10' width='72pt' height=' 20 '/>", {0, 0, 96, 20}},
      {"<svg width='50%' height='100'/>", {0, 0, 1024, 1024}},
      {"<svg width='25.4mm' height='20em'/>", {0, 0, 96, 20}},
      {"<wrapper><svg viewBox='0 0 8 9'/></wrapper>", {0, 0, 8, 9}},
      {"<g/>", {0, 0, 1024, 1024}},
  };
  for (const Case& c : cases) {
    svgscene::Scene scene = scene_of(c.svg);
    EXPECT_EQ(page_rect_from_root(scene.root), c.page) << c.svg;
  }
}

// The ids in the markup are strings, while the order and bounds calls take the numeric node ids,
// so each node is looked up by its attribute first.
TEST(SceneQueries, paint_order_ids_and_bounds) {
  svgscene::Scene scene = scene_of(
      "<svg><rect id='a' width='10' height='5'/><g transform='translate(100,0)'><line id='b' x2='10'/>"
      "<circle id='c' r='2'/></g><g id='wexo_guides_layer'><line x1='-500' x2='500'/></g></svg>");
  const svgscene::Node* a = find_by_id_attribute(scene.root, "a");
  const svgscene::Node* b = find_by_id_attribute(scene.root, "b");
  const svgscene::Node* c = find_by_id_attribute(scene.root, "c");
  ASSERT_TRUE(a && b && c);
  EXPECT_TRUE(wexo_paints_above(scene.root, c->id, a->id));
  EXPECT_FALSE(wexo_paints_above(scene.root, a->id, c->id));
  // 999999 stands for an id the tree does not hold. A known node counts as above an unknown one,
  // never the reverse, and no node is above itself.
  EXPECT_TRUE(wexo_paints_above(scene.root, a->id, 999999));
  EXPECT_FALSE(wexo_paints_above(scene.root, 999999, a->id));
  EXPECT_FALSE(wexo_paints_above(scene.root, a->id, a->id));
  svgscene::Rect box;
  EXPECT_TRUE(wexo_shape_bounds(*a, &box));
  EXPECT_FALSE(wexo_shape_bounds(*b, &box)) << "a horizontal line has no height";
  svgscene::Rect world;
  // Bounds add up in one rectangle across the calls, starting from the root's children with an
  // identity matrix. The line spans 100 to 110 and the circle 98 to 102, which gives 98 to 110.
  // The flat line still widens the union, although wexo_shape_bounds refuses it on its own.
  for (const svgscene::Node& child : scene.root.children) {
    wexo_ids_world_bounds(child, svgscene::Mat3{}, {b->id, c->id}, world);
  }
  EXPECT_DOUBLE_EQ(world.x0, 98);
  EXPECT_DOUBLE_EQ(world.x1, 110);
  svgscene::Rect all;
  // The guide line starts at -500, so a left edge of 0, that of the first rectangle, shows the
  // layer was skipped.
  for (const svgscene::Node& child : scene.root.children) wexo_subtree_world_bounds(child, svgscene::Mat3{}, all);
  EXPECT_DOUBLE_EQ(all.x0, 0) << "the guides layer adds nothing";
  EXPECT_NE(guides_layer_of(scene.root), nullptr);
}

TEST(SceneQueries, the_guides_layer_is_the_first_marked_group_at_any_depth) {
  struct Case {
    const char* what;
    const char* body;
    const char* expected;  // the id of the layer found; "" for none
  };
  // The search goes in document order and into nested groups, and stops at the first match. Only
  // group elements qualify, so a rect or line carrying the id or the mark is passed over.
  // Attributes match without their prefix, and the first one with a given name wins: in the row
  // with two ids, 'other' hides the prefixed one.
  const Case cases[] = {
      {"by its id", "<g id='wexo_guides_layer'/>", "wexo_guides_layer"},
      {"by its mark", "<g id='marked' data-wexo-guides-layer='1'/>", "marked"},
      {"an empty mark is none", "<g id='blank' data-wexo-guides-layer=''/>", ""},
      {"inside a layer", "<g id='layer1'><path d='M0 0'/><g id='inner' data-wexo-guides-layer='1'/></g>", "inner"},
      {"the first in document order", "<g id='one' data-wexo-guides-layer='1'/><g id='wexo_guides_layer'/>", "one"},
      {"a prefixed mark counts", "<g id='pre' se:data-wexo-guides-layer='1'/>", "pre"},
      {"the first id decides", "<g id='other' se:id='wexo_guides_layer'/>", ""},
      {"a shape with the id is no layer", "<rect id='wexo_guides_layer'/><g id='real' data-wexo-guides-layer='1'/>",
       "real"},
      {"nor is a line with the mark", "<line id='l' data-wexo-guides-layer='1'/>", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The se prefix is declared on the root because some rows use it. The joined string is a
    // temporary that lives until the end of this statement, so the parsing has to happen inside
    // the call.
    const svgscene::Scene scene = scene_of((std::string("<svg xmlns='http://www.w3.org/2000/svg' "
                                                        "xmlns:se='http://svg-edit.googlecode.com'>") +
                                            c.body + "</svg>")
                                               .c_str());
    const svgscene::Node* layer = guides_layer_of(scene.root);
    EXPECT_EQ(layer != nullptr ? layer->attr("id") : std::string(), c.expected);
  }
}

// Other editors' clones are use elements: a selected clone has the box of
// what it shows, where it shows it, or it gets no handles to scale it by.
TEST(SceneBounds, a_clone_measures_as_the_content_it_shows) {
  svgscene::Scene scene = scene_of(
      "<svg xmlns='http://www.w3.org/2000/svg' xmlns:xlink='http://www.w3.org/1999/xlink'>"
      "<defs><g id='motif'><rect x='1' y='2' width='10' height='4' stroke='black' stroke-width='2'/></g></defs>"
      "<g transform='translate(100,0)'><use id='clone' xlink:href='#motif' x='10' y='20' transform='scale(2)'/>"
      "<use id='twice' xlink:href='#clone'/><use id='lost' xlink:href='#nothing'/></g></svg>");
  struct Case {
    const char* what;
    const char* id;
    svgscene::Rect box;  // empty: nothing measured
  };
  // The rectangle spans 1..11 by 2..6. The clone's x and y move it to 11..21 by 22..26, its scale
  // doubles that to 22..42 by 44..52, and the layer adds 100 to x. The second clone has no
  // placement of its own, so it lands on the same box.
  const Case cases[] = {
      {"a clone under its own and its layer's transforms", "clone", {122, 44, 142, 52}},
      {"a clone of a clone", "twice", {122, 44, 142, 52}},
      {"a clone of nothing", "lost", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const svgscene::Node* node = find_by_id_attribute(scene.root, c.id);
    ASSERT_NE(node, nullptr);
    // Geometry bounds leave the stroke out. Counting its width of 2 would push each side out by
    // another 2 units after the scale.
    const svgscene::Rect box = wexo_selection_world_bounds(scene.root, {node->id}, WorldBounds::geometry);
    EXPECT_EQ(box.empty(), c.box.empty());
    // An empty box has no meaningful corners, so the coordinates are compared only when both boxes
    // hold something.
    if (box.empty() || c.box.empty()) continue;
    EXPECT_DOUBLE_EQ(box.x0, c.box.x0);
    EXPECT_DOUBLE_EQ(box.y0, c.box.y0);
    EXPECT_DOUBLE_EQ(box.x1, c.box.x1);
    EXPECT_DOUBLE_EQ(box.y1, c.box.y1);
  }
}

TEST(SceneBounds, a_placed_image_selects_the_box_its_pixels_land_in) {
  // A picture placed as the placing command writes it, stretched, under
  // layers with transforms of their own.
  const std::string picture = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"6\" height=\"4\">"
                              "<rect width=\"6\" height=\"2\" fill=\"red\"/></svg>";
  // The layers shift by 30,40 in total, so the image box runs from 50,50 to 110,130. Without
  // preserveAspectRatio "none" the 6 by 4 picture would keep its shape and not fill the 60 by 80
  // box. Base64 also keeps the picture's own quotes from ending the attribute.
  const std::string svg = "<svg xmlns=\"http://www.w3.org/2000/svg\" xmlns:xlink=\"http://www.w3.org/1999/xlink\" "
                          "width=\"200\" height=\"200\"><g transform=\"translate(10,20)\">"
                          "<g transform=\"translate(20,20)\"><image id=\"i\" x=\"20\" y=\"10\" width=\"60\" "
                          "height=\"80\" preserveAspectRatio=\"none\" style=\"pointer-events:inherit\" "
                          "xlink:href=\"data:image/svg+xml;base64," +
                          platform::base64_encode(picture) + "\"/></g></g></svg>";
  svgscene::Scene scene = scene_of(svg.c_str());
  const svgscene::Node* image = find_by_id_attribute(scene.root, "i");
  ASSERT_NE(image, nullptr);
  svgscene::Rect selected;
  for (const svgscene::Node& child : scene.root.children) {
    wexo_ids_world_bounds(child, svgscene::Mat3{}, {image->id}, selected);
  }
  // The surface has the same size as the drawing, so one user unit is one pixel. A new image
  // surface starts out transparent, so whatever alpha is found later was painted by the renderer.
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 200, 200);
  cairo_t* cr = cairo_create(surface);
  svgscene::SceneRenderer(scene).render(cr, svgscene::Rect{});
  cairo_destroy(cr);
  // Cairo asks for a flush before the pixels are read directly. The data pointer belongs to the
  // surface, so the scan has to finish before the surface is destroyed.
  cairo_surface_flush(surface);
  const unsigned char* data = cairo_image_surface_get_data(surface);
  const int stride = cairo_image_surface_get_stride(surface);
  svgscene::Rect ink;
  // Byte 3 of a pixel is its alpha on a little-endian machine, and pixels up to about half covered
  // are ignored. Each hit adds a box of one pixel, so the far edges lie one past the last pixel:
  // column 109 gives 110. Rows are stepped by the stride, which may exceed the width times four.
  for (int y = 0; y < 200; ++y)
    for (int x = 0; x < 200; ++x)
      if (data[y * stride + 4 * x + 3] > 128) ink.unite({double(x), double(y), x + 1.0, y + 1.0});
  cairo_surface_destroy(surface);
  // The picture's top half is red: it fills the top half of the box.
  EXPECT_EQ(ink.x0, 50);
  EXPECT_EQ(ink.y0, 50);
  EXPECT_EQ(ink.x1, 110);
  EXPECT_EQ(ink.y1, 90);
  EXPECT_EQ(selected.x0, ink.x0);
  EXPECT_EQ(selected.y0, ink.y0);
  EXPECT_EQ(selected.x1, ink.x1);
  // The ink ends at 90, halfway down the box, so the transparent lower half adds 40 to reach the
  // selected bottom of 130.
  EXPECT_EQ(selected.y1, ink.y1 + 40);
}

// Runs are half open and may arrive in any order; the selected ones come back sorted. The rest has
// one run more than the selected, before, between and after them: here {0, 2}, {3, 4}, {5, 7} and
// one from 8 on.
TEST(MovePreviewRuns, gaps_alternate_with_merged_moved_runs) {
  MovePreviewRuns three = move_preview_runs({{7, 8}, {2, 3}, {4, 5}});
  EXPECT_EQ(three.selected, (std::vector<PaintRun>{{2, 3}, {4, 5}, {7, 8}}));
  ASSERT_EQ(three.rest.size(), 4u);
  EXPECT_EQ(three.rest[0], (PaintRun{0, 2}));
  EXPECT_EQ(three.rest[3].first, 8);
  // Nested and touching runs merge; the first node gives an empty first gap.
  MovePreviewRuns nested = move_preview_runs({{0, 10}, {3, 4}, {10, 12}});
  EXPECT_EQ(nested.selected, (std::vector<PaintRun>{{0, 12}}));
  // The empty gap is kept so that rest still begins before the first selected run and the two
  // lists stay in step.
  EXPECT_EQ(nested.rest[0], (PaintRun{0, 0}));
  std::vector<PaintRun> nine;
  // Nine separate runs, {0, 1} up to {16, 17}, collapse into the one span {0, 17}, where three
  // runs stayed apart.
  for (int i = 0; i < 9; ++i) nine.push_back({i * 2, i * 2 + 1});
  MovePreviewRuns spread = move_preview_runs(nine);
  EXPECT_EQ(spread.selected, (std::vector<PaintRun>{{0, 17}}));
  // After the collapse the first rest run covers the whole span instead of being an empty gap, so
  // the unselected nodes inside it, such as the one at 1, are still part of the rest. The next
  // rest run then starts at 17.
  EXPECT_EQ(spread.rest[0], (PaintRun{0, 17}));
  EXPECT_EQ(spread.rest[1].first, 17);
}

}  // namespace skiabridge
