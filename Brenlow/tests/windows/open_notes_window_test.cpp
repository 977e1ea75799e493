// What an open tells, as its window shows it: what it did (how a camera file
// was rendered, a mode drawn otherwise than GIMP draws it) in a note over the
// window that blocks nothing, and what it could not read (a file that ends
// early) in a warning that is on screen exactly while its window is.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QMainWindow>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "Brenlow/doc-manager/Document.h"
#include "Brenlow/doc-manager/WexoDocManager.h"
#include "Brenlow/doc-manager/WexoDocWindowController.h"
#include "Brenlow/doc-manager/WexoNewDocumentController.h"
#include "Brenlow/models/engine/WexoSkiaEngine.h"
#include "Brenlow/tests/camera_files.h"
#include "Brenlow/tests/qt_test_app.h"
#include "Brenlow/views/WexoOpenNotice.h"
#include "SkiaBridge/WexoDivuzModel.h"
#include "SkiaBridge/WexoSkiaModel.h"
#include "SkiaBridge/raster-facade/camera_raw_documents.h"
#include "testing/programs.h"
#include "testing/shared_fixtures.h"
#include "testing/temp_dir.h"
#include "vector-engine/scene/scene.h"

namespace brenlow {
namespace {

using namespace std::chrono_literals;

// Puts document opens and their sheets through real Qt windows and checks what the user would be
// shown. The first test calls the two sheet functions directly on a bare QMainWindow; the other
// two open files through WexoNewDocumentController and replace its present callbacks where a
// message is to be collected instead of shown. Each opened document is checked through its raster
// or vector model, then closed with the event loop run, before the next case starts. The lookup
// here sees only direct children of the window, so a box parented deeper counts as absent.
QMessageBox* box_over(QWidget& window) { return window.findChild<QMessageBox*>(QString(), Qt::FindDirectChildrenOnly); }

bool contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// Visible message boxes anywhere in the application.
int visible_boxes() {
  // A QMessageBox is a top-level widget even when it has a parent, so this counts sheets over
  // every window, and one left behind by an earlier case would be counted too.
  int n = 0;
  for (QWidget* top : QApplication::topLevelWidgets())
    if (qobject_cast<QMessageBox*>(top) && top->isVisible()) ++n;
  return n;
}

// Both functions go through the same life: asked for while the window is hidden, then show, hide,
// show and answer. The modal widget is checked beside visibility, because a hidden sheet that
// still held the application modal would block input with nothing on screen to answer.
TEST(OpenNotesWindow, a_warning_is_a_sheet_on_screen_exactly_while_its_window_is) {
  ensure_qt_test_application();
  struct Case {
    const char* what;
    std::function<void(QWidget*)> present;
    const char* title;
  };
  // The titles are compared whole, with the curly quotes written as escapes, so a change to the
  // wording or the quotes must be made here as well.
  const Case cases[] = {
      {"a partial read",
       [](QWidget* w) { show_open_warning(w, "cut.svg", "The file ends early."); },
       "Parts of \u201Ccut.svg\u201D could not be read."},
      {"a failed open",
       [](QWidget* w) { show_open_alert(w, "broken.png", "Could not open this image: decode failed"); },
       "The document \u201Cbroken.png\u201D could not be opened."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    QMainWindow window;
    window.resize(500, 360);
    // Asked for before its window is on screen (a window not mapped yet, a tab behind another).
    c.present(window.centralWidget() ? window.centralWidget() : &window);
    // The QPointer turns null when the box is destroyed. The waits below depend on that: they test
    // the pointer before using it, and the last one takes null as the sign that the sheet is gone.
    QPointer<QMessageBox> box = box_over(window);
    ASSERT_TRUE(box);
    EXPECT_EQ(box->text().toStdString(), c.title);
    EXPECT_EQ(box->windowModality(), Qt::WindowModal);
    // A sheet shown from the event loop would not be visible straight after the call, so events
    // run first; otherwise the two checks below could pass too early.
    run_events_for(20ms);
    EXPECT_FALSE(box->isVisible()) << "no sheet over a window nobody sees";
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr) << "the window is not held modal while hidden";

    window.show();
    ASSERT_TRUE(run_events_until([&] { return box && box->isVisible(); }, 2s));
    EXPECT_EQ(QApplication::activeModalWidget(), box.data());
    // Activation comes back from the window system some time after the show, hence the wait. It is
    // an EXPECT, so a failure here still lets the hide and answer steps run.
    EXPECT_TRUE(run_events_until([&] { return QApplication::activeWindow() == box.data(); }, 2s))
        << "the sheet is raised and takes the keyboard over its window";

    window.hide();
    run_events_for(20ms);
    EXPECT_FALSE(box->isVisible());
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    window.show();
    ASSERT_TRUE(run_events_until([&] { return box && box->isVisible(); }, 2s)) << "back with its window";

    // Answering must destroy the box, not only hide it. The extra hide and show that follow would
    // bring back a sheet that was still tied to the window's visibility.
    box->button(QMessageBox::Ok)->click();
    ASSERT_TRUE(run_events_until([&] { return !box; }, 2s)) << "an answered sheet goes";
    window.hide();
    window.show();
    run_events_for(20ms);
    EXPECT_EQ(visible_boxes(), 0);
  }
}

// A GIMP file whose top layer GIMP multiplies in linear light, made once.
std::filesystem::path gimp_linear_light_file(std::string* why) {
  // Both layers are inserted at position 0, so Shade, inserted second, lies above Background. The
  // path stays a placeholder because the folder is asked for with this very text, and the file's
  // path is known only after that.
  const std::string script =
      "(let* ((img (car (gimp-image-new 24 16 RGB)))"
      " (bg (car (gimp-layer-new img 24 16 RGB-IMAGE \"Background\" 100 LAYER-MODE-NORMAL)))"
      " (top (car (gimp-layer-new img 24 16 RGB-IMAGE \"Shade\" 100 LAYER-MODE-MULTIPLY))))"
      " (gimp-image-insert-layer img bg 0 0) (gimp-image-insert-layer img top 0 0)"
      " (gimp-drawable-fill bg FILL-WHITE) (gimp-context-set-foreground '(200 100 50))"
      " (gimp-drawable-fill top FILL-FOREGROUND)"
      " (gimp-xcf-save 0 img top \"@FILE@\" \"shade.xcf\"))";
  const std::filesystem::path folder = korvi::testing::shared_fixture_folder("open_notes_window", script);
  const std::filesystem::path file = folder / "shade.xcf";
  std::string body = script;
  // Swaps the six characters of the placeholder for the real path. Only the first occurrence is
  // replaced, so the script must hold it exactly once; with none, find returns npos and replace
  // throws.
  body.replace(body.find("@FILE@"), 6, file.string());
  const bool ok = korvi::testing::make_fixture_once(
      folder, "shade",
      [&](std::string* reason) {
        std::string error;
        // The run must succeed and the file must exist, so a script that stops before its save
        // does not pass as a fixture. The second batch command makes GIMP quit once the first is
        // done; without it the process would stay up.
        if (!korvi::testing::run_program({"gimp", "-i", "-b", body, "-b", "(gimp-quit 0)"}, {}, &error) ||
            !std::filesystem::exists(file)) {
          *reason = "GIMP did not write the XCF: " + error;
          return false;
        }
        return true;
      },
      why);
  // An empty path is the sign of failure; the reason is then in why, which the caller prints.
  return ok ? file : std::filesystem::path();
}

// Only the error callback is replaced here, so the note takes its normal way to the window and can
// be examined there as a widget. The four files cover a plain raw render, a sidecar crop, a DNG
// and a layered GIMP file.
TEST(OpenNotesWindow, opens_that_read_everything_tell_what_they_did_without_blocking_the_window) {
  ensure_qt_test_application();
  // These opens are the decoder's own; an application made by an earlier test
  // may have offered the camera-raw window for raw files.
  const bool develop_window = skiabridge::CameraRawDocuments::cameraRawWindowAvailable();
  skiabridge::CameraRawDocuments::setCameraRawWindowAvailable(false);
  // The setting is static and outlives this test, so it is put back by a destructor. That also
  // covers the early returns made by GTEST_SKIP and by a failed ASSERT.
  struct Restore {
    bool was;
    ~Restore() { skiabridge::CameraRawDocuments::setCameraRawWindowAvailable(was); }
  } restore{develop_window};
  if (!korvi::testing::program_on_path("gimp")) GTEST_SKIP() << "GIMP is not installed";
  const std::filesystem::path kodak = camera_file("RAW_KODAK_C330_FORMAT_NONE_YRGB.raw");
  const std::filesystem::path dng = camera_file();
  if (kodak.empty() || dng.empty()) GTEST_SKIP() << "the camera files are not there";
  std::string why;
  const std::filesystem::path xcf = gimp_linear_light_file(&why);
  ASSERT_FALSE(xcf.empty()) << why;
  korvi::testing::TempDir dir;
  // A sidecar's crop beside the Kodak file, as exiftool writes it.
  const std::filesystem::path cropped = dir / "kodak.raw";
  std::filesystem::copy_file(kodak, cropped);
  // The sidecar shares the stem and folder of the copied raw file. The copy keeps the original
  // without an XMP, which the first case needs for its note. The edges are fractions of the
  // picture, measured from the top and left.
  ASSERT_TRUE(korvi::testing::run_program({"exiftool", "-q", "-o", (dir / "kodak.xmp").string(),
                                           "-XMP-crs:HasCrop=True", "-XMP-crs:CropTop=0.1", "-XMP-crs:CropLeft=0.2",
                                           "-XMP-crs:CropBottom=0.9", "-XMP-crs:CropRight=0.7"},
                                          {}, &why))
      << why;
  struct Case {
    std::filesystem::path file;
    // Matched as a substring, so the note may say more than this.
    std::string done;  // a part of the note
    int width, height;
  };
  // The crop's size follows from the first row: 0.7 - 0.2 is half of 1216, giving 608, and 0.9 -
  // 0.1 is 0.8 of 912, giving 729.6, of which 729 whole rows are expected.
  const Case cases[] = {
      {kodak, "Rendered by the raw decoder (LibRaw) \u2014 not developed. No XMP travelled with this file.", 1216,
       912},
      {cropped, "Applied: the crop (608\u00D7729 px).", 608, 729},
      {dng, "Rendered by the raw decoder (LibRaw)", 1224, 816},
      {xcf, "GIMP mixes layer \"Shade\" with what lies beneath in linear light", 24, 16},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file.filename().string());
    WexoNewDocumentController controller;
    std::vector<std::string> refusals;
    // Keeps the refusal so that the assertion on a failed open can print its sentence.
    controller.present_open_error = [&](const std::string&, const std::string& sentence) {
      refusals.push_back(sentence);
    };
    Document* opened = nullptr;
    // The result is checked right after the call, so the callback has to run before the call
    // returns.
    controller.openDocumentWithContentsOfURL(c.file, true, [&](Document* d, bool, const std::string&) { opened = d; });
    ASSERT_NE(opened, nullptr) << (refusals.empty() ? std::string() : refusals.front());
    ASSERT_TRUE(opened->doc_gui->raster().divuz_model());
    EXPECT_EQ(opened->doc_gui->raster().divuz_model()->cols(), c.width);
    EXPECT_EQ(opened->doc_gui->raster().divuz_model()->rows(), c.height);
    // The notes come in two parts: what was done, which the user is told, and what was left out,
    // which must stay empty for a file that was read completely.
    const WexoOpenNotes notes = opened->openNotes();
    EXPECT_TRUE(contains(notes.done, c.done)) << notes.done;
    EXPECT_TRUE(notes.left_out.empty()) << "nothing failed: " << notes.left_out;
    EXPECT_TRUE(opened->doc_gui->open_note().empty()) << "a save over the file has nothing to lose";
    // Gives a late alert or modal sheet time to appear before the checks that there is none.
    run_events_for(50ms);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr) << "the window is not held";
    EXPECT_EQ(visible_boxes(), 0) << "no alert for a good open";
    QWidget* window = opened->windowController();
    ASSERT_NE(window, nullptr);
    WexoOpenNotice* notice = WexoOpenNotice::of(window);
    ASSERT_NE(notice, nullptr);
    EXPECT_TRUE(notice->isVisible());
    // On top of what the window built after the open.
    QWidget* hit = window->childAt(notice->geometry().center());
    // childAt returns the topmost visible child at that point, which may be a label inside the
    // notice, so a descendant counts as a hit too. Anything else means another widget covers the
    // note.
    EXPECT_TRUE(hit == notice || notice->isAncestorOf(hit)) << (hit ? hit->metaObject()->className() : "nothing");
    EXPECT_EQ(notice->focusPolicy(), Qt::NoFocus);
    EXPECT_TRUE(contains(notice->textLine()->text().toStdString(), c.done)) << notice->textLine()->text().toStdString();
    const std::string title = notice->titleLine()->text().toStdString();
    EXPECT_EQ(title, "\u201C" + c.file.filename().string() + "\u201D opened");
    notice->closeButton()->click();
    // The notice may take several events to go, so its removal is awaited instead of checked at
    // once.
    EXPECT_TRUE(run_events_until([&] { return WexoOpenNotice::of(window) == nullptr; }, 1s));
    opened->close();
    run_events_for(20ms);
  }
}

// Opens one drawing whole and cut at three places. Both the warning and the note callbacks are
// replaced, so nothing goes on screen and the messages can be counted: exactly one warning for a
// cut file, none for the whole one, and no note for either.
TEST(OpenNotesWindow, an_svg_cut_off_opens_what_was_read_and_warns_that_it_ends_early) {
  ensure_qt_test_application();
  korvi::testing::TempDir dir;
  const std::string whole =
      "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"40\" height=\"30\">"
      "<rect id=\"a\" x=\"1\" y=\"1\" width=\"10\" height=\"10\" fill=\"#c00\"/>"
      "<g id=\"g\"><rect id=\"b\" x=\"20\" y=\"5\" width=\"10\" height=\"10\"/><text id=\"t\">Hello</text></g></svg>\n";
  struct Case {
    const char* what;
    std::string text;
    bool ends_early;
    const char* kept;  // an element read before the cut
  };
  // The first cut matches only the second rect, since the first has a fill after its height; b is
  // left unfinished and a is the element kept. The second cut leaves "He" of the text, after b is
  // complete. The third stops before the group, so only a was read and the root is never closed.
  const Case cases[] = {
      {"the whole file", whole, false, "id=\"b\""},
      {"cut inside a start tag", whole.substr(0, whole.find("width=\"10\" height=\"10\"/><text")), true, "id=\"a\""},
      {"cut inside a text", whole.substr(0, whole.find("llo</text>")), true, "id=\"b\""},
      {"cut after a whole element", whole.substr(0, whole.find("<g id")), true, "id=\"a\""},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::filesystem::path file = dir / ("drawing" + std::to_string(++n) + ".svg");
    // The temporary stream is closed at the end of this statement, so the bytes are on disk before
    // the open. Binary mode keeps the line end as written.
    std::ofstream(file, std::ios::binary) << c.text;
    WexoNewDocumentController controller;
    std::vector<std::pair<std::string, std::string>> warnings, notes;
    controller.present_open_warning = [&](Document*, const std::string& name, const std::string& note) {
      warnings.emplace_back(name, note);
    };
    controller.present_open_note = [&](Document*, const std::string& name, const std::string& note) {
      notes.emplace_back(name, note);
    };
    Document* opened = nullptr;
    controller.openDocumentWithContentsOfURL(file, true, [&](Document* d, bool, const std::string&) { opened = d; });
    ASSERT_NE(opened, nullptr);
    const svgscene::Scene* master = opened->doc_gui->vector().native_engine().native_model->masterScene();
    ASSERT_NE(master, nullptr);
    EXPECT_TRUE(contains(master->to_xml(), c.kept)) << "what was read is opened";
    EXPECT_TRUE(notes.empty());
    if (c.ends_early) {
      // An ASSERT, because the next checks index the first entry.
      ASSERT_EQ(warnings.size(), 1u);
      EXPECT_EQ(warnings[0].first, file.filename().string());
      EXPECT_EQ(warnings[0].second,
                "The file ends early: what it held up to there was opened, and the rest is missing.");
    } else {
      // The streamed text is evaluated only when the check fails, so front() is not called on an
      // empty list.
      EXPECT_TRUE(warnings.empty()) << warnings.front().second;
    }
    opened->close();
    run_events_for(20ms);
  }
}

}  // namespace
}  // namespace brenlow
