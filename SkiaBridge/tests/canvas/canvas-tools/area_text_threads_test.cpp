// Text wraps and threads on a canvas's master selection: the caps that
// enable the Type menu's rows, and each command one undo step.
#include "SkiaBridge/canvas-tools/area_text_threads.h"
#include "SkiaBridge/canvas-tools/area_thread_ports.h"
#include "SkiaBridge/canvas-tools/select_tool.h"
#include "SkiaBridge/canvas-tools/text_tool.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "SkiaBridge/WexoSkiaModel.h"
#include "SkiaBridge/WexoSkiaView.h"
#include "SkiaBridge/tests/canvas_test_host.h"
#include "platform/main_queue.h"
#include "vector-engine/geometry/element_references.h"
#include "vector-engine/scene/scene.h"

namespace skiabridge {

namespace {

// Each element plays one part. Frame a is a 150 by 60 box from (10,20) to (160,80) whose long text
// overflows; b is the same size from (200,20) to (350,80), and its one word fits. The rect r
// overlaps the top of a and serves as the wrap object, p is text without an area, and the two
// groups share the id d1 to test a lookup of a duplicate. The click points further down are worked
// out from these boxes, so moving a frame means moving those points too.
constexpr const char* kFrames =
    "<svg xmlns='http://www.w3.org/2000/svg' viewBox='0 0 400 300'><g id='L1'><title>Art</title>"
    "<text id='a' x='10' y='20' font-family='DejaVu Sans' font-size='14' data-wexo-area='150,60' "
    "data-wexo-text='one two three four five six seven eight nine ten eleven twelve thirteen fourteen fifteen sixteen seventeen eighteen nineteen twenty'><tspan x='10' y='34'>one</tspan></text>"
    "<text id='b' x='200' y='20' font-family='DejaVu Sans' font-size='14' data-wexo-area='150,60' "
    "data-wexo-text='eleven'><tspan x='200' y='34'>eleven</tspan></text>"
    "<rect id='r' x='40' y='10' width='30' height='30'/>"
    "<text id='p' x='10' y='200'>point</text>"
    "<g id='d1'/><g id='d1'/>"
    "</g></svg>";

// Members are destroyed in reverse order, so the fixture lets go of the view before the model and
// the host it was created with. The destructor body runs earlier still and detaches the model
// while both are alive.
struct FlowCanvas {
  testing::CanvasTestHost host;
  WexoSkiaModel model;
  std::shared_ptr<WexoSkiaView> view = WexoSkiaView::create(&host);
  int commits = 0;

  // The commit callback captures this, so a fixture has to stay where it was built. With master
  // false the SVG is still loaded, but the view never hears of the model. The main queue is
  // drained before the select tool is chosen, so that work queued by the setup doesn't run in the
  // middle of a test.
  explicit FlowCanvas(bool master = true) {
    model.loadMasterSVG(kFrames);
    view->onMasterCommit = [this] { ++commits; };
    model.masterSeedUnmarkedNids();
    if (master) view->setMasterModel(&model);
    view->setFitZoom(1);
    platform::drain_main_queue();
    view->setActiveTool("select");
  }
  // Turns a world point into the view points that pointer events take: the camera matrix yields
  // device pixels, and dividing by the backing scale undoes the display's density. With a backing
  // scale of 2 and a camera that only scales by 2, world x 160 becomes 320 pixels and then 160
  // view points.
  WexoPoint at(double x, double y) const {
    const cairo_matrix_t m = view->cameraMatrix();
    const double s = view->backingScale();
    return {(m.xx * x + m.xy * y + m.x0) / s, (m.yx * x + m.yy * y + m.y0) / s};
  }
  // Press and release land on the same spot, and the queue is drained so that whatever the click
  // posted has run before the caller checks the result.
  void click(double x, double y) {
    view->pointerDown(at(x, y), false, false, false, 1);
    view->pointerUp(at(x, y));
    platform::drain_main_queue();
  }
  // Relies on the select tool, which the constructor makes active; the type tools' test reads its
  // ports from TextTool instead.
  AreaThreadPorts& ports() { return view->toolAs<SelectTool>()->threadPorts(); }
  ~FlowCanvas() { view->setMasterModel(nullptr); }
  // An element that isn't found gives 0, the same value the hit tests below return for a miss.
  std::uint64_t id(const char* element) {
    const svgscene::Node* n = svgscene::find_element_by_id(model.masterScene()->root, element);
    return n ? n->id : 0;
  }
  void select(std::initializer_list<const char*> elements) {
    std::vector<std::uint64_t> ids;
    for (const char* e : elements) ids.push_back(id(e));
    view->selectionHost().setSelectedIds(ids, false);
  }
  // An absent element reads as "<missing>", so a check for an empty string, as after a release,
  // passes only when the element is still there.
  std::string attr(const char* element, const char* name) {
    const svgscene::Node* n = svgscene::find_element_by_id(model.masterScene()->root, element);
    return n ? n->attr(name) : "<missing>";
  }
};

// Both helpers build whole JSON objects, so a comparison also fails on a missing or an extra key,
// not just on a wrong value.
nlohmann::json caps(int a, int b) { return {{"make", a}, {"release", b}}; }
nlohmann::json thread(int a, int b, int c) { return {{"create", a}, {"release", b}, {"remove", c}}; }

TEST(AreaTextThreads, caps_follow_the_selection_and_are_all_off_without_a_master) {
  {
    // The model behind this view holds the same frames, so the zeros come from the view having no
    // master and not from an empty document.
    FlowCanvas none(false);
    AreaTextThreads threads(*none.view);
    EXPECT_EQ(threads.textWrapCaps(), caps(0, 0));
    EXPECT_EQ(threads.textThreadCaps(), thread(0, 0, 0));
    EXPECT_FALSE(threads.textThreadCreate());
  }
  FlowCanvas c;
  AreaTextThreads threads(*c.view);
  // A wrap needs area text with an object, and a thread needs area frames alone: a with r offers
  // only the wrap, a with b only the thread, and all three together offer neither. Point text p
  // counts as neither object nor frame. The initializer lists stay valid as long as the array
  // does, because aggregate initialisation extends the life of their backing storage.
  struct Case {
    std::initializer_list<const char*> selected;
    nlohmann::json wrap;
    nlohmann::json thread;
  } cases[] = {
      {{"a"}, caps(0, 0), thread(0, 0, 0)},
      {{"a", "r"}, caps(1, 0), thread(0, 0, 0)},
      {{"a", "p"}, caps(0, 0), thread(0, 0, 0)},
      {{"a", "b"}, caps(0, 0), thread(1, 0, 0)},
      {{"a", "r", "b"}, caps(0, 0), thread(0, 0, 0)},
  };
  for (const Case& k : cases) {
    c.select(k.selected);
    // A failure names the first selected element and how many others went with it, such as "a +1".
    EXPECT_EQ(threads.textWrapCaps(), k.wrap) << *k.selected.begin() << " +" << k.selected.size() - 1;
    EXPECT_EQ(threads.textThreadCaps(), k.thread) << *k.selected.begin() << " +" << k.selected.size() - 1;
  }
  c.select({"a"});
  EXPECT_FALSE(threads.textWrapMake()) << "only the text selected";
  // Two groups carry this id, and the command has to settle on the same one as the scene's own
  // lookup.
  EXPECT_EQ(threads.findMasterElementById("d1"), c.id("d1"));
  EXPECT_EQ(threads.findMasterElementById(""), 0u);
}

TEST(AreaTextThreads, threads_are_made_released_and_removed_one_step_each) {
  FlowCanvas c;
  AreaTextThreads threads(*c.view);
  c.select({"a", "b"});
  // The link is stored on the earlier frame as the id of the one after it, so a names b and the
  // checks below read only a.
  ASSERT_TRUE(threads.textThreadCreate());
  EXPECT_EQ(c.model.undoLabel(), "Create Threaded Text");
  EXPECT_EQ(c.attr("a", "data-wexo-thread-next"), "b");
  EXPECT_EQ(c.commits, 1);
  c.select({"a"});
  EXPECT_EQ(threads.textThreadCaps(), thread(0, 1, 1)) << "one threaded frame: release and remove together";
  c.select({"a", "b"});
  // The two frames are already linked, so there is nothing to create, and release and remove are
  // offered for a single frame only.
  EXPECT_EQ(threads.textThreadCaps(), thread(0, 0, 0));
  // Removing b clears the link on a, since no frame follows b for a to lead to instead.
  c.select({"b"});
  ASSERT_TRUE(threads.textThreadRemove());
  EXPECT_EQ(c.model.undoLabel(), "Remove Threading");
  EXPECT_EQ(c.attr("a", "data-wexo-thread-next"), "");
  // One undo brings the link back, which also gives the release below a thread to work on.
  ASSERT_TRUE(c.model.undo());
  EXPECT_EQ(c.attr("a", "data-wexo-thread-next"), "b");
  c.select({"a"});
  ASSERT_TRUE(threads.textThreadRelease());
  EXPECT_EQ(c.model.undoLabel(), "Release Threaded Text");
  EXPECT_EQ(c.attr("a", "data-wexo-thread-next"), "");
}

TEST(AreaTextThreads, a_wrap_is_made_and_released_whole_from_its_text_and_an_object) {
  FlowCanvas c;
  AreaTextThreads threads(*c.view);
  c.select({"a", "r"});
  ASSERT_TRUE(threads.textWrapMake());
  EXPECT_EQ(c.model.undoLabel(), "Make Text Wrap");
  // A wrap is recorded at both ends: the text lists its objects and the object carries a mark of
  // its own. The release has to clear both, or one end would still point at a wrap that is gone.
  EXPECT_EQ(c.attr("a", "data-wexo-wrap-targets"), "r");
  EXPECT_FALSE(c.attr("r", "data-wexo-wrap-text").empty());
  EXPECT_EQ(threads.textWrapCaps(), caps(1, 1));
  ASSERT_TRUE(threads.textWrapRelease());
  EXPECT_EQ(c.model.undoLabel(), "Release Text Wrap");
  EXPECT_EQ(c.attr("a", "data-wexo-wrap-targets"), "");
  EXPECT_EQ(c.attr("r", "data-wexo-wrap-text"), "");
}

TEST(AreaThreadPorts, selected_frames_show_ports_and_the_overflow_square_threads_into_a_new_frame) {
  FlowCanvas c;
  c.select({"b"});
  EXPECT_TRUE(c.ports().ports().empty()) << "a frame whose text fits and leads nowhere has no chrome";
  c.select({"a"});
  ASSERT_EQ(c.ports().ports().size(), 1u);
  EXPECT_EQ(c.ports().ports()[0], (WexoAreaPort{c.id("a"), false, false, true}));
  EXPECT_EQ(c.ports().areaBoxAtWorld({20, 30}), c.id("a"));
  // World x 190 falls in the gap between the right edge of a at 160 and the left edge of b at 200.
  EXPECT_EQ(c.ports().areaBoxAtWorld({190, 30}), 0u);

  // The red square at the frame's bottom right arms loading; a click on
  // empty canvas makes a frame of the source's size there.
  const std::size_t steps = c.model.undoStackLabels().size();
  // The frame's bottom right corner is (10 + 150, 20 + 60), which is (160, 80).
  c.click(160, 80);
  EXPECT_TRUE(c.ports().armed());
  EXPECT_EQ(c.view->toolAs<SelectTool>()->cursor(), "text-in-rect") << "loading makes a frame";
  c.click(50, 150);
  EXPECT_FALSE(c.ports().armed());
  // The count was taken before the arming click, so one extra step shows that arming adds nothing
  // to the undo stack and that making and linking the frame go in together.
  ASSERT_EQ(c.model.undoStackLabels().size(), steps + 1);
  EXPECT_EQ(c.model.undoLabel(), "Link New Threaded Text");
  const std::string next = c.attr("a", "data-wexo-thread-next");
  ASSERT_FALSE(next.empty());
  const svgscene::Node* made = svgscene::find_element_by_id(c.model.masterScene()->root, next);
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(made->attr("data-wexo-area"), "150,60");
  EXPECT_EQ(made->attr("x"), "50");

  c.select({"a"});
  ASSERT_EQ(c.ports().ports().size(), 1u);
  EXPECT_TRUE(c.ports().ports()[0].hasNext);
  EXPECT_FALSE(c.ports().ports()[0].hasPrev);
  EXPECT_EQ(c.ports().outPortHitAtView(c.at(160, 80)), 0u) << "a threaded frame's out port starts nothing";
}

TEST(AreaThreadPorts, a_click_on_another_frame_links_it_and_the_source_itself_starts_a_drag) {
  FlowCanvas c;
  c.select({"a"});
  c.click(160, 80);
  ASSERT_TRUE(c.ports().armed());
  // The point (20,30) lies inside a, the frame being threaded from. The press and release are sent
  // apart, without click(), so the drag can be seen between them.
  c.view->pointerDown(c.at(20, 30), false, false, false, 1);
  EXPECT_TRUE(c.ports().dragging()) << "the source itself is no target";
  c.view->pointerUp(c.at(20, 30));
  platform::drain_main_queue();
  EXPECT_FALSE(c.ports().armed());
  EXPECT_EQ(c.model.undoLabel(), "Link New Threaded Text") << "the click on the source made a new frame";
  // Takes the new link away again, because the out port of a frame that already leads somewhere
  // can't be armed.
  ASSERT_TRUE(c.model.undo());

  c.select({"a"});
  c.click(160, 80);
  // This point is inside b, so the existing frame is linked and the undo label lacks the "New" of
  // the click on empty canvas.
  c.click(250, 30);
  EXPECT_EQ(c.model.undoLabel(), "Link Threaded Text");
  EXPECT_FALSE(c.attr("a", "data-wexo-thread-next").empty());
}

// Painted device pixels of the ports drawn over an empty picture.
int painted(AreaThreadPorts& ports, const cairo_matrix_t& camera, std::uint64_t editing) {
  // A new image surface starts fully transparent, so any pixel whose alpha isn't zero was put
  // there by the ports.
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 1200, 900);
  cairo_t* cr = cairo_create(surface);
  ports.draw(cr, camera, editing);
  cairo_destroy(cr);
  // Cairo may hold back drawing, so the surface is flushed before its bytes are read directly. In
  // ARGB32 on a little-endian machine the alpha is the fourth byte of a pixel, hence the + 3 in
  // the loop.
  cairo_surface_flush(surface);
  const unsigned char* data = cairo_image_surface_get_data(surface);
  const int stride = cairo_image_surface_get_stride(surface);
  int count = 0;
  for (int y = 0; y < 900; ++y)
    for (int x = 0; x < 1200; ++x) count += data[y * stride + x * 4 + 3] != 0 ? 1 : 0;
  cairo_surface_destroy(surface);
  return count;
}

TEST(AreaThreadPorts, the_type_tools_show_the_ports_of_frames_other_than_the_edited_one) {
  for (const char* tool : {"text", "textparagraph"}) {
    SCOPED_TRACE(tool);
    FlowCanvas c;
    c.view->setActiveTool(tool);
    c.select({"a"});
    auto* text = c.view->toolAs<TextTool>();
    ASSERT_NE(text, nullptr);
    ASSERT_EQ(text->threadPorts().ports().size(), 1u);
    EXPECT_GT(painted(text->threadPorts(), c.view->cameraMatrix(), 0), 0) << "the red square";
    // With a as the only port in the list, naming it as the edited frame has to leave the picture
    // blank; the 0 passed above stands for no edited frame.
    EXPECT_EQ(painted(text->threadPorts(), c.view->cameraMatrix(), c.id("a")), 0) << "the edited frame draws its own";
  }
}

}  // namespace

}  // namespace skiabridge
