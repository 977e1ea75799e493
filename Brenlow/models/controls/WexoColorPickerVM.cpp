/*
 * Keeps one colour as hue, saturation and brightness and derives RGB, Lab and CMYK from it on
 * demand. A typed number goes through commit, which clamps it and drops no-ops, then through the
 * edit method of its colour model, and ends in notify; picks in the preview go through pick
 * instead. Each edit settles which override still describes the colour, so lab_ and cmyk_ are not
 * both held. OK flushes the focused field before it reads the colour, while Cancel discards the
 * flush.
 */
#include "Brenlow/models/controls/WexoColorPickerVM.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>

#include "Brenlow/models/controls/paint_hex.h"

namespace brenlow {

namespace {

using F = WexoColorTabField;
using A = WexoColorAxis;

constexpr std::array<WexoPickerRow, 13> kRows{{
    {F::h, "H:", A::hue, 0, 360, "°"},
    {F::s, "S:", A::sat, 0, 100, "%"},
    {F::b, "B:", A::bri, 0, 100, "%"},
    {F::r, "R:", A::red, 0, 255, ""},
    {F::g, "G:", A::green, 0, 255, ""},
    {F::bBlue, "B:", A::blue, 0, 255, ""},
    {F::labL, "L:", A::labL, 0, 100, ""},
    {F::labA, "a:", A::labA, -128, 127, ""},
    {F::labB, "b:", A::labB, -128, 127, ""},
    {F::c, "C:", std::nullopt, 0, 100, "%"},
    {F::m, "M:", std::nullopt, 0, 100, "%"},
    {F::y, "Y:", std::nullopt, 0, 100, "%"},
    {F::k, "K:", std::nullopt, 0, 100, "%"},
}};

// NaN fails the first comparison and becomes 0.
double unit_clamp(double v) { return v > 0 ? (v < 1 ? v : 1) : 0; }

bool same_whole(double a, double b) { return std::round(a) == std::round(b); }

double& lab_part(WexoLab& lab, F field) { return field == F::labL ? lab.l : field == F::labA ? lab.a : lab.b; }

double& cmyk_part(WexoCMYKPercent& cmyk, F field) {
  return field == F::c ? cmyk.c : field == F::m ? cmyk.m : field == F::y ? cmyk.y : cmyk.k;
}

double& rgb_part(WexoColorValue& rgb, F field) { return field == F::r ? rgb.r : field == F::g ? rgb.g : rgb.b; }

}  // namespace

WexoColorPickerVM::WexoColorPickerVM(WexoColorValue initial, WexoPickerCallbacks callbacks)
    : initial_(initial), callbacks_(std::move(callbacks)) {
  const WexoHSB hsb = rgbToHSB(initial.r, initial.g, initial.b);
  hue_ = hsb.h;
  sat_ = hsb.s;
  bri_ = hsb.b;
}

std::span<const WexoPickerRow> WexoColorPickerVM::rows() { return kRows; }

const WexoPickerRow& WexoColorPickerVM::row(WexoColorTabField field) {
  for (const WexoPickerRow& r : kRows)
    if (r.field == field) return r;
  // Reached for hex, which has no row; commit turns that field away before it asks.
  return kRows.front();
}

std::string WexoColorPickerVM::radioHelp(const WexoPickerRow& row) {
  return "Preview the color model along " + std::string(row.label.substr(0, row.label.size() - 1));
}

// Leaves hue, saturation and brightness alone and reports nothing, so the values must describe the
// colour the picker was opened with.
void WexoColorPickerVM::pinCMYK(const std::optional<WexoCMYKPercent>& cmyk) {
  if (!cmyk) return;
  cmyk_ = cmyk;
  lab_.reset();
}

std::string WexoColorPickerVM::currentHex() const {
  const WexoColorValue rgb = currentRGB();
  return hexRGB(rgb.r, rgb.g, rgb.b);
}

WexoLab WexoColorPickerVM::shownLab() const {
  if (lab_) return *lab_;
  const WexoColorValue rgb = currentRGB();
  return rgbToLab(rgb.r, rgb.g, rgb.b);
}

WexoCMYKPercent WexoColorPickerVM::shownCMYK() const {
  if (cmyk_) return *cmyk_;
  const WexoColorValue rgb = currentRGB();
  return rgbToCMYK(rgb.r, rgb.g, rgb.b);
}

double WexoColorPickerVM::rowValue(WexoColorTabField field) const {
  WexoColorValue rgb = currentRGB();
  WexoLab lab = shownLab();
  WexoCMYKPercent cmyk = shownCMYK();
  switch (field) {
    case F::h: return hue_;
    case F::s: return sat_ * 100;
    case F::b: return bri_ * 100;
    case F::r:
    case F::g:
    case F::bBlue: return rgb_part(rgb, field) * 255;
    case F::labL:
    case F::labA:
    case F::labB: return lab_part(lab, field);
    case F::c:
    case F::m:
    case F::y:
    case F::k: return cmyk_part(cmyk, field);
    case F::hex: break;
  }
  return 0;
}

bool WexoColorPickerVM::commit(WexoColorTabField field, double value) {
  if (field == F::hex || !std::isfinite(value)) return false;
  const WexoPickerRow& r = row(field);
  value = std::clamp(value, r.lower, r.upper);
  // A field that sends back its displayed text unchanged stops here, so the finer stored value and
  // any override survive: 50 typed over 49.6 alters nothing.
  if (same_whole(value, rowValue(field))) return false;
  switch (field) {
    case F::h:
    case F::s:
    case F::b: editHSB(field, value); break;
    case F::r:
    case F::g:
    case F::bBlue: editRGB(field, value / 255); break;
    case F::labL:
    case F::labA:
    case F::labB: editLab(field, value); break;
    default: editCMYK(field, value); break;
  }
  notify();
  return true;
}

bool WexoColorPickerVM::commitHex(std::string_view digits) {
  if (digits.size() != 6) return false;
  for (char c : digits)
    if (!std::isxdigit(static_cast<unsigned char>(c))) return false;
  const WexoRgb rgb = rgbFromHex(digits);
  // Both sides go through hexRGB, so lower-case digits of the current colour also count as no
  // change.
  if (hexRGB(rgb.r, rgb.g, rgb.b) == currentHex()) return false;
  cmyk_.reset();
  lab_.reset();
  takeRGB({rgb.r, rgb.g, rgb.b});
  notify();
  return true;
}

void WexoColorPickerVM::editHSB(WexoColorTabField field, double x) {
  cmyk_.reset();
  lab_.reset();
  if (field == F::h) hue_ = x;
  else if (field == F::s) sat_ = unit_clamp(x / 100);
  else bri_ = unit_clamp(x / 100);
}

void WexoColorPickerVM::editRGB(WexoColorTabField field, double x) {
  cmyk_.reset();
  lab_.reset();
  WexoColorValue rgb = currentRGB();
  rgb_part(rgb, field) = x;
  takeRGB({unit_clamp(rgb.r), unit_clamp(rgb.g), unit_clamp(rgb.b)});
}

void WexoColorPickerVM::editLab(WexoColorTabField field, double x) {
  cmyk_.reset();
  // Starting from the shown values keeps the other two typed numbers as they were; rebuilding them
  // from HSB could make them drift.
  WexoLab lab = shownLab();
  lab_part(lab, field) = x;
  lab_ = lab;
  takeRGB(labToRgb(lab.l, lab.a, lab.b));
}

void WexoColorPickerVM::editCMYK(WexoColorTabField field, double x) {
  WexoCMYKPercent cmyk = shownCMYK();
  cmyk_part(cmyk, field) = x;
  cmyk_ = cmyk;
  lab_.reset();
  // Percent to fraction: 50 becomes 0.5. The typed numbers stay in cmyk_, because going back from
  // the converted RGB need not return them.
  const WexoColorValue rgb = WexoColorCache::color(cmyk.c / 100, cmyk.m / 100, cmyk.y / 100, cmyk.k / 100);
  takeRGB({unit_clamp(rgb.r), unit_clamp(rgb.g), unit_clamp(rgb.b)});
}

// A grey keeps the previous hue so that the field and slider do not jump.
void WexoColorPickerVM::takeRGB(const WexoColorValue& rgb) {
  const WexoHSB hsb = rgbToHSB(rgb.r, rgb.g, rgb.b);
  if (hsb.s > 0) hue_ = hsb.h;
  sat_ = hsb.s;
  bri_ = hsb.b;
}

void WexoColorPickerVM::pickField(double x, double y) {
  // The value along the previewed axis stays while the field moves the other two; pickSlider does
  // the reverse.
  const WexoAxisSpec s = spec();
  pick(s.fixed, x, y);
}

void WexoColorPickerVM::pickSlider(double value) {
  const WexoAxisSpec s = spec();
  pick(value, s.x, s.y);
}

void WexoColorPickerVM::pick(double fixed, double x, double y) {
  if (!std::isfinite(fixed) || !std::isfinite(x) || !std::isfinite(y)) return;
  switch (axis_) {
    case A::hue: hue_ = fixed, sat_ = unit_clamp(x), bri_ = unit_clamp(y), lab_.reset(); break;
    case A::sat: hue_ = x, sat_ = unit_clamp(fixed), bri_ = unit_clamp(y), lab_.reset(); break;
    case A::bri: hue_ = x, sat_ = unit_clamp(y), bri_ = unit_clamp(fixed), lab_.reset(); break;
    default: {
      takeRGB(spec().make(fixed, x, y));
      // The plane's x and y stand for different components per axis: with labA previewed, fixed is
      // a, x is b and y is L, so (10, 20, 60) is held as L 60, a 10, b 20.
      if (axis_ == A::labL) lab_ = WexoLab{fixed, x, y};
      else if (axis_ == A::labA) lab_ = WexoLab{y, fixed, x};
      else if (axis_ == A::labB) lab_ = WexoLab{y, x, fixed};
      else lab_.reset();
    }
  }
  // Cleared before notify, which passes cmyk_ on; otherwise old ink values would be reported with
  // the new colour.
  cmyk_.reset();
  notify();
}

void WexoColorPickerVM::notify() {
  const std::string hex = currentHex();
  if (callbacks_.onChange) callbacks_.onChange(hex);
  if (callbacks_.onChangeCMYK) callbacks_.onChangeCMYK(hex, cmyk_);
}

bool WexoColorPickerVM::tab(bool backwards) {
  if (!tab_focus_) return false;
  const int at = static_cast<int>(*tab_focus_);
  // Adding 13 modulo 14 steps back one without going negative: from h (0) to hex (13). Forward
  // from hex, 14 modulo 14 returns to h.
  tab_focus_ = colorTabFieldAt((at + (backwards ? kColorTabFieldCount - 1 : 1)) % kColorTabFieldCount);
  return true;
}

void WexoColorPickerVM::ok() {
  // The flush may commit typed text and change the colour, so the hex is read after it.
  if (focused_commit_->flush) focused_commit_->flush();
  const std::string hex = currentHex();
  if (callbacks_.onOKCMYK) callbacks_.onOKCMYK(hex, cmyk_);
  else if (callbacks_.onOK) callbacks_.onOK(hex);
}

void WexoColorPickerVM::cancel() {
  // Cleared before the callback, so that anything it sets off finds no flush to run.
  focused_commit_->flush = nullptr;
  if (callbacks_.onCancel) callbacks_.onCancel();
}

}  // namespace brenlow
