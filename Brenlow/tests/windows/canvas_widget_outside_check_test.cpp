// The canvas widget against rsvg-convert: Inkscape's own example drawings,
// opened as the master of a vector window, fit the canvas, and the page part
// of the widget's grabbed picture matches rsvg-convert's rendering at the
// same scale.
#include <gtest/gtest.h>

#include <QImage>
#include <QPixmap>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "Brenlow/tests/qt_test_app.h"
#include "SkiaBridge/WexoSkiaModel.h"
#include "SkiaBridge/widget/WexoSkiaViewWidget.h"
#include "platform/atomic_file.h"
#include "platform/numbers.h"
#include "testing/programs.h"
#include "testing/temp_dir.h"

namespace brenlow {
namespace {

const std::filesystem::path kExamples = "/usr/share/inkscape/examples";

struct Difference {
  double mean = 0;       // mean absolute channel difference, 0..255
  double far_share = 0;  // share of pixels where a channel differs by more than 32
};

// The page area of both pictures, a few pixels in from its edges, where the
// canvas draws its page border and the two renderers round the page edge
// differently.
Difference compare_page(const QImage& ours, const QImage& theirs, int inset) {
  Difference d;
  double sum = 0;
  long far = 0, count = 0;
  const int w = std::min(ours.width(), theirs.width());
  const int h = std::min(ours.height(), theirs.height());
  for (int y = inset; y < h - inset; ++y) {
    for (int x = inset; x < w - inset; ++x) {
      const QRgb a = ours.pixel(x, y);
      const QRgb b = theirs.pixel(x, y);
      const int dr = std::abs(qRed(a) - qRed(b)), dg = std::abs(qGreen(a) - qGreen(b)),
                dbl = std::abs(qBlue(a) - qBlue(b));
      sum += (dr + dg + dbl) / 3.0;
      if (std::max({dr, dg, dbl}) > 32) ++far;
      ++count;
    }
  }
  if (count > 0) {
    d.mean = sum / count;
    d.far_share = static_cast<double>(far) / count;
  }
  return d;
}

// rsvg-convert's picture of the document at w × h, over the white page.
bool rsvg_picture(const std::filesystem::path& svg, int w, int h, const std::filesystem::path& png, QImage* out) {
  const char* path = std::getenv("PATH");
  if (!korvi::testing::run_program({"rsvg-convert", "-w", std::to_string(w), "-h", std::to_string(h), "-b", "white",
                                    "-o", png.string(), svg.string()},
                                   {std::string("PATH=") + (path ? path : "/usr/bin:/bin"), "LANGUAGE=en",
                                    "LANG=C.UTF-8"})) {
    return false;
  }
  *out = QImage(QString::fromStdString(png.string())).convertToFormat(QImage::Format_RGB32);
  return !out->isNull();
}

TEST(CanvasWidgetOutsideCheck, inkscape_examples_fit_and_match_rsvg_at_the_same_scale) {
  if (!korvi::testing::program_on_path("rsvg-convert")) GTEST_SKIP() << "rsvg-convert is not installed";
  if (!std::filesystem::is_directory(kExamples)) GTEST_SKIP() << "Inkscape's examples are not installed";
  ensure_qt_test_application();
  korvi::testing::TempDir temp;
  // Drawings without text or filters (the filter and text examples differ in
// fonts and blur), which both renderers draw alike.
  const char* const names[] = {"art-nouveau-P3.svg", "tesselation-P3.svg", "eastern-motive-P4G.svg",
                               "gradient.svg"};
  int compared = 0;
  for (const char* name : names) {
    SCOPED_TRACE(name);
    const std::filesystem::path svg = kExamples / name;
    std::string text;
    if (!platform::read_file(svg, &text)) continue;
    skiabridge::WexoSkiaModel model;
    ASSERT_TRUE(model.loadMasterSVG(text));
    skiabridge::WexoSkiaViewWidget widget;
    widget.canvas().setMasterModel(&model);
    skiabridge::WexoSkiaView& canvas = widget.canvas();
    ASSERT_GT(canvas.pageWidth(), 0);
    // A widget of the page's proportions, about 480 pixels wide, showing the
    // page at the fit scale.
    const double scale = 480 / canvas.pageWidth();
    const int w = static_cast<int>(std::lround(canvas.pageWidth() * scale));
    const int h = static_cast<int>(std::lround(canvas.pageHeight() * scale));
    widget.resize(w, h);
    widget.show();
    run_events_for(std::chrono::milliseconds(20));
    // The document part only: no page border or margin over the artwork.
    skiabridge::WexoCanvasViewOptions options = canvas.options().values();
    options.artboard_hidden = true;
    options.page_tiling_hidden = true;
    canvas.options().setValues(options);
    canvas.setFitZoom(1);
    canvas.renderNow();
    EXPECT_NEAR(canvas.navigation().zoomPercent(), 100 * std::min(w / canvas.pageWidth(), h / canvas.pageHeight()),
                1e-6);
    const QImage ours = widget.grab().toImage().convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(ours.width(), w);
    QImage theirs;
    ASSERT_TRUE(rsvg_picture(svg, w, h, temp / (std::string(name) + ".png"), &theirs));
    const Difference d = compare_page(ours, theirs, 3);
    EXPECT_LE(d.mean, 1.0) << "far " << d.far_share;
    EXPECT_LE(d.far_share, 0.005) << "mean " << d.mean;
    if (const char* keep = std::getenv("KORVI_KEEP_RENDERS")) {
      ours.save(QString::fromStdString(std::string(keep) + "/" + name + "_korvi.png"));
      theirs.save(QString::fromStdString(std::string(keep) + "/" + name + "_rsvg.png"));
    }
    widget.canvas().setMasterModel(nullptr);
    ++compared;
  }
  if (compared == 0) GTEST_SKIP() << "none of the examples is installed";
}

}  // namespace
}  // namespace brenlow
