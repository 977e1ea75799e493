// Files and swatches dragged onto the canvas: what a drag is, what it is
// answered, what the drop hands on, and the swatch target's highlight.
#include <gtest/gtest.h>

#include <memory>

#include "SkiaBridge/WexoSkiaModel.h"
#include "SkiaBridge/WexoSkiaView.h"
#include "SkiaBridge/tests/canvas_test_host.h"
#include "platform/main_queue.h"

namespace skiabridge {

namespace {

using Host = testing::CanvasTestHost;
using Op = CanvasDragOperation;

// Drives the canvas's drop target with synthetic drags and checks the operation offered, what
// reaches the drop callbacks and how often the canvas redraws. Accepted files go to onDropFiles;
// swatch text must pass onSwatchDragProbe and then goes to onDropSwatch with the nid of the object
// under the pointer. The tests share this document, so their drag points are chosen against its
// three rects, the last of which has no nid.
constexpr const char* kDoc =
    "<svg xmlns='http://www.w3.org/2000/svg' viewBox='0 0 200 100'>"
    "<g id='layer1' data-wexo-layer='1'><title>Layer 1</title>"
    "<rect data-wexo-nid='1' x='10' y='10' width='30' height='20' fill='#FF0000'/>"
    "<rect data-wexo-nid='2' x='60' y='10' width='30' height='20' fill='#00FF00'/>"
    "<rect x='110' y='10' width='30' height='20' fill='#0000FF'/></g></svg>";

struct DropCanvas {
  // Declared before the canvas, which is created with a pointer to it: members are built in this
  // order and destroyed in reverse.
  Host host;
  std::shared_ptr<WexoSkiaModel> model = std::make_shared<WexoSkiaModel>();
  std::shared_ptr<WexoSkiaView> canvas = WexoSkiaView::create(&host);
  std::vector<std::vector<std::filesystem::path>> fileDrops;
  std::vector<std::pair<std::string, std::string>> swatchDrops;
  std::vector<std::string> probes;
  DropCanvas() {
    model->loadMasterSVG(kDoc);
    canvas->setMasterModel(model);
    canvas->setFitZoom(1);
    // Runs the work queued by the setup, so that frames still pending do not disturb the counts a
    // test takes later. The limit of four rounds keeps work that posts itself again from looping
    // forever.
    for (int i = 0; i < 4 && platform::drain_main_queue() > 0; ++i) {
    }
    CanvasDropTarget& drops = canvas->drops();
    drops.onDropFiles = [this](const std::vector<std::filesystem::path>& files, WexoPoint) {
      fileDrops.push_back(files);
    };
    // Records the text before judging it, so refused text is logged too. The match is exact:
    // untrimmed text would fail here.
    drops.onSwatchDragProbe = [this](const std::string& text) {
      probes.push_back(text);
      return text == "Red" || text == "Green";
    };
    drops.onDropSwatch = [this](const std::string& swatch, const std::string& nid) {
      swatchDrops.emplace_back(swatch, nid);
    };
  }
};

}  // namespace

TEST(CanvasDrop, synthetic_drags_are_answered_and_dropped_as_the_table_says) {
  struct Case {
    const char* name;
    std::vector<std::string> urls;
    std::string text;
    bool filesCallback;
    // Also decides the expected result of the drop, which must succeed exactly when this is copy.
    Op answer;
    std::vector<std::filesystem::path> files;  // handed to onDropFiles
    // Empty means that onDropSwatch must not be called at all.
    std::string swatch;                        // handed to onDropSwatch
  };
  // In the mixed row, a.txt is left out while b.svg and the bare path /c.psd are kept, so one
  // refused file does not spoil the drag.
  const std::vector<Case> cases = {
      {"a file beats swatch text", {"file:///tmp/a.png"}, "Red", true, Op::copy, {"/tmp/a.png"}, ""},
      {"capital extension", {"file:///tmp/SCAN.TIF"}, "", true, Op::copy, {"/tmp/SCAN.TIF"}, ""},
      {"camera-raw name", {"file:///photos/IMG_1.CR2", "file:///photos/b.nef"}, "", true, Op::copy,
       {"/photos/IMG_1.CR2", "/photos/b.nef"}, ""},
      {"plain text file refused", {"file:///tmp/notes.txt"}, "", true, Op::none, {}, ""},
      {"only the accepted files, in order", {"file:///a.txt", "file:///b.svg", "/c.psd"}, "", true, Op::copy,
       {"/b.svg", "/c.psd"}, ""},
      {"escaped path and localhost", {"file://localhost/tmp/a%20b.jpg"}, "", true, Op::copy, {"/tmp/a b.jpg"}, ""},
      {"remote and other schemes refused", {"https://host/a.png", "file://host/a.png"}, "", true, Op::none, {}, ""},
      {"no file callback", {"file:///tmp/a.png"}, "", false, Op::none, {}, ""},
      {"trimmed swatch text", {}, "  Red \n", true, Op::copy, {}, "Red"},
      {"text the probe does not know", {}, "Blue", true, Op::none, {}, ""},
      {"blank text", {}, " \t\n", true, Op::none, {}, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DropCanvas f;
    if (!c.filesCallback) f.canvas->drops().onDropFiles = nullptr;
    // The point lies in the first rect (x 10 to 40, y 10 to 30), which is why an accepted swatch
    // is expected with nid "1".
    CanvasDrag drag{c.urls, c.text, {}, {25, 20}};
    EXPECT_EQ(f.canvas->drops().draggingEntered(drag), c.answer);
    EXPECT_EQ(f.canvas->drops().draggingUpdated(drag), c.answer);
    EXPECT_EQ(f.canvas->drops().performDragOperation(drag), c.answer == Op::copy);
    if (c.files.empty()) {
      EXPECT_TRUE(f.fileDrops.empty());
    } else {
      // ASSERT stops the test here, because indexing an empty vector on the next line would be
      // undefined.
      ASSERT_EQ(f.fileDrops.size(), 1u);
      EXPECT_EQ(f.fileDrops[0], c.files);
    }
    if (c.swatch.empty()) {
      EXPECT_TRUE(f.swatchDrops.empty());
    } else {
      ASSERT_EQ(f.swatchDrops.size(), 1u);
      EXPECT_EQ(f.swatchDrops[0], std::make_pair(c.swatch, std::string("1")));
      EXPECT_EQ(f.probes.front(), c.swatch) << "the probe sees the trimmed text";
    }
    EXPECT_FALSE(f.canvas->drops().swatchDropValid()) << "every way out of a drag clears the highlight";
  }
}

TEST(CanvasDrop, a_swatch_drag_redraws_once_per_object_crossed_and_clears_on_exit) {
  DropCanvas f;
  CanvasDropTarget& drops = f.canvas->drops();
  const int start = f.host.frames;
  CanvasDrag drag{{}, "Green", {}, {20, 15}};
  EXPECT_EQ(drops.draggingEntered(drag), Op::copy);
  EXPECT_TRUE(drops.swatchDropValid());
  const int onFirst = f.host.frames;
  // The main queue is not drained between the call and this count, so the redraw has to happen
  // inside draggingEntered.
  EXPECT_EQ(onFirst, start + 1);
  // Column 9 is just left of the first rect's edge at x = 10, so the colour read here comes from
  // the highlight and not from the rect's fill.
  const std::uint32_t highlighted = testing::frame_pixel(f.canvas->presentedFrame(), 9, 20);
  EXPECT_EQ(highlighted, 0xFF4F80FFu) << "the highlight frames the object";
  // All three points stay within the first rect's 10 to 40 span.
  for (double x : {22.0, 30.0, 38.0}) {
    drag.at = {x, 20};
    EXPECT_EQ(drops.draggingUpdated(drag), Op::copy);
  }
  EXPECT_EQ(f.host.frames, onFirst) << "moving across one object does not redraw";
  drag.at = {70, 20};
  EXPECT_EQ(drops.draggingUpdated(drag), Op::copy);
  EXPECT_EQ(f.host.frames, onFirst + 1) << "crossing onto another object redraws once";
  drag.at = {120, 20};
  EXPECT_EQ(drops.draggingUpdated(drag), Op::none) << "an object without a nid is no target";
  EXPECT_FALSE(drops.swatchDropValid());
  // Back onto the second rect, so that a highlight is showing again and the exit has something to
  // clear.
  drag.at = {75, 20};
  drops.draggingUpdated(drag);
  const int before = f.host.frames;
  drops.draggingExited();
  EXPECT_FALSE(drops.swatchDropValid());
  EXPECT_EQ(f.host.frames, before + 1);
  // The exit already cleared the highlight, so the end of the drag must not cost a second frame.
  drops.draggingEnded();
  EXPECT_EQ(f.host.frames, before + 1) << "nothing shown, nothing redrawn";
}

TEST(CanvasDrop, a_swatch_is_dropped_only_on_an_object_with_a_nid_of_a_shown_master) {
  DropCanvas f;
  CanvasDropTarget& drops = f.canvas->drops();
  // No draggingEntered comes first: the drop has to find its target from its own point, here the
  // second rect (x 60 to 90).
  EXPECT_TRUE(drops.performDragOperation({{}, "Red", {}, {70, 20}}));
  EXPECT_FALSE(drops.performDragOperation({{}, "Red", {}, {180, 80}})) << "empty canvas";
  EXPECT_FALSE(drops.performDragOperation({{}, "", {"Red"}, {120, 20}})) << "no nid";
  ASSERT_EQ(f.swatchDrops.size(), 1u);
  EXPECT_EQ(f.swatchDrops[0], std::make_pair(std::string("Red"), std::string("2")));
  drops.onSwatchDragProbe = nullptr;
  EXPECT_EQ(drops.draggingUpdated({{}, "Red", {}, {70, 20}}), Op::none) << "no probe, no swatch drag";
  // Accepts any text, so the refusal below can only come from the missing master.
  drops.onSwatchDragProbe = [](const std::string&) { return true; };
  f.canvas->setMasterModel(nullptr);
  // Loads the same drawing without a model, so the rect with nid 1 is still in the document under
  // (25, 20).
  f.canvas->loadSVGString(kDoc);
  EXPECT_FALSE(drops.performDragOperation({{}, "Red", {}, {25, 20}})) << "a canvas without a master takes no swatch";
}

}  // namespace skiabridge
