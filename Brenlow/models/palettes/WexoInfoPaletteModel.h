#pragma once

// The Info palette's read-out: the vector selection's box (or a running
// gesture's box and angle) about the ruler origin in the document unit, the
// last measurement, and for raster windows, once the pointer has moved over
// the canvas, the composite colour under it in the document's mode and a
// second model, its pixel position and the selection's size in the ruler
// unit. It edits nothing. Main thread only.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Brenlow/models/observable/WexoObservableObject.h"
#include "Brenlow/models/selection/SVGSelectedPanel.h"
#include "Brenlow/models/window-state/selection_record_follower.h"
#include "Brenlow/models/window-state/window_state_records.h"
#include "SkiaBridge/values/WexoDivuzSample.h"

namespace brenlow {

class SVGInfoPanelVM;
class WexoMeasureVM;

struct WexoInfoRow {
  std::string label;
  std::string value;
  bool operator==(const WexoInfoRow&) const = default;
};
using WexoInfoColumn = std::vector<WexoInfoRow>;

struct WexoInfoReadout {
  // The raster block replaces the vector position block.
  bool raster = false;
  // Raster only: the left and right colour columns.
  std::vector<WexoInfoColumn> colour;
  // X and Y, then W and H.
  std::vector<WexoInfoColumn> position;
  std::optional<WexoInfoRow> angle;
  // D and angle, then W and H; empty without a measurement.
  std::vector<WexoInfoColumn> measure;
};

class WexoInfoPaletteModel : public WexoObservableObject {
 public:
  // What the palette reads of its window; null members answer nothing.
  struct Window {
    struct Point {
      double x = 0, y = 0;
    };
    struct Raster {
      bool hasDocument = false;
      double dpi = 72;
      std::int64_t cols = 0, rows = 0;
      int mode = 3;
      bool hasSelection = false;
      double selectionWidth = 0, selectionHeight = 0;
    };
    std::function<Point()> rulerOrigin;
    // None without a raster model.
    std::function<std::optional<Raster>()> raster;
    std::function<skiabridge::WexoDivuzSample(std::int64_t x, std::int64_t y)> sample;
    // `CRSettings.units` and the ruler unit index.
    std::function<std::string()> documentUnit;
    std::function<int()> rulerUnit;
  };

  WexoInfoPaletteModel(std::shared_ptr<SVGInfoPanelVM> vm, std::shared_ptr<WexoMeasureVM> measure, Window window);
  ~WexoInfoPaletteModel();
  WexoInfoPaletteModel(const WexoInfoPaletteModel&) = delete;
  WexoInfoPaletteModel& operator=(const WexoInfoPaletteModel&) = delete;

  bool hasSel() const { return has_sel_; }
  double xCoord() const { return x_; }
  double yCoord() const { return y_; }
  double wWidth() const { return w_; }
  double hHeight() const { return h_; }
  const std::optional<double>& liveAngle() const { return live_angle_; }
  const std::optional<WexoDivuzCursor>& divuzCursor() const { return cursor_; }

  // Reads the raster model afresh each time.
  WexoInfoReadout readout() const;

  // The measure format: whole numbers for "mm", else integers when whole
  // and two decimals otherwise.
  static std::string measureNumber(double value, const std::string& units);
  // The colour columns of a mode for a sample (none: every value "—").
  static std::vector<WexoInfoColumn> colourColumns(int mode, const std::optional<skiabridge::WexoDivuzSample>& sample);

 private:
  void applyPanel(const std::optional<SVGSelectedPanel>& panel);
  void applyLive(const WexoLiveGestureMetrics& metrics);
  Window::Point origin() const;

  std::shared_ptr<SVGInfoPanelVM> vm_;
  std::shared_ptr<WexoMeasureVM> measure_;
  Window window_;
  bool has_sel_ = false;
  double x_ = 0, y_ = 0, w_ = 0, h_ = 0;
  std::optional<double> live_angle_;
  std::optional<WexoDivuzCursor> cursor_;
  std::uint64_t live_subscription_ = 0;
  std::uint64_t cursor_subscription_ = 0;
  std::uint64_t measure_observer_ = 0;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
  std::optional<SelectionRecordFollower> follower_;
};

}  // namespace brenlow
