// The raster facade: its queries, the undo spill folder, the change
// classification after history steps, undo and redo, and the open roads.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "SkiaBridge/WexoDivuzModel.h"
#include "SkiaBridge/raster-facade/modes_and_profiles.h"
#include "SkiaBridge/raster-facade/file_road.h"
#include "SkiaBridge/raster-facade/WexoDivuzCanvas.h"
#include "platform/atomic_file.h"
#include "platform/main_queue.h"
#include "raster-engine/compositor/plane_blend.h"
#include "raster-engine/compositor/surface_blend_hook.h"
#include "raster-engine/document/pixel_layer.h"
#include "raster-engine/history/pixel_tx.h"
#include "raster-formats/encode/png_encoder.h"
#include "raster-formats/krita/kra_reader.h"
#include "raster-formats/zip/zip_writer.h"
#include "testing/temp_dir.h"

namespace skiabridge {

namespace {

using photodoc::DivuzDocument;
using photodoc::IRect;
using photodoc::Mode;

// A history record with the flags a test asks for; it changes nothing.
class FlagChange : public photodoc::RasterChange {
 public:
  // The defaults describe a plain pixel edit. As long as `dirty` stays empty, such a step gives no
  // rectangles and makes the canvas refresh its whole structure.
  bool pixels = true;
  bool props = false;
  bool translation = false;
  // Pairs of layer id and rectangle. IRect runs top, left, bottom, right, while the canvas is told
  // x, y, width, height.
  photodoc::DirtyList dirty;
  std::vector<std::uint64_t> touched;

  // As apply and unapply do nothing, undo and redo of this record move the history cursor and
  // trigger refreshes but leave the document's content as it was.
  void apply(DivuzDocument&) override {}
  void unapply(DivuzDocument&) override {}
  std::uint64_t payload_bytes() const override { return 0; }
  // Appends to the list and never clears it, so rectangles already collected there are kept.
  void dirty_rects(photodoc::DirtyList& out) const override { out.insert(out.end(), dirty.begin(), dirty.end()); }
  const char* kind() const override { return "Flag"; }
  bool changes_pixels() const override { return pixels; }
  bool properties_only() const override { return props; }
  void touched_layers(std::vector<std::uint64_t>& out) const override {
    out.insert(out.end(), touched.begin(), touched.end());
  }
  bool pure_translation() const override { return translation; }
};

// A canvas that notes what the model asks of it.
class RecordingCanvas : public WexoDivuzCanvas {
 public:
  // One entry for each bind, unbind or refresh, in call order. Tests compare the whole list, so an
  // extra or misplaced call fails as surely as a missing one.
  std::vector<std::string> log;
  // A plain pointer that owns nothing, so it has to be cleared or replaced when the model changes
  // its document.
  DivuzDocument* shown = nullptr;
  // Weak, so that the canvas does not keep the model alive; tests lock it to see whether the model
  // is still set.
  std::weak_ptr<WexoDivuzModel> model;

  DivuzDocument* divuzDocument() const override { return shown; }
  void bindDivuzDocument(DivuzDocument* document) override {
    shown = document;
    log.push_back("bind");
  }
  void unbindDivuzDocument() override {
    shown = nullptr;
    log.push_back("unbind");
  }
  void divuzSetModel(std::weak_ptr<WexoDivuzModel> m) override { model = std::move(m); }
  void divuzSetPathsScene(void*) override {}
  void divuzDocumentDidChange(double x, double y, double width, double height) override {
    // The casts drop fractions, which keeps the entries short: "rect 2,1,2,2" is x 2, y 1, 2 wide,
    // 2 high.
    log.push_back("rect " + std::to_string(static_cast<int>(x)) + "," + std::to_string(static_cast<int>(y)) + "," +
                  std::to_string(static_cast<int>(width)) + "," + std::to_string(static_cast<int>(height)));
  }
  void divuzSelectionOnlyDidChange() override { log.push_back("selection"); }
  void divuzLayerPropsDidChange() override { log.push_back("props"); }
  void divuzLayerBoundsDidChange() override { log.push_back("bounds"); }
  void divuzDocumentDidChangeStructure() override { log.push_back("structure"); }
};

// The model starts without a document, so tests of the empty state run as they are and the others
// call open_rgb first. bind_canvas then attaches a recording canvas, and commit sends a made-up
// history step through the model, whose effects are read from the canvas log and the notification
// count.
class DivuzModelTest : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::mark_main_thread();
    model_ = WexoDivuzModel::create();
    model_->documentDidChange = [this] { ++notifications_; };
  }
  // The change callback is posted; none may outlive the fixture.
  void TearDown() override { platform::drain_main_queue(); }

  void open_rgb(int width, int height) {
    std::string error;
    // Mode 3 is RGB. A failed ASSERT in a helper leaves just the helper, so the calling test would
    // go on without a document.
    ASSERT_TRUE(model_->files().newDocumentWithWidth(width, height, 72, 3, 0, 0xFFFFFF, &error)) << error;
  }

  void bind_canvas() {
    canvas_ = std::make_shared<RecordingCanvas>();
    model_->bindToSkiaView(canvas_);
    canvas_->log.clear();
    // Opening and binding may have posted callbacks. They must run before the counter is zeroed,
    // or a later drain would add them to the step under test.
    platform::drain_main_queue();
    notifications_ = 0;
  }

  // Commits one step made of `change`.
  void commit(std::unique_ptr<FlagChange> change, const std::string& label = "Step") {
    std::string error;
    photodoc::PixelTx tx(model_->history(), *model_->divuzDocument(), label, &error);
    ASSERT_TRUE(tx.is_open()) << error;
    // Ownership passes to the transaction, so a test must set all flags and rectangles on the
    // change before it calls commit.
    tx.add(std::move(change));
    // The canvas refresh happens inside this call, while documentDidChange is posted and runs at
    // the next drain of the main queue.
    tx.commit();
  }

  int notifications_ = 0;
  std::shared_ptr<RecordingCanvas> canvas_;
  // Members are destroyed in reverse order, so the fixture lets go of the model before the canvas
  // and the counter that its callback writes to.
  std::shared_ptr<WexoDivuzModel> model_;
};

TEST_F(DivuzModelTest, queries_without_a_document_answer_their_defaults) {
  std::string error;
  EXPECT_FALSE(model_->requireDocument(&error));
  EXPECT_EQ(error, "There is no raster document.");
  EXPECT_FALSE(model_->hasDocument());
  // Even with no document the mode code reads 3, the RGB one, while the mode's name is empty. The
  // code alone therefore does not tell whether a document is open.
  EXPECT_EQ(model_->mode(), 3);
  EXPECT_EQ(model_->modeName(), "");
  EXPECT_EQ(model_->modeDepthLabel(), "");
  EXPECT_DOUBLE_EQ(model_->dpi(), 72);
  EXPECT_EQ(model_->rows(), 0);
  EXPECT_EQ(model_->layerCount(), 0);
  EXPECT_EQ(model_->activeLayerKind(), 0);
  EXPECT_EQ(model_->flatBytes(), 0u);
  EXPECT_EQ(model_->summary(), "no document");
  EXPECT_FALSE(model_->isDirty());
  EXPECT_FALSE(model_->undo());
}

TEST_F(DivuzModelTest, a_model_puts_the_cairo_blend_back_end_in_place_for_every_fill) {
  // SetUp has created a model and nothing more, so creating one is enough to install the hook; no
  // document is needed.
  EXPECT_EQ(photodoc::blend::hook(), &photodoc::fast::surface_blend);
}

TEST_F(DivuzModelTest, queries_describe_the_document) {
  open_rgb(800, 600);
  EXPECT_EQ(model_->summary(), "RGB 800×600 px @ 72 ppi, 1 layer");
  EXPECT_EQ(model_->modeName(), "RGB");
  EXPECT_EQ(model_->modeDepthLabel(), "RGB/8");
  EXPECT_EQ(model_->activeLayerName(), "Background");
  EXPECT_EQ(model_->activeLayerKind(), 1);
  EXPECT_TRUE(model_->activeLayerIsBackground());
  EXPECT_EQ(model_->channelCount(), 3);
  EXPECT_EQ(model_->flatBytes(), 3u * 800 * 600);
  EXPECT_EQ(model_->layeredBytes(), model_->flatBytes()) << "a flat document without alpha";
  // Added straight to the document, past the history. The queries below still see it, so they read
  // the document's present state and not a copy made when it was opened.
  photodoc::add_empty_pixel_layer(*model_->divuzDocument(), "Layer 1", IRect{}, 0);
  EXPECT_EQ(model_->summary(), "RGB 800×600 px @ 72 ppi, 2 layers");
  // Seven bytes a pixel: 3 for the background without alpha and 4 for the new layer with alpha.
  // The layer counts at full canvas size although it was added with an empty rectangle.
  EXPECT_EQ(model_->layeredBytes(), 7u * 800 * 600);

  std::string error;
  ASSERT_TRUE(model_->files().newDocumentWithWidth(10, 10, 300, 1, 0, 0, &error));
  EXPECT_EQ(model_->modeDepthLabel(), "Gray/8");
}

TEST_F(DivuzModelTest, each_model_has_its_own_private_spill_folder) {
  auto second = WexoDivuzModel::create();
  const auto& a = model_->spillDirectory();
  const auto& b = second->spillDirectory();
  ASSERT_FALSE(a.empty());
  ASSERT_FALSE(b.empty());
  std::string prefix = "BrenlowUndo-" + std::to_string(getpid()) + "-";
  // rfind with position 0 can match at the start alone, so this tests that the name begins with
  // the prefix. The process id in it is what the sweep goes by.
  EXPECT_EQ(a.filename().string().rfind(prefix, 0), 0u) << a;
  EXPECT_EQ(b.filename().string().rfind(prefix, 0), 0u) << b;
  EXPECT_NE(a, b);
  struct stat info {};
  ASSERT_EQ(stat(b.c_str(), &info), 0);
  // Read, write and enter for the owner and nothing for group or others, since the folder is in a
  // place other users may share.
  EXPECT_EQ(info.st_mode & 0777, 0700u);
  // A copy is needed: `b` refers to a path inside the second model and dangles once that model is
  // reset.
  std::filesystem::path gone = b;
  second.reset();
  EXPECT_FALSE(std::filesystem::exists(gone)) << "the folder goes with its model";
}

TEST_F(DivuzModelTest, the_sweep_removes_only_folders_of_ended_processes) {
  // The sweep takes no path, so the test has to put its folders into the real temporary directory
  // and remove the survivors itself.
  std::filesystem::path temp = std::filesystem::temp_directory_path();
  // Process id 0 never runs; two parts at "-" are never touched.
  std::filesystem::path stale = temp / "BrenlowUndo-0-77-test";
  // This folder stays because of its name's form, not because of its process: there is no further
  // part after the process id.
  std::filesystem::path short_name = temp / ("BrenlowUndo-" + std::to_string(getpid() + 1000000));
  // Well formed and carrying the id of the running test process, so the sweep must treat it as in
  // use.
  std::filesystem::path ours = temp / ("BrenlowUndo-" + std::to_string(getpid()) + "-99-test");
  for (const auto& dir : {stale, short_name, ours}) std::filesystem::create_directories(dir);
  WexoDivuzModel::sweepStaleSpillDirectories();
  EXPECT_FALSE(std::filesystem::exists(stale));
  EXPECT_TRUE(std::filesystem::exists(short_name));
  EXPECT_TRUE(std::filesystem::exists(ours));
  std::filesystem::remove_all(short_name);
  std::filesystem::remove_all(ours);
}

TEST_F(DivuzModelTest, each_kind_of_step_refreshes_the_canvas_the_cheapest_way) {
  open_rgb(600, 400);
  bind_canvas();
  std::uint64_t layer = model_->divuzDocument()->active_layer;
  struct Case {
    const char* name;
    bool pixels, props, translation;
    photodoc::DirtyList dirty;
    std::vector<std::string> expected;
    bool structure_epoch;
  };
  // The rows also fix which flag wins: properties-only beats the pixel flag, and a translation
  // reports bounds although it carries a rectangle. IRect{1, 2, 3, 4} is top 1, left 2, bottom 3,
  // right 4, hence x 2, y 1, width 2, height 2. Pixel changes without a usable rectangle fall back
  // to the full structure refresh.
  const Case cases[] = {
      {"properties only", true, true, false, {}, {"props"}, true},
      {"pure translation", true, false, true, {{layer, IRect{0, 0, 10, 10}}}, {"bounds"}, false},
      {"selection only", false, false, false, {}, {"selection"}, false},
      {"pixels in rectangles", true, false, false,
       {{layer, IRect{1, 2, 3, 4}}, {layer, IRect{300, 300, 556, 556}}},
       {"rect 2,1,2,2", "rect 300,300,256,256"}, false},
      {"pixels without rectangles", true, false, false, {}, {"structure"}, true},
      {"an empty rectangle", true, false, false, {{layer, IRect{}}}, {"structure"}, true},
  };
  for (const Case& c : cases) {
    auto change = std::make_unique<FlagChange>();
    change->pixels = c.pixels;
    change->props = c.props;
    change->translation = c.translation;
    change->dirty = c.dirty;
    // Log and counter start empty for each case, so both are compared exactly and not as
    // differences.
    canvas_->log.clear();
    notifications_ = 0;
    std::uint64_t structure = model_->structureEpoch();
    std::uint64_t selection = model_->selectionEpoch();
    commit(std::move(change), c.name);
    EXPECT_EQ(canvas_->log, c.expected) << c.name;
    EXPECT_EQ(notifications_, 0) << c.name << ": the callback never runs inside the command";
    platform::drain_main_queue();
    EXPECT_EQ(notifications_, 1) << c.name;
    // The selection epoch rises by exactly one for every kind of step, even those that do not
    // touch the selection.
    EXPECT_EQ(model_->selectionEpoch(), selection + 1) << c.name;
    // Compares two truth values, so a case marked false also fails if the structure epoch rises
    // without need.
    EXPECT_EQ(model_->structureEpoch() > structure, c.structure_epoch) << c.name;
  }
}

TEST_F(DivuzModelTest, a_step_that_resizes_the_canvas_is_a_structure_change) {
  open_rgb(50, 40);
  bind_canvas();
  std::uint64_t global = model_->globalContentEpoch();
  // Changed by hand, as the flag record cannot resize anything. The step itself reports a small
  // rectangle, so the expected "structure" can come only from the model noticing the new size.
  model_->divuzDocument()->width = 60;
  auto change = std::make_unique<FlagChange>();
  change->dirty = {{model_->divuzDocument()->active_layer, IRect{0, 0, 5, 5}}};
  commit(std::move(change));
  EXPECT_EQ(canvas_->log, (std::vector<std::string>{"structure"}));
  EXPECT_GT(model_->globalContentEpoch(), global);
  // The layer's planes were never resized, so the width goes back to match them before the
  // document is used or released.
  model_->divuzDocument()->width = 50;
}

TEST_F(DivuzModelTest, undo_redo_and_the_saved_mark) {
  open_rgb(20, 20);
  EXPECT_FALSE(model_->isDirty()) << "a fresh open is clean";
  EXPECT_FALSE(model_->canUndo());
  EXPECT_FALSE(model_->undo()) << "nothing to undo";
  model_->markClean();
  commit(std::make_unique<FlagChange>(), "Paint");
  EXPECT_TRUE(model_->isDirty());
  EXPECT_TRUE(model_->canUndo());
  EXPECT_EQ(model_->undoLabel(), "Paint");
  EXPECT_EQ(model_->redoLabel(), "");
  EXPECT_TRUE(model_->undo());
  // Clean depends on the place in the history, not on whether a command has run: undoing the one
  // step returns to the marked place.
  EXPECT_FALSE(model_->isDirty()) << "back at the saved state";
  EXPECT_EQ(model_->redoLabel(), "Paint");
  EXPECT_TRUE(model_->redo());
  // The cursor counts applied steps: 0 before "Paint", 1 after it, 0 after undo and 1 again after
  // redo.
  EXPECT_EQ(model_->undoCursor(), 1);
  EXPECT_EQ(model_->historyLabels(), std::vector<std::string>{"Paint"});
  platform::drain_main_queue();
  int before = notifications_;
  EXPECT_TRUE(model_->historyJumpTo(1)) << "the current cursor";
  platform::drain_main_queue();
  EXPECT_EQ(notifications_, before) << "a jump that goes nowhere notifies nobody";
  // With one step in the history the valid targets are 0 and 1, both ends included, so 2 and -1
  // are refused.
  EXPECT_FALSE(model_->historyJumpTo(2));
  EXPECT_FALSE(model_->historyJumpTo(-1));
  EXPECT_TRUE(model_->historyJumpTo(0));
  EXPECT_EQ(model_->undoCursor(), 0);
}

TEST_F(DivuzModelTest, binding_a_second_canvas_unbinds_the_first) {
  open_rgb(10, 10);
  auto first = std::make_shared<RecordingCanvas>();
  auto second = std::make_shared<RecordingCanvas>();
  model_->bindToSkiaView(first);
  EXPECT_EQ(first->divuzDocument(), model_->divuzDocument());
  EXPECT_EQ(first->model.lock(), model_);
  model_->bindToSkiaView(second);
  // The first canvas must lose its pointer at once, since a later change of document is reported
  // to the second canvas alone.
  EXPECT_EQ(first->divuzDocument(), nullptr);
  EXPECT_EQ(second->divuzDocument(), model_->divuzDocument());
  model_->unbindFromSkiaView();
  EXPECT_EQ(second->divuzDocument(), nullptr);
  // Unbinding clears the model reference as well as the document, although the model itself is
  // still alive here.
  EXPECT_EQ(second->model.lock(), nullptr);
}

TEST_F(DivuzModelTest, adopting_a_document_rebinds_the_canvas_and_resets_the_history) {
  open_rgb(10, 10);
  bind_canvas();
  // Gives the old document a step and a dirty state, so the checks after the adoption show that
  // both were really reset.
  commit(std::make_unique<FlagChange>());
  canvas_->log.clear();
  platform::drain_main_queue();
  notifications_ = 0;
  // Kept for comparing addresses. It must not be dereferenced after the next call, which replaces
  // the document.
  DivuzDocument* old = model_->divuzDocument();
  std::string error;
  ASSERT_TRUE(model_->files().newDocumentWithWidth(30, 20, 72, 3, 0, 0, &error));
  EXPECT_NE(model_->divuzDocument(), old);
  EXPECT_EQ(canvas_->divuzDocument(), model_->divuzDocument());
  // The order matters: the canvas lets go of the old document before it gets the new one, and it
  // redraws after that.
  EXPECT_EQ(canvas_->log, (std::vector<std::string>{"unbind", "bind", "structure"}));
  EXPECT_FALSE(model_->canUndo());
  EXPECT_FALSE(model_->isDirty());
  platform::drain_main_queue();
  EXPECT_EQ(notifications_, 2) << "once for the reset, once for the adoption";
}

TEST_F(DivuzModelTest, opening_as_background_flattens_transparency_onto_white) {
  for (Mode mode : {Mode::RGB, Mode::Bitmap}) {
    // The size is given as rows, then columns, so this is one row of three pixels;
    // newDocumentWithWidth takes the width first.
    auto document = DivuzDocument::create(mode, 1, 3, mode != Mode::Bitmap);
    auto& layer = *document->single_pixel_layer();
    // Bitmap is created without alpha, so a plane is added by hand to give both modes the same
    // transparency to flatten.
    if (!layer.alpha) layer.alpha = photodoc::Plane8::allocate(1, 3, 255);
    for (auto& plane : layer.planes) plane.fill(0);
    layer.alpha->row(0)[0] = 0;
    layer.alpha->row(0)[1] = 255;
    layer.alpha->row(0)[2] = 100;
    // Cleared so that the background flag checked below must have been set by the opening itself.
    layer.background = false;
    std::string error;
    ASSERT_TRUE(model_->files().finishOpen(document, true, &error)) << error;
    auto* opened = model_->divuzDocument()->single_pixel_layer();
    ASSERT_NE(opened, nullptr);
    EXPECT_TRUE(opened->background);
    EXPECT_EQ(opened->name, "Background");
    EXPECT_FALSE(opened->alpha.has_value());
    const std::uint8_t* row = opened->planes[0].row(0);
    EXPECT_EQ(row[0], 255) << "alpha 0 gives white";
    EXPECT_EQ(row[1], 0) << "alpha 255 keeps the colour";
    if (mode == Mode::Bitmap) {
      EXPECT_EQ(row[2], 255) << "Bitmap ends with 0 and 255 only";
    } else {
      // Alpha 100 over white leaves a white share of 255 - 100 = 155. The 127 rounds to nearest:
      // (155 * 255 + 127) / 255 gives 155.
      EXPECT_EQ(row[2], (0 * 100 + 155 * 255 + 127) / 255);
    }
  }
}

TEST_F(DivuzModelTest, an_invalid_document_is_refused_and_the_old_one_kept) {
  open_rgb(10, 10);
  DivuzDocument* kept = model_->divuzDocument();
  auto broken = DivuzDocument::create(Mode::RGB, 10, 10, false);
  // Broken after creation, so that the check made on opening has to find it.
  broken->width = 0;
  std::string error;
  EXPECT_FALSE(model_->files().finishOpen(broken, false, &error));
  EXPECT_EQ(error.rfind("decoded document invalid: ", 0), 0u) << error;
  // Some reason must follow the prefix, but its wording is left open.
  EXPECT_GT(error.size(), std::string("decoded document invalid: ").size());
  EXPECT_EQ(model_->divuzDocument(), kept);
}

TEST_F(DivuzModelTest, open_roads_report_their_sentences) {
  std::string error;
  EXPECT_FALSE(model_->files().openImageData("", "x.png", false, &error));
  EXPECT_EQ(error, "no bytes");
  EXPECT_FALSE(model_->files().openImageAtPath("", &error));
  EXPECT_EQ(error, "no path");
  error.clear();
  // The first eight bytes are the PNG signature, so the data looks like a PNG and fails in what
  // follows. The message is checked only for being there.
  EXPECT_FALSE(model_->files().openImageData(std::string("\x89PNG\r\n\x1a\n", 8) + "garbage", "x.png", false, &error));
  EXPECT_FALSE(error.empty());
  EXPECT_FALSE(model_->hasDocument());
}

// A Krita document of several layers opens as its merged image, and the
// note saying so stays with the document for the window to show.
TEST_F(DivuzModelTest, a_file_opened_with_a_note_keeps_it) {
  // Three rows of four RGB pixels, 12 bytes a row and 36 in all. The same PNG serves as the merged
  // image and later as a plain file.
  std::vector<std::uint8_t> rows(4 * 3 * 3, 90), png;
  ASSERT_TRUE(photodoc::encode_png(rows.data(), 3, 4, 3, 12, {}, &png));
  const std::string maindoc =
      "<DOC><IMAGE x-res=\"72\"><layers><layer name=\"A\"/><layer name=\"B\"/></layers></IMAGE></DOC>";
  photodoc::ZipWriter zip;
  const std::string mime(photodoc::kKraMimetype);
  // The mimetype entry goes first and uncompressed, as is the custom for Krita files, so that the
  // type can be read without unpacking anything.
  ASSERT_TRUE(zip.add_stored("mimetype", reinterpret_cast<const std::uint8_t*>(mime.data()), mime.size()));
  ASSERT_TRUE(zip.add_deflated("maindoc.xml", reinterpret_cast<const std::uint8_t*>(maindoc.data()), maindoc.size()));
  ASSERT_TRUE(zip.add_deflated("mergedimage.png", png.data(), png.size()));
  std::vector<std::uint8_t> kra;
  ASSERT_TRUE(zip.finish(&kra));
  const std::string note = "Krita layers are not read: the 2 layers open flattened, as the document's merged image";
  std::string error;
  ASSERT_TRUE(model_->files().openImageData(std::string(kra.begin(), kra.end()), "a.kra", false, &error)) << error;
  EXPECT_EQ(model_->files().openNote(), note);
  ASSERT_TRUE(model_->files().openImageData(std::string(png.begin(), png.end()), "a.png", false, &error)) << error;
  EXPECT_TRUE(model_->files().openNote().empty()) << "the note belongs to the document it came with";
  korvi::testing::TempDir dir;
  const std::filesystem::path path = dir / "a.kra";
  ASSERT_TRUE(platform::write_file_atomically(path, std::string(kra.begin(), kra.end())));
  // The PNG before it has cleared the note, so finding it again shows that opening by path sets
  // the note too, and not just opening from bytes.
  ASSERT_TRUE(model_->files().openImageAtPath(path.string(), &error)) << error;
  EXPECT_EQ(model_->files().openNote(), note);
}

// An 8-bit GIMP file of one opaque 1 x 1 layer in GIMP's own Multiply,
// which GIMP blends in linear light.
std::string gimp_multiply_file() {
  // The length 14 takes in the zero byte after the 13 characters; without it the following fields
  // would all sit one byte too early.
  std::string xcf("gimp xcf v011", 14);
  // Writes the highest byte first, as XCF stores its numbers: put(150, 4) appends 00 00 00 96.
  const auto put = [&](std::uint64_t v, int bytes) {
    for (int k = bytes - 1; k >= 0; --k) xcf.push_back(static_cast<char>(v >> (8 * k)));
  };
  put(1, 4), put(1, 4), put(0, 4), put(150, 4);  // 1 x 1, RGB, 8-bit perceptual
  put(0, 8);                                     // no image properties
  // The place of the layer pointer is noted because the layer's offset is not known yet; the loop
  // at the end fills it in.
  const std::size_t layers = xcf.size();
  put(0, 8), put(0, 8), put(0, 8);  // the layer, the end of the layers and of the channels
  // The layer starts at 14 + 16 + 8 + 24 = 62.
  const std::size_t layer = xcf.size();
  put(1, 4), put(1, 4), put(1, 4), put(2, 4);
  // The name's length was written as 2 because it counts the closing zero byte, so both bytes are
  // appended.
  xcf += std::string("M", 2);
  put(7, 4), put(4, 4), put(30, 4), put(0, 8);  // mode Multiply
  // The pointer is worked out before it is appended, so 16 skips its own 8 bytes and the 8 after
  // it. Here the size is 100 and the hierarchy starts at 116. The next two lines point past
  // themselves in the same way, so fields cannot be put in between without changing the 16.
  put(xcf.size() + 16, 8), put(0, 8);           // the hierarchy follows; no mask
  put(1, 4), put(1, 4), put(4, 4), put(xcf.size() + 16, 8), put(0, 8);
  put(1, 4), put(1, 4), put(xcf.size() + 16, 8), put(0, 8);  // the level, its one tile
  xcf += std::string("\x80\x40\x20\xff", 4);
  // Overwrites the eight zero bytes with the layer's offset, lowest byte last, in the same order
  // as `put`: for 62 the last byte becomes 3E and the rest stay 0.
  for (int k = 0; k < 8; ++k) xcf[layers + 7 - k] = static_cast<char>(layer >> (8 * k));
  return xcf;
}

TEST_F(DivuzModelTest, a_readers_note_comes_with_its_document_and_goes_with_the_next) {
  std::string error;
  ASSERT_TRUE(model_->files().openImageData(gimp_multiply_file(), "m.xcf", false, &error)) << error;
  EXPECT_EQ(model_->layerCount(), 1);
  // A mode drawn otherwise is told as what was done; nothing was left out.
  EXPECT_TRUE(model_->files().openNote().empty()) << model_->files().openNote();
  EXPECT_EQ(model_->files().openRemark(),
            "GIMP mixes layer \"M\" with what lies beneath in linear light, Korvi in sRGB, so it looks different.");
  EXPECT_TRUE(model_->divuzDocument()->open_remark.empty()) << "the road takes the remark";
  // This document carries no remark and goes straight to finishOpen, which is enough to clear the
  // remark of the one before.
  auto plain = DivuzDocument::create(Mode::RGB, 2, 2, false);
  ASSERT_TRUE(model_->files().finishOpen(plain, false, &error)) << error;
  EXPECT_TRUE(model_->files().openRemark().empty());
}

TEST_F(DivuzModelTest, new_document_checks_its_limits_and_fills_the_background) {
  struct Limit {
    std::int64_t width, height;
    const char* sentence;
  };
  // Each of the first two rows is one past its limit while the other side is valid, so the
  // sentence can come from one check only.
  const Limit limits[] = {
      {30721, 100, "Width cannot exceed 30720 pixels."},
      {100, 32768, "Height cannot exceed 32767 pixels."},
      {0, 10, "Width and height must be at least 1 pixel."},
  };
  for (const Limit& l : limits) {
    std::string error;
    EXPECT_FALSE(model_->files().newDocumentWithWidth(l.width, l.height, 72, 3, 0, 0, &error));
    EXPECT_EQ(error, l.sentence);
  }
  std::string error;
  ASSERT_TRUE(model_->files().newDocumentWithWidth(4, 4, 0, 5, 1, 0x204080, &error));
  auto* background = model_->divuzDocument()->background_layer();
  // For 0x204080 this is (9568 + 37568 + 14592 + 500) / 1000 = 62, the 500 rounding to nearest.
  // The luma alone is carried over; the other two planes get 128 whatever the hue.
  std::uint8_t luma = static_cast<std::uint8_t>((299 * 0x20 + 587 * 0x40 + 114 * 0x80 + 500) / 1000);
  EXPECT_EQ(background->planes[0].row(0)[0], luma);
  EXPECT_EQ(background->planes[1].row(0)[0], 128);
  EXPECT_EQ(background->planes[2].row(0)[0], 128);
  EXPECT_DOUBLE_EQ(model_->dpi(), 72) << "a resolution of 0 becomes 72";

  ASSERT_TRUE(model_->files().newDocumentWithWidth(4, 4, 72, 9, 0, 0, &error));
  EXPECT_EQ(model_->mode(), 3) << "an unknown mode makes RGB";

  // Mode 2 stores indexes into a colour table, so the fill cannot be compared with the colour
  // itself.
  ASSERT_TRUE(model_->files().newDocumentWithWidth(4, 4, 72, 2, 1, 0xFF0000, &error));
  const photodoc::ColorTable& table = model_->divuzDocument()->color_table;
  std::uint8_t index = model_->divuzDocument()->background_layer()->planes[0].row(0)[0];
  auto distance = [&](int i) {
    // The target is 255, 0, 0, so green and blue are their own differences.
    int dr = table.r[i] - 255, dg = table.g[i], db = table.b[i];
    return dr * dr + dg * dg + db * db;
  };
  // Pure red need not be in the table; the chosen entry must just have no nearer rival, and a tie
  // is accepted.
  for (int i = 0; i < 256; ++i) EXPECT_LE(distance(index), distance(i));
}

}  // namespace

TEST_F(DivuzModelTest, a_profile_preview_shows_other_profiles_and_puts_the_documents_own_back) {
  model_->modes().beginICCProfilePreview({1, 2, 3});
  EXPECT_FALSE(model_->modes().iccProfilePreviewArmed()) << "nothing without a document";
  open_rgb(8, 8);
  bind_canvas();
  DivuzDocument& doc = *model_->divuzDocument();
  // Set directly on the document, to have a profile and a name that the preview must put back.
  doc.icc_profile = {7, 7};
  doc.icc_name = "Own";
  model_->modes().endICCProfilePreview();
  EXPECT_EQ(doc.icc_profile, (std::vector<std::uint8_t>{7, 7})) << "an end without a begin changes nothing";
  EXPECT_TRUE(canvas_->log.empty());

  const std::int64_t cursor = model_->undoCursor();
  model_->modes().beginICCProfilePreview({1, 2, 3});
  // A second begin while one is running must not save the previewed {1, 2, 3} as the document's
  // own profile, or the end would restore the wrong one.
  model_->modes().beginICCProfilePreview({});
  EXPECT_TRUE(model_->modes().iccProfilePreviewArmed());
  EXPECT_TRUE(doc.icc_profile.empty()) << "the latest previewed profile shows";
  EXPECT_EQ(doc.icc_name, "");
  model_->modes().endICCProfilePreview();
  EXPECT_FALSE(model_->modes().iccProfilePreviewArmed());
  EXPECT_EQ(doc.icc_profile, (std::vector<std::uint8_t>{7, 7}));
  EXPECT_EQ(doc.icc_name, "Own");
  EXPECT_EQ(model_->undoCursor(), cursor) << "no history step";
  // Two begins and one end, each a light refresh. The early end without a begin added nothing.
  EXPECT_EQ(canvas_->log, (std::vector<std::string>{"selection", "selection", "selection"}));

  model_->modes().beginICCProfilePreview({1});
  std::string error;
  // This replaces the document that `doc` refers to, so `doc` must not be used from here on.
  ASSERT_TRUE(model_->files().newDocumentWithWidth(4, 4, 72, 3, 0, 0, &error)) << error;
  EXPECT_FALSE(model_->modes().iccProfilePreviewArmed()) << "a new document ends the preview";
}

}  // namespace skiabridge
