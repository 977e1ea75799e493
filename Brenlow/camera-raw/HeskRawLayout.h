#pragma once

// Where every element of the develop view sits: the preview left of the
// panel, the panel's header, the vectorscope slot fixed under it, the
// scrolling sections with their rows, the scrollbar and the footer. View
// points, origin top left, y down; an empty rectangle is an element that is
// not there. Drawing, pointer dispatch and the probe read the same record,
// computed afresh for every event.

#include <QRectF>

#include <array>
#include <cstdint>

namespace brenlow {

inline constexpr int kHeskPanelSections = 12;
inline constexpr int kHeskPanelWidth = 280;

// Section indices, as the panel's codes number them (eye 32 + k, header 60 + k).
enum HeskPanelSection : int {
  kHeskBasic = 0,
  kHeskToneCurve = 1,
  kHeskDetail = 2,
  kHeskFilm = 3,
  kHeskLook = 4,
  kHeskOutput = 5,
  kHeskVectorscope = 6,
  kHeskHSLCurves = 7,
  kHeskLensCorrections = 8,
  kHeskEffects = 9,
  kHeskColorGrading = 10,
  kHeskCrop = 11,
};

// The section's name as the panel draws it.
const char* HeskPanelSectionName(int section);
// The develop's bypass bit of a section, 0 for the sections without one.
std::uint32_t HeskPanelSectionBypassBit(int section);

struct HeskRawLayoutInput {
  double width = 0, height = 0;
  double panelScroll = 0;
  // Bit k: section k collapsed.
  std::uint32_t collapsedSections = 0;
  bool scopeSlotEnabled = true;
  // The colour-grading wheels and the HSL curves left out of the panel.
  bool panelRowsHidden = false;
  // The Output section (the output profile row) left out of the panel.
  bool outputProfileRowHidden = false;
  // The footer holds Reset all alone (a host that saves and closes itself);
  // otherwise two rows of three buttons, and a full-width primary button
  // under them when the host names a primary action.
  bool saveFooterHidden = false;
  bool primaryAction = false;
};

struct HeskRawLayout {
  QRectF previewRect, panelRect, headerRect, scopeRect, viewportRect;
  std::array<QRectF, 25> sliderRows{}, sliderTracks{}, sliderResets{};
  QRectF curveSlot;
  QRectF sharpeningCaption, vignettingCaption;
  // Check rows by their button code's row: the row, its box and its reset box.
  QRectF preserveHighlightsRow, preserveHighlightsBox, preserveHighlightsReset;
  QRectF preserveColorsRow, preserveColorsBox, preserveColorsReset;
  QRectF filmSimulationRow, filmSimulationBox, filmSimulationReset;
  QRectF printSimulationRow, printSimulationBox, printSimulationReset;
  QRectF denoiseRow, denoiseBox, denoiseReset;
  // Color Grading: the Shadows, Highlights and Global wheels with their
  // luminance bars; HSL Curves: the six graphs and the palette row.
  std::array<QRectF, 3> wheelRects{}, wheelLumaRects{};
  std::array<QRectF, 6> hslGraphRects{};
  QRectF hslPaletteRow, colorGradingReset, hslReset;
  // Lens Corrections.
  QRectF lensEnableRow, lensEnableBox, lensEnableReset;
  QRectF lensProfileRow, lensProfileButton, lensProfileReset;
  // Film's separation view and the Look rows.
  QRectF separationDebugRow;
  QRectF presetCaption, presetButton, lutCaption, lutButton, lutPower, lutDomainRow;
  // The plug-in row (caption, chooser, power, gear) and its parameters row;
  // absent while the panel rows are hidden.
  QRectF ofxCaption, ofxButton, ofxPower, ofxParamsButton, ofxParamsRow;
  // Output: the profile row's caption and the button that opens its list.
  QRectF profileCaption, profileButton;
  double contentHeight = 0;
  std::array<QRectF, kHeskPanelSections> sectionHeaders{}, sectionEyes{}, sectionBodies{};
  std::array<bool, kHeskPanelSections> sectionOpen{};
  // The Crop section: the Crop / Apply Crop and Swap buttons, the crop's
  // reset box, the camera's aspect and the nine aspect presets.
  QRectF cropButton, swapButton, cropReset, aspectCaption;
  std::array<QRectF, 9> cropPresetButtons{};
  QRectF footerRect, resetAllButton;
  // The save footer's buttons, empty while it is hidden.
  QRectF saveTiffButton, saveHdrButton, saveAliasButton, cancelButton, saveButton, saveTiffSrgbButton;
  QRectF globalGradeReset;
  QRectF scrollTrack, scrollThumb;
};

HeskRawLayout HeskComputeRawLayout(const HeskRawLayoutInput& input);

// Inside as the panel tests it: left <= x < right and top <= y < bottom,
// widened by `slop` on every side; an empty rectangle holds nothing.
bool HeskRectContains(const QRectF& r, QPointF p, double slop = 0);

// The reset box of a control code (80..115), empty for codes the panel does
// not lay out.
QRectF HeskControlRect(const HeskRawLayout& layout, int code);

// The element a press lands on among the small buttons: the global grade
// reset 112, the HSL and colour-grading resets 106 and 105, section eyes
// 32..43, section headers 60..71 (no slop), reset boxes 80..115; slop 3
// where not said; 0 for none.
int HeskHitSmallButton(const HeskRawLayout& layout, QPointF p);

// The rectangle of a button code, with the slop its hit test uses; empty
// for codes the layout does not hold.
QRectF HeskButtonRect(const HeskRawLayout& layout, int code, double* slop = nullptr);

// The header's tool buttons "zoom", "crop" and "straighten" (codes 25..27).
QRectF HeskHeaderToolRect(const HeskRawLayout& layout, int index);

// The inline HSL graph 0..5 under a point (slop 4), else -1.
int HeskHitHSLRow(const HeskRawLayout& layout, QPointF p);
// A colour wheel 0..2 of the panel under a point, its disc (within half its
// width + 4 of the centre) tested before its luminance bar (x +-6, y +-8);
// -1 for none.
struct HeskWheelHit {
  int wheel = -1;
  bool bar = false;
};
HeskWheelHit HeskHitGradeWheel(const HeskRawLayout& layout, QPointF p);
// The wheel slot a panel wheel edits: Shadows 0, Highlights 2, Global 3.
inline constexpr int kHeskWheelSlots[3] = {0, 2, 3};
// Crop, Swap, then the aspect presets 46..54; 0 for none.
int HeskHitCropButton(const HeskRawLayout& layout, QPointF p);

}  // namespace brenlow
