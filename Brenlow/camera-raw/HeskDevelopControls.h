#pragma once

// The develop values the camera-raw window edits and their undo: the 25
// sliders (codes 80 to 104, each clamped to its row of the slider table),
// the switches (107 preserve highlights, 108 preserve colours, 109 print
// simulation, 110 CMYK simulation, 111 denoise, 113 lens corrections), the
// colour wheels (105, the global offset 112), the HSL curves (106), the
// lens profile (114), the crop (115) and the tone curve. A reset
// of one control is one undo step "Reset"; Reset All is one step "Reset All"
// holding the whole develop state, so one undo brings every value back.

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <utility>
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
  // The crop's aspect preset: 0 the camera's, 1 the picture's, 2 free,
  // 3..8 1:1, 4:5, 5:7, 2:3, 4:3 and 16:9.
  int cropPreset = 2;
  // Lens profile corrections: on or off, the file's own default for that
  // switch, and the profile matched from the file's metadata or chosen by
  // name.
  bool lensEnabled = false;
  bool lensDefault = false;
  bool lensAuto = true;
  std::string lensProfileName;
  // The 3D lookup table: the path asked for, its name, the path it loaded
  // from (empty when none loaded), whether it takes part, and the space its
  // input is in (0 sRGB, 1 Linear, 2 Log, 3 ACEScct).
  std::string lutPath, lutName, lutResolvedPath;
  bool lutEnabled = true;
  int lutDomain = 0;
  bool cropIsFullFrame() const {
    return crop[0] <= 5e-4f && crop[1] <= 5e-4f && crop[2] >= 0.9995f && crop[3] >= 0.9995f;
  }

  bool operator==(const HeskDevelopState&) const = default;
};

// A text in a settings dictionary of numbers: its UTF-8 bytes as a list
// under `prefix` (count prefix + "n", at most 4096 bytes, a path's length;
// a longer text is written empty). Reading gives none when the count is absent.
void HeskWriteSettingsText(std::map<std::string, double>& settings, const std::string& prefix, const std::string& text);
std::optional<std::string> HeskReadSettingsText(const std::map<std::string, double>& settings,
                                                const std::string& prefix);

// The flat HSL point list (per curve 0..5 a count n, then n pairs x, y)
// as six point lists, each coordinate clamped to 0..1; a count runs at most
// to the pairs left, and curves missing at the end are empty. Joining
// writes the flat form back.
using HeskHSLCurveSet = std::vector<std::vector<std::pair<float, float>>>;
HeskHSLCurveSet HeskSplitHSLCurves(const std::vector<float>& points);
std::vector<float> HeskJoinHSLCurves(const HeskHSLCurveSet& curves);

// Whether a tone curve (pairs x, y) does anything: a point more than 0.002
// off the diagonal.
bool HeskToneCurveOn(const std::vector<float>& xy);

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
  // undo step named by its row; 44 "Enable Profile Corrections" likewise;
  // the reset boxes 80..115.
  // Whether the code is one of these; other codes do nothing.
  bool pressButton(int code);
  // At most 16 points, each coordinate clamped to 0..1; a curve whose last
  // x is not 0.02 right of its first spans 0 to 1. Fewer than 2 points
  // change nothing.
  void setToneCurve(const std::vector<float>& xy);
  // The wheels from their 19 numbers (clamped; missing or non-finite ones
  // take their neutral value) and the HSL curve list kept as it is; no undo.
  void setColorWheelsValues(const std::vector<float>& values);
  void setHSLCurvePoints(const std::vector<float>& points);

  // A slider row's gesture: the drag sets the value live, and the gesture
  // as a whole is one undo step named by the slider's label when it changed
  // the value, so undoing an earlier step never drops a drag made since.
  void beginSliderGesture() { beginGesture(); }
  void setSliderLive(int index, float value);
  void endSliderGesture(int index);
  // Any other drag (a wheel's puck or luminance, an HSL point): live
  // changes between the two calls make one undo step `label`, none when
  // nothing changed.
  void beginGesture();
  void endGesture(const std::string& label);
  // Live, without undo (inside a gesture): wheel slot 0..3's offset, kept
  // on the unit circle and rounded to thousandths, or its luminance
  // (-2..2); either switches the wheels on.
  void setWheelOffsetLive(int slot, float x, float y);
  void setWheelLumaLive(int slot, float luma);
  // The HSL points of an inline edit, live; an edit switches the curves on.
  void setHSLPointsLive(const std::vector<float>& points);
  // One undo step "Color Grading": a wheel's offset or its luminance back
  // to the centre.
  void recentreWheel(int slot, bool luma);
  // One undo step "HSL Curves": every point removed; nothing without any.
  void clearHSLCurves();
  // Whether the HSL table the points make changes anything.
  bool hslTableActive() const;
  // A double-click on a slider row: its default as one undo step "Reset".
  void resetSliderRow(int index) { resetControl(kHeskFirstSliderCode + index); }
  // The eyes of HSL Curves and Color Grading, each one undo step "Section
  // Visibility": the HSL switch set; the wheels switched on with the Color
  // Grading bit cleared.
  void setHSLEnabledAsStep(bool enabled);
  void enableWheelsAsStep();
  // A lens profile picked by name (empty: matched automatically) as one
  // "Lens Profile" step; `switchOn` also turns lens correction on. Nothing
  // when it changes nothing.
  void chooseLensProfileAsStep(const std::string& name, bool switchOn);
  // A lookup table by path and name as one "Lookup Table" step; the
  // resolved path is kept only when a table loads from it (empty strings
  // remove the table). Nothing when it changes nothing.
  void setLUT(const std::string& path, const std::string& name, const std::string& resolvedPath);
  // The table's switch (only with a loaded table) and its input space
  // stepped forwards or back, each one undo step.
  void toggleLUTEnabled();
  void stepLUTDomain(bool back);
  // A whole develop at once (sliders clamped): one undo step under `label`,
  // none with an empty label (a preview that is put back later).
  void applyState(const HeskDevelopState& next, const std::string& label);
  // Flips the given section bits as one undo step "Section Visibility";
  // no bits does nothing.
  void toggleSectionBypass(std::uint32_t bits);
  // The straighten angle (clamped to -45..45; changes under 0.01 ignored)
  // as one undo step "Straighten".
  void setStraighten(float degrees);
  // The crop (each edge clamped to 0..1; one without width or height is the
  // full frame; changes under 0.0005 on every edge ignored) as one undo
  // step "Crop".
  void setCrop(float left, float top, float right, float bottom, int preset = -1);
  // The file's default for the lens switch, taken as the switch itself;
  // no undo (the file is opened with it).
  void setLensDefault(bool enabled);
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
  // own "crs:Hesk" keys. The lens keys set the profile (automatic unless
  // the setup is "Custom") and the switch (absent: off).
  void applyInitialXMP(const std::string& xmp);
  // The output profile the last XMP named ("crs:CameraProfile"), none when
  // it named none or "Embedded"; the window selects it by name.
  const std::optional<std::string>& initialCameraProfile() const { return initialCameraProfile_; }

  bool canUndo() const { return !undo_.empty(); }
  bool canRedo() const { return !redo_.empty(); }
  std::string undoLabel() const { return undo_.empty() ? std::string() : undo_.back().label; }
  void undo();
  void redo();

  // After every change: the view renders and tells its host.
  std::function<void()> onChanged;

 private:
  // The rest state for this file: the defaults with its lens switch.
  HeskDevelopState rest_state() const;
  struct Step {
    std::string label;
    HeskDevelopState before;
  };
  void record(const std::string& label);
  void changedNow();

  HeskDevelopState state_;
  std::vector<Step> undo_, redo_;
  std::optional<std::string> initialCameraProfile_;
  HeskDevelopState gestureBefore_;
  bool gestureOpen_ = false;
};

}  // namespace brenlow
