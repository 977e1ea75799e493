#pragma once

// The state and rules of the generic filter parameter dialog, free of Qt:
// one catalogue record in, the edited values out through four callbacks.
// Settled changes preview through previewIfEnabled(); OK stores the values
// as the filter's last ones and applies; Cancel resets the preview and
// cancels; with Alt held Cancel reads Reset and restores the defaults. The
// widget (WexoFilterParamDialogWidget) binds its controls to this model and
// owns the window. Main thread only.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "Brenlow/models/dialogs/WexoFilterParamValues.h"
#include "Brenlow/models/dialogs/dialog_presets.h"
#include "raster-engine/filters/filter_catalog.h"

namespace platform {
class UserDefaults;
}

namespace brenlow {

class WexoFilterParamDialog {
 public:
  // Kinds as the catalogue stores them; 4 is a 3 x 3 kernel and carries no
  // number, like 5.
  static constexpr int kKindInteger = 0, kKindReal = 1, kKindChoice = 2, kKindFlag = 3, kKindKernel3 = 4,
                       kKindKernel5 = 5, kKindAngle = 6;

  struct MaskOption {
    std::string title;
    std::string channel;
    bool inverse = false;
  };

  struct Config {
    photodoc::filters::FilterSpec spec;
    std::function<void(const WexoFilterParamValues&)> onPreview;
    std::function<void()> onResetPreview;
    std::function<void(const WexoFilterParamValues&)> onApply;
    std::function<void()> onCancel;
    std::vector<std::string> depthChannels;
    bool showsDepthMap = false;
  };

  // Starts from `initial`, or from the filter's stored values in `defaults`.
  WexoFilterParamDialog(Config config, platform::UserDefaults& defaults,
                        std::optional<WexoFilterParamValues> initial = std::nullopt);

  // Value sets that need no dialog. Stored sets live in user defaults under
  // "WexoFilterParams." + filter id; reading never fails and clamps.
  static std::string storeKey(const photodoc::filters::FilterSpec& spec);
  static WexoFilterParamValues defaultValues(const photodoc::filters::FilterSpec& spec);
  static WexoFilterParamValues storedValues(const photodoc::filters::FilterSpec& spec,
                                            const platform::UserDefaults& defaults);
  static void storeValues(const WexoFilterParamValues& values, const photodoc::filters::FilterSpec& spec,
                          platform::UserDefaults& defaults);
  // The preset form: numbers, "kernel.<i>" cells, "__depth_channel" (text)
  // and "__depth_inverse" (1 or 0).
  static WexoPresetValues presetPayload(const WexoFilterParamValues& values);
  // One decimal for real parameters, else a whole number.
  static std::string valueText(double value, const photodoc::filters::FilterParam& param);
  // Points: 420 with a 5 x 5 kernel parameter, else 400.
  static double contentWidth(const photodoc::filters::FilterSpec& spec);
  static bool hasKernel(const photodoc::filters::FilterSpec& spec);

  const Config& config() const { return config_; }
  const WexoFilterParamValues& values() const { return values_; }
  const std::vector<std::string>& kernelTexts() const { return kernelTexts_; }
  const std::optional<std::string>& validationMessage() const { return validationMessage_; }
  bool previewEnabled() const { return previewEnabled_; }
  bool optionHeld() const { return optionHeld_; }
  // "Reset" while Alt is held, else "Cancel".
  std::string cancelTitle() const { return optionHeld_ ? "Reset" : "Cancel"; }

  // The stored number of a parameter, or its default.
  double number(const photodoc::filters::FilterParam& param) const;
  // Number rows: refuses a value outside the parameter's range with the
  // range sentence; no preview (the field's commit and the slider do that).
  void commitNumber(double value, const photodoc::filters::FilterParam& param);
  // Check boxes, pop-ups and radio rows: clamps, stores and previews.
  void setNumber(double value, const photodoc::filters::FilterParam& param);
  void previewIfEnabled();
  void setPreviewEnabled(bool enabled);
  void setOptionHeld(bool held) { optionHeld_ = held; }
  // First shown: previews the starting values.
  void appeared() { previewIfEnabled(); }
  void confirm();
  void cancelOrReset();

  // Presets: the filter's own entries after "Default".
  std::vector<WexoPresetEntry> builtInPresets() const;
  WexoPresetValues capturePreset() const { return presetPayload(values_); }
  void applyPreset(const WexoPresetValues& payload);

  // The kernel grid, by entry index (row x 5 + column).
  std::string kernelCellText(std::size_t index) const;
  void setKernelCellText(const std::string& text, std::size_t index);
  // Load… and Save… after their panels: the file at `path`. An unreadable
  // file and a failed write change nothing and say nothing.
  void loadKernelFile(const std::filesystem::path& path);
  void saveKernelFile(const std::filesystem::path& path) const;

  std::vector<MaskOption> maskOptions() const;
  int maskSelection() const;
  void setMaskSelection(int index);

 private:
  void rebuildKernelTexts();

  Config config_;
  platform::UserDefaults& defaults_;
  WexoFilterParamValues values_;
  std::vector<std::string> kernelTexts_;
  bool previewEnabled_ = true;
  bool optionHeld_ = false;
  std::optional<std::string> validationMessage_;
};

}  // namespace brenlow
