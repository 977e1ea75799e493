/*
 * Runs the appearance commands of a vector window and builds the menu table that leads to them. A
 * command checks that the window applies, then posts a step that finds the window and its engine
 * again before it calls the engine. Depending on the engine's answer, the step records the filter
 * for repeating or shows a refusal sentence. Rows that need a dialog are handed to the transform
 * job instead, and the table's handlers look up the window from the widget at each call.
 */
#include "Brenlow/doc-manager/WexoVectorAppearanceRoads.h"

#include <functional>
#include <memory>
#include <string>

#include "Brenlow/doc-manager/WexoWindowSession.h"
#include "Brenlow/doc-manager/WexoWindowVector.h"
#include "Brenlow/doc-manager/WexoWindowDialogs.h"
#include "Brenlow/doc-manager/WexoWindowRoads.h"
#include "Brenlow/doc-manager/WexoVectorObjectRoads.h"
#include "Brenlow/doc-manager/WexoVectorTransformRoads.h"
#include "Brenlow/models/engine/WexoSkiaEngine.h"
#include "Brenlow/models/menus/WexoMainMenuModel.h"
#include "Brenlow/models/window-controller/WexoLastFilter.h"
#include "packages/utilities/foundation/extensions.h"
#include "platform/main_queue.h"

namespace brenlow {

namespace {

// A raster document takes precedence: a window that has both kinds yields null here. The pointer
// is borrowed from the window, so it is used only while the window is held.
WexoSkiaEngine* engine_of(WexoWindowSession& window) {
  return window.has_vector_document() && !window.has_raster_document() ? &window.vector().native_engine() : nullptr;
}

// The step runs on a later turn, and only while the window and its engine
// are there.
void start(WexoWindowSession& window, std::function<void(WexoWindowSession&, WexoSkiaEngine&)> step) {
  // The reference must not be captured, since the window may close before the posted step runs.
  const std::weak_ptr<WexoWindowSession> weak = window.weak_session();
  platform::main_queue_post([weak, step = std::move(step)] {
    const std::shared_ptr<WexoWindowSession> self = weak.lock();
    // The document test is made again here because the window may have changed between posting and
    // running; the step is then dropped without a message.
    if (WexoSkiaEngine* engine = self ? engine_of(*self) : nullptr) step(*self, *engine);
  });
}

}  // namespace

// The same test as engine_of, made before posting so that a window of the wrong kind queues
// nothing.
bool WexoVectorAppearanceRoads::applies() const {
  return manager_.has_vector_document() && !manager_.has_raster_document();
}

void WexoVectorAppearanceRoads::outlineStroke() {
  if (!applies()) return;
  start(manager_, [](WexoWindowSession& self, WexoSkiaEngine& engine) {
    // A done of 0 or less counts as a refusal; anything above it ends without a message.
    if (engine.js_outline_stroke_a().done <= 0) self.dialogs().present_error(utilities::localized(kOutlineRefusal));
  });
}

void WexoVectorAppearanceRoads::filterColors(std::string_view kind) {
  if (!applies() || kind.empty()) return;
  // Both kinds share one dialog, and the flag tells them apart: "saturate" passes true, "adjust"
  // false. They leave before start, so no filter is recorded on this path.
  if (kind == "adjust" || kind == "saturate") return WexoVectorTransformRoads(manager_).openAdjustColors(kind == "saturate");
  // The view is copied into a string because the step outlives this call, and with it possibly the
  // caller's text.
  start(manager_, [kind = std::string(kind)](WexoWindowSession&, WexoSkiaEngine& engine) {
    // Only a change is worth repeating.
    if (engine.js_filter_colors_a(kind)) record_last_filter(WexoLastFilter{WexoLastFilter::ColorsKind{kind}});
  });
}

void WexoVectorAppearanceRoads::blendColors(std::string_view axis) {
  if (!applies() || axis.empty()) return;
  // The axis is copied for the same reason as the kind in filterColors. Unlike there, a false
  // answer from the engine is shown to the user.
  start(manager_, [axis = std::string(axis)](WexoWindowSession& self, WexoSkiaEngine& engine) {
    if (engine.js_blend_colors_a(axis)) {
      record_last_filter(WexoLastFilter{WexoLastFilter::BlendColors{axis}});
    } else {
      self.dialogs().present_error(utilities::localized(kBlendRefusal));
    }
  });
}

// No handler captures a window, only the lookup, so the one table serves whichever window the
// widget belongs to when a row is used.
WexoMenuRowCommands WexoVectorAppearanceRoads::menuCommands() {
  WexoMenuRowCommands t;
  const auto vector = [](QWidget* w) -> WexoWindowSession* {
    WexoWindowSession* c = document_controller(w);
    // The job object is a temporary made for the test alone; it holds just a reference, so making
    // one per lookup costs nothing.
    return c && WexoVectorAppearanceRoads(*c).applies() ? c : nullptr;
  };
  // Looks at the kind of document only, while selected also asks for a selection. With nothing
  // selected in a vector window, a row is still claimed although its selected test fails.
  const auto claims = [vector](QWidget* w) { return vector(w) != nullptr; };
  const auto selected = [vector](const WexoMenuBarItem&, QWidget* w) {
    WexoWindowSession* c = vector(w);
    return c && c->roads().vector_object_roads().hasSelection();
  };
  t["x_outline_stroke"] = {[vector](WexoMenuBuilder&, const WexoMenuBarItem&, QWidget* w) {
                             if (WexoWindowSession* c = vector(w)) WexoVectorAppearanceRoads(*c).outlineStroke();
                           },
                           selected, nullptr, claims};
  // One entry serves a family of rows: row_id carries the kind, for example "invert", straight to
  // filterColors.
  t["x_filter_colors:"] = {[vector](WexoMenuBuilder&, const WexoMenuBarItem& item, QWidget* w) {
                             if (WexoWindowSession* c = vector(w)) WexoVectorAppearanceRoads(*c).filterColors(item.row_id);
                           },
                           [selected](const WexoMenuBarItem& item, QWidget* w) {
                             // A row without an id has no kind to pass and filterColors would
                             // ignore it, so it fails the test here already.
                             return !item.row_id.empty() && selected(item, w);
                           },
                           nullptr, claims};
  // Their dialogs belong to the transform job.
  t["x_offset_path"] = {[vector](WexoMenuBuilder&, const WexoMenuBarItem&, QWidget* w) {
                          if (WexoWindowSession* c = vector(w)) WexoVectorTransformRoads(*c).openOffsetPath();
                        },
                        selected, nullptr, claims};
  t["x_filter_arrowheads"] = {[vector](WexoMenuBuilder&, const WexoMenuBarItem&, QWidget* w) {
                                if (WexoWindowSession* c = vector(w)) WexoVectorTransformRoads(*c).openArrowheads();
                              },
                              selected, nullptr, claims};
  t["x_filter_image_effects"] = {[vector](WexoMenuBuilder&, const WexoMenuBarItem&, QWidget* w) {
                                   if (WexoWindowSession* c = vector(w)) WexoVectorTransformRoads(*c).openImageEffects();
                                 },
                                 selected, nullptr, claims};
  t["x_filter_drop_shadow"] = {[vector](WexoMenuBuilder&, const WexoMenuBarItem&, QWidget* w) {
                                 if (WexoWindowSession* c = vector(w)) WexoVectorTransformRoads(*c).openDropShadow();
                               },
                               selected, nullptr, claims};
  // Here row_id carries the axis, such as "horizontal", under the same rule for empty ids.
  t["x_filter_blend_colors:"] = {[vector](WexoMenuBuilder&, const WexoMenuBarItem& item, QWidget* w) {
                                   if (WexoWindowSession* c = vector(w)) WexoVectorAppearanceRoads(*c).blendColors(item.row_id);
                                 },
                                 [selected](const WexoMenuBarItem& item, QWidget* w) {
                                   return !item.row_id.empty() && selected(item, w);
                                 },
                                 nullptr, claims};
  return t;
}

}  // namespace brenlow
