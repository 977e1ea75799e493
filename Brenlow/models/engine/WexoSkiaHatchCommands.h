#pragma once

// The hatch commands of a window's native engine: defining a motif from
// the selection, applying it to the selection, removing hatches and reading
// the hatch the selection carries; and Reset Bounding Box with its
// availability. Native only: without a master (after recovery) or a
// selection each answers its empty result.

#include <memory>
#include <optional>
#include <string>

#include "Brenlow/models/hatches/WexoHatchStore.h"

namespace brenlow {

class WexoSkiaEngine;

class WexoSkiaHatchCommands : public WexoHatchEngine {
 public:
  // `store` null: the shared hatch store receives defined motifs.
  explicit WexoSkiaHatchCommands(std::weak_ptr<WexoSkiaEngine> engine, WexoHatchStore* store = nullptr)
      : engine_(std::move(engine)), store_(store) {}

  bool js_define_hatch_a() override;
  bool js_apply_hatch_to_selection_a(const WexoHatchDef& hatch, std::string* refusal) override;
  bool js_remove_hatch_from_selection_a() override;
  bool js_hatch_def_for_selection_a(std::optional<WexoHatchDef>* out) override;

  bool js_reset_bounding_box_a();
  bool js_can_reset_bounding_box_a();

 private:
  std::weak_ptr<WexoSkiaEngine> engine_;
  WexoHatchStore* store_;
};

}  // namespace brenlow
