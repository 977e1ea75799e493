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
  double contentHeight = 0;
  std::array<QRectF, kHeskPanelSections> sectionHeaders{}, sectionEyes{}, sectionBodies{};
  std::array<bool, kHeskPanelSections> sectionOpen{};
  // The Crop section: the Crop / Apply Crop button and the crop's reset box.
  QRectF cropButton, cropReset;
  QRectF footerRect, resetAllButton;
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

// The element a press lands on among the small buttons: section eyes
// 32..43 (slop 3), section headers 60..71, reset boxes 80..115 (slop 3);
// 0 for none.
int HeskHitSmallButton(const HeskRawLayout& layout, QPointF p);

// The rectangle of a button code, with the slop its hit test uses; empty
// for codes the layout does not hold.
QRectF HeskButtonRect(const HeskRawLayout& layout, int code, double* slop = nullptr);

}  // namespace brenlow
