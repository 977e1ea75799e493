// The Look section's plug-in rows on a real camera file: where the layout
// puts them, what they read, the chooser and the gear asking the host, the
// power switch reaching the preview and the full develop, Alt-click
// removing, the parameters row with and without an editor, and their
// accessibility items.
#include <gtest/gtest.h>

#include <QImage>

#include <array>
#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Brenlow/camera-raw/HeskDevelopPanelPainter.h"
#include "Brenlow/camera-raw/HeskRawAXItem.h"
#include "Brenlow/camera-raw/HeskRawLayout.h"
#include "Brenlow/camera-raw/HeskZoriVedEditView.h"
#include "Brenlow/tests/camera_files.h"
#include "Brenlow/tests/qt_test_app.h"
#include "testing/temp_dir.h"

namespace brenlow {
namespace {

using namespace std::chrono_literals;

TEST(DevelopOFXRows, the_look_section_lays_out_the_plugin_rows_unless_the_panel_rows_are_hidden) {
  for (const bool hidden : {false, true}) {
    HeskRawLayoutInput in;
    in.width = 1200;
    in.height = 4000;
    in.panelRowsHidden = hidden;
    const HeskRawLayout L = HeskComputeRawLayout(in);
    ASSERT_FALSE(L.lutDomainRow.isEmpty());
    if (hidden) {
      for (const QRectF& r : {L.ofxCaption, L.ofxButton, L.ofxPower, L.ofxParamsButton, L.ofxParamsRow})
        EXPECT_TRUE(r.isEmpty());
      for (int code = 14; code <= 17; ++code) EXPECT_TRUE(HeskButtonRect(L, code).isEmpty()) << code;
      continue;
    }
    const double H = 920 + 16, I = 1200 - 16;
    // Below the LUT domain row: caption, then chooser, power and gear on one line.
    EXPECT_EQ(L.ofxCaption, QRectF(QPointF(H, L.lutDomainRow.bottom()), QPointF(I, L.lutDomainRow.bottom() + 14)));
    EXPECT_EQ(L.ofxButton, QRectF(QPointF(H, L.ofxCaption.bottom()), QPointF(I - 64, L.ofxCaption.bottom() + 26)));
    EXPECT_EQ(L.ofxPower, QRectF(QPointF(I - 58, L.ofxButton.top()), QPointF(I - 32, L.ofxButton.bottom())));
    EXPECT_EQ(L.ofxParamsButton, QRectF(QPointF(I - 26, L.ofxButton.top()), QPointF(I, L.ofxButton.bottom())));
    EXPECT_EQ(L.ofxParamsRow.height(), 20);
    EXPECT_EQ(L.ofxParamsRow.top(), L.ofxButton.bottom() + 4);
    EXPECT_EQ(L.ofxParamsRow.left(), 920);
    EXPECT_LE(L.ofxParamsRow.bottom(), L.sectionBodies[kHeskLook].bottom());
    EXPECT_EQ(HeskButtonRect(L, 14), L.ofxButton);
    EXPECT_EQ(HeskButtonRect(L, 15), L.ofxParamsRow);
    EXPECT_EQ(HeskButtonRect(L, 16), L.ofxParamsButton);
    EXPECT_EQ(HeskButtonRect(L, 17), L.ofxPower);
  }
}

TEST(DevelopOFXRows, the_rows_name_the_plugin_its_bake_and_its_parameters) {
  struct Case {
    const char* what;
    HeskPanelPaintState::OFX ofx;  // identifier, label, busy, enabled, editor, chooser, parameters
    const char* row;
    const char* params;
  };
  const Case cases[] = {
      {"none", {"", "", false, true, true, true, 0}, "None", "OFX parameters\u2026"},
      {"none, nobody offers any", {"", "", false, true, false, false, 0}, "None (no plug-ins offered here)",
       "OFX parameters\u2026"},
      {"a label", {"org.x", "Glow", false, true, true, true, 0}, "Glow", "OFX parameters\u2026"},
      {"no label, baking", {"org.x", "", true, true, true, false, 2}, "org.x\u2026", "OFX parameters\u2026 (2)"},
      {"switched off", {"org.x", "Glow", false, false, true, true, 3}, "Glow", "OFX parameters\u2026 (3)"},
      {"no editor", {"org.x", "Glow", false, true, false, true, 3}, "Glow",
       "OFX parameters\u2026 (no editor here)"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(HeskOFXRowText(c.ofx), c.row) << c.what;
    EXPECT_EQ(HeskOFXParamsRowText(c.ofx), c.params) << c.what;
  }
}

struct OFXRowsView {
  korvi::testing::TempDir dir;
  std::unique_ptr<HeskZoriVedEditView> view;
  explicit OFXRowsView(const std::filesystem::path& camera) {
    ensure_qt_test_application();
    const std::filesystem::path file = dir / "IMG_6D.dng";
    std::filesystem::copy_file(camera, file);
    view = std::make_unique<HeskZoriVedEditView>(file);
    view->resize(1200, 800);
    view->show();
    if (view->collapsedSections() & (1u << kHeskLook)) view->toggleSection(kHeskLook);
  }
  // Presses and releases a panel element, scrolling the panel until it shows.
  void press(int code, Qt::KeyboardModifiers mods = {}) {
    for (int i = 0; i < 200; ++i) {
      const HeskRawLayout L = view->currentLayout();
      const QRectF b = HeskButtonRect(L, code);
      if (L.viewportRect.contains(b)) break;
      const double step = b.center().y() > L.viewportRect.center().y() ? -30 : 30;
      view->pointer().wheel(L.viewportRect.center(), QPointF(0, step), QPointF(0, step * 4), {});
    }
    const HeskRawLayout L = view->currentLayout();
    ASSERT_TRUE(L.viewportRect.contains(HeskButtonRect(L, code))) << code;
    const QPointF at = HeskButtonRect(L, code).center();
    view->pointer().press(at, 1, mods);
    view->pointer().release(at, mods);
  }
  HeskRawAXItem axItem(const std::string& identifier) const {
    for (const HeskRawAXItem& item : HeskBuildAXItems(HeskRawViewPainter::panelPaintState(*view), view->currentLayout(), false))
      if (item.identifier == identifier) return item;
    ADD_FAILURE() << "no item " << identifier;
    return {};
  }
  QColor previewCentre() const {
    run_events_for(50ms);
    const QImage shown = view->grab().toImage();
    return shown.pixelColor(view->currentLayout().previewRect.center().toPoint() * shown.devicePixelRatio());
  }
  // The centre pixel of the full develop, 8-bit.
  std::array<int, 3> developedCentre() {
    HeskDevelopedPixels got;
    bool landed = false;
    view->developedPixelsRGBA8WithCompletion([&](HeskDevelopedPixels p) {
      got = std::move(p);
      landed = true;
    });
    EXPECT_TRUE(run_events_until([&] { return landed; }, 90s));
    if (!got.pixels || got.width < 1 || got.height < 1) return {-1, -1, -1};
    const std::size_t at = std::size_t(got.height / 2) * std::size_t(got.rowBytes) + std::size_t(got.width / 2) * 4;
    return {(*got.pixels)[at], (*got.pixels)[at + 1], (*got.pixels)[at + 2]};
  }
};

TEST(DevelopOFXRows, the_plugin_rows_choose_switch_and_remove_the_plugin_of_the_develop) {
  const std::filesystem::path camera = camera_file();
  if (camera.empty()) GTEST_SKIP() << "no camera file";
  OFXRowsView v(camera);
  HeskZoriVedEditView& view = *v.view;
  ASSERT_TRUE(run_events_until([&] { return view.session().haveFullRes() && view.develop().hasDevelopedPreview(); }, 90s))
      << view.status();
  std::atomic<int> renders{0};
  // Paints the picture pure red, so the preview and the develop show whose pixels they have.
  view.onRenderOFXPlugin = [&](const std::string& id, float* rgba, int width, int height, const nlohmann::json&) {
    ++renders;
    if (id != "org.test.red") return std::string("unknown plug-in");
    for (std::size_t i = 0; i < std::size_t(width) * height; ++i) {
      rgba[i * 4] = 1;
      rgba[i * 4 + 1] = rgba[i * 4 + 2] = 0;
    }
    return std::string();
  };
  HeskOFXPass& pass = view.ofxPass();

  // Nobody offers plug-ins: the chooser, the gear and the rest do nothing.
  EXPECT_FALSE(v.axItem("ofx").enabled);
  EXPECT_EQ(v.axItem("ofx").value, "None (no plug-ins offered here)");
  for (const int code : {14, 15, 16, 17}) v.press(code);
  EXPECT_TRUE(pass.identifier().empty());

  // The chooser and the gear ask for a plug-in; the one chosen runs over the preview.
  int asked = 0, changes = 0;
  view.onChooseOFX = [&] {
    ++asked;
    view.setOFXPlugin("org.test.red", nlohmann::json::object(), "Paint Red");
  };
  view.onAdjustmentsChanged = [&] { ++changes; };
  EXPECT_TRUE(v.axItem("ofx").enabled && v.axItem("ofx.gear").enabled);
  EXPECT_FALSE(v.axItem("ofx.power").enabled);
  v.press(17);  // no plug-in: the switch does nothing
  EXPECT_EQ(changes, 0);
  v.press(16);
  EXPECT_EQ(asked, 1);
  EXPECT_EQ(pass.identifier(), "org.test.red");
  EXPECT_EQ(pass.label(), "Paint Red");
  ASSERT_TRUE(run_events_until([&] { return !pass.image().isNull() && !pass.busy(); }, 60s));
  QColor centre = v.previewCentre();
  EXPECT_GT(centre.red(), 200);
  EXPECT_LT(centre.green(), 40);
  EXPECT_EQ(v.axItem("ofx").value, "Paint Red");
  EXPECT_TRUE(v.axItem("ofx.power").enabled && v.axItem("ofx.power").on);
  if (const char* shot = std::getenv("KORVI_OFX_ROWS_SHOT")) view.grab().save(shot);
  EXPECT_EQ(v.developedCentre()[1], 0) << "the develop left the plug-in out";

  // The power switch leaves the plug-in out of the preview and the develop, and puts it back.
  v.press(17);
  EXPECT_FALSE(pass.enabled());
  EXPECT_FALSE(v.axItem("ofx.power").on);
  EXPECT_EQ(changes, 1);
  centre = v.previewCentre();
  EXPECT_LT(centre.red() - centre.green(), 120) << "the preview still shows the bake";
  const int before = renders;
  const std::array<int, 3> plain = v.developedCentre();
  EXPECT_EQ(renders, before) << "the switched-off plug-in ran in the develop";
  EXPECT_GT(plain[1], 10);
  v.press(17);
  EXPECT_TRUE(pass.enabled());
  ASSERT_TRUE(run_events_until([&] { return !pass.image().isNull() && !pass.busy(); }, 60s));
  EXPECT_GT(v.previewCentre().red(), 200);

  // Without a parameter editor the parameters row does nothing and says so;
  // the gear asks for a plug-in instead.
  v.press(15);
  EXPECT_EQ(asked, 1);
  EXPECT_FALSE(v.axItem("ofx.params").enabled);
  EXPECT_EQ(v.axItem("ofx.params").value, "no parameter editor in this window");
  v.press(16);
  EXPECT_EQ(asked, 2);
  // With an editor both go to it, and the row counts the parameters.
  int edits = 0;
  view.onOpenOFXParams = [&] { ++edits; };
  view.setOFXPlugin("org.test.red", {{"amount", {1.0}}, {"mix", {0.5}}});
  v.press(15);
  v.press(16);
  EXPECT_EQ(edits, 2);
  EXPECT_EQ(asked, 2);
  EXPECT_TRUE(v.axItem("ofx.params").enabled);
  EXPECT_EQ(v.axItem("ofx.params").label, "OFX parameters (2)");

  // Alt-click removes the plug-in and its bake; with none it asks again.
  v.press(14, Qt::AltModifier);
  EXPECT_TRUE(pass.identifier().empty());
  EXPECT_TRUE(pass.image().isNull());
  EXPECT_EQ(v.axItem("ofx").value, "None");
  EXPECT_EQ(asked, 2);
  const int removed = changes;
  EXPECT_GT(removed, 2);
  view.onChooseOFX = [&] { ++asked; };
  v.press(14, Qt::AltModifier);
  EXPECT_EQ(asked, 3);
  ASSERT_TRUE(run_events_until([&] { return !pass.busy(); }, 30s));
}

}  // namespace
}  // namespace brenlow
