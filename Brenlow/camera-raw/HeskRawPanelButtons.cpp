/*
 * Carries out a panel button's action, given its code and the point where the pointer was
 * released. fire checks that point against the button's element, then runs through a chain of code
 * tests and hands the work to the view's tool modes, controls, develop link, output profiles or
 * host hooks. Codes 14 to 17 go on to fireOFX, and a code that no branch names goes to the
 * controls' pressButton. The class holds only a reference to the view, so each call reads layout
 * and state afresh.
 */
#include "Brenlow/camera-raw/HeskRawPanelButtons.h"

#include "Brenlow/camera-raw/HeskDevelopPanelPainter.h"
#include "Brenlow/camera-raw/HeskZoriVedEditView.h"

namespace brenlow {

// The first matching branch takes the code, so order counts: 115 in crop mode has to be tested
// before the plain 115, and the named codes before the final fallback.
void HeskRawPanelButtons::fire(int code, QPointF p, Qt::KeyboardModifiers mods) {
  HeskZoriVedEditView& v = view_;
  const HeskRawLayout L = v.currentLayout();
  double slop = 0;
  // The header's preset label is as wide as its text.
  const QRectF element = code == 20 ? HeskHeaderPresetRect(L, v.appliedPresetName(), v.font()) : HeskButtonRect(L, code, &slop);
  // A release off the element drops the press. Code 0 is what the pointer routing passes when no
  // button was pressed.
  if (code == 0 || !HeskRectContains(element, p, slop)) return;
  const bool alt = mods & Qt::AltModifier;
  if (code >= 25 && code <= 27) {
    static constexpr const char* kTools[3] = {"zoom", "crop", "straighten"};
    const std::string tool = kTools[code - 25];
    // The button of the active crop or straighten tool goes back to zoom: code 26 while "crop" is
    // active arms "zoom", which also cancels the crop edit.
    v.toolModes().armTool(tool == v.toolModes().activeToolID() && tool != "zoom" ? std::string("zoom") : tool);
  } else if (code == 4) {
    v.outputProfiles().toggleOpen(L);
  } else if (code == 12) {
    v.develop().stepCmykDebug(alt);
  } else if (code == 22) {
    // Alt-click clears the curves; a click asks the host for its palette.
    if (alt)
      v.controls().clearHSLCurves();
    else
      v.heskHostOpenHSLCurves();
  } else if (code >= 46 && code <= 54) {
    // Codes 46 to 54 become presets 0 to 8, so 49 gives 3, the 1:1 crop.
    v.toolModes().applyCropPreset(code - 46);
  } else if (code == 55) {
    v.toolModes().swapCropAspect();
  } else if (code >= 32 && code < 32 + kHeskPanelSections) {
    v.toggleSectionEye(code - 32);
  } else if (code >= 60 && code < 60 + kHeskPanelSections) {
    v.toggleSection(code - 60);
  } else if (code == 2 || code == 6 || code == 29) {
    // Drawn disabled while saving or with nothing shown.
    const HeskPanelPaintState state = HeskRawViewPainter::panelPaintState(v);
    // The state is read at the release, so a save that started after the press still blocks the
    // button.
    if (state.saving || !state.displayImage) return;
    if (code == 29) {
      // Without a title the host's action isn't tried; when it is tried and returns false, the
      // save below runs instead.
      if (v.onSaveAlias) v.onSaveAlias();
    } else if (code == 2 && !v.heskHostPrimaryActionTitle().empty() && v.heskHostPrimaryAction()) {
      // The host's own primary action stands for the save.
    } else {
      v.develop().saveDevelopedInMode(code == 6 ? 2 : 0);
    }
  } else if (code == 3) {
    v.requestClose();
  } else if (code == 30) {
    if (v.onCancel)
      v.onCancel();
    else
      v.requestClose();
  } else if (code == 1) {
    v.toolModes().cancelCropMode();
    v.toolModes().crop().freeAspect();
    v.controls().pressButton(1);
  } else if (code == 115 && v.toolModes().cropMode()) {
    v.toolModes().crop().resetEdits();
  } else if (code == 115) {
    v.toolModes().crop().freeAspect();
    v.controls().pressButton(115);
  } else if (code == 18 || code == 20) {
    v.heskHostChoosePreset();
  } else if (code == 10) {
    // Alt removes the table; a plain click, or Alt with none, opens the menu.
    const HeskDevelopState& st = v.controls().state();
    if (alt && (!st.lutPath.empty() || !st.lutName.empty()))
      v.controls().setLUT({}, {}, {});
    else
      v.heskHostChooseLUT();
  } else if (code >= 14 && code <= 17) {
    fireOFX(code, alt);
  } else if (code == 19) {
    v.controls().toggleLUTEnabled();
  } else if (code == 13) {
    v.controls().stepLUTDomain(alt);
  } else if (code == 45) {
    // Alt goes back to the automatic match; a plain click opens the menu.
    if (alt)
      v.controls().chooseLensProfileAsStep("", false);
    else
      v.heskHostChooseLens();
  } else if (code == 56) {
    if (v.toolModes().cropMode())
      v.toolModes().commitCrop();
    else
      v.toolModes().enterCropMode();
  } else {
    v.controls().pressButton(code);
  }
}

void HeskRawPanelButtons::fireOFX(int code, bool alt) {
  HeskZoriVedEditView& v = view_;
  const bool plugin = !v.ofxPass().identifier().empty();
  const auto changed = [&v] {
    // The applied preset no longer describes the develop.
    if (!v.appliedPresetName().empty()) v.setAppliedPresetName({});
    v.heskHostAdjustmentsChanged();
    v.setNeedsRender();
  };
  if (code == 14) {
    if (alt && plugin) {
      v.setOFXPlugin({}, nlohmann::json());
      changed();
    } else {
      v.heskHostChooseOFX();
    }
  } else if (code == 15) {
    if (plugin) v.heskHostOpenOFXParams();
  } else if (code == 16) {
    // Unlike button 15, this one falls back to the chooser, both with no plug-in set and when the
    // host reports that it opened no parameters.
    if (!plugin || !v.heskHostOpenOFXParams()) v.heskHostChooseOFX();
  } else if (code == 17 && plugin) {
    v.ofxPass().setEnabled(!v.ofxPass().enabled());
    v.ofxPass().schedule(v.controls().state().sectionsBypassed);
    changed();
  }
}

}  // namespace brenlow
