#include "Brenlow/camera-raw/HeskDevelopControls.h"

#include <algorithm>
#include <cmath>

#include "raw/raw_engine.h"

namespace brenlow {

namespace {

HeskDevelopState defaults() {
  HeskDevelopState s;
  const auto& table = korvi::raw::HeskSliderTable();
  for (int i = 0; i < kHeskSliders; ++i) s.adjust[std::size_t(i)] = table[std::size_t(i)].defaultValue;
  return s;
}

bool slider(int code) { return code >= kHeskFirstSliderCode && code < kHeskFirstSliderCode + kHeskSliders; }

float clamped(int index, float value) {
  const korvi::raw::HeskSlider& row = korvi::raw::HeskSliderTable()[std::size_t(index)];
  return std::clamp(value, row.min, row.max);
}

bool* switch_of(HeskDevelopState& s, int code) {
  switch (code) {
    case 107: return &s.preserveHighlights;
    case 108: return &s.preserveColors;
    case 109: return &s.printSimulation;
    case 110: return &s.cmykSimulation;
    case 111: return &s.denoise;
    default: return nullptr;
  }
}

}  // namespace

HeskDevelopControls::HeskDevelopControls() : state_(defaults()) {}

void HeskDevelopControls::changedNow() {
  if (onChanged) onChanged();
}

void HeskDevelopControls::record(const std::string& label) {
  undo_.push_back({label, state_});
  redo_.clear();
}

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

bool HeskDevelopControls::changed(int code) const {
  const HeskDevelopState rest = defaults();
  if (slider(code)) {
    const std::size_t i = std::size_t(code - kHeskFirstSliderCode);
    return std::abs(state_.adjust[i] - rest.adjust[i]) >= 0.0001f;
  }
  HeskDevelopState copy = state_;
  if (bool* on = switch_of(copy, code)) return *on != (code == 107 || code == 108);
  return false;
}

void HeskDevelopControls::resetControl(int code) {
  if (!changed(code)) return;
  record("Reset");
  if (slider(code)) {
    const int i = code - kHeskFirstSliderCode;
    applyControl(code, korvi::raw::HeskSliderTable()[std::size_t(i)].defaultValue, false);
  } else {
    applyControl(code, 0, code == 107 || code == 108);
  }
}

void HeskDevelopControls::resetAllDevelop() {
  const HeskDevelopState rest = defaults();
  if (state_ == rest) return;
  record("Reset All");
  state_ = rest;
  changedNow();
}

void HeskDevelopControls::setToneCurve(const std::vector<float>& xy) {
  if (xy.size() < 4) return;
  state_.curve.assign(xy.begin(), xy.begin() + std::ptrdiff_t(std::min<std::size_t>(xy.size() / 2, 16) * 2));
  changedNow();
}

std::vector<float> HeskDevelopControls::adjustmentValues() const {
  return std::vector<float>(state_.adjust.begin(), state_.adjust.end());
}

void HeskDevelopControls::setAdjustmentValues(const std::vector<double>& values) {
  for (std::size_t i = 0; i < std::min<std::size_t>(values.size(), kHeskSliders); ++i)
    if (std::isfinite(values[i])) state_.adjust[i] = clamped(int(i), float(values[i]));
  changedNow();
}

void HeskDevelopControls::undo() {
  if (undo_.empty()) return;
  Step step = std::move(undo_.back());
  undo_.pop_back();
  redo_.push_back({step.label, state_});
  state_ = std::move(step.before);
  changedNow();
}

void HeskDevelopControls::redo() {
  if (redo_.empty()) return;
  Step step = std::move(redo_.back());
  redo_.pop_back();
  undo_.push_back({step.label, state_});
  state_ = std::move(step.before);
  changedNow();
}

}  // namespace brenlow
