#include "Brenlow/camera-raw/HeskRawLayout.h"

#include <algorithm>
#include <cmath>

namespace brenlow {

namespace {

struct SectionRow {
  const char* name;
  std::uint32_t bypass;
  bool eye;
};

constexpr SectionRow kLayoutSections[kHeskPanelSections] = {
    {"Basic", 0x01, true},       {"Tone Curve", 0x02, true},        {"Detail", 0x04, true},
    {"Film", 0x08, true},        {"Look", 0x10, true},              {"Output", 0x20, true},
    {"Vectorscope", 0, true},    {"HSL Curves", 0, true},           {"Lens Corrections", 0, false},
    {"Effects", 0x40, true},     {"Color Grading", 0x80, true},     {"Crop", 0, false},
};

// The scrolling sections from top to bottom. Color Grading and HSL Curves
// are hidden in this window, the output profile is the window's own row, and
// Lens Corrections and Look wait for the controls they hold.
constexpr int kLayoutScrollOrder[] = {kHeskBasic, kHeskToneCurve, kHeskDetail, kHeskCrop, kHeskEffects, kHeskFilm};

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
  if (!(r.left() < r.right()) || !(r.top() < r.bottom())) return false;
  return p.x() >= r.left() - slop && p.x() < r.right() + slop && p.y() >= r.top() - slop && p.y() < r.bottom() + slop;
}

HeskRawLayout HeskComputeRawLayout(const HeskRawLayoutInput& in) {
  HeskRawLayout L;
  const double E = std::max(in.width, 0.0), G = std::max(in.height, 0.0), s = std::max(in.panelScroll, 0.0);
  const double F = std::max(E - kHeskPanelWidth, 0.0), H = F + 16, I = E - 16, K = std::min(E, double(kHeskPanelWidth)) - 32;
  const auto rect = [](double l, double t, double r, double b) { return QRectF(QPointF(l, t), QPointF(r, b)); };
  for (int k = 0; k < kHeskPanelSections; ++k) L.sectionOpen[std::size_t(k)] = !(in.collapsedSections & (1u << k));
  L.previewRect = rect(0, 0, F, G);
  L.panelRect = rect(F, 0, E, G);
  L.headerRect = rect(F, 0, E, 56);
  double D = 56;
  if (in.scopeSlotEnabled && K > 0) {
    L.sectionHeaders[kHeskVectorscope] = rect(F, 56, E, 82);
    // The scope's eye and the global grade's reset wait for the colour
    // wheels, which this window hides.
    if (L.sectionOpen[kHeskVectorscope]) {
      L.scopeRect = rect(H, 92, H + K, 92 + K);
      D = K + 102;
    } else {
      D = 82;
    }
  }
  // The window carries Save and Cancel itself: the footer holds Reset all.
  const double A = 46;
  const double T = std::max(D, G - A);
  L.footerRect = rect(F, T, E, T + A);
  L.resetAllButton = rect(H, T + 8, I, T + 36);
  L.viewportRect = rect(F, D, E, T);

  double y = D - s;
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
  for (const int k : kLayoutScrollOrder) {
    L.sectionHeaders[std::size_t(k)] = rect(F, y, E, y + kLayoutHeader);
    if (kLayoutSections[k].eye) L.sectionEyes[std::size_t(k)] = rect(F + 13, y + 4, F + 31, y + 22);
    y += kLayoutHeader;
    if (!L.sectionOpen[std::size_t(k)]) continue;
    const double top = y;
    switch (k) {
      case kHeskBasic:
        y += 4;
        for (const int i : {0, 1, 2, 3, 4, 7, 8, 24}) slider(i);
        break;
      case kHeskToneCurve:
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
      case kHeskCrop:
        y += 6;
        L.cropButton = rect(H, y, H + (I - 24 - H - 6) / 2, y + 24);
        L.cropReset = rect(I - 18, y + 3, I, y + 21);
        y += 24;
        break;
      case kHeskEffects:
        caption(L.vignettingCaption, 16);
        for (const int i : {19, 20, 21, 22, 23}) slider(i);
        break;
      case kHeskFilm:
        y += 4;
        slider(11);
        check(L.filmSimulationRow, L.filmSimulationBox, L.filmSimulationReset);
        check(L.printSimulationRow, L.printSimulationBox, L.printSimulationReset);
        break;
      default:
        break;
    }
    y += 8;
    L.sectionBodies[std::size_t(k)] = rect(F, top, E, y);
  }
  L.contentHeight = s + (y + 12) - D;
  const double viewport = T - D;
  if (viewport > 24 && L.contentHeight > viewport + 0.5) {
    L.scrollTrack = rect(E - 10, D + 3, E, T - 3);
    const double track = L.scrollTrack.height();
    const double h = std::max(std::min(viewport * track / L.contentHeight, track), 24.0);
    const double t = L.scrollTrack.top() + (track - h) * std::clamp(s / (L.contentHeight - viewport), 0.0, 1.0);
    L.scrollThumb = rect(E - 7, t, E - 3, t + h);
  }
  return L;
}

QRectF HeskControlRect(const HeskRawLayout& L, int code) {
  if (code >= 80 && code < 105) return L.sliderResets[std::size_t(code - 80)];
  switch (code) {
    case 107: return L.preserveHighlightsReset;
    case 108: return L.preserveColorsReset;
    case 109: return L.filmSimulationReset;
    case 110: return L.printSimulationReset;
    case 111: return L.denoiseReset;
    case 115: return L.cropReset;
    default: return {};
  }
}

QRectF HeskButtonRect(const HeskRawLayout& L, int code, double* slop) {
  if (slop) *slop = 0;
  if (code >= 32 && code < 32 + kHeskPanelSections) {
    if (slop) *slop = 3;
    return L.sectionEyes[std::size_t(code - 32)];
  }
  if (code >= 60 && code < 60 + kHeskPanelSections) return L.sectionHeaders[std::size_t(code - 60)];
  if (code >= 80 && code <= 115) {
    if (slop) *slop = 3;
    return code == 112 ? L.globalGradeReset : HeskControlRect(L, code);
  }
  switch (code) {
    case 1: return L.resetAllButton;
    case 7: return L.preserveHighlightsRow;
    case 8: return L.preserveColorsRow;
    case 9: return L.filmSimulationRow;
    case 11: return L.printSimulationRow;
    case 31: return L.denoiseRow;
    case 56: return L.cropButton;
    case 59: return L.scrollTrack;
    default: return {};
  }
}

int HeskHitSmallButton(const HeskRawLayout& L, QPointF p) {
  for (int k = 0; k < kHeskPanelSections; ++k)
    if (HeskRectContains(L.sectionEyes[std::size_t(k)], p, 3)) return 32 + k;
  for (int k = 0; k < kHeskPanelSections; ++k)
    if (HeskRectContains(L.sectionHeaders[std::size_t(k)], p)) return 60 + k;
  for (int code = 80; code <= 115; ++code)
    if (code != 112 && HeskRectContains(HeskControlRect(L, code), p, 3)) return code;
  return 0;
}

}  // namespace brenlow
