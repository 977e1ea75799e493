// The engine's undo, redo and history jumps, the panel gestures that make a
// slider drag one undo step, and the in-place text session's style steps.

#include <cmath>

#include "Brenlow/models/engine/WexoSkiaEngine.h"
#include "Brenlow/models/engine/engine_host_services.h"
#include "SkiaBridge/WexoSkiaModel.h"
#include "packages/utilities/logging/WexoDebugLog.h"
#include "platform/numbers.h"

namespace brenlow {

namespace {

// Stands in for an empty label in the log lines of undo and redo.
constexpr const char* kUnlabelled = "(unlabelled)";

// The whole text as a number: "12px" does not read.
std::optional<double> full_number(const std::string& text) {
  double value = 0;
  if (!platform::parse_double(text, &value)) return std::nullopt;
  return value;
}

}  // namespace

void WexoSkiaEngine::menuUndo() { js_menu_undo(); }

// Steps the master back once. Returns false without a master or when the model refuses the step;
// nothing is logged or posted then.
bool WexoSkiaEngine::js_menu_undo() {
  if (!native_model->hasMaster()) return false;
  // Read before the step, since afterwards undoLabel describes the entry that is next to be undone
  // and the log would name the wrong one.
  std::string label = native_model->undoLabel();
  if (!native_model->undo()) return false;
  native_model->masterSeedUnmarkedNids();
  utilities::WexoDebugLog::log("undo", label.empty() ? kUnlabelled : label);
  // The palettes and the edited mark follow later from the main queue. The master has already
  // stepped back when this returns.
  postMirror("undo");
  return true;
}

// The mirror image of js_menu_undo, with the label likewise read before the step.
void WexoSkiaEngine::redoMaster() {
  if (!native_model->hasMaster()) return;
  std::string label = native_model->redoLabel();
  if (!native_model->redo()) return;
  native_model->masterSeedUnmarkedNids();
  utilities::WexoDebugLog::log("redo", label.empty() ? kUnlabelled : label);
  postMirror("redo");
}

// Walks one undo or redo at a time towards the wanted step and stops early when the model runs out
// or refuses. From cursor 5 to step 2 takes three undos; if the third fails, the jump ends at 3
// and the log says so.
void WexoSkiaEngine::historyJumpTo(std::int64_t step) {
  if (!native_model->hasMaster() || step < 0) return;
  std::int64_t cursor = native_model->undoCursor();
  if (step == cursor) return;
  const std::int64_t start = cursor;
  if (step < cursor) {
    while (cursor > step && native_model->canUndo() && native_model->undo()) --cursor;
  } else {
    while (cursor < step && native_model->canRedo() && native_model->redo()) ++cursor;
  }
  // No step succeeded, so the document is unchanged and there is nothing to report.
  if (cursor == start) return;
  native_model->masterSeedUnmarkedNids();
  utilities::WexoDebugLog::log("history", "jump to step " + std::to_string(cursor));
  // Posted as "undo" for both directions. noteMasterCommit treats "undo" and "redo" alike when it
  // decides whether the document is back at its saved state.
  postMirror("undo");
}

WexoSkiaEngine::UndoNames WexoSkiaEngine::js_get_undo_names_a() const {
  if (!native_model->hasMaster()) return {};
  return {native_model->undoLabel(), native_model->redoLabel()};
}

// Opens a gesture with no value yet. A gesture still open is replaced, and its pending value is
// dropped.
void WexoSkiaEngine::js_begin_undo_a(std::string_view attr) {
  panel_undo_gesture = PanelUndoGesture{std::string(attr), std::nullopt};
}

// While a gesture is open, keeps the latest value and returns true. Each call replaces the one
// before, so values 3, 7 and 12 leave only 12 to apply. False means no gesture is open and nothing
// was kept.
bool WexoSkiaEngine::notePanelGestureValue(PanelUndoGesture::Pending value) {
  if (!panel_undo_gesture) return false;
  panel_undo_gesture->pending = std::move(value);
  return true;
}

// Closes the gesture and applies its last value through the ordinary change call for that kind. A
// gesture that received no value changes nothing and returns false.
bool WexoSkiaEngine::js_end_undo_a() {
  std::optional<PanelUndoGesture> gesture = std::move(panel_undo_gesture);
  // Moving from an optional leaves it engaged, so it has to be emptied by hand. This comes before
  // the change is applied: with the gesture still open, notePanelGestureValue would go on
  // accepting values.
  panel_undo_gesture.reset();
  if (!gesture || !gesture->pending) return false;
  if (const auto* attribute = std::get_if<PanelUndoGesture::Attribute>(&*gesture->pending)) {
    js_change_attribute_a(attribute->name, attribute->value, true);
    return true;
  }
  if (const auto* angle = std::get_if<PanelUndoGesture::Angle>(&*gesture->pending)) {
    js_change_angle_a(angle->degrees);
    return true;
  }
  if (const auto* blur = std::get_if<PanelUndoGesture::Blur>(&*gesture->pending)) {
    js_change_blur_a(blur->radius);
    return true;
  }
  return false;
}

// ---- In-place text session ----

bool WexoSkiaEngine::editSessionNudgeFontSize(double step) {
  // A zero or non-finite step, or no handler to receive the style, is refused before the report is
  // asked for.
  if (step == 0 || !std::isfinite(step) || !textEditCharStyle) return false;
  const SessionStyle report = textEditCharReport ? textEditCharReport() : SessionStyle{};
  auto found = report.find("fs");
  if (found == report.end() || found->second == " mixed") return false;
  std::optional<double> size = full_number(found->second);
  if (!size) return false;
  const double current = *size > 0 ? *size : 16;
  const double next = fontSizeStep(*size, step);
  if (next == current) return true;
  return textEditCharStyle({{"fs", numberText(next)}});
}

bool WexoSkiaEngine::editSessionNudgeTracking(double step) {
  if (step == 0) return false;
  const SessionStyle report = textEditCharReport ? textEditCharReport() : SessionStyle{};
  auto found = report.find("ts");
  if (found == report.end() || found->second == " mixed") return false;
  std::optional<double> tracking = full_number(found->second);
  if (!tracking) return false;
  // The step is added to the reported value and the rest is left to the setter: "20" and a step of
  // -5 set 15. A sum that is not finite is turned away there.
  return editSessionSetTracking(*tracking + step);
}

// Sets the tracking of the text being edited. True also covers the case where the value already
// stands and no style is sent; an empty report or a non-finite value gives false.
bool WexoSkiaEngine::editSessionSetTracking(double value) {
  const SessionStyle report = textEditCharReport ? textEditCharReport() : SessionStyle{};
  if (!std::isfinite(value) || report.empty()) return false;
  auto found = report.find("ts");
  const std::string current = found == report.end() ? std::string() : found->second;
  std::string next;
  if (value != 0) {
    next = numberText(value);
    // Compared as text, in the form numberText writes, so an equal value does not send a style
    // again.
    if (next == current) return true;
  } else {
    // A missing "ts" counts as zero, so clearing tracking that was not set is already done. An
    // explicit "0" is sent just where another value has to be replaced.
    if (current.empty() || current == "0") return true;
    next = "0";
  }
  return textEditCharStyle ? textEditCharStyle({{"ts", next}}) : false;
}

}  // namespace brenlow
