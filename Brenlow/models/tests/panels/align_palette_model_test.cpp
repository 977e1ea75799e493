// The Align palette's buttons: which are enabled for a selection count and
// the To Page mode, what their tooltips say when they are not, and which
// command each press sends.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Brenlow/models/palettes/WexoAlignPaletteModel.h"
#include "Brenlow/models/window-state/WexoEditorEngine.h"

namespace brenlow {
namespace {

// Stands in for the engine and writes each command down as text, so a test can check the kind of
// command, its code and the order in one comparison.
class RecordingEngine : public SVGInfoPanelVMProtocol {
 public:
  void align_element(std::string code) override { calls.push_back("align " + code); }
  void distribute(std::string code) override { calls.push_back("distribute " + code); }
  std::vector<std::string> calls;
};

// Holds the state a real window would supply. The model's callbacks capture this object by
// address, so it must outlive the model and stay where it is.
struct AlignWindow {
  long long count = 0;
  bool to_page = false;
  bool engine = true;
  std::shared_ptr<RecordingEngine> delegate = std::make_shared<RecordingEngine>();
  std::vector<std::string> page_calls;

  WexoAlignPaletteModel model() {
    WexoAlignPaletteModel::Window w;
    w.selectionCount = [this] { return count; };
    w.delegate = [this]() -> std::shared_ptr<SVGInfoPanelVMProtocol> { return delegate; };
    // The engine flag is read once, when the model is built; without it the page callback stays
    // unset. The count, the mode and the delegate are looked up again at each call, so they can
    // change afterwards.
    if (engine) w.alignPage = [this](const std::string& code) { page_calls.push_back("page " + code); };
    w.loadToPage = [this] { return to_page; };
    w.storeToPage = [this](bool on) { to_page = on; };
    return WexoAlignPaletteModel(std::move(w));
  }
};

TEST(AlignPaletteModel, EnablingFollowsCountAndToPage) {
  const auto& first_align = WexoAlignPaletteModel::alignButtons().front();
  const auto& first_distribute = WexoAlignPaletteModel::distributeButtons().front();
  // Aligning needs two objects, or a single one when To Page is on. Distributing needs three in
  // either mode: one object with To Page on enables the align buttons and leaves the distribute
  // buttons off.
  const struct {
    long long count;
    bool to_page;
    bool align;
    bool distribute;
    const char* align_tooltip;
  } cases[] = {
      {0, false, false, false, "Align Left \u2014 select at least two objects (turn on To Page for one)"},
      {0, true, false, false, "Align Left to Page \u2014 select at least one object first"},
      {1, false, false, false, "Align Left \u2014 select at least two objects (turn on To Page for one)"},
      {1, true, true, false, "Align Left to Page"},
      {2, false, true, false, "Align Left"},
      {3, false, true, true, "Align Left"},
      {3, true, true, true, "Align Left to Page"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.count) + (c.to_page ? " to page" : ""));
    AlignWindow window;
    window.count = c.count;
    window.to_page = c.to_page;
    const WexoAlignPaletteModel model = window.model();
    const auto align = model.state(first_align);
    EXPECT_EQ(align.enabled, c.align);
    EXPECT_EQ(align.tooltip, c.align_tooltip);
    const auto distribute = model.state(first_distribute);
    EXPECT_EQ(distribute.enabled, c.distribute);
    EXPECT_EQ(distribute.tooltip, c.distribute ? "Distribute Left Edges"
                                               : "Distribute Left Edges \u2014 select at least three objects");
    // The tooltips are compared for the first button of each group; the enabling rule is checked
    // for them all.
    for (const auto& b : WexoAlignPaletteModel::alignButtons()) EXPECT_EQ(model.state(b).enabled, c.align) << b.code;
    for (const auto& b : WexoAlignPaletteModel::distributeButtons())
      EXPECT_EQ(model.state(b).enabled, c.distribute) << b.code;
  }
}

TEST(AlignPaletteModel, PressesSendTheCommandOfTheModeTheyWereDrawnWith) {
  AlignWindow window;
  window.count = 3;
  WexoAlignPaletteModel model = window.model();
  const auto& middle = WexoAlignPaletteModel::alignButtons()[4];
  EXPECT_EQ(model.state(middle).title, "Align Vertical Center");
  // Goes through the window's store callback, and the model reads the mode back from there when it
  // makes the next title.
  model.setAlignToPage(true);
  EXPECT_TRUE(window.to_page);
  EXPECT_EQ(model.state(middle).title, "Center Vertically on Page");
  // The flag passed with the press decides the route, not the stored mode. To Page is on for both
  // presses, yet the one with false sends "align m" to the delegate. Distributing goes to the
  // delegate even with true.
  model.press(middle, true);
  model.press(middle, false);
  model.press(WexoAlignPaletteModel::distributeButtons()[4], true);
  EXPECT_EQ(window.page_calls, std::vector<std::string>{"page m"});
  EXPECT_EQ(window.delegate->calls, (std::vector<std::string>{"align m", "distribute vm"}));

  // Without an engine or delegate a press does nothing.
  AlignWindow bare;
  // Has to be cleared before model() is called, since the page callback is chosen there.
  bare.engine = false;
  bare.delegate.reset();
  const WexoAlignPaletteModel none = bare.model();
  none.press(middle, true);
  none.press(middle, false);
  EXPECT_TRUE(bare.page_calls.empty());
}

}  // namespace
}  // namespace brenlow
