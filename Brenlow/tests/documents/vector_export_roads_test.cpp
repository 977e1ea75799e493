// File ▸ Export ▸ Export PDF of a vector window: the artwork is rendered
// before the panel opens, written atomically where the panel says, and every
// way the road can end early shows one sentence (or nothing, when the user
// cancelled). The row is enabled in vector windows only.
#include "Brenlow/doc-manager/WexoExportRoads.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QMessageBox>

#include <array>
#include <cstddef>
#include <filesystem>
#include <memory>
#include <optional>
#include <regex>
#include <string>
#include <vector>

#include "Brenlow/AppDelegate.h"
#include "Brenlow/doc-manager/Document.h"
#include "Brenlow/doc-manager/WexoAutoRecovery.h"
#include "Brenlow/doc-manager/WexoDocManager.h"
#include "Brenlow/doc-manager/WexoDocWindowController.h"
#include "Brenlow/models/engine/WexoSkiaEngine.h"
#include "Brenlow/WexoMenuBuilder.h"
#include "Brenlow/doc-manager/WexoQuitReview.h"
#include "Brenlow/doc-manager/WexoSaveRoadUI.h"
#include "Brenlow/dialogs/WexoErrorWindow.h"
#include "Brenlow/doc-manager/WexoMasterSeeding.h"
#include "Brenlow/doc-manager/WexoPrintRoads.h"
#include "Brenlow/models/menus/WexoMainMenuModel.h"
#include "Brenlow/models/menus/menu_row_titles.h"
#include "SkiaBridge/WexoSkiaView.h"
#include "Brenlow/tests/open_document.h"
#include "Brenlow/tests/qt_test_app.h"
#include "platform/atomic_file.h"
#include "raster-formats/encode/png_encoder.h"
#include "testing/programs.h"
#include "testing/temp_dir.h"
#include "Brenlow/doc-manager/WexoWindowRoads.h"

namespace brenlow {

namespace {

using namespace std::chrono_literals;

// The size and the square's place feed later numbers: 200 by 100 becomes the exported page box,
// and the square covers 10 to 30 in both directions. The guide stands at x 50, clear of the
// square, so a pixel in its column can be checked for the guide alone.
const char* kDocument =
    "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"200\" height=\"100\">"
    "<g id=\"L1\"><title>Layer 1</title>"
    "<rect id=\"a\" x=\"10\" y=\"10\" width=\"20\" height=\"20\" fill=\"#ff0000\"/>"
    "</g><g id=\"wexo_guides_layer\"><line data-wexo-guide=\"v\" x1=\"50\" x2=\"50\" y1=\"-9\" y2=\"99\"/></g></svg>";

// The outcome of the read is not looked at here. Callers judge the bytes instead, mostly by the
// "%PDF-" start, which an empty string does not have.
std::string read_all(const std::filesystem::path& path) {
  std::string bytes;
  platform::read_file(path, &bytes);
  return bytes;
}

// Page 1 of a PDF as poppler draws it at 72 dpi, read back through
// ImageMagick.
struct PagePixels {
  // Pixels per row. The bytes in rgb carry no header, so this is what turns a row number into an
  // offset.
  int width = 0;
  // Three bytes a pixel, rows from the top down, so y grows downwards here although PDF
  // coordinates grow upwards.
  std::string rgb;
  // With a width of 612, pixel (38, 400) starts at byte (400 × 612 + 38) × 3 = 734514. The caller
  // keeps x and y inside the page. The casts to unsigned char matter: where char is signed, a full
  // channel would otherwise read as -1 instead of 255.
  std::array<int, 3> at(int x, int y) const {
    const std::size_t i = (static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + x) * 3;
    return {static_cast<unsigned char>(rgb[i]), static_cast<unsigned char>(rgb[i + 1]),
            static_cast<unsigned char>(rgb[i + 2])};
  }
};

// At 72 dpi one PDF point becomes one pixel, so tests can use page coordinates as pixel
// coordinates. Callers make sure both programs are installed first; after that an empty result is
// a failure, with the reason in error.
std::optional<PagePixels> page_pixels(const std::filesystem::path& pdf, int width, int height, std::string* error) {
  // For "sheet.pdf" this is "sheet-page", without an extension: pdftoppm adds ".png" itself, which
  // is why the convert call appends it again. With -singlefile no page number enters the name.
  const std::filesystem::path png = pdf.parent_path() / (pdf.stem().string() + "-page");
  PagePixels page;
  page.width = width;
  // The second program reads what the first wrote, so the short circuit keeps convert from running
  // after a failed pdftoppm.
  if (!korvi::testing::run_program({"pdftoppm", "-r", "72", "-png", "-singlefile", pdf.string(), png.string()}, {},
                                   error) ||
      !korvi::testing::run_program_output({"convert", png.string() + ".png", "-depth", "8", "rgb:-"}, &page.rgb, {},
                                          error))
    return std::nullopt;
  // A 595 × 842 page must give 1502970 bytes. Checking the count here keeps the offsets computed
  // later inside the buffer for coordinates on the page.
  if (page.rgb.size() != static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 3) {
    *error = "the page is not " + std::to_string(width) + " × " + std::to_string(height);
    return std::nullopt;
  }
  return page;
}

// Every test starts with its own folder, application delegate and scripted save panel. Hooks and
// shared objects are static and outlive a test, so what one test changes has to be put back before
// the next.
class VectorExport : public ::testing::Test {
 protected:
  // The Qt application comes first because no widget can be created without one, and the
  // delegate's documents open windows.
  void SetUp() override {
    ensure_qt_test_application();
    WexoQuitReview::reset();
    delegate_ = quiet_test_delegate();
    // Both vectors are handed over once and stay connected: a test fills answers_ before it runs a
    // road and afterwards reads from panels_ what the road asked for.
    answer_save_panels(panels_, answers_);
  }

  void TearDown() override {
    // Repeated here because a fatal assertion leaves a test body at once, and the hook set there
    // may refer to variables of that body.
    WexoExportRoads::setArtworkText(nullptr);
    WexoAutoRecovery::shared().reset();
    delegate_.reset();
    // Work still queued when the delegate goes gets a turn of the event loop before the remaining
    // shared state is cleared.
    run_events_for(20ms);
    WexoSaveRoadUI::reset();
    WexoQuitReview::reset();
  }

  // The text may be binary: a std::string carries zero bytes too, so PNG bytes go through the same
  // way as SVG. Callers test the result for null before using it.
  Document* open(const std::string& name, const std::string& text) {
    const std::filesystem::path path = dir_ / name;
    EXPECT_TRUE(platform::write_file_atomically(path, text));
    return open_booted_document(delegate_->doc_controller, path);
  }

  // Asks the menu builder directly, with the row's action and the window's controller, so no menu
  // bar has to be installed to learn whether the row is on.
  static bool row_enabled(Document* document) {
    WexoMenuBarItem row;
    row.title = "Export PDF…";
    row.action = "x_export_pdf";
    return WexoMenuBuilder::validate_item(row, document->windowController());
  }

  // Declared first and therefore destroyed last, after everything that may still use files in it.
  korvi::testing::TempDir dir_;
  std::unique_ptr<AppDelegate> delegate_;
  // What each opened panel was asked to show; still empty when a road ended before its panel.
  std::vector<WexoSavePanelRequest> panels_;
  // The scripted choices, a path with a file type each. Leaving it empty plays a user who cancels.
  std::vector<WexoSavePanelChoice> answers_;
};

// runExportPdf answers with a sentence to show, or nothing. Nothing covers both success and
// cancelling, so this test proves success by the file and the panel request.
TEST_F(VectorExport, writes_the_artwork_as_a_pdf_where_the_panel_says) {
  Document* document = open("shapes.svg", kDocument);
  ASSERT_NE(document, nullptr);
  EXPECT_TRUE(row_enabled(document));
  // The chosen path has no extension and the file is looked for at "out.pdf", so the road must add
  // it. The later choice, "again.pdf", already has one and must stay as it is.
  answers_ = {{dir_ / "out", "com.adobe.pdf"}};
  WexoDocManager& controller = *document->doc_gui;
  EXPECT_EQ(controller.roads().export_roads().runExportPdf(), std::nullopt);
  ASSERT_EQ(panels_.size(), 1u);
  // The suggestion comes from the document: "shapes.svg" turns into "shapes.pdf", offered in the
  // folder the drawing was opened from.
  EXPECT_EQ(panels_[0].name, "shapes.pdf");
  EXPECT_EQ(panels_[0].types, std::vector<std::string>{"com.adobe.pdf"});
  EXPECT_EQ(panels_[0].message, "Export a vector PDF of the artwork");
  EXPECT_EQ(panels_[0].directory, dir_.path());
  const std::string pdf = read_all(dir_ / "out.pdf");
  // rfind with position 0 can match at the very start only, which makes it a test for a prefix.
  EXPECT_EQ(pdf.rfind("%PDF-", 0), 0u);
  // The artwork's 200 × 100 must become the page size one to one. The spaces inside the brackets
  // are part of the match, so this also depends on how the PDF writer lays out its arrays.
  EXPECT_NE(pdf.find("/MediaBox [ 0 0 200 100 ]"), std::string::npos);
  // The document keeps its guides.
  EXPECT_NE(controller.vector().native_engine().js_get_svg_string_a()->find("wexo_guides_layer"), std::string::npos);

  // The menu's road runs on a later turn of the main queue.
  answers_ = {{dir_ / "again.pdf", "com.adobe.pdf"}};
  controller.roads().export_roads().exportPdf();
  // Holds only while no events run between the call and this check; the export must still be
  // waiting for the main queue.
  EXPECT_FALSE(std::filesystem::exists(dir_ / "again.pdf"));
  // Twenty seconds is the limit, not the usual wait: the loop ends once the file exists. Because
  // the file is put in place whole, it can be read straight away.
  run_events_until([&] { return std::filesystem::exists(dir_ / "again.pdf"); }, 20s);
  EXPECT_EQ(read_all(dir_ / "again.pdf").rfind("%PDF-", 0), 0u);
}

TEST_F(VectorExport, ends_early_with_one_sentence_and_writes_nothing) {
  Document* document = open("shapes.svg", kDocument);
  ASSERT_NE(document, nullptr);
  WexoDocManager& controller = *document->doc_gui;
  struct Case {
    const char* what;
    // Nothing here means the engine gave no text, which differs from a text that is empty. Both
    // end with the same sentence as long as no engine error is set.
    std::optional<std::string> text;
    // When filled, the engine's own words must reach the user unchanged in place of the general
    // sentence.
    std::string engine_error;
    std::optional<std::string> sentence;
  };
  const Case cases[] = {
      {"no engine", std::nullopt, "", "There is no artwork to export."},
      {"engine failed", std::nullopt, "The document could not be serialised.", "The document could not be serialised."},
      {"empty text", std::string(), "", "There is no artwork to export."},
      {"not SVG", std::string("<p>hello</p>"), "", "Native PDF export failed."},
  };
  for (const Case& c : cases) {
    // The hook holds the case by reference. That works because the table outlives the loop and the
    // hook is removed right after it.
    WexoExportRoads::setArtworkText([&c](WexoWindowSession&, std::string* error) {
      // The road's error string is left untouched when the case has none, so the road has to
      // choose its sentence by itself.
      if (!c.engine_error.empty()) *error = c.engine_error;
      return c.text;
    });
    // A usable answer is ready on purpose: if the road went on to the panel by mistake, it would
    // write the file and both checks below would notice.
    answers_ = {{dir_ / "never.pdf", "com.adobe.pdf"}};
    EXPECT_EQ(controller.roads().export_roads().runExportPdf(), c.sentence) << c.what;
    EXPECT_TRUE(panels_.empty()) << c.what << ": the panel opened";
    EXPECT_FALSE(std::filesystem::exists(dir_ / "never.pdf")) << c.what;
  }
  // The remaining steps need artwork that really renders, so the document's own text has to come
  // back before them.
  WexoExportRoads::setArtworkText(nullptr);

  // Cancelled: nothing written, nothing said.
  answers_.clear();
  EXPECT_EQ(controller.roads().export_roads().runExportPdf(), std::nullopt);
  // The road returned nothing, just as after a success, so the count is what shows that it got as
  // far as the panel.
  EXPECT_EQ(panels_.size(), 1u);

  // A write that fails says so once and leaves no file behind.
  answers_ = {{dir_ / "missing" / "out.pdf", "com.adobe.pdf"}};
  // The chosen folder does not exist, which makes the write fail after the artwork has been
  // rendered and the panel answered.
  const std::optional<std::string> failed = controller.roads().export_roads().runExportPdf();
  ASSERT_TRUE(failed);
  // Only the start of the sentence, path included, is fixed; whatever follows it may differ
  // between systems.
  EXPECT_EQ(failed->rfind("The PDF could not be written to " + (dir_ / "missing" / "out.pdf").string(), 0), 0u)
      << *failed;
  // The road must not create the missing folder to make the write succeed.
  EXPECT_FALSE(std::filesystem::exists(dir_ / "missing"));

  // An existing file is replaced whole.
  ASSERT_TRUE(platform::write_file_atomically(dir_ / "old.pdf", std::string(100000, 'x')));
  answers_ = {{dir_ / "old.pdf", "com.adobe.pdf"}};
  EXPECT_EQ(controller.roads().export_roads().runExportPdf(), std::nullopt);
  const std::string replaced = read_all(dir_ / "old.pdf");
  EXPECT_EQ(replaced.rfind("%PDF-", 0), 0u);
  // Had the new bytes been laid over the old ones, a shorter PDF would leave a tail of x
  // characters behind it.
  EXPECT_EQ(replaced.find("xxxx"), std::string::npos);
}

TEST_F(VectorExport, the_row_is_disabled_in_raster_windows) {
  // 48 bytes: 4 × 4 pixels of three channels, all the same mid gray.
  const std::vector<std::uint8_t> pixels(4 * 4 * 3, 128);
  std::vector<std::uint8_t> encoded;
  ASSERT_TRUE(photodoc::encode_png(pixels.data(), 4, 4, 3, 12, photodoc::PngOptions{}, &encoded));
  // Built from the range, not from a C string, so zero bytes inside the PNG do not cut it short.
  const std::string png(encoded.begin(), encoded.end());
  Document* document = open("gray.png", png);
  ASSERT_NE(document, nullptr);
  // Without this the last check would prove little: a window that had not loaded its picture might
  // have the row off for another reason.
  ASSERT_TRUE(document->doc_gui->has_raster_document());
  EXPECT_FALSE(row_enabled(document));
}

TEST_F(VectorExport, the_colour_mode_follows_the_text_then_its_used_swatches) {
  // The swatch list is JSON inside an XML attribute, hence the &quot; entities for its quotes. The
  // red carries ink values of 0, 100, 100, 0 beside its hex colour, and these are what points to
  // CMYK.
  const std::string cmyk_red =
      "[{&quot;name&quot;:&quot;Red&quot;,&quot;hex&quot;:&quot;#ff0000&quot;,&quot;id&quot;:&quot;s1&quot;,"
      "&quot;c&quot;:0,&quot;m&quot;:100,&quot;y&quot;:100,&quot;k&quot;:0}]";
  struct Case {
    std::string text;
    WexoColorMode mode;
  };
  // The order of precedence, case by case: no hint gives RGB; ink values in a swatch give CMYK; a
  // declared mode beats the swatches; a declared mode that is not known, "lab", is passed over and
  // the swatches decide; a declared CMYK needs no swatches.
  const Case cases[] = {
      {"<svg xmlns:inkscape=\"http://www.inkscape.org/namespaces/inkscape\" width=\"210mm\"><path fill=\"#ff0000\"/></svg>",
       WexoColorMode::rgb},
      {"<svg se:swatches=\"" + cmyk_red + "\"/>", WexoColorMode::cmyk},
      {"<svg data-wexo-color-mode=\"RGB\" se:swatches=\"" + cmyk_red + "\"/>", WexoColorMode::rgb},
      {"<svg data-wexo-color-mode=\"lab\" se:swatches=\"" + cmyk_red + "\"/>", WexoColorMode::cmyk},
      {"<svg data-wexo-color-mode=\"CMYK\"/>", WexoColorMode::cmyk},
  };
  for (const Case& c : cases) EXPECT_EQ(WexoMasterSeeding::colour_mode_of(c.text), c.mode) << c.text;
  // The same rule through a window: this drawing declares no mode, so CMYK can only come from its
  // swatches.
  Document* document = open("drawing.svg", "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"10\" height=\"10\" "
                                           "xmlns:se=\"urn:se\" se:swatches=\"" + cmyk_red + "\"/>");
  ASSERT_NE(document, nullptr);
  EXPECT_EQ(document->doc_gui->document().document_color_mode(), WexoColorMode::cmyk);
}

TEST_F(VectorExport, lock_guides_locks_every_window_and_twice_returns_them) {
  Document* first = open("one.svg", kDocument);
  Document* second = open("two.svg", kDocument);
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  // A window without a canvas counts as unlocked. The checks for true after the first toggle
  // therefore also prove that both canvases exist.
  const auto locked = [](Document* d) { return d->doc_gui->canvas() && d->doc_gui->canvas()->options().guidesLocked(); };
  // The preference belongs to the application, not to a window. A locked start would turn every
  // expectation below round, so the test stops here in that case.
  ASSERT_FALSE(WexoDocManager::guides_locked_preference());
  ASSERT_FALSE(locked(first));
  WexoMenuBarItem row;
  row.action = "x_toggle_lock_guides:";
  row.row_id = "lock-guides";
  ASSERT_TRUE(WexoMenuBuilder::validate_item(row, first->windowController()));
  WexoRowTitleFacts facts;
  // Called without naming a window: one call has to reach both documents.
  WexoDocManager::toggle_lock_guides();
  EXPECT_TRUE(WexoDocManager::guides_locked_preference());
  EXPECT_TRUE(locked(first));
  EXPECT_TRUE(locked(second));
  // The title is worked out from the facts passed in, so they must be filled again after each
  // toggle.
  facts.guides_locked = WexoDocManager::guides_locked_preference();
  EXPECT_EQ(row_title_for_state("lock-guides", WexoDocState::empty(), facts), "Unlock Guides");
  WexoDocManager::toggle_lock_guides();
  EXPECT_FALSE(locked(first));
  EXPECT_FALSE(locked(second));
  facts.guides_locked = WexoDocManager::guides_locked_preference();
  EXPECT_EQ(row_title_for_state("lock-guides", WexoDocState::empty(), facts), "Lock Guides");
}

// The panel and the printer queue are both replaced by hooks, so the whole road runs without a
// dialog or a printer. Unlike the PDF export, it answers true or false and puts its sentences into
// the error log.
TEST_F(VectorExport, print_fits_the_artwork_into_the_printable_part_of_the_chosen_paper) {
  Document* document = open("shapes.svg", kDocument);
  ASSERT_NE(document, nullptr);
  WexoDocManager& controller = *document->doc_gui;
  WexoMenuBarItem print_row;
  print_row.action = "printDocument:";
  EXPECT_TRUE(WexoMenuBuilder::validate_item(print_row, document->windowController()));
  // Keeps the bytes of the PDF, not its path, so the checks do not depend on how long the road
  // leaves its file on disk.
  struct Job {
    std::string printer, title, pdf;
    int copies = 0;
    WexoPrintSheet sheet;
  };
  std::vector<Job> jobs;
  WexoPrintRoads::setJobSender([&](const std::string& printer, const std::filesystem::path& pdf,
                                   const std::string& title, int copies, const WexoPrintSheet& sheet, std::string*) {
    jobs.push_back({printer, title, read_all(pdf), copies, sheet});
    return true;
  });
  int panels = 0;
  // Starts from what the road proposes and changes the printer, paper, printable part and copies,
  // as a user would in the dialog.
  WexoExportRoads::setPrintPanel([&](WexoWindowSession&, const WexoPrintInfo& start) -> std::optional<WexoPrintInfo> {
    ++panels;
    WexoPrintInfo info = start;
    info.printerName = "Office";
    info.paperWidth = 595;
    info.paperHeight = 842;
    // 36 points in from the left and 523 wide, on paper 595 wide, leaves 36 on the right; 770 of
    // 842 likewise leaves 36 at the top and the bottom.
    info.imageable = {36, 36, 523, 770};
    info.copies = 2;
    return info;
  });
  ASSERT_TRUE(controller.roads().export_roads().runPrintVector());
  ASSERT_EQ(jobs.size(), 1u);
  EXPECT_EQ(jobs[0].printer, "Office");
  EXPECT_EQ(jobs[0].copies, 2);
  EXPECT_EQ(jobs[0].pdf.rfind("%PDF-", 0), 0u);
  // The page takes the size of the paper, not the artwork's 200 × 100; the artwork is placed on
  // it.
  EXPECT_NE(jobs[0].pdf.find("/MediaBox [ 0 0 595 842 ]"), std::string::npos);
  EXPECT_EQ(jobs[0].sheet.width, 595) << "the queue is asked for the page's own sheet";
  EXPECT_EQ(jobs[0].sheet.height, 842);
  if (korvi::testing::program_on_path("pdftoppm") && korvi::testing::program_on_path("convert")) {
    // The 200 × 100 artwork fills the 523 wide printable part: its red
    // square lands 36 + 10 × 2.615 points in, and nothing reaches the margin.
    ASSERT_TRUE(platform::write_file_atomically(dir_ / "job.pdf", jobs[0].pdf));
    std::string error;
    const std::optional<PagePixels> page = page_pixels(dir_ / "job.pdf", 595, 842, &error);
    ASSERT_TRUE(page) << error;
    const auto at = [&](int x, int y) { return page->at(x, y); };
    // The page is centred vertically: 770 − 100 × 2.615 leaves 254 above.
    const int top = 36 + 254;
    // The width decides the scale: 523 / 200 = 2.615 is less than 770 / 100 = 7.7. Forty pixels in
    // is 40 / 2.615, about 15, in the drawing, inside the square's 10 to 30.
    EXPECT_EQ(at(36 + 40, top + 40), (std::array<int, 3>{255, 0, 0}));
    // Ten pixels in is not yet 4 units into the drawing, before the square begins.
    EXPECT_EQ(at(36 + 10, top + 10), (std::array<int, 3>{255, 255, 255}));
    // The guide at x 50 would land at 36 + 50 × 2.615 = 166.75, which is in this pixel column.
    EXPECT_EQ(at(36 + 130, top + 40), (std::array<int, 3>{255, 255, 255})) << "the guide stays off the paper";
  }
  // Cancelled: nothing sent; a queue that refuses says so once.
  WexoExportRoads::setPrintPanel([&](WexoWindowSession&, const WexoPrintInfo&) -> std::optional<WexoPrintInfo> {
    ++panels;
    return std::nullopt;
  });
  EXPECT_FALSE(controller.roads().export_roads().runPrintVector());
  EXPECT_EQ(jobs.size(), 1u);
  // Accepts the proposal as it stands, so the road gets past the panel and the refusal comes from
  // the queue alone.
  WexoExportRoads::setPrintPanel([](WexoWindowSession&, const WexoPrintInfo& start) { return std::optional(start); });
  WexoPrintRoads::setJobSender([](const std::string&, const std::filesystem::path&, const std::string&, int,
                                  const WexoPrintSheet&, std::string* error) {
    *error = "The printer went away.";
    return false;
  });
  const WexoErrorLog& log = WexoErrorWindow::shared().log();
  // The log is shared by the whole process and may already hold entries, so only the growth is
  // compared.
  const std::size_t lines = log.entry_count();
  EXPECT_FALSE(controller.roads().export_roads().runPrintVector());
  EXPECT_EQ(log.entry_count(), lines + 1) << "one line for the lost printer";
  // The line breaks on both sides pin the whole line, not just words somewhere in the entry.
  EXPECT_NE(log.last_entry().find("\nPrint: The printer went away.\n"), std::string::npos) << log.last_entry();
  // Margins that leave no room on the chosen paper: nothing is sent.
  WexoExportRoads::setPrintPanel([](WexoWindowSession&, const WexoPrintInfo& start) {
    WexoPrintInfo crowded = start;
    crowded.margins = {400, 0, 400, 0};
    return std::optional(crowded);
  });
  EXPECT_FALSE(controller.roads().export_roads().runPrintVector());
  EXPECT_NE(log.last_entry().find("\nPrint: Could not prepare the artwork for printing.\n"), std::string::npos)
      << log.last_entry();
  // No engine, or an empty text: no panel.
  const int before = panels;
  WexoExportRoads::setArtworkText([](WexoWindowSession&, std::string*) { return std::optional<std::string>(); });
  EXPECT_FALSE(controller.roads().export_roads().runPrintVector());
  WexoExportRoads::setArtworkText([](WexoWindowSession&, std::string*) { return std::optional<std::string>(""); });
  EXPECT_FALSE(controller.roads().export_roads().runPrintVector());
  EXPECT_NE(log.last_entry().find("\nPrint: Native print rendering failed.\n"), std::string::npos) << log.last_entry();
  // Both texts must be turned down before the panel hook runs, so its counter stands still.
  EXPECT_EQ(panels, before);
  WexoPrintRoads::setJobSender(nullptr);
  WexoExportRoads::setPrintPanel(nullptr);
}

// Export rows that need a raster document: a vector window answers each
// with its sentence at once and opens no panel; a raster window keeps the
// rows whose roads are not built off.
TEST_F(VectorExport, raster_only_exports_refuse_a_vector_window_with_one_sentence) {
  struct Case {
    const char* action;
    const char* sentence;
  };
  const Case cases[] = {
      {"x_export_icon", "Icon export needs a raster document."},
      {"x_export_heics", "HEIF sequence export needs a raster document."},
      {"x_export_animation", "Animation export needs a raster document."},
      {"x_export_as", "Export As needs a raster document."},
  };
  Document* drawing = open("shapes.svg", kDocument);
  ASSERT_NE(drawing, nullptr);
  // refuse gives back no handle to its box, so the box is looked for among the application's
  // widgets. Only visible ones count, since a closed box may stay in the list until it is deleted.
  const auto boxes = [] {
    std::vector<QMessageBox*> found;
    for (QWidget* w : QApplication::allWidgets()) {
      if (auto* box = qobject_cast<QMessageBox*>(w); box && box->isVisible()) found.push_back(box);
    }
    return found;
  };
  for (const Case& c : cases) {
    WexoMenuBarItem row;
    row.action = c.action;
    EXPECT_TRUE(WexoMenuBuilder::validate_item(row, drawing->windowController())) << c.action;
    // refusal only looks up the sentence; refuse, next, puts it on screen and returns while the
    // box is still open.
    EXPECT_EQ(drawing->doc_gui->roads().export_roads().refusal(c.action), std::string(c.sentence));
    drawing->doc_gui->roads().export_roads().refuse(c.action);
    const std::vector<QMessageBox*> shown = boxes();
    ASSERT_EQ(shown.size(), 1u) << c.action;
    EXPECT_EQ(shown[0]->text().toStdString(), c.sentence);
    shown[0]->close();
    // Lets the closing finish, so that the next case again finds exactly one box.
    run_events_for(10ms);
  }
  EXPECT_TRUE(panels_.empty());
  // The vector export is the counterpart: no refusal in the same window.
  EXPECT_EQ(drawing->doc_gui->roads().export_roads().refusal("x_export_pdf"), std::nullopt);

  const std::vector<std::uint8_t> pixels(4 * 4 * 3, 128);
  std::vector<std::uint8_t> encoded;
  ASSERT_TRUE(photodoc::encode_png(pixels.data(), 4, 4, 3, 12, photodoc::PngOptions{}, &encoded));
  Document* picture = open("gray.png", std::string(encoded.begin(), encoded.end()));
  ASSERT_NE(picture, nullptr);
  // Export As, the icon, the HEIF sequence and the animation are built for
  // raster windows: their rows are on there.
  for (const Case& c : cases) {
    WexoMenuBarItem row;
    row.action = c.action;
    EXPECT_TRUE(WexoMenuBuilder::validate_item(row, picture->windowController())) << c.action;
    EXPECT_EQ(picture->doc_gui->roads().export_roads().refusal(c.action), std::nullopt) << c.action;
  }
}

// A PDF made of the given objects (1 the catalogue, 2 the page tree), with
// a true cross-reference table.
std::string small_pdf(const std::vector<std::string>& objects) {
  // This line is 9 bytes long, so object 1 starts at offset 9 and its table entry reads
  // "0000000009 00000 n".
  std::string pdf = "%PDF-1.4\n";
  std::vector<std::size_t> offsets;
  for (std::size_t i = 0; i < objects.size(); ++i) {
    // Taken before the object is appended, so it points at the object's number. Position i in the
    // list belongs to object i + 1.
    offsets.push_back(pdf.size());
    pdf += std::to_string(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
  }
  const std::size_t xref = pdf.size();
  // One entry more than there are objects, because entry 0 is the head of the free list.
  pdf += "xref\n0 " + std::to_string(objects.size() + 1) + "\n0000000000 65535 f \n";
  for (std::size_t offset : offsets) {
    std::string digits = std::to_string(offset);
    // PDF readers expect entries of exactly 20 bytes: ten digits padded with zeros, the
    // generation, the letter, and a space before the line break.
    pdf += std::string(10 - digits.size(), '0') + digits + " 00000 n \n";
  }
  pdf += "trailer\n<< /Size " + std::to_string(objects.size() + 1) + " /Root 1 0 R >>\nstartxref\n" +
         std::to_string(xref) + "\n%%EOF\n";
  return pdf;
}

std::string stream(const std::string& content) {
  // The length covers the content alone; the line break before endstream is not counted.
  return "<< /Length " + std::to_string(content.size()) + " >>\nstream\n" + content + "\nendstream";
}

// The printed sheet holds page 1 only, whole (its media box need not start
// at the origin), scaled up or down into the box the margins leave and
// centred there; bytes without a page give no sheet.
TEST_F(VectorExport, the_printed_sheet_fits_page_one_into_the_margins) {
  // Page 1: a 200 × 100 media box at (100, 100), red with a black 10-point
  // border; page 2 is blue.
  const std::string two_pages = small_pdf({
      "<< /Type /Catalog /Pages 2 0 R >>",
      "<< /Type /Pages /Kids [3 0 R 5 0 R] /Count 2 >>",
      "<< /Type /Page /Parent 2 0 R /MediaBox [100 100 300 200] /Contents 4 0 R >>",
      stream("0 0 0 rg 100 100 200 100 re f 1 0 0 rg 110 110 180 80 re f"),
      "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 100] /Contents 6 0 R >>",
      stream("0 0 1 rg 0 0 200 100 re f"),
  });
  WexoPrintInfo letter;  // 612 × 792, printable from 18 points in
  // The larger of chosen margin and printer's edge holds on each side: 36 beats 18 on the left,
  // and the zeros give way to 18 on the others.
  letter.margins = {36, 0, 0, 0};
  std::string sheet;
  ASSERT_TRUE(WexoExportRoads::pdfPrintPage(two_pages, letter, &sheet));
  EXPECT_NE(sheet.find("/MediaBox [ 0 0 612 792 ]"), std::string::npos);
  // The sheet's page tree must not carry over the source's count of two.
  EXPECT_EQ(sheet.find("/Count 2"), std::string::npos);

  std::string not_pdf;
  EXPECT_FALSE(WexoExportRoads::pdfPrintPage("<svg/>", letter, &not_pdf));
  // Well formed, with a catalogue and a page tree, but no pages: the refusal must come from the
  // missing page, not from unreadable bytes.
  const std::string pageless = small_pdf({"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [] /Count 0 >>"});
  EXPECT_FALSE(WexoExportRoads::pdfPrintPage(pageless, letter, &not_pdf));
  WexoPrintInfo crowded = letter;
  // The two margins add up to 800 points, more than either side of a 612 × 792 sheet.
  crowded.margins = {400, 0, 400, 0};
  EXPECT_FALSE(WexoExportRoads::pdfPrintPage(two_pages, crowded, &not_pdf)) << "no room between the margins";

  ASSERT_TRUE(platform::write_file_atomically(dir_ / "sheet.pdf", sheet));
  std::string error, out;
  if (korvi::testing::program_on_path("qpdf")) {
    EXPECT_TRUE(korvi::testing::run_program({"qpdf", "--check", (dir_ / "sheet.pdf").string()}, {}, &error)) << error;
  }
  if (korvi::testing::program_on_path("pdfinfo")) {
    ASSERT_TRUE(korvi::testing::run_program_output({"pdfinfo", (dir_ / "sheet.pdf").string()}, &out, {}, &error))
        << error;
    // The line break after the 1 keeps a count such as 10 from matching.
    EXPECT_TRUE(std::regex_search(out, std::regex("Pages:\\s+1\\n"))) << out;
  }
  // What follows needs a rendered page; without these two programs the test ends with the checks
  // on the bytes alone.
  if (!korvi::testing::program_on_path("pdftoppm") || !korvi::testing::program_on_path("convert")) return;
  const std::optional<PagePixels> page = page_pixels(dir_ / "sheet.pdf", 612, 792, &error);
  ASSERT_TRUE(page) << error;
  const auto at = [&](int x, int y) { return page->at(x, y); };
  // The box is x 36 to 594 (the left margin chosen, the printer's 18 on the
  // right), 18 to 774 up: 558 wide, so the page is scaled by 2.79 to 558 ×
  // 279 and centred vertically, 256.5 points from the top.
  const std::array<int, 3> white{255, 255, 255}, black{0, 0, 0}, red{255, 0, 0};
  // The 10-point border is 27.9 pixels wide at this scale, so black runs from x 36 to 63.9 on the
  // left and from 566.1 to 594 on the right. The points beside each edge keep a few pixels'
  // distance from smoothing.
  EXPECT_EQ(at(38, 400), black) << "the page's own left edge lands on the margin";
  EXPECT_EQ(at(33, 400), white);
  EXPECT_EQ(at(592, 400), black);
  EXPECT_EQ(at(597, 400), white);
  // The scaled page runs from 256.5 down to 535.5, so 259 and 533 lie in the border while 253 and
  // 539 are paper.
  EXPECT_EQ(at(300, 259), black);
  EXPECT_EQ(at(300, 253), white);
  EXPECT_EQ(at(300, 533), black);
  EXPECT_EQ(at(300, 539), white);
  EXPECT_EQ(at(100, 400), red);
  // Every pixel is looked at, since blue from page 2 could turn up anywhere. Neither the colours
  // of page 1 nor white paper give pure blue.
  for (int y = 0; y < 792; ++y)
    for (int x = 0; x < 612; ++x) ASSERT_NE(at(x, y), (std::array<int, 3>{0, 0, 255})) << "page 2 reached the sheet";
}

}  // namespace
}  // namespace brenlow
