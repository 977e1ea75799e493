#pragma once

// The dialogs of a document window that ask for numbers before a command
// runs: Object ▸ Transform's Move, the Transform dialog of the scale, rotate,
// reflect and shear tools (also opened from the Control palette), Transform
// Each, the shape size dialog of a click or double-click with a shape tool,
// Object ▸ Path's Offset Path, and the Effect menu's Add Arrowheads, Adjust
// Colors, Saturate, Image Effects and Drop Shadow. Each shows in the window's one auxiliary dialog (a second
// request brings the open one forward); OK closes it and then, on a later
// turn that holds the window weakly, runs one engine command (one undo step)
// on the selection. A live preview is the master's one preview, and every
// way out of a dialog ends it. The Transform dialog's Scale also works on a
// raster window's active layer. The job keeps no state: it is made where it
// is used. Main thread only.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "Brenlow/doc-manager/WexoMenuRowCommand.h"

namespace brenlow {

class WexoWindowSession;
class WexoSkiaEngine;

class WexoVectorTransformRoads {
 public:
  static WexoMenuRowCommands menuCommands();

  // The window's engine while it holds a vector document (and no raster one).
  static WexoSkiaEngine* vectorEngine(WexoWindowSession& manager);

  // A transform dictionary read with its defaults: kind "scale", sx 100,
  // sy the sx value, angle 0, axis "vertical"; a value of the wrong type
  // counts as missing.
  struct TransformParams {
    std::string kind = "scale";
    double sx = 100, sy = 100, angle = 0;
    std::string axis = "vertical";
  };
  static TransformParams transformParams(const nlohmann::json& params);

  explicit WexoVectorTransformRoads(WexoWindowSession& manager) : manager_(manager) {}

  bool applies() const { return engine() != nullptr; }
  // The master's selection is not empty.
  bool hasSelection() const;

  // ---- Object ▸ Transform ----

  // Seeded from the engine's last move; OK runs `apply_move`.
  void openMove();
  // The preview dropped, then a duplicate at the offset (copy), a move of
  // the selected anchors while point editing has some, or a move of the
  // selection.
  void apply_move(double horizontal, double vertical, bool copy);
  // "scale", "rotate", "reflect" or "shear"; in a raster window only
  // "scale" does anything.
  void open_transform_dialog(const std::string& kind);
  // With a dictionary the transform is shown live; without, the preview ends.
  void preview_transform(const std::optional<nlohmann::json>& params, std::int64_t anchor);
  // One step (on copies with `copy`), remembered for Transform Again.
  void commit_transform(const nlohmann::json& params, bool copy, std::int64_t anchor);
  void openTransformEach();

  // ---- Shapes ----

  // A click with a shape tool: its size, then the shape at the point.
  void show_shape_dialog_from_canvas(const std::string& kind, double x, double y);
  // A double-click on a shape tool: its size, then the shape centred on the
  // page.
  void open_shape_dialog(const std::string& kind);
  // The box centred on a page of `width` by `height` (612 by 792 where not
  // above 0); polygons and stars by their centre.
  void create_page_centred_shape(const std::string& kind, const std::map<std::string, double>& values, double width,
                                 double height);

  // ---- Vector effects ----

  // Distance in the user's unit and a join; OK offsets the selected paths.
  void openOffsetPath();
  // Start and end markers; OK sets both and, when that changed the
  // document, they become the last effect.
  void openArrowheads();
  // Hue, saturation and brightness (saturation alone when `saturateOnly`,
  // titled "Saturate"), previewed live; OK recolours and, when colours
  // changed, becomes the last effect.
  void openAdjustColors(bool saturateOnly);
  // The selection's image effects; OK applies the values to every selected
  // object, Remove Effects takes them off.
  void openImageEffects();
  // Offsets, blur, opacity and a colour the picker can change (a cancelled
  // pick puts the old one back); OK shadows the selection and becomes the
  // last effect, Remove Shadow takes the shadow off.
  void openDropShadow();

 private:
  WexoSkiaEngine* engine() const;
  // Runs `work` on a later turn while the window and its vector engine are
  // still there.
  void later(std::function<void(WexoWindowSession&, WexoSkiaEngine&)> work) const;

  WexoWindowSession& manager_;
};

}  // namespace brenlow
