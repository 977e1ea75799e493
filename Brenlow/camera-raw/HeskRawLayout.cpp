/*
 * Computes the rectangles of the develop view from the window size, scroll offset and collapsed
 * sections, and maps points and button codes back to them. HeskComputeRawLayout fixes the header,
 * scope and footer first, then runs a cursor down the scrolling sections, whose rectangles come
 * out already shifted by the scroll. What is hidden or collapsed keeps its default empty
 * rectangle, which the hit tests rely on to miss it. The lookups and hit tests hold no state and
 * share one set of codes, so a code changed in one must change in the others.
 */
#include "Brenlow/camera-raw/HeskRawLayout.h"

#include <algorithm>
#include <cmath>

namespace brenlow {

namespace {

// One section's title, its bypass bit (0 for none) and whether the scrolling pass gives its header
// an eye. An eye does not imply a bit: HSL Curves has the first without the second.
struct SectionRow {
  const char* name;
  std::uint32_t bypass;
  bool eye;
};

// Indexed by HeskPanelSection, so the rows must stay in the enum's order; the order on screen is
// kLayoutScrollOrder's.
constexpr SectionRow kLayoutSections[kHeskPanelSections] = {
    {"Basic", 0x01, true},       {"Tone Curve", 0x02, true},        {"Detail", 0x04, true},
    {"Film", 0x08, true},        {"Look", 0x10, true},              {"Output", 0x20, true},
    {"Vectorscope", 0, true},    {"HSL Curves", 0, true},           {"Lens Corrections", 0, false},
    {"Effects", 0x40, true},     {"Color Grading", 0x80, true},     {"Crop", 0, false},
};

// The scrolling sections from top to bottom.
constexpr int kLayoutScrollOrder[] = {kHeskBasic,  kHeskColorGrading,     kHeskHSLCurves, kHeskToneCurve,
                                      kHeskDetail, kHeskLensCorrections, kHeskCrop,      kHeskEffects,
                                      kHeskFilm,   kHeskLook,            kHeskOutput};

constexpr double kLayoutHeader = 26;
constexpr double kLayoutSliderRow = 26;
constexpr double kLayoutCheckRow = 28;

}  // namespace

const char* HeskPanelSectionName(int section) {
  return section >= 0 && section < kHeskPanelSections ? kLayoutSections[section].name : "";
}

std::uint32_t HeskPanelSectionBypassBit(int section) {
  return section >= 0 && section < kHeskPanelSections ? kLayoutSections[section].bypass : 0;
}

bool HeskRectContains(const QRectF& r, QPointF p, double slop) {
  // Emptiness is tested before the slop is added; otherwise an absent element, a zero rectangle at
  // the origin, would catch presses within 3 points of the corner. The negated comparisons also
  // turn away NaN edges.
  if (!(r.left() < r.right()) || !(r.top() < r.bottom())) return false;
  return p.x() >= r.left() - slop && p.x() < r.right() + slop && p.y() >= r.top() - slop && p.y() < r.bottom() + slop;
}

HeskRawLayout HeskComputeRawLayout(const HeskRawLayoutInput& in) {
  HeskRawLayout L;
  const double E = std::max(in.width, 0.0), G = std::max(in.height, 0.0), s = std::max(in.panelScroll, 0.0);
  const double F = std::max(E - kHeskPanelWidth, 0.0), H = F + 16, I = E - 16, K = std::min(E, double(kHeskPanelWidth)) - 32;
  // Takes edges, unlike QRectF's four-number constructor, which takes a width and a height.
  const auto rect = [](double l, double t, double r, double b) { return QRectF(QPointF(l, t), QPointF(r, b)); };
  for (int k = 0; k < kHeskPanelSections; ++k) L.sectionOpen[std::size_t(k)] = !(in.collapsedSections & (1u << k));
  L.previewRect = rect(0, 0, F, G);
  L.panelRect = rect(F, 0, E, G);
  L.headerRect = rect(F, 0, E, 56);
  // D is where the fixed part ends and the scrolling starts: 56 under the header alone, 82 with a
  // collapsed scope, K + 102 with an open one (350 when K is 248).
  double D = 56;
  if (in.scopeSlotEnabled && K > 0) {
    L.sectionHeaders[kHeskVectorscope] = rect(F, 56, E, 82);
    L.sectionEyes[kHeskVectorscope] = rect(F + 13, 60, F + 31, 78);
    L.globalGradeReset = rect(I - 34.5, 60, I - 16.5, 78);
    if (L.sectionOpen[kHeskVectorscope]) {
      L.scopeRect = rect(H, 92, H + K, 92 + K);
      D = K + 102;
    } else {
      D = 82;
    }
  }
  // Each height is the last button's bottom plus 10: 36 + 10, 104 + 10 or 70 + 10.
  const double A = in.saveFooterHidden ? 46 : in.primaryAction ? 114 : 80;
  // In a short window the footer stops at the fixed part and runs off the bottom instead of
  // covering it; the viewport is then empty.
  const double T = std::max(D, G - A);
  L.footerRect = rect(F, T, E, T + A);
  if (in.saveFooterHidden) {
    L.resetAllButton = rect(H, T + 8, I, T + 36);
  } else {
    // Three equal columns with gaps of 8: a content width of 248 gives buttons 77.33 wide, 85.33
    // apart.
    const double g = (I - H - 16) / 3;
    const auto cell = [&](int column, double top) {
      return rect(H + column * (g + 8), T + top, H + column * (g + 8) + g, T + top + 28);
    };
    L.resetAllButton = cell(0, 8);
    L.cancelButton = cell(1, 8);
    L.saveButton = cell(2, 8);
    L.saveTiffButton = cell(0, 42);
    L.saveHdrButton = cell(1, 42);
    L.saveAliasButton = cell(2, 42);
    if (in.primaryAction) L.saveTiffSrgbButton = rect(H, T + 76, I, T + 104);
  }
  L.viewportRect = rect(F, D, E, T);

  // The cursor starts above the viewport by the scroll offset. Rows can therefore lie outside
  // viewportRect; they are not clipped to it here.
  double y = D - s;
  // Places slider i at the cursor and moves on by one row. The same i is its reset code less 80.
  // The track leaves 90 points on the left and 56 on the right.
  const auto slider = [&](int i) {
    L.sliderRows[std::size_t(i)] = rect(F, y, E, y + kLayoutSliderRow);
    L.sliderTracks[std::size_t(i)] = rect(H + 90, y + 11, I - 56, y + 15);
    L.sliderResets[std::size_t(i)] = rect(I - 18, y + 4, I, y + 22);
    y += kLayoutSliderRow;
  };
  const auto check = [&](QRectF& row, QRectF& box, QRectF& reset) {
    row = rect(F, y, E, y + kLayoutCheckRow);
    box = rect(H, y + 7, H + 14, y + 21);
    reset = rect(I - 18, y + 5, I, y + 23);
    y += kLayoutCheckRow;
  };
  const auto caption = [&](QRectF& r, double height) {
    r = rect(H, y, I, y + height);
    y += height;
  };
  // A caption with a button under it, 44 points in all: 14 for the caption, 26 for the button and
  // a gap of 4. `right` lets a caller keep room for small buttons beside it.
  const auto value_button = [&](QRectF& caption, QRectF& button, double right) {
    caption = rect(H, y, I, y + 14);
    y += 14;
    button = rect(H, y, right, y + 26);
    y += 30;
  };
  for (const int k : kLayoutScrollOrder) {
    // A section left out takes no height, so the next one moves up into its place.
    if (in.panelRowsHidden && (k == kHeskColorGrading || k == kHeskHSLCurves)) continue;
    if (in.outputProfileRowHidden && k == kHeskOutput) continue;
    const double headerTop = y;
    L.sectionHeaders[std::size_t(k)] = rect(F, y, E, y + kLayoutHeader);
    if (kLayoutSections[k].eye) L.sectionEyes[std::size_t(k)] = rect(F + 13, y + 4, F + 31, y + 22);
    y += kLayoutHeader;
    // A collapsed section keeps its header and eye but gets no rows and no body.
    if (!L.sectionOpen[std::size_t(k)]) continue;
    const double top = y;
    switch (k) {
      case kHeskBasic:
        y += 4;
        for (const int i : {0, 1, 2, 3, 4, 7, 8, 24}) slider(i);
        break;
      case kHeskColorGrading: {
        // The reset sits in the section's header, hence headerTop, yet it exists only while the
        // section is open.
        L.colorGradingReset = rect(I - 34.5, headerTop + 4, I - 16.5, headerTop + 22);
        // V is the column width and W the disc's diameter, at most 96. A content width of 248
        // gives V = 118 and W = 96; the third wheel is centred in the panel, 150 points below the
        // first two.
        const double V = (I - H - 12) / 2, W = std::min(V - 8, 96.0);
        const double columns[3] = {H, H + V + 12, F + (E - F - V) / 2};
        for (int j = 0; j < 3; ++j) {
          const double left = columns[j], top = y + 26 + (j == 2 ? W + 54 : 0);
          L.wheelRects[std::size_t(j)] = rect(left + (V - W) / 2, top, left + (V + W) / 2, top + W);
          L.wheelLumaRects[std::size_t(j)] = rect(left + 10, top + W + 15, left + V - 10, top + W + 19);
        }
        y = L.wheelLumaRects[2].bottom() + 6;
        break;
      }
      case kHeskHSLCurves: {
        L.hslReset = rect(I - 34.5, headerTop + 4, I - 16.5, headerTop + 22);
        const double w = (I - H - 10) / 2;
        for (int g = 0; g < 6; ++g) {
          // Two columns of three graphs: integer division picks the row, so graph 5 sits at the
          // right of the third row, 162 points below the first.
          const double left = H + (g % 2) * (w + 10), top = y + 21 + 81 * (g / 2);
          L.hslGraphRects[std::size_t(g)] = rect(left, top, left + w, top + 58);
        }
        y = L.hslGraphRects[5].bottom() + 6;
        L.hslPaletteRow = rect(F, y, E, y + 20);
        y += 20;
        break;
      }
      case kHeskToneCurve:
        // The slot is 150 high with a margin of 6 above and below, which makes up the 162.
        L.curveSlot = rect(H, y + 6, I, y + 156);
        y += 162;
        check(L.preserveHighlightsRow, L.preserveHighlightsBox, L.preserveHighlightsReset);
        check(L.preserveColorsRow, L.preserveColorsBox, L.preserveColorsReset);
        break;
      case kHeskDetail:
        caption(L.sharpeningCaption, 16);
        for (const int i : {12, 13, 14, 15}) slider(i);
        check(L.denoiseRow, L.denoiseBox, L.denoiseReset);
        break;
      case kHeskLensCorrections:
        check(L.lensEnableRow, L.lensEnableBox, L.lensEnableReset);
        L.lensProfileRow = rect(F, y, E, y + 26);
        L.lensProfileButton = rect(H, y + 3, I - 24, y + 23);
        L.lensProfileReset = rect(I - 18, y + 4, I, y + 22);
        y += 26;
        for (const int i : {16, 17, 18}) slider(i);
        break;
      case kHeskCrop: {
        y += 6;
        // Both buttons share what is left after 24 points for the reset box and a gap of 6: 109
        // each at a content width of 248.
        const double w = (I - 24 - H - 6) / 2;
        L.cropButton = rect(H, y, H + w, y + 24);
        L.swapButton = rect(H + w + 6, y, H + 2 * w + 6, y + 24);
        L.cropReset = rect(I - 18, y + 3, I, y + 21);
        y += 28;
        caption(L.aspectCaption, 16);
        y += 4;
        const double column = (I - H - 12) / 3;
        // This k hides the section's k, which is needed again after the switch to store the body.
        for (int k = 0; k < 9; ++k) {
          const double left = H + (k % 3) * (column + 6), top = y + 28 * (k / 3);
          L.cropPresetButtons[std::size_t(k)] = rect(left, top, left + column, top + 22);
        }
        // Two full steps of 28 and the last row's 22, without the gap under it.
        y += 28 * 2 + 22;
        break;
      }
      case kHeskEffects:
        caption(L.vignettingCaption, 16);
        for (const int i : {19, 20, 21, 22, 23}) slider(i);
        break;
      case kHeskFilm:
        y += 4;
        slider(11);
        check(L.filmSimulationRow, L.filmSimulationBox, L.filmSimulationReset);
        check(L.printSimulationRow, L.printSimulationBox, L.printSimulationReset);
        L.separationDebugRow = rect(F, y, E, y + 22);
        y += 22;
        break;
      case kHeskLook:
        value_button(L.presetCaption, L.presetButton, I);
        // The button stops 32 short of the edge: 26 for the power button and a gap of 6. The
        // plug-in row below keeps 64 for two such buttons.
        value_button(L.lutCaption, L.lutButton, I - 32);
        L.lutPower = rect(I - 26, L.lutButton.top(), I, L.lutButton.bottom());
        L.lutDomainRow = rect(F, y, E, y + 20);
        y += 20;
        if (in.panelRowsHidden) break;
        value_button(L.ofxCaption, L.ofxButton, I - 64);
        L.ofxPower = rect(I - 58, L.ofxButton.top(), I - 32, L.ofxButton.bottom());
        L.ofxParamsButton = rect(I - 26, L.ofxButton.top(), I, L.ofxButton.bottom());
        L.ofxParamsRow = rect(F, y, E, y + 20);
        y += 20;
        break;
      case kHeskOutput:
        value_button(L.profileCaption, L.profileButton, I);
        break;
      default:
        break;
    }
    y += 8;
    L.sectionBodies[std::size_t(k)] = rect(F, top, E, y);
  }
  // The cursor began at D - s, so adding s back makes the height independent of the scroll. With D
  // = 350, s = 100 and 1000 points of sections, y ends at 1250 and the height is 1012, the closing
  // margin of 12 included.
  L.contentHeight = s + (y + 12) - D;
  const double viewport = T - D;
  // The half point keeps rounding from raising a scrollbar, and it also makes the divisor below
  // greater than zero.
  if (viewport > 24 && L.contentHeight > viewport + 0.5) {
    L.scrollTrack = rect(E - 10, D + 3, E, T - 3);
    const double track = L.scrollTrack.height();
    // The thumb's share of the track is the viewport's share of the content, but at least 24
    // points. A viewport of 470 has a track of 464; with 1012 of content the thumb is about 215.5
    // high.
    const double h = std::max(std::min(viewport * track / L.contentHeight, track), 24.0);
    // The clamp holds the thumb at the track's end when the offset runs past the content; the rows
    // themselves still move by the full offset.
    const double t = L.scrollTrack.top() + (track - h) * std::clamp(s / (L.contentHeight - viewport), 0.0, 1.0);
    L.scrollThumb = rect(E - 7, t, E - 3, t + h);
  }
  return L;
}

QRectF HeskControlRect(const HeskRawLayout& L, int code) {
  // Codes 80..104 are the sliders' resets by index. Sliders 5, 6, 9 and 10 get no row in the
  // layout, so their codes give an empty rectangle.
  if (code >= 80 && code < 105) return L.sliderResets[std::size_t(code - 80)];
  switch (code) {
    case 105: return L.colorGradingReset;
    case 106: return L.hslReset;
    case 107: return L.preserveHighlightsReset;
    case 108: return L.preserveColorsReset;
    case 109: return L.filmSimulationReset;
    case 110: return L.printSimulationReset;
    case 111: return L.denoiseReset;
    case 112: return L.globalGradeReset;
    case 113: return L.lensEnableReset;
    case 114: return L.lensProfileReset;
    case 115: return L.cropReset;
    default: return {};
  }
}

QRectF HeskButtonRect(const HeskRawLayout& L, int code, double* slop) {
  if (slop) *slop = 0;
  // The ranges are tested before the single codes and must not run into them: eyes end at 43 and
  // code 44 is the lens row, so a thirteenth section would take that code over.
  if (code >= 32 && code < 32 + kHeskPanelSections) {
    if (slop) *slop = 3;
    return L.sectionEyes[std::size_t(code - 32)];
  }
  if (code >= 60 && code < 60 + kHeskPanelSections) return L.sectionHeaders[std::size_t(code - 60)];
  if (code >= 80 && code <= 115) {
    if (slop) *slop = 3;
    return HeskControlRect(L, code);
  }
  if (code >= 25 && code <= 27) return HeskHeaderToolRect(L, code - 25);
  if (code >= 46 && code <= 54) return L.cropPresetButtons[std::size_t(code - 46)];
  switch (code) {
    case 1: return L.resetAllButton;
    case 2: return L.saveTiffButton;
    case 3: return L.saveButton;
    case 4: return L.profileButton;
    case 6: return L.saveHdrButton;
    case 29: return L.saveAliasButton;
    case 30: return L.cancelButton;
    // A check row answers over its full width, not just its box.
    case 7: return L.preserveHighlightsRow;
    case 8: return L.preserveColorsRow;
    case 9: return L.filmSimulationRow;
    case 11: return L.printSimulationRow;
    case 10: return L.lutButton;
    case 12: return L.separationDebugRow;
    case 13: return L.lutDomainRow;
    case 14: return L.ofxButton;
    case 15: return L.ofxParamsRow;
    case 16: return L.ofxParamsButton;
    case 17: return L.ofxPower;
    case 18: return L.presetButton;
    case 19: return L.lutPower;
    case 22: return L.hslPaletteRow;
    case 31: return L.denoiseRow;
    case 44: return L.lensEnableRow;
    case 45: return L.lensProfileButton;
    case 55: return L.swapButton;
    case 56: return L.cropButton;
    case 59: return L.scrollTrack;
    default: return {};
  }
}

// Tests from the smallest targets to the largest. Resets and eyes lie inside the headers, so a
// header tested earlier would swallow them. The vectorscope's reset comes first of all: it stays
// in place while other sections scroll under it.
int HeskHitSmallButton(const HeskRawLayout& L, QPointF p) {
  if (HeskRectContains(L.globalGradeReset, p, 3)) return 112;
  if (!L.sectionHeaders[kHeskHSLCurves].isEmpty() && HeskRectContains(L.hslReset, p, 3)) return 106;
  if (!L.sectionHeaders[kHeskColorGrading].isEmpty() && HeskRectContains(L.colorGradingReset, p, 3)) return 105;
  for (int k = 0; k < kHeskPanelSections; ++k)
    if (HeskRectContains(L.sectionEyes[std::size_t(k)], p, 3)) return 32 + k;
  for (int k = 0; k < kHeskPanelSections; ++k)
    if (HeskRectContains(L.sectionHeaders[std::size_t(k)], p)) return 60 + k;
  // The remaining reset boxes, in the order of their codes; 112 was already tested at the top.
  for (int code = 80; code <= 115; ++code)
    if (code != 112 && HeskRectContains(HeskControlRect(L, code), p, 3)) return code;
  return 0;
}

QRectF HeskHeaderToolRect(const HeskRawLayout& L, int i) {
  if (L.panelRect.isEmpty()) return {};
  const double left = L.panelRect.left();
  // Tools 24 wide and 30 apart: with the panel at 920 they start at 936, 966 and 996. The index is
  // not checked here.
  return QRectF(QPointF(left + 16 + 30 * i, 28), QPointF(left + 40 + 30 * i, 48));
}

int HeskHitHSLRow(const HeskRawLayout& L, QPointF p) {
  // Graphs are 10 points apart across and 23 down, so the slop of 4 never makes two of them
  // overlap.
  for (int r = 0; r < 6; ++r)
    if (HeskRectContains(L.hslGraphRects[std::size_t(r)], p, 4)) return r;
  return -1;
}

HeskWheelHit HeskHitGradeWheel(const HeskRawLayout& L, QPointF p) {
  for (int i = 0; i < 3; ++i) {
    const QRectF& disc = L.wheelRects[std::size_t(i)];
    // An empty disc must be ruled out first, since its zero centre would match points within 4 of
    // the origin. A disc 96 wide is hit within 52 of its centre.
    if (!disc.isEmpty() && std::hypot(p.x() - disc.center().x(), p.y() - disc.center().y()) <= disc.width() / 2 + 4)
      return {i, false};
    const QRectF& bar = L.wheelLumaRects[std::size_t(i)];
    // The bar starts 15 points under the disc, so its widened area begins 7 below it, clear of the
    // disc's extra 4.
    if (!bar.isEmpty() && p.x() >= bar.left() - 6 && p.x() <= bar.right() + 6 && p.y() >= bar.top() - 8 &&
        p.y() <= bar.bottom() + 8)
      return {i, true};
  }
  return {};
}

// Returns the codes HeskButtonRect takes. The section's reset box is not among them;
// HeskHitSmallButton finds it as 115.
int HeskHitCropButton(const HeskRawLayout& L, QPointF p) {
  if (HeskRectContains(L.cropButton, p)) return 56;
  if (HeskRectContains(L.swapButton, p)) return 55;
  for (int k = 0; k < 9; ++k)
    if (HeskRectContains(L.cropPresetButtons[std::size_t(k)], p)) return 46 + k;
  return 0;
}

}  // namespace brenlow
