#pragma once

// The Color Wheels palette's model: four colour wheels and the global grade
// values, what they edit (a Color Wheels adjustment layer, or the active
// pixel layer graded on Apply), the live preview on the canvas (20 ms after
// the last edit), and the write into the adjustment layer (220 ms after).
// It never computes pixels: the raster facade grades from the 29 numbers of
// `values()`. One model for the process, bound weakly to one document at a
// time. Main thread only.

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Brenlow/models/observable/WexoObservableObject.h"
#include "platform/timer.h"

namespace skiabridge {
class RasterSession;
}

namespace brenlow {

class WexoColorWheelsVM : public WexoObservableObject {
 public:
  struct Wheel {
    double x = 0;
    double y = 0;
    double luma = 0;
    double exp = 0;
    double sat = 1;
    bool operator==(const Wheel&) const = default;
  };
  static constexpr const char* kWheelTitles[4] = {"Dark", "Shadow", "Light", "Global"};
  static constexpr std::array<double, 3> kInitialRange = {0.12, 0.22, 0.22};
  static constexpr const char* kKind = "color-wheels";

  struct Target {
    bool adjustment = false;
    std::uint64_t layer = 0;
    bool operator==(const Target&) const = default;
  };

  static WexoColorWheelsVM& shared();
  WexoColorWheelsVM() = default;

  // ---- Binding ----
  void bind(const std::shared_ptr<skiabridge::RasterSession>& model);
  std::shared_ptr<skiabridge::RasterSession> bound() const { return doc_.lock(); }
  // Another document became active: a pending edit is settled first.
  void switchDocument(const std::shared_ptr<skiabridge::RasterSession>& model);
  // Content of `model` changed; background documents do not steal the palette.
  void documentDidChange(const std::shared_ptr<skiabridge::RasterSession>& model);
  void retarget();
  // Before leaving a document or hiding: an unapplied pixel grade is dropped,
  // a waiting layer write happens now.
  void settle();

  // ---- Values ----
  const std::array<Wheel, 4>& wheels() const { return wheels_(); }
  void setWheelPosition(int index, double x, double y);
  std::array<double, 29> values() const;
  std::vector<std::uint8_t> paramsData() const;
  bool isIdentity() const;
  void load(std::uint64_t layer);
  void resetAll();
  void resetWheel(int index);

  // ---- State ----
  bool isDivuz() const { return isDivuz_(); }
  bool canApply() const { return canApply_(); }
  bool chromaEnabled() const { return chromaEnabled_(); }
  const std::string& layerName() const { return layerName_(); }
  const std::string& statusNote() const { return statusNote_(); }
  bool previewEnabled() const { return previewEnabled_(); }
  int activeWheel() const { return activeWheel_(); }
  void setActiveWheel(int index) { activeWheel_.set(index); }
  const Target& target() const { return target_; }
  bool previewArmed() const { return previewArmed_; }

  // ---- Commands ----
  void valuesChanged();
  void applyPreview();
  void updateLayer();
  void setPreviewEnabled(bool enabled);
  void endPreview();
  void apply();
  std::optional<std::uint64_t> createLayer();
  // The pending layer write, now.
  void flushLayerWrite();

 private:
  std::weak_ptr<skiabridge::RasterSession> doc_;
  WexoPublished<std::array<Wheel, 4>> wheels_{*this, {}};
  std::array<double, 3> range_ = kInitialRange;
  double temp_ = 0, tint_ = 0, hue_ = 0, contrast_ = 1, pivot_ = 0, blackOfs_ = 0;
  WexoPublished<int> activeWheel_{*this, 3};
  WexoPublished<bool> isDivuz_{*this, false};
  WexoPublished<bool> canApply_{*this, false};
  WexoPublished<bool> chromaEnabled_{*this, false};
  WexoPublished<std::string> layerName_{*this, {}};
  WexoPublished<std::string> statusNote_{*this, {}};
  WexoPublished<bool> previewEnabled_{*this, true};
  Target target_;
  std::uint64_t seededAdjustment_ = 0;
  bool previewArmed_ = false;
  platform::Timer previewTask_;
  platform::Timer commitTask_;
};

}  // namespace brenlow
