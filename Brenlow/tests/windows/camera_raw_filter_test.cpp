// Filter ▸ Camera Raw… and the layer's Camera Raw effect driven through the
// document window's command headless: the source file in its private
// temporary folder and when it goes, refusals before the window opens, a
// develop of another size refused with the window kept, the one history
// step of each form, and the develop settings the effect keeps and brings
// back. Also the develop settings dictionary of the window's controls.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <QCoreApplication>
#include <QKeyEvent>
#include <QPointer>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <regex>
#include <string>
#include <vector>

#include "Brenlow/doc-manager/WexoDocManager.h"
#include "Brenlow/camera-raw/HeskDevelopControls.h"
#include "Brenlow/camera-raw/HeskZoriVedEditView.h"
#include "Brenlow/camera-raw/WexoCameraRawWindowController.h"
#include "Brenlow/doc-manager/WexoCameraRawFilterCommand.h"
#include "Brenlow/tests/qt_test_app.h"
#include "SkiaBridge/WexoDivuzModel.h"
#include "SkiaBridge/raster-facade/file_road.h"
#include "SkiaBridge/raster-facade/camera_raw_filter.h"
#include "platform/main_queue.h"
#include "raster-engine/document/divuz_document.h"
#include "raster-engine/document/pixel_layer.h"
#include "testing/temp_dir.h"
#include "Brenlow/doc-manager/WexoWindowRoads.h"

namespace brenlow {
namespace {

using namespace std::chrono_literals;

// Nine rows by sixteen columns keep sample() inside a byte for the first three planes: the last
// value of plane 2 is 40 + 8*12 + 15*5 + 2*20 = 251.
constexpr int kWidth = 16, kHeight = 9;

// Gives each plane, row and column its own offset, so shifted rows or swapped planes change the
// values. A fourth plane would wrap (271 becomes 15), which does no harm, as filling and checking
// use the same formula.
std::uint8_t sample(std::size_t k, int r, int c) { return std::uint8_t(40 + r * 12 + c * 5 + int(k) * 20); }

// 16-bit RGBA rows of one grey, as the window hands a develop over.
HeskDevelopedPixels grey_develop(int width, int height) {
  // Four 16-bit channels make 8 bytes a pixel, so a 16 x 9 develop has rows of 128 bytes and 1152
  // bytes in all. Filling by bytes gives every channel, alpha too, 0x8080, which reads the same in
  // either byte order and is 128 * 257, the 16-bit form of 128.
  HeskDevelopedPixels p;
  p.width = width;
  p.height = height;
  p.rowBytes = width * 8;
  p.pixels = std::make_shared<std::vector<std::uint8_t>>(std::size_t(p.rowBytes) * std::size_t(height), 0x80);
  return p;
}

// A test first calls make_document, then open, then confirm_with or the window's own cancel, and
// then runs events until window_ turns null. The develop itself is never computed: open keeps the
// completion callback in finish_, and confirm_with calls it with pixels the test made.
class CameraRawFilterCommand : public ::testing::Test {
 protected:
  void SetUp() override {
    ensure_qt_test_application();
    // Empties the queue before this test installs its alert hook and manager, so that work queued
    // earlier doesn't mix with them.
    platform::drain_main_queue();
    // The value is copied into a string because setenv may invalidate the pointer getenv returned.
    // The flag tells a variable that was unset from one that was empty, which TearDown has to
    // restore differently.
    const char* before = std::getenv("TMPDIR");
    if (before) tmpdirBefore_ = before;
    hadTmpdir_ = before != nullptr;
    ::setenv("TMPDIR", temp_.path().c_str(), 1);
    // The hook is static and captures this fixture, so TearDown must clear it before the fixture
    // goes. Messages collect in alerts_ instead of reaching the screen.
    WexoCameraRawFilterCommand::present_alert = [this](const std::string& message) { alerts_.push_back(message); };
    manager_ = std::make_shared<WexoDocManager>();
    // The view gets default-constructed settings, so the results don't depend on settings kept
    // outside the test.
    manager_->view().set_settings_source([] { return utilities::CRSettings{}; });
  }
  void TearDown() override {
    // A test may end with its window still open, as the settings test does. The window is
    // cancelled and given up to five seconds to go while the manager and the alert hook still
    // exist; only then are those taken down.
    if (window_) window_->cancelDevelop();
    run_events_until([&] { return !window_; }, 5s);
    WexoCameraRawFilterCommand::present_alert = nullptr;
    manager_.reset();
    platform::drain_main_queue();
    if (hadTmpdir_) ::setenv("TMPDIR", tmpdirBefore_.c_str(), 1);
    else ::unsetenv("TMPDIR");
  }

  // Makes the document in the given mode and writes the sample pattern straight into the active
  // layer's planes, with no history step of its own. A failed ASSERT here returns from this helper
  // only, not from the calling test.
  void make_document(int mode) {
    std::string error;
    ASSERT_TRUE(manager_->raster().ensure_divuz_model().files().newDocumentWithWidth(kWidth, kHeight, 72, mode, 0,
                                                                                     0xFFFFFF, &error))
        << error;
    auto* layer = static_cast<photodoc::PixelLayer*>(model().activeLayer());
    for (std::size_t k = 0; k < layer->planes.size(); ++k)
      for (int r = 0; r < kHeight; ++r)
        for (int c = 0; c < kWidth; ++c) layer->planes[k].row(r)[c] = sample(k, r, c);
  }
  // Dereferences the model that make_document creates, so make_document has to run first;
  // command() has no such dereference.
  skiabridge::RasterSession& model() { return *manager_->raster().divuz_model(); }
  WexoCameraRawFilterCommand& command() { return manager_->roads().camera_raw_filter(); }
  // Compares every plane with the pattern make_document wrote, stopping at the first value that
  // differs.
  bool layer_untouched() {
    const auto* layer = static_cast<const photodoc::PixelLayer*>(model().activeLayer());
    for (std::size_t k = 0; k < layer->planes.size(); ++k)
      for (int r = 0; r < kHeight; ++r)
        for (int c = 0; c < kWidth; ++c)
          if (layer->planes[k].row(r)[c] != sample(k, r, c)) return false;
    return true;
  }
  // What the runs left in the temporary folder, one name a line (the
  // document's own undo store lives there too).
  std::string left_in_temp() const {
    std::string out;
    // The walk is recursive and matches against the path relative to the temporary folder, so a
    // hit in a folder's name counts as well as one in a file's. An empty string means nothing was
    // left.
    for (const auto& entry : std::filesystem::recursive_directory_iterator(temp_.path())) {
      const std::string name = entry.path().lexically_relative(temp_.path()).string();
      if (name.find("camera-raw") != std::string::npos || name.find("CameraRaw") != std::string::npos)
        out += name + "\n";
    }
    return out;
  }
  // Opens the window of one form with a develop the test finishes by hand.
  void open(bool asEffect) {
    // window_ is a QPointer, so it turns null by itself once the window is deleted; that is what
    // the tests wait for after a cancel or an accepted develop.
    window_ = command().run(asEffect);
    ASSERT_TRUE(window_);
    // Replaces the real develop with one that only stores its completion callback. The progress
    // callback is ignored, and nothing finishes until confirm_with calls finish_.
    window_->setDeveloper([this](std::function<void(float)>, std::function<void(HeskDevelopedPixels)> done) {
      finish_ = std::move(done);
    });
  }
  void confirm_with(HeskDevelopedPixels developed) {
    // Cleared first so that the ASSERT below proves this confirm asked for a develop, and not an
    // earlier one on the same window.
    finish_ = nullptr;
    window_->confirmDevelop();
    ASSERT_TRUE(finish_);
    // Called directly, so a refusal's alert can be checked as soon as confirm_with returns; the
    // closing of the window still needs events to run.
    finish_(std::move(developed));
  }

  // Declared first and therefore destroyed last, after the manager and the window pointer.
  korvi::testing::TempDir temp_;
  std::string tmpdirBefore_;
  bool hadTmpdir_ = false;
  std::vector<std::string> alerts_;
  std::shared_ptr<WexoDocManager> manager_;
  QPointer<WexoCameraRawWindowController> window_;
  std::function<void(HeskDevelopedPixels)> finish_;
};

TEST_F(CameraRawFilterCommand, lab_and_cmyk_documents_are_refused_before_a_window_or_a_file) {
  for (const int mode : {5, 4}) {
    SCOPED_TRACE(mode);
    alerts_.clear();
    make_document(mode);
    const std::int64_t before = model().undoCursor();
    // Alerts add up over the two forms and are cleared for each mode, hence one after the filter
    // and two after the effect.
    for (const bool asEffect : {false, true}) {
      EXPECT_EQ(command().run(asEffect), nullptr);
      ASSERT_EQ(alerts_.size(), asEffect ? 2u : 1u);
      EXPECT_NE(alerts_.back().find("RGB and Grayscale"), std::string::npos) << alerts_.back();
    }
    // The refusal doesn't rely on the menu: run() was called above although canRun() is false, and
    // it refused by itself.
    EXPECT_FALSE(command().canRun()) << "the menu row stays off";
    EXPECT_EQ(left_in_temp(), "");
    EXPECT_TRUE(command().sourceFile().empty());
    EXPECT_EQ(model().undoCursor(), before);
  }
}

TEST_F(CameraRawFilterCommand, the_source_lives_in_a_private_folder_under_a_new_name_and_cancel_deletes_it) {
  make_document(3);
  ASSERT_TRUE(command().canRun());
  const std::int64_t before = model().undoCursor();
  std::vector<std::string> names;
  // The plain form runs twice, with the effect between them. Its two names share a prefix, so the
  // comparison of names[0] and names[2] at the end rests on the generated part alone.
  for (const bool asEffect : {false, true, false}) {
    SCOPED_TRACE(asEffect);
    open(asEffect);
    const std::filesystem::path source = command().sourceFile();
    ASSERT_TRUE(std::filesystem::is_regular_file(source));
    EXPECT_EQ(window_->windowTitle().toStdString(), "Camera Raw — " + model().activeLayerName());
    const std::string name = source.filename().string();
    // The prefix tells the two forms apart, and the rest is an identifier of 8-4-4-4-12 uppercase
    // hex digits. regex_match needs the whole name to fit, so nothing may follow .tif.
    const std::regex shape(std::string(asEffect ? "BrenlowCameraRawFX-" : "BrenlowCameraRaw-") +
                           "[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}\\.tif");
    EXPECT_TRUE(std::regex_match(name, shape)) << name;
    names.push_back(name);
    struct stat folder {};
    ASSERT_EQ(::stat(source.parent_path().c_str(), &folder), 0);
    // The mask drops the file-type bits that st_mode also holds. What remains must give the owner
    // full access and nobody else any.
    EXPECT_EQ(folder.st_mode & 0777, 0700u);
    EXPECT_EQ(source.parent_path().parent_path(), temp_.path());

    window_->cancelDevelop();
    // The file is checked only once the window is gone, since closing finishes in the event loop.
    ASSERT_TRUE(run_events_until([&] { return !window_; }, 5s));
    EXPECT_FALSE(std::filesystem::exists(source));
    EXPECT_EQ(left_in_temp(), "") << "the private folder goes with the file";
    EXPECT_TRUE(command().sourceFile().empty());
  }
  EXPECT_NE(names[0], names[2]) << "two runs never share a file";
  EXPECT_TRUE(layer_untouched());
  EXPECT_EQ(model().undoCursor(), before);
  EXPECT_TRUE(alerts_.empty());
}

TEST_F(CameraRawFilterCommand, ok_with_the_develop_at_rest_closes_the_window_with_no_step) {
  make_document(3);
  // Creating the document may leave it dirty, so it is marked clean here; the isDirty check at the
  // end then speaks only of the confirm.
  model().markClean();
  const std::int64_t before = model().undoCursor();
  open(false);
  // The layer's own values, as a develop with every control at rest gives them.
  HeskDevelopedPixels same = grey_develop(kWidth, kHeight);
  for (int r = 0; r < kHeight; ++r)
    for (int c = 0; c < kWidth; ++c)
      for (std::size_t k = 0; k < 3; ++k) {
        // Multiplying by 257 repeats the byte in both halves: 40 becomes 10280, which is 0x2828.
        // It is the exact 16-bit form of the 8-bit value, so converting back gives the layer's own
        // number.
        const std::uint16_t v = std::uint16_t(sample(k, r, c) * 257);
        // Row, then 8 bytes a pixel, then 2 bytes a channel: row 1, column 2, channel 1 lies at
        // 128 + 16 + 2 = 146. Only the three colour channels are written; alpha keeps 0x8080 from
        // grey_develop.
        std::uint8_t* at = same.pixels->data() + std::size_t(r * same.rowBytes + c * 8) + k * 2;
        at[0] = std::uint8_t(v);
        at[1] = std::uint8_t(v >> 8);
      }
  confirm_with(same);
  ASSERT_TRUE(run_events_until([&] { return !window_; }, 5s));
  EXPECT_TRUE(alerts_.empty());
  EXPECT_TRUE(layer_untouched());
  EXPECT_EQ(model().undoCursor(), before);
  EXPECT_FALSE(model().isDirty());
  EXPECT_TRUE(command().sourceFile().empty());
}

TEST_F(CameraRawFilterCommand, a_develop_of_another_size_is_refused_with_the_window_kept_and_the_right_one_lands) {
  make_document(3);
  const std::int64_t before = model().undoCursor();
  open(false);
  const std::filesystem::path source = command().sourceFile();

  // Twelve columns against the document's sixteen, as a crop in the window would give.
  confirm_with(grey_develop(kWidth - 4, kHeight));
  ASSERT_EQ(alerts_.size(), 1u);
  EXPECT_FALSE(alerts_[0].empty());
  EXPECT_TRUE(window_ && window_->isVisible()) << "the user may reset the crop and confirm again";
  // Not settled means the window takes another confirm, which the second half of the test depends
  // on.
  EXPECT_FALSE(window_->developSettled());
  EXPECT_TRUE(std::filesystem::exists(source)) << "the window still develops from it";
  EXPECT_TRUE(layer_untouched());
  EXPECT_EQ(model().undoCursor(), before);

  confirm_with(grey_develop(kWidth, kHeight));
  ASSERT_TRUE(run_events_until([&] { return !window_; }, 5s));
  // Still the one alert from the refusal: the accepted develop adds none.
  EXPECT_EQ(alerts_.size(), 1u);
  // Exactly one step for both confirms together, so the refused one left nothing in the history.
  EXPECT_EQ(model().undoCursor(), before + 1);
  EXPECT_EQ(model().undoLabel(), "Camera Raw");
  EXPECT_FALSE(layer_untouched());
  EXPECT_FALSE(std::filesystem::exists(source));
  EXPECT_EQ(left_in_temp(), "");
}

TEST_F(CameraRawFilterCommand, the_effect_keeps_the_develop_settings_and_a_second_run_loads_them) {
  make_document(3);
  const std::int64_t before = model().undoCursor();
  open(true);
  // Kept to show later that the second window doesn't simply start from the defaults.
  const std::map<std::string, double> fresh = window_->developSettings();
  // 0.75 is exact in both float and double, so the stored value can be compared for equality
  // below.
  window_->editView()->controls().applyControl(kHeskFirstSliderCode, 0.75f, false);  // Exposure
  // This switch is the one read back below as cr.print.
  window_->editView()->controls().applyControl(109, 0, true);
  confirm_with(grey_develop(kWidth, kHeight));
  ASSERT_TRUE(run_events_until([&] { return !window_; }, 5s));
  EXPECT_TRUE(alerts_.empty());
  EXPECT_EQ(model().undoCursor(), before + 1);
  EXPECT_EQ(model().undoLabel(), "Camera Raw Filter");
  EXPECT_TRUE(layer_untouched()) << "the effect leaves the layer's own pixels alone";
  const std::optional<std::map<std::string, double>> stored =
      model().cameraRawFilter().activeLayerCameraRawEffectSettings();
  ASSERT_TRUE(stored);
  EXPECT_EQ(stored->at("cr.adj.0"), 0.75);
  EXPECT_EQ(stored->at("cr.print"), 1);

  // The first window is gone by now, so this is a new window whose settings can only come from the
  // layer's effect. TearDown cancels it.
  open(true);
  EXPECT_EQ(window_->developSettings(), *stored) << "the re-edit starts from the stored develop";
  EXPECT_NE(window_->developSettings(), fresh);
  EXPECT_EQ(window_->editView()->controls().state().adjust[0], 0.75f);
  // If loading counted as an edit, the first Ctrl+Z in a reopened window would throw away the
  // stored develop.
  EXPECT_FALSE(window_->editView()->controls().canUndo()) << "loading the develop is no edit";
}

TEST_F(CameraRawFilterCommand, a_re_edited_effect_keeps_its_lookup_table) {
  // A table in a folder deep enough that its path is past 256 bytes.
  std::filesystem::path folder = temp_.path();
  // Six folder names of 48 letters, each with its separator, add 6 * 49 = 294 characters, enough
  // to pass 256 whatever the temporary folder's own length.
  for (int i = 0; i < 6; ++i) folder /= std::string(48, char('a' + i));
  std::filesystem::create_directories(folder);
  const std::filesystem::path cube = folder / "warm.cube";
  {
    // The enclosing block closes the stream, so the whole table is on disk before setLUT reads it.
    std::ofstream out(cube);
    out << "LUT_3D_SIZE 2\n";
    // A table of size 2 has 2 * 2 * 2 = 8 entries, with the first channel changing fastest. The
    // third output is halved, so the table isn't an identity: entry 5 is written as 1 0 0.5.
    for (int i = 0; i < 8; ++i) out << (i & 1) << ' ' << ((i >> 1) & 1) << ' ' << ((i >> 2) & 1) * 0.5 << '\n';
  }
  ASSERT_GT(cube.string().size(), 256u);
  make_document(3);
  open(true);
  // This reference belongs to the window's view and dies with the window, which is why the state
  // is copied into chosen before the confirm.
  HeskDevelopControls& first = window_->editView()->controls();
  first.setLUT(cube.string(), "Warm Look", cube.string());
  ASSERT_EQ(first.state().lutResolvedPath, cube.string());
  first.toggleLUTEnabled();
  // Two steps take the domain from 0 to 2, a value that a re-edit falling back to the default
  // couldn't show.
  first.stepLUTDomain(false);
  first.stepLUTDomain(false);
  const HeskDevelopState chosen = first.state();
  confirm_with(grey_develop(kWidth, kHeight));
  ASSERT_TRUE(run_events_until([&] { return !window_; }, 5s));
  const std::optional<std::map<std::string, double>> stored =
      model().cameraRawFilter().activeLayerCameraRawEffectSettings();
  ASSERT_TRUE(stored);

  open(true);
  const HeskDevelopState& again = window_->editView()->controls().state();
  EXPECT_EQ(again.lutPath, cube.string());
  EXPECT_EQ(again.lutName, "Warm Look");
  EXPECT_EQ(again.lutResolvedPath, cube.string()) << "the table loads again";
  EXPECT_FALSE(again.lutEnabled);
  EXPECT_EQ(again.lutDomain, 2);
  // Compares the whole state, so a field lost in the stored settings fails here even if the checks
  // above don't name it.
  EXPECT_EQ(again, chosen);
  window_->cancelDevelop();
  ASSERT_TRUE(run_events_until([&] { return !window_; }, 5s));

  // A table gone since keeps its name and path but takes no part; a record
  // written before tables leaves the view's table alone.
  std::filesystem::remove(cube);
  // Bare controls without a window are enough here, as the stored settings carry the table's name
  // and path themselves.
  HeskDevelopControls gone;
  gone.applySettings(*stored);
  EXPECT_EQ(gone.state().lutName, "Warm Look");
  EXPECT_EQ(gone.state().lutPath, cube.string());
  EXPECT_TRUE(gone.state().lutResolvedPath.empty());
  std::map<std::string, double> older = *stored;
  // rfind with position 0 matches only at the start of the key, so this drops the cr.lut keys and
  // keeps the others. erase returns the next iterator, which keeps the loop valid after a removal.
  for (auto it = older.begin(); it != older.end();)
    it = it->first.rfind("cr.lut", 0) == 0 ? older.erase(it) : std::next(it);
  HeskDevelopControls kept;
  kept.setLUT("/somewhere/else.cube", "Else", "");
  kept.applySettings(older);
  EXPECT_EQ(kept.state().lutName, "Else");
  EXPECT_EQ(kept.state().lutPath, "/somewhere/else.cube");
  EXPECT_TRUE(kept.state().lutEnabled);
  EXPECT_EQ(kept.state().lutDomain, 0);
  EXPECT_FLOAT_EQ(kept.state().adjust[0], chosen.adjust[0]);
}

// sendEvent delivers the key straight to the target and returns once it is handled, so no keyboard
// focus is needed and the event can live on the stack.
void press(QWidget* target, int key, Qt::KeyboardModifiers mods = Qt::NoModifier) {
  QKeyEvent event(QEvent::KeyPress, key, mods);
  QCoreApplication::sendEvent(target, &event);
}

TEST_F(CameraRawFilterCommand, ctrl_z_steps_the_develop_and_escape_asks_before_a_changed_develop_is_lost) {
  make_document(3);
  int asked = 0;
  bool discard = false;
  // The static hook refers to this test's locals, so it has to be cleared before the test returns.
  // Changing discard later changes the answer without a new hook.
  WexoCameraRawWindowController::confirm_discard = [&](QWidget*) {
    ++asked;
    return discard;
  };
  open(false);
  HeskZoriVedEditView* view = window_->editView();
  HeskDevelopControls& controls = view->controls();
  // Of these two calls only the reset leaves an undo step: the first Ctrl+Z brings 1.5 back and
  // the second stays there.
  controls.applyControl(kHeskFirstSliderCode, 1.5f, false);
  controls.resetControl(kHeskFirstSliderCode);
  ASSERT_EQ(controls.state().adjust[0], 0);

  struct Key {
    Qt::KeyboardModifiers mods;
    float exposure;
  };
  // The rows run in order on the same controls, each starting from the exposure the row before it
  // left.
  const Key keys[] = {
      {Qt::ControlModifier, 1.5f},                       // undo
      {Qt::ControlModifier, 1.5f},                       // nothing more to undo
      {Qt::ControlModifier | Qt::ShiftModifier, 0},      // redo
      {Qt::ControlModifier | Qt::AltModifier, 0},        // not ours
      {Qt::NoModifier, 0},                               // a bare Z edits nothing
  };
  for (const Key& k : keys) {
    press(view, Qt::Key_Z, k.mods);
    EXPECT_EQ(controls.state().adjust[0], k.exposure) << int(k.mods);
  }
  // After the table the exposure is back at 0. This undo makes it 1.5 again, so the Escape below
  // has a change to ask about.
  press(view, Qt::Key_Z, Qt::ControlModifier);
  ASSERT_FALSE(controls.atRest());

  const std::filesystem::path source = command().sourceFile();
  press(view, Qt::Key_Escape);
  EXPECT_EQ(asked, 1);
  // Lets any queued close run first, so that finding the window open isn't just a matter of
  // checking too early.
  platform::drain_main_queue();
  EXPECT_TRUE(window_ && window_->isVisible()) << "kept: the user said no";
  EXPECT_TRUE(std::filesystem::exists(source));

  discard = true;
  press(view, Qt::Key_Escape);
  EXPECT_EQ(asked, 2);
  ASSERT_TRUE(run_events_until([&] { return !window_; }, 5s));
  EXPECT_FALSE(std::filesystem::exists(source)) << "a discard is a cancel";
  EXPECT_TRUE(layer_untouched());

  open(false);
  // A new window with its develop at rest: Escape closes it directly, and the count of questions
  // stays at 2.
  press(window_->editView(), Qt::Key_Escape);
  EXPECT_EQ(asked, 2) << "nothing to lose, nothing asked";
  EXPECT_TRUE(run_events_until([&] { return !window_; }, 5s));
  WexoCameraRawWindowController::confirm_discard = nullptr;
}

TEST(DevelopSettings, a_fresh_dictionary_holds_every_key_and_reads_back_unchanged) {
  HeskDevelopControls controls;
  const std::map<std::string, double> fresh = controls.settings();
  EXPECT_EQ(fresh.at("cr.v"), 1);
  // The count goes with the list, so a reader knows how many numbered items to take and which
  // sliders a shorter list leaves alone.
  ASSERT_EQ(fresh.at("cr.adj.n"), 25);
  // The sliders' defaults: Radius 1, Detail 25, the lens strengths 100,
  // the vignette's midpoint and feather 50.
  const float rest[25] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 25, 0, 100, 100, 100, 0, 50, 0, 50, 0, 0};
  for (int i = 0; i < 25; ++i) EXPECT_EQ(fresh.at("cr.adj." + std::to_string(i)), rest[i]) << i;
  EXPECT_EQ(fresh.count("cr.adj.25"), 0u);
  // Four numbers are two x, y points, the straight curve from 0, 0 to 1, 1.
  EXPECT_EQ(fresh.at("cr.tc.n"), 4);
  // Neutral wheels: offsets and luma 0, saturation 1, the three ranges.
  const float neutral[19] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 0.12f, 0.22f, 0.22f};
  ASSERT_EQ(fresh.at("cr.cw.n"), 19);
  // 0.12f widened to double isn't the same number as 0.12, so equality holds only because the
  // dictionary carries the float's own value. The order is twelve offsets and lumas, four
  // saturations, then three ranges.
  for (int i = 0; i < 19; ++i) EXPECT_EQ(fresh.at("cr.cw." + std::to_string(i)), neutral[i]) << i;
  EXPECT_EQ(fresh.at("cr.hsl.n"), 0);
  EXPECT_EQ(fresh.at("cr.wheels"), 1);
  EXPECT_EQ(fresh.at("cr.hslOn"), 1);
  EXPECT_EQ(fresh.at("cr.ph"), 1);
  EXPECT_EQ(fresh.at("cr.pc"), 1);
  EXPECT_EQ(fresh.at("cr.denoise"), 0);

  HeskDevelopControls edited;
  // Slider codes run on from the first one, so this sets adjust[3].
  edited.applyControl(kHeskFirstSliderCode + 3, 40, false);
  edited.applyControl(108, 0, false);
  edited.applyControl(111, 0, true);
  edited.setToneCurve({0, 0.1f, 0.5f, 0.6f, 1, 0.9f});
  // The values lie inside the limits for wheels, so clamping on reading changes none of them and
  // the copy can match exactly.
  edited.setColorWheelsValues({0.5f, 0, 0, -0.25f, 0, 0.3f, 0, 0, 0.5f, 0, 0, 0, 1, 1.5f, 1, 2, 0.3f, 0.2f, 0.1f});
  // Hue: two points; saturation by hue: none; luminance by hue: three.
  edited.setHSLCurvePoints({2, 0, 0.6f, 1, 0.6f, 0, 3, 0, 0.5f, 0.5f, 0.7f, 1, 0.5f});
  // A dictionary with only these two keys turns the switches off and leaves the edits above as
  // they are.
  edited.applySettings({{"cr.wheels", 0}, {"cr.hslOn", 0}});
  HeskDevelopControls copy;
  copy.applySettings(edited.settings());
  // Every float passes through a double and back without loss, so the states compare equal without
  // a tolerance.
  EXPECT_EQ(copy.state(), edited.state());
  EXPECT_EQ(copy.settings(), edited.settings());
}

TEST(DevelopSettings, odd_dictionaries_read_within_the_rules) {
  struct Case {
    const char* what;
    std::map<std::string, double> in;
    // Here rest is the state just before the dictionary was applied, with the test's own curves in
    // it, not the state of fresh controls.
    std::function<void(const HeskDevelopState&, const HeskDevelopState& rest)> check;
  };
  const Case cases[] = {
      {"an empty dictionary changes nothing", {}, [](const HeskDevelopState& s, const HeskDevelopState& rest) {
         EXPECT_EQ(s, rest);
       }},
      {"missing items read 0, clamped to the slider",
       {{"cr.adj.n", 3}, {"cr.adj.0", 1.5}},
       [](const HeskDevelopState& s, const HeskDevelopState& rest) {
         // With a count of 3, items 0 to 2 are read: item 0 is given, 1 and 2 are missing and
         // become 0, and item 3 lies past the count.
         EXPECT_EQ(s.adjust[0], 1.5f);
         EXPECT_EQ(s.adjust[1], 0);
         EXPECT_EQ(s.adjust[3], rest.adjust[3]) << "past the count the control stays";
       }},
      {"a count past 256 and out-of-range items clamp",
       {{"cr.adj.n", 300}, {"cr.adj.2", 5000}, {"cr.adj.4", -1e9}, {"cr.adj.13", 0}},
       [](const HeskDevelopState& s, const HeskDevelopState&) {
         // The count of 300 neither rejects the list nor reaches past the sliders; each item
         // clamps to its own slider's range, so 5000 gives 100 and -1e9 gives -100.
         EXPECT_EQ(s.adjust[2], 100);
         EXPECT_EQ(s.adjust[4], -100);
         EXPECT_EQ(s.adjust[13], 0.5f) << "Radius starts at 0.5";
       }},
      {"a negative or unusable count is an empty list",
       {{"cr.adj.n", -4}, {"cr.tc.n", std::numeric_limits<double>::quiet_NaN()}, {"cr.ph", 0}},
       [](const HeskDevelopState& s, const HeskDevelopState& rest) {
         // The two empty lists act differently: no sliders means they stay as they were, while no
         // curve points replaces the earlier three-point curve with the straight one.
         EXPECT_EQ(s.adjust, rest.adjust);
         EXPECT_EQ(s.curve, (std::vector<float>{0, 0, 1, 1}));
         EXPECT_FALSE(s.preserveHighlights);
       }},
      {"a last odd curve number is ignored and coordinates clamp",
       {{"cr.tc.n", 5}, {"cr.tc.0", -1}, {"cr.tc.1", 0.2}, {"cr.tc.2", 2}, {"cr.tc.3", 0.7}, {"cr.tc.4", 0.5}},
       [](const HeskDevelopState& s, const HeskDevelopState&) {
         // Five numbers give two points, (-1, 0.2) and (2, 0.7), whose x values clamp to 0 and 1;
         // the leftover 0.5 is dropped.
         EXPECT_EQ(s.curve, (std::vector<float>{0, 0.2f, 1, 0.7f}));
       }},
      {"one curve point is the straight curve",
       {{"cr.tc.n", 2}, {"cr.tc.0", 0.3}, {"cr.tc.1", 0.6}},
       [](const HeskDevelopState& s, const HeskDevelopState&) {
         EXPECT_EQ(s.curve, (std::vector<float>{0, 0, 1, 1}));
       }},
      {"short wheels take neutral values for the rest and clamp",
       {{"cr.cw.n", 3}, {"cr.cw.0", 2}, {"cr.cw.1", -0.5}},
       [](const HeskDevelopState& s, const HeskDevelopState& rest) {
         EXPECT_EQ(s.wheels[0], 1) << "x clamps to the wheel's rim";
         EXPECT_EQ(s.wheels[1], -0.5f);
         EXPECT_EQ(s.wheels[2], 0) << "a missing item reads 0";
         for (std::size_t i = 3; i < 19; ++i) EXPECT_EQ(s.wheels[i], rest.wheels[i]) << i;
       }},
      {"wheel luma, saturation and ranges clamp",
       {{"cr.cw.n", 19}, {"cr.cw.8", -3}, {"cr.cw.12", 9}, {"cr.cw.16", 0.01}, {"cr.cw.18", 0.9}},
       [](const HeskDevelopState& s, const HeskDevelopState&) {
         // Luma stops at -2, saturation at 4, and the ranges stay between 0.05 and 0.45. The count
         // is 19, so items not given are read as 0 and then clamped rather than left at neutral.
         EXPECT_EQ(s.wheels[8], -2);
         EXPECT_EQ(s.wheels[12], 4);
         EXPECT_EQ(s.wheels[13], 0) << "a missing saturation read 0 is kept";
         EXPECT_EQ(s.wheels[16], 0.05f);
         EXPECT_EQ(s.wheels[17], 0.05f) << "a missing range read 0 clamps up";
         EXPECT_EQ(s.wheels[18], 0.45f);
       }},
      {"an empty wheel list leaves the wheels, an empty HSL list clears the curves",
       {{"cr.cw.n", 0}, {"cr.hsl.n", 0}, {"cr.wheels", 0}, {"cr.hslOn", 0}},
       [](const HeskDevelopState& s, const HeskDevelopState& rest) {
         EXPECT_EQ(s.wheels, rest.wheels);
         EXPECT_TRUE(s.hslPoints.empty());
         EXPECT_FALSE(s.wheelsEnabled);
         EXPECT_FALSE(s.hslEnabled);
       }},
      {"the HSL list is kept as it is, missing items read 0",
       {{"cr.hsl.n", 4}, {"cr.hsl.0", 1}, {"cr.hsl.1", 7}, {"cr.hsl.2", -2}},
       [](const HeskDevelopState& s, const HeskDevelopState&) {
         // Neither 7 nor -2 is clamped, and the list isn't checked against its own point counts;
         // the fourth item is missing and reads 0.
         EXPECT_EQ(s.hslPoints, (std::vector<float>{1, 7, -2, 0}));
       }},
      {"switches read non-zero as on",
       {{"cr.print", 1}, {"cr.cmyk", 0.5}, {"cr.denoise", 0}, {"cr.v", 7}},
       [](const HeskDevelopState& s, const HeskDevelopState&) {
         // Any non-zero number turns a switch on, so 0.5 does too, and the unfamiliar cr.v of 7
         // doesn't stop the rest from being read.
         EXPECT_TRUE(s.printSimulation);
         EXPECT_TRUE(s.cmykSimulation);
         EXPECT_FALSE(s.denoise);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    HeskDevelopControls controls;
    // Both curves start away from their defaults, so a case that expects a straight curve or an
    // empty HSL list shows a real change.
    controls.setToneCurve({0, 0, 0.5f, 0.4f, 1, 1});
    controls.setHSLCurvePoints({2, 0, 0.4f, 1, 0.4f});
    const HeskDevelopState rest = controls.state();
    int changes = 0;
    // Installed after the setup calls, so only applySettings is counted.
    controls.onChanged = [&] { ++changes; };
    controls.applySettings(c.in);
    c.check(controls.state(), rest);
    // However many keys a dictionary has, the callback runs once, and for an empty one not at all.
    EXPECT_EQ(changes, c.in.empty() ? 0 : 1) << "one render for the whole dictionary";
    EXPECT_FALSE(controls.canUndo());
  }
}

}  // namespace
}  // namespace brenlow
