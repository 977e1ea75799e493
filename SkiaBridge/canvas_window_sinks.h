#pragma once

// What a canvas tells the window that shows it, in the groups its roads
// fill: the history and Edit commands of a raster document, what vector
// keys ask, and the canvas's own reports. A sink that is not set is
// skipped. Main thread only.

#include <functional>
#include <string>
#include <vector>

#include "SkiaBridge/canvas-tools/live_info_box.h"
#include "SkiaBridge/values/WexoGestureRecord.h"

namespace skiabridge {

struct CanvasHistorySinks {
  std::function<void()> onDocumentUndo;
  std::function<void()> onDocumentRedo;
  std::function<bool(bool redo)> onDivuzHistoryValidate;
  std::function<std::string(bool redo)> onDivuzHistoryLabel;
  // A raster document's Edit command by name ("copy", "cut", "paste",
  // "delete"): run it (true when it ran) or ask whether it can.
  std::function<bool(const std::string& action)> onDivuzEditAction;
  std::function<bool(const std::string& action)> onDivuzEditValidate;
};

// What vector keys ask of the window: nudges in unit steps (the window
// turns them into its distance), moved copies and turns of the selection
// (degrees), text metrics, the next or previous element, editor actions
// ("delete", "paint:switch", "paint:default", "paint:none",
// "toggle:rulers", "toggle:outline", and from the menu "cut", "copy",
// "paste", "reset_transform", "opacity:<percent>") and window actions by
// name; the last answers whether the window took it.
struct CanvasKeySinks {
  std::function<void(double dx, double dy, bool large)> onNudge;
  std::function<void(double dx, double dy)> onDuplicateMove;
  std::function<void(double degrees)> onRotate;
  std::function<void(const std::string& metric, double amount)> onTextMetricNudge;
  std::function<void(bool forward)> onCycleElement;
  std::function<void(const std::string& action)> onEditorAction;
  std::function<bool(const std::string& action)> onWindowAction;
  // The pasteboard holds artwork a paste reads.
  std::function<bool()> onCanPaste;
};

struct CanvasReportSinks {
  std::function<void()> onCameraChanged;
  std::function<void()> onMasterCommit;
  std::function<void(const std::vector<std::string>& nids)> onNativeSelectionChanged;
  std::function<void(const std::vector<std::string>& nids, const std::string& name, const std::string& value)>
      onNativeSetAttr;
  // A tool hands the choice to another tool id.
  std::function<void(const std::string& tool)> onSelectTool;
  // A committed move, moved copies or transform gesture, for Transform Again.
  std::function<void(const WexoGestureRecord& record)> onRecordGesture;
  // An edit ended by Escape or Ctrl+Return: the window picks its selection tool.
  std::function<void()> onNativeRequestSelectTool;
  std::function<void(bool inside, double x, double y)> onDivuzCursor;
  // The live measurements of a drag; see LiveInfoBox.
  LiveInfoBox::Sink onLiveMetrics;
  // The cursor changed (see the canvas's cursor).
  std::function<void()> onCursorChanged;
};

}  // namespace skiabridge
