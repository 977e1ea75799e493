// Area text laid out by the editor and written back as positioned tspans,
// drawn by rsvg-convert and Inkscape with the same font: the same picture as
// ours, no line outside its frame, and each frame of a thread showing its own
// part of the story.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <iostream>
#include <vector>
#include <string>

#include "platform/atomic_file.h"
#include "vector-engine/tests/ink_support.h"
#include "vector-engine/tests/render_support.h"
#include "vector-engine/tests/test_trees.h"
#include "vector-engine/tests/text_support.h"
#include "vector-engine/text/area_measure.h"
#include "vector-engine/text/text_editor.h"
#include "vector-engine/text/text_links.h"
#include "vector-engine/text/text_preparation.h"
#include "vector-engine/text/text_threads.h"
#include "vector-engine/text/text_wrap.h"

namespace svgscene {
namespace {

// One line feed makes this two paragraphs, and the accented letters take two bytes each, so byte
// and character counts differ.
const char* kStory =
    "Area text breaks its story into lines that fit the frame, word by word, and keeps whole words together "
    "unless one is wider than a line. Characters like caf\xC3\xA9, na\xC3\xAFve and \xC3\xA6sthetic measure with "
    "the same font the lines are drawn in.\nA second paragraph starts on a line of its own, and flows around "
    "the box that sits in the middle of the first frame.";

// A pixel counts as held when its square touches the box, edges included. A box from 10 to 200
// thus holds the pixels 9 to 200, which leaves room for soft glyph edges.
struct Box {
  double x0, y0, x1, y1;
  bool holds(int x, int y) const { return x + 1 >= x0 && x <= x1 && y + 1 >= y0 && y <= y1; }
};

// Pixels with ink that lie in none of the boxes, or in `forbidden`.
int stray_ink(cairo_surface_t* s, const std::vector<Box>& allowed, const Box& forbidden) {
  // Cairo needs pending drawing flushed before the pixels are read directly.
  cairo_surface_flush(s);
  int count = 0;
  for (int y = 0; y < cairo_image_surface_get_height(s); ++y) {
    for (int x = 0; x < cairo_image_surface_get_width(s); ++x) {
      // Faint pixels are passed over, so the soft edge of a glyph doesn't count as ink.
      if (testing::ink_alpha(s, x, y) <= 64) continue;
      const bool inside = std::any_of(allowed.begin(), allowed.end(), [&](const Box& b) { return b.holds(x, y); });
      if (!inside || forbidden.holds(x, y)) ++count;
    }
  }
  return count;
}

// Both frames are filled through the editor, and then one scene is drawn by us and, from its saved
// XML, by rsvg-convert. The pictures agree only if the positions written into the file say the
// same as our own drawing.
TEST(AreaTextPeer, written_back_area_text_draws_as_rsvg_draws_it) {
  KORVI_REQUIRE_PROGRAM("rsvg-convert");
  KORVI_REQUIRE_FONTS(testing::kDejaVuSans);
  Scene scene(parse_svg(R"(<svg xmlns="http://www.w3.org/2000/svg" width="420" height="300">
  <rect id="keep-out" x="60" y="90" width="70" height="50" fill="none"/>
  <text id="left" x="10" y="10" font-family="DejaVu Sans" font-size="13" data-wexo-area="190,280"
        data-wexo-wrap-targets="keep-out" data-wexo-wrap-offset="4"/>
  <text id="centre" x="220" y="10" font-family="DejaVu Sans" font-size="15" data-wexo-area="190,280"
        data-wexo-align="c" data-wexo-inset="6"/>
</svg>)"));
  // The same story goes into a left-aligned frame that flows around the rectangle and into a
  // centred, inset one.
  for (const char* id : {"left", "centre"}) {
    const Node* text = testing::by_element_id(scene.root, id);
    TextEditor ed(scene, text->id);
    ASSERT_TRUE(ed.is_area);
    // Set before write_back(), so that the lines are broken with the advances of the engine that
    // later draws them.
    ed.area_measure = area_measure(testing::shared_engine());
    ed.content = kStory;
    // The content was assigned directly and not typed in through insert_text(), so the boundaries
    // have to be brought in line with it here.
    ed.rebuild_boundaries();
    ed.ensure_tx();
    ed.write_back();
  }
  const std::string svg = scene.to_xml();
  // Shows that the layout was really written into the tree; two blank pictures would otherwise
  // match each other.
  ASSERT_GT(testing::by_element_id(scene.root, "left")->children.size(), 10u);

  korvi::testing::TempDir dir;
  const std::filesystem::path file = dir / "area.svg";
  const std::filesystem::path png = dir / "rsvg.png";
  ASSERT_TRUE(platform::write_file_atomically(file, svg));
  ASSERT_TRUE(korvi::testing::run_program({"rsvg-convert", "-o", png.string(), file.string()}));
  ImageRef theirs = adopt_surface(cairo_image_surface_create_from_png(png.c_str()));
  ASSERT_TRUE(theirs);
  const testing::Rendered ours = testing::render_scene(scene, 420, 300);
  // When the variable names a directory, both pictures and the SVG are kept there for a look by
  // eye. The checks don't depend on it.
  if (const char* keep = std::getenv("KORVI_KEEP_RENDERS")) {
    cairo_surface_write_to_png(ours.surface.get(), (std::string(keep) + "/area_text_korvi.png").c_str());
    cairo_surface_write_to_png(theirs.get(), (std::string(keep) + "/area_text_rsvg.png").c_str());
    platform::write_file_atomically(std::filesystem::path(keep) / "area_text.svg", svg);
  }

  // Compared in both directions, because a glyph that is in just one picture shows up only in the
  // share taken from that picture.
  const double ours_matched = testing::matched_glyph_share(ours.surface.get(), theirs.get(), 0.5);
  const double theirs_matched = testing::matched_glyph_share(theirs.get(), ours.surface.get(), 0.5);
  const double iou = testing::coverage_iou(ours.surface.get(), theirs.get());
  std::cout << "glyphs matched: " << ours_matched << " of ours, " << theirs_matched << " of theirs; coverage IoU " << iou
            << "\n";
  EXPECT_GT(ours_matched, 0.97);
  EXPECT_GT(theirs_matched, 0.97);
  EXPECT_GT(iou, 0.95);
  // The frames' content boxes (the second one inset by 6), and the wrapped rectangle.
  const std::vector<Box> frames{{10, 10, 200, 290}, {226, 16, 404, 284}};
  // The rectangle covers 60 to 130 by 90 to 140. Since holds() also accepts a pixel that merely
  // touches the edge, the box is drawn in by 1 on each side and then matches exactly the pixels 60
  // to 129 by 90 to 139.
  const Box keep_out{61, 91, 129, 139};
  EXPECT_EQ(stray_ink(ours.surface.get(), frames, keep_out), 0);
  EXPECT_EQ(stray_ink(theirs.get(), frames, keep_out), 0);
}

// Ink pixels inside the box.
int ink_inside(cairo_surface_t* s, const Box& box) {
  cairo_surface_flush(s);
  int count = 0;
  for (int y = 0; y < cairo_image_surface_get_height(s); ++y) {
    for (int x = 0; x < cairo_image_surface_get_width(s); ++x) {
      // The same threshold as in stray_ink(), so both functions agree on what counts as ink.
      if (testing::ink_alpha(s, x, y) > 64 && box.holds(x, y)) ++count;
    }
  }
  return count;
}

// Threads one long story through three frames, then makes the middle one flow around a rectangle.
// First the stored texts are checked against the visible lines, then the picture against each
// installed program.
TEST(AreaTextPeer, threaded_and_wrapped_frames_draw_as_rsvg_and_inkscape_draw_them) {
  KORVI_REQUIRE_FONTS(testing::kDejaVuSans);
  Scene scene(parse_svg(R"(<svg xmlns="http://www.w3.org/2000/svg" width="640" height="300">
  <rect id="keep-out" x="250" y="100" width="80" height="60" fill="none"/>
  <text id="one" x="10" y="10" font-family="DejaVu Sans" font-size="13" data-wexo-area="190,280"/>
  <text id="two" x="220" y="10" font-family="DejaVu Sans" font-size="13" data-wexo-area="190,280"/>
  <text id="three" x="430" y="10" font-family="DejaVu Sans" font-size="13" data-wexo-area="190,280"
        data-wexo-align="jl"/>
</svg>)"));
  // Ids are kept across the edits below, and the nodes are looked up again afterwards, since
  // editing rewrites the frames' children.
  const std::uint64_t one = testing::by_element_id(scene.root, "one")->id;
  const std::uint64_t two = testing::by_element_id(scene.root, "two")->id;
  const std::uint64_t three = testing::by_element_id(scene.root, "three")->id;
  const AreaMeasureFn measure = area_measure(testing::shared_engine());
  {
    TextEditor ed(scene, one);
    ed.area_measure = measure;
    // Three copies of the story, far more than one frame holds, so the thread has something to
    // hand on.
    ed.insert_text(std::string(kStory) + " " + kStory + "\n" + kStory);
    ed.flush();
    ASSERT_TRUE(thread_create(ed, {one, two, three}));
  }
  {
    TextEditor ed(scene, two);
    ed.area_measure = measure;
    // The rectangle lies in the middle frame. Less text fits there now, so the start of the third
    // frame has to move as well, which the comparison of the tails below would notice.
    ASSERT_TRUE(text_wrap_make(ed, {testing::by_element_id(scene.root, "keep-out")->id}));
  }
  // Each frame stores the story from its first character, and its lines show
  // exactly the part before the next frame's.
  const auto letters = [](const std::string& text) {
    std::string out;
    for (char c : text) {
      if (c != ' ' && c != '\n') out += c;
    }
    return out;
  };
  const std::vector<std::string> ids{"one", "two", "three"};
  std::vector<std::string> tails;
  std::vector<std::string> shown;
  for (const std::string& id : ids) {
    const Node* frame = testing::by_element_id(scene.root, id);
    ASSERT_GT(frame->children.size(), 5u) << id;
    // The stored story is an attribute value with character references, which must be decoded
    // before its length and ending mean anything.
    tails.push_back(decode_char_refs(frame->attr("data-wexo-text")));
    std::string lines;
    gather_story(*frame, lines);
    shown.push_back(letters(lines));
  }
  EXPECT_EQ(tails[0], std::string(kStory) + " " + kStory + "\n" + kStory);
  for (std::size_t i = 0; i + 1 < ids.size(); ++i) {
    // Asserted, not just expected: the subtraction below is unsigned and would wrap round if the
    // next tail were the longer one.
    ASSERT_TRUE(tails[i].ends_with(tails[i + 1])) << ids[i + 1];
    ASSERT_LT(tails[i + 1].size(), tails[i].size()) << ids[i + 1];
    // The difference of two tails is what a frame shows. If one has 900 bytes and the next 500,
    // the first 400 belong to this frame.
    EXPECT_EQ(shown[i], letters(tails[i].substr(0, tails[i].size() - tails[i + 1].size()))) << ids[i];
  }
  // The last frame has no successor to compare with and may leave text over, so its lines need
  // only be the beginning of its tail.
  EXPECT_TRUE(letters(tails.back()).starts_with(shown.back()));

  korvi::testing::TempDir dir;
  const std::filesystem::path file = dir / "thread.svg";
  ASSERT_TRUE(platform::write_file_atomically(file, scene.to_xml()));
  const testing::Rendered ours = testing::render_scene(scene, 640, 300);
  const std::vector<Box> frames{{10, 10, 200, 290}, {220, 10, 410, 290}, {430, 10, 620, 290}};
  const Box keep_out{251, 101, 329, 159};
  EXPECT_EQ(stray_ink(ours.surface.get(), frames, keep_out), 0);
  // A blank frame would pass the stray ink check, so each frame must also hold a fair amount of
  // ink.
  for (const Box& frame : frames) EXPECT_GT(ink_inside(ours.surface.get(), frame), 2000);

  struct Peer {
    const char* program;
    std::vector<std::string> argv;
  };
  const std::filesystem::path rsvg_png = dir / "rsvg.png";
  const std::filesystem::path inkscape_png = dir / "inkscape.png";
  // Inkscape is given the SVG's own width so that pixels line up one to one, and a transparent
  // background so that the page itself isn't taken for ink.
  const Peer peers[] = {
      {"rsvg-convert", {"rsvg-convert", "-o", rsvg_png.string(), file.string()}},
      {"inkscape",
       {"inkscape", "--export-type=png", "--export-filename=" + inkscape_png.string(), "--export-width=640",
        "--export-background-opacity=0", file.string()}},
  };
  for (const Peer& peer : peers) {
    // A missing program is passed over with a message, so the checks above and the other program
    // still count.
    if (!korvi::testing::program_on_path(peer.program)) {
      std::cout << peer.program << " is not installed: skipped\n";
      continue;
    }
    const std::filesystem::path& png = peer.argv[0] == "rsvg-convert" ? rsvg_png : inkscape_png;
    // HOME points to the temporary directory, which keeps the user's own settings there from
    // changing the picture.
    ASSERT_TRUE(korvi::testing::run_program(peer.argv, {"HOME=" + dir.path().string(), "PATH=/usr/bin:/bin"}))
        << peer.program;
    ImageRef theirs = adopt_surface(cairo_image_surface_create_from_png(png.c_str()));
    ASSERT_TRUE(theirs) << peer.program;
    if (const char* keep = std::getenv("KORVI_KEEP_RENDERS")) {
      cairo_surface_write_to_png(ours.surface.get(), (std::string(keep) + "/thread_korvi.png").c_str());
      cairo_surface_write_to_png(theirs.get(), (std::string(keep) + "/thread_" + peer.program + ".png").c_str());
    }
    const double ours_matched = testing::matched_glyph_share(ours.surface.get(), theirs.get(), 0.5);
    const double theirs_matched = testing::matched_glyph_share(theirs.get(), ours.surface.get(), 0.5);
    const double iou = testing::coverage_iou(ours.surface.get(), theirs.get());
    std::cout << peer.program << ": glyphs matched " << ours_matched << " of ours, " << theirs_matched
              << " of theirs; coverage IoU " << iou << "\n";
    EXPECT_GT(ours_matched, 0.97) << peer.program;
    EXPECT_GT(theirs_matched, 0.97) << peer.program;
    EXPECT_GT(iou, 0.95) << peer.program;
    // The other program's picture must meet the same frame limits as ours, so a shared mistake in
    // placing lines can't pass just because the two pictures agree.
    EXPECT_EQ(stray_ink(theirs.get(), frames, keep_out), 0) << peer.program;
    for (const Box& frame : frames) EXPECT_GT(ink_inside(theirs.get(), frame), 2000) << peer.program;
  }
}

}  // namespace
}  // namespace svgscene
