#pragma once

// Image tracing in a vector window: Object ▸ Convert to Vector… traces the
// selected placed image and replaces it, File ▸ Trace Image… traces a
// chosen picture file and adds its shapes centred on the page. Both open
// the Image Trace dialog in the window's auxiliary dialog slot; Trace
// closes it and the trace runs after, on the main queue, holding the
// window's controller weakly. A trace that makes nothing says why. Keeps
// no state of its own: made where it is needed. Main thread only.

#include <filesystem>
#include <optional>
#include <string>

#include "Brenlow/doc-manager/WexoMenuRowCommand.h"
#include "Brenlow/models/dialogs/WexoImageTraceDialog.h"

namespace brenlow {

class WexoWindowSession;
class WexoSkiaEngine;

// A picture file as the PNG data URL Trace Image traces: its pixels (not
// points), the longer side at most `max_side`. None when it cannot be read.
std::optional<std::string> trace_image_data_url(const std::filesystem::path& file, int max_side = 4096);

class WexoVectorTraceRoads {
 public:
  using TraceValues = WexoImageTraceDialog::TraceValues;

  static WexoMenuRowCommands menuCommands();

  explicit WexoVectorTraceRoads(WexoWindowSession& manager) : manager_(manager) {}

  bool applies() const { return engine() != nullptr; }
  // A placed image is among the selected elements.
  bool imageSelected() const;

  void show_convert_to_vector_dialog();
  void convert_to_vector_trace(const TraceValues& values);
  void run_selection_trace(const TraceValues& values);

  void runTraceImagePanel();
  void show_trace_image_dialog(const std::filesystem::path& file);
  void trace_image_file(const TraceValues& values, const std::string& data_url);
  void run_image_trace(const TraceValues& values, const std::string& data_url);

 private:
  WexoSkiaEngine* engine() const;
  void presentDialog(WexoImageTraceDialog dialog);

  WexoWindowSession& manager_;
};

}  // namespace brenlow
