// The application road headless: launch, the queue of files handed over
// during start-up, read failures, the boot window and closing a document.
#include <gtest/gtest.h>

#include <QApplication>
#include <QMessageBox>
#include <QPointer>
#include <QRegularExpression>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "Brenlow/AppDelegate.h"
#include "Brenlow/doc-manager/Document.h"
#include "Brenlow/doc-manager/WexoDocManager.h"
#include "Brenlow/doc-manager/WexoDocWindowController.h"
#include "Brenlow/doc-manager/WexoNewDocumentController.h"
#include "Brenlow/palettes/WexoPaletteManager.h"
#include "Brenlow/palettes/WexoPalettePanel.h"
#include "Brenlow/tests/qt_test_app.h"
#include "SkiaBridge/WexoDivuzModel.h"
#include "SkiaBridge/WexoSkiaModel.h"
#include "platform/atomic_file.h"
#include "raster-formats/psd/psd_writer.h"
#include "raster-formats/tiff/flatten_planes.h"
#include "raster-formats/tiff/tiff_writer.h"
#include "testing/programs.h"
#include "testing/temp_dir.h"

namespace brenlow {

namespace {

using namespace std::chrono_literals;

// Drives the application from launch to the closing of a window without a user. The fixture
// prepares a delegate but leaves the launch unfinished, and collects error alerts in alerts_
// instead of showing them. Files go in through application_openURLs: before the launch has
// finished they are queued, afterwards they open within the call, so most tests finish the launch
// first and check alerts and documents at once. Two tests let the real alert appear and find it by
// comparing the boxes on screen with a list taken beforehand. The last two work on Document
// objects without any file.
int visible_document_windows() {
  int count = 0;
  for (QWidget* widget : QApplication::topLevelWidgets()) {
    if (dynamic_cast<WexoDocWindowController*>(widget) && widget->isVisible()) ++count;
  }
  return count;
}

// The message boxes on screen now.
std::vector<QPointer<QMessageBox>> visible_boxes() {
  std::vector<QPointer<QMessageBox>> boxes;
  for (QWidget* widget : QApplication::topLevelWidgets()) {
    if (auto* box = dynamic_cast<QMessageBox*>(widget); box && box->isVisible()) boxes.emplace_back(box);
  }
  return boxes;
}

// A box on screen that was not among `before`: the one a test's own step
// showed, not one an earlier test of the same process left up.
QMessageBox* new_visible_box(const std::vector<QPointer<QMessageBox>>& before) {
  // A box from the earlier list that has since been deleted reads as null there, so a new box at
  // the same address is not mistaken for it. The first newcomer is returned, or null when there is
  // none.
  for (const QPointer<QMessageBox>& box : visible_boxes()) {
    if (std::find(before.begin(), before.end(), box) == before.end()) return box;
  }
  return nullptr;
}

class DocumentRoad : public ::testing::Test {
 protected:
  // Stops short of applicationDidFinishLaunching(), so that a test can act while files are still
  // being held back.
  void SetUp() override {
    ensure_qt_test_application();
    delegate_ = std::make_unique<AppDelegate>();
    delegate_->doc_controller.present_open_error = [this](const std::string& name, const std::string& sentence) {
      alerts_.emplace_back(name, sentence);
    };
    delegate_->awakeFromNib();
  }

  void TearDown() override {
    // Destroyed while the rest of the fixture is alive, because the alert hook writes into
    // alerts_.
    delegate_.reset();
    run_events_for(20ms);
  }

  // A failed write is recorded as a test failure, but the path is returned all the same and the
  // test goes on.
  std::filesystem::path write(const std::string& name, const std::string& bytes) {
    std::filesystem::path path = dir_ / name;
    EXPECT_TRUE(platform::write_file_atomically(path, bytes));
    return path;
  }

  korvi::testing::TempDir dir_;
  std::unique_ptr<AppDelegate> delegate_;
  std::vector<std::pair<std::string, std::string>> alerts_;
};

TEST_F(DocumentRoad, files_handed_over_during_start_up_open_after_launch_in_arrival_order) {
  auto first = write("first.txt", "not an image");
  auto second = write("second.txt", "not an image either");
  // Two separate calls, so the order has to hold across deliveries and not just within one list.
  delegate_->application_openURLs({first});
  delegate_->application_openURLs({second});
  // Gives an open that started too early the chance to show itself before the alerts are checked.
  run_events_for(20ms);
  EXPECT_TRUE(alerts_.empty()) << "nothing opens before the launch sequence has finished";
  delegate_->applicationDidFinishLaunching();
  EXPECT_TRUE(delegate_->pending_launch_open_urls.empty());
  EXPECT_TRUE(alerts_.empty()) << "held-back files open after the launch sequence returns";
  // The queue is already empty here, yet the opens themselves wait for the event loop, so it has
  // to run until both alerts have arrived.
  ASSERT_TRUE(run_events_until([&] { return alerts_.size() == 2; }, 20s));
  EXPECT_EQ(alerts_[0].first, "first.txt");
  EXPECT_EQ(alerts_[1].first, "second.txt");
  // After launching, files open at once.
  delegate_->application_openURLs({write("third.txt", "text")});
  // No events ran since the call: once launched, an open reports its failure before
  // application_openURLs returns.
  ASSERT_EQ(alerts_.size(), 3u);
  EXPECT_EQ(alerts_[2].first, "third.txt");
}

TEST_F(DocumentRoad, unreadable_files_show_the_road_sentence_and_no_window) {
  delegate_->applicationDidFinishLaunching();
  struct Case {
    const char* name;
    std::string bytes;
    std::string sentence;
  };
  const Case cases[] = {
      {"notes.txt", "plain words", "This file is neither an image nor an SVG/PDF page."},
      {"page.pdf", "%PDF-1.4\n%broken", "This PDF could not be read: it may be damaged or encrypted."},
      {"art.eps", "%!PS-Adobe-3.0 EPSF-3.0\n", "Could not convert this PostScript/EPS file to PDF for editing."},
      // Camera files the raw decoder does not recognise take its road, not the camera-raw window's.
      {"notes.CR2", "These are my holiday notes.\n", "This camera raw file could not be rendered by the raw decoder."},
      {"empty.NEF", "", "The file is empty."},
  };
  for (const Case& c : cases) {
    // With the list emptied for each file, a size of one also shows that no failure is announced
    // twice.
    alerts_.clear();
    delegate_->application_openURLs({write(c.name, c.bytes)});
    ASSERT_EQ(alerts_.size(), 1u) << c.name;
    EXPECT_EQ(alerts_[0].second, c.sentence) << c.name;
  }
  EXPECT_TRUE(delegate_->doc_controller.documents().empty());
  EXPECT_EQ(visible_document_windows(), 0);
}

TEST_F(DocumentRoad, an_svg_file_opens_as_the_master_of_a_vector_window) {
  delegate_->applicationDidFinishLaunching();
  delegate_->application_openURLs(
      {write("drawing.svg", "<?xml version=\"1.0\"?>\n<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"10\" "
                            "height=\"20\"><rect width=\"5\" height=\"5\"/></svg>")});
  EXPECT_TRUE(alerts_.empty());
  ASSERT_EQ(delegate_->doc_controller.documents().size(), 1u);
  Document* document = delegate_->doc_controller.documents()[0];
  ASSERT_TRUE(document->doc_gui->has_vector_document());
  // The base directory is the folder that holds the file, not the path of the file itself.
  EXPECT_EQ(document->doc_gui->document().vector_base_dir(), (dir_ / "drawing.svg").parent_path().string());
}

TEST_F(DocumentRoad, an_svg_files_style_sheet_reaches_the_master_as_attributes) {
  delegate_->applicationDidFinishLaunching();
  // The rectangle matches one rule by its class and the other by its id, so the fill and the
  // stroke each prove a different kind of selector.
  delegate_->application_openURLs(
      {write("styled.svg", "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"10\" height=\"10\">"
                           "<style>.st0{fill:#FF0000}#b{stroke:blue}</style>"
                           "<rect id=\"b\" class=\"st0\" width=\"5\" height=\"5\"/></svg>")});
  EXPECT_TRUE(alerts_.empty());
  ASSERT_EQ(delegate_->doc_controller.documents().size(), 1u);
  const svgscene::Scene* master = delegate_->doc_controller.documents()[0]->doc_gui->ensure_skia_model().masterScene();
  ASSERT_NE(master, nullptr);
  const svgscene::Node* rect = nullptr;
  std::vector<const svgscene::Node*> todo{&master->root};
  // A depth-first walk with its own stack, ending at the first node whose id is "b". The stack
  // holds pointers into the scene's child lists, so the scene must not change while it runs.
  while (!todo.empty() && !rect) {
    const svgscene::Node* node = todo.back();
    todo.pop_back();
    if (node->attr("id") == "b") rect = node;
    for (const svgscene::Node& child : node->children) todo.push_back(&child);
  }
  ASSERT_NE(rect, nullptr);
  EXPECT_EQ(rect->attr("fill"), "#FF0000");
  EXPECT_EQ(rect->attr("stroke"), "blue");
}

TEST_F(DocumentRoad, a_gzip_compressed_svg_opens_like_the_svg_it_holds) {
  if (!korvi::testing::program_on_path("gzip")) GTEST_SKIP() << "gzip is not installed";
  delegate_->applicationDidFinishLaunching();
  const std::filesystem::path svg =
      write("drawing.svg", "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"10\" height=\"20\">"
                           "<rect id=\"r\" width=\"5\" height=\"5\" fill=\"#00FF00\"/></svg>");
  std::string gzipped;
  // Packed by the real gzip program, so the reader is tested on a stream it did not produce
  // itself.
  ASSERT_TRUE(korvi::testing::run_program_output({"gzip", "-9", "-c", svg.string()}, &gzipped));
  std::vector<std::filesystem::path> files = {write("drawing.svgz", gzipped)};
  // Inkscape's own compressed drawings, where it is installed.
  if (std::filesystem::exists("/usr/share/inkscape/examples/tiger.svgz")) {
    files.emplace_back("/usr/share/inkscape/examples/tiger.svgz");
  }
  for (const std::filesystem::path& file : files) {
    alerts_.clear();
    delegate_->application_openURLs({file});
    // The message is evaluated only when the assertion fails, which means alerts_ has an entry;
    // front() is never called on an empty list.
    ASSERT_TRUE(alerts_.empty()) << file << ": " << alerts_.front().second;
    // Documents from earlier rounds stay open, so the one just opened is the last in the list.
    Document* document = delegate_->doc_controller.documents().back();
    ASSERT_TRUE(document->doc_gui->has_vector_document()) << file;
    // The document keeps the unpacked text: the tag could not be expected in the compressed bytes.
    EXPECT_NE(document->svg_string.find("<svg"), std::string::npos) << file;
  }

  // Cut and damaged copies, and text past what can be opened: 300 MB of
  // blanks in an SVG, which gzip packs into some 300 KB.
  std::string damaged = gzipped;
  // A gzip file ends in four bytes of CRC and four of length, so the sixth byte from the end is
  // the third of the CRC. XOR with a value other than zero is certain to change it, while the
  // compressed data stays whole and only the check can fail.
  damaged[damaged.size() - 6] = static_cast<char>(damaged[damaged.size() - 6] ^ 0x5A);  // its CRC
  const std::filesystem::path blanks = dir_ / "blanks.svg";
  {
    // The stream lives in a block of its own so that it is closed, and the file complete, before
    // gzip reads it.
    std::ofstream out(blanks, std::ios::binary);
    out << "<svg xmlns=\"http://www.w3.org/2000/svg\">";
    // One block is 1,048,576 blanks; written 300 times that makes 314,572,800 bytes without
    // holding them all in memory here.
    const std::string mega(1 << 20, ' ');
    for (int i = 0; i < 300; ++i) out << mega;
    out << "</svg>";
  }
  std::string huge;
  ASSERT_TRUE(korvi::testing::run_program_output({"gzip", "-9", "-c", blanks.string()}, &huge));
  const std::pair<std::string, std::string> refused[] = {
      {gzipped.substr(0, gzipped.size() / 2), "The compressed SVG file is cut short."},
      {damaged, "The compressed SVG file is damaged."},
      {huge, "The compressed SVG file holds more text than can be opened."},
  };
  int n = 0;
  for (const auto& [bytes, sentence] : refused) {
    alerts_.clear();
    // The counter gives each copy a new name, broken1.svgz to broken3.svgz, so none can be taken
    // for a file handled before.
    delegate_->application_openURLs({write("broken" + std::to_string(++n) + ".svgz", bytes)});
    ASSERT_EQ(alerts_.size(), 1u) << sentence;
    EXPECT_EQ(alerts_[0].second, sentence);
  }
}

TEST_F(DocumentRoad, the_open_panel_offers_every_kind_it_opens_first) {
  const QStringList filters = open_panel_filters();
  ASSERT_GE(filters.size(), 2);
  const QString first = filters.front();
  for (const char* pattern : {"*.png", "*.tif", "*.psd", "*.xcf", "*.svg", "*.svgz", "*.pdf", "*.dng", "*.cr2"}) {
    // Split at blanks and brackets to compare whole patterns; in a plain text search "*.svgz"
    // would also satisfy "*.svg".
    EXPECT_TRUE(first.split(QRegularExpression("[ ()]")).contains(pattern)) << pattern << " in " << first.toStdString();
  }
  EXPECT_EQ(filters.back(), "All files (*)");
  EXPECT_FALSE(image_files_filter().contains("*.svg")) << "the photo debug panel offers images only";
}

// Two layers: the Background and a transparent one above it.
std::unique_ptr<photodoc::DivuzDocument> two_layers() {
  auto doc = photodoc::DivuzDocument::create(photodoc::Mode::RGB, 6, 8, false);
  photodoc::add_empty_pixel_layer(*doc, "Spot", {1, 1, 4, 4}, 0);
  return doc;
}

TEST_F(DocumentRoad, tiff_and_psd_files_open_with_their_layers_and_a_flat_open_tells_what_was_left_out) {
  std::vector<std::pair<std::string, std::string>> notes;
  // Keeps the warnings in a local list in place of the fixture's alerts, since a file that opens
  // with something left out is not an error.
  delegate_->doc_controller.present_open_warning = [&](Document*, const std::string& name, const std::string& note) {
    notes.emplace_back(name, note);
  };
  delegate_->applicationDidFinishLaunching();
  auto doc = two_layers();
  std::string error;
  ASSERT_TRUE(phototiff::write_file(*doc, (dir_ / "layers.tif").string(), {}, &error)) << error;
  std::vector<photodoc::Plane8> planes;
  std::optional<photodoc::Plane8> alpha;
  ASSERT_TRUE(phototiff::flatten_to_planes(*doc, planes, alpha));
  std::vector<const photodoc::Plane8*> composite;
  // The encoder receives pointers into planes, so that vector must not grow or go away until the
  // PSD has been encoded.
  for (const auto& p : planes) composite.push_back(&p);
  phototiff::Bytes psd;
  ASSERT_TRUE(phototiff::encode_psd(*doc, psd, composite, nullptr, {}, &error)) << error;
  std::string broken(psd.begin(), psd.end());
  // In a PSD layer record the signature 8BIM stands before the blend mode, here normal. Spoiling
  // its first byte makes the layers unreadable but leaves the flattened picture at the end of the
  // file, so the file can still open with one layer.
  broken[broken.find("8BIMnorm")] = 'X';

  delegate_->application_openURLs({dir_ / "layers.tif", write("layers.psd", std::string(psd.begin(), psd.end())),
                                   write("flat.psd", broken)});
  ASSERT_TRUE(alerts_.empty()) << alerts_.front().second;
  const auto& documents = delegate_->doc_controller.documents();
  ASSERT_EQ(documents.size(), 3u);
  EXPECT_EQ(documents[0]->doc_gui->raster().divuz_model()->layerCount(), 2);
  EXPECT_EQ(documents[1]->doc_gui->raster().divuz_model()->layerCount(), 2);
  EXPECT_EQ(documents[2]->doc_gui->raster().divuz_model()->layerCount(), 1);
  // Three files opened and one note: the two whose layers were read must not warn.
  ASSERT_EQ(notes.size(), 1u);
  EXPECT_EQ(notes[0].first, "flat.psd");
  EXPECT_EQ(notes[0].second, "layer record: missing 8BIM blend signature");
  // The window keeps the same sentence, so it can still be read after the warning has gone.
  EXPECT_EQ(documents[2]->doc_gui->open_note(), notes[0].second);
}

// Targa opens by its name through the historical reader; PCX, XPM and the
// other own formats through the import road.
TEST_F(DocumentRoad, historical_formats_open_into_raster_windows) {
  delegate_->applicationDidFinishLaunching();
  // A 2 x 1 bottom-up 24-bit Targa, and a 2 x 1 XPM.
  const std::string tga = std::string("\0\0\x02\0\0\0\0\0\0\0\0\0\x02\0\x01\0\x18\0", 18) + "\x0A\x14\x1E\x28\x32\x3C";
  // The first string gives width 2, height 1, 2 colours and 1 character per pixel. The single row
  // ".#" is then a red pixel followed by a transparent one.
  const std::string xpm = "/* XPM */\nstatic char *x[] = {\n\"2 1 2 1\",\n\". c #FF0000\",\n\"# c None\",\n\".#\"};\n";
  // The Targa name ends in capitals, so the match on the extension must not depend on case.
  delegate_->application_openURLs({write("pic.TGA", tga), write("pic.xpm", xpm)});
  ASSERT_TRUE(alerts_.empty()) << alerts_.front().second;
  const auto& documents = delegate_->doc_controller.documents();
  ASSERT_EQ(documents.size(), 2u);
  for (const auto& document : documents) {
    ASSERT_TRUE(document->doc_gui->has_raster_document());
    EXPECT_EQ(document->doc_gui->raster().divuz_model()->cols(), 2);
    EXPECT_EQ(document->doc_gui->raster().divuz_model()->rows(), 1);
  }
  EXPECT_EQ(documents[1]->doc_gui->raster().divuz_model()->layerCount(), 1);
}

TEST_F(DocumentRoad, a_damaged_image_is_refused_with_the_image_sentence) {
  delegate_->applicationDidFinishLaunching();
  // A correct eight-byte PNG signature followed by filler: the file is recognised as an image and
  // fails only when it is decoded.
  std::string damaged = std::string("\x89PNG\r\n\x1a\n", 8) + std::string(40, '\x7f');
  delegate_->application_openURLs({write("damaged.png", damaged)});
  ASSERT_EQ(alerts_.size(), 1u);
  EXPECT_EQ(alerts_[0].first, "damaged.png");
  // Searching backwards from position 0 can match only at the start, so this tests the prefix.
  EXPECT_EQ(alerts_[0].second.rfind("Could not open this image: ", 0), 0u) << alerts_[0].second;
  // The sentence must go on after the colon with a reason; the prefix alone would not pass.
  EXPECT_GT(alerts_[0].second.size(), std::string("Could not open this image: ").size());
  EXPECT_TRUE(delegate_->doc_controller.documents().empty());
  EXPECT_EQ(visible_document_windows(), 0);
}

TEST_F(DocumentRoad, the_default_open_alert_shows_the_sentence) {
  // A controller of its own, without the fixture's hook, so that the built-in alert is what
  // appears.
  WexoNewDocumentController controller;
  auto path = write("notes.txt", "plain words");
  const std::vector<QPointer<QMessageBox>> before = visible_boxes();
  // Passes no completion callback, and the alert must appear all the same, before the call
  // returns.
  controller.openDocumentWithContentsOfURL(path, true, nullptr);
  QMessageBox* shown = new_visible_box(before);
  ASSERT_NE(shown, nullptr);
  EXPECT_EQ(shown->informativeText().toStdString(), "This file is neither an image nor an SVG/PDF page.");
  EXPECT_NE(shown->text().toStdString().find("notes.txt"), std::string::npos);
  shown->close();
}

TEST_F(DocumentRoad, a_launch_file_that_fails_shows_its_alert_over_the_menu_window) {
  // Used instead of delegate_, whose alerts go to the list and never reach the screen.
  AppDelegate delegate;
  delegate.awakeFromNib();
  // The Tools palette, shown by default, is the active window: the alert
  // still goes over the menu-bar window while no document is open.
  WexoPaletteManager::shared().showPalette("Tools");
  QPointer<QWidget> tools(WexoPaletteManager::shared().panel("Tools"));
  ASSERT_TRUE(tools);
  tools->raise();
  QApplication::setActiveWindow(tools);
  // Without this wait the test would prove little: the alert could land on the menu window simply
  // because no other window was active.
  ASSERT_TRUE(run_events_until([&] { return QApplication::activeWindow() == tools; }, 20s));
  const std::vector<QPointer<QMessageBox>> before = visible_boxes();
  delegate.application_openURLs({write("notes.txt", "plain words")});
  delegate.applicationDidFinishLaunching();
  QMessageBox* shown = nullptr;
  // The file was queued before the launch finished, so its alert needs the event loop. The
  // condition stores the box it finds, and shown stays null if the time runs out.
  run_events_until([&] { return (shown = new_visible_box(before)) != nullptr; }, 20s);
  ASSERT_NE(shown, nullptr);
  EXPECT_EQ(shown->informativeText().toStdString(), "This file is neither an image nor an SVG/PDF page.");
  EXPECT_EQ(shown->parentWidget(), delegate.menu_bar_window());
  EXPECT_TRUE(delegate.menu_bar_window()->isVisible());
  shown->close();
  // The palette manager is shared by the process, so a palette left open would still be there for
  // later tests.
  WexoPaletteManager::shared().hidePalette("Tools");
}

TEST_F(DocumentRoad, edits_during_the_boot_window_count_only_when_marked_edited) {
  Document document;
  // Both calls come during the boot window and must leave no trace, neither now nor once it ends.
  document.mark_edited_unless_booting();
  document.mark_clean_unless_booting();
  EXPECT_FALSE(document.isDocumentEdited());
  document.end_boot_window();
  EXPECT_FALSE(document.isDocumentEdited());

  Document marked;
  // Unlike the conditional call above, this mark is remembered and takes effect when the boot
  // window ends.
  marked.mark_edited();
  EXPECT_FALSE(marked.isDocumentEdited()) << "the mark waits for the end of the boot window";
  marked.end_boot_window();
  EXPECT_TRUE(marked.isDocumentEdited());
  marked.mark_clean_unless_booting();
  EXPECT_FALSE(marked.isDocumentEdited());
}

TEST_F(DocumentRoad, closing_the_window_releases_the_document) {
  delegate_->applicationDidFinishLaunching();
  ASSERT_TRUE(delegate_->menu_bar_window()->isVisible());
  // The test never deletes the document: after it is handed to the controller, closing its window
  // is what must free it.
  auto* document = new Document();
  delegate_->doc_controller.addDocument(document);
  document->makeWindowControllers();
  document->showWindows();
  EXPECT_FALSE(delegate_->menu_bar_window()->isVisible()) << "a document window carries the menu now";
  // These pointers turn null when their objects are deleted, so the release can be observed
  // without touching freed memory.
  QPointer<Document> watched(document);
  QPointer<WexoDocWindowController> window(document->windowController());
  ASSERT_TRUE(window);
  // Full opacity marks the end of the boot reveal; the window is closed only then, not halfway
  // through its start.
  ASSERT_TRUE(run_events_until([&] { return window->windowOpacity() == 1.0; }, 20s)) << "the boot reveals the window";
  window->close();
  // Deletion may need the event loop. The result of the wait is not checked here, because the two
  // expectations below tell which object survived.
  run_events_until([&] { return watched.isNull() && window.isNull(); }, 20s);
  EXPECT_TRUE(watched.isNull());
  EXPECT_TRUE(window.isNull());
  EXPECT_TRUE(delegate_->doc_controller.documents().empty());
  // With the last document gone, the menu window has to return, or the application would be left
  // without a menu.
  EXPECT_TRUE(delegate_->menu_bar_window()->isVisible());
}

}  // namespace

}  // namespace brenlow
