#pragma once

// The Transform palette's model, one for the process: the X, Y, width,
// height and angle of what the followed window's raster canvas can
// transform now (the open Free Transform, a placement, the active layer's
// frame), seen from the chosen reference point, and the typed values, flips,
// commit and cancel handed back to that canvas. It never changes a document
// itself: after every call it reads the canvas again. The reference point
// and the constrain-proportions switch are user preferences. Main thread
// only.

#include <cstdint>
#include <functional>
#include <string>

#include "Brenlow/doc-manager/WexoRasterPaletteVM.h"
#include "SkiaBridge/canvas-tools/raster_transform_fields.h"

namespace platform {
class UserDefaults;
}

namespace skiabridge {
class CanvasRasterHost;
}

namespace brenlow {

class WexoTransformVM : public WexoRasterPaletteVM {
 public:
  static WexoTransformVM& shared();
  // Reads the two preferences from `defaults`.
  explicit WexoTransformVM(platform::UserDefaults& defaults);

  WexoPublished<std::int64_t> target{*this, skiabridge::WexoDivuzTransformTargetNone};
  WexoPublished<double> x{*this, 0};
  WexoPublished<double> y{*this, 0};
  WexoPublished<double> width{*this, 0};
  WexoPublished<double> height{*this, 0};
  WexoPublished<double> degrees{*this, 0};
  WexoPublished<bool> canRotate{*this, false};
  WexoPublished<bool> canFlip{*this, false};

  std::int64_t referencePoint() const { return referencePoint_; }
  // Stored, then x and y are read again for the new point.
  void setReferencePoint(std::int64_t index);
  bool linked() const { return linked_; }
  void setLinked(bool linked);

  // Follows the window and reads its canvas at once.
  void setDoc(const std::shared_ptr<WexoWindowSession>& controller) override;
  // A debounced refresh reads the canvas only while the palette shows.
  void refresh() override;
  // Reads the canvas whether or not the palette shows.
  void refreshForced();

  void apply(std::int64_t field, double value);
  void flip(bool horizontal);
  void commit();
  void cancel();
  bool hasSession() const;
  std::string title() const;
  std::string statusHelp() const;

  // Whether the palette is on screen; the palette system answers by default.
  std::function<bool()> paletteVisible;

 private:
  // The raster tools of the followed window's canvas, or null.
  skiabridge::CanvasRasterHost* raster_host() const;
  void reset(bool keepTarget);

  platform::UserDefaults& defaults_;
  std::int64_t referencePoint_ = 0;
  bool linked_ = true;
};

}  // namespace brenlow
