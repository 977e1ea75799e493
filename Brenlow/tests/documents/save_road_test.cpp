// The save, revert, close and quit roads headless: a fake save panel and
// fake alerts answer in place of the user.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <utime.h>

#include <QApplication>
#include <QScreen>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Brenlow/AppDelegate.h"
#include "Brenlow/doc-manager/Document.h"
#include "Brenlow/doc-manager/WexoAutoRecovery.h"
#include "Brenlow/doc-manager/WexoDocManager.h"
#include "Brenlow/doc-manager/WexoDocTabGroup.h"
#include "Brenlow/doc-manager/WexoDocWindowController.h"
#include "Brenlow/doc-manager/WexoQuitReview.h"
#include "Brenlow/doc-manager/WexoSaveRoadUI.h"
#include "Brenlow/tests/open_document.h"
#include "Brenlow/tests/qt_test_app.h"
#include "SkiaBridge/WexoDivuzModel.h"
#include "SkiaBridge/raster-facade/file_road.h"
#include "platform/atomic_file.h"
#include "platform/main_queue.h"
#include "platform/paths.h"
#include "platform/user_defaults.h"
#include "raster-engine/document/pixel_layer.h"
#include "raster-engine/history/pixel_tx.h"
#include "raster-formats/tiff/tiff_layout.h"
#include "testing/file_size_limit.h"
#include "testing/programs.h"
#include "testing/temp_dir.h"

#include <nlohmann/json.hpp>

namespace brenlow {

namespace {

using namespace std::chrono_literals;

// Callers get only the bytes, not whether the read worked. Tests that must tell a missing file
// from an empty one ask std::filesystem::exists as well.
std::string read_all(const std::filesystem::path& path) {
  std::string bytes;
  platform::read_file(path, &bytes);
  return bytes;
}

using korvi::testing::FileSizeLimit;

// Each dialog the save road can show is a replaceable function here. The fixture swaps in lambdas
// that record the question in a vector and answer from a member, so a test sets the answer, runs
// the operation and then counts the questions. The lambdas capture this and are stored outside the
// fixture, so TearDown has to take them out again.
class SaveRoad : public ::testing::Test {
 protected:
  void SetUp() override {
    ensure_qt_test_application();
    // The review's flags live outside the fixture, so a quit played through in an earlier test
    // would still show in this one without the reset.
    WexoQuitReview::reset();
    delegate_ = std::make_unique<AppDelegate>();
    // Open errors, notes and warnings are swallowed so that no dialog waits for a user. Tests
    // notice a failed open by checking the Document pointer for null.
    delegate_->doc_controller.present_open_error = [](const std::string&, const std::string&) {};
    delegate_->doc_controller.present_open_note = [](Document*, const std::string&, const std::string&) {};
    delegate_->doc_controller.present_open_warning = [](Document*, const std::string&, const std::string&) {};
    // A quit that goes through is counted in place of ending the process, so the tests can check
    // both that it came and that it did not.
    delegate_->terminate_now = [this] { ++quits_; };
    delegate_->awakeFromNib();
    // Answers are used up from the front, one per panel. With two answers queued, the first panel
    // gets the first and the next panel the second; once the queue is empty, the panel returns no
    // choice. The request is recorded either way.
    WexoSaveRoadUI::run_save_panel = [this](Document&, const WexoSavePanelRequest& request) {
      panels_.push_back(request);
      std::optional<WexoSavePanelChoice> answer;
      if (!panel_answers_.empty()) {
        answer = panel_answers_.front();
        panel_answers_.erase(panel_answers_.begin());
      }
      return answer;
    };
    WexoSaveRoadUI::ask_save_loss = [this](Document&, const std::string& title, const std::string& message,
                                           bool transparent) {
      warnings_.push_back(title + "\n" + message);
      transparent_formats_.push_back(transparent);
      return loss_answer_;
    };
    WexoSaveRoadUI::present_save_error = [this](Document&, const std::string& sentence) { alerts_.push_back(sentence); };
    // The stored TIFF options are returned as if accepted unchanged, so a TIFF save goes on
    // without a dialog and without a trace in the recorded questions.
    WexoSaveRoadUI::ask_tiff_options = [](Document&, bool, bool) { return std::optional(WexoTIFFOptions::load()); };
    WexoSaveRoadUI::ask_foreign_extension = [this](Document&, const std::string& name, const std::string& format,
                                                   const std::string& extension) {
      extension_questions_.push_back(name + " " + format + " " + extension);
      return extension_answer_;
    };
    WexoSaveRoadUI::confirm_revert = [](Document&) { return true; };
    WexoSaveRoadUI::confirm_overwrite_dropped_parts = [this](Document&, const std::string& note) {
      overwrite_questions_.push_back(note);
      return overwrite_answer_;
    };
    // The name and the actions are recorded before an answer is given, since an answer may lead to
    // the next question. With review_answer_ at -1 no action runs, and the test can answer later
    // through the copy in review_actions_.
    WexoSaveRoadUI::present_save_changes = [this](Document&, const std::string& name,
                                                  const WexoSaveRoadUI::SaveChangesActions& actions) {
      reviews_.push_back(name);
      review_actions_.push_back(actions);
      if (review_answer_ == 0) actions.save();
      if (review_answer_ == 1) actions.dontSave();
      if (review_answer_ == 2) actions.cancel();
    };
  }

  void TearDown() override {
    // The order matters. Recovery is reset while the documents still exist, then the delegate
    // goes, and the events run so that work still queued can finish. The dialog hooks are reset
    // after that, because a late event could still call one, and they point into this fixture.
    WexoAutoRecovery::shared().reset();
    delegate_.reset();
    run_events_for(20ms);
    WexoSaveRoadUI::reset();
    WexoQuitReview::reset();
  }

  // A layered TIFF: a Background and one more layer.
  std::filesystem::path layered_tiff(const std::string& name) {
    auto model = skiabridge::WexoDivuzModel::create();
    std::string error;
    EXPECT_TRUE(model->files().newDocumentWithWidth(40, 30, 72, 3, 1, 0x336699, &error)) << error;
    photodoc::add_empty_pixel_layer(*model->divuzDocument(), "Spot", {2, 2, 10, 10}, 0);
    const auto path = dir_ / name;
    EXPECT_TRUE(model->files().writeTIFFToURL(path, &error)) << error;
    return path;
  }

  Document* open(const std::filesystem::path& path) {
    return open_booted_document(delegate_->doc_controller, path);
  }

  // One real history step on the active layer.
  static void edit(Document* document) {
    skiabridge::RasterSession& model = *document->doc_gui->raster().divuz_model();
    photodoc::DivuzDocument& image = *model.divuzDocument();
    const std::uint64_t layer = image.layers.roots.front()->id;
    photodoc::PixelTx tx(model.history(), image, "Paint");
    tx.touch_layer(layer, photodoc::IRect{0, 0, 1, 1});
    auto* pixels = static_cast<photodoc::PixelLayer*>(image.layers.find(layer));
    // Adding 77 modulo 256 changes the byte whatever it held, for example 200 becomes 277 - 256 =
    // 21. A fixed value could match what is already there and leave the file's bytes the same
    // after a save.
    for (auto& plane : pixels->planes) plane.row(0)[0] = static_cast<std::uint8_t>(plane.row(0)[0] + 77);
    tx.mark_dirty(layer, photodoc::IRect{0, 0, 1, 1});
    tx.commit();
    // Let work that the commit queued run before the test looks at the document's state.
    run_events_for(10ms);
  }

  // Declared first and so destroyed last: the folder outlives the other members, whose documents
  // may still refer to files in it.
  korvi::testing::TempDir dir_;
  std::unique_ptr<AppDelegate> delegate_;
  std::vector<WexoSavePanelRequest> panels_;
  std::vector<WexoSavePanelChoice> panel_answers_;
  std::vector<std::string> warnings_;
  std::vector<bool> transparent_formats_;
  std::vector<std::string> alerts_;
  std::vector<std::string> overwrite_questions_;
  bool overwrite_answer_ = true;
  std::vector<std::string> extension_questions_;
  // By default a foreign extension is answered with cancel, so a test that does not expect the
  // question ends with nothing saved and not with a file under a surprising name.
  WexoExtensionAnswer extension_answer_ = WexoExtensionAnswer::cancel;
  WexoSaveLossAnswer loss_answer_ = WexoSaveLossAnswer::save;
  std::vector<std::string> reviews_;
  // Kept after the dialog's call has returned, so a test can answer a pending review by hand or
  // answer a finished one a second time.
  std::vector<WexoSaveRoadUI::SaveChangesActions> review_actions_;
  int review_answer_ = -1;  // 0 save, 1 don't save, 2 cancel, else no answer yet
  int quits_ = 0;
};

TEST_F(SaveRoad, save_as_a_layered_document_as_jpeg_warns_once_per_path_and_the_extension_decides) {
  Document* document = open(layered_tiff("layers.tiff"));
  ASSERT_NE(document, nullptr);
  EXPECT_EQ(document->fileType(), "public.tiff");
  edit(document);
  // TIFF chosen in the panel, but the name says .jpg: JPEG is written.
  const auto jpg = dir_ / "shot.jpg";
  // The name and the type disagree on purpose. If the chosen type won, the file would start with a
  // TIFF header and the loss warning would not speak of JPEG.
  panel_answers_ = {{jpg, "public.tiff"}};
  document->saveDocumentAs();
  // The panel starts from the document's present file: its type, and its name with the extension.
  // The two layers in the warning below are the Background and the added \"Spot\".
  ASSERT_EQ(panels_.size(), 1u);
  EXPECT_EQ(panels_[0].initialType, "public.tiff");
  EXPECT_EQ(panels_[0].name, "layers.tiff");
  ASSERT_EQ(warnings_.size(), 1u);
  EXPECT_EQ(warnings_[0],
            "Saving as JPEG will change this document.\n"
            "• The 2 layers will be flattened into one image.\n• The pixels will be recompressed (lossy).\n\n"
            "Save a copy to keep the full document, or save anyway.");
  EXPECT_EQ(transparent_formats_, std::vector<bool>{false}) << "JPEG's picture goes on white";
  EXPECT_EQ(read_all(jpg).substr(0, 3), "\xFF\xD8\xFF");
  // A finished Save As moves the document to the new file: it is clean, and both its URL and its
  // type are now the JPEG's, which is what lets the plain Save below write there.
  EXPECT_FALSE(document->isDocumentEdited());
  EXPECT_EQ(document->fileURL(), jpg);
  EXPECT_EQ(document->fileType(), "public.jpeg");
  EXPECT_TRUE(alerts_.empty());

  // The answer is remembered for this path and format: Save asks no more.
  edit(document);
  document->saveDocument();
  EXPECT_EQ(warnings_.size(), 1u);
  EXPECT_EQ(panels_.size(), 1u) << "a plain Save of a JPEG writes in place";
  EXPECT_FALSE(document->isDocumentEdited());
}

TEST_F(SaveRoad, cancel_leaves_the_document_unsaved_and_save_a_copy_writes_a_layered_tiff_beside_it) {
  const auto source = layered_tiff("layers.tiff");
  Document* document = open(source);
  ASSERT_NE(document, nullptr);
  edit(document);
  const auto jpg = dir_ / "flat.jpg";
  // The panel is answered, so the operation gets as far as the loss warning and is called off
  // there. That must leave no file at the chosen path, not even an empty one.
  loss_answer_ = WexoSaveLossAnswer::cancel;
  panel_answers_ = {{jpg, "public.jpeg"}};
  document->saveDocumentAs();
  EXPECT_FALSE(std::filesystem::exists(jpg));
  EXPECT_TRUE(document->isDocumentEdited());
  EXPECT_TRUE(alerts_.empty()) << "a cancel is no error";

  loss_answer_ = WexoSaveLossAnswer::saveACopy;
  const auto copy = dir_ / "layers copy.tiff";
  // Two panels will be shown: the first asks for the JPEG, and the second, reached through the
  // warning's offer of a copy, asks where the layered file goes.
  panel_answers_ = {{jpg, "public.jpeg"}, {copy, "public.tiff"}};
  std::optional<WexoSaveResult> result;
  document->runSaveOperation(WexoSaveOperation::saveAs, [&](const WexoSaveResult& r) { result = r; });
  // The copy may be finished on a later turn of the event loop, so the test waits for the
  // callback, for at most 20 seconds.
  run_events_until([&] { return result.has_value(); }, 20s);
  ASSERT_TRUE(result);
  // The Save As counts as cancelled although a file was written: the copy stands beside the
  // document, and the JPEG that was asked for was not made. Hence the document keeps its URL and
  // stays edited.
  EXPECT_TRUE(result->cancelled);
  // One panel from the cancelled save above and two from this one. The last offers TIFF alone, the
  // format that keeps the layers.
  ASSERT_EQ(panels_.size(), 3u);
  EXPECT_EQ(panels_[2].types, std::vector<std::string>{"public.tiff"});
  EXPECT_FALSE(std::filesystem::exists(jpg));
  EXPECT_TRUE(phototiff::probe_tiff_file(copy.string()).has_layers);
  EXPECT_EQ(document->fileURL(), source) << "the copy is not the document's file";
  EXPECT_TRUE(document->isDocumentEdited());
}

// The first bytes of each format a save can write.
std::string signature_of(const std::string& bytes) {
  if (bytes.rfind("MM\0*", 0) == 0 || bytes.rfind(std::string("II*\0", 4), 0) == 0) return "tiff";
  if (bytes.rfind("\xFF\xD8\xFF", 0) == 0) return "jpeg";
  if (bytes.rfind("\x89PNG", 0) == 0) return "png";
  if (bytes.rfind("8BPS", 0) == 0) return "psd";
  return bytes.empty() ? "nothing" : "other";
}

TEST_F(SaveRoad, the_typed_extension_decides_the_format_and_a_foreign_one_is_asked_about) {
  // One row of the table. The answer is looked at only where the typed extension is foreign;
  // elsewhere it is left value-initialised and no question is expected.
  struct Case {
    const char* why;
    WexoSaveOperation operation;
    const char* typed;
    const char* chosen;
    WexoExtensionAnswer answer;
    const char* written;  // the file that holds the save, empty for none
    const char* format;
  };
  // The typed extension beats the chosen type: \"a.tif\" with JPEG chosen gives a TIFF. Without an
  // extension the chosen type adds its own, so \"e\" becomes \"e.png\". With a foreign one the
  // answer decides: \"f.foo\" turns into \"f.tiff\", and \"g.v2\" keeps its ending and becomes
  // \"g.v2.png\". Each row has its own letter, so no row can find a file left by another.
  const Case cases[] = {
      {"tif names TIFF", WexoSaveOperation::saveAs, "a.tif", "public.jpeg", {}, "a.tif", "tiff"},
      {"TIF in capitals", WexoSaveOperation::saveAs, "b.TIF", "public.png", {}, "b.TIF", "tiff"},
      {"jpeg names JPEG", WexoSaveOperation::saveAs, "c.jpeg", "public.tiff", {}, "c.jpeg", "jpeg"},
      {"jpe in a copy", WexoSaveOperation::saveTo, "d.jpe", "public.tiff", {}, "d.jpe", "jpeg"},
      {"no extension takes the chosen one", WexoSaveOperation::saveAs, "e", "public.png", {}, "e.png", "png"},
      {"a foreign one replaced", WexoSaveOperation::saveAs, "f.foo", "public.tiff",
       WexoExtensionAnswer::useFormatExtension, "f.tiff", "tiff"},
      {"a foreign one kept before", WexoSaveOperation::saveTo, "g.v2", "public.png", WexoExtensionAnswer::useBoth,
       "g.v2.png", "png"},
      {"going back saves nothing", WexoSaveOperation::saveAs, "h.foo", "public.tiff", WexoExtensionAnswer::cancel,
       "", ""},
  };
  loss_answer_ = WexoSaveLossAnswer::save;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    // Each row gets a source file and a document of its own, because a Save As moves the document
    // to another file and type and would change the start of the next row.
    Document* document = open(layered_tiff(std::string("source-") + c.typed + ".tiff"));
    ASSERT_NE(document, nullptr);
    edit(document);
    extension_questions_.clear();
    extension_answer_ = c.answer;
    panel_answers_ = {{dir_ / c.typed, c.chosen}};
    std::optional<WexoSaveResult> result;
    document->runSaveOperation(c.operation, [&](const WexoSaveResult& r) { result = r; });
    // No events are run first: in these cases the callback has to be called before
    // runSaveOperation returns.
    ASSERT_TRUE(result);
    // Worked out from the typed name, so the table needs no further column. Three rows count as
    // foreign: \"f.foo\", \"g.v2\" and \"h.foo\".
    const bool foreign = std::string(c.typed).find(".foo") != std::string::npos ||
                         std::string(c.typed).find(".v2") != std::string::npos;
    EXPECT_EQ(extension_questions_.size(), foreign ? 1u : 0u);
    // The cancelled row: the document has to stay edited, and no file may appear under the typed
    // name. The remaining checks need a written file, so the loop moves on.
    if (std::string(c.written).empty()) {
      EXPECT_TRUE(result->cancelled);
      EXPECT_FALSE(std::filesystem::exists(dir_ / c.typed));
      EXPECT_TRUE(document->isDocumentEdited());
      continue;
    }
    // Only a Save As is required to report saved. A copy is judged by the bytes of its file on the
    // next line.
    EXPECT_TRUE(result->saved || c.operation == WexoSaveOperation::saveTo) << result->error;
    EXPECT_EQ(signature_of(read_all(dir_ / c.written)), c.format);
    if (c.operation == WexoSaveOperation::saveAs) EXPECT_EQ(document->fileURL(), dir_ / c.written);
  }
  // An opened ".tif" is TIFF for Save.
  Document* tif = open(layered_tiff("opened.tif"));
  ASSERT_NE(tif, nullptr);
  EXPECT_EQ(tif->fileType(), "public.tiff");

  // The copy that the loss warning offers follows the typed name too.
  Document* layered = open(layered_tiff("layers.tiff"));
  ASSERT_NE(layered, nullptr);
  edit(layered);
  loss_answer_ = WexoSaveLossAnswer::saveACopy;
  // The second answer pairs a .png name with the TIFF type, so only a copy that follows the name
  // gives a PNG signature.
  panel_answers_ = {{dir_ / "flat.jpg", "public.jpeg"}, {dir_ / "copy.png", "public.tiff"}};
  std::optional<WexoSaveResult> result;
  layered->runSaveOperation(WexoSaveOperation::saveAs, [&](const WexoSaveResult& r) { result = r; });
  run_events_until([&] { return result.has_value(); }, 20s);
  ASSERT_TRUE(result);
  EXPECT_EQ(signature_of(read_all(dir_ / "copy.png")), "png");
}

// A writer that replaces a file by renaming a new one over it would turn the link into a plain
// file unless it resolves the link first. The test therefore checks both ends: the link is still a
// link, and its target has new bytes.
TEST_F(SaveRoad, a_save_through_a_link_updates_the_linked_file_and_keeps_the_link) {
  std::filesystem::create_directory(dir_ / "library");
  const auto target = layered_tiff("library/photo.tiff");
  const auto link = dir_ / "photo link.tiff";
  // The link holds a relative path, which is resolved from the link's own folder. Comparing that
  // text again after the save shows that the link was not made anew with an absolute path.
  std::filesystem::create_symlink("library/photo.tiff", link);
  const std::string before = read_all(target);
  Document* document = open(link);
  ASSERT_NE(document, nullptr);
  edit(document);
  document->saveDocument();
  // The streamed text is evaluated only when the check fails, so front() is not called on an empty
  // vector. The other checks of this form rely on the same rule.
  EXPECT_TRUE(alerts_.empty()) << alerts_.front();
  EXPECT_FALSE(document->isDocumentEdited());
  EXPECT_TRUE(std::filesystem::is_symlink(link));
  EXPECT_EQ(std::filesystem::read_symlink(link), "library/photo.tiff");
  EXPECT_NE(read_all(target), before) << "the linked file was not updated";
  // Where vipsheader is installed, a reader from outside this program confirms that the target is
  // a valid picture of 40 by 30, the size layered_tiff gave it.
  if (korvi::testing::program_on_path("vipsheader")) {
    std::string header;
    EXPECT_TRUE(korvi::testing::run_program_output({"vipsheader", target.string()}, &header)) << header;
    EXPECT_NE(header.find("40x30"), std::string::npos) << header;
  }
}

// A photo as a camera and a photo tool leave it: PIL writes the pixels and an
// sRGB profile, exiftool the camera's EXIF and an XMP title.
bool make_tagged_photo(const std::filesystem::path& path, bool turned, std::string* why) {
  static const char* const kScript =
      "import sys\n"
      "from PIL import Image, ImageCms\n"
      "p = ImageCms.ImageCmsProfile(ImageCms.createProfile('sRGB')).tobytes()\n"
      "im = Image.new('RGB', (40, 30))\n"
      "im.putdata([(x * 6, y * 8, 128) for y in range(30) for x in range(40)])\n"
      "im.save(sys.argv[1], icc_profile=p, **({'quality': 92} if sys.argv[1].endswith('.jpg') else {}))\n";
  // The interpreter is named by its full path, the same one the test probes for PIL before it
  // calls this. Another python3 on the path might lack the module.
  if (!korvi::testing::run_program({"/usr/bin/python3", "-c", kScript, path.string()}, {}, why)) return false;
  return korvi::testing::run_program({"exiftool", "-q", "-overwrite_original", "-Make=KorviCam", "-Model=Test 1",
                                      "-DateTimeOriginal=2021:03:04 05:06:07", "-CreateDate=2021:03:04 05:06:07",
                                      "-XMP-dc:Title=Harbour", std::string("-Orientation#=") + (turned ? "6" : "1"),
                                      "-ExifImageWidth=40", "-ExifImageHeight=30", path.string()},
                                     {}, why);
}

// Returns null when exiftool fails or its output is no JSON array, and callers check is_object()
// before they read tags. The -n switch gives plain numbers, so the orientation can be compared
// with 1.
nlohmann::json exiftool_tags(const std::filesystem::path& path) {
  std::string out;
  if (!korvi::testing::run_program_output({"exiftool", "-j", "-n", "-Make", "-Model", "-DateTimeOriginal",
                                           "-CreateDate", "-Title", "-Orientation", "-ExifImageWidth",
                                           "-ExifImageHeight", "-ProfileDescription", "-ImageWidth", "-ImageHeight",
                                           path.string()},
                                          &out)) {
    return nullptr;
  }
  // With exceptions turned off, bad input yields a discarded value, which is not an array and so
  // falls into the next check.
  nlohmann::json parsed = nlohmann::json::parse(out, nullptr, false);
  if (!parsed.is_array() || parsed.empty()) return nullptr;
  // exiftool adds the path it was given to each entry. It is no tag of the photo.
  parsed[0].erase("SourceFile");
  return parsed[0];
}

TEST_F(SaveRoad, saving_an_edited_photo_over_itself_keeps_its_metadata_and_profile) {
  if (!korvi::testing::program_on_path("exiftool") ||
      !korvi::testing::run_program({"/usr/bin/python3", "-c", "import PIL.ImageCms"})) {
    GTEST_SKIP() << "exiftool or Debian's python3 with PIL is not installed";
  }
  struct Case {
    const char* name;
    bool turned;
  };
  for (const Case c : {Case{"photo.jpg", true}, Case{"photo.png", false}}) {
    SCOPED_TRACE(c.name);
    const auto path = dir_ / c.name;
    std::string why;
    ASSERT_TRUE(make_tagged_photo(path, c.turned, &why)) << why;
    const nlohmann::json before = exiftool_tags(path);
    ASSERT_TRUE(before.is_object());
    // Proves that the tags really reached the file. Without this, a photo that never had them
    // would pass the comparison below, where a tag missing both before and after counts as equal.
    ASSERT_EQ(before.value("Make", ""), "KorviCam") << before.dump();
    Document* document = open(path);
    ASSERT_NE(document, nullptr);
    edit(document);
    document->saveDocument();
    ASSERT_TRUE(alerts_.empty()) << alerts_.front();
    EXPECT_EQ(panels_.size(), 0u) << "Save writes the photo in place";
    const nlohmann::json after = exiftool_tags(path);
    ASSERT_TRUE(after.is_object());
    for (const char* tag : {"Make", "Model", "DateTimeOriginal", "CreateDate", "Title", "ProfileDescription"}) {
      EXPECT_EQ(after.value(tag, nlohmann::json()), before.value(tag, nlohmann::json())) << tag << " " << after.dump();
    }
    // The open turned the pixels upright: the file says so, and its sizes.
    EXPECT_EQ(after.value("Orientation", 0), 1);
    // The JPEG is stored as 40 by 30 with orientation 6, so upright it is 30 wide and 40 high. If
    // orientation 6 were kept on the upright pixels, viewers would turn the picture a second time.
    // The PNG was upright from the start and keeps its size.
    const int width = c.turned ? 30 : 40, height = c.turned ? 40 : 30;
    EXPECT_EQ(after.value("ImageWidth", 0), width);
    EXPECT_EQ(after.value("ImageHeight", 0), height);
    EXPECT_EQ(after.value("ExifImageWidth", 0), width);
    EXPECT_EQ(after.value("ExifImageHeight", 0), height);
  }
}

TEST_F(SaveRoad, save_to_never_warns_and_never_changes_the_document) {
  const auto source = layered_tiff("layers.tiff");
  Document* document = open(source);
  ASSERT_NE(document, nullptr);
  edit(document);
  const auto jpg = dir_ / "export.jpg";
  panel_answers_ = {{jpg, "public.jpeg"}};
  // The same layered document and the same JPEG type bring up the loss warning in a Save As. Here
  // only a copy is flattened and the document keeps its layers, file and edited state, so there is
  // nothing to warn about.
  document->saveDocumentTo();
  EXPECT_TRUE(warnings_.empty());
  EXPECT_EQ(read_all(jpg).substr(0, 3), "\xFF\xD8\xFF");
  EXPECT_EQ(document->fileURL(), source);
  EXPECT_TRUE(document->isDocumentEdited());
  ASSERT_EQ(panels_.size(), 1u);
  // A copy is offered under a name of its own, \"layers copy.tiff\", where Save As offers
  // \"layers.tiff\".
  EXPECT_EQ(panels_[0].name, "layers copy.tiff");
}

TEST_F(SaveRoad, a_save_the_disk_refuses_keeps_the_old_file_byte_identical_and_the_document_edited) {
  const auto source = layered_tiff("layers.tiff");
  const std::string before = read_all(source);
  Document* document = open(source);
  ASSERT_NE(document, nullptr);
  edit(document);
  {
    // The limit holds only inside this block, so just the save runs under it; the checks and the
    // teardown work without it. A save that emptied the target before writing would fail the byte
    // comparison below.
    FileSizeLimit limit(512);
    document->saveDocument();
  }
  ASSERT_EQ(alerts_.size(), 1u);
  EXPECT_NE(alerts_[0].find("TIFF could not be written"), std::string::npos) << alerts_[0];
  EXPECT_EQ(read_all(source), before);
  EXPECT_TRUE(document->isDocumentEdited());
  EXPECT_EQ(document->fileURL(), source);
}

TEST_F(SaveRoad, save_over_a_file_whose_open_dropped_parts_asks_first) {
  const auto source = layered_tiff("layers.tiff");
  Document* document = open(source);
  ASSERT_NE(document, nullptr);
  edit(document);
  // As an open that left a part of the file out reports it.
  const_cast<std::string&>(document->doc_gui->raster().divuz_model()->files().openNote()) = "1 layer could not be read";
  // The note set above stands in for a damaged file, so the file on disk is in fact whole and its
  // bytes can show whether a refused save touched it.
  const std::string before = read_all(source);
  overwrite_answer_ = false;
  document->saveDocument();
  ASSERT_EQ(overwrite_questions_.size(), 1u);
  EXPECT_EQ(read_all(source), before);
  EXPECT_TRUE(document->isDocumentEdited());
  overwrite_answer_ = true;
  // A refusal is not remembered, so this save asks again and is allowed. The next one goes by that
  // consent: one question, one more, then none makes two.
  document->saveDocument();
  document->saveDocument();
  EXPECT_EQ(overwrite_questions_.size(), 2u) << "asked once more, then remembered";
  EXPECT_FALSE(document->isDocumentEdited());
}

TEST_F(SaveRoad, revert_keeps_the_history_only_while_the_file_is_the_document_in_memory) {
  const auto source = layered_tiff("layers.tiff");
  Document* document = open(source);
  ASSERT_NE(document, nullptr);
  edit(document);
  const auto saved = dir_ / "saved.tiff";
  panel_answers_ = {{saved, "public.tiff"}};
  document->saveDocumentAs();
  ASSERT_FALSE(document->isDocumentEdited());
  skiabridge::RasterSession& model = *document->doc_gui->raster().divuz_model();
  // The address of the document tells a reload from a revert that keeps the model: a reload puts
  // another DivuzDocument in place, while a skipped one leaves this pointer and the undo cursor as
  // they were.
  const photodoc::DivuzDocument* in_memory = model.divuzDocument();
  const std::int64_t cursor = model.undoCursor();
  std::string error;
  ASSERT_TRUE(document->revertToContentsOfURL(saved, "public.tiff", &error)) << error;
  EXPECT_EQ(model.divuzDocument(), in_memory) << "no reload";
  EXPECT_EQ(model.undoCursor(), cursor);

  // Edited and undone: clean again, still the file.
  edit(document);
  EXPECT_TRUE(model.undo());
  run_events_for(10ms);
  EXPECT_TRUE(document->raster_file_unchanged(saved));

  // The same bytes written again at the same modification time: another
  // inode and change time, so the file is read again.
  const WexoSavedFile stamp = *document->divuz_saved_file();
  const std::string bytes = read_all(saved);
  ASSERT_TRUE(platform::write_file_atomically(saved, bytes));
  // The two entries are the access and the modification time. utimensat can set both but not the
  // change time, so a file made to look old still differs there.
  timespec times[2] = {stamp.modified, stamp.modified};
  ASSERT_EQ(::utimensat(AT_FDCWD, saved.c_str(), times, 0), 0);
  EXPECT_FALSE(document->raster_file_unchanged(saved));
  ASSERT_TRUE(document->revertToContentsOfURL(saved, "public.tiff", &error)) << error;
  EXPECT_NE(model.divuzDocument(), in_memory) << "reloaded";
  EXPECT_FALSE(document->isDocumentEdited());

  // Touched from outside: reloads.
  document->saveDocument();
  edit(document);
  document->saveDocument();
  in_memory = model.divuzDocument();
  timespec later[2] = {{stamp.modified.tv_sec + 1, 0}, {stamp.modified.tv_sec + 1, 0}};
  ASSERT_EQ(::utimensat(AT_FDCWD, saved.c_str(), later, 0), 0);
  ASSERT_TRUE(document->revertToContentsOfURL(saved, "public.tiff", &error)) << error;
  EXPECT_NE(model.divuzDocument(), in_memory);
}

TEST_F(SaveRoad, the_close_review_saves_discards_or_keeps_the_document) {
  Document* document = open(layered_tiff("a.tiff"));
  ASSERT_NE(document, nullptr);
  // A QPointer turns null when its object is deleted. A closed document may already be gone after
  // the events have run, so the check accepts either a null pointer or isClosed().
  QPointer<Document> held(document);
  // Unedited: no question.
  document->performClose();
  run_events_for(10ms);
  EXPECT_TRUE(reviews_.empty());
  EXPECT_TRUE(!held || held->isClosed());

  Document* second = open(layered_tiff("b.tiff"));
  ASSERT_NE(second, nullptr);
  QPointer<Document> kept(second);
  edit(second);
  review_answer_ = 2;
  second->performClose();
  run_events_until([&] { return !reviews_.empty(); }, 20s);
  // The review names the document without its extension: \"b\" for b.tiff.
  ASSERT_EQ(reviews_, std::vector<std::string>{"b"});
  EXPECT_TRUE(kept && !kept->isClosed());
  // Only the first answer of a dialog counts.
  review_actions_.back().dontSave();
  run_events_for(10ms);
  EXPECT_TRUE(kept && !kept->isClosed());

  // Save, but the save fails: the document stays open and edited.
  review_answer_ = 0;
  {
    FileSizeLimit limit(512);
    second->performClose();
    // The wait is inside the block because the review, and the save it starts, may come on a later
    // turn of the event loop and must still meet the size limit.
    run_events_until([&] { return reviews_.size() == 2; }, 20s);
  }
  EXPECT_TRUE(kept && !kept->isClosed() && kept->isDocumentEdited());
  EXPECT_EQ(alerts_.size(), 1u);

  // Save that succeeds closes it.
  second->performClose();
  run_events_until([&] { return reviews_.size() == 3; }, 20s);
  run_events_for(10ms);
  EXPECT_TRUE(!kept || kept->isClosed());
  EXPECT_FALSE(std::filesystem::exists(dir_ / "b.tiff") && read_all(dir_ / "b.tiff").empty());
}

TEST_F(SaveRoad, quit_asks_once_per_edited_document_and_a_cancel_keeps_everything_open) {
  delegate_->applicationDidFinishLaunching();
  Document* first = open(layered_tiff("one.tiff"));
  Document* second = open(layered_tiff("two.tiff"));
  ASSERT_TRUE(first && second);
  edit(first);
  edit(second);
  // Cancel at the first question.
  review_answer_ = 2;
  delegate_->terminate();
  run_events_until([&] { return !reviews_.empty(); }, 20s);
  // The extra events give a second question the chance to appear, which it must not after a
  // cancel. Both flags have to be false again, or the next quit would skip its review.
  run_events_for(20ms);
  EXPECT_EQ(reviews_.size(), 1u);
  EXPECT_EQ(quits_, 0);
  EXPECT_FALSE(WexoQuitReview::appTerminating);
  EXPECT_FALSE(WexoQuitReview::quitReviewed);
  EXPECT_EQ(delegate_->doc_controller.documents().size(), 2u);

  // A second quit while the review shows is called off; the first goes on.
  reviews_.clear();
  review_answer_ = -1;
  delegate_->terminate();
  run_events_until([&] { return !reviews_.empty(); }, 20s);
  ASSERT_TRUE(WexoQuitReview::quitReviewInProgress);
  delegate_->terminate();
  EXPECT_EQ(quits_, 0);
  // Each answer brings on the next step: the first leads to the question about the second
  // document, the second to the quit itself. The questions come in the order the documents were
  // opened.
  review_actions_.back().dontSave();
  run_events_until([&] { return reviews_.size() == 2; }, 20s);
  review_actions_.back().dontSave();
  run_events_until([&] { return quits_ == 1; }, 20s);
  EXPECT_EQ(quits_, 1);
  EXPECT_TRUE(WexoQuitReview::quitReviewed);
  EXPECT_EQ(reviews_, (std::vector<std::string>{"one", "two"}));
}

TEST_F(SaveRoad, edited_documents_are_snapshotted_and_the_snapshots_go_when_clean_or_closed) {
  Document* document = open(layered_tiff("snap.tiff"));
  ASSERT_NE(document, nullptr);
  WexoAutoRecovery& recovery = WexoAutoRecovery::shared();
  recovery.snapshot(document, false);
  recovery.wait_for_disk();
  EXPECT_TRUE(recovery.records.empty()) << "an unedited document has no snapshot";

  edit(document);
  recovery.snapshot(document, false);
  // Waiting for the disk, running events and waiting again drains both sides, so work that one
  // hands to the other is done before the records are read.
  recovery.wait_for_disk();
  run_events_for(10ms);
  recovery.wait_for_disk();
  ASSERT_EQ(recovery.records.size(), 1u);
  const auto folder = *WexoAutoRecovery::recoveryFolder();
  // Snapshots hold the user's unsaved work, so the folder must give rights to its owner alone.
  EXPECT_EQ(std::filesystem::status(folder).permissions() & std::filesystem::perms::all,
            std::filesystem::perms::owner_all);
  const std::string id = recovery.records[0]->id;
  const auto tiff = folder / (id + ".tiff");
  const auto sidecar = folder / (id + ".json");
  ASSERT_TRUE(std::filesystem::exists(tiff));
  ASSERT_TRUE(std::filesystem::exists(sidecar));
  EXPECT_TRUE(phototiff::probe_tiff_file(tiff.string()).has_layers);
  const auto json = nlohmann::json::parse(read_all(sidecar));
  EXPECT_EQ(json["id"], id);
  EXPECT_EQ(json["title"], "snap.tiff");
  EXPECT_EQ(json["originalPath"], (dir_ / "snap.tiff").string());
  EXPECT_EQ(json["session"], recovery.sessionID);
  // The exact count makes a key added to or dropped from the sidecar show up here.
  EXPECT_EQ(json.size(), 7u);

  // Unchanged since: only the sidecar is written again.
  const auto tiff_time = std::filesystem::last_write_time(tiff);
  recovery.snapshot(document, false);
  recovery.wait_for_disk();
  run_events_for(10ms);
  EXPECT_EQ(std::filesystem::last_write_time(tiff), tiff_time);

  // Saving turns the document clean: both files go.
  document->saveDocument();
  recovery.wait_for_disk();
  EXPECT_FALSE(std::filesystem::exists(tiff));
  EXPECT_FALSE(std::filesystem::exists(sidecar));
  EXPECT_TRUE(recovery.records.empty());

  // A document over the cap is skipped until the quit forces it.
  platform::UserDefaults::shared().set("WexoAutoRecoveryMaxMB", 1);
  Document* big = nullptr;
  {
    auto model = skiabridge::WexoDivuzModel::create();
    std::string error;
    ASSERT_TRUE(model->files().newDocumentWithWidth(1000, 800, 72, 3, 1, 0x808080, &error));
    ASSERT_TRUE(model->files().writeTIFFToURL(dir_ / "big.tiff", &error));
    big = open(dir_ / "big.tiff");
  }
  ASSERT_NE(big, nullptr);
  edit(big);
  // Asked twice without force, the document still has one record: not written, and marked as
  // logged. With force set to true, the same record is written in spite of the cap.
  recovery.snapshot(big, false);
  recovery.snapshot(big, false);
  recovery.wait_for_disk();
  run_events_for(10ms);
  ASSERT_EQ(recovery.records.size(), 1u);
  EXPECT_FALSE(recovery.records[0]->written);
  EXPECT_TRUE(recovery.records[0]->tooBigLogged);
  recovery.snapshot(big, true);
  recovery.wait_for_disk();
  run_events_for(10ms);
  EXPECT_TRUE(recovery.records[0]->written);
  const auto big_tiff = folder / (recovery.records[0]->id + ".tiff");
  EXPECT_TRUE(std::filesystem::exists(big_tiff));
  // The defaults are shared by the whole process, so the cap is removed before it can reach
  // another test.
  platform::UserDefaults::shared().remove("WexoAutoRecoveryMaxMB");

  // Closing drops it; a close during a quit without review keeps it.
  big->close();
  recovery.wait_for_disk();
  EXPECT_FALSE(std::filesystem::exists(big_tiff));
}

TEST_F(SaveRoad, documents_open_as_tabs_of_one_group_and_closing_the_front_promotes_the_next) {
  Document* first = open(layered_tiff("t1.tiff"));
  Document* second = open(layered_tiff("t2.tiff"));
  Document* third = open(layered_tiff("t3.tiff"));
  ASSERT_TRUE(first && second && third);
  // Members stand in the order of opening, and the newest tab is in front.
  EXPECT_EQ(WexoDocTabGroup::members(first), (std::vector<Document*>{first, second, third}));
  auto group = WexoDocTabGroup::group_of(first);
  ASSERT_TRUE(group);
  EXPECT_EQ(group->front, third);
  EXPECT_EQ(second->windowController()->geometry(), first->windowController()->geometry())
      << "a new tab takes the group's frame";
  EXPECT_TRUE(second->tab_group_owns_frame);
  // The first tab is brought forward so that closing it leaves a choice: the second is next in tab
  // order, while the third was in front before.
  WexoDocTabGroup::bring_to_front(first, true);
  EXPECT_EQ(group->front, first);
  first->close();
  run_events_for(10ms);
  EXPECT_EQ(group->front, second) << "the first remaining member in tab order";
  EXPECT_EQ(WexoDocTabGroup::members(second), (std::vector<Document*>{second, third}));
  // A member moved out forms a group of its own, and consolidating around the second document
  // brings it back behind that one.
  WexoDocTabGroup::move_to_new_window(third);
  EXPECT_EQ(WexoDocTabGroup::members(second), std::vector<Document*>{second});
  EXPECT_EQ(WexoDocTabGroup::members(third), std::vector<Document*>{third});
  WexoDocTabGroup::consolidate_all(second);
  EXPECT_EQ(WexoDocTabGroup::members(second), (std::vector<Document*>{second, third}));

  // With the preference off, a new document stays alone even though a group is open. The setting
  // is shared, so it is removed again at the end.
  platform::UserDefaults::shared().set("WexoPrefTabbedDocuments", false);
  Document* solo = open(layered_tiff("t4.tiff"));
  ASSERT_NE(solo, nullptr);
  EXPECT_EQ(WexoDocTabGroup::members(solo), std::vector<Document*>{solo});
  EXPECT_FALSE(solo->tab_group_owns_frame);
  platform::UserDefaults::shared().remove("WexoPrefTabbedDocuments");
}

TEST(TabGroupFrames, a_torn_off_tab_sits_under_the_point_inside_the_visible_frame) {
  ensure_qt_test_application();
  QScreen* screen = QGuiApplication::primaryScreen();
  ASSERT_NE(screen, nullptr);
  const QRect visible = screen->availableGeometry();
  const QRect source(visible.x() + 100, visible.y() + 100, 500, 400);
  // The size is 78% of the source: 500 gives 390 and 400 gives 312. The top edge lies 14 above the
  // point, so the pointer ends up inside the frame near its top.
  const QRect frame = WexoDocTabGroup::tear_off_frame(nullptr, source, QPoint(visible.x() + 400, visible.y() + 300));
  EXPECT_EQ(frame.size(), QSize(390, 312)) << "78% of the old size";
  EXPECT_EQ(frame.top(), visible.y() + 300 - 14);
  // QRect's centre is rounded for an even width. With the point at X and a width of 390, the frame
  // runs from X - 195 to X + 194, and the centre comes out as X - 1.
  EXPECT_EQ(frame.center().x(), visible.x() + 400 - 1) << "centred under the point";
  // Near the bottom-right corner the frame moves inside.
  const QRect corner =
      WexoDocTabGroup::tear_off_frame(nullptr, source, QPoint(visible.right() - 5, visible.bottom() - 5));
  EXPECT_TRUE(visible.contains(corner)) << corner.x() << "," << corner.y();
  // Never larger than the visible frame; never below the minimum size.
  const QRect huge = WexoDocTabGroup::tear_off_frame(nullptr, QRect(0, 0, 100000, 100000), visible.center());
  EXPECT_LE(huge.width(), visible.width());
  const QRect tiny = WexoDocTabGroup::tear_off_frame(nullptr, QRect(0, 0, 50, 50), visible.center());
  // 78% of 50 is 39, far below the minimum of 320 by 240, so the minimum applies. On a screen
  // smaller than that, the visible frame sets the limit.
  EXPECT_EQ(tiny.size(), QSize(std::min(320, visible.width()), std::min(240, visible.height())));
}

}  // namespace

}  // namespace brenlow
