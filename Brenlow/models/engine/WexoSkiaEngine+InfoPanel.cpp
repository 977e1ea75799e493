// The info panel's requirements on the engine: fire-and-forget tasks on the
// main queue that run the engine's commands, with a panel drag held back to
// its last value; and the switches the window sets.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <variant>

#include "Brenlow/models/engine/WexoSkiaEngine.h"
#include "SkiaBridge/WexoSkiaModel.h"
#include "SkiaBridge/vector-facade/attributes.h"
#include "SkiaBridge/vector-facade/transform.h"
#include "packages/utilities/app-support/WexoErrorReporter.h"
#include "platform/main_queue.h"

namespace brenlow {

// The queued task holds the engine weakly, so a waiting task does not keep it alive and does
// nothing once it is gone. The lock then holds it for as long as the command runs. The engine must
// be owned by a shared_ptr, as weak_from_this is empty otherwise and tasks would be dropped
// silently.
void WexoSkiaEngine::postPanelTask(std::function<void(WexoSkiaEngine&)> command) {
  std::weak_ptr<WexoSkiaEngine> weak = weak_from_this();
  platform::main_queue_post([weak, command = std::move(command)] {
    if (std::shared_ptr<WexoSkiaEngine> self = weak.lock()) command(*self);
  });
}

// ---- The panel drag ----

namespace {

// A held opacity slider shows its value on the selection, without a step.
void show_opacity_preview(WexoSkiaEngine& engine, double percent) {
  // A preview does not try to recover a missing master as the commands do; it just shows nothing.
  if (!engine.native_model->hasMaster()) return;
  const std::vector<std::string> nids = engine.native_model->masterSelectionNids();
  if (nids.empty() || !engine.native_model->attributes().previewOpacity(nids, percent)) return;
  if (engine.onTransformPreviewRepaint) engine.onTransformPreviewRepaint();
}

void end_opacity_preview(WexoSkiaEngine& engine) {
  // Repaints only if the model reports that a preview was really ended, so calling this without
  // one costs no redraw.
  if (!engine.native_model->attributes().endOpacityPreview()) return;
  if (engine.onTransformPreviewRepaint) engine.onTransformPreviewRepaint();
}

}  // namespace

// Runs at once instead of being posted, so it has finished before a following change call checks
// for a gesture, which also happens outside the queue.
void WexoSkiaEngine::begin_undo(std::string label) { js_begin_undo_a(label); }

// Drops the held value, so nothing of the drag is committed. Ending the preview is posted because
// the previews were posted too, and it has to come after them.
void WexoSkiaEngine::cancel_undo() {
  panel_undo_gesture.reset();
  postPanelTask([](WexoSkiaEngine& engine) { end_opacity_preview(engine); });
}

// Turns a whole drag into one command: the values were held back by change_attribute and its
// siblings, and only the last one is posted here, with commit set for an attribute.
void WexoSkiaEngine::end_undo() {
  std::optional<PanelUndoGesture> gesture = std::move(panel_undo_gesture);
  // Moving from an optional leaves it engaged with a moved-from value, so it has to be reset
  // explicitly or the gesture would still seem open.
  panel_undo_gesture.reset();
  // A press and release without a change has no pending value and posts nothing.
  if (!gesture || !gesture->pending) return;
  // The pending value is copied into the task, since the local gesture is gone by the time the
  // queue runs it.
  postPanelTask([pending = *gesture->pending](WexoSkiaEngine& engine) {
    if (const auto* attribute = std::get_if<PanelUndoGesture::Attribute>(&pending)) {
      engine.js_change_attribute_a(attribute->name, attribute->value, true);
    } else if (const auto* angle = std::get_if<PanelUndoGesture::Angle>(&pending)) {
      engine.js_change_angle_a(angle->degrees);
    }
    // A held blur commits nothing: its command is not built.
  });
}

// Takes one of three routes: a commit is posted at once, a change during a gesture is held for
// end_undo, and a change outside a gesture is posted uncommitted.
void WexoSkiaEngine::change_attribute(std::string name, double value, bool commit) {
  if (commit) {
    // A committed value ends the gesture, so that a later end_undo does not apply an older held
    // value over it.
    panel_undo_gesture.reset();
  } else if (notePanelGestureValue(PanelUndoGesture::Attribute{name, value})) {
    // Opacity is the one held attribute that is previewed from here; the model shows it without
    // the change being committed.
    if (name == "opacity") postPanelTask([value](WexoSkiaEngine& engine) { show_opacity_preview(engine, value); });
    return;
  }
  // The name can be moved only now: the gesture check above took a copy, because this path still
  // needs it when the value was not held.
  postPanelTask([name = std::move(name), value, commit](WexoSkiaEngine& engine) {
    engine.js_change_attribute_a(name, value, commit);
  });
}

// There is no commit flag here: an angle is either held until end_undo or posted straight away.
void WexoSkiaEngine::change_angle(std::int64_t angle) {
  if (notePanelGestureValue(PanelUndoGesture::Angle{angle})) return;
  postPanelTask([angle](WexoSkiaEngine& engine) { engine.js_change_angle_a(angle); });
}

void WexoSkiaEngine::change_blur(double blur) {
  if (notePanelGestureValue(PanelUndoGesture::Blur{blur})) return;
  postPanelTask([blur](WexoSkiaEngine& engine) { engine.js_change_blur_a(blur); });
}

// ---- One task each ----

void WexoSkiaEngine::align_element(std::string code) {
  // The task runs after this call has returned, so it owns its string by a move into the capture.
  // The other setters below that take strings do the same.
  postPanelTask([code = std::move(code)](WexoSkiaEngine& engine) { engine.js_align_element_a(code); });
}

void WexoSkiaEngine::distribute(std::string type) {
  postPanelTask([type = std::move(type)](WexoSkiaEngine& engine) { engine.js_distribute_a(type); });
}

void WexoSkiaEngine::change_stroke_style(std::string dash) {
  postPanelTask([dash = std::move(dash)](WexoSkiaEngine& engine) { engine.js_change_stroke_style_a(dash); });
}

void WexoSkiaEngine::set_text_anchor(std::string anchor) {
  postPanelTask([anchor = std::move(anchor)](WexoSkiaEngine& engine) { engine.js_set_text_anchor_a(anchor); });
}

void WexoSkiaEngine::set_stroke_attr(std::string name, std::string value) {
  postPanelTask([name = std::move(name), value = std::move(value)](WexoSkiaEngine& engine) {
    engine.js_set_stroke_attr_a(name, value);
  });
}

void WexoSkiaEngine::set_stroke_align(std::string mode) {
  postPanelTask([mode = std::move(mode)](WexoSkiaEngine& engine) { engine.js_set_stroke_align_a(mode); });
}

void WexoSkiaEngine::set_blend_mode(std::string mode) {
  postPanelTask([mode = std::move(mode)](WexoSkiaEngine& engine) { engine.js_set_blend_mode_a(mode); });
}

void WexoSkiaEngine::set_nonscaling_stroke(bool on) {
  postPanelTask([on](WexoSkiaEngine& engine) { engine.js_set_nonscaling_stroke_a(on); });
}

void WexoSkiaEngine::set_scale_strokes(bool on) {
  // The switch is kept on VectorTransform itself and not in this engine, and the Transform field
  // resizes read it there. Being posted, it takes effect only when the queue reaches it.
  postPanelTask([on](WexoSkiaEngine& engine) { engine.js_set_scale_strokes_a(on); });
}

void WexoSkiaEngine::switch_paint() {
  postPanelTask([](WexoSkiaEngine& engine) { engine.js_switch_paint_a(); });
}

void WexoSkiaEngine::set_paint(std::string family, std::string value) {
  postPanelTask([family = std::move(family), value = std::move(value)](WexoSkiaEngine& engine) {
    engine.js_set_paint_a(family, value);
  });
}

void WexoSkiaEngine::set_font_family(std::string family) {
  postPanelTask([family = std::move(family)](WexoSkiaEngine& engine) { engine.js_set_font_family_a(family); });
}

void WexoSkiaEngine::set_font_size(std::int64_t size) {
  postPanelTask([size](WexoSkiaEngine& engine) { engine.js_set_font_size_a(size); });
}

void WexoSkiaEngine::nudge_font_size(double delta) {
  postPanelTask([delta](WexoSkiaEngine& engine) { engine.js_nudge_font_size_a(delta); });
}

void WexoSkiaEngine::set_font_bold_italic(bool bold, bool italic) {
  // Both flags travel in one task, so bold and italic reach the engine together.
  postPanelTask([bold, italic](WexoSkiaEngine& engine) { engine.js_set_font_bold_italic_a(bold, italic); });
}

// ---- The colour picker ----

void WexoSkiaEngine::pick_color(std::string hex, SVGPanelEnumColorType target) {
  // Builds the picker request inside the task, so the controller, document kind and gradient stop
  // are read when it opens, not when it was asked for.
  postPanelTask([hex = std::move(hex), target](WexoSkiaEngine& engine) {
    std::shared_ptr<WexoDocManagerProtocol> controller = engine.gui_delegatex();
    if (!controller) return;
    // A raster document changes the titles and adds a done step; colours are still applied live
    // through the same apply callback.
    const bool raster = controller->shows_raster_document();
    const bool stroke = target == SVGPanelEnumColorType::stroke;
    const std::string family = stroke ? "stroke" : "fill";
    WexoColorPickRequest request;
    request.title = raster ? (stroke ? "Background Color" : "Foreground Color") : (stroke ? "Stroke Color" : "Fill Color");
    // A selected gradient stop's colour takes precedence over the hex passed in, which serves only
    // when there is no such stop.
    request.initial = engine.selectedGradientStopColor(family).value_or(hex);
    request.target = family;
    // Shared by the two callbacks: apply writes the latest colour and done reads it later. It
    // stays empty until a first colour arrives, which tells an untouched picker from a used one.
    auto picked = std::make_shared<std::optional<std::string>>();
    std::weak_ptr<WexoSkiaEngine> weak = engine.weak_from_this();
    // Applied at once, not queued: a live colour queued behind the OK would
    // land after the preview ended and make a second undo step.
    request.apply = [weak, family, picked](const std::string& colour) {
      *picked = colour;
      if (std::shared_ptr<WexoSkiaEngine> self = weak.lock()) self->js_set_colorx_a(family, colour);
    };
    if (raster) {
      // The request is handed to the controller, so a strong pointer in its callback could keep
      // the controller alive through itself.
      std::weak_ptr<WexoDocManagerProtocol> weak_controller = controller;
      request.done = [weak, weak_controller, stroke, picked](bool ok) {
        // Cancelling, or confirming without having picked a colour, leaves the raster colour as it
        // was.
        if (!ok || !*picked) return;
        std::shared_ptr<WexoDocManagerProtocol> window = weak_controller.lock();
        // The engine is locked only to check that it still exists; the colour itself goes to the
        // window.
        if (window && weak.lock()) window->set_raster_colour(stroke, **picked);
      };
    }
    // The request is moved away here, so its callbacks have to be set before this point.
    controller->present_color_picker(std::move(request));
  });
}

// ---- Switches the window sets ----

void WexoSkiaEngine::js_set_scale_strokes_a(bool on) { skiabridge::VectorTransform::setScaleStrokes(on); }

std::int64_t WexoSkiaEngine::js_seed_node_ids_a() {
  utilities::reportDeadPath("skia:js_seed_node_ids_a()");
  return 0;
}

std::optional<std::string> WexoSkiaEngine::js_get_svg_string_nids_a() {
  utilities::reportDeadPath("skia:js_get_svg_string_nids_a()");
  return std::nullopt;
}

}  // namespace brenlow
