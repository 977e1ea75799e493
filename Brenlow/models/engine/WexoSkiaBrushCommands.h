#pragma once

// The vector brush commands of a window's native engine: the pencil's
// active brush, applying, re-stamping and removing a brush on the
// selection, and defining a brush from it. Native only: without a master
// (after recovery) or a needed selection each answers its empty result.

#include <memory>
#include <optional>

#include "Brenlow/models/brushes/WexoBrushesStore.h"

namespace brenlow {

class WexoSkiaEngine;

class WexoSkiaBrushCommands : public WexoBrushEngine {
 public:
  // `store` null: the shared brushes store receives defined brushes.
  explicit WexoSkiaBrushCommands(std::weak_ptr<WexoSkiaEngine> engine, WexoBrushesStore* store = nullptr)
      : engine_(std::move(engine)), store_(store) {}

  void js_set_active_brush_a(const std::optional<WexoBrushDef>& brush) override;
  bool js_define_brush_a() override;
  bool js_apply_brush_to_selection_a(const WexoBrushDef& brush) override;
  bool js_update_brush_on_selection_a(const WexoBrushDef& brush) override;
  bool js_remove_brush_from_selection_a() override;

 private:
  bool stamp(const WexoBrushDef& brush, bool update);

  std::weak_ptr<WexoSkiaEngine> engine_;
  WexoBrushesStore* store_;
};

}  // namespace brenlow
