// Edit ▸ Paste Artwork and the canvas's Paste: another program's SVG text,
// PDF or picture comes onto the page as one step, a link to an SVG file is
// downloaded and imported; the picture wrapper is well-formed whatever its
// data holds; an empty clipboard or a failed link is said aloud. Artwork
// from outside (pasted, or an SVG file placed with File ▸ Place) brings in
// only what it carries and the pictures inside the placed file's own folder;
// the window's own copies keep their references.

#include <gtest/gtest.h>

#include <QApplication>
#include <QBuffer>
#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QMessageBox>
#include <QMimeData>
#include <QPainter>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Brenlow/AppDelegate.h"
#include "Brenlow/doc-manager/Document.h"
#include "Brenlow/doc-manager/WexoArtworkPasteRoad.h"
#include "Brenlow/doc-manager/WexoAutoRecovery.h"
#include "Brenlow/doc-manager/WexoDocManager.h"
#include "Brenlow/doc-manager/WexoQuitReview.h"
#include "Brenlow/doc-manager/WexoVectorEditRoads.h"
#include "Brenlow/doc-manager/WexoVectorPlaceRoads.h"
#include "Brenlow/models/engine/WexoSkiaEngine.h"
#include "Brenlow/tests/open_document.h"
#include "Brenlow/tests/qt_test_app.h"
#include "Brenlow/windowing/WexoSystemPasteboard.h"
#include "SkiaBridge/WexoSkiaModel.h"
#include "SkiaBridge/raster-facade/selection_job.h"
#include "packages/utilities/tests/log_capture.h"
#include "platform/atomic_file.h"
#include "platform/base64.h"
#include "platform/log.h"
#include "testing/loopback_http_server.h"
#include "testing/pdf_fixtures.h"
#include "testing/programs.h"
#include "testing/shared_fixtures.h"
#include "testing/temp_dir.h"
#include "vector-engine/geometry/element_references.h"
#include "vector-engine/scene/scene.h"
#include "Brenlow/doc-manager/WexoWindowRoads.h"

namespace brenlow {
namespace {

using namespace std::chrono_literals;

// The page is 200 by 100 with one titled layer. Expected positions follow from this size: artwork
// of 100 by 50 is centred at x 50 and y 25, and a picture 40 wide at x 80.
const char* kPage =
    "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"200\" height=\"100\">"
    "<g id=\"L1\"><title>Layer 1</title></g></svg>";

// Reading also closes the boxes, so a second call returns just what has appeared since. Tests use
// this both to check messages and to clear them before the next case.
std::vector<std::string> shown_messages(bool with_details = false) {
  std::vector<std::string> found;
  for (QWidget* w : QApplication::allWidgets()) {
    if (auto* box = qobject_cast<QMessageBox*>(w); box && box->isVisible()) {
      found.push_back(box->text().toStdString());
      if (with_details) found.back() += " | " + box->informativeText().toStdString();
      box->close();
    }
  }
  return found;
}

// Looks without closing, so it can serve as the condition of a wait; shown_messages then still
// finds the box and reads its text.
bool message_shown() {
  for (QWidget* w : QApplication::allWidgets())
    if (auto* box = qobject_cast<QMessageBox*>(w); box && box->isVisible()) return true;
  return false;
}

// The pixel size in a PNG data URL's header.
std::pair<std::uint32_t, std::uint32_t> png_size_of(const std::string& data_url) {
  const std::string prefix = "data:image/png;base64,";
  if (data_url.rfind(prefix, 0) != 0) return {0, 0};
  // 64 base64 characters are whole groups of four and decode to 48 bytes, enough for the header
  // without decoding the picture. A PNG has 8 bytes of signature, 4 of chunk length and 4 of chunk
  // type, so the width begins at byte 16 and the height at byte 20.
  const std::string png = platform::base64_decode(std::string_view(data_url).substr(prefix.size(), 64));
  if (png.size() < 24) return {0, 0};
  // PNG numbers are big-endian: the bytes 0, 0, 1, 161 give 256 + 161 = 417. Each char goes
  // through uint8_t first, because a signed char of 128 or more would otherwise spread its sign
  // over the upper bits.
  const auto be = [&](std::size_t at) {
    return (std::uint32_t(std::uint8_t(png[at])) << 24) | (std::uint32_t(std::uint8_t(png[at + 1])) << 16) |
           (std::uint32_t(std::uint8_t(png[at + 2])) << 8) | std::uint32_t(std::uint8_t(png[at + 3]));
  };
  return {be(16), be(20)};
}

// Sizes are in points, 72 to the inch. The red square in the corner gives the page something to
// draw.
std::string pdf_of_page(double width, double height) {
  korvi::testing::PdfFixturePage page;
  page.width = width;
  page.height = height;
  page.content = "1 0 0 rg 0 0 20 20 re f";
  return korvi::testing::pdf_fixture({page});
}

// The buffer has to be open for writing before the image is saved; the encoded bytes then land in
// the array that is returned.
QByteArray png_of(int width, int height) {
  QImage image(width, height, QImage::Format_ARGB32);
  image.fill(Qt::red);
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "PNG");
  return bytes;
}

// The ampersand, the less-than sign and the quote would each break the attribute if written raw.
// The sizes 1e-7 and 1e16 are ones that common number formatting writes with an exponent, so the
// test asks for the full digits.
TEST(PastedImageWrapper, escapes_its_data_and_writes_plain_numbers) {
  const std::string svg = WexoArtworkPasteRoad::pastedImageWrapper("data:a&b<c\"d", 10, 2.5, 1e-7, 1e16);
  EXPECT_NE(svg.find("xlink:href=\"data:a&amp;b&lt;c&quot;d\""), std::string::npos) << svg;
  EXPECT_EQ(svg.find("e+"), std::string::npos) << svg;
  EXPECT_EQ(svg.find("e-"), std::string::npos) << svg;
  EXPECT_NE(svg.find("x=\"10\" y=\"2.5\" width=\"0.0000001\" height=\"10000000000000000\""), std::string::npos)
      << svg;
  EXPECT_NE(svg.find("id=\"wexo_place_tmp\" preserveAspectRatio=\"none\" style=\"pointer-events:inherit\""),
            std::string::npos);
  // An outside reader agrees that it is well-formed XML.
  if (!korvi::testing::program_on_path("xmllint")) GTEST_SKIP() << "xmllint is not installed";
  // The string checks have already run by this point, so a machine without xmllint skips just the
  // outside reading. With --noout the program prints no document, and its exit status gives the
  // verdict.
  korvi::testing::TempDir dir;
  ASSERT_TRUE(platform::write_file_atomically(dir / "wrapper.svg", svg));
  EXPECT_TRUE(korvi::testing::run_program({"xmllint", "--noout", (dir / "wrapper.svg").string()}));
}

// Scheme and host come back in lower case, while the path keeps its case. Blanks around the link
// are trimmed, but words before it refuse it. The .svg ending is sought in the path, so a query
// that ends in .svg does not count, and a query or fragment after a good path is kept.
TEST(SVGLinkRule, takes_http_links_to_svg_files_only) {
  const struct {
    const char* text;
    const char* link;  // nullptr: not a link
  } cases[] = {
      {"https://example.org/art/a.svg", "https://example.org/art/a.svg"},
      {"HTTP://Example.org/A.SVG", "http://example.org/A.SVG"},
      {" \t https://example.org/a.svg\r\n", "https://example.org/a.svg"},
      {"https://example.org/a.svg?size=2#top", "https://example.org/a.svg?size=2#top"},
      {"http://127.0.0.1:8080/a.svg", "http://127.0.0.1:8080/a.svg"},
      {"https://example.org/a.svg.png", nullptr},
      {"https://example.org/?file=a.svg", nullptr},
      {"ftp://example.org/a.svg", nullptr},
      {"file:///home/me/a.svg", nullptr},
      {"https:///a.svg", nullptr},
      {"https:a.svg", nullptr},
      {"/home/me/a.svg", nullptr},
      {"see https://example.org/a.svg", nullptr},
      {"", nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    const std::optional<std::string> link = WexoArtworkPasteRoad::svg_url_of_text(c.text);
    if (c.link) {
      // The expected text is wrapped in a string so that contents are compared. A refused text
      // must give no value at all, which is different from an empty link.
      EXPECT_EQ(link, std::string(c.link));
    } else {
      EXPECT_EQ(link, std::nullopt);
    }
  }
}

// At 300 dpi, 100 points make 416.7 pixels, rounded to 417, and 50 make 208. The strip is scaled
// by 8192 / 100000, so its 100 points become 8 pixels. The square root of 40 million is 6324.6,
// and the square stays at 6324 because 6325 a side would be 40,005,625 pixels.
TEST(PastedPDF, is_drawn_at_most_300_dpi_within_8192_pixels_a_side_and_40_megapixels) {
  const struct {
    const char* what;
    double width, height;
    std::uint32_t pixel_width, pixel_height;
  } cases[] = {
      {"small page at 300 dpi", 100, 50, 417, 208},
      {"long strip by the side bound, below 72 dpi", 100000, 100, 8192, 8},
      {"large square by the pixel bound", 20000, 20000, 6324, 6324},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::optional<WexoArtworkPasteRoad::PDFArtwork> art = WexoArtworkPasteRoad::rasterizedPDF(
        pdf_of_page(c.width, c.height));
    ASSERT_TRUE(art);
    // The size in points is the page's own even where the pixels were reduced: the strip stays
    // 100000 wide though it is drawn with 8192. Placement on the page relies on these points, not
    // on the pixel count.
    EXPECT_DOUBLE_EQ(art->width, c.width);
    EXPECT_DOUBLE_EQ(art->height, c.height);
    EXPECT_EQ(png_size_of(art->data_url), std::make_pair(c.pixel_width, c.pixel_height));
    EXPECT_LE(std::int64_t(c.pixel_width) * c.pixel_height, WexoArtworkPasteRoad::kMaxPixels);
  }
  // Refusal has to cover a header with nothing usable behind it, text of another kind, and a real
  // PDF that ends after 120 bytes. Each must give no artwork rather than an empty picture.
  for (const std::string& bad : {std::string("%PDF-1.4 cut short"), std::string("not a pdf"),
                                 pdf_of_page(100, 50).substr(0, 120)})
    EXPECT_FALSE(WexoArtworkPasteRoad::rasterizedPDF(bad)) << bad;
}

// A US Letter page comes in at 300 dpi, 2550 × 3300, and looks as poppler's
// own pdftoppm draws it at that resolution.
TEST(PastedPDF, a_us_letter_page_is_2550_by_3300_and_drawn_as_pdftoppm_draws_it) {
  // No size is set, so the fixture's default page is used, checked below as 612 by 792 points.
  // Times 300 / 72 this gives 2550 by 3300 pixels.
  korvi::testing::PdfFixturePage page;
  // A filled box, a thick curve, a triangle and a thin bar exercise different kinds of drawing.
  // PDF's y axis points up, so the bar at y 740 belongs near the top, and a page drawn upside down
  // would not match.
  page.content =
      "0 0.5 1 rg 72 72 300 200 re f "
      "1 0 0 RG 8 w 100 500 m 300 700 500 500 400 300 c S "
      "0 0.6 0 rg 306 396 m 500 396 l 400 600 l h f "
      "0.2 0.2 0.2 rg 40 740 532 12 re f";
  const std::string pdf = korvi::testing::pdf_fixture({page});
  const std::optional<WexoArtworkPasteRoad::PDFArtwork> art = WexoArtworkPasteRoad::rasterizedPDF(pdf);
  ASSERT_TRUE(art);
  EXPECT_DOUBLE_EQ(art->width, 612);
  EXPECT_DOUBLE_EQ(art->height, 792);
  ASSERT_EQ(png_size_of(art->data_url), std::make_pair(std::uint32_t(2550), std::uint32_t(3300)));

  if (!korvi::testing::program_on_path("pdftoppm") || !korvi::testing::program_on_path("compare"))
    GTEST_SKIP() << "pdftoppm or ImageMagick's compare is not installed";
  // The folder is chosen by a digest of the PDF, so a change to the page's content leads to a new
  // reference instead of a comparison with the old one.
  const std::filesystem::path folder =
      korvi::testing::shared_fixture_folder("pasted-pdf-letter", korvi::testing::fixture_digest(pdf));
  std::string why;
  // The reference is made once and then shared. The maker succeeds when both the PDF is written
  // and pdftoppm has run, and with -singlefile the result is named reference.png, with no page
  // number added.
  ASSERT_TRUE(korvi::testing::make_fixture_once(
      folder, "pdftoppm-300",
      [&](std::string* error) {
        return platform::write_file_atomically(folder / "letter.pdf", pdf) &&
               korvi::testing::run_program({"pdftoppm", "-r", "300", "-png", "-singlefile",
                                            (folder / "letter.pdf").string(), (folder / "reference").string()},
                                           {}, error);
      },
      &why))
      << why;

  // Ours over white paper, as pdftoppm draws the page.
  const std::string prefix = "data:image/png;base64,";
  const std::string png = platform::base64_decode(std::string_view(art->data_url).substr(prefix.size()));
  QImage ours;
  ASSERT_TRUE(ours.loadFromData(reinterpret_cast<const uchar*>(png.data()), static_cast<int>(png.size()), "PNG"));
  // This format has no transparency, so parts of our picture that were never painted count as
  // white paper and not as a difference from the reference.
  QImage flat(ours.size(), QImage::Format_RGB32);
  flat.fill(Qt::white);
  // The painter is a temporary that ends with this statement, so the drawing is finished before
  // the image is saved below.
  QPainter(&flat).drawImage(0, 0, ours);
  korvi::testing::TempDir dir;
  ASSERT_TRUE(flat.save(QString::fromStdString((dir / "ours.png").string())));
  std::string output;
  // The tool writes its figure to the error stream and exits with a failure status when pictures
  // differ, hence the redirection and the closing true. The two paths are passed as arguments, so
  // the shell does not split or interpret them.
  korvi::testing::run_program_output({"sh", "-c", "compare -metric PSNR \"$0\" \"$1\" null: 2>&1; true",
                                      (dir / "ours.png").string(), (folder / "reference.png").string()},
                                     &output);
  // Identical pictures have an infinite PSNR, printed as "inf", which is counted as 99. The bound
  // of 35 dB allows a root-mean-square difference of about 1.8 percent of the full range, room for
  // edges that two programs smooth differently.
  const double db = output.rfind("inf", 0) == 0 ? 99.0 : korvi::testing::leading_number(output);
  EXPECT_GT(db, 35) << "PSNR against pdftoppm -r 300: " << output;
}

// Pasting gives elements fresh ids: the cases are told apart by their class.
std::string image(const std::string& name, const std::string& href) {
  // Both texts go in unescaped, so callers must pass values that are valid inside an attribute.
  // The name becomes the class by which href_of finds the element again.
  return "<image class=\"" + name + "\" width=\"4\" height=\"4\" xlink:href=\"" + href + "\"/>";
}

// The rectangle gives the drawing content of its own besides the pictures. The xlink namespace has
// to be declared here because the elements made by image() use its prefix.
std::string artwork(const std::string& body) {
  return "<svg xmlns=\"http://www.w3.org/2000/svg\" xmlns:xlink=\"http://www.w3.org/1999/xlink\">"
         "<rect id=\"shape\" width=\"31\" height=\"11\"/>" +
         body + "</svg>";
}

// The picture a PNG data URL carries; empty for any other reference.
std::string carried(const std::string& href) {
  // The decoded bytes can be compared directly with a file on disk, so a match proves that the
  // picture was embedded unchanged and not encoded anew.
  const std::string prefix = "data:image/png;base64,";
  return href.rfind(prefix, 0) == 0 ? platform::base64_decode(std::string_view(href).substr(prefix.size())) : "";
}

// The fixture runs the real paste roads against the system clipboard, with a quiet application
// delegate that opens the documents. The general pasteboard is shared by the whole process, so it
// is exchanged for the length of a test and put back afterwards.
class ArtworkPaste : public ::testing::Test {
 protected:
  // The Qt application must exist before the delegate and the clipboard are used. The pasteboard
  // found here is remembered before it is replaced, since TearDown has to restore that same one.
  void SetUp() override {
    ensure_qt_test_application();
    WexoQuitReview::reset();
    delegate_ = quiet_test_delegate();
    installed_ = skiabridge::SelectionJob::generalPasteboard();
    skiabridge::SelectionJob::setGeneralPasteboard(std::make_shared<WexoSystemPasteboard>());
  }
  // Boxes a test left open are closed first, so they cannot show up in the next test's messages.
  // The delegate goes after the pasteboard is restored, and the short event run lets deferred work
  // finish before the quit state is cleared once more.
  void TearDown() override {
    shown_messages();
    skiabridge::SelectionJob::setGeneralPasteboard(installed_);
    WexoAutoRecovery::shared().reset();
    delegate_.reset();
    run_events_for(20ms);
    WexoQuitReview::reset();
  }
  // ASSERT cannot be used in a function that returns a value, so a failed write is only recorded
  // here. Callers check the returned document for null before going on.
  Document* open() {
    const std::filesystem::path path = dir_ / "page.svg";
    EXPECT_TRUE(platform::write_file_atomically(path, kPage));
    return open_booted_document(delegate_->doc_controller, path);
  }
  // The clipboard takes ownership of the data, so callers must not delete it or use it for a
  // second put. The event run gives the clipboard time to announce its new contents.
  static void put(QMimeData* data) {
    QGuiApplication::clipboard()->setMimeData(data);
    run_events_for(20ms);
  }

  // An engine that gives no text reads as an empty string, so a search for expected artwork fails
  // plainly instead of reaching into an empty optional.
  static std::string text_of(Document* document) {
    return document->doc_gui->vector().native_engine().js_get_svg_string_a().value_or("");
  }

  // Declared before the delegate and therefore destroyed after it, so the folder is still there
  // while open documents are closed.
  korvi::testing::TempDir dir_;
  std::unique_ptr<AppDelegate> delegate_;
  std::shared_ptr<skiabridge::WexoPasteboard> installed_;
};

TEST_F(ArtworkPaste, pdf_artwork_comes_in_as_one_image_of_its_size_in_points_centred_on_the_page) {
  Document* document = open();
  ASSERT_NE(document, nullptr);
  korvi::testing::LogCapture log;
  // The line checked below is written at Debug level, so the threshold is lowered before pasting.
  platform::set_min_log_level(platform::LogLevel::Debug);
  auto* pdf = new QMimeData();
  const std::string bytes = pdf_of_page(100, 50);
  // The length is passed explicitly because PDF data may hold zero bytes, at which a plain C
  // string would end.
  pdf->setData("application/pdf", QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size())));
  put(pdf);
  ASSERT_TRUE(document->doc_gui->roads().artwork_paste().pasteArtwork());
  // One label for the whole paste means that a single undo takes the artwork away again.
  EXPECT_EQ(document->doc_gui->vector().skia_model()->undoStackLabels(), std::vector<std::string>{"Place Image"});
  const std::string text = text_of(document);
  // Centring gives (200 - 100) / 2 = 50 across and (100 - 50) / 2 = 25 down. The size is the PDF's
  // in points, not the 417 by 208 pixels it is drawn with.
  EXPECT_NE(text.find("x=\"50\" y=\"25\" width=\"100\" height=\"50\""), std::string::npos) << text.substr(0, 600);
  EXPECT_TRUE(log.contains("DEBUG paste: PDF clipboard rasterized to sRGB 100x50pt (no native PDF importer)"));
  EXPECT_TRUE(shown_messages().empty());
}

TEST_F(ArtworkPaste, bytes_that_are_no_pdf_are_refused_and_said_aloud) {
  Document* document = open();
  ASSERT_NE(document, nullptr);
  korvi::testing::LogCapture log;
  auto* pdf = new QMimeData();
  // The data begins like a PDF but has no usable structure behind the header, so a check of the
  // first bytes alone would accept it.
  pdf->setData("application/pdf", "%PDF-1.7\n1 0 obj << /Type /Catalog >> garbage");
  put(pdf);
  EXPECT_FALSE(document->doc_gui->roads().artwork_paste().pasteArtwork());
  EXPECT_TRUE(document->doc_gui->vector().skia_model()->undoStackLabels().empty());
  // The log names the cause, while the message is the general one also shown for an empty
  // clipboard. No step may be left in the undo history by the refusal.
  EXPECT_TRUE(log.contains("WARN paste: PDF clipboard could not be rasterized (GPU engine has no PDF importer)"));
  EXPECT_EQ(shown_messages(), std::vector<std::string>{"No Illustrator/PDF/SVG artwork found on the clipboard."});
}

// SVG text before PDF before pictures, the window's own text before all;
// the canvas's Paste ends in the same roads.
TEST_F(ArtworkPaste, svg_text_goes_before_pdf_and_pdf_before_pictures) {
  Document* document = open();
  ASSERT_NE(document, nullptr);
  const std::string pdf = pdf_of_page(100, 50);
  const QByteArray pdf_bytes(pdf.data(), static_cast<qsizetype>(pdf.size()));
  const char* circle = "<svg xmlns=\"http://www.w3.org/2000/svg\"><circle cx=\"5\" cy=\"5\" r=\"4\"/></svg>";
  // Each case takes away the kind that won the one before, so the next in order has to come
  // forward. The marker in the last column fits one kind of artwork: a circle, the PDF's 100 by 50
  // or the picture's 40 by 20.
  const struct {
    const char* what;
    bool svg, pdf, png;
    const char* found;
  } cases[] = {
      {"svg, pdf and png", true, true, true, "<circle"},
      {"pdf and png", false, true, true, "width=\"100\" height=\"50\""},
      {"png alone", false, false, true, "width=\"40\" height=\"20\""},
  };
  for (const bool canvas : {false, true}) {
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(c.what) + (canvas ? " on the canvas" : " by Paste Artwork"));
      auto* data = new QMimeData();
      if (c.svg) data->setData("image/svg+xml", circle);
      if (c.pdf) data->setData("application/pdf", pdf_bytes);
      if (c.png) data->setData("image/png", png_of(40, 20));
      put(data);
      // Cursor and text are taken before the paste so that the checks measure this case alone. A
      // marker already on the page would prove nothing, so its absence beforehand is checked too.
      const std::int64_t before = document->doc_gui->vector().skia_model()->undoCursor();
      const std::string text_before = text_of(document);
      if (canvas) {
        EXPECT_TRUE(document->doc_gui->roads().vector_edit_roads().canPaste());
        document->doc_gui->roads().vector_edit_roads().paste();
      } else {
        EXPECT_TRUE(document->doc_gui->roads().artwork_paste().pasteArtwork());
      }
      EXPECT_EQ(document->doc_gui->vector().skia_model()->undoCursor(), before + 1);
      EXPECT_EQ(text_before.find(c.found), std::string::npos);
      EXPECT_NE(text_of(document).find(c.found), std::string::npos);
      // Undoing proves that the paste was one whole step and also clears the page for the next
      // case.
      document->doc_gui->vector().skia_model()->undo();
      EXPECT_EQ(text_of(document).find(c.found), std::string::npos) << "the one step takes it away again";
    }
  }
  auto* words = new QMimeData();
  words->setText("no artwork");
  put(words);
  // Plain words make the canvas's Paste unavailable without a message; asking whether a paste is
  // possible must stay silent.
  EXPECT_FALSE(document->doc_gui->roads().vector_edit_roads().canPaste());
  EXPECT_TRUE(shown_messages().empty());
}

// Links on a loopback server, pasted on the canvas: what each answer does.
TEST_F(ArtworkPaste, a_pasted_svg_link_is_downloaded_and_imported_or_said_to_have_failed) {
  Document* document = open();
  ASSERT_NE(document, nullptr);
  const std::string drawing =
      "<svg xmlns=\"http://www.w3.org/2000/svg\" xmlns:xlink=\"http://www.w3.org/1999/xlink\">"
      "<rect width=\"31\" height=\"11\"/>"
      "<image width=\"5\" height=\"5\" xlink:href=\"file:///etc/hostname\"/>"
      "<image width=\"5\" height=\"5\" href=\"../secret.png\"/></svg>";
  // The handler refers to this variable, but the port is known only once the server has been
  // built. Since no request comes before the assignment below, the handler never reads it empty.
  std::string port;  // set before the first request
  korvi::testing::LoopbackHttpServer server([&](const korvi::testing::LoopbackHttpServer::Request& r) {
    using Answer = korvi::testing::LoopbackHttpServer::Answer;
    if (r.path == "/ok.svg") {
      Answer a(200, drawing, {{"Content-Type", "text/plain"}});
      // The slow answer keeps the download running after paste returns, so the check that the
      // window is not held has something to measure. The text/plain type on the same answer shows
      // that a drawing is accepted under it.
      a.byte_delay = std::chrono::milliseconds(1);
      return a;
    }
    if (r.path == "/moved.svg") return Answer(302, "", {{"Location", "/ok.svg"}});
    if (r.path == "/to-file.svg") return Answer(302, "", {{"Location", "file:///etc/passwd"}});
    // This machine by other spellings: a redirect may not turn the link there.
    if (r.path == "/to-any.svg") return Answer(302, "", {{"Location", "http://0.0.0.0:" + port + "/ok.svg"}});
    if (r.path == "/to-mapped.svg")
      return Answer(307, "", {{"Location", "http://[::ffff:127.0.0.1]:" + port + "/ok.svg"}});
    // The number after "/hop" is read up to the dot, so /hop0.svg leads to /hop1.svg and so on
    // without end. The first request plus five followed redirects make six requests, and the sixth
    // redirect is refused.
    if (r.path.rfind("/hop", 0) == 0) {
      const int n = std::stoi(r.path.substr(4));
      return Answer(301, "", {{"Location", "/hop" + std::to_string(n + 1) + ".svg"}});
    }
    // The byte e9 is an accented e in Latin 1 and is not valid UTF-8 in this place. The answer
    // names no character set, so the import has to fall back by itself and store the letter as the
    // two bytes c3 a9.
    if (r.path == "/latin.svg")
      return Answer(
          200,
          "<svg xmlns=\"http://www.w3.org/2000/svg\"><rect width=\"31\" height=\"11\"/><text>caf\xe9</text></svg>");
    if (r.path == "/note.svg")
      return Answer(200, "<?xml version=\"1.0\"?><!-- no drawing -->", {{"Content-Type", "image/svg+xml"}});
    if (r.path == "/empty.svg") return Answer(200, "", {{"Content-Type", "image/svg+xml"}});
    if (r.path == "/page.svg")
      return Answer(200, "<html><body>hello</body></html>", {{"Content-Type", "Text/HTML; charset=utf-8"}});
    if (r.path == "/huge.svg") {
      Answer a(200, "", {{"Content-Type", "image/svg+xml"}});
      // One byte above the limit is the smallest answer that must be refused. Its spaces are
      // generated as they are sent, so the test need not hold the whole body.
      a.generated_length = WexoArtworkPasteRoad::kMaxLinkBytes + 1;
      a.generate = [](std::size_t, char* out, std::size_t count) { std::fill(out, out + count, ' '); };
      return a;
    }
    return Answer(404, "not here");
  });
  ASSERT_FALSE(server.base_url().empty());
  port = server.base_url().substr(server.base_url().rfind(':') + 1);
  const std::string load_alert =
      "Could not load SVG from URL. | The pasted link could not be downloaded, or it does not point to an SVG file.";
  // The request count shows how far each link got: 2 when a redirect is followed, 1 when its
  // target is refused before being asked. An empty log text in a failing case means that no
  // warning is expected, just the message.
  const struct {
    const char* path;
    bool imported;
    std::string log;  // the WARN line's start
    std::size_t requests;
  } cases[] = {
      {"/ok.svg", true, "", 1},
      {"/moved.svg", true, "", 2},
      {"/missing.svg", false, "paste SVG URL: HTTP 404 for " + server.base_url() + "/missing.svg", 1},
      {"/to-file.svg", false, "paste SVG URL: download failed — the link redirects to an address that is not http", 1},
      {"/hop0.svg", false, "paste SVG URL: download failed — the link redirects more than 5 times", 6},
      {"/to-any.svg", false, "paste SVG URL: download failed — the address 0.0.0.0 leads to this machine", 1},
      {"/to-mapped.svg", false, "paste SVG URL: download failed — the address ::ffff:", 1},
      {"/latin.svg", true, "", 1},
      {"/note.svg", false, "paste SVG URL: download failed — ", 1},
      {"/empty.svg", false, "", 1},
      {"/page.svg", false, "paste SVG URL: content is not SVG (mime=text/html) for " + server.base_url() + "/page.svg",
       1},
      {"/huge.svg", false, "paste SVG URL: download failed — the answer was larger than the limit", 1},
  };
  // The server keeps its requests for the whole test, so the expected number is a running total.
  // Equality after each case also catches a request that should not have been sent.
  std::size_t requests = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    korvi::testing::LogCapture log;
    auto* link = new QMimeData();
    // The blank before the link and the newline after it are what copied text often carries; they
    // must not stop it from being recognised.
    link->setText(QString::fromStdString(" " + server.base_url() + c.path + "\n"));
    put(link);
    ASSERT_TRUE(document->doc_gui->roads().vector_edit_roads().canPaste());
    const std::int64_t before = document->doc_gui->vector().skia_model()->undoCursor();
    document->doc_gui->roads().vector_edit_roads().paste();
    if (c.imported) {
      EXPECT_EQ(document->doc_gui->vector().skia_model()->undoCursor(), before)
          << "the download does not hold the window";
      // The import arrives through the event loop, so the test runs events until the cursor has
      // moved by one, for 30 seconds at most.
      ASSERT_TRUE(
          run_events_until([&] { return document->doc_gui->vector().skia_model()->undoCursor() == before + 1; }, 30s));
      const std::string text = text_of(document);
      EXPECT_NE(text.find("width=\"31\" height=\"11\""), std::string::npos);
      if (std::string(c.path) == "/latin.svg")
        EXPECT_NE(text.find("caf\xc3\xa9"), std::string::npos) << "read as Latin 1";
      EXPECT_EQ(text.find("/etc/hostname"), std::string::npos) << "files the drawing names are not read";
      EXPECT_EQ(text.find("secret.png"), std::string::npos);
      EXPECT_TRUE(shown_messages().empty());
      document->doc_gui->vector().skia_model()->undo();
    } else {
      // Failure is reported later as well. The wait just looks for a box, and shown_messages then
      // reads it with its details and closes it for the next case.
      ASSERT_TRUE(run_events_until(message_shown, 30s));
      EXPECT_EQ(shown_messages(true), std::vector<std::string>{load_alert});
      EXPECT_EQ(document->doc_gui->vector().skia_model()->undoCursor(), before);
      if (c.log.empty()) {
        EXPECT_FALSE(log.any_starts_with("WARN paste SVG URL")) << "an empty answer is only shown";
      } else {
        EXPECT_TRUE(log.any_starts_with("WARN " + c.log)) << (log.lines().empty() ? "" : log.lines().back());
      }
    }
    requests += c.requests;
    EXPECT_EQ(server.requests().size(), requests);
  }
  // The first request is the one for /ok.svg. SVG and XML are asked for by name, and the closing
  // wildcard still permits servers that send another type.
  EXPECT_EQ(server.requests().front().headers["accept"], "image/svg+xml,text/xml,*/*");
}

TEST_F(ArtworkPaste, pictures_and_svg_come_onto_the_page_in_one_step) {
  Document* document = open();
  ASSERT_NE(document, nullptr);
  WexoArtworkPasteRoad& road = document->doc_gui->roads().artwork_paste();
  skiabridge::WexoSkiaModel& master = *document->doc_gui->vector().skia_model();

  auto* picture = new QMimeData();
  picture->setData("image/png", png_of(40, 20));
  put(picture);
  ASSERT_TRUE(road.pasteArtwork());
  EXPECT_EQ(master.undoStackLabels(), std::vector<std::string>{"Place Image"});
  const std::string text = document->doc_gui->vector().native_engine().js_get_svg_string_a().value_or("");
  EXPECT_NE(text.find("<image"), std::string::npos);
  // The picture is 40 pixels wide and comes in 40 units wide, so its left edge lies at (200 - 40)
  // / 2 = 80.
  EXPECT_NE(text.find("x=\"80\""), std::string::npos) << "centred on the 200 wide page";

  auto* svg = new QMimeData();
  svg->setText("<svg xmlns=\"http://www.w3.org/2000/svg\"><circle cx=\"5\" cy=\"5\" r=\"4\"/></svg>");
  put(svg);
  ASSERT_TRUE(road.pasteArtwork());
  EXPECT_EQ(master.undoStackLabels().size(), 2u);
  EXPECT_TRUE(shown_messages().empty());

  // Too large a picture, or only words: nothing comes in, and the window says so.
  auto* huge = new QMimeData();
  // 9000 pixels exceed the bound of 8192 on a side although the picture has just 18,000 pixels in
  // total, so it is the side that refuses it.
  huge->setData("image/png", png_of(9000, 2));
  put(huge);
  EXPECT_FALSE(road.pasteArtwork());
  auto* words = new QMimeData();
  words->setText("no artwork");
  put(words);
  EXPECT_FALSE(road.pasteArtwork());
  const std::string nothing = "No Illustrator/PDF/SVG artwork found on the clipboard.";
  // Each refusal shows its own message, and both boxes are still open here. The two earlier steps
  // remain in the history, so a refused paste neither adds nor removes one.
  EXPECT_EQ(shown_messages(), (std::vector<std::string>{nothing, nothing}));
  EXPECT_EQ(master.undoStackLabels().size(), 2u);
}

// The host document's folder, the placed file's folder beside it, and a
// picture outside both.
class OutsideReferences : public ArtworkPaste {
 protected:
  // The base set-up comes first, since the delegate and pasteboard are needed as before. The
  // symbolic link lies inside the art folder but leads to a picture outside it, which separates a
  // check of the written path from one of the place it really leads to.
  void SetUp() override {
    ArtworkPaste::SetUp();
    std::filesystem::create_directories(dir_ / "doc");
    std::filesystem::create_directories(dir_ / "art" / "sub");
    for (const char* name : {"outside.png", "doc/beside.png", "art/beside.png", "art/sub/deep.png"}) {
      QImage picture(3, 2, QImage::Format_RGB32);
      picture.fill(QColor(20, 160, 40));
      ASSERT_TRUE(picture.save(QString::fromStdString((dir_ / name).string()), "PNG")) << name;
    }
    std::filesystem::create_symlink(dir_ / "outside.png", dir_ / "art" / "link.png");
    ASSERT_TRUE(platform::write_file_atomically(dir_ / "art" / "notes.txt", "words, not a picture"));
  }

  // The host lies in doc, beside art, and both folders hold a beside.png. The body is put into the
  // layer as it stands, so it must be well-formed SVG that uses at most the xlink prefix declared
  // here.
  Document* open_host(const std::string& body = "") {
    const std::filesystem::path path = dir_ / "doc" / "page.svg";
    EXPECT_TRUE(platform::write_file_atomically(
        path, "<svg xmlns=\"http://www.w3.org/2000/svg\" xmlns:xlink=\"http://www.w3.org/1999/xlink\" width=\"200\" "
              "height=\"100\"><g id=\"L1\"><title>Layer 1</title>" +
                  body + "</g></svg>"));
    return open_booted_document(delegate_->doc_controller, path);
  }
  // The hrefs of the master's elements of that class, in document order.
  static std::vector<std::string> hrefs_of(Document* document, const std::string& name) {
    std::vector<std::string> found;
    std::vector<const svgscene::Node*> stack{&document->doc_gui->vector().skia_model()->masterScene()->root};
    while (!stack.empty()) {
      const svgscene::Node* node = stack.back();
      stack.pop_back();
      if (node->type == svgscene::NodeType::element && node->attr("class") == name) found.push_back(node->href());
      // Children are pushed last to first, so the first is taken off the stack next and the walk
      // keeps document order. The stack holds pointers into the scene, which must not change
      // during the walk.
      for (auto child = node->children.rbegin(); child != node->children.rend(); ++child) stack.push_back(&*child);
    }
    return found;
  }
  // The href of the one element of that class; none when there is not one.
  static std::optional<std::string> href_of(Document* document, const std::string& name) {
    const std::vector<std::string> found = hrefs_of(document, name);
    return found.size() == 1 ? std::optional<std::string>(found.front()) : std::nullopt;
  }
  // A file that cannot be read fails the test under its name, so a wrong path in a table is not
  // mistaken for a lost picture.
  std::string bytes_of(const std::string& name) const {
    std::string bytes;
    EXPECT_TRUE(platform::read_file(dir_ / name, &bytes)) << name;
    return bytes;
  }
  std::string outside() const { return (dir_ / "outside.png").string(); }
};

// File ▸ Place of an SVG: pictures inside its folder come in as data, every
// other reference goes; the elements themselves stay.
TEST_F(OutsideReferences, a_placed_svg_brings_its_own_folders_pictures_and_no_others) {
  Document* document = open_host();
  ASSERT_NE(document, nullptr);
  const std::string beside = (dir_ / "art" / "beside.png").string();
  // What counts is where a relative path ends: "sub/../../art/beside.png" leaves the folder and
  // returns, and is taken, while link.png starts inside and leads out, and is not. Blanks around a
  // path are trimmed. An absolute path is refused even when it points into the folder, and so is a
  // file that holds no picture.
  const struct {
    const char* id;
    std::string href;
    const char* carries;  // the file its picture comes from; null: no reference
  } cases[] = {
      {"beside", "beside.png", "art/beside.png"},
      {"deep", " sub/deep.png ", "art/sub/deep.png"},
      {"up", "../outside.png", nullptr},
      {"back-in", "sub/../../art/beside.png", "art/beside.png"},
      {"absolute", outside(), nullptr},
      {"absolute-inside", beside, nullptr},
      {"file", "file://" + outside(), nullptr},
      {"link", "link.png", nullptr},
      {"words", "notes.txt", nullptr},
      {"web", "https://example.com/a.png", nullptr},
  };
  // The link on the anchor is an address to visit, not a picture to load, so it has to survive
  // while image references are removed.
  std::string body = "<a class=\"hyperlink\" xlink:href=\"https://example.com/\"><circle r=\"2\"/></a>";
  for (const auto& c : cases) body += image(c.id, c.href);
  ASSERT_TRUE(platform::write_file_atomically(dir_ / "art" / "art.svg", artwork(body)));

  document->doc_gui->roads().vector_place_roads().importSVGFile(dir_ / "art" / "art.svg");
  EXPECT_EQ(document->doc_gui->vector().skia_model()->undoStackLabels(), std::vector<std::string>{"Import SVG"});
  for (const auto& c : cases) {
    SCOPED_TRACE(c.id);
    // A value is returned only for exactly one element of the class, so this also shows that the
    // import neither dropped nor doubled it. A refused reference leaves an empty href on an
    // element that remains.
    const std::optional<std::string> href = href_of(document, c.id);
    ASSERT_TRUE(href.has_value()) << "the element stays";
    if (c.carries) {
      EXPECT_EQ(carried(*href), bytes_of(c.carries));
    } else {
      EXPECT_EQ(*href, "");
    }
  }
  EXPECT_EQ(href_of(document, "hyperlink"), "https://example.com/") << "a hyperlink is never loaded";
  // The whole text is searched too, so a refused name cannot linger in some other attribute or
  // element.
  const std::string text = document->doc_gui->vector().native_engine().js_get_svg_string_a().value_or("");
  EXPECT_EQ(text.find("outside.png"), std::string::npos);
  EXPECT_EQ(text.find("link.png"), std::string::npos);
}

// SVG text from another program, by every road that pastes it: no file is
// named, not even one beside the host document; data and the window's own
// copies stay as they are.
TEST_F(OutsideReferences, pasted_svg_text_keeps_no_file_references_on_any_paste_road) {
  // The document's own link, to a file of its own name, beside the others.
  const std::string own_link = (dir_ / "own.png").string();
  // The document's link gets a file name of its own, so it cannot be confused with the references
  // in the pasted text when the results are compared.
  std::filesystem::copy_file(dir_ / "outside.png", own_link);
  Document* document =
      open_host("<image id=\"own\" class=\"own\" width=\"4\" height=\"4\" xlink:href=\"" + own_link + "\"/>");
  ASSERT_NE(document, nullptr);
  const std::string beside = bytes_of("doc/beside.png");
  // This reference carries its picture within itself and names no file, so it must come through
  // the paste unchanged, character for character.
  const std::string data_png = "data:image/png;base64," + platform::base64_encode(beside);
  // A picture drawn as a document: its own references are judged alike.
  const std::string nested = "data:image/svg+xml;base64," +
                             platform::base64_encode(artwork(image("inner", "file://" + outside())));
  const std::string text = artwork(image("rel", "beside.png") + image("abs", outside()) +
                                   image("file", "file://" + outside()) + image("data", data_png) +
                                   image("nested", nested));
  WexoSkiaEngine& engine = document->doc_gui->vector().native_engine();
  // The same text goes through different commands and clipboard types, because a road that treated
  // its text differently would let file references in by that way alone.
  const struct {
    const char* road;
    const char* type;  // the clipboard type the text is put under
    std::function<void()> paste;
  } roads[] = {
      {"Paste Artwork", "text/plain", [&] { document->doc_gui->roads().artwork_paste().pasteArtwork(); }},
      {"Paste", "text/plain", [&] { document->doc_gui->roads().vector_edit_roads().paste(); }},
      {"Paste", "image/svg+xml", [&] { document->doc_gui->roads().vector_edit_roads().paste(); }},
      {"Paste in Front", "image/svg+xml", [&] { document->doc_gui->roads().vector_edit_roads().pasteInFront(); }},
  };
  for (const auto& r : roads) {
    SCOPED_TRACE(std::string(r.road) + " of " + r.type);
    auto* data = new QMimeData();
    data->setData(r.type, QByteArray::fromStdString(text));
    put(data);
    const std::int64_t before = document->doc_gui->vector().skia_model()->undoCursor();
    r.paste();
    // The step must be there as soon as the paste returns; unlike a pasted link, text needs no
    // wait. ASSERT stops here because the later checks mean nothing without the pasted elements.
    ASSERT_EQ(document->doc_gui->vector().skia_model()->undoCursor(), before + 1);
    // The relative name is cleared although a file called beside.png lies next to the host. Pasted
    // text has no folder of its own, so it gains no claim on the host's.
    for (const char* id : {"rel", "abs", "file"}) EXPECT_EQ(href_of(document, id), "") << id;
    EXPECT_EQ(href_of(document, "data"), data_png);
    const std::optional<std::string> inner = href_of(document, "nested");
    ASSERT_TRUE(inner.has_value());
    const std::string prefix = "data:image/svg+xml;base64,";
    // The nested drawing stays an SVG data URL but its content may be rewritten, so it is decoded
    // and searched instead of compared whole. Its inner element must still be there, without the
    // path.
    ASSERT_EQ(inner->rfind(prefix, 0), 0u) << inner->substr(0, 60);
    const std::string drawing = platform::base64_decode(std::string_view(*inner).substr(prefix.size()));
    EXPECT_NE(drawing.find("class=\"inner\""), std::string::npos);
    EXPECT_EQ(drawing.find(outside()), std::string::npos) << drawing;
    EXPECT_EQ(href_of(document, "own"), own_link) << "the document's own link is left alone";
    // Taking the step back leaves one element of each class for the next road; a second set would
    // make href_of return nothing.
    document->doc_gui->vector().skia_model()->undo();
  }

  // Copied and pasted in the window, its own element keeps its link.
  skiabridge::WexoSkiaModel& master = *document->doc_gui->vector().skia_model();
  // The element is selected straight in the scene, by the id it had in the opened file, so that
  // the copy takes it alone.
  master.masterScene()->selection = {svgscene::find_element_by_id(master.masterScene()->root, "own")->id};
  engine.js_copy_a();
  engine.js_paste_a(std::nullopt);
  // Two equal links mean that the original is untouched and its copy still names the file, which
  // is where the window's own copies differ from text brought in from outside.
  EXPECT_EQ(hrefs_of(document, "own"), (std::vector<std::string>{own_link, own_link}));
}

}  // namespace
}  // namespace brenlow
