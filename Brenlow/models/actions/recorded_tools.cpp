#include "Brenlow/models/actions/recorded_tools.h"

#include <algorithm>
#include <iterator>

namespace brenlow {
namespace {

struct RecordedTool {
  std::string_view tool;
  bool imageServer;
};

// Every tool id a command of the raster window records.
constexpr RecordedTool kRecordedTools[] = {
    {"bq_adjust", false},       {"bq_filter", false},      {"bq_filter_gallery", false},
    {"bq_select", false},       {"bq_rotate_flip", false}, {"bq_image_size", false},
    {"bq_canvas_size", false},  {"bq_crop", false},        {"bq_fill", false},
    {"bq_clear", false},        {"bq_layers", false},      {"bq_mode", false},
    {"bq_depth_map", false},    {"bq_ai_isolate_background", true},
    {"bq_ai_remove_object", true},
};

const RecordedTool* find_tool(std::string_view tool) {
  const auto* it = std::find_if(std::begin(kRecordedTools), std::end(kRecordedTools),
                                [tool](const RecordedTool& row) { return row.tool == tool; });
  return it == std::end(kRecordedTools) ? nullptr : it;
}

}  // namespace

bool isRecordedActionTool(std::string_view tool) { return find_tool(tool) != nullptr; }

bool actionToolReachesImageServer(std::string_view tool) {
  const RecordedTool* row = find_tool(tool);
  return row != nullptr && row->imageServer;
}

}  // namespace brenlow
