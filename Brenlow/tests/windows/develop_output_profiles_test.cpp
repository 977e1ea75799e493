// The develop view's Output ▸ Profile row and list, and the road from the
// view to its host.

#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QPointer>
#include <lcms2.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "Brenlow/camera-raw/HeskCameraRawHost.h"
#include "Brenlow/camera-raw/HeskDevelopPanelPainter.h"
#include "Brenlow/camera-raw/HeskOutputProfiles.h"
#include "Brenlow/camera-raw/HeskRawLayout.h"
#include "Brenlow/camera-raw/HeskZoriVedEditView.h"
#include "Brenlow/camera-raw/WexoCameraRawWindowController.h"
#include "Brenlow/tests/camera_files.h"
#include "Brenlow/tests/output_profile_pick.h"
#include "Brenlow/tests/qt_test_app.h"
#include "platform/user_defaults.h"
#include "raster-colour/lcms_objects.h"
#include "raster-colour/standard_rgb_profiles.h"
#include "testing/temp_dir.h"

namespace brenlow {
namespace {

using namespace std::chrono_literals;
using Method = HeskCameraRawHost::Method;

// The temporary stream closes at the end of the statement, so the bytes are on disk before the
// caller reads the file. Binary mode keeps Windows from expanding newline bytes inside a profile.
// An empty vector still creates a file of zero length, which the empty-file case relies on.
void write_bytes(const std::filesystem::path& file, const std::vector<std::uint8_t>& bytes) {
  std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

// An RGB display profile that describes its colours by a lookup table
// alone (A2B0 to Lab), with no matrix or curves.
std::vector<std::uint8_t> lut_only_profile() {
  cmsHPROFILE srgb = cmsCreate_sRGBProfile();
  cmsHPROFILE lab = cmsCreateLab4Profile(nullptr);
  // This transform supplies the colours of the table. It must stay alive until the sampling below
  // has finished, because the sampler receives it as its cargo.
  cmsHTRANSFORM toLab = cmsCreateTransform(srgb, TYPE_RGB_16, lab, TYPE_Lab_16, INTENT_RELATIVE_COLORIMETRIC, 0);
  // A placeholder starts with no tags, so the profile holds just what is written here and no
  // matrix or curve tags slip in.
  cmsHPROFILE p = cmsCreateProfilePlaceholder(nullptr);
  // The version goes in before the tags because Little CMS picks the on-disk type of a tag from
  // it: from version 4 on, a pipeline is stored in the A2B form instead of the older table types.
  cmsSetProfileVersion(p, 4.3);
  cmsSetDeviceClass(p, cmsSigDisplayClass);
  cmsSetColorSpace(p, cmsSigRgbData);
  cmsSetPCS(p, cmsSigLabData);
  cmsWriteTag(p, cmsSigMediaWhitePointTag, cmsD50_XYZ());
  cmsPipeline* a2b = cmsPipelineAlloc(nullptr, 3, 3);
  // Nine grid points on each of three inputs make 9 * 9 * 9 = 729 nodes of three values. The null
  // table leaves them to be filled by the sampler.
  cmsStage* clut = cmsStageAllocCLut16bit(nullptr, 9, 3, 3, nullptr);
  // The lambda captures nothing, so it converts to the C function pointer the library takes; the
  // transform travels through the cargo argument instead. Returning non-zero continues the
  // sampling, and the final 0 means that the outputs are written into the table rather than merely
  // inspected.
  cmsStageSampleCLut16bit(
      clut,
      [](const cmsUInt16Number in[], cmsUInt16Number out[], void* cargo) -> cmsInt32Number {
        cmsDoTransform(static_cast<cmsHTRANSFORM>(cargo), in, out, 1);
        return 1;
      },
      toLab, 0);
  // The A2B form wants curves on both sides of the table.
  cmsPipelineInsertStage(a2b, cmsAT_END, cmsStageAllocToneCurves(nullptr, 3, nullptr));
  // Inserting a stage hands it to the pipeline, so the stages are not freed one by one; freeing
  // the pipeline releases them. The null curves before and after the table are identities and
  // leave the sampled values unchanged.
  cmsPipelineInsertStage(a2b, cmsAT_END, clut);
  cmsPipelineInsertStage(a2b, cmsAT_END, cmsStageAllocToneCurves(nullptr, 3, nullptr));
  // Writing the tag stores a copy of the pipeline, which is why the original is still freed below.
  cmsWriteTag(p, cmsSigAToB0Tag, a2b);
  cmsUInt32Number size = 0;
  // The first save, with no buffer, reports just the size needed; the second fills a vector of
  // that size.
  cmsSaveProfileToMem(p, nullptr, &size);
  std::vector<std::uint8_t> bytes(size);
  cmsSaveProfileToMem(p, bytes.data(), &size);
  cmsPipelineFree(a2b);
  cmsCloseProfile(p);
  cmsDeleteTransform(toLab);
  cmsCloseProfile(lab);
  cmsCloseProfile(srgb);
  return bytes;
}

// A well-formed profile of the wrong colour space: one 2.2 gamma curve with a D50 white. It gets
// past any check of mere file structure, so the test shows that the list also asks for RGB.
std::vector<std::uint8_t> gray_profile() {
  cmsToneCurve* gamma = cmsBuildGamma(nullptr, 2.2);
  cmsHPROFILE gray = cmsCreateGrayProfile(cmsD50_xyY(), gamma);
  cmsUInt32Number size = 0;
  cmsSaveProfileToMem(gray, nullptr, &size);
  std::vector<std::uint8_t> bytes(size);
  cmsSaveProfileToMem(gray, bytes.data(), &size);
  cmsCloseProfile(gray);
  cmsFreeToneCurve(gamma);
  return bytes;
}

// Runs one two-entry list per case, with the default first and the case's path second, and checks
// the loaded bytes, the look, the mark and the shown name together. The files are written first so
// that the table can refer to their paths.
TEST(DevelopOutputProfiles, an_entry_loads_its_profile_or_is_marked_invalid_and_stays_selected) {
  korvi::testing::TempDir dir;
  const std::vector<std::uint8_t> p3 =
      photodoc::color::standard_rgb_profile(*photodoc::color::standard_rgb_space("Display P3"));
  const std::vector<std::uint8_t> lut = lut_only_profile();
  // An ICC file begins with a 128-byte header and a 4-byte tag count, 132 bytes together. The
  // Display P3 profile cut to 131 bytes is therefore one byte short, while the generated table
  // profile must be longer than that.
  ASSERT_GT(lut.size(), 132u);
  write_bytes(dir / "p3.icc", p3);
  write_bytes(dir / "lut.icc", lut);
  write_bytes(dir / "short.icc", std::vector<std::uint8_t>(p3.begin(), p3.begin() + 131));
  write_bytes(dir / "damaged.icc", std::vector<std::uint8_t>(400, 0x5A));
  write_bytes(dir / "gray.icc", gray_profile());
  write_bytes(dir / "empty.icc", {});
  struct Case {
    const char* what;
    std::string path;
    std::vector<std::uint8_t> icc;
    int look;
  };
  // The last column is the look code the path must give: 0 for none, 1 for black and white, 2 for
  // the colour film. The expected bytes are empty wherever no profile may load.
  const Case cases[] = {
      {"a matrix profile", (dir / "p3.icc").string(), p3, 0},
      {"a profile of lookup tables alone", (dir / "lut.icc").string(), lut, 0},
      {"a film look reads no file", "look:kodak-portra-400", {}, 2},
      {"the black-and-white look", "look:bw", {}, 1},
      {"an unknown look is no look", "look:sepia", {}, 0},
      {"a file too short for a header", (dir / "short.icc").string(), {}, 0},
      {"bytes that are no profile", (dir / "damaged.icc").string(), {}, 0},
      {"a profile of another colour space", (dir / "gray.icc").string(), {}, 0},
      {"an empty file", (dir / "empty.icc").string(), {}, 0},
      {"a missing file", (dir / "none.icc").string(), {}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    HeskOutputProfiles list;
    int selections = 0;
    list.onSelected = [&] { ++selections; };
    // Filling the list already selects the entry with the empty path and reports it once. The
    // explicit selection below is the second report, hence the count of 2, even for entries that
    // fail to load.
    list.setColorProfileNames({"sRGB (default)", "Entry"}, {"", c.path});
    EXPECT_EQ(list.selectedIndex(), 0);
    list.selectProfileIndex(1);
    EXPECT_EQ(selections, 2);
    EXPECT_EQ(list.selectedIndex(), 1);
    EXPECT_EQ(list.selectedICC(), c.icc);
    EXPECT_EQ(list.selectedLook(), c.look);
    // Searching backwards from position 0 can match only at the start, so this asks whether the
    // path begins with the look prefix. An unknown look gives code 0 but is not marked invalid;
    // the mark is for files that give no profile.
    const bool invalid = c.icc.empty() && c.path.rfind("look:", 0) != 0;
    EXPECT_EQ(list.badMarks()[1], invalid ? 1 : 0);
    EXPECT_EQ(list.profileDisplayNameAt(1), invalid ? "Entry  (invalid)" : "Entry");
  }
  // A profile that loads on a later try clears its mark.
  HeskOutputProfiles list;
  // The file does not exist yet, so the first selection marks the entry. Selecting the same index
  // again after the file is written must read it anew rather than stop because the index is
  // unchanged.
  list.setColorProfileNames({"sRGB (default)", "Later"}, {"", (dir / "later.icc").string()});
  list.selectProfileIndex(1);
  ASSERT_EQ(list.badMarks()[1], 1);
  write_bytes(dir / "later.icc", p3);
  list.selectProfileIndex(1);
  EXPECT_EQ(list.badMarks()[1], 0);
  EXPECT_EQ(list.selectedICC(), p3);
  // A bypassed Output section loads nothing and takes the profile back
  // when the bypass ends.
  bool bypassed = true;
  // The list asks this callback for the bypass state, and followBypass makes it act on a changed
  // answer. The selected index stays at 1 throughout; just the loaded bytes go and return.
  list.outputBypassed = [&] { return bypassed; };
  list.followBypass();
  EXPECT_TRUE(list.selectedICC().empty());
  EXPECT_EQ(list.selectedIndex(), 1);
  bypassed = false;
  list.followBypass();
  EXPECT_EQ(list.selectedICC(), p3);
}

TEST(DevelopOutputProfiles, replacing_and_selecting_keep_the_list_s_rules) {
  HeskOutputProfiles list;
  ASSERT_EQ(list.count(), 1);
  EXPECT_EQ(list.selectedProfileName(), "sRGB (default)");
  // An index outside the list gets the plain fallback name, without the "(default)" that entry 0
  // carries.
  EXPECT_EQ(list.profileDisplayNameAt(5), "sRGB");
  // Empty lists change nothing; the shorter list decides the count.
  list.setColorProfileNames({}, {});
  EXPECT_EQ(list.count(), 1);
  // Three names against two paths give two entries, so "C" is dropped. Entry 1 becomes the
  // selection because its path is empty, although entry 0 comes first.
  list.setColorProfileNames({"A", "B", "C"}, {"look:bw", ""});
  EXPECT_EQ(list.count(), 2);
  EXPECT_EQ(list.selectedIndex(), 1) << "the first entry without a path";
  // The path "-" makes entry 1 a separator. It counts as a path here, so no entry qualifies as the
  // default and the selection falls to entry 0.
  list.setColorProfileNames({"A", "", "C"}, {"look:bw", "-", "look:kodak-tri-x-400"});
  EXPECT_EQ(list.selectedIndex(), 0) << "entry 0 when every entry has a path";
  EXPECT_EQ(list.selectedLook(), 1);
  // A separator is never selected; out-of-range indices are ignored.
  list.selectProfileIndex(1);
  list.selectProfileIndex(-1);
  list.selectProfileIndex(3);
  EXPECT_EQ(list.selectedIndex(), 0);
  // Selecting by name moves to entry 2, so the failed lookup that follows has something to fall
  // back from: it returns false and also moves the selection to entry 0.
  EXPECT_TRUE(list.selectProfileNamed("C"));
  EXPECT_EQ(list.selectedLook(), 4);
  // Names match byte for byte; an empty or unknown one takes the fallback.
  EXPECT_FALSE(list.selectProfileNamed("c"));
  EXPECT_EQ(list.selectedIndex(), 0);
  // The separator's name is the empty string too, yet asking for an empty name must not match it.
  EXPECT_FALSE(list.selectProfileNamed(""));
  EXPECT_EQ(list.selectedIndex(), 0);
}

// Checks the geometry of the list against a hand-made layout, without a view or a window. The
// numbers follow from 24-point rows, a 4-point inset at top and bottom, a 4-point gap to the
// button and a height cap of 300.
TEST(DevelopOutputProfiles, the_open_list_fits_the_panel_scrolls_and_hits_its_rows) {
  HeskRawLayout L;
  L.panelRect = QRectF(QPointF(920, 0), QPointF(1200, 900));
  L.profileButton = QRectF(QPointF(936, 400), QPointF(1184, 426));
  const auto list_of = [](int n) {
    HeskOutputProfiles list;
    std::vector<std::string> names, paths;
    for (int i = 0; i < n; ++i) names.push_back("P" + std::to_string(i)), paths.emplace_back(i == 0 ? "" : "look:bw");
    list.setColorProfileNames(names, paths);
    return list;
  };
  HeskOutputProfiles eleven = list_of(11), thirteen = list_of(13), twenty = list_of(20);
  // Eleven rows need 11 * 24 + 8 = 272 points. The button ends at 426, so the list runs from 430
  // to 702, and nothing is left to scroll.
  const QRectF below = eleven.profileDropdownRectForLayout(L);
  EXPECT_EQ(below, QRectF(QPointF(936, 430), QPointF(1184, 702)));
  EXPECT_DOUBLE_EQ(eleven.profileDropdownMaxScrollFor(below), 0);
  // Thirteen rows would need 320 points and are capped at 300. Inside the insets 292 points show
  // of 312, which leaves 20 to scroll.
  const QRectF capped = thirteen.profileDropdownRectForLayout(L);
  EXPECT_DOUBLE_EQ(capped.height(), 300);
  EXPECT_DOUBLE_EQ(thirteen.profileDropdownMaxScrollFor(capped), 13 * 24 - 292);
  // Near the panel's bottom it opens above the row, and pinned when neither fits.
  L.profileButton.moveTop(700);
  // Below the moved button the list would run from 730 to 1002, past the panel's 900. Above it, it
  // ends 4 points over the button, at 696, and starts at 696 - 272 = 424.
  EXPECT_EQ(eleven.profileDropdownRectForLayout(L), QRectF(QPointF(936, 424), QPointF(1184, 696)));
  L.panelRect.setBottom(740);
  L.profileButton.moveTop(430);
  L.panelRect.setTop(150);
  // The panel now spans 150 to 740 and the button 430 to 456. A 300-point list would end at 760
  // below or start at 126 above, so neither side fits, and it is pinned to end 8 points above the
  // panel's bottom, at 732.
  EXPECT_EQ(twenty.profileDropdownRectForLayout(L), QRectF(QPointF(936, 432), QPointF(1184, 732)));
  EXPECT_TRUE(HeskOutputProfiles().profileDropdownRectForLayout(HeskRawLayout()).isNull());
  // Rows are 24 points under a 4-point inset; the bottom edge is outside.
  EXPECT_EQ(eleven.profileIndexAtPoint(QPointF(950, 430 + 2), below), -1);
  // The point lies at 507, which is 73 points below the first row's top at 434. Dividing by 24
  // gives row 3.
  EXPECT_EQ(eleven.profileIndexAtPoint(QPointF(950, 430 + 4 + 24 * 3 + 1), below), 3);
  EXPECT_EQ(eleven.profileIndexAtPoint(QPointF(950, 702), below), -1);
  // The height 500 falls on a row, so it is the right edge alone, at 1184, that puts this point
  // outside.
  EXPECT_EQ(eleven.profileIndexAtPoint(QPointF(1184, 500), below), -1);
  // Opening centres the selected entry; scrolling stays in range.
  L.panelRect = QRectF(QPointF(920, 0), QPointF(1200, 900));
  // The button and panel were moved for the placement checks, so the first layout is restored
  // before opening the list.
  L.profileButton = QRectF(QPointF(936, 400), QPointF(1184, 426));
  twenty.selectProfileIndex(10);
  twenty.toggleOpen(L);
  ASSERT_TRUE(twenty.open());
  EXPECT_EQ(twenty.hover(), 10);
  const QRectF open = twenty.profileDropdownRectForLayout(L);
  // The top of row 10 is at 240, and half of the 292 visible points is 146, which gives an offset
  // of 94. That is within the limit of 20 * 24 - 292 = 188, so no clamping hides the result.
  EXPECT_DOUBLE_EQ(twenty.scroll(), 10 * 24 - 146);
  // A negative amount moves towards the end of the list and a positive one back to its start; both
  // are clamped, however large.
  twenty.scrollBy(-1000, open);
  EXPECT_DOUBLE_EQ(twenty.scroll(), twenty.profileDropdownMaxScrollFor(open));
  twenty.scrollBy(1e9, open);
  EXPECT_DOUBLE_EQ(twenty.scroll(), 0);
  // The return value tells whether a list was open to close, so the second call gives false.
  // Closing also clears the hovered row.
  EXPECT_TRUE(twenty.closeDropdown());
  EXPECT_EQ(twenty.hover(), -1);
  EXPECT_FALSE(twenty.closeDropdown());
}

// A develop view of the real camera file, laid out as the window lays it
// out, tall enough that the whole panel shows.
struct DevelopOutputRow : ::testing::Test {
  // A skip or a failed assertion in here keeps the test body from running, so the tests may use
  // the view without checking it.
  void SetUp() override {
    ensure_qt_test_application();
    const std::filesystem::path file = camera_file();
    if (file.empty()) GTEST_SKIP() << "no camera files";
    const std::vector<std::uint8_t> p3 =
        photodoc::color::standard_rgb_profile(*photodoc::color::standard_rgb_space("Display P3"));
    write_bytes(dir / "p3.icc", p3);
    // The stored value is removed before the view is built, so sections left collapsed by an
    // earlier run cannot hide the Output row.
    platform::UserDefaults::shared().remove("HeskRawPanelCollapsedSections");
    view = std::make_unique<HeskZoriVedEditView>(file);
    view->setPanelRowsHidden(true);
    view->resize(1200, 2000);
    // The tests pick by these indices: 0 the default, 1 a separator, 2 a profile that loads, 3 a
    // look and 4 a path at which no file was written.
    view->outputProfiles().setColorProfileNames(
        {"sRGB (default)", "", "Display P3", "Black & White", "Broken"},
        {"", "-", (dir / "p3.icc").string(), "look:bw", (dir / "broken.icc").string()});
    ASSERT_TRUE(run_events_until([&] { return view->session().haveFullRes() && view->develop().hasDevelopedPreview(); }, 60s))
        << view->status();
  }
  void click(QPointF at) {
    view->pointer().press(at, 1, {});
    view->pointer().release(at, {});
  }
  // Gives the middle of row i in view coordinates, less the current scroll. Unscrolled, row 2 lies
  // 4 + 48 + 12 = 64 points under the list's top. The list's place comes from the current layout,
  // so ask for the point again after the layout changes.
  QPointF row_point(int i) {
    const QRectF list = view->outputProfiles().profileDropdownRectForLayout(view->currentLayout());
    return QPointF(list.center().x(), list.top() + 4 + 24 * i + 12 - view->outputProfiles().scroll());
  }
  // How colourful the developed preview is: the percentage of pixels whose
  // channels spread by more than 4 levels. A look keeps the channels of
  // clipped highlights, so a few stay coloured under black and white.
  int colourfulness() const {
    // Samples one pixel in sixteen. Green is compared with red and with blue, but red is not
    // compared with blue: (100, 104, 108) is not counted, while (120, 90, 60) is. The percentage
    // is rounded down, and an empty image gives 0 instead of a division by zero.
    const QImage image = view->develop().developedPreview().convertToFormat(QImage::Format_RGB32);
    std::size_t coloured = 0, all = 0;
    for (int y = 0; y < image.height(); y += 4)
      for (int x = 0; x < image.width(); x += 4, ++all) {
        const QRgb p = image.pixel(x, y);
        if (std::max(std::abs(qRed(p) - qGreen(p)), std::abs(qGreen(p) - qBlue(p))) > 4) ++coloured;
      }
    return all ? int(coloured * 100 / all) : 0;
  }
  // Declared before the view, so the view is destroyed first and the profile files outlast it.
  korvi::testing::TempDir dir;
  std::unique_ptr<HeskZoriVedEditView> view;
};

TEST_F(DevelopOutputRow, the_row_opens_its_list_and_a_pick_changes_the_develop_s_output) {
  const HeskRawLayout L = view->currentLayout();
  ASSERT_FALSE(L.sectionHeaders[kHeskOutput].isEmpty());
  ASSERT_FALSE(L.profileButton.isEmpty());
  EXPECT_GT(L.profileButton.top(), L.lutDomainRow.bottom()) << "Output follows Look";
  int changes = 0;
  view->onAdjustmentsChanged = [&] { ++changes; };
  // A preset name is set so that the pick further down can be seen to clear it, since the settings
  // then no longer match the preset.
  view->setAppliedPresetName("Warm");
  click(L.profileButton.center());
  ASSERT_TRUE(view->outputProfiles().open());
  EXPECT_EQ(view->outputProfiles().hover(), 0);
  // The painter must get the same rectangle that hit testing uses, otherwise clicks would land on
  // other rows than the ones drawn.
  EXPECT_EQ(HeskRawViewPainter::panelPaintState(*view).profileList, view->outputProfiles().profileDropdownRectForLayout(L));
  // Moving over the list moves only the row under the pointer.
  view->pointer().hover(row_point(2));
  EXPECT_EQ(view->outputProfiles().hover(), 2);
  EXPECT_TRUE(view->pointer().probeText().empty());
  // The separator keeps the selection and closes the list.
  click(row_point(1));
  EXPECT_FALSE(view->outputProfiles().open());
  EXPECT_EQ(view->outputProfiles().selectedIndex(), 0);
  EXPECT_EQ(changes, 0);
  ASSERT_TRUE(pick_output_profile(*view, 2));
  EXPECT_EQ(changes, 1);
  EXPECT_TRUE(view->appliedPresetName().empty());
  EXPECT_EQ(view->outputProfiles().selectedICC().size(), std::filesystem::file_size(dir / "p3.icc"));
  // A press outside the open list closes it without a pick; so does Escape.
  click(view->currentLayout().profileButton.center());
  ASSERT_TRUE(view->outputProfiles().open());
  click(QPointF(100, 100));
  EXPECT_FALSE(view->outputProfiles().open());
  EXPECT_EQ(view->outputProfiles().selectedIndex(), 2);
  click(view->currentLayout().profileButton.center());
  QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, {});
  QApplication::sendEvent(view.get(), &escape);
  EXPECT_FALSE(view->outputProfiles().open());
  // A profile that does not load is marked and leaves the output alone.
  ASSERT_TRUE(pick_output_profile(*view, 4));
  EXPECT_TRUE(view->outputProfiles().selectedICC().empty());
  EXPECT_EQ(view->outputProfiles().profileDisplayNameAt(4), "Broken  (invalid)");
  // The broken entry still counts as a change because the selection moved. The press outside and
  // Escape added none.
  EXPECT_EQ(changes, 2);
}

TEST_F(DevelopOutputRow, the_output_eye_bypasses_the_profile_and_a_look_develops_the_preview) {
  ASSERT_TRUE(pick_output_profile(*view, 2));
  ASSERT_FALSE(view->outputProfiles().selectedICC().empty());
  const QPointF eye = view->currentLayout().sectionEyes[kHeskOutput].center();
  click(eye);
  EXPECT_TRUE(view->outputProfiles().selectedICC().empty());
  EXPECT_EQ(view->outputProfiles().selectedIndex(), 2);
  // The eye's bypass is a step in the undo history, and undoing it must reload the profile, not
  // just redraw the eye.
  view->controls().undo();
  EXPECT_FALSE(view->outputProfiles().selectedICC().empty()) << "undoing the bypass takes the profile back";

  const int before = colourfulness();
  ASSERT_GT(before, 20) << "the shot has colour";
  ASSERT_TRUE(pick_output_profile(*view, 3));
  // Developing runs in the background, so the preview is polled until the new look arrives. The
  // limit of 2 percent leaves room for the clipped highlights.
  EXPECT_TRUE(run_events_until([&] { return colourfulness() <= 2; }, 30s)) << colourfulness() << " from " << before;
  // Hiding the row takes the Output section away and the default back.
  view->setOutputProfileRowHidden(true);
  EXPECT_TRUE(view->currentLayout().sectionHeaders[kHeskOutput].isEmpty());
  EXPECT_TRUE(view->currentLayout().profileButton.isEmpty());
  EXPECT_EQ(view->outputProfiles().selectedIndex(), 0);
  EXPECT_TRUE(run_events_until([&] { return colourfulness() > 20; }, 30s)) << colourfulness();
}

// A host answering the methods it is given.
struct TestHost : QObject, HeskCameraRawHost {
  // The view asks implements() about a method before relying on it, so a test can add methods here
  // while the host is already attached.
  std::set<Method> methods;
  int closes = 0, primaries = 0;
  std::vector<std::string> tools;
  std::string title;
  bool implements(Method m) const override { return methods.count(m) != 0; }
  void editViewDidClose(HeskZoriVedEditView&) override { ++closes; }
  std::string editViewPrimaryActionTitle(HeskZoriVedEditView&) override { return title; }
  void editViewDidRequestPrimaryAction(HeskZoriVedEditView&) override { ++primaries; }
  void editViewToolChanged(HeskZoriVedEditView&, const std::string& tool) override { tools.push_back(tool); }
  std::string editViewRenderOFXPlugin(HeskZoriVedEditView&, const std::string& id, float* rgba, int, int,
                                      const nlohmann::json&) override {
    // Writes a recognisable value into the first sample to show that the host got the caller's own
    // buffer. An empty string means success, and any other text is the error.
    rgba[0] = 0.25f;
    return id == "fail" ? "no such plug-in" : "";
  }
};

// A tiny PNG lets the host tests run where no camera file is available.
std::filesystem::path small_picture(const korvi::testing::TempDir& dir) {
  QImage image(8, 4, QImage::Format_RGB32);
  image.fill(qRgb(120, 90, 60));
  const std::filesystem::path file = dir / "picture.png";
  EXPECT_TRUE(image.save(QString::fromStdString(file.string())));
  return file;
}

TEST(DevelopViewHost, each_event_goes_to_the_host_s_method_else_the_callback_else_nowhere) {
  ensure_qt_test_application();
  korvi::testing::TempDir dir;
  HeskZoriVedEditView view(small_picture(dir));
  // The return value tells whether anyone took the event; with neither host nor callback it is
  // false.
  EXPECT_FALSE(view.heskHostClose()) << "neither host nor callback";
  EXPECT_FALSE(view.heskHostCanNavigate());
  auto host = std::make_unique<TestHost>();
  // The host implements the close alone. Navigation therefore falls through to the callback, while
  // the close must reach the host and leave the callback at 0.
  host->methods = {Method::didClose};
  view.setHost(host.get());
  EXPECT_EQ(view.host(), host.get());
  std::vector<int> steps;
  int blockCloses = 0;
  view.onNavigate = [&](int step) { steps.push_back(step); };
  view.onClose = [&] { ++blockCloses; };
  // The arrow keys reach the callback, the close the host.
  for (const int key : {Qt::Key_Left, Qt::Key_Right}) {
    QKeyEvent press(QEvent::KeyPress, key, {});
    QApplication::sendEvent(&view, &press);
  }
  EXPECT_EQ(steps, (std::vector<int>{-1, 1}));
  view.requestClose();
  EXPECT_EQ(host->closes, 1);
  EXPECT_EQ(blockCloses, 0);
  // The primary action is the host's alone.
  view.onSaveAlias = [] {};
  // A save callback is set, yet it does not stand in for the primary action, which has no fallback
  // outside the host.
  EXPECT_FALSE(view.heskHostPrimaryAction());
  EXPECT_TRUE(view.heskHostPrimaryActionTitle().empty());
  EXPECT_TRUE(view.currentLayout().saveTiffSrgbButton.isEmpty());
  // The set grows while the host is attached, and the next layout already shows the extra row, so
  // the host's abilities must not be remembered from setHost.
  host->methods.insert({Method::primaryActionTitle, Method::requestPrimaryAction, Method::toolChanged});
  host->title = "Develop";
  EXPECT_FALSE(view.currentLayout().saveTiffSrgbButton.isEmpty()) << "a named primary action adds its row";
  ASSERT_TRUE(run_events_until([&] { return view.develop().hasDevelopedPreview(); }, 30s));
  const QPointF save = view.currentLayout().saveTiffButton.center();
  view.pointer().press(save, 1, {});
  view.pointer().release(save, {});
  EXPECT_EQ(host->primaries, 1);
  EXPECT_FALSE(view.session().saving()) << "the host's action stands for the save";
  // The tool is told once per change.
  view.toolModes().armTool("crop");
  view.toolModes().armTool("crop");
  view.toolModes().armTool("zoom");
  EXPECT_EQ(host->tools, (std::vector<std::string>{"crop", "zoom"}));
  // The header's preset label asks for the preset menu; it names the preset.
  int presetMenus = 0;
  view.onChoosePreset = [&] { ++presetMenus; };
  view.setAppliedPresetName("A rather long preset name");
  const QRectF label = HeskHeaderPresetRect(view.currentLayout(), view.appliedPresetName(), view.font());
  EXPECT_GT(label.width(), HeskHeaderPresetRect(view.currentLayout(), "", view.font()).width());
  view.pointer().press(label.center(), 1, {});
  EXPECT_EQ(view.pointer().pressedButton(), 20);
  view.pointer().release(label.center(), {});
  EXPECT_EQ(presetMenus, 1);
  view.pointer().press(label.center(), 1, {});
  // The release lands 40 points below the label. The press alone starts nothing; the action needs
  // a release on the same element.
  view.pointer().release(label.center() + QPointF(0, 40), {});
  EXPECT_EQ(presetMenus, 1) << "released off the label";
  EXPECT_EQ(HeskHeaderPresetLabel(""), "Preset: \u2014");
  // A host gone leaves the callbacks.
  host.reset();
  // The host was destroyed without being detached, and the view must notice by itself. Otherwise
  // the close below would call into a dead object.
  EXPECT_EQ(view.host(), nullptr);
  view.requestClose();
  EXPECT_EQ(blockCloses, 1);
}

TEST(DevelopViewHost, the_plug_in_render_reaches_the_host_while_host_and_view_live) {
  ensure_qt_test_application();
  korvi::testing::TempDir dir;
  auto view = std::make_unique<HeskZoriVedEditView>(small_picture(dir));
  // Two by two pixels of four floats each, 16 values, matching the width and height passed to the
  // render calls.
  std::vector<float> pixels(4 * 4, 1.0f);
  // Without the host's method the view's own render answers.
  view->onRenderOFXPlugin = [](const std::string&, float* rgba, int, int, const nlohmann::json&) {
    rgba[0] = 0.5f;
    return std::string();
  };
  EXPECT_EQ(view->heskHostOFXRenderBlock()("any", pixels.data(), 2, 2, {}), "");
  EXPECT_FLOAT_EQ(pixels[0], 0.5f);
  auto host = std::make_unique<TestHost>();
  host->methods = {Method::renderOFXPlugin};
  view->setHost(host.get());
  // The render is kept as a value that may outlive both host and view. It has to check on each
  // call that they still live, which the two cases below test separately.
  const HeskZoriVedEditView::OFXRender render = view->heskHostOFXRenderBlock();
  EXPECT_EQ(render("fine", pixels.data(), 2, 2, {}), "");
  EXPECT_FLOAT_EQ(pixels[0], 0.25f);
  EXPECT_EQ(render("fail", pixels.data(), 2, 2, {}), "no such plug-in");
  // Made while the host lived, called after it went: the pixels stay.
  pixels[0] = 1;
  host.reset();
  EXPECT_EQ(render("fine", pixels.data(), 2, 2, {}), "Camera Raw host went away");
  EXPECT_FLOAT_EQ(pixels[0], 1.0f);
  // A second host stays alive while the view goes, so the refusal below can come only from the
  // missing view.
  auto second = std::make_unique<TestHost>();
  second->methods = {Method::renderOFXPlugin};
  view->setHost(second.get());
  const HeskZoriVedEditView::OFXRender orphan = view->heskHostOFXRenderBlock();
  view.reset();
  EXPECT_EQ(orphan("fine", pixels.data(), 2, 2, {}), "Camera Raw host went away");
  EXPECT_FLOAT_EQ(pixels[0], 1.0f);
}

TEST(DevelopViewHost, a_dropped_develop_file_goes_to_its_callback_only_while_one_is_set) {
  ensure_qt_test_application();
  korvi::testing::TempDir dir;
  HeskZoriVedEditView view(small_picture(dir));
  QMimeData mime;
  mime.setUrls({QUrl::fromLocalFile("/photos/shot.jpg"), QUrl::fromLocalFile("/photos/shot.XMP"),
                QUrl::fromLocalFile("/photos/other.acr")});
  QMimeData pictures;
  pictures.setUrls({QUrl::fromLocalFile("/photos/shot.jpg"), QUrl("https://example.org/a.xmp")});
  // The picture is passed over and the ending matches in upper case too; the first match wins, so
  // the later file is not returned.
  EXPECT_EQ(HeskZoriVedEditView::droppedDevelopFile(mime.urls()), std::filesystem::path("/photos/shot.XMP"));
  // The web address ends in .xmp but names no local file, so nothing is found.
  EXPECT_TRUE(HeskZoriVedEditView::droppedDevelopFile(pictures.urls()).empty());
  const auto enter = [&](QMimeData& data) {
    QDragEnterEvent event(QPoint(10, 10), Qt::CopyAction, &data, Qt::LeftButton, {});
    QApplication::sendEvent(&view, &event);
    return event.isAccepted();
  };
  EXPECT_FALSE(enter(mime)) << "refused while nobody takes it";
  std::vector<std::filesystem::path> dropped;
  view.onXMPFileDropped = [&](const std::filesystem::path& file) { dropped.push_back(file); };
  EXPECT_TRUE(enter(mime));
  EXPECT_FALSE(enter(pictures));
  QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &mime, Qt::LeftButton, {});
  QApplication::sendEvent(&view, &drop);
  EXPECT_EQ(dropped, (std::vector<std::filesystem::path>{"/photos/shot.XMP"}));
}

TEST(DevelopViewHost, the_camera_raw_window_hosts_its_view_and_fills_its_profile_row) {
  ensure_qt_test_application();
  const std::filesystem::path file = camera_file();
  if (file.empty()) GTEST_SKIP() << "no camera files";
  // Set explicitly, so a stored preference cannot hide the row this test fills; the key is removed
  // again at the end.
  platform::UserDefaults::shared().set("WexoCameraRawHideProfileRow", false);
  // The guarded pointer turns null if the window is deleted elsewhere, so it never dangles. The
  // view reference below has no such guard and must not be used after the delete.
  QPointer<WexoCameraRawWindowController> window =
      WexoCameraRawWindowController::developURL(file, "Done", [](auto...) { return true; });
  ASSERT_TRUE(window);
  HeskZoriVedEditView& view = *window->editView();
  // The cast yields the address of the window's host part, which may differ from that of the
  // window object itself.
  EXPECT_EQ(view.host(), static_cast<HeskCameraRawHost*>(window.data()));
  const std::vector<std::uint8_t> document =
      photodoc::color::standard_rgb_profile(*photodoc::color::standard_rgb_space("Display P3"));
  window->setDocumentColorProfile(document, "Document P3");
  window->setDocumentDisplayLattice(nullptr);
  ASSERT_FALSE(window->outputProfileRowHidden());
  view.resize(1200, 2000);
  ASSERT_EQ(view.outputProfiles().names(), (std::vector<std::string>{"sRGB (default)", "Document P3"}));
  ASSERT_TRUE(pick_output_profile(view, 1));
  EXPECT_EQ(view.outputProfiles().selectedICC(), document);
  EXPECT_EQ(window->developSettings().count("cr.profileName.n"), 1u);
  // The row hidden again takes the default entry.
  window->setOutputProfileRowHidden(true);
  EXPECT_TRUE(view.outputProfileRowHidden());
  EXPECT_EQ(view.outputProfiles().selectedIndex(), 0);
  delete window.data();
  platform::UserDefaults::shared().remove("WexoCameraRawHideProfileRow");
}

}  // namespace
}  // namespace brenlow
