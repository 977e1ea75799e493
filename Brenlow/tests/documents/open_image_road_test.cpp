// The main road headless: launch, open a generated PNG into its window, and
// compare what the canvas widget shows with the image; and files other
// programs write, opened by File ▸ Open and by the photo debug switch alike.
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QPointer>

#include <cmath>
#include <iostream>
#include <filesystem>
#include <memory>
#include <string>

#include "Brenlow/AppDelegate.h"
#include "Brenlow/doc-manager/Document.h"
#include "Brenlow/doc-manager/WexoDocManager.h"
#include "Brenlow/doc-manager/WexoDocWindowController.h"
#include "Brenlow/doc-manager/WexoSplashWindow.h"
#include "Brenlow/tests/qt_test_app.h"
#include "SkiaBridge/WexoDivuzDebug.h"
#include "SkiaBridge/WexoDivuzModel.h"
#include "SkiaBridge/tests/page_on_drawable.h"
#include "SkiaBridge/widget/WexoSkiaViewWidget.h"
#include "platform/numbers.h"
#include "raster-engine/compositor/raster_compositor.h"
#include "raster-engine/history/pixel_tx.h"
#include "testing/programs.h"
#include "testing/temp_dir.h"
#include "korvi_build_paths.h"

namespace brenlow {

namespace {

using namespace std::chrono_literals;

// Large enough that one device pixel per pixel lies within the zoom range of
// the window, and smaller than the window, so it opens at 100 %.
constexpr int kWidth = 120;
// At 120 by 80 the red and green of source_pixel end at 238 and 237, inside 8 bits, so no two
// pixels share a colour. In a larger picture they wrap, since qRgb keeps the low 8 bits: column
// 128 has red 0 again.
constexpr int kHeight = 80;

// Every pixel its own colour, so a shifted or scaled picture shows.
QRgb source_pixel(int x, int y) { return qRgb(x * 2, y * 3, (x * 7 + y * 13) & 0xFF); }

// The file name is fixed, so a second call with the same folder overwrites the first picture, and
// the window title check for "pattern.png" depends on it.
std::filesystem::path write_test_png(const std::filesystem::path& dir, int width = kWidth, int height = kHeight) {
  QImage image(width, height, QImage::Format_RGB32);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) image.setPixel(x, y, source_pixel(x, y));
  }
  std::filesystem::path path = dir / "pattern.png";
  // ASSERT needs a function that returns void, so a failed save is only recorded here and the path
  // is returned all the same.
  EXPECT_TRUE(image.save(QString::fromStdString(path.string()), "PNG"));
  return path;
}

// Gives each test its own AppDelegate, temporary folder and error list. A test opens its file
// through open_and_boot or drives the delegate itself, and the sentences of open errors collect in
// errors_ for the failure messages. The waits have time limits, so an open that never finishes
// ends in an assertion and not in a hang.
class OpenImageRoad : public ::testing::Test {
 protected:
  void SetUp() override {
    // Qt needs its application object before the first widget is made, so this comes before the
    // delegate.
    ensure_qt_test_application();
    delegate_ = std::make_unique<AppDelegate>();
    // Set before awakeFromNib and the first open, so that no error goes anywhere else. The lambda
    // holds `this`, so the delegate must not outlive the fixture.
    delegate_->doc_controller.present_open_error = [this](const std::string&, const std::string& sentence) {
      errors_.push_back(sentence);
    };
    delegate_->awakeFromNib();
  }

  void TearDown() override {
    // The delegate goes while errors_ and dir_ still exist, and the short run of the event loop
    // lets work queued by its end finish before the next test starts.
    delegate_.reset();
    run_events_for(20ms);
  }

  // Opens `path` as if named on the command line and waits for its window's boot.
  Document* open_and_boot(const std::filesystem::path& path) {
    // On the first call the paths arrive before the launch has finished, as they do from a command
    // line. On later calls in the same test the application is already running, and launched_
    // keeps applicationDidFinishLaunching from being called twice.
    delegate_->application_openURLs({path});
    if (!launched_) delegate_->applicationDidFinishLaunching();
    launched_ = true;
    run_events_until([&] { return !delegate_->doc_controller.documents().empty(); }, 20s);
    if (delegate_->doc_controller.documents().empty()) return nullptr;
    // The front document is the new one only if none is left from an earlier call. A test that
    // opens a second file must first close the first and wait until the list is empty.
    Document* document = delegate_->doc_controller.documents().front();
    skiabridge::WexoSkiaViewWidget* canvas = document->doc_gui->document().main_skia_view();
    // The editor data and the canvas's document are separate conditions, so both are awaited. The
    // outcome is not checked here: after 20 s the test goes on, and its own checks have to notice.
    run_events_until(
        [&] { return document->doc_gui->document().boot().editor_data_loaded && canvas->canvas().isDivuzDocument(); },
        20s);
    run_events_for(50ms);
    return document;
  }

  korvi::testing::TempDir dir_;
  std::unique_ptr<AppDelegate> delegate_;
  std::vector<std::string> errors_;
  bool launched_ = false;
};

TEST_F(OpenImageRoad, a_png_opens_in_its_window_and_the_canvas_shows_its_pixels) {
  Document* document = open_and_boot(write_test_png(dir_.path()));
  ASSERT_NE(document, nullptr) << (errors_.empty() ? std::string("no document") : errors_.front());
  EXPECT_TRUE(errors_.empty());
  WexoDocManager& controller = *document->doc_gui;
  // An ASSERT, because the lines below dereference the model.
  ASSERT_TRUE(controller.raster().divuz_model() && controller.raster().divuz_model()->hasDocument());
  EXPECT_EQ(controller.raster().divuz_model()->cols(), kWidth);
  EXPECT_EQ(controller.raster().divuz_model()->rows(), kHeight);
  EXPECT_FALSE(document->isDocumentEdited());
  WexoDocWindowController* window = document->windowController();
  ASSERT_NE(window, nullptr);
  EXPECT_TRUE(window->isVisible());
  // With a start position of 0, rfind can match only at the very beginning, so the result 0 means
  // that the title starts with this text. Anywhere else it gives npos.
  EXPECT_EQ(window->windowTitle().toStdString().rfind("pattern.png @ ", 0), 0u) << window->windowTitle().toStdString();
  EXPECT_NE(window->windowTitle().toStdString().find("(Background, RGB/8, Untagged RGB)"), std::string::npos)
      << window->windowTitle().toStdString();

  skiabridge::WexoSkiaViewWidget* widget = controller.document().main_skia_view();
  skiabridge::WexoSkiaView& canvas = widget->canvas();
  // Smaller than the window, the picture opens at 100 %, not enlarged.
  EXPECT_NEAR(canvas.navigation().zoomPercent(), 100, 1e-9);
  EXPECT_NE(window->windowTitle().toStdString().find(" @ 100%"), std::string::npos)
      << window->windowTitle().toStdString();

  // At fit-to-window zoom the picture fills the canvas along one side, centred.
  controller.zoom_to_fit();
  canvas.renderNow();
  run_events_for(20ms);
  // zoom() counts in multiples of the fit, so 1 is fit-to-window. zoomPercent() has another base:
  // there 100 means one device pixel per document pixel.
  EXPECT_DOUBLE_EQ(canvas.zoom(), 1);
  QImage fitted = widget->grab().toImage().convertToFormat(QImage::Format_RGB32);
  double scale = canvas.fitPointsPerUnit();
  // The samples below aim at the middle of enlarged pixels, which needs a scale above 1. A canvas
  // smaller than the picture would break that.
  ASSERT_GT(scale, 1);
  double left = (widget->width() - kWidth * scale) / 2;
  double top = (widget->height() - kHeight * scale) / 2;
  // Two opposite corners, the middle and one odd spot: a shift, a flip or a wrong scale moves at
  // least one of them. Adding 0.5 aims at the centre of a pixel: with left 0 and scale 5, column 3
  // covers 15 to 20 and is read at 17. Widget points serve as indices into the grab, which assumes
  // a device pixel ratio of 1.
  for (auto [x, y] : {std::pair{0, 0}, {kWidth - 1, kHeight - 1}, {kWidth / 2, kHeight / 2}, {3, 11}}) {
    int gx = static_cast<int>(left + (x + 0.5) * scale);
    int gy = static_cast<int>(top + (y + 0.5) * scale);
    EXPECT_EQ(fitted.pixel(gx, gy), source_pixel(x, y)) << "document pixel " << x << "," << y;
  }
  // There is a bar above the page only when the width limits the fit. When the height does, top is
  // about 0 and there is nothing to sample.
  if (top >= 1) {
    EXPECT_EQ(fitted.pixel(widget->width() / 2, 0), qRgb(0x28, 0x28, 0x28)) << "dark grey around the page";
  }

  // One device pixel per document pixel, the page on whole pixels: the grab
  // is the composite, pixel for pixel.
  double device_left = (canvas.drawableWidth() - kWidth) / 2;
  double device_top = (canvas.drawableHeight() - kHeight) / 2;
  // Dividing by the fit scale gives one point per document pixel. The second argument moves the
  // page by what rounding adds: a left margin of 340.5 rounds to 341, so the shift is 0.5 and the
  // page starts on a whole pixel. Without it the pixels would straddle two columns and an exact
  // comparison could not hold.
  canvas.setZoom(1 / scale, {std::round(device_left) - device_left, std::round(device_top) - device_top});
  canvas.renderNow();
  run_events_for(20ms);
  QImage actual = widget->grab().toImage().convertToFormat(QImage::Format_RGB32);
  int x0 = static_cast<int>(std::round(device_left));
  int y0 = static_cast<int>(std::round(device_top));
  photodoc::RgbaBitmap composite = photodoc::export_planes_rgba(*controller.raster().divuz_model()->divuzDocument());
  ASSERT_EQ(composite.width, kWidth);
  ASSERT_EQ(composite.height, kHeight);
  // Counted and not asserted one by one, so a bad picture gives two numbers and not up to 9600
  // messages. The two counts tell the causes apart: if only the second is above 0, the canvas
  // shows the composite faithfully and the difference arose before it.
  int off_composite = 0;
  int off_source = 0;
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) {
      QRgb shown = actual.pixel(x0 + x, y0 + y);
      // Four bytes per pixel, row after row without padding. The fourth, alpha, is not compared,
      // as the grab was converted to a format without it.
      const std::uint8_t* c = &composite.pixels[(static_cast<std::size_t>(y) * kWidth + x) * 4];
      off_composite += shown != qRgb(c[0], c[1], c[2]);
      off_source += shown != source_pixel(x, y);
    }
  }
  EXPECT_EQ(off_composite, 0) << "pixels that differ from the composite";
  EXPECT_EQ(off_source, 0) << "pixels that differ from the image";

}

TEST_F(OpenImageRoad, a_history_step_refreshes_what_it_changed_and_marks_the_document_edited) {
  Document* document = open_and_boot(write_test_png(dir_.path()));
  ASSERT_NE(document, nullptr);
  document->end_boot_window();
  skiabridge::RasterSession& model = *document->doc_gui->raster().divuz_model();
  skiabridge::WexoSkiaViewWidget* widget = document->doc_gui->document().main_skia_view();
  photodoc::DivuzDocument& image = *model.divuzDocument();
  std::uint64_t layer = image.active_layer;
  {
    // The order matters: touch_layer names the area before its pixels are written, so that undo
    // can bring the old ones back, mark_dirty names what changed, and commit makes it a history
    // step. The inner block ends the transaction before events run.
    photodoc::PixelTx tx(model.history(), image, "Paint");
    tx.touch_layer(layer, photodoc::IRect{0, 0, 1, 1});
    auto* pixels = static_cast<photodoc::PixelLayer*>(image.layers.find(layer));
    // 255 in each plane makes the first pixel white. source_pixel(0, 0) is black, so the change
    // cannot be missed in the grab.
    for (auto& plane : pixels->planes) plane.row(0)[0] = 255;
    tx.mark_dirty(layer, photodoc::IRect{0, 0, 1, 1});
    tx.commit();
  }
  // The window hears of the step from the main queue, after the command.
  run_events_for(30ms);
  EXPECT_TRUE(document->isDocumentEdited());
  EXPECT_TRUE(document->windowController()->isWindowModified());
  skiabridge::WexoSkiaView& canvas = widget->canvas();
  // Fit scale times zoom is points per document pixel at any zoom, so the position below holds
  // however the window opened. Half a pixel from the page's corner is the centre of pixel 0,0.
  const double scale = canvas.fitPointsPerUnit() * canvas.zoom();
  QImage shown = widget->grab().toImage().convertToFormat(QImage::Format_RGB32);
  int gx = static_cast<int>((widget->width() - kWidth * scale) / 2 + 0.5 * scale);
  int gy = static_cast<int>((widget->height() - kHeight * scale) / 2 + 0.5 * scale);
  EXPECT_EQ(shown.pixel(gx, gy), qRgb(255, 255, 255));
  EXPECT_TRUE(model.undo());
  // As with the commit, the edited mark follows undo only after the event loop has run.
  run_events_for(30ms);
  EXPECT_FALSE(document->isDocumentEdited()) << "undo back to the opened state";
}

TEST_F(OpenImageRoad, the_opened_page_stays_whole_when_the_window_settles_smaller) {
  // One picture smaller than the settled canvas, one larger than the screen.
  struct Case {
    const char* name;
    int width, height;
    bool fitted;
  } cases[] = {{"small", kWidth, kHeight, false}, {"large", 1000, 700, true}};
  // Both cases run in one launch, so the second also covers opening a file in an application that
  // is already running.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A folder for each case, since write_test_png uses the same name each time. The document is
    // closed at the end of the loop body, before the folder goes.
    korvi::testing::TempDir dir;
    Document* document = open_and_boot(write_test_png(dir.path(), c.width, c.height));
    ASSERT_NE(document, nullptr);
    WexoDocWindowController* window = document->windowController();
    skiabridge::WexoSkiaViewWidget* widget = document->doc_gui->document().main_skia_view();
    skiabridge::WexoSkiaView& canvas = widget->canvas();
    // What a window manager does to a frame that does not fit beside its
    // decorations, or a menu bar laid out late: the canvas ends up smaller.
    window->resize(400, 300);
    // The window holds more than the canvas, so a canvas lower than 300 shows that the layout has
    // taken up the new size. Checking earlier would measure the old one.
    run_events_until([&] { return widget->height() < 300; }, 20s);
    run_events_for(50ms);
    // The four values are the page's left, top, right and bottom edges on the drawable. The margin
    // of 1e-9 only absorbs floating-point rounding.
    const auto page = page_on_drawable(canvas, c.width, c.height);
    EXPECT_GE(page[0], -1e-9);
    EXPECT_GE(page[1], -1e-9);
    EXPECT_LE(page[2], canvas.drawableWidth() + 1e-9);
    EXPECT_LE(page[3], canvas.drawableHeight() + 1e-9);
    if (c.fitted) {
      EXPECT_DOUBLE_EQ(canvas.zoom(), 1) << "the page still fills the canvas along one side";
    } else {
      EXPECT_NEAR(canvas.navigation().zoomPercent(), 100, 1e-9) << "the page still shows at 100 %";
    }
    // The window's title follows the new scale.
    const std::string percent = platform::format_trimmed(canvas.navigation().zoomPercent(), 1) + "%";
    EXPECT_NE(window->windowTitle().toStdString().find(percent), std::string::npos)
        << window->windowTitle().toStdString() << " should show " << percent;
    // The next open_and_boot waits for a list that is not empty and takes its front, so a document
    // still closing would be mistaken for the new one.
    document->windowController()->close();
    run_events_until([&] { return delegate_->doc_controller.documents().empty(); }, 20s);
  }
}

TEST_F(OpenImageRoad, a_drag_through_the_smallest_window_keeps_the_users_zoom) {
  Document* document = open_and_boot(write_test_png(dir_.path()));
  ASSERT_NE(document, nullptr);
  WexoDocWindowController* window = document->windowController();
  skiabridge::WexoSkiaViewWidget* widget = document->doc_gui->document().main_skia_view();
  skiabridge::WexoSkiaView& canvas = widget->canvas();
  window->resize(500, 400);
  run_events_for(400ms);
  // Close in on a few pixels: in the smallest window this is more than 256
  // times the fit, where the zoom range clamps.
  canvas.setZoom(200, {0, 0});
  // Zoom is relative to the fit, and the fit changes with the window, so what must survive is
  // their product. If the fit fell from 3 to 2, zoom 200 would have to become 300 to keep 600
  // points per pixel, which is beyond the clamp.
  const double points_per_pixel = canvas.fitPointsPerUnit() * canvas.zoom();
  // One drag of the window's edge: down to its smallest and back. A loaded
  // machine may stall between the steps, so the drag's pauses may be long.
  widget->setLiveResizeSettleInterval(5000);
  // Pauses of 10 ms are far below the settle interval, so both sizes belong to one drag and the
  // small size is never settled on.
  for (QSize size : {QSize(320, 240), QSize(640, 480)}) {
    window->resize(size);
    run_events_for(10ms);
  }
  // A short interval lets the drag settle within the wait below, and only then is the zoom
  // compared.
  widget->setLiveResizeSettleInterval(1);
  run_events_for(100ms);
  EXPECT_NEAR(canvas.fitPointsPerUnit() * canvas.zoom(), points_per_pixel, 1e-9);
}

TEST_F(OpenImageRoad, closing_the_window_releases_the_model_and_its_document) {
  Document* document = open_and_boot(write_test_png(dir_.path()));
  ASSERT_NE(document, nullptr);
  // Weak pointers watch both objects without keeping them alive. From close() on, `document` must
  // not be used.
  std::weak_ptr<skiabridge::RasterSession> model = document->doc_gui->raster().divuz_model();
  std::weak_ptr<skiabridge::WexoSkiaView> canvas = document->doc_gui->document().main_skia_view()->canvasPtr();
  document->windowController()->close();
  run_events_until([&] { return model.expired() && canvas.expired(); }, 20s);
  EXPECT_TRUE(model.expired());
  EXPECT_TRUE(canvas.expired());
  EXPECT_TRUE(delegate_->doc_controller.documents().empty());
}


// A file another program wrote, with the mode, depth and layers that
// program gives it.
struct PeerFile {
  const char* name;
  std::vector<std::vector<std::string>> commands;  // "DIR" stands for the folder
  photodoc::Mode mode;
  int depth;
  int layers;  // 0: more than one
};

TEST_F(OpenImageRoad, every_caller_opens_a_file_the_same_way) {
  const std::string script = std::string(KORVI_SOURCE_DIR) + "/raster-formats/tests/real_files.py";
  const std::vector<PeerFile> files = {
      {"tiled16.tif",
       {{"convert", "-size", "90x60", "gradient:#104080-#f0c020", "-depth", "16", "DIR/src16.png"},
        {"vips", "tiffsave", "DIR/src16.png", "DIR/tiled16.tif", "--tile", "--tile-width", "32", "--tile-height",
         "32", "--compression", "deflate"}},
       photodoc::Mode::RGB, 16, 1},
      {"big.tif",
       {{"convert", "-size", "90x60", "plasma:red-blue", "-depth", "8", "DIR/src.png"},
        {"vips", "tiffsave", "DIR/src.png", "DIR/big.tif", "--bigtiff", "--tile", "--compression", "jpeg"}},
       photodoc::Mode::RGB, 8, 1},
      {"grey_tiled.tif",
       {{"convert", "-size", "90x60", "gradient:", "-depth", "8", "-define", "tiff:tile-geometry=16x16",
         "DIR/grey_tiled.tif"}},
       photodoc::Mode::Grayscale, 8, 1},
      {"gimp_layers.psd",
       {{"/usr/bin/python3", script, "sources", "DIR"}, {"/usr/bin/python3", script, "make", "gimp_layers.psd", "DIR"}},
       photodoc::Mode::RGB, 8, 0},
  };
  // Launched with no file named: the loop opens each one through the document controller and does
  // not use open_and_boot.
  delegate_->applicationDidFinishLaunching();
  for (const PeerFile& f : files) {
    bool made = true;
    // A copy, because "DIR" is replaced in the arguments while the table stays as it is.
    for (std::vector<std::string> argv : f.commands) {
      // The Python script needs GIMP to write its file, so GIMP is what is looked for. The
      // conditional yields a new string, so `program` does not change with argv.
      const std::string& program = argv[0] == "/usr/bin/python3" ? std::string("gimp-console") : argv[0];
      if (!korvi::testing::program_on_path(program)) {
        made = false;
        break;
      }
      for (std::string& arg : argv) {
        if (const auto at = arg.find("DIR"); at != std::string::npos) arg.replace(at, 3, dir_.path().string());
      }
      ASSERT_TRUE(korvi::testing::run_program(argv)) << f.name << ": " << argv[0];
    }
    if (!made) {
      std::cout << "skipped " << f.name << ": its writer is not installed\n";
      continue;
    }
    const std::filesystem::path path = dir_ / f.name;
    errors_.clear();
    Document* document = nullptr;
    // The callback has to run before this call returns: the next line checks `document` without
    // running the event loop.
    delegate_->doc_controller.openDocumentWithContentsOfURL(
        path, false, [&](Document* opened, bool, const std::string&) { document = opened; });
    ASSERT_NE(document, nullptr) << f.name << ": " << (errors_.empty() ? std::string("no document") : errors_[0]);
    photodoc::DivuzDocument* opened = document->doc_gui->raster().divuz_model()->divuzDocument();
    ASSERT_NE(opened, nullptr) << f.name;
    EXPECT_EQ(opened->mode, f.mode) << f.name;
    EXPECT_EQ(opened->depth, f.depth) << f.name;
    if (f.layers > 0) {
      EXPECT_EQ(opened->layers.count(), f.layers) << f.name;
    } else {
      EXPECT_GT(opened->layers.count(), 1) << f.name;
    }

    // The photo debug switch opens it into the same canvas, as the same document.
    const std::shared_ptr<skiabridge::WexoSkiaView>& canvas =
        document->doc_gui->document().main_skia_view()->canvasPtr();
    std::string error;
    // From here the canvas holds a second document read from the same file, while the window's
    // model still owns `opened`, so the two can be compared.
    ASSERT_TRUE(skiabridge::WexoDivuzDebug::showImageAtPath(path.string(), canvas, &error)) << f.name << ": " << error;
    const photodoc::DivuzDocument* shown = canvas->divuzDocument();
    ASSERT_NE(shown, nullptr) << f.name;
    EXPECT_EQ(shown->mode, opened->mode) << f.name;
    EXPECT_EQ(shown->depth, opened->depth) << f.name;
    EXPECT_EQ(shown->layers.count(), opened->layers.count()) << f.name;
    const photodoc::RgbaBitmap a = photodoc::export_planes_rgba(*opened);
    const photodoc::RgbaBitmap b = photodoc::export_planes_rgba(*shown);
    ASSERT_EQ(a.width, b.width) << f.name;
    ASSERT_EQ(a.height, b.height) << f.name;
    int worst = 0;
    for (std::size_t i = 0; i < a.pixels.size() && i < b.pixels.size(); ++i) {
      worst = std::max(worst, std::abs(int(a.pixels[i]) - int(b.pixels[i])));
    }
    EXPECT_EQ(worst, 0) << f.name << ": the composites differ by up to " << worst << " levels";
    // The debug document leaves the canvas before the window that holds the canvas is closed.
    skiabridge::WexoDivuzDebug::unbindFromView(canvas);
    document->close();
    run_events_for(20ms);
  }
}

// A tool card of the welcome window with no raster window open starts on
// the sample picture: a new, edited, untitled window named after it.
TEST_F(OpenImageRoad, the_welcome_sample_opens_as_an_edited_untitled_background) {
  ASSERT_TRUE(delegate_->doc_controller.documents().empty());
  WexoSplashWindow::shared().runTool("x_select_all", std::nullopt);
  run_events_until([&] { return !delegate_->doc_controller.documents().empty(); }, 20s);
  ASSERT_EQ(delegate_->doc_controller.documents().size(), 1u);
  Document* sample = delegate_->doc_controller.documents().front();
  // The document is listed before it is marked edited, so this is a second wait.
  run_events_until([&] { return sample->isDocumentEdited(); }, 20s);
  EXPECT_EQ(sample->displayName(), "Sample Mountains");
  EXPECT_TRUE(sample->fileURL().empty());
  EXPECT_EQ(sample->fileType(), "public.tiff");
  EXPECT_TRUE(sample->isDocumentEdited());
  ASSERT_TRUE(sample->doc_gui->has_raster_document());
  EXPECT_EQ(sample->doc_gui->raster().divuz_model()->layerCount(), 1);
  EXPECT_EQ(sample->doc_gui->raster().divuz_model()->activeLayerName(), "Background");
  // The welcome window is shared by the whole process and outlives the fixture, so it is dismissed
  // here and not left for later tests.
  WexoSplashWindow::shared().dismissPanel("test over", true);
}

}  // namespace

}  // namespace brenlow
