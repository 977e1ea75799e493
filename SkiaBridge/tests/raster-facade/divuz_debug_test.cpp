// The raster debug class: showing decoded images on canvases, the trace file
// and the PNG dump of the next frame.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "SkiaBridge/WexoDivuzDebug.h"
#include "SkiaBridge/WexoSkiaView.h"
#include "platform/atomic_file.h"
#include "platform/log.h"
#include "platform/main_queue.h"
#include "raster-engine/document/divuz_document.h"
#include "raster-engine/document/pixel_layer.h"
#include "raster-formats/encode/png_encoder.h"
#include "raster-formats/import/import_dispatcher.h"
#include "testing/temp_dir.h"
#include "vector-engine/render/cairo_objects.h"

namespace skiabridge {

namespace {

class FakeHost : public WexoSkiaViewHost {
 public:
  // 120 x 80 points at a backing scale of 1 make a frame of 120 x 80 pixels, which the dump and
  // zoom tests count on. The host also reports itself as visible and in a window.
  double hostBoundsWidth() const override { return 120; }
  double hostBoundsHeight() const override { return 80; }
  double hostWindowBackingScale() const override { return 1; }
  bool hostIsInWindow() const override { return true; }
  bool hostWindowIsVisible() const override { return true; }
  void hostShowFrame() override { ++frames; }
  int frames = 0;
};

// The log sink is a plain function and cannot carry state, so the lines it collects live in this
// static. They outlast a test, and whoever captures has to clear them first.
std::vector<std::string>& captured_lines() {
  static std::vector<std::string> lines;
  return lines;
}

void capture(platform::LogLevel, std::string_view line) { captured_lines().emplace_back(line); }

std::string read_text(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// The trace folder is taken once per process: every test of this file
// shares one.
const korvi::testing::TempDir& trace_dir() {
  // The object is never deleted, so its destructor cannot take the folder away at exit while the
  // debug class still refers to it.
  static korvi::testing::TempDir* dir = new korvi::testing::TempDir();
  return *dir;
}

class DivuzDebugTest : public ::testing::Test {
 protected:
  void SetUp() override {
    WexoDivuzDebug::setTraceFolder(trace_dir() / "logs");
    // The debug class keeps its binding in static state that outlives a test, so it is released
    // here as well as in TearDown.
    WexoDivuzDebug::unbindFromView(nullptr);
    canvas_ = WexoSkiaView::create(&host_);
    image_ = write_png(dir_ / "small.png", 6, 4);
  }
  void TearDown() override {
    WexoDivuzDebug::unbindFromView(nullptr);
    // Work still queued by the test runs now, while host_ and canvas_ exist; left in the queue, it
    // would run in a later test.
    platform::drain_main_queue();
  }

  std::string write_png(const std::filesystem::path& path, int width, int height) {
    std::vector<std::uint8_t> rgba(static_cast<std::size_t>(width * height * 4));
    // Every fourth byte is an opaque alpha; the others follow i * 7 modulo 256, so neighbouring
    // pixels differ.
    for (std::size_t i = 0; i < rgba.size(); ++i) rgba[i] = static_cast<std::uint8_t>(i % 4 == 3 ? 255 : i * 7);
    std::vector<std::uint8_t> png;
    EXPECT_TRUE(photodoc::encode_png(rgba.data(), height, width, 4, std::uint64_t(width) * 4, {}, &png));
    EXPECT_TRUE(platform::write_file_atomically(path, std::string_view(reinterpret_cast<const char*>(png.data()), png.size())));
    return path.string();
  }

  korvi::testing::TempDir dir_;
  // The canvas is given this host's address. Members are destroyed in reverse order, so the
  // fixture lets go of the canvas before the host disappears.
  FakeHost host_;
  std::shared_ptr<WexoSkiaView> canvas_;
  std::string image_;
};

TEST_F(DivuzDebugTest, showing_twice_on_one_canvas_binds_the_new_document) {
  ASSERT_TRUE(WexoDivuzDebug::showImageAtPath(image_, canvas_));
  photodoc::DivuzDocument* first = canvas_->divuzDocument();
  ASSERT_NE(first, nullptr);
  std::string wide = write_png(dir_ / "wide.png", 9, 2);
  ASSERT_TRUE(WexoDivuzDebug::showImageAtPath(wide, canvas_));
  ASSERT_NE(canvas_->divuzDocument(), nullptr);
  // The new document is recognised by its width of 9 and not by its address, since a freed
  // document's address may be used again.
  EXPECT_EQ(canvas_->divuzDocument()->width, 9);
  EXPECT_EQ(WexoDivuzDebug::boundDocumentDescription(), "RGB 9×2 px, 1 layer");
}

TEST_F(DivuzDebugTest, showing_on_a_second_canvas_unbinds_the_first) {
  FakeHost other_host;
  auto other = WexoSkiaView::create(&other_host);
  ASSERT_TRUE(WexoDivuzDebug::showImageAtPath(image_, canvas_));
  ASSERT_TRUE(WexoDivuzDebug::showImageAtPath(image_, other));
  EXPECT_EQ(canvas_->divuzDocument(), nullptr);
  EXPECT_NE(other->divuzDocument(), nullptr);

  // A canvas that is not the remembered one leaves the document alive.
  WexoDivuzDebug::unbindFromView(canvas_);
  EXPECT_TRUE(WexoDivuzDebug::boundDocumentDescription().has_value());
  EXPECT_NE(other->divuzDocument(), nullptr);
  // Unbinding through the canvas that is remembered does release the document. It also happens
  // before other and its host, both local to this test, go out of scope.
  WexoDivuzDebug::unbindFromView(other);
  EXPECT_FALSE(WexoDivuzDebug::boundDocumentDescription().has_value());
  EXPECT_EQ(other->divuzDocument(), nullptr);
}

TEST_F(DivuzDebugTest, refusals_name_their_reason_and_keep_the_bound_document) {
  ASSERT_TRUE(WexoDivuzDebug::showImageAtPath(image_, canvas_));
  photodoc::DivuzDocument* bound = canvas_->divuzDocument();
  std::string error;
  EXPECT_FALSE(WexoDivuzDebug::showImageAtPath("", canvas_, &error));
  EXPECT_EQ(error, "no path / no canvas");
  EXPECT_FALSE(WexoDivuzDebug::showImageAtPath(image_, nullptr, &error));
  EXPECT_EQ(error, "no path / no canvas");

  const std::filesystem::path junk = dir_ / "junk.png";
  ASSERT_TRUE(platform::write_file_atomically(junk, "not an image at all"));
  EXPECT_FALSE(WexoDivuzDebug::showImageAtPath(junk.string(), canvas_, &error));
  EXPECT_FALSE(error.empty());
  // The pointer is unchanged, so a failed decode must happen before the old document is let go.
  EXPECT_EQ(canvas_->divuzDocument(), bound);
  // The trace has to carry the same path and the same error text that the caller received.
  EXPECT_NE(read_text(WexoDivuzDebug::traceFilePath()).find("decode FAILED " + junk.string() + ": " + error),
            std::string::npos);
}

TEST_F(DivuzDebugTest, trace_file_is_private_and_gets_whole_lines) {
  WexoDivuzDebug::trace("first line");
  WexoDivuzDebug::trace("second line");
  const std::filesystem::path path = WexoDivuzDebug::traceFilePath();
  EXPECT_EQ(path.parent_path(), trace_dir() / "logs");
  struct stat folder {};
  ASSERT_EQ(::stat(path.parent_path().c_str(), &folder), 0);
  // The mask drops the file type bits from st_mode; what remains must give access to the owner
  // alone.
  EXPECT_EQ(folder.st_mode & 0777, 0700u);
  // The file is shared with the other tests and may hold earlier lines, so the two are searched
  // for as one run instead of comparing the whole text.
  EXPECT_NE(read_text(path).find("first line\nsecond line\n"), std::string::npos);
}

TEST_F(DivuzDebugTest, an_armed_dump_writes_the_next_frame_once) {
  ASSERT_TRUE(WexoDivuzDebug::showImageAtPath(image_, canvas_));
  // Frames queued by showing the image are used up first, so the dump below catches the one that
  // arming it brings about.
  platform::drain_main_queue();
  const std::filesystem::path out = dir_ / "frame.png";
  // Arming only stores the path; the file is written when the queue is drained and the frame is
  // drawn, and the path is then cleared.
  WexoDivuzDebug::dumpNextFrameOf(canvas_, out.string());
  EXPECT_EQ(canvas_->debugDumps().framePath(), out.string());
  platform::drain_main_queue();
  ASSERT_TRUE(std::filesystem::exists(out));
  EXPECT_TRUE(canvas_->debugDumps().framePath().empty());

  std::string error;
  std::unique_ptr<photodoc::DivuzDocument> frame = photodoc::open_file(out.string(), &error);
  ASSERT_TRUE(frame) << error;
  EXPECT_EQ(frame->width, 120);
  EXPECT_EQ(frame->height, 80);
  // The corner shows the canvas's backdrop.
  EXPECT_EQ(frame->single_pixel_layer()->planes[0].row(0)[0], 0x28);

  // The file is deleted so that a second write would be visible. Asking for another frame must not
  // bring it back.
  std::filesystem::remove(out);
  canvas_->setNeedsRender();
  platform::drain_main_queue();
  EXPECT_FALSE(std::filesystem::exists(out)) << "one arming writes one frame";
}

TEST_F(DivuzDebugTest, the_dump_unpremultiplies_partial_alpha_exactly) {
  const std::filesystem::path out = dir_ / "alpha.png";
  // The dump object is armed directly and handed a surface made by hand, so no canvas drawing
  // blurs the exact pixel values.
  canvas_->debugDumps().dumpNextFrameTo(out.string());
  {
    const svgscene::cairo::Surface surface(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 3, 1));
    auto* words = reinterpret_cast<std::uint32_t*>(cairo_image_surface_get_data(surface.get()));
    words[0] = 0x80402010;  // alpha 128 over colour 64, 32, 16
    words[1] = 0x00000000;
    words[2] = 0xff102030;
    // cairo must be told that the pixels were changed behind its back, or it may go on using what
    // it had cached for the surface.
    cairo_surface_mark_dirty(surface.get());
    canvas_->debugDumps().writeFrame(surface.get());
  }

  std::string error;
  std::unique_ptr<photodoc::DivuzDocument> frame = photodoc::open_file(out.string(), &error);
  ASSERT_TRUE(frame) << error;
  const photodoc::PixelLayer& layer = *frame->single_pixel_layer();
  ASSERT_TRUE(layer.alpha.has_value());
  EXPECT_EQ(layer.alpha->row(0)[0], 128);
  EXPECT_EQ(layer.alpha->row(0)[1], 0);
  // (a / 2 + c * 255) / a, never above 255.
  EXPECT_EQ(layer.planes[0].row(0)[0], (64 + 64 * 255) / 128);
  EXPECT_EQ(layer.planes[1].row(0)[0], (64 + 32 * 255) / 128);
  EXPECT_EQ(layer.planes[2].row(0)[0], (64 + 16 * 255) / 128);
  EXPECT_EQ(layer.planes[0].row(0)[2], 0x10);
}

TEST_F(DivuzDebugTest, a_dump_into_a_missing_folder_logs_and_writes_nothing) {
  captured_lines().clear();
  platform::set_log_sink(capture);
  ASSERT_TRUE(WexoDivuzDebug::showImageAtPath(image_, canvas_));
  const std::filesystem::path out = dir_ / "no-such-folder" / "frame.png";
  WexoDivuzDebug::dumpNextFrameOf(canvas_, out.string());
  platform::drain_main_queue();
  // The sink is taken back as soon as the frame has been drawn, so that later tests do not log
  // into the captured lines.
  platform::set_log_sink(nullptr);
  // The missing folder must not be created as a side effect, so it is the parent that is checked,
  // not just the file.
  EXPECT_FALSE(std::filesystem::exists(out.parent_path()));
  bool logged = false;
  for (const std::string& line : captured_lines()) {
    logged = logged || line.find("[M1.3] frame dump: cannot open " + out.string()) != std::string::npos;
  }
  EXPECT_TRUE(logged);
}

TEST_F(DivuzDebugTest, dump_without_canvas_or_path_arms_nothing) {
  WexoDivuzDebug::dumpNextFrameOf(canvas_, "");
  WexoDivuzDebug::dumpNextFrameOf(nullptr, (dir_ / "x.png").string());
  // Both calls must return without storing a path; a path left behind would make the next drawn
  // frame write a file.
  EXPECT_TRUE(canvas_->debugDumps().framePath().empty());
}

TEST_F(DivuzDebugTest, zoom_in_steps_climb_the_ladder) {
  // The image fills the view at min(120 / 6, 80 / 4) = 20 times its size. The default fit takes
  // 0.9 of that, giving 1,800 %, and setFitZoom(0.1) below gives 200 %.
  ASSERT_TRUE(WexoDivuzDebug::showImageAtPath(image_, canvas_));
  // 6 x 4 pixels in 120 x 80 points: the fit page shows 1,800 %.
  EXPECT_NEAR(canvas_->navigation().zoomPercent(), 1800, 1e-9);
  // 1,800 % lies between two stops, so the step goes to the next one above it instead of
  // multiplying the current zoom.
  canvas_->navigation().zoomInStep();
  EXPECT_NEAR(canvas_->navigation().zoomPercent(), 3200, 1e-9);
  canvas_->navigation().zoomInStep();
  EXPECT_NEAR(canvas_->navigation().zoomPercent(), 3200, 1e-9) << "the ladder ends at 3,200 %";
  canvas_->setFitZoom(0.1);  // 200 %, on a stop: the next one is 300 %
  canvas_->navigation().zoomInStep();
  EXPECT_NEAR(canvas_->navigation().zoomPercent(), 300, 1e-9);
}

}  // namespace

}  // namespace skiabridge
