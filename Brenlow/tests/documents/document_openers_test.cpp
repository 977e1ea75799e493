// Opening by kind: the file's kind, sniffed once, picks the one opener that
// takes the open to its window; a file already open reaches none, and a
// camera file's develop comes back through the stash without a second pass
// through the openers.

#include <gtest/gtest.h>

#include <QApplication>
#include <QBuffer>
#include <QImage>
#include <QPointer>

#include <array>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "Brenlow/AppDelegate.h"
#include "Brenlow/camera-raw/HeskZoriVedEditView.h"
#include "Brenlow/camera-raw/WexoCameraRawWindowController.h"
#include "Brenlow/doc-manager/Document.h"
#include "Brenlow/doc-manager/WexoDocManager.h"
#include "Brenlow/doc-manager/WexoDocumentOpener.h"
#include "Brenlow/doc-manager/WexoNewDocumentController.h"
#include "Brenlow/tests/camera_files.h"
#include "Brenlow/tests/qt_test_app.h"
#include "SkiaBridge/WexoDivuzModel.h"
#include "SkiaBridge/raster-facade/camera_raw_documents.h"
#include "platform/atomic_file.h"
#include "raster-engine/document/divuz_document.h"
#include "testing/pdf_fixtures.h"
#include "testing/temp_dir.h"
#include "vector-engine/export/source_svg_markers.h"

namespace brenlow {
namespace {

using namespace std::chrono_literals;
using skiabridge::CameraRawDocuments;

// Opens files through the application's document controller and checks which opener each one
// reached. The fixture wraps the real opener of each kind listed here in a counter and replaces
// the error alert, the notes and the PDF prompt with stubs, so no dialog waits for a user. A test
// opens a file, then calls take_counts(), which also zeroes the counters for the next step. The
// camera test goes further: it holds back the develop's result and delivers it by hand, to follow
// the open through the stash.
constexpr WexoOpenKind kKinds[] = {WexoOpenKind::file, WexoOpenKind::cameraRawDevelop, WexoOpenKind::pdfPages};

// Serves the failure messages; "?" is reached only by a value outside the three kinds.
const char* kind_name(WexoOpenKind kind) {
  switch (kind) {
    case WexoOpenKind::file: return "file";
    case WexoOpenKind::cameraRawDevelop: return "camera raw";
    case WexoOpenKind::pdfPages: return "PDF pages";
  }
  return "?";
}

// The real opener of a kind, with each open it is handed counted.
class CountedOpener : public WexoDocumentOpener {
 public:
  // Takes ownership of the real opener but only borrows the counter, which must outlive it. The
  // fixture meets this by destroying the delegate in TearDown, while counts_ still exists.
  CountedOpener(std::unique_ptr<WexoDocumentOpener> inner, int* count) : inner_(std::move(inner)), count_(count) {}
  void open(WexoNewDocumentController& documents, const WexoOpenRequest& request,
            const WexoSniffedFile& sniffed) override {
    // Counted before the call is passed on, so an open that fails or completes later is counted as
    // well.
    ++*count_;
    inner_->open(documents, request, sniffed);
  }

 private:
  std::unique_ptr<WexoDocumentOpener> inner_;
  int* count_;
};

const std::string kSvg =
    "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"30\" height=\"20\"><rect width=\"4\" height=\"4\"/></svg>";

std::string png_bytes() {
  QImage image(6, 4, QImage::Format_RGB32);
  image.fill(Qt::darkCyan);
  QByteArray data;
  QBuffer buffer(&data);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "PNG");
  return data.toStdString();
}

// The pages are default-constructed; the tests depend on how many there are, not on what they
// show.
std::string pdf_pages(int count) {
  std::vector<korvi::testing::PdfFixturePage> pages(static_cast<std::size_t>(count));
  return korvi::testing::pdf_fixture(pages);
}

class DocumentOpeners : public ::testing::Test {
 protected:
  void SetUp() override {
    ensure_qt_test_application();
    delegate_ = std::make_unique<AppDelegate>();
    WexoNewDocumentController& controller = delegate_->doc_controller;
    controller.present_open_error = [this](const std::string&, const std::string& sentence) {
      alerts_.push_back(sentence);
    };
    controller.present_open_note = [](Document*, const std::string&, const std::string&) {};
    controller.present_open_warning = [](Document*, const std::string&, const std::string&) {};
    // Stands in for the page dialog and picks two pages, which is why the three-page brochure adds
    // two documents and not three.
    controller.run_pdf_open_prompt = [this](std::shared_ptr<const photodoc::PdfPages>, const std::string&) {
      ++prompts_;
      return std::optional<WexoPDFOpenOptions>(WexoPDFOpenOptions{{1, 2}, 72});
    };
    delegate_->awakeFromNib();
    for (WexoOpenKind kind : kKinds) {
      int* count = &counts_[static_cast<std::size_t>(kind)];
      // The inner replace() takes the real opener out and leaves the slot empty for a moment; the
      // outer one puts the wrapper that now owns it in the same slot. Nothing may be opened
      // between the two.
      controller.openers.replace(
          kind, std::make_unique<CountedOpener>(controller.openers.replace(kind, nullptr), count));
    }
  }

  // The delegate goes first, then the event loop runs briefly so that work its destruction left
  // queued happens before the next test.
  void TearDown() override {
    delegate_.reset();
    run_events_for(20ms);
  }

  std::filesystem::path write(const std::string& name, const std::string& bytes) {
    const std::filesystem::path path = dir_.path() / name;
    EXPECT_TRUE(platform::write_file_atomically(path, bytes));
    return path;
  }

  struct Opened {
    Document* document = nullptr;
    bool already_open = false;
    bool called = false;
  };
  // For opens that complete before the call returns: the callback writes into a local of this
  // function, so it must not run later. The camera test, whose open waits for a develop, passes
  // its own callback instead. If the callback has not run, called stays false.
  Opened open(const std::filesystem::path& path) {
    Opened opened;
    delegate_->doc_controller.openDocumentWithContentsOfURL(path, false, [&opened](Document* d, bool already,
                                                                                  const std::string&) {
      opened = {d, already, true};
    });
    return opened;
  }

  // The count of every kind's opener, and a fresh start.
  std::array<int, kWexoOpenKindCount> take_counts() { return std::exchange(counts_, {}); }

  korvi::testing::TempDir dir_;
  std::unique_ptr<AppDelegate> delegate_;
  std::array<int, kWexoOpenKindCount> counts_{};
  std::vector<std::string> alerts_;
  int prompts_ = 0;
};

TEST_F(DocumentOpeners, the_sniffed_kind_hands_each_file_to_its_one_opener) {
  struct Case {
    std::string name, bytes;
    WexoOpenKind kind;
    bool opens;
    std::size_t documents;  // the open documents after it
  };
  // The last column is a running total, since documents stay open from case to case: 1, 2, 3, then
  // two pages make 5, and the broken PDF adds none.
  const Case cases[] = {
      {"drawing.svg", kSvg, WexoOpenKind::file, true, 1},
      {"photo.png", png_bytes(), WexoOpenKind::file, true, 2},
      // An Illustrator file carrying its source is artwork, not pages.
      {"art.ai", svgexport::ai_file_data(kSvg, pdf_pages(1)), WexoOpenKind::file, true, 3},
      {"brochure.pdf", pdf_pages(3), WexoOpenKind::pdfPages, true, 5},
      // A PDF no page reader opens goes down the file road and fails there once.
      {"broken.pdf", "%PDF-1.4 nothing follows", WexoOpenKind::file, false, 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::filesystem::path path = write(c.name, c.bytes);
    EXPECT_EQ(sniff_open_kind(path).kind, c.kind) << kind_name(sniff_open_kind(path).kind);
    // Cleared for each case, so the size checked below counts the alerts of this open alone.
    alerts_.clear();
    const Opened opened = open(path);
    const std::array<int, kWexoOpenKindCount> counts = take_counts();
    // Checks the openers that should stay idle as well, so a file handed to two of them would
    // show.
    for (WexoOpenKind kind : kKinds)
      EXPECT_EQ(counts[static_cast<std::size_t>(kind)], kind == c.kind ? 1 : 0) << kind_name(kind);
    EXPECT_TRUE(opened.called);
    EXPECT_EQ(opened.document != nullptr, c.opens);
    EXPECT_EQ(alerts_.size(), c.opens ? 0u : 1u);
    EXPECT_EQ(delegate_->doc_controller.documents().size(), c.documents);
  }
  EXPECT_EQ(prompts_, 1) << "only the PDF of pages asks for them";

  // A file already open is brought forward by the controller: no opener.
  const Opened again = open(dir_.path() / "drawing.svg");
  EXPECT_TRUE(again.already_open);
  EXPECT_NE(again.document, nullptr);
  EXPECT_EQ(take_counts(), (std::array<int, kWexoOpenKindCount>{}));
  EXPECT_EQ(delegate_->doc_controller.documents().size(), 5u);
}

TEST_F(DocumentOpeners, a_camera_file_develops_once_and_opens_from_the_stash) {
  SHOT_DNG_OR_SKIP(shot);
  const bool window_was = CameraRawDocuments::cameraRawWindowAvailable();
  CameraRawDocuments::setCameraRawWindowAvailable(true);
  // The setting is shared by the whole process. A destructor puts it back even when a failed
  // ASSERT returns from the test early.
  struct Restore {
    bool was;
    ~Restore() { CameraRawDocuments::setCameraRawWindowAvailable(was); }
  } restore{window_was};
  const std::filesystem::path file = dir_.path() / "shot.dng";
  std::filesystem::copy_file(shot, file);
  ASSERT_EQ(sniff_open_kind(file).kind, WexoOpenKind::cameraRawDevelop);

  Document* document = nullptr;
  // Starts as true so that the later check for false proves the callback set it.
  bool already = true;
  int completions = 0;
  delegate_->doc_controller.openDocumentWithContentsOfURL(file, false, [&](Document* d, bool a, const std::string&) {
    document = d;
    already = a;
    ++completions;
  });
  EXPECT_EQ(completions, 0) << "the open waits for the develop";
  QPointer<WexoCameraRawWindowController> window;
  for (QWidget* widget : QApplication::topLevelWidgets())
    if (auto* found = dynamic_cast<WexoCameraRawWindowController*>(widget); found && found->isVisible()) window = found;
  ASSERT_TRUE(window) << "the develop window is shown";
  EXPECT_EQ(window->windowModality(), Qt::ApplicationModal);
  std::function<void(HeskDevelopedPixels)> finish;
  // Replaces the real develop with one that only keeps the completion callback, so the test
  // decides when the develop ends and with which pixels.
  window->setDeveloper([&finish](std::function<void(float)>, std::function<void(HeskDevelopedPixels)> done) {
    finish = std::move(done);
  });
  // Has to call the developer before it returns, as finish is checked straight afterwards without
  // running the event loop.
  window->confirmDevelop();
  ASSERT_TRUE(finish);
  // A develop of 2 × 2 pixels tells the stash's picture from the file's.
  HeskDevelopedPixels developed;
  // Eight bytes a pixel: 2 × 2 × 8 = 32 bytes in all, and 2 × 8 = 16 for each row.
  developed.pixels = std::make_shared<std::vector<std::uint8_t>>(2 * 2 * 8, 0x40);
  developed.width = developed.height = 2;
  developed.rowBytes = 16;
  finish(std::move(developed));
  // The completion may need the event loop, so this waits for it, for five seconds at most.
  run_events_until([&] { return completions > 0; }, 5s);
  ASSERT_EQ(completions, 1);
  ASSERT_NE(document, nullptr);
  EXPECT_FALSE(already);
  ASSERT_TRUE(document->doc_gui->raster().divuz_model());
  EXPECT_EQ(document->doc_gui->raster().divuz_model()->cols(), 2);
  EXPECT_EQ(document->doc_gui->raster().divuz_model()->rows(), 2);
  // Counters are indexed by the kind's value, so the middle one is camera raw: one pass for the
  // whole journey, with the return from the develop adding none.
  EXPECT_EQ(take_counts(), (std::array<int, kWexoOpenKindCount>{0, 1, 0})) << "the way back skips the openers";
  EXPECT_FALSE(CameraRawDocuments::hasStashedCameraRawPixelsForURL(file)) << "the stash is spent";
  // The file still sniffs as a camera file, so the next open is spared a develop because the
  // document is open, not because the kind changed.
  EXPECT_EQ(sniff_open_kind(file).kind, WexoOpenKind::cameraRawDevelop);
  // Open now, the file comes forward without a second develop.
  EXPECT_TRUE(open(file).already_open);
  EXPECT_EQ(take_counts(), (std::array<int, kWexoOpenKindCount>{}));
}

}  // namespace
}  // namespace brenlow
