// The Text Pencil on its own (and the vector Eyedropper): a stroke takes the piece of the text that
// fits it, strokes drawn leftwards still read left to right, the next stroke
// goes on where the last stopped, and speed sizes letters within limits.
#include <gtest/gtest.h>

#include <cairo.h>

#include <cstdint>
#include <string>
#include <vector>

#include "SkiaBridge/canvas-tools/text_pencil_tool.h"
#include "SkiaBridge/canvas-tools/vector_eyedropper_tool.h"
#include "SkiaBridge/tests/canvas/canvas-tools/fake_tool_canvas.h"
#include "vector-engine/geometry/element_references.h"
#include "vector-engine/scene/scene.h"
#include "vector-engine/scene/svg_reader.h"
#include "vector-engine/text/text_engine.h"

namespace skiabridge {

namespace {

using testing::FakeToolCanvas;

// Keeps one settings object for the whole test, so the reading position a stroke leaves behind is
// there for the next stroke. Finished strokes are only collected in `commits`, in the order they
// were written, where the tests read them back.
class PencilCanvas : public FakeToolCanvas {
 public:
  TextPencilSettings* textPencilSettings() override { return &settings; }
  void textPencilStroke(const TextPencilCommit& commit) override { commits.push_back(commit); }
  svgscene::TextEngine* textEngine() override { return &engine; }

  TextPencilSettings settings;
  std::vector<TextPencilCommit> commits;
  svgscene::TextEngine engine;
};

// A straight drag from `from` to `to` in `steps` pieces, `seconds` apart.
void drag(TextPencilTool& tool, PencilCanvas& canvas, WexoPoint from, WexoPoint to, int steps = 20,
          double seconds = 0.01) {
  // A failed ASSERT here returns from drag alone; the calling test goes on and notices through its
  // own count of commits.
  ASSERT_TRUE(tool.pointerDown(FakeToolCanvas::at(from.x, from.y)));
  for (int i = 1; i <= steps; ++i) {
    // The clock moves on before each sample, so the points carry rising times. With the defaults a
    // drag 100 long takes 20 × 0.01 = 0.2 s, in pieces of 5.
    canvas.clock += seconds;
    const double t = static_cast<double>(i) / steps;
    tool.pointerDragged(FakeToolCanvas::at(from.x + (to.x - from.x) * t, from.y + (to.y - from.y) * t));
  }
  tool.pointerUp(FakeToolCanvas::at(to.x, to.y));
}

// Strings the runs together in order. Equal to the commit's text only if the runs neither skip nor
// repeat a letter.
std::string joined(const TextPencilCommit& commit) {
  std::string all;
  for (const std::string& run : commit.runTexts) all += run;
  return all;
}

TEST(TextPencilTool, strokes_write_consecutive_pieces_and_only_a_new_text_starts_again) {
  PencilCanvas canvas;
  // No letter can be measured without fonts, so their absence fails the test here instead of
  // skipping it.
  ASSERT_TRUE(canvas.engine.ready());
  canvas.settings.fontFamily = "DejaVu Sans";
  canvas.settings.fontSize = 20;
  canvas.settings.setText("The quick brown fox jumps over the lazy dog");
  TextPencilTool tool(canvas);
  drag(tool, canvas, {10, 100}, {110, 100});
  drag(tool, canvas, {10, 200}, {110, 200});
  ASSERT_EQ(canvas.commits.size(), 2u);
  const TextPencilCommit& first = canvas.commits[0];
  EXPECT_FALSE(first.pathData.empty());
  EXPECT_EQ(first.pathData[0], 'M');
  EXPECT_EQ(first.fontFamily, "DejaVu Sans");
  EXPECT_EQ(joined(first), first.text);
  const std::string text = canvas.settings.text;
  // rfind from position 0 can match only at the very start, which makes this a prefix test.
  ASSERT_EQ(text.rfind(first.text, 0), 0u) << first.text;
  ASSERT_LT(first.text.size(), text.size()) << "a stroke 100 long holds only part of the sentence";
  // Searching from the end of the first piece means a repeat of that piece is not accepted, while
  // a space dropped between the two strokes still is.
  EXPECT_NE(text.find(canvas.commits[1].text, first.text.size()), std::string::npos) << "the second goes on";
  EXPECT_NE(canvas.commits[1].text.substr(0, 3), first.text.substr(0, 3));

  const std::uint64_t cursor = canvas.settings.cursor;
  EXPECT_GT(cursor, 0u);
  canvas.settings.setText(text);
  EXPECT_EQ(canvas.settings.cursor, cursor) << "the same text keeps the place";
  canvas.settings.setText("Another text");
  EXPECT_EQ(canvas.settings.cursor, 0u);

  // The two strokes that follow have the same length, so starting from the same place must give
  // them the same letters.
  canvas.settings.autoAdvance = false;
  drag(tool, canvas, {10, 300}, {110, 300});
  drag(tool, canvas, {10, 400}, {110, 400});
  ASSERT_EQ(canvas.commits.size(), 4u);
  EXPECT_EQ(canvas.commits[2].text, canvas.commits[3].text) << "without auto-advance every stroke starts over";
}

TEST(TextPencilTool, nothing_is_written_without_text_length_or_fonts) {
  PencilCanvas canvas;
  TextPencilTool tool(canvas);
  // The helper asserts that the press is taken, so even with no text the tool accepts the drag;
  // only the commit is held back.
  drag(tool, canvas, {10, 10}, {110, 10});
  EXPECT_TRUE(canvas.commits.empty()) << "no text";
  canvas.settings.setText("abc");
  // Press and release at one point make a stroke of no length. It must write nothing and also
  // leave the cursor at 0, or letters would be lost from the text.
  ASSERT_TRUE(tool.pointerDown(FakeToolCanvas::at(5, 5)));
  tool.pointerUp(FakeToolCanvas::at(5, 5));
  EXPECT_TRUE(canvas.commits.empty()) << "one point";
  EXPECT_EQ(canvas.settings.cursor, 0u);
  EXPECT_FALSE(tool.sliceForLength(0, 1));
}

TEST(TextPencilTool, a_leftward_stroke_is_turned_round_and_an_upward_one_is_not) {
  // 100 wide and only a few units high, running right to left: the function reverses both vectors
  // in place. Each time becomes the last time minus itself, so 1, 1.5, 3 turns into 2, 1.5, 0 and,
  // reversed, 0, 1.5, 2.
  std::vector<WexoPoint> left = {{100, 10}, {60, 20}, {0, 12}};
  std::vector<double> times = {1, 1.5, 3};
  EXPECT_TRUE(text_pencil_reading_order(left, times));
  EXPECT_EQ(left, (std::vector<WexoPoint>{{0, 12}, {60, 20}, {100, 10}}));
  EXPECT_EQ(times, (std::vector<double>{0, 1.5, 2})) << "times measured back from the end still increase";

  // It runs left by 10 but up by 100, so it counts as upright and keeps its order. The empty time
  // list shows that times are optional.
  std::vector<WexoPoint> up = {{10, 100}, {5, 50}, {0, 0}};
  std::vector<double> none;
  EXPECT_FALSE(text_pencil_reading_order(up, none)) << "taller than wide";
  EXPECT_EQ(up.front().y, 100);
  std::vector<WexoPoint> right = {{0, 0}, {100, 5}};
  EXPECT_FALSE(text_pencil_reading_order(right, none));

  PencilCanvas canvas;
  canvas.settings.fontFamily = "DejaVu Sans";
  canvas.settings.setText("abcdefghijklmnopqrstuvwxyz");
  TextPencilTool tool(canvas);
  drag(tool, canvas, {200, 50}, {20, 50});
  ASSERT_EQ(canvas.commits.size(), 1u);
  EXPECT_EQ(canvas.commits[0].pathData.rfind("M20", 0), 0u) << canvas.commits[0].pathData;
}

TEST(TextPencilTool, speed_sizes_letters_between_the_limits) {
  TextPencilSettings settings;
  settings.sizeBySpeed = true;
  // Ten units a second in world space; at zoom 4 that is 40 on screen. The first point has no
  // earlier one to measure from, yet it gets a speed too.
  const std::vector<WexoPoint> points = {{0, 0}, {10, 0}, {20, 0}};
  const std::vector<double> times = {0, 1, 2};
  // Speeds are view points per second: the zoom multiplies the world distance.
  const svgscene::TextPencilOptions at_zoom = text_pencil_speed_profile(settings, points, times, 4);
  ASSERT_EQ(at_zoom.sample_speeds, (std::vector<double>{40, 40, 40}));
  // Positions stay in world units, 10 apart, although the speeds were multiplied by the zoom.
  EXPECT_EQ(at_zoom.sample_positions, (std::vector<double>{0, 10, 20}));
  // The reference speed is 400, where the scale is 1. A third of it already gives the lower limit
  // 0.6 and three times it the upper limit 2.5; beyond those points the scale stays flat.
  EXPECT_DOUBLE_EQ(svgscene::text_pencil_speed_scale(at_zoom, 400.0 / 3), 0.6);
  EXPECT_DOUBLE_EQ(svgscene::text_pencil_speed_scale(at_zoom, 30), 0.6);
  EXPECT_DOUBLE_EQ(svgscene::text_pencil_speed_scale(at_zoom, 1200), 2.5);
  EXPECT_DOUBLE_EQ(svgscene::text_pencil_speed_scale(at_zoom, 5000), 2.5);
  EXPECT_DOUBLE_EQ(svgscene::text_pencil_speed_scale(at_zoom, 400), 1);

  // Settings that contradict each other: the maximum 0.5 is raised to the minimum 0.8, and a
  // negative reference speed falls back to 400.
  settings.speedMinScale = 0.8;
  settings.speedMaxScale = 0.5;
  settings.speedRef = -1;
  const svgscene::TextPencilOptions clamped = text_pencil_speed_profile(settings, points, times, 1);
  EXPECT_EQ(clamped.min_scale, 0.8);
  EXPECT_EQ(clamped.max_scale, 0.8) << "a maximum below the minimum is the minimum";
  EXPECT_EQ(clamped.reference_speed, 400);

  // The last two points share a time, so their speed would be 10 divided by 0. The 10 measured
  // before it is used again.
  const std::vector<double> stalled = {0, 1, 1};
  EXPECT_EQ(text_pencil_speed_profile(settings, points, stalled, 1).sample_speeds,
            (std::vector<double>{10, 10, 10})) << "no time between points keeps the speed before";
  settings.sizeBySpeed = false;
  EXPECT_TRUE(text_pencil_speed_profile(settings, points, times, 1).sample_speeds.empty());

  settings.colorBySpeed = true;
  // A blank slow colour falls back to the fill with its spaces trimmed, while an empty fast colour
  // falls back to a fixed red.
  settings.slowColorHex = " ";
  settings.fastColorHex = "";
  settings.fillHex = " #336699 ";
  const svgscene::TextPencilOptions colours = text_pencil_speed_profile(settings, points, times, 1);
  EXPECT_EQ(colours.slow_colour, "#336699");
  EXPECT_EQ(colours.fast_colour, "#FF3B30");
}

TEST(TextPencilTool, colour_tokens_are_read_strictly) {
  // Three digits are doubled and six are taken as they are. Eight lose their last two, so the
  // result is opaque whatever alpha was written. Other lengths, a missing # or a digit that is not
  // hexadecimal give the fallback, here opaque black.
  struct Case {
    const char* token;
    std::uint32_t want;
  } cases[] = {
      {"#ff8800", 0xFFFF8800u}, {"#FF880012", 0xFFFF8800u}, {"#abc", 0xFFAABBCCu}, {"#ab", 0xFF000000u},
      {"ff8800", 0xFF000000u},  {"#ff88zz", 0xFF000000u},   {"#abcd", 0xFF000000u}, {"", 0xFF000000u},
  };
  for (const Case& c : cases) EXPECT_EQ(text_pencil_colour(c.token, 0xFF000000u), c.want) << c.token;
}

TEST(TextPencilTool, the_drag_previews_the_letters_along_the_pointer) {
  PencilCanvas canvas;
  canvas.settings.fontFamily = "DejaVu Sans";
  canvas.settings.fontSize = 30;
  canvas.settings.fillHex = "#ff0000";
  canvas.settings.setText("MMMMMMMM");
  TextPencilTool tool(canvas);
  ASSERT_TRUE(tool.pointerDown(FakeToolCanvas::at(10, 60)));
  // No release follows: the overlay shows a stroke that is still being drawn.
  tool.pointerDragged(FakeToolCanvas::at(190, 60));
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 200, 80);
  cairo_t* cr = cairo_create(surface);
  cairo_matrix_t camera;
  cairo_matrix_init_identity(&camera);
  tool.drawOverlay(cr, camera);
  // Cairo may hold back drawing, so it has to be flushed before the pixels are read directly.
  cairo_surface_flush(surface);
  int red = 0;
  // The rows end just short of the stroke at y = 60, where the letters stand.
  for (int y = 30; y < 58; ++y) {
    // Rows are found by the stride in bytes, which can be larger than width × 4.
    const auto* row = reinterpret_cast<const std::uint32_t*>(cairo_image_surface_get_data(surface) +
                                                             y * cairo_image_surface_get_stride(surface));
    // Only fully covered pixels equal pure red; blended edges are not counted.
    for (int x = 0; x < 200; ++x) red += row[x] == 0xFFFF0000u;
  }
  EXPECT_GT(red, 50) << "solid red letters above the line";
  cairo_destroy(cr);
  cairo_surface_destroy(surface);
  EXPECT_TRUE(tool.cancel());
  EXPECT_TRUE(canvas.commits.empty());
}

}  // namespace

}  // namespace skiabridge

namespace skiabridge {
namespace {

// The vector Eyedropper on its own: a press hands over the nid of the
// object under it, or empty canvas.

class DropperCanvas : public testing::FakeToolCanvas {
 public:
  DropperCanvas()
      : doc(svgscene::parse_svg("<svg xmlns='http://www.w3.org/2000/svg'><rect id='r' data-wexo-nid='7' "
                                  "width='10' height='10'/><rect id='bare' x='20' width='10' height='10'/></svg>")) {}
  svgscene::Scene* editScene() override { return &doc; }
  // Decides by x alone and answers with the scene's own id, not the nid: below 10 is the first
  // rectangle, below 30 the one without a nid, and further right 0 for nothing.
  std::uint64_t hitAt(WexoPoint world, bool, bool) const override {
    const char* id = world.x < 10 ? "r" : world.x < 30 ? "bare" : nullptr;
    return id ? svgscene::find_element_by_id(doc.root, id)->id : 0;
  }
  // An empty nid is written down as "(none)", so a reported background can be told from a press
  // that reports nothing.
  void eyedropperPicked(const std::optional<std::string>& nid) override { picks.push_back(nid.value_or("(none)")); }

  svgscene::Scene doc;
  std::vector<std::string> picks;
};

TEST(VectorEyedropperTool, a_press_picks_the_object_under_it_or_the_background) {
  DropperCanvas canvas;
  VectorEyedropperTool tool(canvas);
  EXPECT_TRUE(tool.pointerDown(FakeToolCanvas::at(5, 5)));
  EXPECT_TRUE(tool.pointerDown(FakeToolCanvas::at(50, 5)));
  // The press is taken but makes no callback, which is why three presses leave two picks.
  EXPECT_TRUE(tool.pointerDown(FakeToolCanvas::at(25, 5)));
  EXPECT_EQ(canvas.picks, (std::vector<std::string>{"7", "(none)"})) << "an object without a nid picks nothing";
  // The press is refused although editScene() would still return the document.
  canvas.scene = false;
  EXPECT_FALSE(tool.pointerDown(FakeToolCanvas::at(5, 5)));
}

}  // namespace
}  // namespace skiabridge
