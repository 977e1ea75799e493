/*
 * Holds the develop settings of a raw image in one state value and changes them through setters,
 * button codes, stored settings and XMP text. Setters clamp or check their input, write the state
 * and then notify the listener through one callback. Undo works on whole copies of the state, so a
 * discrete edit records its step before it writes. A drag instead takes a copy in beginGesture,
 * runs the live setters, which record nothing, and becomes a single step in endGesture or
 * endSliderGesture. Settings travel as a flat map of names to numbers, in which lists and texts
 * carry a count key and one key per item.
 */
#include "Brenlow/camera-raw/HeskDevelopControls.h"

#include <algorithm>
#include <cctype>
#include <array>
#include <cmath>
#include <optional>

#include "SkiaBridge/raster-facade/camera_raw_documents.h"
#include "platform/numbers.h"
#include "raw/raw_engine.h"

namespace brenlow {

namespace {

// Only the sliders take their resting values from the engine's table; the other members keep the
// initial values of the struct. Reset, change detection and the constructor share this function,
// so they agree on what untouched means.
HeskDevelopState defaults() {
  HeskDevelopState s;
  const auto& table = korvi::raw::HeskSliderTable();
  for (int i = 0; i < kHeskSliders; ++i) s.adjust[std::size_t(i)] = table[std::size_t(i)].defaultValue;
  return s;
}

// Slider codes form one unbroken run, so code minus kHeskFirstSliderCode is the index into both
// adjust and the engine's table. Callers test the code here before they subtract.
bool slider(int code) { return code >= kHeskFirstSliderCode && code < kHeskFirstSliderCode + kHeskSliders; }

// The index must already be in range, and the value must not be NaN: std::clamp compares false on
// both sides and would hand NaN back into the state. That is why callers filter non-finite input
// first.
float clamped(int index, float value) {
  const korvi::raw::HeskSlider& row = korvi::raw::HeskSliderTable()[std::size_t(index)];
  return std::clamp(value, row.min, row.max);
}

// The pointer aims into the state passed in, so it lives no longer than that state. A code that is
// no switch gives null, which applyControl relies on to reject it; pressButton, applySettings and
// applyInitialXMP dereference the result unchecked, so the codes in their tables must stay in this
// list.
bool* switch_of(HeskDevelopState& s, int code) {
  switch (code) {
    case 107: return &s.preserveHighlights;
    case 108: return &s.preserveColors;
    case 109: return &s.printSimulation;
    case 110: return &s.cmykSimulation;
    case 111: return &s.denoise;
    case 113: return &s.lensEnabled;
    default: return nullptr;
  }
}

// The wheels through the engine's clamps and defaults into their 19 numbers.
void store_wheels(HeskDevelopState& s, const float* numbers, int count) {
  korvi::raw::HeskColorWheels w;
  korvi::raw::HeskColorWheelsFromArray(numbers, count, &w);
  // The numbers are grouped by quantity, not by wheel: x at 0 to 3, y at 4 to 7, luma at 8 to 11,
  // sat at 12 to 15, range at 16 to 18. The wheel in slot 3, for example, has its x at 3, its y at
  // 7 and its luma at 11.
  for (std::size_t i = 0; i < 4; ++i) {
    s.wheels[i] = w.x[i];
    s.wheels[4 + i] = w.y[i];
    s.wheels[8 + i] = w.luma[i];
    s.wheels[12 + i] = w.sat[i];
  }
  for (std::size_t i = 0; i < 3; ++i) s.wheels[16 + i] = w.range[i];
}

constexpr std::size_t kMostListItems = 256;
// A text may be a file path, so it runs to the longest path the system takes.
constexpr std::size_t kMostTextBytes = 4096;

// The count key always matches the items written, because both use the capped length: 300 items
// give a count of 256 and keys 0 to 255.
void write_list(std::map<std::string, double>& out, const std::string& prefix, const std::vector<float>& items) {
  const std::size_t n = std::min(items.size(), kMostListItems);
  out[prefix + "n"] = double(n);
  for (std::size_t i = 0; i < n; ++i) out[prefix + std::to_string(i)] = items[i];
}

// The list under `prefix`, or none when its count key is absent; the count
// is clamped to 0..most and a missing or unusable item reads 0.
std::optional<std::vector<double>> read_list(const std::map<std::string, double>& in, const std::string& prefix,
                                             std::size_t most = kMostListItems) {
  const auto count = in.find(prefix + "n");
  if (count == in.end()) return std::nullopt;
  // A count that is not finite becomes 0 before the clamp, since converting NaN to an integer is
  // undefined. The cast drops fractions, so 3.7 asks for three items. The result is then an empty
  // list, not an absent one, when the count is 0, and callers treat the two differently.
  const double wanted = std::isfinite(count->second) ? count->second : 0;
  const std::size_t n = std::size_t(std::clamp(wanted, 0.0, double(most)));
  std::vector<double> items(n, 0.0);
  for (std::size_t i = 0; i < n; ++i) {
    const auto item = in.find(prefix + std::to_string(i));
    // With a count of 3 and only items 0 and 2 present, the list is item 0, then 0, then item 2;
    // later items keep their positions.
    if (item != in.end() && std::isfinite(item->second)) items[i] = item->second;
  }
  return items;
}

}  // namespace

// A text over the byte limit is written as empty instead of cut, since the front part of a path
// would name something else. Each byte goes through an unsigned type: the byte 0xC3 is stored as
// 195, where a signed char would give -61 and come back as 0 from the reader's clamp.
void HeskWriteSettingsText(std::map<std::string, double>& out, const std::string& prefix, const std::string& text) {
  const std::size_t n = text.size() <= kMostTextBytes ? text.size() : 0;
  out[prefix + "n"] = double(n);
  for (std::size_t i = 0; i < n; ++i) out[prefix + std::to_string(i)] = double(std::uint8_t(text[i]));
}

// Nullopt means the count key is absent, so the caller can keep what it has; an empty string means
// an empty text was stored.
std::optional<std::string> HeskReadSettingsText(const std::map<std::string, double>& in, const std::string& prefix) {
  const std::optional<std::vector<double>> bytes = read_list(in, prefix, kMostTextBytes);
  if (!bytes) return std::nullopt;
  std::string text;
  for (const double b : *bytes) text.push_back(char(std::uint8_t(std::clamp(b, 0.0, 255.0))));
  return text;
}

// The input is a flat run of six curves, each a point count followed by that many x, y pairs. The
// result has six curves even when the input ends early; the remaining ones are empty.
HeskHSLCurveSet HeskSplitHSLCurves(const std::vector<float>& points) {
  HeskHSLCurveSet curves(6);
  std::size_t at = 0;
  for (auto& curve : curves) {
    if (at >= points.size()) break;
    const float count = points[at++];
    // The count is limited to the whole pairs that are left, so a bad count cannot read past the
    // end. A count of 5 followed by four numbers gives left = 2 and reads two points.
    const std::size_t left = (points.size() - at) / 2;
    const std::size_t n =
        std::isfinite(count) ? std::size_t(std::clamp(std::round(double(count)), 0.0, double(left))) : 0;
    for (std::size_t i = 0; i < n; ++i, at += 2)
      curve.emplace_back(std::clamp(points[at], 0.0f, 1.0f), std::clamp(points[at + 1], 0.0f, 1.0f));
  }
  return curves;
}

// Writes the layout HeskSplitHSLCurves reads, with six counts whatever the size of the input. A
// missing curve becomes a lone 0, and curves past the sixth are dropped. One point (0.2, 0.3) in
// the first curve gives 1, 0.2, 0.3, 0, 0, 0, 0, 0.
std::vector<float> HeskJoinHSLCurves(const HeskHSLCurveSet& curves) {
  std::vector<float> out;
  for (std::size_t k = 0; k < 6; ++k) {
    const std::size_t n = k < curves.size() ? curves[k].size() : 0;
    out.push_back(float(n));
    for (std::size_t i = 0; i < n; ++i) out.push_back(curves[k][i].first), out.push_back(curves[k][i].second);
  }
  return out;
}

HeskDevelopControls::HeskDevelopControls() : state_(defaults()) {}

// Callers finish writing the state before they get here, so a listener that reads it back sees the
// complete change. The callback may be unset.
void HeskDevelopControls::changedNow() {
  if (onChanged) onChanged();
}

// Must run before the state is written, because it copies the state as it stands; called
// afterwards, undo would return to the new value. A new step also ends the redo chain, which no
// longer follows from the current state.
void HeskDevelopControls::record(const std::string& label) {
  undo_.push_back({label, state_});
  redo_.clear();
}

// Sets one slider or switch without an undo step; callers that need one call record first. Sliders
// use only value and switches only flag. A non-finite value keeps the slider where it is, and a
// code that is neither returns without notifying.
void HeskDevelopControls::applyControl(int code, float value, bool flag) {
  if (slider(code)) {
    const int i = code - kHeskFirstSliderCode;
    state_.adjust[std::size_t(i)] = clamped(i, std::isfinite(value) ? value : state_.adjust[std::size_t(i)]);
  } else if (bool* on = switch_of(state_, code)) {
    *on = flag;
  } else {
    return;
  }
  changedNow();
}

bool HeskDevelopControls::atRest() const { return state_ == rest_state(); }

// The lens switch rests at lensDefault, not at a fixed value, so both lens fields are carried over
// from the current state. Without this, a lens default that differs from the struct's own would
// make an untouched develop look edited.
HeskDevelopState HeskDevelopControls::rest_state() const {
  HeskDevelopState rest = defaults();
  rest.lensDefault = rest.lensEnabled = state_.lensDefault;
  return rest;
}

// Having points is not enough to count as active: the curves are baked into a scratch table that
// is thrown away, and only the engine's answer is used.
bool HeskDevelopControls::hslTableActive() const {
  if (state_.hslPoints.empty()) return false;
  std::vector<float> table(6144);
  return korvi::raw::HeskBakeHSLCurves(state_.hslPoints.data(), int(state_.hslPoints.size()), table.data());
}

// Tells whether the control with this code differs from rest. resetControl depends on it to avoid
// recording steps that change nothing.
bool HeskDevelopControls::changed(int code) const {
  const HeskDevelopState rest = defaults();
  if (slider(code)) {
    const std::size_t i = std::size_t(code - kHeskFirstSliderCode);
    return std::abs(state_.adjust[i] - rest.adjust[i]) >= 0.0001f;
  }
  switch (code) {
    case 105: {
      bool neutral = true;
      // Only the first 16 numbers are compared, each with a small tolerance; the three range
      // numbers at the end do not count here. Wheels that are switched off count as changed even
      // when they are neutral.
      for (std::size_t i = 0; i < 16; ++i) neutral = neutral && std::abs(state_.wheels[i] - rest.wheels[i]) <= 1e-4f;
      return !(neutral && state_.wheelsEnabled);
    }
    case 106: return hslTableActive() || !state_.hslEnabled;
    // Indices 3 and 7 are the x and y of the wheel in slot 3, so this code covers the offset of
    // that wheel alone.
    case 112: return state_.wheels[3] != 0 || state_.wheels[7] != 0;
    case 113: return state_.lensEnabled != state_.lensDefault;
    case 114: return !state_.lensAuto;
    case 115: return !state_.cropIsFullFrame() || state_.cropPreset != 2;
    default: break;
  }
  // switch_of needs a state it can write to, and this method is const, so it works on a copy.
  // Codes 107 and 108 rest on; the other switches that reach this line rest off.
  HeskDevelopState copy = state_;
  if (bool* on = switch_of(copy, code)) return *on != (code == 107 || code == 108);
  return false;
}

// An unchanged control returns before record, so pressing reset twice leaves one undo step. The
// step is recorded here once, and the branches then either write the state and notify, or go
// through applyControl, which notifies but does not record.
void HeskDevelopControls::resetControl(int code) {
  if (!changed(code)) return;
  record("Reset");
  const HeskDevelopState rest = defaults();
  if (code == 105) {
    state_.wheels = rest.wheels;
    state_.wheelsEnabled = true;
    changedNow();
  } else if (code == 106) {
    // Back to no points with the switch on, so the box reads as at rest.
    state_.hslPoints.clear();
    state_.hslEnabled = true;
    changedNow();
  } else if (code == 112) {
    // Clears only the offset of the wheel in slot 3; its luma at 11 and the other wheels stay as
    // they are.
    state_.wheels[3] = state_.wheels[7] = 0;
    changedNow();
  } else if (code == 113) {
    applyControl(code, 0, state_.lensDefault);
  } else if (code == 114) {
    state_.lensAuto = true;
    state_.lensProfileName.clear();
    changedNow();
  } else if (code == 115) {
    state_.crop = {0, 0, 1, 1};
    state_.cropPreset = 2;
    changedNow();
  } else if (slider(code)) {
    const int i = code - kHeskFirstSliderCode;
    applyControl(code, korvi::raw::HeskSliderTable()[std::size_t(i)].defaultValue, false);
  } else {
    applyControl(code, 0, code == 107 || code == 108);
  }
}

void HeskDevelopControls::resetAllDevelop() {
  const HeskDevelopState rest = rest_state();
  if (state_ == rest) return;
  record("Reset All");
  state_ = rest;
  changedNow();
}

// Takes two kinds of code: the button numbers in the table, which toggle the control beside them,
// and control codes, which reset that control. Button 31 toggles control 111, for example, while
// code 111 itself resets it. True means the code was recognised, even if the reset found nothing
// to do.
bool HeskDevelopControls::pressButton(int code) {
  struct Row {
    int button, control;
    const char* label;
  };
  static constexpr Row kRows[] = {{7, 107, "Preserve highlights"}, {8, 108, "Preserve colors"},
                                  {9, 109, "Film simulation"},     {11, 110, "Print simulation"},
                                  {31, 111, "Denoise"},            {44, 113, "Enable Profile Corrections"}};
  if (code == 1) {
    resetAllDevelop();
    return true;
  }
  for (const Row& row : kRows) {
    if (row.button != code) continue;
    record(row.label);
    bool* on = switch_of(state_, row.control);
    applyControl(row.control, 0, !*on);
    return true;
  }
  if (slider(code) || (code >= 105 && code <= 115)) {
    resetControl(code);
    return true;
  }
  return false;
}

// The straight curve has y equal to x at each point, so one point more than 0.002 off that
// diagonal is enough. A point (0.5, 0.51) switches the curve on; (0.5, 0.501) does not. An odd
// last number is ignored.
bool HeskToneCurveOn(const std::vector<float>& xy) {
  for (std::size_t i = 0; i + 1 < xy.size(); i += 2)
    if (std::abs(xy[i + 1] - xy[i]) > 0.002f) return true;
  return false;
}

void HeskDevelopControls::setToneCurve(const std::vector<float>& xy) {
  if (xy.size() < 4) return;
  // Keeps whole pairs only, at most 16: seven numbers give three points, and 40 numbers give 16
  // points.
  std::vector<float> curve(xy.begin(), xy.begin() + std::ptrdiff_t(std::min<std::size_t>(xy.size() / 2, 16) * 2));
  for (float& v : curve) v = std::isfinite(v) ? std::clamp(v, 0.0f, 1.0f) : 0.0f;
  // The ends must lie at least 0.02 apart in x. With a first x of 0.5 and a last of 0.51, the
  // limit is 0.52, so the ends move to 0 and 1 while their y values stay.
  if (curve[curve.size() - 2] < curve[0] + 0.02f) curve[0] = 0, curve[curve.size() - 2] = 1;
  state_.curve = std::move(curve);
  changedNow();
}

void HeskDevelopControls::setColorWheelsValues(const std::vector<float>& values) {
  store_wheels(state_, values.data(), int(values.size()));
  changedNow();
}

void HeskDevelopControls::setHSLCurvePoints(const std::vector<float>& points) {
  state_.hslPoints = points;
  changedNow();
}

// Takes the copy that the end of the gesture will store. The live setters may run any number of
// times in between and still make one undo step.
void HeskDevelopControls::beginGesture() {
  gestureBefore_ = state_;
  gestureOpen_ = true;
}

void HeskDevelopControls::endGesture(const std::string& label) {
  if (!gestureOpen_) return;
  gestureOpen_ = false;
  // A drag that comes back to its start leaves no step and keeps the redo list.
  if (gestureBefore_ == state_) return;
  // Pushes the copy from the start of the gesture. Calling record here would store the state after
  // the drag, and undo would then do nothing.
  undo_.push_back({label, gestureBefore_});
  redo_.clear();
}

void HeskDevelopControls::setWheelOffsetLive(int slot, float x, float y) {
  if (slot < 0 || slot > 3 || !std::isfinite(x) || !std::isfinite(y)) return;
  // An offset outside the unit circle is pulled back along its own direction: (3, 4) has length 5
  // and becomes (0.6, 0.8). Rounding to thousandths follows, so the comparison below treats moves
  // too small to change the stored value as no change.
  if (const float r = std::hypot(x, y); r > 1) x /= r, y /= r;
  x = std::round(x * 1000) / 1000;
  y = std::round(y * 1000) / 1000;
  if (state_.wheelsEnabled && state_.wheels[std::size_t(slot)] == x && state_.wheels[std::size_t(4 + slot)] == y) return;
  state_.wheelsEnabled = true;
  state_.wheels[std::size_t(slot)] = x;
  state_.wheels[std::size_t(4 + slot)] = y;
  changedNow();
}

// Moving a wheel's luma also switches the wheels on, so equal luma is skipped only when they are
// already on.
void HeskDevelopControls::setWheelLumaLive(int slot, float luma) {
  if (slot < 0 || slot > 3 || !std::isfinite(luma)) return;
  luma = std::clamp(luma, -2.0f, 2.0f);
  if (state_.wheelsEnabled && state_.wheels[std::size_t(8 + slot)] == luma) return;
  state_.wheelsEnabled = true;
  state_.wheels[std::size_t(8 + slot)] = luma;
  changedNow();
}

void HeskDevelopControls::setHSLPointsLive(const std::vector<float>& points) {
  if (points == state_.hslPoints && state_.hslEnabled) return;
  state_.hslPoints = points;
  state_.hslEnabled = true;
  changedNow();
}

// Records its own step, so it is meant for a single action and not for the middle of a drag. With
// luma set it clears only the luma, otherwise only the offset, and a wheel already at zero there
// leaves no step.
void HeskDevelopControls::recentreWheel(int slot, bool luma) {
  if (slot < 0 || slot > 3) return;
  const std::size_t s = std::size_t(slot);
  if (luma ? state_.wheels[8 + s] == 0 : state_.wheels[s] == 0 && state_.wheels[4 + s] == 0) return;
  record("Color Grading");
  if (luma)
    state_.wheels[8 + s] = 0;
  else
    state_.wheels[s] = state_.wheels[4 + s] = 0;
  changedNow();
}

void HeskDevelopControls::clearHSLCurves() {
  if (state_.hslPoints.empty()) return;
  record("HSL Curves");
  state_.hslPoints.clear();
  changedNow();
}

// Moves the default and the switch together, so the lens control reads as unchanged afterwards. No
// undo step is recorded.
void HeskDevelopControls::setLensDefault(bool enabled) {
  state_.lensDefault = state_.lensEnabled = enabled;
  changedNow();
}

void HeskDevelopControls::setSliderLive(int index, float value) {
  if (index < 0 || index >= kHeskSliders || !std::isfinite(value)) return;
  // The comparison follows the clamp, so dragging on past the end of a slider's range sends no
  // further notices.
  const float next = clamped(index, value);
  if (next == state_.adjust[std::size_t(index)]) return;
  state_.adjust[std::size_t(index)] = next;
  changedNow();
}

// Works as endGesture does but takes the step's label from the slider table, so the index must be
// checked before the lookup. A bad index still closes the gesture, without a step.
void HeskDevelopControls::endSliderGesture(int index) {
  if (!gestureOpen_) return;
  gestureOpen_ = false;
  if (gestureBefore_ == state_ || index < 0 || index >= kHeskSliders) return;
  undo_.push_back({korvi::raw::HeskSliderTable()[std::size_t(index)].label, gestureBefore_});
  redo_.clear();
}

void HeskDevelopControls::setHSLEnabledAsStep(bool enabled) {
  if (enabled == state_.hslEnabled) return;
  record("Section Visibility");
  state_.hslEnabled = enabled;
  changedNow();
}

void HeskDevelopControls::enableWheelsAsStep() {
  // Bit 0x80 of sectionsBypassed also keeps the wheels out, so both the switch and that bit are
  // dealt with in one undo step.
  if (state_.wheelsEnabled && !(state_.sectionsBypassed & 0x80u)) return;
  record("Section Visibility");
  state_.wheelsEnabled = true;
  state_.sectionsBypassed &= ~0x80u;
  changedNow();
}

void HeskDevelopControls::chooseLensProfileAsStep(const std::string& name, bool switchOn) {
  // An empty name stands for automatic choice, which keeps lensAuto and the name in agreement.
  // When switchOn is false the lens switch is left alone, and its being off does not count as a
  // difference.
  const bool automatic = name.empty();
  if (name == state_.lensProfileName && automatic == state_.lensAuto && (!switchOn || state_.lensEnabled)) return;
  record("Lens Profile");
  state_.lensProfileName = name;
  state_.lensAuto = automatic;
  if (switchOn) state_.lensEnabled = true;
  changedNow();
}

void HeskDevelopControls::setLUT(const std::string& path, const std::string& name, const std::string& resolvedPath) {
  std::string resolved = resolvedPath;
  int n = 0;
  // The resolved path is kept only if a table really loads from it. The path and name are stored
  // either way, and toggleLUTEnabled refuses to act while the resolved path is empty.
  if (!resolved.empty() && !korvi::raw::HeskLoadCubeLUT(resolved, &n)) resolved.clear();
  if (path == state_.lutPath && name == state_.lutName && resolved == state_.lutResolvedPath) return;
  record("Lookup Table");
  state_.lutPath = path;
  state_.lutName = name;
  state_.lutResolvedPath = resolved;
  changedNow();
}

// Replaces the whole state in one step. A slider that is not finite keeps its current value and
// the others are clamped; the remaining members are taken as given. An empty label applies the
// state without an undo step.
void HeskDevelopControls::applyState(const HeskDevelopState& next, const std::string& label) {
  HeskDevelopState clamped_state = next;
  for (int i = 0; i < kHeskSliders; ++i) {
    float& v = clamped_state.adjust[std::size_t(i)];
    v = std::isfinite(v) ? clamped(i, v) : state_.adjust[std::size_t(i)];
  }
  if (clamped_state == state_) return;
  if (!label.empty()) record(label);
  state_ = clamped_state;
  changedNow();
}

void HeskDevelopControls::toggleLUTEnabled() {
  if (state_.lutResolvedPath.empty()) return;
  record("Lookup Table");
  state_.lutEnabled = !state_.lutEnabled;
  changedNow();
}

void HeskDevelopControls::stepLUTDomain(bool back) {
  record("Lookup Table");
  // The inner remainder brings any stored number, even a negative one, into 0 to 3; -1 becomes 3.
  // Going back adds 3 instead of subtracting 1, so 0 steps back to (0 + 3) % 4 = 3 with no
  // negative remainder.
  state_.lutDomain = ((state_.lutDomain % 4 + 4) % 4 + (back ? 3 : 1)) % 4;
  changedNow();
}

void HeskDevelopControls::toggleSectionBypass(std::uint32_t bits) {
  // Only the low eight bits can be toggled. Several bits in one call flip together as a single
  // undo step.
  bits &= 0xFFu;
  if (bits == 0) return;
  record("Section Visibility");
  state_.sectionsBypassed ^= bits;
  changedNow();
}

void HeskDevelopControls::setStraighten(float degrees) {
  if (!std::isfinite(degrees)) return;
  const float next = std::clamp(degrees, -45.0f, 45.0f);
  // Changes under 0.01 degrees are dropped without a step. The comparison is with the stored
  // angle, so a series of tiny moves still registers once their sum reaches the limit.
  if (std::abs(next - state_.straightenDeg) < 0.01f) return;
  record("Straighten");
  state_.straightenDeg = next;
  changedNow();
}

namespace {

// A non-finite edge reads 0 and the others are clamped to 0..1. A crop that is inverted or almost
// empty becomes the full frame: left 0.6 with right 0.4 gives 0, 0, 1, 1. setCrop, applySettings
// and applyInitialXMP all pass their edges through here.
std::array<float, 4> sound_crop(std::array<float, 4> c) {
  for (float& e : c) e = std::isfinite(e) ? std::clamp(e, 0.0f, 1.0f) : 0.0f;
  if (!(c[2] > c[0] + 0.001f) || !(c[3] >= c[1] + 0.001f)) return {0, 0, 1, 1};
  return c;
}

}  // namespace

void HeskDevelopControls::setCrop(float left, float top, float right, float bottom, int preset) {
  const std::array<float, 4> next = sound_crop({left, top, right, bottom});
  // A preset outside 0 to 8 means keep the current one. A new preset counts as a change even if no
  // edge moves by 0.0005 or more.
  if (preset < 0 || preset > 8) preset = state_.cropPreset;
  bool moved = preset != state_.cropPreset;
  for (std::size_t i = 0; i < 4; ++i) moved = moved || std::abs(next[i] - state_.crop[i]) >= 0.0005f;
  if (!moved) return;
  record("Crop");
  state_.crop = next;
  state_.cropPreset = preset;
  changedNow();
}

std::vector<float> HeskDevelopControls::adjustmentValues() const {
  return std::vector<float>(state_.adjust.begin(), state_.adjust.end());
}

// Values are matched to sliders by position. Extra values are ignored, sliders past the end of a
// short list keep theirs, and so does one whose value is not finite. No undo step is recorded.
void HeskDevelopControls::setAdjustmentValues(const std::vector<double>& values) {
  for (std::size_t i = 0; i < std::min<std::size_t>(values.size(), kHeskSliders); ++i)
    if (std::isfinite(values[i])) state_.adjust[i] = clamped(int(i), float(values[i]));
  changedNow();
}

// Everything is flattened to numbers, texts included, one byte per key. The resolved LUT path and
// lensDefault are not written; applySettings finds the former again by loading the table and
// leaves the latter as it is.
std::map<std::string, double> HeskDevelopControls::settings() const {
  std::map<std::string, double> out;
  out["cr.v"] = 1;
  write_list(out, "cr.adj.", adjustmentValues());
  write_list(out, "cr.tc.", state_.curve);
  write_list(out, "cr.cw.", std::vector<float>(state_.wheels.begin(), state_.wheels.end()));
  write_list(out, "cr.hsl.", state_.hslPoints);
  out["cr.wheels"] = state_.wheelsEnabled ? 1 : 0;
  out["cr.hslOn"] = state_.hslEnabled ? 1 : 0;
  out["cr.ph"] = state_.preserveHighlights ? 1 : 0;
  out["cr.pc"] = state_.preserveColors ? 1 : 0;
  out["cr.print"] = state_.printSimulation ? 1 : 0;
  out["cr.cmyk"] = state_.cmykSimulation ? 1 : 0;
  out["cr.denoise"] = state_.denoise ? 1 : 0;
  out["cr.bypass"] = double(state_.sectionsBypassed);
  out["cr.straighten"] = state_.straightenDeg;
  out["cr.cropL"] = state_.crop[0];
  out["cr.cropT"] = state_.crop[1];
  out["cr.cropR"] = state_.crop[2];
  out["cr.cropB"] = state_.crop[3];
  out["cr.cropPreset"] = state_.cropPreset;
  out["cr.lens"] = state_.lensEnabled ? 1 : 0;
  out["cr.lensAuto"] = state_.lensAuto ? 1 : 0;
  HeskWriteSettingsText(out, "cr.lensProfile.", state_.lensProfileName);
  HeskWriteSettingsText(out, "cr.lutPath.", state_.lutPath);
  HeskWriteSettingsText(out, "cr.lutName.", state_.lutName);
  out["cr.lutOn"] = state_.lutEnabled ? 1 : 0;
  out["cr.lutDomain"] = state_.lutDomain;
  return out;
}

// A group whose keys are absent keeps its current value, so a partial map changes only what it
// names. No undo step is recorded, and the listener is told once, after all groups are in place.
void HeskDevelopControls::applySettings(const std::map<std::string, double>& settings) {
  if (settings.empty()) return;
  if (const auto adjust = read_list(settings, "cr.adj."); adjust && !adjust->empty())
    for (std::size_t i = 0; i < std::min<std::size_t>(adjust->size(), kHeskSliders); ++i)
      state_.adjust[i] = clamped(int(i), float((*adjust)[i]));
  if (const auto curve = read_list(settings, "cr.tc.")) {
    // Two points at least, each coordinate in 0..1; anything less is the
    // straight curve.
    std::vector<float> xy;
    // Stops at 32 numbers, which is 16 points, and skips an odd last number.
    for (std::size_t i = 0; i + 1 < curve->size() && xy.size() < 32; i += 2) {
      xy.push_back(float(std::clamp((*curve)[i], 0.0, 1.0)));
      xy.push_back(float(std::clamp((*curve)[i + 1], 0.0, 1.0)));
    }
    state_.curve = xy.size() >= 4 ? xy : std::vector<float>{0, 0, 1, 1};
  }
  if (const auto wheels = read_list(settings, "cr.cw."); wheels && !wheels->empty()) {
    const std::vector<float> numbers(wheels->begin(), wheels->end());
    store_wheels(state_, numbers.data(), int(numbers.size()));
  }
  if (const auto hsl = read_list(settings, "cr.hsl."))
    state_.hslPoints.assign(hsl->begin(), hsl->end());
  if (const auto it = settings.find("cr.wheels"); it != settings.end()) state_.wheelsEnabled = it->second != 0;
  if (const auto it = settings.find("cr.hslOn"); it != settings.end()) state_.hslEnabled = it->second != 0;
  const std::pair<const char*, int> switches[] = {
      {"cr.ph", 107}, {"cr.pc", 108}, {"cr.print", 109}, {"cr.cmyk", 110}, {"cr.denoise", 111}};
  for (const auto& [key, code] : switches)
    if (const auto it = settings.find(key); it != settings.end()) *switch_of(state_, code) = it->second != 0;
  if (const auto it = settings.find("cr.bypass"); it != settings.end())
    state_.sectionsBypassed = std::isfinite(it->second) ? std::uint32_t(std::clamp(it->second, 0.0, 4294967295.0)) : 0;
  if (const auto it = settings.find("cr.straighten"); it != settings.end() && std::isfinite(it->second))
    state_.straightenDeg = float(std::clamp(it->second, -45.0, 45.0));
  // Any one edge sets all four, the missing ones from the full frame.
  const char* const edges[] = {"cr.cropL", "cr.cropT", "cr.cropR", "cr.cropB"};
  if (std::any_of(std::begin(edges), std::end(edges), [&](const char* k) { return settings.count(k) > 0; })) {
    std::array<float, 4> crop{0, 0, 1, 1};
    for (std::size_t i = 0; i < 4; ++i)
      if (const auto it = settings.find(edges[i]); it != settings.end()) crop[i] = float(it->second);
    // A missing edge was filled from the full frame, so a lone left edge of 0.2 gives 0.2, 0, 1,
    // 1.
    state_.crop = sound_crop(crop);
  }
  if (const auto it = settings.find("cr.cropPreset"); it != settings.end() && std::isfinite(it->second))
    state_.cropPreset = int(std::clamp(it->second, 0.0, 8.0));
  if (const auto it = settings.find("cr.lens"); it != settings.end()) state_.lensEnabled = it->second != 0;
  if (const auto it = settings.find("cr.lensAuto"); it != settings.end()) state_.lensAuto = it->second != 0;
  if (const auto name = HeskReadSettingsText(settings, "cr.lensProfile.")) state_.lensProfileName = *name;
  // The table is loaded again from its path; one gone or no longer a table
  // keeps its name and path (shown, and found again when it comes back) but
  // takes no part. A record from before tables leaves the view's alone.
  if (const auto path = HeskReadSettingsText(settings, "cr.lutPath.")) {
    state_.lutPath = *path;
    int n = 0;
    state_.lutResolvedPath = !path->empty() && korvi::raw::HeskLoadCubeLUT(*path, &n) ? *path : std::string();
    state_.lutName = HeskReadSettingsText(settings, "cr.lutName.").value_or(std::string());
  }
  if (const auto it = settings.find("cr.lutOn"); it != settings.end()) state_.lutEnabled = it->second != 0;
  if (const auto it = settings.find("cr.lutDomain"); it != settings.end() && std::isfinite(it->second))
    state_.lutDomain = int(std::clamp(std::round(it->second), 0.0, 3.0));
  changedNow();
}

// Reads the starting state from XMP text, with no undo step. Absence is treated in two ways:
// sliders, tone curve, crop and wheel numbers keep their current values, while the switches,
// including those for wheels, HSL and lens, are set to a fixed value when their key is missing.
void HeskDevelopControls::applyInitialXMP(const std::string& xmp) {
  using skiabridge::CameraRawDocuments;
  if (xmp.empty()) return;
  // The keys of each slider, the first found winning.
  static const std::vector<std::vector<const char*>> kKeys = {
      {"crs:Exposure2012", "crs:Exposure"},
      {"crs:Temperature"},
      {"crs:Tint"},
      {"crs:Contrast2012", "crs:Contrast"},
      {"crs:Shadows2012", "crs:Shadows"},
      {"crs:Saturation"},
      {"crs:HeskSaturationSmart"},
      {"crs:HeskSaturationLab"},
      {"crs:Vibrance"},
      {"crs:HeskDensity"},
      {"crs:HeskDensitySmart"},
      {"crs:GrainAmount"},
      {"crs:Sharpness"},
      {"crs:SharpenRadius"},
      {"crs:SharpenDetail"},
      {"crs:SharpenEdgeMasking"},
      {"crs:LensProfileDistortionScale"},
      {"crs:LensProfileVignettingScale"},
      {"crs:LensProfileChromaticAberrationScale"},
      {"crs:PostCropVignetteAmount"},
      {"crs:PostCropVignetteMidpoint"},
      {"crs:PostCropVignetteRoundness"},
      {"crs:PostCropVignetteFeather"},
      {"crs:PostCropVignetteHighlightContrast"},
      {"crs:HeskDesatGray"},
  };
  const bool ours = xmp.find("crs:Hesk") != std::string::npos;
  // An empty value counts as absent, so an empty crs:Exposure2012 lets crs:Exposure be tried next.
  const auto value = [&](const char* key) -> std::optional<std::string> {
    std::optional<std::string> v = CameraRawDocuments::xmpValue(xmp, key);
    if (v && v->empty()) return std::nullopt;
    return v;
  };
  // The position in kKeys is the slider's index in adjust, so the rows must keep the order of the
  // engine's slider table.
  for (std::size_t i = 0; i < kKeys.size(); ++i) {
    // Temperature, tint, saturation and vibrance are taken only from text that contains a crs:Hesk
    // key somewhere; for other text these four sliders keep their values.
    if (!ours && (i == 1 || i == 2 || i == 5 || i == 8)) continue;
    for (const char* key : kKeys[i]) {
      const std::optional<std::string> text = value(key);
      if (!text) continue;
      // Not a number reads 0; a leading "+" is how the files write it.
      double number = 0;
      const char* first = text->data();
      const char* last = first + text->size();
      // The whole text must be a number: "12abc" stops early and reads 0. Such a value still wins
      // over the later keys of its row, because the loop ends at the first key that is present.
      if (platform::parse_double_prefix(first, last, &number) != last) number = 0;
      if (std::isfinite(number)) state_.adjust[i] = clamped(int(i), float(number));
      break;
    }
  }
  const std::pair<const char*, int> switches[] = {{"crs:HeskPreserveHighlights", 107},
                                                  {"crs:HeskPreserveColors", 108},
                                                  {"crs:HeskPrintSimulation", 109},
                                                  {"crs:HeskCMYKSimulation", 110}};
  // A missing key sets the switch as well: 107 and 108 go on, 109 and 110 go off.
  for (const auto& [key, code] : switches) {
    const std::optional<std::string> text = value(key);
    *switch_of(state_, code) = text ? CameraRawDocuments::xmpTrue(*text) : (code == 107 || code == 108);
  }
  const auto number = [&](const char* key) -> std::optional<double> {
    const std::optional<std::string> text = value(key);
    if (!text) return std::nullopt;
    double n = 0;
    const char* first = text->data();
    const char* last = first + text->size();
    if (platform::parse_double_prefix(first, last, &n) != last || !std::isfinite(n)) n = 0;
    return n;
  };
  if (const std::optional<double> bits = number("crs:HeskSectionsBypassed"))
    state_.sectionsBypassed = std::uint32_t(std::clamp(std::trunc(*bits), 0.0, 4294967295.0));
  if (const std::optional<double> degrees = number("crs:HeskStraighten"))
    state_.straightenDeg = float(std::clamp(*degrees, -45.0, 45.0));
  // The file's crop starts the crop control, which frames the develop: the
  // source itself stays whole, so the crop is applied once and can be undone.
  const std::optional<std::string> has_crop = value("crs:HasCrop");
  if (has_crop && CameraRawDocuments::xmpTrue(*has_crop)) {
    const std::optional<double> left = number("crs:CropLeft"), top = number("crs:CropTop"),
                                right = number("crs:CropRight"), bottom = number("crs:CropBottom");
    // Unlike in applySettings, all four edges must be present here; with one missing, the current
    // crop stays.
    if (left && top && right && bottom)
      state_.crop = sound_crop({float(*left), float(*top), float(*right), float(*bottom)});
  }
  if (const std::optional<std::string> curve = value("crs:HeskCurve"); curve && curve->find(';') != std::string::npos) {
    std::vector<float> xy;
    bool whole = true;
    // Points are written "x,y" and separated by ";". Running while at is no greater than the size
    // means a trailing ";" yields one more, empty point: "0,0;1,1" is taken, but "0,0;1,1;" ends
    // in a point without a comma and the whole curve is dropped. A coordinate that is no number
    // only reads 0.
    for (std::size_t at = 0; at <= curve->size() && whole;) {
      const std::size_t end = std::min(curve->find(';', at), curve->size());
      const std::string point = curve->substr(at, end - at);
      const std::size_t comma = point.find(',');
      double x = 0, y = 0;
      if (comma == std::string::npos || point.find(',', comma + 1) != std::string::npos) {
        whole = false;
        break;
      }
      const std::string xs = point.substr(0, comma), ys = point.substr(comma + 1);
      if (platform::parse_double_prefix(xs.data(), xs.data() + xs.size(), &x) != xs.data() + xs.size()) x = 0;
      if (platform::parse_double_prefix(ys.data(), ys.data() + ys.size(), &y) != ys.data() + ys.size()) y = 0;
      xy.push_back(float(std::clamp(std::isfinite(x) ? x : 0.0, 0.0, 1.0)));
      xy.push_back(float(std::clamp(std::isfinite(y) ? y : 0.0, 0.0, 1.0)));
      at = end + 1;
    }
    if (whole && xy.size() >= 4)
      state_.curve.assign(xy.begin(), xy.begin() + std::ptrdiff_t(std::min<std::size_t>(xy.size() / 2, 16) * 2));
  }
  const auto parse = [](const std::string& text) {
    double n = 0;
    const char* first = text.data();
    const char* last = first + text.size();
    if (platform::parse_double_prefix(first, last, &n) != last || !std::isfinite(n)) n = 0;
    return n;
  };
  // Keeps empty parts, so a text without the separator gives one part and "a," gives "a" and an
  // empty one. The callers' checks on counts depend on that.
  const auto split = [](const std::string& text, char by) {
    std::vector<std::string> parts;
    for (std::size_t at = 0;;) {
      const std::size_t end = text.find(by, at);
      parts.push_back(text.substr(at, end == std::string::npos ? std::string::npos : end - at));
      if (end == std::string::npos) return parts;
      at = end + 1;
    }
  };
  if (const std::optional<std::string> wheels = value("crs:HeskColorWheels")) {
    std::vector<float> numbers;
    for (const std::string& part : split(*wheels, ',')) numbers.push_back(float(parse(part)));
    // The first 16 numbers, the x, y, luma and sat of the four wheels, are required; a shorter
    // list leaves the wheels alone.
    if (numbers.size() >= 16) store_wheels(state_, numbers.data(), int(numbers.size()));
  }
  const std::optional<std::string> wheels_on = value("crs:HeskColorWheelsEnabled");
  state_.wheelsEnabled = !wheels_on || CameraRawDocuments::xmpTrue(*wheels_on);
  if (const std::optional<std::string> hsl = value("crs:HeskHSLCurves")) {
    // Entries "channel:x,y|x,y" separated by ";"; entries of one channel add up.
    std::array<std::vector<float>, 6> channels;
    for (const std::string& entry : split(*hsl, ';')) {
      const std::size_t colon = entry.find(':');
      if (colon == std::string::npos) continue;
      const double channel = parse(entry.substr(0, colon));
      // The channel becomes an array index, so it must be a whole number from 0 to 5; other
      // entries are skipped. The negated form also turns away NaN.
      if (!(channel >= 0 && channel <= 5) || channel != std::trunc(channel)) continue;
      for (const std::string& point : split(entry.substr(colon + 1), '|')) {
        const std::vector<std::string> xy = split(point, ',');
        if (xy.size() != 2) continue;
        for (const std::string& v : xy) channels[std::size_t(channel)].push_back(float(std::clamp(parse(v), 0.0, 1.0)));
      }
    }
    // Rebuilds the flat layout of HeskSplitHSLCurves from all six channels. The entries
    // "0:0.1,0.2" and "0:0.3,0.4" give 2, 0.1, 0.2, 0.3, 0.4 and then five zeros for the empty
    // channels.
    state_.hslPoints.clear();
    for (const std::vector<float>& points : channels) {
      state_.hslPoints.push_back(float(points.size() / 2));
      state_.hslPoints.insert(state_.hslPoints.end(), points.begin(), points.end());
    }
  }
  const std::optional<std::string> hsl_on = value("crs:HeskHSLEnabled");
  state_.hslEnabled = !hsl_on || CameraRawDocuments::xmpTrue(*hsl_on);
  const std::optional<std::string> lens_name = value("crs:LensProfileName");
  const std::optional<std::string> lens_setup = value("crs:LensProfileSetup");
  if (lens_name || lens_setup) {
    std::string setup = lens_setup.value_or("");
    // The comparison ignores case, so "Custom" matches. The lambda takes an unsigned char because
    // tolower is undefined for negative values other than EOF.
    std::transform(setup.begin(), setup.end(), setup.begin(), [](unsigned char ch) { return char(std::tolower(ch)); });
    state_.lensAuto = !(lens_setup && setup == "custom");
    // The profile name is kept only with a custom setup. A name without one leaves the choice
    // automatic and is dropped, which holds to the rule of chooseLensProfileAsStep that automatic
    // goes with an empty name.
    state_.lensProfileName = state_.lensAuto ? std::string() : lens_name.value_or("");
  }
  const std::optional<std::string> lens_on = value("crs:LensProfileEnable");
  state_.lensEnabled = lens_on && CameraRawDocuments::xmpTrue(*lens_on);
  initialCameraProfile_ = value("crs:CameraProfile");
  // The value "Embedded" is stored as no profile at all, the same as a missing key.
  if (initialCameraProfile_ == std::optional<std::string>("Embedded")) initialCameraProfile_.reset();
  changedNow();
}

// Puts the current state on the redo list under the same label before going back, so redo can
// return to it. The label thus stays with its edit however often the step is undone and redone.
void HeskDevelopControls::undo() {
  if (undo_.empty()) return;
  Step step = std::move(undo_.back());
  undo_.pop_back();
  redo_.push_back({step.label, state_});
  state_ = std::move(step.before);
  changedNow();
}

// Mirrors undo: in the redo list, the before member holds the state to go forward to. It pushes to
// the undo list directly, because record would clear the redo steps that are left.
void HeskDevelopControls::redo() {
  if (redo_.empty()) return;
  Step step = std::move(redo_.back());
  redo_.pop_back();
  undo_.push_back({step.label, state_});
  state_ = std::move(step.before);
  changedNow();
}

}  // namespace brenlow
