// A vector window's PNG, TIFF and PSD exports, its TIFF and Illustrator
// saves that reopen as the same artwork, and Create Outlines: what each
// writes, and how each ends early (cancel, no text, closed window, failed
// write) without touching the file on disk.
#include "Brenlow/doc-manager/WexoArtworkExportRoads.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QFileDialog>
#include <QMessageBox>

#include <sys/stat.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Brenlow/AppDelegate.h"
#include "Brenlow/doc-manager/Document.h"
#include "Brenlow/doc-manager/WexoAutoRecovery.h"
#include "Brenlow/doc-manager/WexoDocManager.h"
#include "Brenlow/doc-manager/WexoDocWindowController.h"
#include "Brenlow/WexoMenuBuilder.h"
#include "Brenlow/doc-manager/WexoQuitReview.h"
#include "Brenlow/doc-manager/WexoSaveRoadUI.h"
#include "Brenlow/doc-manager/WexoExportAccessories.h"
#include "Brenlow/doc-manager/WexoExportRoads.h"
#include "Brenlow/models/engine/WexoSkiaEngine.h"
#include "Brenlow/models/menus/WexoMainMenuModel.h"
#include "Brenlow/tests/open_document.h"
#include "Brenlow/tests/qt_test_app.h"
#include "SkiaBridge/WexoSkiaExport.h"
#include "platform/atomic_file.h"
#include "raster-engine/document/pixel_layer.h"
#include "raster-formats/psd/psd_reader.h"
#include "testing/temp_dir.h"
#include "vector-engine/commands/guides.h"
#include "vector-engine/export/source_svg_markers.h"
#include "Brenlow/doc-manager/WexoWindowRoads.h"

namespace brenlow {

namespace {

using namespace std::chrono_literals;
using skiabridge::WexoTIFFLayerMode;

// The tests count on the details of this artwork. The ids a, b and c come back as PSD layer names
// in the one-layer-per-object mode, the titles Back and Front in the one-per-layer mode, 200 by
// 100 as the PSD's size, and the circle's cx of 150 as the text looked for after reopening. The
// guide line is there to show that exports leave it out while saves keep it.
const char* kDocument =
    "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"200\" height=\"100\">"
    "<g id=\"L1\"><title>Back</title>"
    "<rect id=\"a\" x=\"10\" y=\"10\" width=\"20\" height=\"20\" fill=\"#ff0000\"/>"
    "<rect id=\"b\" x=\"50\" y=\"40\" width=\"30\" height=\"10\" fill=\"#0000ff\"/></g>"
    "<g id=\"L2\"><title>Front</title><circle id=\"c\" cx=\"150\" cy=\"50\" r=\"20\" fill=\"#00ff00\"/></g>"
    "<g id=\"wexo_guides_layer\"><line data-wexo-guide=\"v\" x1=\"50\" x2=\"50\" y1=\"-9\" y2=\"99\"/></g></svg>";

// The result of the read is not looked at here, so a test that needs the file to exist checks the
// returned bytes or the path itself.
std::string read_all(const std::filesystem::path& path) {
  std::string bytes;
  platform::read_file(path, &bytes);
  return bytes;
}

// Reading the messages also closes their boxes, so a second call returns just what has appeared
// since the first. Tests call it once to drop earlier messages and again to see their own.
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

// Runs the real roads with the user's part replaced: save panels are answered from answers_ and
// noted in panels_, and the layer questions are answered from the mode fields. A test sets these
// fields before it runs a road. An empty answers_ stands for a cancelled panel.
class ArtworkExport : public ::testing::Test {
 protected:
  void SetUp() override {
    ensure_qt_test_application();
    WexoQuitReview::reset();
    delegate_ = quiet_test_delegate();
    answer_save_panels(panels_, answers_);
    // The hook reads psd_mode_ when it is called, not when it is installed, so a test can change
    // the answer between two runs. It holds a pointer to this fixture, which is why TearDown has
    // to reset it.
    WexoArtworkExportRoads::ask_psd_layer_mode = [this](QWidget*) {
      ++alerts_;
      return psd_mode_;
    };
    WexoExportAccessories::ask_tiff_layers_mode = [this](QWidget*) {
      ++alerts_;
      return tiff_mode_;
    };
  }

  // The replaced hooks are global and some capture the fixture, so they are put back before it
  // goes away. Message boxes are closed and recovery is reset while the delegate still exists. The
  // events run after the delegate is gone let work it left in the queue finish before the last
  // resets.
  void TearDown() override {
    WexoExportRoads::setArtworkText(nullptr);
    WexoArtworkExportRoads::reset();
    WexoExportAccessories::reset();
    shown_messages();
    WexoAutoRecovery::shared().reset();
    delegate_.reset();
    run_events_for(20ms);
    WexoSaveRoadUI::reset();
    WexoQuitReview::reset();
  }

  // Writes the text to disk again on each call, so a test that opens the same name in a loop
  // starts from the same artwork. The result can be null, and the tests assert on it before use.
  Document* open(const std::string& name, const std::string& text) {
    const std::filesystem::path path = dir_ / name;
    EXPECT_TRUE(platform::write_file_atomically(path, text));
    return open_booted_document(delegate_->doc_controller, path);
  }

  // Validation is asked about a row that carries nothing but its action, so the answer depends on
  // the action name and the document's window, not on a title or a place in the menu.
  static bool row_enabled(Document* document, const char* action) {
    WexoMenuBarItem row;
    row.action = action;
    return WexoMenuBuilder::validate_item(row, document->windowController());
  }

  korvi::testing::TempDir dir_;
  std::unique_ptr<AppDelegate> delegate_;
  std::vector<WexoSavePanelRequest> panels_;
  std::vector<WexoSavePanelChoice> answers_;
  // No value stands for a cancelled alert. The TIFF question below has no such optional, because
  // its enum has a cancelled value of its own.
  std::optional<WexoTIFFLayerMode> psd_mode_ = WexoTIFFLayerMode::perObject;
  WexoTiffLayersMode tiff_mode_ = WexoTiffLayersMode::flattened;
  // Both layer questions add to this one count, so a test that checks it sets it to zero first.
  int alerts_ = 0;
};

TEST_F(ArtworkExport, png_and_tiff_come_from_the_export_door_at_the_chosen_resolution) {
  Document* document = open("shapes.svg", kDocument);
  ASSERT_NE(document, nullptr);
  for (const char* action : {"x_export_png", "x_export_tiff", "x_export_psd"})
    EXPECT_TRUE(row_enabled(document, action)) << action;
  WexoArtworkExportRoads& roads = document->doc_gui->roads().artwork_export_roads();
  // The expected picture is drawn from the text without the guides layer. If the export drew the
  // guide at x 50, its bytes would differ from these.
  const std::string art = svgscene::strip_guides_layer(kDocument);

  // The answer has no extension, yet the file is read back as out.png: the road adds the extension
  // that belongs to the chosen type.
  answers_ = {{dir_ / "out", "public.png"}};
  EXPECT_EQ(roads.runExportRaster(true), std::nullopt);
  ASSERT_EQ(panels_.size(), 1u);
  EXPECT_EQ(panels_[0].name, "shapes.png");
  EXPECT_EQ(panels_[0].message, "Export a PNG of the artwork");
  ASSERT_NE(panels_[0].accessory, nullptr);
  // The default resolution is 150 dpi, and the guides are not drawn.
  const auto png = skiabridge::WexoSkiaExport::pngDataForSVG(art, 150);
  ASSERT_TRUE(png);
  EXPECT_EQ(read_all(dir_ / "out.png"), std::string(png->begin(), png->end()));

  // A TIFF's default is one layer per object: one image whose layers travel
  // in the Photoshop block, then the source is not appended (an export).
  answers_ = {{dir_ / "out.tiff", "public.tiff"}};
  EXPECT_EQ(roads.runExportRaster(false), std::nullopt);
  EXPECT_EQ(panels_.back().message, "Export a TIFF of the artwork");
  const std::string tiff = read_all(dir_ / "out.tiff");
  // MM at the very start is the TIFF mark for big-endian byte order. Searching backwards from
  // position 0 can match only there, so the comparison with 0 is a test for a prefix.
  EXPECT_EQ(tiff.rfind("MM", 0), 0u);
  EXPECT_NE(tiff.find("Adobe Photoshop Document Data Block"), std::string::npos);
  EXPECT_EQ(tiff.find("WEXO-TIFF-SOURCE-SVG-BEGIN"), std::string::npos);

  // The menu's road runs on a later turn of the main queue.
  answers_ = {{dir_ / "later.png", "public.png"}};
  // Unlike runExportRaster, this call returns before the file is written, so the test runs events
  // until the file appears, for at most 20 seconds.
  roads.exportRaster(true);
  EXPECT_TRUE(run_events_until([&] { return std::filesystem::exists(dir_ / "later.png"); }, 20s));
}

TEST_F(ArtworkExport, exports_end_early_with_one_sentence_and_leave_the_old_file) {
  Document* document = open("shapes.svg", kDocument);
  ASSERT_NE(document, nullptr);
  WexoArtworkExportRoads& roads = document->doc_gui->roads().artwork_export_roads();
  ASSERT_TRUE(platform::write_file_atomically(dir_ / "old.png", "old"));
  // text is what the document hands over and engine_error is the reason given along with it. No
  // text at all passes the engine's reason on, while an empty text and a text that is not SVG each
  // have a sentence of their own.
  struct Case {
    const char* what;
    std::optional<std::string> text;
    std::string engine_error;
    std::optional<std::string> sentence;
  };
  const Case cases[] = {
      {"engine failed", std::nullopt, "The document could not be serialised.", "The document could not be serialised."},
      {"empty text", std::string(), "", "There is no artwork to export."},
      {"not SVG", std::string("<p>hi</p>"), "", "Native raster export failed."},
  };
  for (const Case& c : cases) {
    // The lambda refers to the loop's current case, so it must not outlive the loop. Each pass
    // replaces it, and the reset after the loop removes the last one.
    WexoExportRoads::setArtworkText([&c](WexoWindowSession&, std::string* error) {
      if (!c.engine_error.empty()) *error = c.engine_error;
      return c.text;
    });
    answers_ = {{dir_ / "old.png", "public.png"}};
    EXPECT_EQ(roads.runExportRaster(true), c.sentence) << c.what;
    // The panel's answer names a file that already exists, so this shows that a failed export
    // neither empties nor replaces it.
    EXPECT_EQ(read_all(dir_ / "old.png"), "old") << c.what;
  }
  WexoExportRoads::setArtworkText(nullptr);
  // Cancelled panel: nothing written, nothing said.
  answers_.clear();
  EXPECT_EQ(roads.runExportRaster(true), std::nullopt);
  // A failed write says where and leaves nothing behind.
  answers_ = {{dir_ / "missing" / "out.png", "public.png"}};
  const std::optional<std::string> failed = roads.runExportRaster(true);
  ASSERT_TRUE(failed);
  // Only the beginning of the sentence is compared, up to the path, which leaves the reason after
  // it free to differ between systems.
  EXPECT_EQ(failed->rfind("The PNG could not be written to " + (dir_ / "missing" / "out.png").string(), 0), 0u);
  EXPECT_FALSE(std::filesystem::exists(dir_ / "missing"));
}

// The order of the two questions is seen through alerts_: a cancelled panel leaves the count at 0,
// so the mode cannot have been asked first. A cancelled alert raises it to 1 and still writes no
// file.
TEST_F(ArtworkExport, psd_export_asks_the_mode_after_the_panel_and_writes_its_layers) {
  Document* document = open("shapes.svg", kDocument);
  ASSERT_NE(document, nullptr);
  WexoArtworkExportRoads& roads = document->doc_gui->roads().artwork_export_roads();
  struct Case {
    std::optional<WexoTIFFLayerMode> mode;
    std::vector<std::string> names;
  };
  const Case cases[] = {
      {WexoTIFFLayerMode::perObject, {"a", "b", "c"}},
      // The engine keeps the guides in a layer of their own, which the
      // export keeps empty.
      {WexoTIFFLayerMode::perLayer, {"Back", "Front", "Layer 1"}},
      {WexoTIFFLayerMode::flatten, {"Background"}},
  };
  for (const Case& c : cases) {
    psd_mode_ = c.mode;
    answers_ = {{dir_ / "art.psd", "com.adobe.photoshop-image"}};
    EXPECT_EQ(roads.runExportPsd(), std::nullopt);
    const std::string psd = read_all(dir_ / "art.psd");
    std::string message;
    // The file is read back with the PSD reader instead of comparing bytes, so the test holds for
    // the size and the layer names and not for one encoding.
    const auto doc = phototiff::read_psd(reinterpret_cast<const std::uint8_t*>(psd.data()), psd.size(), &message);
    ASSERT_TRUE(doc) << message;
    EXPECT_EQ(doc->width, 200);
    EXPECT_EQ(doc->height, 100);
    std::vector<std::string> names;
    // Only the top level of the layer tree is collected, in the reader's order, and that order is
    // part of what is compared.
    for (const auto& layer : doc->layers.roots) names.push_back(layer->name);
    EXPECT_EQ(names, c.names);
  }
  EXPECT_EQ(panels_.back().message, "Export a PSD file of the artwork");
  // Cancelling the panel asks nothing; cancelling the alert writes nothing.
  alerts_ = 0;
  answers_.clear();
  EXPECT_EQ(roads.runExportPsd(), std::nullopt);
  EXPECT_EQ(alerts_, 0);
  // With no mode the hook reports a cancelled alert. The panel is answered this time, so the
  // missing file is due to the alert alone.
  psd_mode_.reset();
  answers_ = {{dir_ / "never.psd", "com.adobe.photoshop-image"}};
  EXPECT_EQ(roads.runExportPsd(), std::nullopt);
  EXPECT_EQ(alerts_, 1);
  EXPECT_FALSE(std::filesystem::exists(dir_ / "never.psd"));
  // An empty document says so after the alert.
  psd_mode_ = WexoTIFFLayerMode::perObject;
  // The empty text is met only after a mode has been chosen, so both questions must have answers
  // here for the sentence to be reached.
  WexoExportRoads::setArtworkText([](WexoWindowSession&, std::string*) { return std::optional<std::string>(""); });
  answers_ = {{dir_ / "never.psd", "com.adobe.photoshop-image"}};
  EXPECT_EQ(roads.runExportPsd(), std::string("There is no artwork to export."));
  EXPECT_FALSE(std::filesystem::exists(dir_ / "never.psd"));
}

// Each case saves, looks for the source inside the file, then opens that file again and expects a
// vector document. The carried SVG is what makes this possible: without it a TIFF would have just
// pixels to offer.
TEST_F(ArtworkExport, tiff_and_illustrator_saves_carry_the_svg_and_reopen_as_artwork) {
  struct Case {
    const char* file;
    const char* type;
    WexoTiffLayersMode mode;
    const char* layered;  // a byte string the file must hold
  };
  const Case cases[] = {
      {"flat.tiff", "public.tiff", WexoTiffLayersMode::flattened, "Adobe Photoshop Document Data Block"},
      {"layers.tiff", "public.tiff", WexoTiffLayersMode::perLayer, "Adobe Photoshop Document Data Block"},
      {"art.ai", "com.adobe.illustrator.ai-image", WexoTiffLayersMode::flattened, "%PDF-"},
  };
  for (const Case& c : cases) {
    // The document is opened afresh for each case because Save As moves it to the new file and
    // type, as the checks of fileURL and fileType below show.
    Document* document = open("shapes.svg", kDocument);
    ASSERT_NE(document, nullptr);
    tiff_mode_ = c.mode;
    answers_ = {{dir_ / c.file, c.type}};
    document->saveDocumentAs();
    ASSERT_FALSE(panels_.empty());
    EXPECT_EQ(panels_.back().types,
              (std::vector<std::string>{"public.svg-image", "public.tiff", "com.adobe.illustrator.ai-image"}));
    const std::string bytes = read_all(dir_ / c.file);
    ASSERT_FALSE(bytes.empty()) << c.file;
    EXPECT_NE(bytes.find(c.layered), std::string::npos) << c.file;
    EXPECT_EQ(document->fileURL(), dir_ / c.file);
    EXPECT_EQ(document->fileType(), c.type);
    EXPECT_FALSE(document->isDocumentEdited());
    // The source carried is the document's own text, guides included.
    const std::optional<std::string> source = std::string(c.type) == "public.tiff"
                                                  ? svgexport::tiff_embedded_source_svg(bytes)
                                                  : svgexport::ai_embedded_source_svg(bytes);
    ASSERT_TRUE(source) << c.file;
    // The guides layer must be in the carried source although exports strip it, since a save has
    // to give back the whole document.
    EXPECT_NE(source->find("wexo_guides_layer"), std::string::npos);
    EXPECT_NE(source->find("id=\"c\""), std::string::npos);
    Document* reopened = open_booted_document(delegate_->doc_controller, dir_ / c.file);
    ASSERT_NE(reopened, nullptr) << c.file;
    EXPECT_TRUE(reopened->doc_gui->has_vector_document()) << c.file;
    EXPECT_FALSE(reopened->doc_gui->has_raster_document()) << c.file;
    const std::optional<std::string> text = reopened->doc_gui->vector().native_engine().js_get_svg_string_a();
    ASSERT_TRUE(text);
    // 150 is the circle's cx, so finding it in the engine's own text shows that the shape was
    // loaded and not merely that a window opened.
    EXPECT_NE(text->find("150"), std::string::npos) << c.file;
    EXPECT_EQ(reopened->fileType(), c.type);
  }
}

// A new file is saved with the mode the umask allows, as every other
// program's saves are, in every vector save type; a file saved over keeps
// the mode its owner gave it.
TEST_F(ArtworkExport, saves_follow_the_umask_and_keep_an_existing_files_mode) {
  struct Case {
    const char* file;
    const char* type;
  };
  const Case cases[] = {
      {"art.svg", "public.svg-image"},
      {"art.tiff", "public.tiff"},
      {"art.ai", "com.adobe.illustrator.ai-image"},
  };
  // Setting the umask is the way to read it, so this call both sets 022 and returns the mask to
  // put back at the end. The mask belongs to the whole process and would otherwise carry over into
  // later tests.
  const mode_t kept = ::umask(022);
  for (const mode_t mask : {mode_t{022}, mode_t{077}}) {
    ::umask(mask);
    for (const Case& c : cases) {
      // The trace prints the mask in decimal, so 022 appears as 18 and 077 as 63.
      SCOPED_TRACE(std::string(c.file) + " under umask " + std::to_string(mask));
      const std::filesystem::path file = dir_ / c.file;
      // The file left by the first mask's pass has mode 0640, which a save over it would keep.
      // Removing it makes the next save create a new file under the second mask.
      std::filesystem::remove(file);
      Document* document = open("shapes.svg", kDocument);
      ASSERT_NE(document, nullptr);
      answers_ = {{file, c.type}};
      document->saveDocumentAs();
      ASSERT_TRUE(std::filesystem::exists(file));
      // A new file gets 0666 without the bits of the mask: 0644 under 022 and 0600 under 077.
      EXPECT_EQ(std::filesystem::status(file).permissions() & std::filesystem::perms::all,
                std::filesystem::perms(0666 & ~mask));
      // 0640 is neither 0644 nor 0600, so a save that gave the file a fresh mode from the umask
      // would fail the check below under both masks.
      std::filesystem::permissions(file, std::filesystem::perms(0640));
      answers_ = {{file, c.type}};
      document->saveDocumentAs();
      EXPECT_EQ(std::filesystem::status(file).permissions() & std::filesystem::perms::all,
                std::filesystem::perms(0640));
    }
  }
  ::umask(kept);
}

TEST_F(ArtworkExport, a_window_closed_before_the_text_arrives_writes_nothing_and_says_so) {
  ASSERT_TRUE(platform::write_file_atomically(dir_ / "keep.tiff", "old"));
  // A weak pointer that never had an owner cannot be locked, just like one whose window has
  // closed, so no window has to be opened and closed for this test.
  const std::weak_ptr<WexoDocManager> gone;
  const std::string sentence = "The window was closed before its artwork arrived, so the file on disk is unchanged.";
  using Roads = WexoArtworkExportRoads;
  // All three saves are handed good artwork, so the gone window is the one thing that can stop
  // them. The target exists beforehand, which lets the last check show that it was left alone.
  const std::vector<Roads::Outcome> outcomes = {
      Roads::flattenedTiffSave(gone, std::string(kDocument), std::nullopt, 225, dir_ / "keep.tiff"),
      Roads::layeredTiffSave(gone, std::string(kDocument), std::nullopt, WexoTIFFLayerMode::perLayer, 225,
                             dir_ / "keep.tiff"),
      Roads::illustratorSave(gone, std::string(kDocument), std::nullopt, false, dir_ / "keep.tiff"),
  };
  for (const Roads::Outcome& outcome : outcomes) {
    EXPECT_FALSE(outcome.done());
    EXPECT_EQ(outcome.error, sentence);
  }
  // The PSD export goes by another sentence than the saves: with its window gone it reports that
  // there is no artwork.
  EXPECT_EQ(Roads::exportArtworkAsPSD(gone, std::string(kDocument), std::nullopt, WexoTIFFLayerMode::perObject,
                                      dir_ / "keep.tiff")
                .error,
            std::string("There is no artwork to export."));
  EXPECT_EQ(read_all(dir_ / "keep.tiff"), "old");
}

// The cases share one file holding the word old, and it is read once at the end, so a write by any
// of the earlier saves would show there.
TEST_F(ArtworkExport, saves_end_early_without_touching_the_file) {
  Document* document = open("shapes.svg", kDocument);
  ASSERT_NE(document, nullptr);
  WexoArtworkExportRoads& roads = document->doc_gui->roads().artwork_export_roads();
  ASSERT_TRUE(platform::write_file_atomically(dir_ / "keep.tiff", "old"));
  tiff_mode_ = WexoTiffLayersMode::cancelled;
  // A cancelled question is told apart from an error: the outcome has its own flag for it, so the
  // caller can stay silent.
  EXPECT_TRUE(roads.saveTiff(dir_ / "keep.tiff").cancelled);
  tiff_mode_ = WexoTiffLayersMode::flattened;
  WexoExportRoads::setArtworkText([](WexoWindowSession&, std::string*) { return std::optional<std::string>(""); });
  // The same empty text gives different sentences by mode. The flattened save speaks of
  // rasterizing, while the save by object and the Illustrator save say that there is no artwork.
  EXPECT_EQ(roads.saveTiff(dir_ / "keep.tiff").error,
            std::string("The document could not be rasterized, so the TIFF on disk is unchanged."));
  tiff_mode_ = WexoTiffLayersMode::perObject;
  EXPECT_EQ(roads.saveTiff(dir_ / "keep.tiff").error, std::string("There is no artwork to export."));
  EXPECT_EQ(roads.saveIllustrator(dir_ / "keep.tiff").error, std::string("There is no artwork to export."));
  WexoExportRoads::setArtworkText(
      [](WexoWindowSession&, std::string*) { return std::optional<std::string>("<p>no svg</p>"); });
  EXPECT_EQ(roads.saveIllustrator(dir_ / "keep.tiff").error,
            std::string("Could not render the artwork to a PDF-based Illustrator file."));
  // The document's own text is put back first, so the save that follows has real artwork and fails
  // because its folder does not exist.
  WexoExportRoads::setArtworkText(nullptr);
  // A write that fails reports it; the folder stays empty.
  EXPECT_TRUE(roads.saveTiff(dir_ / "missing" / "x.tiff").error);
  EXPECT_FALSE(std::filesystem::exists(dir_ / "missing"));
  EXPECT_EQ(read_all(dir_ / "keep.tiff"), "old");
}

// Three selections are tried in turn: none, a rectangle, and the text object. The first two must
// return false with one message, and the last must convert without a message.
TEST_F(ArtworkExport, create_outlines_turns_selected_text_into_paths_or_says_why_not) {
  Document* document = open(
      "text.svg", "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"200\" height=\"100\">"
                  "<text id=\"t\" x=\"10\" y=\"50\" font-size=\"30\">Hello</text><rect id=\"r\" width=\"5\" height=\"5\"/></svg>");
  ASSERT_NE(document, nullptr);
  WexoDocManager& controller = *document->doc_gui;
  WexoArtworkExportRoads& roads = controller.roads().artwork_export_roads();
  // Drops whatever opening the document may have shown, so the exact comparison below sees just
  // the message of Create Outlines.
  shown_messages();
  EXPECT_FALSE(roads.runCreateOutlines());
  EXPECT_EQ(shown_messages(),
            std::vector<std::string>{"Create Outlines: nothing to convert \u2014 select a text object."});
  controller.vector().native_engine().js_select_element_ids_a({"r"}, false);
  EXPECT_FALSE(roads.runCreateOutlines());
  EXPECT_EQ(shown_messages().size(), 1u);
  controller.vector().native_engine().js_select_element_ids_a({"t"}, false);
  // Lets the events that follow the selection run before the menu row is validated against it.
  run_events_for(50ms);
  EXPECT_TRUE(row_enabled(document, "x_create_outlines"));
  EXPECT_TRUE(roads.runCreateOutlines());
  EXPECT_TRUE(shown_messages().empty());
  const std::optional<std::string> text = controller.vector().native_engine().js_get_svg_string_a();
  ASSERT_TRUE(text);
  // Looking for both tags shows that the text was replaced: the original is gone and a path has
  // taken its place, not been added beside it.
  EXPECT_EQ(text->find("<text"), std::string::npos);
  EXPECT_NE(text->find("<path"), std::string::npos);
}

// The Save As panel of a vector window names its types as the system does,
// with their file patterns, never by their bare identifiers.
TEST(VectorSavePanel, the_type_box_names_svg_tiff_and_illustrator_with_their_patterns) {
  ensure_qt_test_application();
  WexoSavePanelRequest request;
  request.operation = WexoSaveOperation::saveAs;
  request.types = {"public.svg-image", "public.tiff", "com.adobe.illustrator.ai-image"};
  request.initialType = "public.svg-image";
  request.name = "Untitled.svg";
  // The dialog is built from the request but not shown, so its filters can be read without anyone
  // answering it.
  const std::unique_ptr<QFileDialog> panel = make_save_panel(nullptr, request);
  const QStringList filters = panel->nameFilters();
  ASSERT_EQ(filters.size(), 3);
  // The patterns stand in the order of request.types, so matching them by index also checks that
  // the dialog keeps that order.
  const char* const patterns[] = {"*.svg", "*.tif", "*.ai"};
  for (int i = 0; i < 3; ++i) {
    EXPECT_TRUE(filters[i].contains(patterns[i])) << filters[i].toStdString();
    EXPECT_FALSE(filters[i].contains("public.") || filters[i].contains("com.adobe")) << filters[i].toStdString();
  }
  // The initial type is the first in the list, so the first filter must be the one selected when
  // the panel opens.
  EXPECT_EQ(panel->selectedNameFilter(), filters[0]);
}

}  // namespace

}  // namespace brenlow
