// Opening PDF and Illustrator files: the prompt's pages each become a raster
// document of the page's size at the chosen resolution, named after their
// page, in order; cancelling opens nothing; an unreadable file or page
// gives one alert and leaves the earlier pages and the editor as they were;
// an Illustrator file that carries its source opens as artwork unasked.

#include <gtest/gtest.h>

#include <zlib.h>

#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>

#include <nlohmann/json.hpp>

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "Brenlow/AppDelegate.h"
#include "Brenlow/doc-manager/Document.h"
#include "Brenlow/doc-manager/WexoDocManager.h"
#include "Brenlow/doc-manager/WexoNewDocumentController.h"
#include "Brenlow/doc-manager/WexoPDFPagePrefetch.h"
#include "Brenlow/doc-manager/WexoPDFPagesOpener.h"
#include "Brenlow/dialogs/WexoPDFImportResolutionRow.h"
#include "Brenlow/dialogs/WexoPDFPagePicker.h"
#include "Brenlow/dialogs/pdf_page_prompts.h"
#include "Brenlow/tests/qt_test_app.h"
#include "SkiaBridge/WexoDivuzModel.h"
#include "platform/atomic_file.h"
#include "platform/user_defaults.h"
#include "raster-engine/document/divuz_document.h"
#include "raster-formats/import/pdf_page_raster.h"
#include "testing/pdf_fixtures.h"
#include "testing/temp_dir.h"
#include "vector-engine/export/source_svg_markers.h"

namespace brenlow {
namespace {

using namespace std::chrono_literals;
using korvi::testing::pdf_fixture;
using korvi::testing::PdfFixturePage;

// Page n is (100 + 10n) × (50 + 5n) points, so a document's size names its page.
std::string sized_pages(int count) {
  std::vector<PdfFixturePage> pages;
  for (int n = 1; n <= count; ++n) {
    PdfFixturePage p;
    p.width = 100 + 10 * n;
    p.height = 50 + 5 * n;
    pages.push_back(p);
  }
  return pdf_fixture(pages);
}

// Runs a whole AppDelegate with its two user-facing hooks, the open-error alert and the PDF
// prompt, replaced by stubs that record each call and answer from `answer_`. A test writes a file,
// sets `answer_`, calls open() and then compares the controller's documents with `alerts_` and
// `prompts_`.
class PdfPageRoad : public ::testing::Test {
 protected:
  void SetUp() override {
    // Comes before the delegate is made, because Qt widgets cannot be built until an application
    // object exists.
    ensure_qt_test_application();
    // Tests here set the remembered resolution; later windows in the
    // process would open their pages at it.
    if (platform::UserDefaults::shared().contains(kWexoPDFImportDPIKey))
      stored_dpi_ = platform::UserDefaults::shared().get_json(kWexoPDFImportDPIKey);
    // The hooks are set between construction and the launch calls below, so they are already in
    // place for whatever the launch does.
    delegate_ = std::make_unique<AppDelegate>();
    WexoNewDocumentController& controller = delegate_->doc_controller;
    controller.present_open_error = [this](const std::string& name, const std::string& sentence) {
      alerts_.emplace_back(name, sentence);
    };
    // Records the title and page count, with 0 for a null PDF, then runs `on_prompt_` before
    // reading `answer_`, so a hook can still change the answer. An empty optional stands for
    // Cancel.
    controller.run_pdf_open_prompt = [this](std::shared_ptr<const photodoc::PdfPages> pdf, const std::string& title)
        -> std::optional<WexoPDFOpenOptions> {
      prompts_.emplace_back(title, pdf ? pdf->page_count() : 0);
      if (on_prompt_) on_prompt_();
      return answer_;
    };
    delegate_->awakeFromNib();
    delegate_->applicationDidFinishLaunching();
  }

  void TearDown() override {
    // The delegate goes first, while the members its hooks capture through `this` still exist. The
    // short event run then handles what its destruction left queued, and the stored resolution is
    // put back last so that nothing here overwrites it.
    delegate_.reset();
    run_events_for(20ms);
    // An empty `stored_dpi_` means the key was absent before the test, so it is removed again
    // rather than left with a test's value.
    if (stored_dpi_) platform::UserDefaults::shared().set(kWexoPDFImportDPIKey, *stored_dpi_);
    else platform::UserDefaults::shared().remove(kWexoPDFImportDPIKey);
  }

  // Writing a name a second time replaces the earlier file at the same path. The check is an
  // EXPECT because gtest's ASSERT macros cannot be used in a function that returns a value.
  std::filesystem::path write(const std::string& name, const std::string& bytes) {
    std::filesystem::path path = dir_.path() / name;
    EXPECT_TRUE(platform::write_file_atomically(path, bytes));
    return path;
  }

  // `called` tells a callback that reported no document, as after a cancel, from a callback that
  // never ran.
  struct Opened {
    Document* document = nullptr;
    std::string sentence;
    bool called = false;
  };
  // The callback writes into a local by reference, so this relies on the controller answering
  // before openDocumentWithContentsOfURL returns. Tests check `called` where a null document is
  // the expected result.
  Opened open(const std::filesystem::path& path) {
    Opened opened;
    delegate_->doc_controller.openDocumentWithContentsOfURL(path, false,
                                                            [&](Document* d, bool, const std::string& sentence) {
                                                              opened = {d, sentence, true};
                                                            });
    return opened;
  }

  // A null document or one without a divuz model gives (0, 0), which no test expects, so the
  // comparison fails with a readable message instead of a null dereference.
  static std::pair<int, int> size_of(Document* d) {
    const photodoc::DivuzDocument* doc =
        d && d->doc_gui->raster().divuz_model() ? d->doc_gui->raster().divuz_model()->document() : nullptr;
    return doc ? std::make_pair(doc->width, doc->height) : std::make_pair(0, 0);
  }

  korvi::testing::TempDir dir_;
  // Empty when no resolution was stored before the test; TearDown depends on that difference.
  std::optional<nlohmann::json> stored_dpi_;
  std::unique_ptr<AppDelegate> delegate_;
  std::vector<std::pair<std::string, std::string>> alerts_;
  std::vector<std::pair<std::string, int>> prompts_;
  // What the stubbed prompt returns. A test that leaves it empty cancels every prompt that goes
  // through the stub.
  std::optional<WexoPDFOpenOptions> answer_;
  // Runs while the prompt is notionally open, which lets a test change the world between the
  // file's reading and the opening of its pages.
  std::function<void()> on_prompt_;
};

TEST_F(PdfPageRoad, each_chosen_page_opens_as_its_own_raster_document_in_order) {
  const auto path = write("brochure.pdf", sized_pages(7));
  answer_ = WexoPDFOpenOptions{{2, 5, 7}, 144};
  const Opened opened = open(path);
  ASSERT_TRUE(opened.called);
  EXPECT_TRUE(alerts_.empty());
  ASSERT_EQ(prompts_.size(), 1u);
  EXPECT_EQ(prompts_[0], std::make_pair(std::string("Import PDF"), 7));
  const std::vector<Document*>& docs = delegate_->doc_controller.documents();
  ASSERT_EQ(docs.size(), 3u);
  // The single callback reports the last page's document, not the first.
  EXPECT_EQ(opened.document, docs[2]);
  // At 144 pixels/inch a point is two pixels: page 2 is 120 × 60 points and so opens at 240 × 120.
  const struct {
    const char* name;
    int width, height;
  } expected[] = {{"brochure.pdf (page 2)", 240, 120}, {"brochure.pdf (page 5)", 300, 150},
                  {"brochure.pdf (page 7)", 340, 170}};
  for (std::size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(docs[i]->displayName(), expected[i].name);
    EXPECT_EQ(size_of(docs[i]), std::make_pair(expected[i].width, expected[i].height)) << expected[i].name;
    EXPECT_EQ(docs[i]->doc_gui->raster().divuz_model()->document()->dpi, 144) << expected[i].name;
  }
}

// The file is read once, before the prompt: every page opens from that
// reading, so a file replaced on disk meanwhile changes none of them.
TEST_F(PdfPageRoad, every_page_opens_from_the_one_reading_of_the_file) {
  const auto path = write("brochure.pdf", sized_pages(3));
  answer_ = WexoPDFOpenOptions{{1, 3}, 72};
  // The replacement goes to the same path the pages came from, so a page that went back to the
  // disk would find no PDF and raise an alert.
  on_prompt_ = [&] { write("brochure.pdf", "no longer a PDF"); };
  const Opened opened = open(path);
  ASSERT_TRUE(opened.called);
  EXPECT_TRUE(alerts_.empty()) << (alerts_.empty() ? "" : alerts_[0].second);
  const std::vector<Document*>& docs = delegate_->doc_controller.documents();
  ASSERT_EQ(docs.size(), 2u);
  // At 72 pixels/inch a point is one pixel, so the sizes are those of pages 1 and 3 in points: 110
  // × 55 and 130 × 65.
  EXPECT_EQ(size_of(docs[0]), std::make_pair(110, 55));
  EXPECT_EQ(size_of(docs[1]), std::make_pair(130, 65));
  // Once the open has finished, no bytes stay held for this path.
  EXPECT_FALSE(WexoPDFPagesOpener::pendingPageBytes(path));
}

// The pages drawn ahead all come from the caller's one buffer, opened once:
// nothing copies the file per page.
TEST(PdfPagePrefetch, every_page_is_drawn_from_the_one_shared_buffer) {
  const auto bytes = std::make_shared<const std::string>(sized_pages(3));
  // The pages are deliberately out of order. start() and collect() take a position in this list,
  // not a page number, so position 0 is page 3 and must measure 130 × 65.
  std::unique_ptr<WexoPDFPagePrefetch> prefetch = WexoPDFPagePrefetch::make(bytes, {3, 1, 2}, 72);
  ASSERT_NE(prefetch, nullptr);
  const std::pair<int, int> expected[] = {{130, 65}, {110, 55}, {120, 60}};
  for (std::size_t i = 0; i < 3; ++i) {
    prefetch->start(i);
    const std::unique_ptr<photodoc::DivuzDocument> doc = prefetch->collect(i);
    ASSERT_NE(doc, nullptr) << i;
    EXPECT_EQ(std::make_pair(doc->width, doc->height), expected[i]) << i;
  }
  // Beside the caller's and the prefetch's hold, the PDF kept open for all
  // pages holds the same buffer; a copy or an open per page would not.
  EXPECT_GT(bytes.use_count(), 2);
  // Dropping the prefetch must release every hold it took, leaving only the caller's own pointer.
  prefetch.reset();
  EXPECT_EQ(bytes.use_count(), 1);
  EXPECT_EQ(WexoPDFPagePrefetch::make(std::shared_ptr<const std::string>(), {1}, 72), nullptr);
}

TEST_F(PdfPageRoad, a_one_page_file_keeps_its_name_and_a_cancel_opens_nothing) {
  const auto single = write("flyer.pdf", sized_pages(1));
  answer_ = WexoPDFOpenOptions{{1}, 72};
  Opened opened = open(single);
  ASSERT_NE(opened.document, nullptr);
  // With a single page there is no " (page 1)" suffix, unlike the names given to pages of longer
  // files.
  EXPECT_EQ(opened.document->displayName(), "flyer.pdf");
  EXPECT_EQ(size_of(opened.document), std::make_pair(110, 55));

  // With no answer the prompt counts as cancelled. The callback still runs, with a null document
  // and an empty sentence; the empty sentence is what sets a cancel apart from a failure.
  answer_.reset();
  opened = open(write("other.pdf", sized_pages(3)));
  EXPECT_TRUE(opened.called);
  EXPECT_EQ(opened.document, nullptr);
  EXPECT_EQ(opened.sentence, "");
  // The one document is flyer.pdf from the first half, which the cancel leaves open.
  EXPECT_EQ(delegate_->doc_controller.documents().size(), 1u);
  EXPECT_TRUE(alerts_.empty());
}

TEST_F(PdfPageRoad, a_page_that_fails_leaves_the_earlier_pages_open_and_says_why_once) {
  PdfFixturePage fine;
  fine.width = 200;
  fine.height = 100;
  PdfFixturePage vast = fine;
  vast.width = vast.height = 1e7;  // a billion pixels asked for by a few bytes
  const auto path = write("mixed.pdf", pdf_fixture({fine, vast, fine}));
  answer_ = WexoPDFOpenOptions{{1, 2, 3}, 72};
  const Opened opened = open(path);
  ASSERT_TRUE(opened.called);
  // The callback reports the failure with a null document even though page 1 did open, so a caller
  // cannot read null as "nothing was opened".
  EXPECT_EQ(opened.document, nullptr);
  ASSERT_EQ(alerts_.size(), 1u);
  EXPECT_EQ(alerts_[0].first, "mixed.pdf");
  EXPECT_EQ(opened.sentence, alerts_[0].second);
  EXPECT_NE(opened.sentence.find("Page 2 of this PDF cannot become a picture at 72 pixels/inch"), std::string::npos)
      << opened.sentence;
  // Page 3 is as good as page 1 but is not opened: the run stops at the first page that fails.
  ASSERT_EQ(delegate_->doc_controller.documents().size(), 1u);
  EXPECT_EQ(size_of(delegate_->doc_controller.documents()[0]), std::make_pair(200, 100));
  EXPECT_FALSE(WexoPDFPagesOpener::takePendingPage(path)) << "the request slot is empty";
}

TEST_F(PdfPageRoad, unreadable_files_give_one_alert_and_open_nothing) {
  const std::string whole = sized_pages(2);
  // A file cut after 60 bytes, a PDF header followed by noise, and an .ai file whose catalog has
  // no pages. Each fails when the PDF is opened, before the prompt, so all share one sentence.
  const struct {
    const char* name;
    std::string bytes;
  } cases[] = {
      {"cut.pdf", whole.substr(0, 60)},
      {"noise.pdf", "%PDF-1.7\n" + std::string(300, '\x7f')},
      {"renamed.ai", "%PDF-1.4\n1 0 obj << /Type /Catalog >> endobj\n"},
  };
  answer_ = WexoPDFOpenOptions{{1}, 300};
  for (const auto& c : cases) {
    // Cleared for each file, so the count of one below is per file and not a running total.
    alerts_.clear();
    const Opened opened = open(write(c.name, c.bytes));
    EXPECT_EQ(opened.document, nullptr) << c.name;
    ASSERT_EQ(alerts_.size(), 1u) << c.name;
    EXPECT_EQ(alerts_[0].second, "This PDF could not be read: it may be damaged or encrypted.") << c.name;
  }
  EXPECT_TRUE(prompts_.empty()) << "nothing to choose from";
  EXPECT_TRUE(delegate_->doc_controller.documents().empty());
  // The editor goes on: the next good file opens.
  answer_ = WexoPDFOpenOptions{{2}, 72};
  EXPECT_NE(open(write("good.pdf", whole)).document, nullptr);
}

// `megabytes` of spaces deflated a block at a time, then one fill: a file of
// a few hundred kilobytes.
std::string flate_bomb(std::size_t megabytes) {
  z_stream z{};
  deflateInit(&z, 9);
  const std::string block(std::size_t{1} << 20, ' ');
  std::string out;
  char buffer[1 << 16];
  // Runs one pass more than `megabytes`: passes 0 to megabytes - 1 feed 1 MiB of spaces each, and
  // the last feeds the fill and finishes the stream.
  for (std::size_t i = 0; i <= megabytes; ++i) {
    // The conditional yields a temporary string in both cases, and binding it to a reference keeps
    // it alive for the whole pass. `next_in` points into it, so it must outlive the deflate loop
    // below.
    const std::string& in = i < megabytes ? block : std::string("1 0 0 rg 0 0 10 10 re f");
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(in.data()));
    z.avail_in = static_cast<uInt>(in.size());
    const int flush = i < megabytes ? Z_NO_FLUSH : Z_FINISH;
    // A completely filled buffer may mean that more output is waiting, so deflate is called again
    // until it leaves room. Stopping earlier would lose compressed bytes.
    do {
      z.next_out = reinterpret_cast<Bytef*>(buffer);
      z.avail_out = sizeof buffer;
      deflate(&z, flush);
      // `avail_out` is the space left over, so the difference is the number of bytes this call
      // produced.
      out.append(buffer, sizeof buffer - z.avail_out);
    } while (z.avail_out == 0);
  }
  deflateEnd(&z);
  return out;
}

// A hostile page is refused before it is drawn: one alert, nothing opened,
// the next file opens as usual.
TEST_F(PdfPageRoad, a_flate_bomb_and_an_endless_page_end_in_one_alert) {
  PdfFixturePage bomb;
  // 300 MiB unpacked is above the 256 MiB named in the expected sentence. The content is already
  // deflated, so the filter has to be declared for a reader to unpack it.
  bomb.content = flate_bomb(300);
  bomb.content_filter = "/FlateDecode";
  PdfFixturePage endless;
  // At 300 pixels/inch a width of 1e7 points is about 41.7 million pixels, far past the 30720 in
  // the expected sentence.
  endless.width = 1e7;
  endless.height = 1e9;
  const struct {
    const char* name;
    std::string bytes;
    const char* sentence;
  } cases[] = {
      {"bomb.pdf", pdf_fixture({bomb}),
       "Page 1 of this PDF unpacks to more than 256 MiB of drawing instructions: it is refused as damaged."},
      {"endless.pdf", pdf_fixture({endless}),
       "Page 1 of this PDF cannot become a picture at 300 pixels/inch: it has no area or passes 30720 \u00d7 32767 "
       "pixels."},
  };
  answer_ = WexoPDFOpenOptions{{1}, 300};
  for (const auto& c : cases) {
    // Both files stay under 1 MiB, so it is what the page asks for that gets it refused, not the
    // size of the file.
    EXPECT_LT(c.bytes.size(), std::size_t{1} << 20) << c.name;
    alerts_.clear();
    const Opened opened = open(write(c.name, c.bytes));
    EXPECT_EQ(opened.document, nullptr) << c.name;
    ASSERT_EQ(alerts_.size(), 1u) << c.name;
    EXPECT_EQ(alerts_[0].second, c.sentence) << c.name;
  }
  EXPECT_TRUE(delegate_->doc_controller.documents().empty());
  answer_ = WexoPDFOpenOptions{{1}, 72};
  EXPECT_NE(open(write("after.pdf", sized_pages(1))).document, nullptr);
}

TEST_F(PdfPageRoad, an_illustrator_file_with_its_source_opens_as_artwork_without_asking) {
  const std::string svg = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"30\" height=\"20\"><rect width=\"4\" "
                          "height=\"4\"/></svg>";
  const auto with_source = write("art.ai", svgexport::ai_file_data(svg, sized_pages(1)));
  // An answer is ready, so a prompt shown by mistake would open page 1 as a raster document and
  // fail the checks below.
  answer_ = WexoPDFOpenOptions{{1}, 72};
  const Opened artwork = open(with_source);
  ASSERT_NE(artwork.document, nullptr);
  EXPECT_TRUE(artwork.document->doc_gui->has_vector_document());
  EXPECT_TRUE(prompts_.empty());

  // Without an embedded source the same extension takes the PDF road: it asks once and gives a
  // raster document.
  const Opened pages = open(write("plain.ai", sized_pages(2)));
  ASSERT_NE(pages.document, nullptr);
  EXPECT_TRUE(pages.document->doc_gui->has_raster_document());
  EXPECT_EQ(prompts_.size(), 1u);
}

TEST_F(PdfPageRoad, the_pending_page_is_answered_for_the_same_file_only) {
  const auto path = write("a.pdf", sized_pages(1));
  const auto link = dir_.path() / "link.pdf";
  std::filesystem::create_symlink(path, link);
  const auto other = write("b.pdf", sized_pages(1));
  // A page road holds its request only while it makes a document: reading
  // through the road shows the request is taken by the file's read.
  answer_ = WexoPDFOpenOptions{{1}, 36};
  const Opened through_link = open(link);
  ASSERT_NE(through_link.document, nullptr);
  // Half a pixel per point: 110 × 55 points become 55 × 27.5, and the half is rounded up to 28.
  EXPECT_EQ(size_of(through_link.document), std::make_pair(55, 28));
  // The request made through the link has been used up, so neither the link's target, nor another
  // file, nor a missing path finds one waiting.
  EXPECT_FALSE(WexoPDFPagesOpener::takePendingPage(path));
  EXPECT_FALSE(WexoPDFPagesOpener::takePendingPage(other));
  EXPECT_FALSE(WexoPDFPagesOpener::takePendingPage(std::nullopt));
}

// The prompt itself, answered through its runner: the picker's pages and the
// row's resolution come back, the resolution is remembered.
TEST_F(PdfPageRoad, the_open_prompt_returns_the_picked_pages_and_remembers_the_resolution) {
  platform::UserDefaults::shared().set(kWexoPDFImportDPIKey, 0);
  auto pdf = std::shared_ptr<const photodoc::PdfPages>(
      photodoc::PdfPages::open(std::make_shared<const std::string>(sized_pages(7))));
  ASSERT_TRUE(pdf);
  std::string shown_field, shown_hint;
  // Stands in for running the message box. The returned number is the button: 0 accepts, 1
  // cancels.
  pdf_prompt_runner() = [&](QMessageBox&, WexoPDFPagePicker* picker, WexoPDFImportResolutionRow* row) {
    shown_field = row->field()->text().toStdString();
    shown_hint = row->hint()->text().toStdString();
    // Indexes count from zero, so these are pages 5, 1 and 3. The first call replaces the
    // selection and the next two add to it; the result comes back in page order, not in the order
    // of picking.
    picker->select(4, false, false);
    picker->select(0, false, true);
    picker->select(2, false, true);
    // Beyond the highest resolution accepted: both the returned and the remembered value are held
    // to 9600.
    row->field()->setText("20000");
    return 0;
  };
  const std::optional<WexoPDFOpenOptions> options = pdfOpenOptionsPrompt(pdf, "Import PDF");
  // The runner outlives this call and its lambda refers to locals of this test, so it is cleared
  // as soon as the prompt has returned.
  pdf_prompt_runner() = nullptr;
  ASSERT_TRUE(options);
  EXPECT_EQ(shown_field, "300") << "a stored 0 shows 300";
  // 110 × 300 / 72 is 458.3 and 55 × 300 / 72 is 229.2, each rounded to the nearest pixel.
  EXPECT_EQ(shown_hint, "458 \u00d7 229 px") << "page 1 is 110 × 55 points";
  EXPECT_EQ(options->pages, (std::vector<std::int32_t>{1, 3, 5}));
  EXPECT_EQ(options->dpi, 9600);
  EXPECT_EQ(platform::UserDefaults::shared().get_double(kWexoPDFImportDPIKey, 0), 9600);

  pdf_prompt_runner() = [](QMessageBox&, WexoPDFPagePicker* picker, WexoPDFImportResolutionRow*) {
    picker->select(3, false, false);
    return 1;
  };
  // Button 1 discards the picked page: both prompts return nothing rather than page 4.
  EXPECT_FALSE(pdfOpenOptionsPrompt(pdf, "Import PDF"));
  EXPECT_EQ(choosePDFPage(pdf, "Open PDF"), std::nullopt);
  pdf_prompt_runner() = [](QMessageBox&, WexoPDFPagePicker* picker, WexoPDFImportResolutionRow*) {
    picker->select(3, true, true);  // modifiers do nothing with one page allowed
    return 0;
  };
  EXPECT_EQ(choosePDFPage(pdf, "Open PDF"), 4);
  pdf_prompt_runner() = nullptr;
}

// PDF data under another name reaches the read road without a request: it
// asks for the page and takes the remembered resolution.
TEST_F(PdfPageRoad, pdf_data_under_another_name_opens_the_chosen_page_at_the_remembered_resolution) {
  // 36 pixels/inch halves the page's size in points, a result that neither 72 nor the prompt's
  // usual 300 would give.
  platform::UserDefaults::shared().set(kWexoPDFImportDPIKey, 36);
  // This road asks through `pdf_prompt_runner`, not through the fixture's stub, so the page is
  // chosen here and `answer_` plays no part.
  pdf_prompt_runner() = [](QMessageBox&, WexoPDFPagePicker* picker, WexoPDFImportResolutionRow*) {
    picker->select(1, false, false);
    return 0;
  };
  const Opened opened = open(write("scan.data", sized_pages(3)));
  pdf_prompt_runner() = nullptr;
  EXPECT_TRUE(prompts_.empty()) << "not the page road's prompt";
  ASSERT_NE(opened.document, nullptr) << opened.sentence;
  EXPECT_EQ(size_of(opened.document), std::make_pair(60, 30));  // page 2, 120 × 60 points
}

// The single-page choices ask only when there is a choice to make.
TEST_F(PdfPageRoad, page_choices_ask_only_for_files_of_several_pages) {
  int asked = 0;
  int pick = 2;
  int button = 0;
  pdf_prompt_runner() = [&](QMessageBox& alert, WexoPDFPagePicker* picker, WexoPDFImportResolutionRow* row) {
    ++asked;
    // These prompts choose a page only and come without a resolution row, so the runner must not
    // touch `row`.
    EXPECT_EQ(row, nullptr);
    EXPECT_EQ(alert.informativeText().toStdString(), "This PDF has 3 pages. Choose the page to open.");
    picker->select(pick, false, false);
    return button;
  };
  const std::string three = sized_pages(3), one = sized_pages(1);
  // Index 2 is page 3. On Cancel both functions fall back to page 1, but only the open choice has
  // a flag to say so; the import number alone cannot tell a cancel from a choice of page 1.
  const struct {
    const char* name;
    int button;
    WexoPDFPageChoice open;
    std::int32_t imported;
  } cases[] = {{"Open", 0, {3, false}, 3}, {"Cancel", 1, {1, true}, 1}};
  for (const auto& c : cases) {
    button = c.button;
    const WexoPDFPageChoice choice = pdfOpenPageChoice(three);
    EXPECT_EQ(choice.page, c.open.page) << c.name;
    EXPECT_EQ(choice.cancelled, c.open.cancelled) << c.name;
    EXPECT_EQ(pdfImportPageNumber(three, 0), c.imported) << c.name;
  }
  // Two cases with two calls each: a page number of 0 means none is set yet, so
  // pdfImportPageNumber asks as well.
  EXPECT_EQ(asked, 4);
  asked = 0;
  // A preset comes back unchanged and without asking, even though 7 is past the end of this
  // three-page file.
  EXPECT_EQ(pdfImportPageNumber(three, 7), 7) << "a preset is kept";
  EXPECT_EQ(pdfImportPageNumber(one, 0), 1);
  // Data that cannot be opened as a PDF gives page 1 without a prompt, leaving it to the later
  // read to report the failure.
  EXPECT_EQ(pdfImportPageNumber("not a pdf", 0), 1);
  const WexoPDFPageChoice single = pdfOpenPageChoice(one);
  EXPECT_EQ(single.page, 1);
  EXPECT_FALSE(single.cancelled);
  EXPECT_EQ(asked, 0);
  pdf_prompt_runner() = nullptr;
}

TEST_F(PdfPageRoad, thumbnails_arrive_for_every_page_on_the_worker) {
  auto pdf = std::shared_ptr<const photodoc::PdfPages>(
      photodoc::PdfPages::open(std::make_shared<const std::string>(korvi::testing::pdf_fixture_pages(20))));
  ASSERT_TRUE(pdf);
  WexoPDFPagePicker picker(pdf, true);
  EXPECT_EQ(picker.container()->size(), QSize(480, 390));
  // The first page is selected from the start, before any click.
  EXPECT_EQ(picker.countLabel()->text().toStdString(), "1 of 20 pages selected");
  // Thumbnails are counted only as events are processed, so the loop has to run while waiting. The
  // 20 seconds are an upper limit, and the wait ends once all 20 are in.
  ASSERT_TRUE(run_events_until([&] { return picker.thumbnailsArrived() == 20; }, 20000ms));
  for (WexoPDFThumbCell* cell : picker.cells()) EXPECT_TRUE(cell->hasThumbnail()) << cell->pageIndex();
  bool committed = false;
  picker.onCommit = [&] { committed = true; };
  // Calls the cell's own commit hook, which the picker must have connected to its `onCommit`, even
  // though that was set after the cells were made.
  picker.cells()[5]->onCommit();
  EXPECT_TRUE(committed);
}

}  // namespace
}  // namespace brenlow
