/*
 * Turns the panel's paint state and layout into the flat list that assistive technology reads.
 * HeskBuildAXItems walks the panel and hands its controls to Builder::add, which drops those
 * without a rectangle and cuts scrolling ones to the viewport. No state is kept between calls, so
 * the list is as current as the state and layout passed in. The identifiers carry an item's
 * identity from one list to the next: HeskRawAXSide finds its elements and announces changes by
 * them, so a changed string must be changed there too.
 */
#include "Brenlow/camera-raw/HeskRawAXItem.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>

#include "Brenlow/camera-raw/HeskDevelopControls.h"
#include "Brenlow/camera-raw/HeskDevelopPanelPainter.h"
#include "Brenlow/camera-raw/HeskRawLayout.h"
#include "platform/numbers.h"
#include "raw/raw_engine.h"

namespace brenlow {

namespace {

// Strict comparisons make a rectangle with no width or no height absent, and one with a NaN edge
// too.
bool present(const QRectF& r) { return r.left() < r.right() && r.top() < r.bottom(); }

// Whether a section's eye shows it taking part, as the panel draws it.
bool section_enabled(const HeskPanelPaintState& state, int section) {
  // Colour grading needs both its own switch on and its bypass bit clear, while HSL curves go by
  // their flag alone. Lens corrections and crop have no off state here.
  const HeskDevelopState& s = *state.develop;
  switch (section) {
    case kHeskVectorscope: return state.scopeEyeOpen;
    case kHeskHSLCurves: return s.hslEnabled;
    case kHeskColorGrading: return s.wheelsEnabled && !(s.sectionsBypassed & HeskPanelSectionBypassBit(section));
    case kHeskLensCorrections:
    case kHeskCrop: return true;
    default: return !(s.sectionsBypassed & HeskPanelSectionBypassBit(section));
  }
}

// The name a reset box's item takes: the slider's label or the control's.
std::string reset_name(int code) {
  // Slider codes run on from kHeskFirstSliderCode in table order, so the difference is the table
  // index. This range is tested first; a code known to neither branch gets an empty name.
  if (code >= kHeskFirstSliderCode && code < kHeskFirstSliderCode + kHeskSliders)
    return korvi::raw::HeskSliderTable()[std::size_t(code - kHeskFirstSliderCode)].label;
  switch (code) {
    case 105: return "Color grading";
    case 106: return "HSL curves";
    case 107: return "Preserve highlights";
    case 108: return "Preserve colors";
    case 109: return "Film simulation";
    case 110: return "Print simulation";
    case 111: return "Denoise";
    case 113: return "Profile corrections";
    case 114: return "Lens profile";
    case 115: return "Crop";
    default: return {};
  }
}

// Collects the items for one layout, which must outlive it. The pointer add returns is null when
// nothing was added, and otherwise points into the vector, so it may be used only until the next
// add, which can move the storage.
struct Builder {
  const HeskRawLayout& L;
  std::vector<HeskRawAXItem> items;

  // `clipped`: the row scrolls with the panel and shows only inside its viewport.
  HeskRawAXItem* add(int kind, int code, const QRectF& rect, bool clipped, std::string identifier, std::string label,
                     std::string value = {}, bool enabled = true, bool on = false) {
    if (!present(rect)) return nullptr;
    HeskRawAXItem item;
    item.kind = kind;
    item.code = code;
    item.rect = rect;
    item.scrolls = clipped;
    // A row scrolled out of view is still listed, with its full rect and an empty visibleRect, so
    // a client can reach it and have it revealed.
    if (clipped) {
      const QRectF cut = rect.intersected(L.viewportRect);
      item.visibleRect = present(cut) ? cut : QRectF();
    } else {
      item.visibleRect = rect;
    }
    item.identifier = std::move(identifier);
    item.label = std::move(label);
    item.value = std::move(value);
    item.enabled = enabled;
    item.on = on;
    items.push_back(std::move(item));
    return &items.back();
  }
};

}  // namespace

std::string HeskWheelAXText(float x, float y) {
  const double r = std::min(std::sqrt(double(x) * x + double(y) * y), 1.0);
  // Below half a percent the offset reads as neutral, so the text never says "saturation 0%".
  if (r < 0.005) return "neutral";
  // Hue 0 is straight along +y. For x = 0.3, y = 0.4 the angle is 53.13 degrees, and 53.13 + 990
  // modulo 360 gives 323; 323 / 60 rounds to 5, magenta, at saturation 50%. From 330 degrees up
  // the division rounds to 6, which the modulo brings back to red.
  const double hue = std::fmod(std::atan2(double(y), double(x)) * 180 / 3.14159265358979323846 + 270 + 720, 360.0);
  static constexpr const char* kColours[6] = {"red", "yellow", "green", "cyan", "blue", "magenta"};
  const int h = int(std::lround(hue));
  return "hue " + std::to_string(h) + " degrees, " + kColours[std::lround(hue / 60) % 6] + ", saturation " +
         std::to_string(std::lround(r * 100)) + "%";
}

std::string HeskHSLCurvesAXSummary(const std::vector<float>& hslPoints, bool hslTableActive) {
  if (!hslTableActive) return "Open\u2026";
  const HeskHSLCurveSet curves = HeskSplitHSLCurves(hslPoints);
  // Only curves that hold points are counted; an active table without such a curve still reads as
  // "Open…".
  const auto n = std::count_if(curves.begin(), curves.end(), [](const auto& c) { return !c.empty(); });
  if (n == 0) return "Open\u2026";
  return std::to_string(n) + (n == 1 ? " curve" : " curves");
}

std::vector<HeskRawAXItem> HeskBuildAXItems(const HeskPanelPaintState& state, const HeskRawLayout& L,
                                            bool hslTableActive) {
  // The builder only refers to L. Without a develop state there is nothing to describe, and the
  // list is empty rather than holding the preview alone.
  Builder b{L, {}};
  if (!state.develop) return {};
  const HeskDevelopState& s = *state.develop;
  b.items.reserve(128);
  b.add(0, 0, L.previewRect, false, "preview", state.title.empty() ? "Preview" : state.title, state.cameraLine);
  static constexpr const char* kTools[3] = {"zoom", "crop", "straighten"};
  static constexpr const char* kToolLabels[3] = {"Zoom tool", "Crop tool", "Straighten tool"};
  for (int i = 0; i < 3; ++i)
    b.add(5, 25 + i, HeskHeaderToolRect(L, i), false, std::string("tool.") + kTools[i], kToolLabels[i], {}, true,
          state.activeTool == kTools[i]);

  for (int j = 0; j < kHeskPanelSections; ++j) {
    const std::string name = HeskPanelSectionName(j);
    // The vectorscope's header and eye stay outside the scrolling part, so they are not cut to the
    // viewport as the other sections' are.
    const bool clipped = j != kHeskVectorscope;
    const bool open = L.sectionOpen[std::size_t(j)];
    b.add(2, 60 + j, L.sectionHeaders[std::size_t(j)], clipped, "section." + name, name,
          open ? "expanded" : "collapsed", true, open);
    b.add(3, 32 + j, L.sectionEyes[std::size_t(j)], clipped, "section." + name + ".enabled", name + " enabled", {},
          true, section_enabled(state, j));
    // The button is listed whenever it has a rectangle, but enabled only while slot 3 holds an x
    // (index 3) or y (index 7) offset.
    if (j == kHeskVectorscope)
      b.add(2, 112, L.globalGradeReset, false, "reset.globalGrade", "Reset global color grade", {},
            s.wheels[3] != 0 || s.wheels[7] != 0);
  }

  const auto& table = korvi::raw::HeskSliderTable();
  // Panel order, not table order: 24 comes straight after 8. The table index remains the slider's
  // identity in the rectangle, value and identifier lookups.
  for (const int i : {0, 1, 2, 3, 4, 5, 6, 7, 8, 24, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23}) {
    // Saturation, Smart sat., Density and Smart density have no row of their own.
    if (i == 5 || i == 6 || i == 9 || i == 10) continue;
    // The index is part of the identifier because labels may repeat. axSetSlider builds the same
    // string to announce a change, so the two must stay alike. Adding 0.0f turns a negative zero
    // into a plain one before formatting.
    const auto& row = table[std::size_t(i)];
    if (HeskRawAXItem* item = b.add(1, 0, L.sliderRows[std::size_t(i)], true,
                                    "slider." + std::to_string(i) + "." + row.label, row.label,
                                    platform::format_fixed(s.adjust[std::size_t(i)] + 0.0f, row.decimals)))
      item->slider = i;
    else
      continue;
    // The palette row has no pointer action of its own in this view (Alt-click
    // clears the curves), so it is offered for its value only.
    if (i == 3)
      b.add(2, 22, L.hslPaletteRow, true, "hslCurves.open", "HSL curves",
            HeskHSLCurvesAXSummary(s.hslPoints, hslTableActive), false);
  }

  static constexpr const char* kWheelNames[3] = {"Shadows", "Highlights", "Global"};
  for (int n = 0; n < 3; ++n) {
    // n is the place in the panel and picks the name and rectangles; slot picks the numbers in
    // s.wheels, with x at slot, y at 4 + slot and luminance at 8 + slot. Mixing the two would show
    // one wheel's values under another's name.
    const int slot = kHeskWheelSlots[n];
    const std::string name = kWheelNames[n];
    if (HeskRawAXItem* item = b.add(0, 0, L.wheelRects[std::size_t(n)], true, "grading." + name + ".wheel",
                                    name + " color wheel",
                                    HeskWheelAXText(s.wheels[std::size_t(slot)], s.wheels[std::size_t(4 + slot)])))
      item->wheel = slot;
    const float luma = s.wheels[std::size_t(8 + slot)] + 0.0f;  // no "-0.00"
    if (HeskRawAXItem* item = b.add(1, 0, L.wheelLumaRects[std::size_t(n)], true, "grading." + name + ".luminance",
                                    name + " luminance",
                                    (luma >= 0 ? "+" : "") + platform::format_fixed(luma, 2)))
      item->wheel = slot;
  }

  b.add(3, 7, L.preserveHighlightsRow, true, "preserveHighlights", "Preserve highlights", {}, true,
        s.preserveHighlights);
  b.add(3, 8, L.preserveColorsRow, true, "preserveColors", "Preserve colors", {}, true, s.preserveColors);
  // The field names do not follow the labels: the film row reads printSimulation, and the print
  // row below reads cmykSimulation.
  b.add(3, 9, L.filmSimulationRow, true, "filmSimulation", "Film simulation", {}, true, s.printSimulation);
  b.add(3, 11, L.printSimulationRow, true, "printSimulation", "Print simulation", {}, true, s.cmykSimulation);
  b.add(3, 31, L.denoiseRow, true, "denoise", "Denoise", {}, true, s.denoise);
  b.add(3, 44, L.lensEnableRow, true, "lens.enable", "Enable profile corrections", {}, true, s.lensEnabled);
  b.add(6, 45, L.lensProfileButton, true, "lens.profile", "Lens profile",
        state.lensDisplay.empty() ? "None" : state.lensDisplay);
  // One button under one identifier in both modes; only its label and on state tell starting a
  // crop from applying it.
  b.add(2, 56, L.cropButton, true, "crop.tool", state.cropMode ? "Apply crop" : "Crop", {}, true, state.cropMode);
  b.add(2, 55, L.swapButton, true, "crop.swap", "Swap crop orientation");
  for (int n = 0; n < 9; ++n) {
    const std::string name = HeskCropPresetName(n);
    std::string value;
    // Only the first preset has a value, the camera's own aspect, or "full frame" while that is
    // not known.
    if (n == 0) value = state.cameraAspect > 0 ? HeskFormatAspect(state.cameraAspect) : "full frame";
    b.add(2, 46 + n, L.cropPresetButtons[std::size_t(n)], true, "crop.preset." + name, "Crop aspect " + name, value,
          true, n == state.cropPreset);
  }
  b.add(8, 12, L.separationDebugRow, true, "cmyk.debug", "Separation debug", HeskSeparationDebugName(state.cmykDebug),
        true, state.cmykDebug > 0 && state.cmykDebug < 8);
  b.add(6, 18, L.presetButton, true, "preset", "Preset", state.presetName.empty() ? "None" : state.presetName);
  b.add(6, 10, L.lutButton, true, "lut", "LUT", s.lutName.empty() ? "None" : s.lutName);
  // The switch depends on the resolved path, not on the name, so a LUT can be named in the row
  // above while its switch is disabled and reads off.
  const bool haveLUT = !s.lutResolvedPath.empty();
  b.add(4, 19, L.lutPower, true, "lut.power", "LUT enabled", {}, haveLUT, haveLUT && s.lutEnabled);
  static constexpr const char* kDomains[4] = {"sRGB", "Linear", "Log", "ACEScct"};
  // A domain outside 0..3 is read as 0, which keeps the index inside kDomains; the row counts as
  // on for any domain but the first.
  const int domain = s.lutDomain >= 0 && s.lutDomain < 4 ? s.lutDomain : 0;
  b.add(8, 13, L.lutDomainRow, true, "lut.domain", "LUT domain", kDomains[domain], true, domain != 0);
  const HeskPanelPaintState::OFX& ofx = state.ofx;
  const bool plugin = !ofx.identifier.empty();
  // The chooser and the gear act when somebody offers plug-ins (Alt-click
  // removes a chosen one) or, for the gear, edits their parameters.
  b.add(6, 14, L.ofxButton, true, "ofx", "OpenFX plugin", HeskOFXRowText(ofx), ofx.choosable || plugin);
  b.add(4, 17, L.ofxPower, true, "ofx.power", "OpenFX enabled", {}, plugin, plugin && ofx.enabled);
  b.add(2, 16, L.ofxParamsButton, true, "ofx.gear", "OpenFX parameters", {},
        ofx.choosable || (plugin && ofx.paramsEditable));
  // Without an editor in the host the row has nothing to open.
  b.add(2, 15, L.ofxParamsRow, true, "ofx.params",
        "OFX parameters" + (plugin && ofx.paramCount != 0 ? " (" + std::to_string(ofx.paramCount) + ")" : std::string()),
        plugin && !ofx.paramsEditable ? "no parameter editor in this window" : std::string(),
        plugin && ofx.paramsEditable);
  // Without a profile list the row is left out altogether. Its on state tells whether the list is
  // open, not whether a profile is in use.
  if (const HeskOutputProfiles* profiles = state.profiles)
    b.add(6, 4, L.profileButton, true, "profile", "Color profile",
          profiles->profileDisplayNameAt(profiles->selectedIndex()), true, profiles->open());

  // With a footer the button stays put; in a layout without one it scrolls with the panel and is
  // cut to the viewport.
  b.add(2, 1, L.resetAllButton, !present(L.footerRect), "reset", "Reset all");
  // By control code: two sliders share the label "Amount".
  for (int code = 80; code <= 115; ++code) {
    // Code 112 is the global grade's reset, already added beside the vectorscope header; adding it
    // here would list the button twice.
    if (code == 112) continue;
    b.add(2, code, HeskControlRect(L, code), true, "reset." + std::to_string(code), "Reset " + reset_name(code), {},
          HeskControlModified(s, code));
  }
  // The move is needed: a member of a local is not moved on return by itself, and the whole list
  // would be copied.
  return std::move(b.items);
}

}  // namespace brenlow
