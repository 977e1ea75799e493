#pragma once

// The develop values the camera-raw window edits and their undo: the 25
// sliders (codes 80 to 104, each clamped to its row of the slider table),
// the switches (107 preserve highlights, 108 preserve colours, 109 print
// simulation, 110 CMYK simulation, 111 denoise) and the tone curve. A reset
// of one control is one undo step "Reset"; Reset All is one step "Reset All"
// holding the whole develop state, so one undo brings every value back.

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace brenlow {

inline constexpr int kHeskFirstSliderCode = 80;
inline constexpr int kHeskSliders = 25;

struct HeskDevelopState {
  std::array<float, kHeskSliders> adjust{};
  bool preserveHighlights = true;
  bool preserveColors = true;
  bool printSimulation = false;
  bool cmykSimulation = false;
  bool denoise = false;
  std::vector<float> curve = {0, 0, 1, 1};  // pairs x, y in 0..1
  // The colour-grading wheels Dark, Shadow, Light and Global as x0..x3,
  // y0..y3, luma0..luma3, sat0..sat3 and the ranges of the first three.
  std::array<float, 19> wheels{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 0.12f, 0.22f, 0.22f};
  // The HSL curves 0..5 in order, each as its point count n and n pairs x, y.
  std::vector<float> hslPoints;
  // Whether the wheels and the HSL curves take part in the develop.
  bool wheelsEnabled = true;
  bool hslEnabled = true;
  // Panel sections left out of the develop (the develop's section bits).
  std::uint32_t sectionsBypassed = 0;
  // The picture's rotation before any crop, -45..45 degrees.
  float straightenDeg = 0;
  // The crop's left, top, right and bottom edges as fractions of the
  // straightened picture.
  std::array<float, 4> crop{0, 0, 1, 1};
  bool cropIsFullFrame() const {
    return crop[0] <= 5e-4f && crop[1] <= 5e-4f && crop[2] >= 0.9995f && crop[3] >= 0.9995f;
  }

  bool operator==(const HeskDevelopState&) const = default;
};

class HeskDevelopControls {
 public:
  HeskDevelopControls();

  const HeskDevelopState& state() const { return state_; }
  // Sets one control without undo; codes it does not know change nothing.
  void applyControl(int code, float value, bool flag);
  // Whether every develop value is its default.
  bool atRest() const;
  // Whether the control differs from its value after a reset.
  bool changed(int code) const;
  // Resets one changed control as one undo step "Reset".
  void resetControl(int code);
  // Every develop value back to its default, as one undo step "Reset All".
  void resetAllDevelop();
  // A panel button released over its element, by its code: 1 Reset All;
  // the check rows 7 "Preserve highlights", 8 "Preserve colors", 9 "Film
  // simulation", 11 "Print simulation" and 31 "Denoise", each a flip as one
  // undo step named by its row; the reset boxes 80..104 and 107..111.
  // Whether the code is one of these; other codes do nothing.
  bool pressButton(int code);
  void setToneCurve(const std::vector<float>& xy);
  // The wheels from their 19 numbers (clamped; missing or non-finite ones
  // take their neutral value) and the HSL curve list kept as it is; no undo.
  void setColorWheelsValues(const std::vector<float>& values);
  void setHSLCurvePoints(const std::vector<float>& points);

  // A slider row's gesture: the drag sets the value live, and the gesture
  // as a whole is one undo step named by the slider's label when it changed
  // the value, so undoing an earlier step never drops a drag made since.
  void beginSliderGesture();
  void setSliderLive(int index, float value);
  void endSliderGesture(int index);
  // A double-click on a slider row: its default as one undo step "Reset".
  void resetSliderRow(int index) { resetControl(kHeskFirstSliderCode + index); }
  // Flips the given section bits as one undo step "Section Visibility";
  // no bits does nothing.
  void toggleSectionBypass(std::uint32_t bits);
  // The straighten angle (clamped to -45..45; changes under 0.01 ignored)
  // as one undo step "Straighten".
  void setStraighten(float degrees);
  // The crop (each edge clamped to 0..1; one without width or height is the
  // full frame; changes under 0.0005 on every edge ignored) as one undo
  // step "Crop".
  void setCrop(float left, float top, float right, float bottom);
  // Whether denoise takes part in the decode: on, and Detail not bypassed.
  bool effectiveDenoise() const { return state_.denoise && !(state_.sectionsBypassed & 0x04u); }

  std::vector<float> adjustmentValues() const;
  // The first 25 finite entries, clamped; no undo.
  void setAdjustmentValues(const std::vector<double>& values);

  // The develop as a flat dictionary of "cr." keys (lists under a prefix P
  // as P + "n" and P + index, at most 256 items), as a layer's
  // non-destructive effect keeps it; lists the controls do not hold are
  // written empty.
  std::map<std::string, double> settings() const;
  // Loads what `settings` wrote, without undo; absent keys leave their
  // control as it is, an empty dictionary changes nothing.
  void applySettings(const std::map<std::string, double>& settings);

  // Seeds the develop from camera-raw XMP ("crs:" keys, a sidecar's or a
  // packet's), without undo: the sliders' keys, the four Hesk switches
  // (absent: their defaults) and "crs:HeskCurve". Another program's
  // Temperature and Tint are Kelvin and its Vibrance and Saturation mean
  // something else, so those four count only in a packet that holds our
  // own "crs:Hesk" keys.
  void applyInitialXMP(const std::string& xmp);

  bool canUndo() const { return !undo_.empty(); }
  bool canRedo() const { return !redo_.empty(); }
  std::string undoLabel() const { return undo_.empty() ? std::string() : undo_.back().label; }
  void undo();
  void redo();

  // After every change: the view renders and tells its host.
  std::function<void()> onChanged;

 private:
  struct Step {
    std::string label;
    HeskDevelopState before;
  };
  void record(const std::string& label);
  void changedNow();

  HeskDevelopState state_;
  std::vector<Step> undo_, redo_;
  HeskDevelopState gestureBefore_;
  bool gestureOpen_ = false;
};

}  // namespace brenlow
