// Edit ▸ Paste Artwork: another program's SVG text or picture comes onto
// the page as one step; the picture wrapper is well-formed whatever its
// data holds; an empty clipboard is said aloud.

#include <gtest/gtest.h>

#include <QApplication>
#include <QBuffer>
#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QMessageBox>
#include <QMimeData>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "Brenlow/AppDelegate.h"
#include "Brenlow/doc-manager/Document.h"
#include "Brenlow/doc-manager/WexoArtworkPasteRoad.h"
#include "Brenlow/doc-manager/WexoAutoRecovery.h"
#include "Brenlow/doc-manager/WexoDocManager.h"
#include "Brenlow/doc-manager/WexoQuitReview.h"
#include "Brenlow/models/engine/WexoSkiaEngine.h"
#include "Brenlow/tests/open_document.h"
#include "Brenlow/tests/qt_test_app.h"
#include "Brenlow/windowing/WexoSystemPasteboard.h"
#include "SkiaBridge/WexoSkiaModel.h"
#include "SkiaBridge/raster-facade/selection_job.h"
#include "platform/atomic_file.h"
#include "testing/programs.h"
#include "testing/temp_dir.h"
#include "vector-engine/scene/scene.h"

namespace brenlow {
namespace {

using namespace std::chrono_literals;

const char* kPage =
    "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"200\" height=\"100\">"
    "<g id=\"L1\"><title>Layer 1</title></g></svg>";

std::vector<std::string> shown_messages() {
  std::vector<std::string> found;
  for (QWidget* w : QApplication::allWidgets()) {
    if (auto* box = qobject_cast<QMessageBox*>(w); box && box->isVisible()) {
      found.push_back(box->text().toStdString());
      box->close();
    }
  }
  return found;
}

QByteArray png_of(int width, int height) {
  QImage image(width, height, QImage::Format_ARGB32);
  image.fill(Qt::red);
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "PNG");
  return bytes;
}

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
  korvi::testing::TempDir dir;
  ASSERT_TRUE(platform::write_file_atomically(dir / "wrapper.svg", svg));
  EXPECT_TRUE(korvi::testing::run_program({"xmllint", "--noout", (dir / "wrapper.svg").string()}));
}

class ArtworkPaste : public ::testing::Test {
 protected:
  void SetUp() override {
    ensure_qt_test_application();
    WexoQuitReview::reset();
    delegate_ = quiet_test_delegate();
    installed_ = skiabridge::SelectionJob::generalPasteboard();
    skiabridge::SelectionJob::setGeneralPasteboard(std::make_shared<WexoSystemPasteboard>());
  }
  void TearDown() override {
    shown_messages();
    skiabridge::SelectionJob::setGeneralPasteboard(installed_);
    WexoAutoRecovery::shared().reset();
    delegate_.reset();
    run_events_for(20ms);
    WexoQuitReview::reset();
  }
  Document* open() {
    const std::filesystem::path path = dir_ / "page.svg";
    EXPECT_TRUE(platform::write_file_atomically(path, kPage));
    return open_booted_document(delegate_->doc_controller, path);
  }
  static void put(QMimeData* data) {
    QGuiApplication::clipboard()->setMimeData(data);
    run_events_for(20ms);
  }

  korvi::testing::TempDir dir_;
  std::unique_ptr<AppDelegate> delegate_;
  std::shared_ptr<skiabridge::WexoPasteboard> installed_;
};

TEST_F(ArtworkPaste, pictures_and_svg_come_onto_the_page_in_one_step) {
  Document* document = open();
  ASSERT_NE(document, nullptr);
  WexoArtworkPasteRoad& road = document->doc_gui->artwork_paste();
  skiabridge::WexoSkiaModel& master = *document->doc_gui->skia_model;

  auto* picture = new QMimeData();
  picture->setData("image/png", png_of(40, 20));
  put(picture);
  ASSERT_TRUE(road.pasteArtwork());
  EXPECT_EQ(master.undoStackLabels(), std::vector<std::string>{"Place Image"});
  const std::string text = document->doc_gui->native_engine().js_get_svg_string_a().value_or("");
  EXPECT_NE(text.find("<image"), std::string::npos);
  EXPECT_NE(text.find("x=\"80\""), std::string::npos) << "centred on the 200 wide page";

  auto* svg = new QMimeData();
  svg->setText("<svg xmlns=\"http://www.w3.org/2000/svg\"><circle cx=\"5\" cy=\"5\" r=\"4\"/></svg>");
  put(svg);
  ASSERT_TRUE(road.pasteArtwork());
  EXPECT_EQ(master.undoStackLabels().size(), 2u);
  EXPECT_TRUE(shown_messages().empty());

  // Too large a picture, or only words: nothing comes in, and the window says so.
  auto* huge = new QMimeData();
  huge->setData("image/png", png_of(9000, 2));
  put(huge);
  EXPECT_FALSE(road.pasteArtwork());
  auto* words = new QMimeData();
  words->setText("no artwork");
  put(words);
  EXPECT_FALSE(road.pasteArtwork());
  const std::string nothing = "No Illustrator/PDF/SVG artwork found on the clipboard.";
  EXPECT_EQ(shown_messages(), (std::vector<std::string>{nothing, nothing}));
  EXPECT_EQ(master.undoStackLabels().size(), 2u);
}

}  // namespace
}  // namespace brenlow
