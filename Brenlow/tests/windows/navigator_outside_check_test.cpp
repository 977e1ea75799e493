// The Navigator's page picture from outside: the vector picture against
// rsvg-convert's 360-pixel rendering of the text without its guides, and
// the raster picture against vipsthumbnail's 360-pixel thumbnail of the
// opened file, by ImageMagick's RMSE. A missing program skips its check.

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <QLinearGradient>

#include <chrono>
#include <memory>
#include <string>

#include "Brenlow/palettes/WexoNavigatorPaletteView.h"
#include "Brenlow/tests/open_document.h"
#include "Brenlow/tests/vector_palette_fixture.h"
#include "platform/numbers.h"
#include "testing/programs.h"
#include "vector-engine/commands/guides.h"

namespace brenlow {
namespace {

using namespace std::chrono_literals;

// A page with shapes, text-free, and a guides layer the picture leaves out.
const char* kDocument =
    "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"600\" height=\"400\">"
    "<g id=\"L1\"><title>Layer 1</title>"
    "<rect x=\"0\" y=\"0\" width=\"600\" height=\"400\" fill=\"#f4f0e0\"/>"
    "<circle cx=\"150\" cy=\"200\" r=\"120\" fill=\"#d03020\"/>"
    "<rect x=\"320\" y=\"60\" width=\"220\" height=\"140\" fill=\"#2050c0\" transform=\"rotate(10 430 130)\"/>"
    "<path d=\"M 300 380 L 420 240 L 560 380 Z\" fill=\"#30a040\" stroke=\"#000\" stroke-width=\"6\"/>"
    "</g>"
    "<g id=\"wexo_guides_layer\"><line data-wexo-guide=\"v\" x1=\"300\" y1=\"-10000\" x2=\"300\" y2=\"10000\" "
    "stroke=\"#00ffff\" stroke-width=\"8\"/></g>"
    "</svg>";

// ImageMagick's normalised RMSE of two pictures of one size, or a negative value.
double rmse(const std::filesystem::path& a, const std::filesystem::path& b) {
  // compare writes the metric to standard error and exits 1 for pictures that differ.
  std::string text, error;
  // The two paths reach the shell as "$0" and "$1", so their characters need no quoting of their
  // own. 2>&1 brings the metric into the captured text, and exit 0 keeps pictures that merely
  // differ from looking like a failed run.
  korvi::testing::run_program_output(
      {"sh", "-c", "compare -metric RMSE \"$0\" \"$1\" null: 2>&1; exit 0", a.string(), b.string()}, &text, {},
      &error);
  // compare prints the absolute error and then the normalised one in parentheses, as in "1234.5
  // (0.0188)". What stands between the parentheses is taken, 0 for equal pictures and 1 at the
  // most.
  const std::size_t open = text.find('('), close = text.find(')');
  double value = -1;
  if (open == std::string::npos || close == std::string::npos ||
      !platform::parse_double(std::string_view(text).substr(open + 1, close - open - 1), &value)) {
    // The failure has to be recorded here, because the -1 returned next would pass a caller's
    // "less than 0.03".
    ADD_FAILURE() << "compare said: " << text;
    return -1;
  }
  return value;
}

// Shows the palette for a document and writes its finished picture as a PNG that the outside
// programs can read.
class NavigatorOutside : public VectorPaletteFixture {
 protected:
  // The picture arrives while events run, hence the wait. The reference returned points into
  // view_, so a second call, which replaces view_, ends the life of the first picture.
  const WexoNavigatorPicture& picture_of(Document* document) {
    manager_->setActiveDoc(document->doc_gui);
    view_ = std::make_unique<WexoNavigatorPaletteView>(*manager_, document->doc_gui);
    view_->show();
    EXPECT_TRUE(run_events_until([&] { return view_->thumbnail().picture().has_value(); }, 10000ms));
    return *view_->thumbnail().picture();
  }
  std::filesystem::path save(const WexoNavigatorPicture& p, const char* name) {
    const std::filesystem::path path = dir_.path() / name;
    // QImage borrows the pixels here without copying them, and p.rgba outlives the temporary. Rows
    // are packed without padding: 4 bytes a pixel, 1440 bytes for a width of 360.
    QImage(p.rgba.data(), p.width, p.height, p.width * 4, QImage::Format_RGBA8888).save(QString::fromStdString(path.string()));
    return path;
  }
  std::unique_ptr<WexoNavigatorPaletteView> view_;
};

TEST_F(NavigatorOutside, the_vector_picture_matches_rsvg_convert_without_the_guides) {
  if (!korvi::testing::program_on_path("rsvg-convert") || !korvi::testing::program_on_path("compare"))
    GTEST_SKIP() << "rsvg-convert or ImageMagick is not installed";
  open_vector_document(kDocument, "shapes.svg");
  const WexoNavigatorPicture& picture = picture_of(document_);
  // 600 × 400 at 360 pixels wide is a scale of 0.6, hence 240 rows. The size is settled first,
  // since rmse needs two pictures of one size.
  ASSERT_EQ(picture.width, 360);
  ASSERT_EQ(picture.height, 240);
  const std::filesystem::path ours = save(picture, "ours.png");
  const std::filesystem::path stripped = dir_.path() / "stripped.svg", theirs = dir_.path() / "theirs.png";
  // rsvg-convert knows nothing of guides and would draw the layer as an ordinary line, so it gets
  // the text without it.
  ASSERT_TRUE(platform::write_file_atomically(stripped, svgscene::strip_guides_layer(kDocument)));
  ASSERT_TRUE(korvi::testing::run_program({"rsvg-convert", "-w", "360", "-o", theirs.string(), stripped.string()}));
  const double vector_rmse = rmse(ours, theirs);
  RecordProperty("rmse", platform::format_general(vector_rmse, 4));
  // The margin leaves room for two renderers smoothing the same edges differently.
  EXPECT_LT(vector_rmse, 0.03);
  // The guide would show: the check sees a picture that kept it.
  const std::filesystem::path guided = dir_.path() / "guided.svg", with_guide = dir_.path() / "with_guide.png";
  ASSERT_TRUE(platform::write_file_atomically(guided, kDocument));
  ASSERT_TRUE(korvi::testing::run_program({"rsvg-convert", "-w", "360", "-o", with_guide.string(), guided.string()}));
  // Both of these renderings come from rsvg-convert, so they differ by the guide alone: a cyan
  // strip 8 × 0.6 = 4.8 pixels wide around x = 180.
  EXPECT_GT(rmse(with_guide, theirs), rmse(ours, theirs));
}

TEST_F(NavigatorOutside, the_raster_picture_matches_vipsthumbnail) {
  if (!korvi::testing::program_on_path("vipsthumbnail") || !korvi::testing::program_on_path("compare"))
    GTEST_SKIP() << "vipsthumbnail or ImageMagick is not installed";
  QImage photo(1800, 1200, QImage::Format_RGB32);
  {
    // The inner block ends the painter, and with it the drawing, before the image is saved.
    QPainter p(&photo);
    QLinearGradient g(0, 0, 1800, 1200);
    g.setColorAt(0, QColor(20, 60, 160));
    g.setColorAt(1, QColor(240, 200, 80));
    p.fillRect(photo.rect(), g);
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(QColor(200, 40, 40));
    p.setPen(Qt::NoPen);
    p.drawEllipse(QPointF(600, 600), 400, 400);
    p.setBrush(QColor(250, 250, 250));
    p.drawRect(1100, 200, 500, 300);
  }
  const std::filesystem::path source = dir_.path() / "photo.png";
  ASSERT_TRUE(photo.save(QString::fromStdString(source.string())));
  delegate_ = quiet_test_delegate();
  Document* raster = open_booted_document(delegate_->doc_controller, source);
  // Checked before the pointer goes into docs_, so a failed open ends the test here.
  ASSERT_TRUE(raster);
  docs_.emplace_back(raster);
  const WexoNavigatorPicture& picture = picture_of(raster);
  ASSERT_EQ(picture.width, 360);
  ASSERT_EQ(picture.height, 240);
  const std::filesystem::path ours = save(picture, "ours.png"), theirs = dir_.path() / "theirs.png";
  // --size 360 fits the picture into a 360-pixel square: 1800 × 1200 shrinks by 5 to 360 × 240,
  // the palette's own size.
  ASSERT_TRUE(korvi::testing::run_program({"vipsthumbnail", "--size", "360", "-o", theirs.string(), source.string()}));
  const double raster_rmse = rmse(ours, theirs);
  RecordProperty("rmse", platform::format_general(raster_rmse, 4));
  EXPECT_LT(raster_rmse, 0.03);
}

}  // namespace
}  // namespace brenlow
