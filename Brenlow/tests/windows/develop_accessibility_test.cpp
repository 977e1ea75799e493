// The develop panel as assistive technology sees it: the item list built
// from the panel's layout and state, and the elements answered through
// Qt's accessibility API on a live view — roles, values, ranges, actions,
// and values set and buttons pressed reaching the develop.
#include <gtest/gtest.h>

#include <QAccessible>
#include <QAccessibleInterface>
#include <QImage>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "Brenlow/camera-raw/HeskDevelopControls.h"
#include "Brenlow/camera-raw/HeskDevelopPanelPainter.h"
#include "Brenlow/camera-raw/HeskRawAXItem.h"
#include "Brenlow/camera-raw/HeskRawAccessibility.h"
#include "Brenlow/camera-raw/HeskRawLayout.h"
#include "Brenlow/camera-raw/HeskZoriVedEditView.h"
#include "Brenlow/tests/qt_test_app.h"
#include "platform/user_defaults.h"
#include "testing/temp_dir.h"

namespace brenlow {
namespace {

using namespace std::chrono_literals;

// Runs the real layout code with no window behind it. The defaults give an unscrolled panel 4000
// high with nothing collapsed; collapsed is a bit mask with one bit for a section's index, as in
// 1u << kHeskBasic.
HeskRawLayout panel_layout(std::uint32_t collapsed = 0, double scroll = 0, double height = 4000) {
  HeskRawLayoutInput in;
  in.width = 1200;
  in.height = height;
  in.collapsedSections = collapsed;
  in.panelScroll = scroll;
  return HeskComputeRawLayout(in);
}

// Copies the items into a map for lookup by name. emplace keeps the first of two items with the
// same identifier and silently drops the second, so duplicates have to be looked for in the vector
// itself.
std::map<std::string, HeskRawAXItem> by_identifier(const std::vector<HeskRawAXItem>& items) {
  std::map<std::string, HeskRawAXItem> out;
  for (const HeskRawAXItem& item : items) out.emplace(item.identifier, item);
  return out;
}

TEST(DevelopAccessibilityItems, a_full_panel_lists_every_row_once_under_its_own_identifier) {
  // The paint state holds plain pointers to the develop state and the profiles, so both are kept
  // as locals that outlive the build.
  const HeskDevelopState develop = HeskDevelopControls().state();
  HeskPanelPaintState state;
  state.develop = &develop;
  state.title = "shot.dng";
  const HeskOutputProfiles profiles;
  state.profiles = &profiles;
  const std::vector<HeskRawAXItem> items = HeskBuildAXItems(state, panel_layout(), false);
  std::set<std::string> seen;
  for (const HeskRawAXItem& item : items) {
    // insert reports false in second when the identifier is already in the set, which names the
    // repeated row in the failure.
    EXPECT_TRUE(seen.insert(item.identifier).second) << "twice: " << item.identifier;
    EXPECT_FALSE(item.label.empty()) << item.identifier;
    EXPECT_FALSE(item.rect.isEmpty()) << item.identifier;
  }
  const auto all = by_identifier(items);
  // kind decides the accessible role: 0 a graphic, 1 a slider, 2 and 8 buttons, 3 and 4 check
  // boxes, 5 a radio button, 6 a menu button. The sliders listed here carry code 0 and are told
  // apart by the index in their identifier.
  struct Row {
    const char* identifier;
    int kind, code;
    const char* label;
    const char* value;
  };
  // A sample of each sort of row. Number formats differ by slider: Exposure shows two decimals,
  // Radius one, Desat gray none, and a wheel's luminance carries a sign even at zero.
  const Row rows[] = {
      {"preview", 0, 0, "shot.dng", ""},
      {"tool.crop", 5, 26, "Crop tool", ""},
      {"section.Basic", 2, 60, "Basic", "expanded"},
      {"section.Basic.enabled", 3, 32, "Basic enabled", ""},
      {"reset.globalGrade", 2, 112, "Reset global color grade", ""},
      {"slider.0.Exposure", 1, 0, "Exposure", "0.00"},
      {"slider.13.Radius", 1, 0, "Radius", "1.0"},
      {"slider.24.Desat gray", 1, 0, "Desat gray", "0"},
      {"hslCurves.open", 2, 22, "HSL curves", "Open\u2026"},
      {"grading.Highlights.wheel", 0, 0, "Highlights color wheel", "neutral"},
      {"grading.Global.luminance", 1, 0, "Global luminance", "+0.00"},
      {"printSimulation", 3, 11, "Print simulation", ""},
      {"lens.profile", 6, 45, "Lens profile", "None"},
      {"crop.tool", 2, 56, "Crop", ""},
      {"crop.preset.Used by Camera", 2, 46, "Crop aspect Used by Camera", "full frame"},
      {"crop.preset.16:9", 2, 54, "Crop aspect 16:9", ""},
      {"cmyk.debug", 8, 12, "Separation debug", "off"},
      {"preset", 6, 18, "Preset", "None"},
      {"lut", 6, 10, "LUT", "None"},
      {"lut.power", 4, 19, "LUT enabled", ""},
      {"lut.domain", 8, 13, "LUT domain", "sRGB"},
      {"ofx", 6, 14, "OpenFX plugin", "None (no plug-ins offered here)"},
      {"ofx.power", 4, 17, "OpenFX enabled", ""},
      {"ofx.gear", 2, 16, "OpenFX parameters", ""},
      {"ofx.params", 2, 15, "OFX parameters", ""},
      {"section.Output", 2, 65, "Output", "expanded"},
      {"profile", 6, 4, "Color profile", "sRGB (default)"},
      {"reset", 2, 1, "Reset all", ""},
      // The two "Amount" sliders' resets told apart by their codes.
      {"reset.92", 2, 92, "Reset Amount", ""},
      {"reset.99", 2, 99, "Reset Amount", ""},
      {"reset.105", 2, 105, "Reset Color grading", ""},
      {"reset.115", 2, 115, "Reset Crop", ""},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.identifier);
    const auto it = all.find(r.identifier);
    // Has to be an ASSERT: the lines below dereference the iterator. It also ends the test at the
    // first missing row.
    ASSERT_NE(it, all.end());
    EXPECT_EQ(it->second.kind, r.kind);
    EXPECT_EQ(it->second.code, r.code);
    EXPECT_EQ(it->second.label, r.label);
    EXPECT_EQ(it->second.value, r.value);
  }
  // Rows the window does not lay out, and sliders without a row, have no item.
  for (const char* absent : {"slider.5.Saturation", "slider.9.Density", "footer.save", "header.preset",
                             "reset.112"})
    EXPECT_EQ(all.count(absent), 0u) << absent;
  // The palette row does nothing on a plain press here: offered for its value only.
  EXPECT_FALSE(all.at("hslCurves.open").enabled);
  // The wheels' luminance rows are of kind 1 as well, so kind alone does not pick out the
  // adjustment sliders; the slider index is checked too.
  int sliders = 0;
  for (const HeskRawAXItem& item : items) sliders += item.kind == 1 && item.slider >= 0;
  EXPECT_EQ(sliders, 21);
  // Sliders in the table's order with Desat gray after Desat white; the
  // palette row right after Contrast.
  std::vector<std::string> order;
  for (const HeskRawAXItem& item : items)
    if (item.kind == 1 && item.slider >= 0) order.push_back(item.identifier);
  EXPECT_EQ(order[6], "slider.8.Desat white");
  EXPECT_EQ(order[7], "slider.24.Desat gray");
  // Gives the item's position, or the item count when it is absent. If both rows of a comparison
  // below were missing it would still fail, since the count never equals the count plus one.
  const auto at = [&](const char* id) {
    for (std::size_t i = 0; i < items.size(); ++i)
      if (items[i].identifier == id) return i;
    return items.size();
  };
  EXPECT_EQ(at("hslCurves.open"), at("slider.3.Contrast") + 1);
  // The Vectorscope's switch comes directly before the global grade reset, so a reader stepping
  // through the list meets them together.
  EXPECT_EQ(at("section.Vectorscope.enabled") + 1, at("reset.globalGrade"));
}

// Sets fields away from their defaults, builds once and checks what each row says, then changes
// the LUT fields and builds again.
TEST(DevelopAccessibilityItems, values_and_flags_follow_the_develop_state) {
  HeskDevelopState develop = HeskDevelopControls().state();
  develop.adjust[0] = 1.5f;
  develop.adjust[3] = -12;
  develop.denoise = true;
  // A bit mask of the sections switched off, here bits 2 and 7. Effects is expected to stay
  // checked, which shows that the bypass does not spread to other sections.
  develop.sectionsBypassed = 0x04 | 0x80;
  // The array runs in strides of four: Highlights has its x at 2, its y at 6 and its luminance at
  // 10. With x 0 and y -0.5 the wheel points straight down, read as hue 180 at 50%.
  develop.wheels[2] = 0;
  develop.wheels[6] = -0.5f;  // Highlights towards cyan at half strength
  develop.wheels[10] = 0.25f;
  develop.lutName = "Teal";
  // Only the chosen path is set here; lutResolvedPath stays empty until later in the test, and the
  // LUT switch depends on it.
  develop.lutPath = "/x/teal.cube";
  develop.lutDomain = 2;
  HeskPanelPaintState state;
  state.develop = &develop;
  state.cmykDebug = 6;
  state.activeTool = "straighten";
  state.presetName = "Warm";
  // An aspect of 1.5 is spoken as the ratio 3:2 on the "Used by Camera" row, while cropPreset 3 is
  // what turns the 1:1 row on.
  state.cameraAspect = 1.5f;
  state.cropPreset = 3;
  // The Vectorscope's check box follows this flag, so its row is expected to read off.
  state.scopeEyeOpen = false;
  auto all = by_identifier(HeskBuildAXItems(state, panel_layout(), false));
  struct Case {
    const char* identifier;
    const char* value;
    bool enabled, on;
  };
  // A slider's reset has the code 80 plus the slider's index: Exposure is 80 and Contrast 83, both
  // enabled because their values were moved, while 84 stays disabled because adjust[4] was not
  // touched.
  const Case cases[] = {
      {"slider.0.Exposure", "1.50", true, false},
      {"slider.3.Contrast", "-12", true, false},
      {"grading.Highlights.wheel", "hue 180 degrees, cyan, saturation 50%", true, false},
      {"grading.Highlights.luminance", "+0.25", true, false},
      {"denoise", "", true, true},
      {"section.Detail.enabled", "", true, false},
      {"section.Color Grading.enabled", "", true, false},
      {"section.Vectorscope.enabled", "", true, false},
      {"section.Effects.enabled", "", true, true},
      {"tool.straighten", "", true, true},
      {"tool.zoom", "", true, false},
      {"cmyk.debug", "sum C\u00B7M\u00B7Y", true, true},
      {"preset", "Warm", true, false},
      {"lut", "Teal", true, false},
      // No table loaded from the path: the switch does nothing yet.
      {"lut.power", "", false, false},
      {"lut.domain", "Log", true, true},
      {"crop.preset.Used by Camera", "3:2", true, false},
      {"crop.preset.1:1", "", true, true},
      {"reset.80", "", true, false},
      {"reset.83", "", true, false},
      {"reset.84", "", false, false},
      {"reset.111", "", true, false},
      {"reset.105", "", true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.identifier);
    // Checked before the lookup below, because operator[] on a missing key would insert an empty
    // item and hide that the row is absent.
    ASSERT_EQ(all.count(c.identifier), 1u);
    const HeskRawAXItem& item = all[c.identifier];
    EXPECT_EQ(item.value, c.value);
    EXPECT_EQ(item.enabled, c.enabled);
    EXPECT_EQ(item.on, c.on);
  }
  // The state still points at this develop, so the edits need no new assignment. The items are a
  // snapshot, though, and have to be built again to show them.
  develop.lutResolvedPath = develop.lutPath;
  develop.lutEnabled = true;
  all = by_identifier(HeskBuildAXItems(state, panel_layout(), false));
  EXPECT_TRUE(all["lut.power"].enabled);
  EXPECT_TRUE(all["lut.power"].on);
}

// Two ways a row can leave the screen: collapsing its section removes the item, while scrolling
// keeps the item and empties only its visible part.
TEST(DevelopAccessibilityItems, collapsed_and_scrolled_rows) {
  const HeskDevelopState develop = HeskDevelopControls().state();
  HeskPanelPaintState state;
  state.develop = &develop;
  // Basic collapsed: its rows go, and with them the palette row although
  // HSL Curves is open.
  auto shut = by_identifier(HeskBuildAXItems(state, panel_layout(1u << kHeskBasic), false));
  EXPECT_EQ(shut["section.Basic"].value, "collapsed");
  EXPECT_FALSE(shut["section.Basic"].on);
  EXPECT_EQ(shut.count("slider.0.Exposure"), 0u);
  EXPECT_EQ(shut.count("reset.80"), 0u);
  EXPECT_EQ(shut.count("hslCurves.open"), 0u);
  EXPECT_EQ(shut.count("section.HSL Curves"), 1u);
  // Amount belongs to a section left open, so collapsing Basic must not take it away.
  EXPECT_EQ(shut.count("slider.12.Amount"), 1u);

  // A short panel scrolled down: Exposure is out of the viewport but listed,
  // with nothing of it showing; the footer's Reset all never scrolls.
  const HeskRawLayout L = panel_layout(0, 600, 900);
  // The layout is kept in L so that the rows can be compared with the same viewport they were
  // built from.
  auto scrolled = by_identifier(HeskBuildAXItems(state, L, false));
  // The reference stays good through the operator[] calls below: a std::map does not move its
  // elements, even when a lookup inserts one.
  const HeskRawAXItem& exposure = scrolled["slider.0.Exposure"];
  EXPECT_TRUE(exposure.scrolls);
  EXPECT_FALSE(exposure.rect.isEmpty());
  EXPECT_EQ(exposure.visibleRect, QRectF());
  EXPECT_FALSE(scrolled["reset"].scrolls);
  EXPECT_EQ(scrolled["reset"].visibleRect, scrolled["reset"].rect);
  // The Vectorscope header stays put as well, so rows at both ends of the panel are outside the
  // scrolled part.
  EXPECT_FALSE(scrolled["section.Vectorscope"].scrolls);
  // A row cut by the viewport's edge shows only its part inside.
  for (const auto& [identifier, item] : scrolled) {
    // Fixed rows are not clipped by the viewport and hidden ones have nothing to compare, so both
    // are passed over.
    if (!item.scrolls || item.visibleRect.isEmpty()) continue;
    EXPECT_TRUE(L.viewportRect.contains(item.visibleRect)) << identifier;
    // The full rect is kept beside the clipped one. A row cut by the edge differs in the two; a
    // row wholly inside has them equal.
    EXPECT_EQ(item.visibleRect, item.rect.intersected(L.viewportRect)) << identifier;
  }
}

TEST(DevelopAccessibilityItems, wheel_texts_and_curve_summaries) {
  struct Wheel {
    float x, y;
    const char* text;
  };
  // Hue is measured from straight up, towards negative x. (-0.3, 0.3) is therefore 45 degrees, and
  // its length of 0.424 reads as 42%; (2, 0) is 270 degrees with its length of 2 held to 100%. A
  // length of about 0.004 counts as neutral. The name is that of the near primary or secondary: 45
  // lies closer to yellow's 60 than to red's 0.
  const Wheel wheels[] = {
      {0, 0, "neutral"},
      {0.003f, -0.003f, "neutral"},
      {0, 1, "hue 0 degrees, red, saturation 100%"},
      {2, 0, "hue 270 degrees, magenta, saturation 100%"},
      {0, -0.5f, "hue 180 degrees, cyan, saturation 50%"},
      {-0.3f, 0.3f, "hue 45 degrees, yellow, saturation 42%"},
  };
  for (const Wheel& w : wheels) EXPECT_EQ(HeskWheelAXText(w.x, w.y), w.text) << w.x << "," << w.y;
  // One curve with two points, another with one.
  const std::vector<float> points = {2, 0.2f, 0.7f, 0.6f, 0.3f, 0, 1, 0.5f, 0.9f};
  // The list is flat: a point count, then that many pairs. The 2 takes four numbers, the 0 is a
  // curve without points, and the 1 takes two. The empty curve is not counted, so the text says 2
  // and not 3.
  EXPECT_EQ(HeskHSLCurvesAXSummary(points, true), "2 curves");
  EXPECT_EQ(HeskHSLCurvesAXSummary({1, 0.5f, 0.8f}, true), "1 curve");
  // With the flag false the points do not matter, and with it true an empty list gives the same
  // text: the row then offers to open rather than to sum up.
  EXPECT_EQ(HeskHSLCurvesAXSummary(points, false), "Open\u2026");
  EXPECT_EQ(HeskHSLCurvesAXSummary({}, true), "Open\u2026");
}

// A picture the system decoder reads.
std::filesystem::path ramp_picture(const korvi::testing::TempDir& dir) {
  // Green runs from 60 at the top to 135 at the bottom, which leaves room for the picture to get
  // clearly brighter when Exposure is raised.
  QImage image(32, 16, QImage::Format_RGB32);
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 32; ++x) image.setPixel(x, y, qRgb(40 + x * 4, 60 + y * 5, 80));
  const std::filesystem::path file = dir / "ramp.png";
  // An EXPECT, since a fatal ASSERT cannot be used in a function that returns a value. The format
  // is taken from the file's suffix.
  EXPECT_TRUE(image.save(QString::fromStdString(file.string())));
  return file;
}

// Averages the green channel alone, enough to tell brighter from darker. A null image has no
// pixels and gives 0, because the divisor is held to at least 1; the polling below can call this
// at any time.
double mean_level(const QImage& image) {
  const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
  double sum = 0;
  for (int y = 0; y < rgb.height(); ++y)
    for (int x = 0; x < rgb.width(); ++x) sum += qGreen(rgb.pixel(x, y));
  return sum / std::max(1, rgb.width() * rgb.height());
}

// Shows a live view on a small picture and hands the tests its accessible root. The member order
// matters: members are destroyed in reverse, so the view goes before the directory that holds its
// picture. root is owned by Qt and must not be deleted here.
struct DevelopAccessibility : ::testing::Test {
  void SetUp() override {
    ensure_qt_test_application();
    // Done before the view is made, so that sections left collapsed by an earlier run do not hide
    // the rows the tests look for.
    platform::UserDefaults::shared().remove("HeskRawPanelCollapsedSections");
    view = std::make_unique<HeskZoriVedEditView>(ramp_picture(dir));
    view->resize(1200, 900);
    view->show();
    // Waits for the full picture and the first developed preview, since the tests compare levels
    // and press controls at once. A fatal failure here keeps the test body from running.
    ASSERT_TRUE(run_events_until([&] { return view->session().haveFullRes() && view->develop().hasDevelopedPreview(); }, 30s))
        << view->status();
    root = QAccessible::queryAccessibleInterface(view.get());
    ASSERT_NE(root, nullptr);
  }
  void TearDown() override { platform::UserDefaults::shared().remove("HeskRawPanelCollapsedSections"); }
  // Searches the current children on each call, so a row that has gone gives nullptr, which the
  // tests use as proof of its absence. The role is needed besides the name, and where both are
  // shared, as with the two "Reset Amount" buttons, the first match is returned.
  QAccessibleInterface* child(const std::string& name, QAccessible::Role role) {
    for (int i = 0; i < root->childCount(); ++i) {
      QAccessibleInterface* c = root->child(i);
      if (c && c->text(QAccessible::Name).toStdString() == name && c->role() == role) return c;
    }
    return nullptr;
  }
  korvi::testing::TempDir dir;
  std::unique_ptr<HeskZoriVedEditView> view;
  QAccessibleInterface* root = nullptr;
};

TEST_F(DevelopAccessibility, the_view_is_a_group_of_its_items_in_order) {
  EXPECT_EQ(root->role(), QAccessible::Grouping);
  EXPECT_EQ(root->text(QAccessible::Name), "RAW editor");
  const std::vector<HeskRawAXItem> items = view->axItems();
  // The items first, then the view's own child widgets.
  ASSERT_GE(root->childCount(), int(items.size()));
  // Looked up with operator[] below, so a kind not listed, such as 7, would give NoRole and show
  // up as a mismatch.
  std::map<int, QAccessible::Role> roles = {{0, QAccessible::Graphic}, {1, QAccessible::Slider},
                                            {2, QAccessible::Button},  {3, QAccessible::CheckBox},
                                            {4, QAccessible::CheckBox}, {5, QAccessible::RadioButton},
                                            {6, QAccessible::ButtonMenu}, {8, QAccessible::Button}};
  // Keeps the pointers from the first pass, to compare identities and not just contents further
  // down.
  std::vector<QAccessibleInterface*> first;
  for (std::size_t i = 0; i < items.size(); ++i) {
    SCOPED_TRACE(items[i].identifier);
    QAccessibleInterface* c = root->child(int(i));
    ASSERT_NE(c, nullptr);
    first.push_back(c);
    EXPECT_EQ(c->text(QAccessible::Name).toStdString(), items[i].label);
    EXPECT_EQ(c->text(QAccessible::Value).toStdString(), items[i].value);
    // A color wheel has kind 0 like the preview picture; its wheel index of 0 or more is what
    // makes it a color chooser.
    const QAccessible::Role want =
        items[i].kind == 0 && items[i].wheel >= 0 ? QAccessible::ColorChooser : roles[items[i].kind];
    EXPECT_EQ(c->role(), want);
    EXPECT_EQ(c->state().disabled, !items[i].enabled);
    EXPECT_EQ(c->parent(), root);
    EXPECT_EQ(root->indexOfChild(c), int(i));
    // What shows has a frame on the screen inside the view's; what is
    // scrolled away has none.
    if (items[i].visibleRect.isEmpty()) {
      // A row scrolled away remains a child with its name and value, but it says that it is
      // offscreen and gives no place to point at.
      EXPECT_TRUE(c->rect().isEmpty());
      EXPECT_TRUE(c->state().offscreen);
    } else {
      // Both rectangles are in screen coordinates, so they can be compared without mapping.
      EXPECT_TRUE(root->rect().contains(c->rect())) << c->rect().x() << "," << c->rect().y();
    }
  }
  // A second build hands out the same elements.
  for (std::size_t i = 0; i < items.size(); ++i) EXPECT_EQ(root->child(int(i)), first[i]);
  // The hit test finds the element under a point, the view itself elsewhere.
  QAccessibleInterface* reset = child("Reset all", QAccessible::Button);
  ASSERT_NE(reset, nullptr);
  EXPECT_EQ(root->childAt(reset->rect().center().x(), reset->rect().center().y()), reset);
  // childAt takes screen coordinates, hence the mapping. No item covers the point two pixels in
  // from the bottom right corner, and nullptr stands for the view itself.
  const QPoint corner = view->mapToGlobal(QPoint(view->width() - 2, view->height() - 2));
  EXPECT_EQ(root->childAt(corner.x(), corner.y()), nullptr);
}

TEST_F(DevelopAccessibility, a_slider_set_through_the_value_interface_reaches_the_develop_as_one_step) {
  QAccessibleInterface* exposure = child("Exposure", QAccessible::Slider);
  ASSERT_NE(exposure, nullptr);
  QAccessibleValueInterface* value = exposure->valueInterface();
  ASSERT_NE(value, nullptr);
  EXPECT_EQ(value->minimumValue().toDouble(), -5);
  EXPECT_EQ(value->maximumValue().toDouble(), 5);
  EXPECT_DOUBLE_EQ(value->minimumStepSize().toDouble(), 0.05);
  EXPECT_EQ(exposure->text(QAccessible::Help), "Double-click the row to reset");

  // Taken before the change, as the level that the preview developed later is measured against.
  const double before = mean_level(view->develop().developedPreview());
  // Past the maximum on purpose: 9 is held to 5, and state, value interface and text must all
  // agree on that.
  value->setCurrentValue(9.0);
  EXPECT_EQ(view->controls().state().adjust[0], 5);
  EXPECT_EQ(view->controls().undoLabel(), "Exposure");
  EXPECT_EQ(value->currentValue().toDouble(), 5);
  EXPECT_EQ(exposure->text(QAccessible::Value), "5.00");
  // Neither the same value again nor a text makes a step: one undo goes back.
  value->setCurrentValue(5.0);
  value->setCurrentValue(QString("2"));
  EXPECT_EQ(view->controls().state().adjust[0], 5);
  // Had either of the two calls above recorded a step, this undo would leave Exposure at 5 instead
  // of 0.
  view->controls().undo();
  ASSERT_EQ(view->controls().state().adjust[0], 0);
  // Puts Exposure back at 5, so that the brighter preview can be waited for.
  view->controls().redo();
  // The preview develops again, brighter.
  ASSERT_TRUE(run_events_until([&] { return mean_level(view->develop().developedPreview()) > before + 40; }, 30s))
      << before << " -> " << mean_level(view->develop().developedPreview());
  // Back to 0, so the single step below lands on exactly 0.05.
  view->controls().undo();
  EXPECT_EQ(view->controls().state().adjust[0], 0);

  // Steps: Exposure by 0.05, Contrast by 1, both clamped at their ends.
  QAccessibleActionInterface* actions = exposure->actionInterface();
  ASSERT_NE(actions, nullptr);
  EXPECT_EQ(actions->actionNames(),
            QStringList({QAccessibleActionInterface::increaseAction(), QAccessibleActionInterface::decreaseAction()}));
  actions->doAction(QAccessibleActionInterface::increaseAction());
  EXPECT_FLOAT_EQ(view->controls().state().adjust[0], 0.05f);
  QAccessibleInterface* contrast = child("Contrast", QAccessible::Slider);
  ASSERT_NE(contrast, nullptr);
  EXPECT_DOUBLE_EQ(contrast->valueInterface()->minimumStepSize().toDouble(), 1);
  contrast->actionInterface()->doAction(QAccessibleActionInterface::decreaseAction());
  EXPECT_EQ(view->controls().state().adjust[3], -1);
  // Puts Contrast at its lower end first; the decrease that follows has to stay at -100, not reach
  // -101.
  contrast->valueInterface()->setCurrentValue(-100);
  contrast->actionInterface()->doAction(QAccessibleActionInterface::decreaseAction());
  EXPECT_EQ(view->controls().state().adjust[3], -100);
  // A slider is not pressed.
  auto* element = static_cast<HeskRawAXElement*>(contrast);
  EXPECT_FALSE(element->performPress());
}

TEST_F(DevelopAccessibility, a_wheel_luminance_rounds_clamps_and_switches_the_wheels_on) {
  QAccessibleInterface* luma = child("Global luminance", QAccessible::Slider);
  ASSERT_NE(luma, nullptr);
  EXPECT_EQ(luma->valueInterface()->minimumValue().toDouble(), -2);
  EXPECT_EQ(luma->valueInterface()->maximumValue().toDouble(), 2);
  // Rounded to hundredths, so 1.234 is stored as 1.23. Global is the last of the four wheels,
  // which puts its luminance at index 11.
  luma->valueInterface()->setCurrentValue(1.234);
  EXPECT_FLOAT_EQ(view->controls().state().wheels[11], 1.23f);
  EXPECT_EQ(view->controls().undoLabel(), "Color Grading");
  EXPECT_EQ(luma->text(QAccessible::Value), "+1.23");
  luma->valueInterface()->setCurrentValue(-7);
  EXPECT_FLOAT_EQ(view->controls().state().wheels[11], -2);
  // One step is 0.1, taking the clamped -2 to -1.9.
  luma->actionInterface()->doAction(QAccessibleActionInterface::increaseAction());
  EXPECT_FLOAT_EQ(view->controls().state().wheels[11], -1.9f);
  // The same value while the wheels are off still switches them on.
  view->controls().applySettings({{"cr.wheels", 0}});
  ASSERT_FALSE(view->controls().state().wheelsEnabled);
  luma->valueInterface()->setCurrentValue(-1.9);
  EXPECT_TRUE(view->controls().state().wheelsEnabled);
  QAccessibleInterface* wheel = child("Global color wheel", QAccessible::ColorChooser);
  ASSERT_NE(wheel, nullptr);
  EXPECT_EQ(wheel->text(QAccessible::Value), "neutral");
  EXPECT_FALSE(wheel->text(QAccessible::Help).isEmpty());
}

TEST_F(DevelopAccessibility, presses_reach_the_panel_buttons_and_disabled_ones_do_nothing) {
  QAccessibleInterface* reset = child("Reset Exposure", QAccessible::Button);
  ASSERT_NE(reset, nullptr);
  EXPECT_TRUE(reset->state().disabled);
  // A disabled element offers no actions, and pressing it directly is refused as well.
  EXPECT_TRUE(reset->actionInterface()->actionNames().isEmpty());
  EXPECT_FALSE(static_cast<HeskRawAXElement*>(reset)->performPress());
  // Moving Exposure off its default is what makes its reset available.
  child("Exposure", QAccessible::Slider)->valueInterface()->setCurrentValue(2.5);
  // The same element, now enabled: refreshed from the view on every query.
  EXPECT_FALSE(reset->state().disabled);
  reset->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
  EXPECT_EQ(view->controls().state().adjust[0], 0);
  // The reset is a step of its own in the undo history, not an undo of the slider's change.
  EXPECT_EQ(view->controls().undoLabel(), "Reset");
  EXPECT_TRUE(reset->state().disabled);

  // A check box toggled by its value and by its action.
  QAccessibleInterface* denoise = child("Denoise", QAccessible::CheckBox);
  ASSERT_NE(denoise, nullptr);
  EXPECT_TRUE(denoise->state().checkable);
  EXPECT_FALSE(denoise->state().checked);
  denoise->valueInterface()->setCurrentValue(1);
  EXPECT_TRUE(view->controls().state().denoise);
  EXPECT_TRUE(denoise->state().checked);
  // Setting a value that already holds leaves the box checked: the value interface sets, while the
  // toggle action below flips.
  denoise->valueInterface()->setCurrentValue(true);
  EXPECT_TRUE(view->controls().state().denoise);
  denoise->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
  EXPECT_FALSE(view->controls().state().denoise);

  // A row scrolled away is revealed before it is pressed.
  QAccessibleInterface* film = child("Film simulation", QAccessible::CheckBox);
  ASSERT_NE(film, nullptr);
  // At a height of 900 this row lies below the viewport, so it starts without a frame.
  EXPECT_TRUE(film->rect().isEmpty());
  film->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
  EXPECT_TRUE(view->controls().state().printSimulation);
  // The press itself scrolled the panel, and the same element now answers with a frame.
  EXPECT_GT(view->panelScroll(), 0);
  EXPECT_FALSE(film->rect().isEmpty());
  // The frame comes in whole screen pixels, so it is mapped back into the view and allowed one
  // point of rounding on each side.
  EXPECT_TRUE(view->currentLayout().viewportRect.adjusted(-1, -1, 1, 1).contains(
      QRectF(view->mapFromGlobal(film->rect().topLeft()), film->rect().size())));

  // The separation row steps through its views.
  QAccessibleInterface* separation = child("Separation debug", QAccessible::Button);
  ASSERT_NE(separation, nullptr);
  EXPECT_EQ(separation->text(QAccessible::Help), "Press to step to the next value");
  // One press goes from 0, "off", to 1, "C plate".
  separation->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
  EXPECT_EQ(view->develop().cmykDebug(), 1);
  EXPECT_EQ(separation->text(QAccessible::Value), "C plate");

  // A header tool is a radio button that arms its tool.
  QAccessibleInterface* crop = child("Crop tool", QAccessible::RadioButton);
  ASSERT_NE(crop, nullptr);
  crop->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
  EXPECT_TRUE(view->toolModes().cropMode());
  EXPECT_TRUE(crop->state().checked);
  // Arming the tool also changes the item list: this button appears while crop mode is on.
  EXPECT_NE(child("Apply crop", QAccessible::Button), nullptr);
  view->toolModes().cancelCropMode();
}

TEST_F(DevelopAccessibility, a_section_header_collapses_its_rows_out_of_the_list) {
  QAccessibleInterface* basic = child("Basic", QAccessible::Button);
  ASSERT_NE(basic, nullptr);
  EXPECT_TRUE(basic->state().expanded);
  ASSERT_NE(child("Exposure", QAccessible::Slider), nullptr);
  basic->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
  // The element fetched before the press is asked again, and it follows the new state without a
  // fresh lookup.
  EXPECT_EQ(basic->text(QAccessible::Value), "collapsed");
  EXPECT_TRUE(basic->state().collapsed);
  // The lookup goes through the rebuilt list, where both the slider and its reset are gone.
  EXPECT_EQ(child("Exposure", QAccessible::Slider), nullptr);
  EXPECT_EQ(child("Reset Exposure", QAccessible::Button), nullptr);
  // A second press opens the section again and brings its rows back.
  basic->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
  EXPECT_NE(child("Exposure", QAccessible::Slider), nullptr);
}

TEST_F(DevelopAccessibility, an_element_whose_view_is_gone_answers_defaults) {
  QAccessibleInterface* exposure = child("Exposure", QAccessible::Slider);
  ASSERT_NE(exposure, nullptr);
  // Stands in for an element that outlived its view: assistive technology may still hold one and
  // ask it questions.
  HeskRawAXElement orphan(nullptr);
  // Given the item of a real, enabled slider, so the defaults below come from the missing view and
  // not from an empty item.
  orphan.adoptItem(static_cast<HeskRawAXElement*>(exposure)->item());
  EXPECT_FALSE(orphan.isValid());
  EXPECT_TRUE(orphan.rect().isEmpty());
  EXPECT_EQ(orphan.currentValue().toDouble(), 0);
  EXPECT_FALSE(orphan.performIncrement());
  EXPECT_FALSE(orphan.performPress());
  EXPECT_TRUE(orphan.actionNames().isEmpty());
  EXPECT_EQ(orphan.parent(), nullptr);
}

}  // namespace
}  // namespace brenlow
