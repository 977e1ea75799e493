// The raster face of the canvas: binding, unbinding and the refresh each
// kind of change asks for.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "SkiaBridge/WexoSkiaView.h"
#include "SkiaBridge/divuz_compositor.h"
#include "platform/main_queue.h"
#include "raster-engine/document/divuz_document.h"

namespace {

using photodoc::IRect;

// Drives a canvas through a fake host and a recording compositor, then checks the compositor calls
// and frames that result. A bind or refresh on the canvas lands in the shared call log at once,
// while frame requests wait in the main queue and count on the host only once it is drained. Tests
// that count refreshes therefore drain after binding and reset both records first. The canvas is
// bound through a raw pointer, so each test that binds a document unbinds it before the document
// goes out of scope.
class Host : public WexoSkiaViewHost {
 public:
  double width = 120;
  double height = 80;
  int frames = 0;
  double hostBoundsWidth() const override { return width; }
  double hostBoundsHeight() const override { return height; }
  double hostWindowBackingScale() const override { return 1; }
  bool hostIsInWindow() const override { return true; }
  bool hostWindowIsVisible() const override { return true; }
  void hostShowFrame() override { ++frames; }
};

// Records what the canvas asks of its compositor.
struct Calls {
  std::vector<std::string> log;
  // Holds the rectangle of each "visit" entry in call order; clearing the log leaves these in
  // place.
  std::vector<IRect> visits;
  int made = 0;
  int destroyed = 0;
};

// Writes into a record it does not own, so the counts and log can still be read after the canvas
// has destroyed the compositor.
class SpyCompositor : public DivuzCompositor {
 public:
  explicit SpyCompositor(Calls* calls) : calls_(calls) { ++calls_->made; }
  ~SpyCompositor() override { ++calls_->destroyed; }
  void structure_changed() override { calls_->log.push_back("structure"); }
  void selection_changed() override { calls_->log.push_back("selection"); }
  void layer_props_changed() override { calls_->log.push_back("props"); }
  void layer_visit(std::uint64_t, const IRect& rect) override {
    calls_->log.push_back("visit");
    calls_->visits.push_back(rect);
  }
  void prune_layer_surfaces(const photodoc::DivuzDocument&) override { calls_->log.push_back("prune"); }
  std::uint64_t generation() const override { return 0; }
  // Fills the page in document coordinates, so where the red lands in the frame shows the
  // transform the canvas set up.
  void draw(cairo_t* cr, const photodoc::DivuzDocument& document, bool) override {
    cairo_save(cr);
    cairo_rectangle(cr, 0, 0, document.width, document.height);
    cairo_set_source_rgb(cr, 1, 0, 0);
    cairo_fill(cr);
    cairo_restore(cr);
  }

 private:
  Calls* calls_;
};

class RasterFace : public ::testing::Test {
 protected:
  void SetUp() override {
    // The factory must be in place before a canvas needs a compositor. Draining afterwards and
    // zeroing the count keeps frames requested during creation out of the tests.
    set_divuz_compositor_factory([this] { return std::make_unique<SpyCompositor>(&calls_); });
    canvas_ = WexoSkiaView::create(&host_);
    platform::drain_main_queue();
    host_.frames = 0;
  }
  // The factory lambda captures the fixture, so it must not outlive it.
  void TearDown() override { set_divuz_compositor_factory(nullptr); }

  // Returns the total since the count was last zeroed, not just the frames of this drain.
  int frames_after_drain() {
    platform::drain_main_queue();
    return host_.frames;
  }

  Calls calls_;
  Host host_;
  // Declared last so that it is destroyed first, while the host and the call record it uses still
  // exist.
  std::shared_ptr<WexoSkiaView> canvas_;
};

TEST_F(RasterFace, binding_null_without_a_document_changes_nothing) {
  canvas_->bindDivuzDocument(nullptr);
  EXPECT_FALSE(canvas_->isDivuzDocument());
  EXPECT_EQ(calls_.made, 0);
  EXPECT_EQ(frames_after_drain(), 0);
}

TEST_F(RasterFace, binding_fits_the_page_of_the_document) {
  // The height comes before the width: this page is 40 wide and 20 high.
  auto document = photodoc::DivuzDocument::create(photodoc::Mode::RGB, 20, 40, false);
  canvas_->bindDivuzDocument(document.get());
  EXPECT_TRUE(canvas_->hasDocument());
  EXPECT_EQ(canvas_->divuzDocument(), document.get());
  EXPECT_EQ(canvas_->rtOpacityFirstDigit(), -1);
  EXPECT_DOUBLE_EQ(canvas_->zoom(), 0.9);
  EXPECT_EQ(calls_.log, std::vector<std::string>{"structure"});
  // Fit scale min(80 / 20, 120 / 40) = 3 device pixels per document pixel.
  EXPECT_DOUBLE_EQ(canvas_->fitPointsPerUnit(), 3);

  photodoc::DivuzDocument empty;
  // Zero sides count as 1, so the fit is min(80 / 1, 120 / 1) = 80.
  canvas_->bindDivuzDocument(&empty);
  EXPECT_DOUBLE_EQ(canvas_->fitPointsPerUnit(), 80) << "a page is at least 1 x 1";
  canvas_->unbindDivuzDocument();
}

TEST_F(RasterFace, refreshes_ask_the_compositor_for_what_changed) {
  auto document = photodoc::DivuzDocument::create(photodoc::Mode::RGB, 30, 30, false);
  // Gives the tree a second layer, so one change must produce two visits.
  photodoc::add_empty_pixel_layer(*document, "Layer 1", IRect{}, 0);
  canvas_->bindDivuzDocument(document.get());
  frames_after_drain();
  host_.frames = 0;
  calls_.log.clear();

  canvas_->divuzDocumentDidChange(10.5, 20.2, 3.0, 0.9);
  ASSERT_EQ(calls_.visits.size(), 2u) << "every layer of the tree is visited";
  // The rectangle grows outward to whole pixels, as top, left, bottom, right: x 10.5 to 13.5
  // becomes 10 to 14, y 20.2 to 21.1 becomes 20 to 22.
  EXPECT_EQ(calls_.visits[0], (IRect{20, 10, 22, 14}));
  canvas_->divuzDocumentDidChange(5, 5, 0, 3);
  EXPECT_TRUE(calls_.visits.back().empty()) << "an empty rectangle is the whole surface";
  calls_.log.clear();

  canvas_->divuzSelectionOnlyDidChange();
  canvas_->divuzLayerPropsDidChange();
  canvas_->divuzLayerBoundsDidChange();
  canvas_->divuzDocumentDidChangeStructure();
  // A bounds change asks for the same as a property change, hence "props" twice, and a structure
  // change also prunes surfaces.
  EXPECT_EQ(calls_.log, (std::vector<std::string>{"selection", "props", "props", "structure", "prune"}));
  EXPECT_EQ(frames_after_drain(), 1) << "the refreshes of one turn share one frame";
  canvas_->unbindDivuzDocument();
}

TEST_F(RasterFace, unbinding_destroys_the_compositor_and_silences_refreshes) {
  auto first = photodoc::DivuzDocument::create(photodoc::Mode::RGB, 8, 8, false);
  auto second = photodoc::DivuzDocument::create(photodoc::Mode::Grayscale, 8, 8, false);
  canvas_->bindDivuzDocument(first.get());
  DivuzCompositor* compositor = canvas_->divuzCompositor();
  canvas_->bindDivuzDocument(second.get());
  EXPECT_EQ(canvas_->divuzCompositor(), compositor) << "another document keeps the compositor";
  EXPECT_EQ(calls_.made, 1);
  canvas_->unbindDivuzDocument();
  EXPECT_EQ(calls_.destroyed, 1);
  EXPECT_EQ(canvas_->divuzDocument(), nullptr);
  // Flushes frames still queued from the binds, so the zero expected below belongs to the unbound
  // refreshes alone.
  frames_after_drain();
  host_.frames = 0;
  calls_.log.clear();
  canvas_->divuzDocumentDidChange(0, 0, 4, 4);
  canvas_->divuzSelectionOnlyDidChange();
  canvas_->divuzLayerPropsDidChange();
  canvas_->divuzLayerBoundsDidChange();
  canvas_->divuzDocumentDidChangeStructure();
  EXPECT_TRUE(calls_.log.empty());
  EXPECT_EQ(frames_after_drain(), 0);
  canvas_->bindDivuzDocument(first.get());
  EXPECT_EQ(calls_.made, 2) << "the next bind makes a new compositor";
  canvas_->unbindDivuzDocument();
}

TEST_F(RasterFace, the_frame_draws_the_document_under_the_camera_on_dark_grey) {
  auto document = photodoc::DivuzDocument::create(photodoc::Mode::RGB, 20, 40, false);
  canvas_->bindDivuzDocument(document.get());
  // Replaces the 0.9 zoom set by binding, leaving the fit scale of 3 alone to size the page.
  canvas_->setZoom(1, {0, 0});
  canvas_->renderNow();
  cairo_surface_t* frame = canvas_->presentedFrame();
  ASSERT_NE(frame, nullptr);
  cairo_surface_flush(frame);
  auto at = [&](int x, int y) {
    // The stride is in bytes, so the row is found on a byte pointer before it is read as 32-bit
    // pixels.
    const unsigned char* row = cairo_image_surface_get_data(frame) + y * cairo_image_surface_get_stride(frame);
    return reinterpret_cast<const std::uint32_t*>(row)[x];
  };
  // The 40 x 20 page at 3 device pixels per pixel fills 120 x 60, centred in 120 x 80.
  EXPECT_EQ(at(60, 40), 0xFFFF0000u);
  // The page covers rows 10 to 69, since (80 - 60) / 2 = 10; this point is just inside its top
  // left, and rows 5 and 75 fall in the bands around it.
  EXPECT_EQ(at(0, 11), 0xFFFF0000u);
  EXPECT_EQ(at(60, 5), 0xFF282828u);
  EXPECT_EQ(at(60, 75), 0xFF282828u);
  canvas_->unbindDivuzDocument();
}

}  // namespace
