// Edit Contents of smart objects: the working folder and names, saves that
// come in bursts, by replacing the file or empty at first, each applied as
// one step; names that must not reach the desktop; Show in File Manager.
#include "Brenlow/doc-manager/WexoSmartObjectEditor.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "Brenlow/tests/qt_test_app.h"
#include "SkiaBridge/WexoDivuzModel.h"
#include "SkiaBridge/raster-facade/file_road.h"
#include "SkiaBridge/raster-facade/layer_commands.h"
#include "SkiaBridge/raster-facade/smart_objects.h"
#include "platform/atomic_file.h"
#include "platform/main_queue.h"
#include "raster-engine/document/pixel_layer.h"
#include "testing/programs.h"
#include "testing/temp_dir.h"

namespace brenlow {
namespace {

using namespace std::chrono_literals;

// The colour is the only part that varies, so comparing the layer's whole source with svg("navy")
// tells exactly which save was applied.
std::string svg(const char* colour) {
  return std::string("<svg xmlns='http://www.w3.org/2000/svg' width='12' height='10'><rect width='12' height='10' "
                     "fill='") +
         colour + "'/></svg>";
}

// Truncates and rewrites the file in place, so the path keeps its inode, unlike a rename over it.
// An empty text leaves a file of zero bytes. The stream closes on return, so the text has left the
// stream's buffer before the caller goes on.
void write_plain(const std::filesystem::path& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << text;
}

class SmartObjectEditorTest : public ::testing::Test {
 protected:
  // Builds the fixture in the order its parts depend on: application, model, document, placed
  // layer, then the editor. The layer must be placed and committed before a test can hand its id
  // to beginEditing().
  void SetUp() override {
    ensure_qt_test_application();
    platform::mark_main_thread();
    model = skiabridge::WexoDivuzModel::create();
    std::string error;
    ASSERT_TRUE(model->files().newDocumentWithWidth(40, 30, 72, 3, 1, 0xFFFFFF, &error)) << error;
    layer = place(svg("red"), "Badge.svg");
    WexoSmartObjectEditor::Hooks hooks;
    // The hooks stand between the editor and the desktop. Each one only records what it was asked,
    // so no program is started and a test can compare the full list of calls.
    hooks.model = [this] { return model; };
    // Returning true tells the editor that the file was opened; here and in openWithDefault a
    // false would stand for a failed launch.
    hooks.openInKorvi = [this](const std::filesystem::path& file) {
      korvi_opened.push_back(file);
      return true;
    };
    hooks.openWithDefault = [this](const std::filesystem::path& file) {
      launched.push_back(file);
      return true;
    };
    hooks.reveal = [this](const std::filesystem::path& file) { revealed.push_back(file); };
    hooks.reportError = [this](const std::string& text) { errors.push_back(text); };
    editor = std::make_unique<WexoSmartObjectEditor>(std::move(hooks));
  }
  // The editor is reset by hand because the recording vectors are declared after it and would be
  // destroyed before it, while its hooks still point at them. Its files go next, and the queue is
  // drained last so that nothing queued by this test runs in the next one.
  void TearDown() override {
    editor.reset();
    WexoSmartObjectEditor::removeTemporaryFiles();
    platform::drain_main_queue();
  }

  // Placing takes two steps: the first returns the id of a layer still being placed, with 0 for
  // failure, and the commit finishes it. The checks are EXPECT and not ASSERT because a fatal
  // assertion cannot be used in a function that returns a value.
  std::uint64_t place(const std::string& bytes, const std::string& name) {
    std::string error;
    const std::vector<std::uint8_t> data(bytes.begin(), bytes.end());
    const std::uint64_t id = model->smartObjects().placeSmartObjectData(data, name, nullptr, &error);
    EXPECT_NE(id, 0u) << error;
    EXPECT_TRUE(model->smartObjects().commitPlacedSmartObject(id, &error)) << error;
    return id;
  }
  // Asks the model on each call for the current value of layer, so a test that assigns another id
  // to layer gets that layer's file.
  std::filesystem::path working() { return model->smartObjects().smartObjectLinkedTempPath(layer); }
  // A layer without a source gives an empty string, which can never equal an svg() text, so a lost
  // source fails the comparison instead of crashing on an empty optional.
  std::string source() {
    std::optional<std::vector<std::uint8_t>> bytes = model->smartObjects().smartObjectSource(layer);
    return bytes ? std::string(bytes->begin(), bytes->end()) : std::string();
  }
  // Lets the events in and the debounce run out.
  void settle() { run_events_for(std::chrono::milliseconds(WexoSmartObjectEditor::kDebounceMs + 250)); }

  std::shared_ptr<skiabridge::WexoDivuzModel> model;
  std::uint64_t layer = 0;
  std::unique_ptr<WexoSmartObjectEditor> editor;
  std::vector<std::filesystem::path> korvi_opened, launched, revealed;
  std::vector<std::string> errors;
};

TEST_F(SmartObjectEditorTest, the_working_file_sits_in_a_private_folder_and_opens_in_the_desktop_handler) {
  editor->beginEditing(layer);
  ASSERT_TRUE(errors.empty()) << ::testing::PrintToString(errors);
  const std::filesystem::path file = working();
  ASSERT_TRUE(std::filesystem::exists(file));
  EXPECT_EQ(file.extension(), ".svg");
  // Position 0 makes this a prefix test: for layer 5 the name must begin with "5-Badge", and
  // whatever follows before the extension is left open.
  EXPECT_EQ(file.filename().string().find(std::to_string(layer) + "-Badge"), 0u) << file;
  std::optional<std::filesystem::path> process = WexoSmartObjectEditor::processFolder();
  ASSERT_TRUE(process);
  // Both the process folder and the folder that holds the file must have mode 0700. lstat looks at
  // the entry itself, so a symbolic link in place of a folder would be judged as a link and not by
  // its target.
  for (const std::filesystem::path& folder : {*process, file.parent_path()}) {
    struct stat st {};
    ASSERT_EQ(::lstat(folder.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u) << folder;
  }
  // $XDG_RUNTIME_DIR when only this user can enter it, else the temporary
  // folder.
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  struct stat rt {};
  // Works out independently which parent the editor has to choose. The mask 077 picks the group
  // and other bits: 0700 & 077 is 0 and passes, while 0755 & 077 is 055 and sends the folder to
  // the temporary directory. An unset or empty variable fails before lstat is reached.
  const bool private_runtime = runtime && *runtime && ::lstat(runtime, &rt) == 0 && S_ISDIR(rt.st_mode) &&
                               rt.st_uid == ::getuid() && (rt.st_mode & 077) == 0;
  EXPECT_EQ(process->parent_path(),
            private_runtime ? std::filesystem::path(runtime) : std::filesystem::temp_directory_path());
  // Comparing the whole vector also proves that the file was opened once only. An SVG goes to the
  // default handler, so the Korvi hook stays unused.
  EXPECT_EQ(launched, std::vector<std::filesystem::path>{file});
  EXPECT_TRUE(korvi_opened.empty());
  // Writing the file is not taken for a save.
  const std::int64_t before = model->undoCursor();
  settle();
  EXPECT_EQ(model->undoCursor(), before);
}

// Runs three ways of saving against one editing session, so each case also shows that the file is
// still watched after the one before it. The rename case matters most here, since it leaves a
// different inode under the same path for the third case.
TEST_F(SmartObjectEditorTest, each_kind_of_save_comes_back_as_one_step) {
  struct Save {
    const char* what;
    std::function<void(const std::filesystem::path&)> write;
    const char* colour;
  };
  const Save saves[] = {
      {"three writes within 0.1 s",
       [](const std::filesystem::path& file) {
         // Green and olive are states in passing. If the writes were applied one by one, the
         // cursor would move by up to three and the check for before + 1 would fail.
         for (const char* c : {"green", "olive", "blue"}) {
           write_plain(file, svg(c));
           std::this_thread::sleep_for(30ms);
         }
       },
       "blue"},
      {"a new file renamed over the old one",
       [](const std::filesystem::path& file) {
         // The side file lies in the same folder, so the rename stays on one file system and
         // replaces the old file in a single step. A watch tied to the old inode alone would miss
         // this save and all later ones.
         const std::filesystem::path aside = file.parent_path() / "aside.tmp";
         write_plain(aside, svg("navy"));
         std::filesystem::rename(aside, file);
       },
       "navy"},
      {"emptied first, written in full later",
       [this](const std::filesystem::path& file) {
         // The file stays empty for longer than the debounce, so the wait runs out while there is
         // nothing to read. That moment must give neither an undo step nor an error; only the full
         // text written afterwards counts.
         write_plain(file, "");
         run_events_for(std::chrono::milliseconds(WexoSmartObjectEditor::kDebounceMs + 100));
         write_plain(file, svg("teal"));
       },
       "teal"},
  };
  editor->beginEditing(layer);
  const std::filesystem::path file = working();
  for (const Save& save : saves) {
    // Read anew for each save, because the steps are not undone between cases and the cursor keeps
    // climbing.
    const std::int64_t before = model->undoCursor();
    // A new modification time even on a coarse clock.
    std::this_thread::sleep_for(15ms);
    save.write(file);
    settle();
    EXPECT_EQ(model->undoCursor(), before + 1) << save.what;
    EXPECT_EQ(model->undoLabel(), "Edit Contents") << save.what;
    EXPECT_EQ(source(), svg(save.colour)) << save.what;
    // The working file's name carries the layer id in front, but the source name kept in the
    // document must stay the one it was placed with.
    EXPECT_EQ(model->smartObjects().smartObjectSourceName(layer), "Badge.svg") << save.what;
  }
  EXPECT_TRUE(errors.empty()) << ::testing::PrintToString(errors);

  // Edit Contents again rewrites the file and applies nothing back.
  const std::int64_t before = model->undoCursor();
  // The rewrite changes a file that is already being watched, so the editor has to tell its own
  // write from a user's save.
  editor->beginEditing(layer);
  settle();
  EXPECT_EQ(model->undoCursor(), before);
}

// Covers two ends of a session: the layer is deleted while its file is still watched, then the
// layer is back but watching was stopped. The first must report one error, the second must do
// nothing.
TEST_F(SmartObjectEditorTest, saves_after_the_window_stops_or_the_layer_went_change_nothing) {
  editor->beginEditing(layer);
  const std::filesystem::path file = working();
  ASSERT_TRUE(model->layers().deleteLayer(layer, nullptr));
  // Taken after the deletion, which is an undo step of its own and would otherwise be counted as
  // the save's.
  const std::int64_t before = model->undoCursor();
  std::this_thread::sleep_for(15ms);
  write_plain(file, svg("black"));
  settle();
  EXPECT_EQ(model->undoCursor(), before);
  // Fatal, because the next line reads errors[0]. One save to a missing layer gives exactly one
  // message.
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_EQ(errors[0].find("Edit Contents: "), 0u) << errors[0];

  // Undo brings the layer back under the same id, so a white save could be applied again. Only
  // stopAll() can then be what keeps the source red.
  ASSERT_TRUE(model->undo());
  editor->stopAll();
  std::this_thread::sleep_for(15ms);
  write_plain(file, svg("white"));
  settle();
  EXPECT_EQ(source(), svg("red"));
}

TEST_F(SmartObjectEditorTest, hostile_names_never_reach_the_desktop_handler) {
  // One call of workingFileName(): the name offered for the temporary file, the kind of the
  // contents, and the name expected back.
  struct Case {
    const char* temp;
    const char* kind;
    const char* name;  // empty: refused
  };
  // The kind decides which extensions are allowed. A fitting one is kept in lower case, so JPG
  // becomes jpg, and another is replaced, so "7-tricky.svg.exe" as PDF loses only ".exe" and
  // becomes "7-tricky.svg.pdf". Slashes turn into underscores, which keeps the name inside its
  // folder. With no stem left, the name is built from the id and "Smart Object".
  const Case cases[] = {
      {"7-photo.desktop", "Image", "7-photo.png"},
      {"7-run.sh", "Image", "7-run.png"},
      {"7-photo.JPG", "Image", "7-photo.jpg"},
      {"7-../../evil.svg", "SVG", "7-.._.._evil.svg"},
      {"7-.hidden.svg", "SVG", "7-.hidden.svg"},
      {".svg", "SVG", "7-Smart Object.svg"},
      {"7-tricky.svg.exe", "PDF", "7-tricky.svg.pdf"},
      {"7-anything", "Shell", ""},
      {"", "SVG", "7-Smart Object.svg"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(WexoSmartObjectEditor::workingFileName(c.temp, c.kind, 7), c.name) << c.temp;
  }
  // A placed image whose name ends in a launcher's extension opens as a PNG in Korvi.
  auto picture = skiabridge::WexoDivuzModel::create();
  std::string error;
  ASSERT_TRUE(picture->files().newDocumentWithWidth(8, 6, 72, 3, 1, 0x336699, &error)) << error;
  korvi::testing::TempDir dir;
  ASSERT_TRUE(picture->files().writeImageToURL(dir / "p.png", "public.png", 1, false, false, &error)) << error;
  std::string png;
  ASSERT_TRUE(platform::read_file(dir / "p.png", &png));
  // layer now means the picture and no longer the SVG from SetUp(). The bytes are a PNG while the
  // name claims a launcher, so the extension has to follow the contents.
  layer = place(png, "holiday.desktop");
  editor->beginEditing(layer);
  ASSERT_EQ(korvi_opened.size(), 1u);
  EXPECT_EQ(korvi_opened[0].extension(), ".png");
  EXPECT_TRUE(launched.empty());
}

TEST_F(SmartObjectEditorTest, show_in_file_manager_needs_the_working_file) {
  // Before any editing there is no working file, and the request is dropped in silence: neither a
  // reveal nor an error.
  editor->reveal(layer);
  EXPECT_TRUE(revealed.empty());
  EXPECT_TRUE(errors.empty());
  editor->beginEditing(layer);
  editor->reveal(layer);
  EXPECT_EQ(revealed, std::vector<std::filesystem::path>{working()});
  // Deleting the file behind the editor's back is the third state: the layer was edited, but the
  // path leads nowhere. This one is reported, unlike the first.
  std::filesystem::remove(working());
  editor->reveal(layer);
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_EQ(errors[0], "The Edit Contents file is no longer on disk. Use Edit Contents to recreate it.");
}

TEST_F(SmartObjectEditorTest, quitting_removes_only_this_process_folder) {
  editor->beginEditing(layer);
  std::optional<std::filesystem::path> process = WexoSmartObjectEditor::processFolder();
  ASSERT_TRUE(process);
  // A neighbour in the same parent folder stands for another process's files. The process id in
  // its name keeps two test runs at the same time from colliding.
  const std::filesystem::path other = process->parent_path() / ("korvi-smart-objects-other-" + std::to_string(::getpid()));
  std::filesystem::create_directory(other);
  // TearDown() calls this again after the folder is gone, so a second call has to be harmless.
  WexoSmartObjectEditor::removeTemporaryFiles();
  EXPECT_FALSE(std::filesystem::exists(*process));
  EXPECT_TRUE(std::filesystem::exists(other));
  std::filesystem::remove_all(other);
}

TEST_F(SmartObjectEditorTest, a_save_by_inkscape_shows_what_rsvg_convert_shows) {
  for (const char* program : {"inkscape", "rsvg-convert"}) {
    if (!korvi::testing::program_on_path(program)) GTEST_SKIP() << program << " is not installed";
  }
  // A document the size of the artwork, so that the placement covers it.
  std::string error;
  // The new document replaces the 40 by 30 one from SetUp(), and layer is reassigned below to
  // match it.
  ASSERT_TRUE(model->files().newDocumentWithWidth(32, 24, 72, 3, 1, 0xFFFFFF, &error)) << error;
  layer = place("<svg xmlns='http://www.w3.org/2000/svg' width='32' height='24'><rect x='2' y='2' width='20' "
                "height='14' fill='red'/><circle cx='24' cy='16' r='6' fill='green'/></svg>",
                "Shapes.svg");
  editor->beginEditing(layer);
  const std::filesystem::path file = working();
  const std::int64_t before = model->undoCursor();
  // Inkscape gets an empty home folder, so the user's own settings cannot change its output and
  // the run leaves nothing behind there.
  korvi::testing::TempDir home;
  std::this_thread::sleep_for(15ms);
  // The actions recolour every object and export over the working file itself, which the editor
  // sees as an ordinary save by another program.
  ASSERT_TRUE(korvi::testing::run_program(
      {"inkscape", "--actions=select-all:all;object-set-attribute:fill,#3050e0;export-filename:" + file.string() +
                       ";export-plain-svg;export-overwrite;export-do",
       file.string()},
      {"HOME=" + home.path().string(), "PATH=/usr/bin:/bin"}, &error))
      << error;
  settle();
  ASSERT_EQ(model->undoCursor(), before + 1) << "the save was not applied";
  const std::filesystem::path png = home / "rsvg.png";
  // The white background matches the white document, and the forced size gives the same 32 by 24
  // pixel grid, so the two pictures can be compared pixel by pixel.
  ASSERT_TRUE(korvi::testing::run_program({"rsvg-convert", "-b", "white", "-w", "32", "-h", "24", "-o", png.string(),
                                           file.string()},
                                          {}, &error))
      << error;
  auto theirs = skiabridge::WexoDivuzModel::create();
  ASSERT_TRUE(theirs->files().openImageAtPath(png.string(), &error)) << error;
  // Flattening leaves one pixel layer as the first root, which the static_cast below relies on.
  ASSERT_TRUE(model->layers().flatten(&error)) << error;
  const auto& ours = static_cast<const photodoc::PixelLayer&>(*model->divuzDocument()->layers.roots.front());
  const auto& peer = static_cast<const photodoc::PixelLayer&>(*theirs->divuzDocument()->layers.roots.front());
  int worst = 0;
  long total = 0;
  // Compares the three colour planes over 32 * 24 * 3 = 2304 samples, keeping both the largest
  // difference and the sum. The largest catches a misplaced shape, the mean a slight shift over
  // the whole picture.
  for (int k = 0; k < 3; ++k)
    for (int y = 0; y < 24; ++y)
      for (int x = 0; x < 32; ++x) {
        const int d = std::abs(ours.planes[k].row(y)[x] - peer.planes[k].row(y)[x]);
        worst = std::max(worst, d);
        total += d;
      }
  // Single samples may differ by up to 16, as two renderers smooth edges differently, but the mean
  // of at most 1 allows that only in a few places.
  EXPECT_LE(worst, 16);
  EXPECT_LE(total / (32.0 * 24 * 3), 1.0);
  // The blue fill reached the canvas: the rectangle's middle is blue.
  EXPECT_LT(ours.planes[0].row(9)[12], 100);
  // The rectangle spans x 2 to 22 and y 2 to 16, so its centre is column 12, row 9. The fill
  // #3050e0 has red 48 and blue 224 there, while the red original would give 255 and 0.
  EXPECT_GT(ours.planes[2].row(9)[12], 180);
}

}  // namespace
}  // namespace brenlow
