// A document window's colour picker window on a real vector master and a
// raster document: live colours preview on the selection without an undo
// step, OK leaves exactly one, Cancel and the close button leave nothing,
// typed CMYK is appended to the swatch library (never rewriting another
// swatch), and on a raster document the pick becomes the foreground or
// background colour.
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <algorithm>
#include <cctype>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "Brenlow/controls/WexoColorPickerWidget.h"
#include "Brenlow/controls/WexoColorPickerWindow.h"
#include "Brenlow/doc-manager/WexoDocManager.h"
#include "Brenlow/doc-manager/XColors.h"
#include "Brenlow/models/controls/WexoFillStrokeProxy.h"
#include "Brenlow/models/engine/WexoSkiaEngine.h"
#include "Brenlow/models/palettes/WexoTextEditState.h"
#include "Brenlow/models/window-controller/new_divuz_document.h"
#include "Brenlow/tests/qt_test_app.h"
#include "SkiaBridge/raster-facade/file_road.h"
#include "SkiaBridge/raster-facade/raster_session.h"
#include "SkiaBridge/WexoSkiaModel.h"
#include "vector-engine/scene/scene.h"
#include "packages/utilities/settings/CRSettings.h"
#include "platform/main_queue.h"

namespace brenlow {

namespace {

using namespace std::chrono_literals;
using Target = SVGPanelEnumColorType;
using F = WexoColorTabField;

// The rect carries a red fill and a blue stroke, two different paints, so a test can tell which
// one a pick changed. Its id "a" is what rect_paint() searches for, and both colours are what the
// cancel test expects to find again.
const char* kDocument =
    "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"200\" height=\"100\">"
    "<g id=\"L1\"><title>Layer 1</title>"
    "<rect id=\"a\" x=\"10\" y=\"10\" width=\"20\" height=\"20\" fill=\"#ff0000\" stroke=\"#0000ff\"/>"
    "</g></svg>";

// The picker reports hex in capitals while the expectations on the document use small letters, so
// document text passes through here before it is compared. The lambda takes unsigned char because
// std::tolower is undefined for negative char values.
std::string lower(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return char(std::tolower(c)); });
  return text;
}

// Gives each test its own document manager and three views of the same document: text() is the
// serialised form, rect_paint() reads the live scene node, and steps() gives the undo position. A
// preview shows in the second but not in the other two, which is how the tests tell it from a
// commit.
class ColorPickerWindow : public ::testing::Test {
 protected:
  // The Qt application has to exist before any widget is made. Draining the queue first keeps work
  // posted by an earlier test from running against this controller, and the settings source hands
  // out default settings, so the results do not depend on stored ones.
  void SetUp() override {
    ensure_qt_test_application();
    platform::drain_main_queue();
    controller_ = std::make_shared<WexoDocManager>();
    controller_->view().set_settings_source([] { return utilities::CRSettings{}; });
  }
  void TearDown() override {
    // The controller goes first; the queue and the event loop then run, so that tasks and deferred
    // deletions left behind end here and not inside the next test.
    controller_.reset();
    platform::drain_main_queue();
    run_events_for(10ms);
  }

  WexoSkiaEngine& vector_document() {
    WexoSkiaEngine& engine = controller_->vector().native_engine();
    // EXPECT and not ASSERT, because a fatal assertion returns without a value and this helper has
    // to return a reference.
    EXPECT_TRUE(engine.bootMaster(kDocument));
    skiabridge::WexoSkiaModel& master = *engine.native_model;
    // Colours are previewed and committed on the selection, so everything in the document is
    // selected before a picker opens. This is written straight into the scene and leaves steps()
    // at 0.
    master.masterScene()->selection = master.masterNodeIdsForNids(master.masterSelectAllNids(std::nullopt));
    return engine;
  }
  std::string text() { return lower(controller_->vector().native_engine().js_get_svg_string_a().value_or("")); }
  // What the canvas draws, preview included.
  std::string rect_paint(const char* name) {
    // Walks the tree depth first with a stack of pointers into the live scene, which holds as long
    // as nothing edits the scene during the walk. If no element has id "a" the result is
    // "<missing>", which equals no colour and so shows plainly in a failed comparison.
    std::vector<const svgscene::Node*> stack{&controller_->vector().skia_model()->masterScene()->root};
    while (!stack.empty()) {
      const svgscene::Node* n = stack.back();
      stack.pop_back();
      if (n->type == svgscene::NodeType::element && n->attr("id") == "a") return lower(n->attr(name));
      for (const svgscene::Node& child : n->children) stack.push_back(&child);
    }
    return "<missing>";
  }
  // The position in the undo history: 0 on a freshly booted document, and one higher for each
  // committed step.
  std::int64_t steps() { return controller_->vector().skia_model()->undoCursor(); }

  // The picker the engine's colour pick opens, as the proxy asks for it.
  WexoColorPickerWindow* pick(Target target, const std::string& hex = "#ff0000") {
    // The queue is drained before the window is asked for, so an opening that was posted rather
    // than made at once has taken place. The result can be null, so callers assert on it, and they
    // fetch a new pointer for each opening.
    controller_->vector().native_engine().pick_color(hex, target);
    platform::drain_main_queue();
    return controller_->tools().color_picker().color_window();
  }
  static QPushButton* button(QWidget& window, const char* title) {
    // Searches all descendants of the window, since findChildren is recursive by default, and
    // compares the visible label exactly. A renamed or translated button gives null.
    for (QPushButton* b : window.findChildren<QPushButton*>())
      if (b->text() == title) return b;
    return nullptr;
  }

  std::shared_ptr<WexoDocManager> controller_;
};

}  // namespace

TEST_F(ColorPickerWindow, live_colours_preview_and_ok_commits_one_undo_step) {
  vector_document();
  const std::string before = text();
  WexoColorPickerWindow* window = pick(Target::fill);
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(window->windowTitle().toStdString(), "Fill Color");
  EXPECT_TRUE(window->windowFlags().testFlag(Qt::Tool));
  EXPECT_TRUE(window->isVisible());
  EXPECT_EQ(window->picker().model().currentHex(), "#FF0000") << "opened on the paint";

  // Two colours are committed so that the second has to replace the first preview. The fill goes
  // from #ff0000 through #00ff00 to #0000ff, yet the later undo must lead straight back to red,
  // with no stop at green.
  window->picker().model().commitHex("00FF00");
  window->picker().model().commitHex("0000FF");
  EXPECT_EQ(rect_paint("fill"), "#0000ff");
  EXPECT_EQ(text(), before) << "a preview is not the document's";
  EXPECT_EQ(steps(), 0) << "a preview is no step";
  EXPECT_TRUE(controller_->vector().native_engine().paintPreviewActive);

  // A real click on the button covers its wiring as well as the model's ok(). The events run
  // afterwards let the window finish closing before color_window() is checked.
  QTest::mouseClick(button(*window, "OK"), Qt::LeftButton);
  run_events_for(10ms);
  EXPECT_EQ(controller_->tools().color_picker().color_window(), nullptr) << "OK closes the window";
  EXPECT_FALSE(controller_->vector().native_engine().paintPreviewActive);
  EXPECT_EQ(rect_paint("fill"), "#0000ff");
  EXPECT_NE(text().find("fill=\"#0000ff\""), std::string::npos) << text();
  EXPECT_EQ(steps(), 1);
  controller_->vector().native_engine().menuUndo();
  EXPECT_EQ(text(), before) << "one undo step takes the whole pick back";
}

TEST_F(ColorPickerWindow, cancel_and_the_close_button_leave_the_document_as_it_was) {
  vector_document();
  const std::string before = text();
  // Round one previews the stroke and presses Cancel; round two previews the fill and closes the
  // window. Both use the same document and compare with the same text, so the second round would
  // also notice anything the first left behind.
  for (const bool by_close_button : {false, true}) {
    WexoColorPickerWindow* window = pick(by_close_button ? Target::fill : Target::stroke);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->windowTitle().toStdString(), by_close_button ? "Fill Color" : "Stroke Color");
    window->picker().model().commitHex("00FF00");
    EXPECT_EQ(rect_paint(by_close_button ? "fill" : "stroke"), "#00ff00") << "previewed";
    // A half-typed field is not committed by the Cancel.
    QLineEdit* red = window->picker().fieldBox(F::r);
    // The field must have the focus when the window goes away: a QLineEdit signals the end of
    // editing when it loses focus, and that could commit the typed "12" during a Cancel.
    red->setFocus();
    QTest::keyClicks(red, "12");
    if (by_close_button) {
      window->close();
    } else {
      QTest::mouseClick(button(*window, "Cancel"), Qt::LeftButton);
    }
    run_events_for(10ms);
    EXPECT_EQ(controller_->tools().color_picker().color_window(), nullptr);
    EXPECT_FALSE(controller_->vector().native_engine().paintPreviewActive);
    EXPECT_EQ(text(), before) << (by_close_button ? "close button" : "Cancel");
    // Both paints are checked in each round, so a restore that put the old colour on the wrong
    // paint would fail as well.
    EXPECT_EQ(rect_paint("fill"), "#ff0000");
    EXPECT_EQ(rect_paint("stroke"), "#0000ff");
    EXPECT_EQ(steps(), 0);
  }
}

TEST_F(ColorPickerWindow, a_new_opening_closes_the_old_one_and_each_opener_hears_once) {
  vector_document();
  std::vector<std::string> heard;
  // The done callback records the opener's name with its outcome. It holds the list by reference,
  // so both requests must have ended before the test returns; the second one's ok() sees to that.
  // The name is a pointer to a literal and outlives the callback.
  const auto request = [&heard](const char* who) {
    WexoColorPickRequest r;
    r.initial = "none";
    r.title = who;
    r.done = [&heard, who](bool ok) { heard.push_back(std::string(who) + (ok ? " ok" : " ended")); };
    r.apply = [](const std::string&) {};
    return r;
  };
  controller_->tools().color_picker().present(request("first"));
  WexoColorPickerWindow* first = controller_->tools().color_picker().color_window();
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->picker().model().currentHex(), "#000000") << "none opens on black";
  // Presented while the first window is still open, which must end the first request with false.
  // The pointer to the first window is not used after this.
  controller_->tools().color_picker().present(request("second"));
  ASSERT_NE(controller_->tools().color_picker().color_window(), nullptr);
  controller_->tools().color_picker().color_window()->picker().model().ok();
  run_events_for(10ms);
  // Comparing the whole list checks the order and also that no opener was told twice.
  EXPECT_EQ(heard, (std::vector<std::string>{"first ended", "second ok"}));
}

TEST_F(ColorPickerWindow, the_proxy_opens_the_picker_once_per_double_click_and_not_on_a_mixed_paint) {
  vector_document();
  WexoTextEditState text_edit;
  SVGInfoPanelVM& paint = *controller_->palettes().svg_info_panel_sui_vm();
  paint.fillHex.set("#ff0000");
  // "mixed" is not a colour, so the picker would have no single value to open on.
  paint.strokeHex.set("mixed");
  WexoFillStrokeProxy proxy(paint, text_edit, false);
  // Called on the class and not on a proxy, so what it records is not tied to one proxy's
  // lifetime. The call here names the stroke ahead of the fill openings counted below; the raster
  // test names the fill ahead of its stroke opening.
  WexoFillStrokeProxy::colorPickerOpenAllowed(Target::stroke, 0, 0);  // the record of earlier tests

  proxy.openColorPicker(Target::stroke);
  platform::drain_main_queue();
  EXPECT_EQ(controller_->tools().color_picker().color_window(), nullptr) << "a mixed paint opens no picker";
  // The refused opening still makes the stroke the active paint.
  EXPECT_EQ(paint.active_paint(), Target::stroke);

  int opened = 0;
  // Each window that opens is cancelled before the next attempt, so a window still on screen
  // cannot be the reason for a refusal. The three attempts are milliseconds apart, and just the
  // first should get through.
  for (int i = 0; i < 3; ++i) {
    proxy.openColorPicker(Target::fill);
    platform::drain_main_queue();
    if (WexoColorPickerWindow* window = controller_->tools().color_picker().color_window()) {
      ++opened;
      EXPECT_EQ(window->picker().model().currentHex(), "#FF0000");
      window->picker().model().cancel();
      run_events_for(5ms);
    }
  }
  EXPECT_EQ(opened, 1) << "repeats within the double-click interval are held back";
}

TEST_F(ColorPickerWindow, on_a_raster_document_ok_sets_the_background_and_cancel_changes_nothing) {
  std::string error;
  ASSERT_TRUE(controller_->raster().ensure_divuz_model().files().newDocumentWithWidth(12, 10, 72, 3, 0, 0, &error))
      << error;
  // Binding follows the creation of the raster document. From here on the panel's fillHex stands
  // for the foreground and its strokeHex for the background, as the window titles below confirm.
  controller_->tools().bind_panel_models();
  SVGInfoPanelVM& paint = *controller_->palettes().svg_info_panel_sui_vm();
  paint.fillHex.set("#000000");
  paint.strokeHex.set("#ffffff");

  // The raster face of the proxy reaches the picker through the window's engine.
  WexoTextEditState text_edit;
  WexoFillStrokeProxy proxy(paint, text_edit, true);
  WexoFillStrokeProxy::colorPickerOpenAllowed(Target::fill, 0, 0);
  proxy.openColorPicker(Target::stroke);
  platform::drain_main_queue();
  WexoColorPickerWindow* window = controller_->tools().color_picker().color_window();
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(window->picker().model().currentHex(), "#FFFFFF");
  EXPECT_EQ(window->windowTitle().toStdString(), "Background Color");
  // A colour is previewed before the Cancel, so the check after it shows that the preview was
  // dropped and not merely that nothing happened.
  window->picker().model().commitHex("336699");
  window->picker().model().cancel();
  run_events_for(5ms);
  EXPECT_EQ(paint.strokeHex(), "#ffffff") << "Cancel keeps the background";

  // pick() goes through the vector engine even though the open document is a raster one. The title
  // shows that the fill target is then presented as the foreground.
  window = pick(Target::fill, "#000000");
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(window->windowTitle().toStdString(), "Foreground Color");
  window->close();
  run_events_for(5ms);

  window = pick(Target::stroke, "#ffffff");
  ASSERT_NE(window, nullptr);
  window->picker().model().commitHex("336699");
  window->picker().model().ok();
  run_events_for(5ms);
  // The new background has to reach both the panel and the raster session, while the foreground
  // stays black.
  EXPECT_EQ(paint.strokeHex(), "#336699");
  EXPECT_EQ(paint.fillHex(), "#000000");
  EXPECT_EQ(divuz_session_background(), std::optional<std::string>("#336699"));
}

TEST_F(ColorPickerWindow, typed_cmyk_is_appended_as_a_swatch_and_shown_again_exactly) {
  WexoSkiaEngine& engine = vector_document();
  // Another swatch of the same hex with other ink values, and a gradient.
  const nlohmann::json library = nlohmann::json::parse(R"([
    {"id":"g","name":"Grad","hex":"#FF0000","c":1,"m":2,"y":3,"k":4,
     "gradient":{"type":"linear","stops":[]}},
    {"id":"s1","name":"Mine","hex":"#ff0000","c":0,"m":99,"y":100,"k":0}
  ])");
  // Both swatches have the red of the rect's fill. The gradient comes first with inks 1, 2, 3, 4,
  // and "s1" follows with 0, 99, 100, 0 and its hex in small letters, so the lookup must pass over
  // gradients and ignore case to arrive at "s1".
  engine.js_swatch_set_library_a(library.dump(), false);

  WexoColorPickerWindow* window = pick(Target::fill);
  ASSERT_NE(window, nullptr);
  ASSERT_TRUE(window->picker().model().cmykOverride()) << "the swatch's values, not a conversion";
  EXPECT_EQ(*window->picker().model().cmykOverride(), (WexoCMYKPercent{0, 99, 100, 0}));

  // One ink changes and the others stay. After the dropped cyan entry the values are C 0, M 99, Y
  // 100, K 12.5.
  window->picker().model().commit(F::k, 12.5);
  window->picker().model().commit(F::c, std::numeric_limits<double>::quiet_NaN());  // not a number: dropped
  // The typed values and their hex are copied before ok(), because the window and its model may be
  // gone afterwards.
  const WexoCMYKPercent typed = *window->picker().model().cmykOverride();
  const std::string hex = window->picker().model().currentHex();
  window->picker().model().ok();
  platform::drain_main_queue();
  run_events_for(5ms);

  const nlohmann::json after = nlohmann::json::parse(engine.js_swatch_get_library_a());
  // At least three: the two given swatches and the new one. The fill may add a colour swatch of
  // its own, so the count is not fixed.
  ASSERT_GE(after.size(), 3u) << after.dump();
  EXPECT_EQ(after[0], library[0]);
  EXPECT_EQ(after[1], library[1]) << "another swatch's values are never rewritten";
  std::vector<nlohmann::json> pinned;
  for (const nlohmann::json& swatch : after) {
    // Having a "k" key is what marks a swatch as CMYK. Leaving out the two given ids keeps the
    // swatches that the pick itself added.
    if (swatch.contains("k") && swatch["id"] != "g" && swatch["id"] != "s1") pinned.push_back(swatch);
    // The document's own colour swatch (made by the fill) keeps its RGB form.
    if (swatch["id"] != "g" && swatch["id"] != "s1" && !swatch.contains("k")) EXPECT_FALSE(swatch.contains("c"));
  }
  ASSERT_EQ(pinned.size(), 1u) << after.dump();
  EXPECT_EQ(pinned[0]["hex"], hex);
  EXPECT_EQ(pinned[0]["k"].get<double>(), 12.5);
  EXPECT_EQ(pinned[0]["c"].get<double>(), typed.c);
  // The name shows whole percentages, with 12.5 rounded up to 13, while the swatch stores 12.5
  // itself.
  EXPECT_EQ(pinned[0]["name"], "C=0 M=99 Y=100 K=13");
  EXPECT_EQ(steps(), 2) << "the fill and the pin are one undo step each";
  const auto pins = [&] {
    std::size_t n = 0;
    // The library is parsed afresh on each call, so the count follows undo and redo.
    for (const nlohmann::json& swatch : nlohmann::json::parse(engine.js_swatch_get_library_a()))
      n += swatch.contains("k") && swatch["id"] != "g" && swatch["id"] != "s1";
    return n;
  };
  // The pin is the later of the two steps, so one undo is enough to remove it. The redo has to
  // bring back the very same library, ids included.
  ASSERT_TRUE(controller_->vector().skia_model()->undo());
  EXPECT_EQ(pins(), 0u) << "undo takes the pin back";
  ASSERT_TRUE(controller_->vector().skia_model()->redo());
  EXPECT_EQ(nlohmann::json::parse(engine.js_swatch_get_library_a()), after);

  // Opened on that colour again, the picker shows the typed values; the same
  // values at OK write nothing.
  window = pick(Target::fill, hex);
  ASSERT_NE(window, nullptr);
  ASSERT_TRUE(window->picker().model().cmykOverride());
  EXPECT_EQ(*window->picker().model().cmykOverride(), typed);
  window->picker().model().ok();
  platform::drain_main_queue();
  // An unchanged OK must neither add a second swatch nor alter the first.
  EXPECT_EQ(nlohmann::json::parse(engine.js_swatch_get_library_a()), after);
}

}  // namespace brenlow
