/*
 * Answers two questions about a tool id from one constant table, and hands out a notice once per
 * command name. Both predicates go through find_tool, so an id without a row counts as neither
 * recorded nor bound for the image server. The notice keeps its own memory and does not consult
 * the table.
 */
#include "Brenlow/models/actions/recorded_tools.h"

#include <algorithm>
#include <iterator>
#include <set>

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

// The match is exact, including case. The row returned lives as long as the program, so callers
// may keep the pointer.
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

std::optional<std::string> notRecordedNotice(std::string_view command) {
  static std::set<std::string, std::less<>> told;
  // The insert both tests and remembers the name: its second member is false when the name was
  // there already. The set is never cleared, so a new recording does not bring the sentence back.
  if (!told.insert(std::string(command)).second) return std::nullopt;
  return "Actions: " + std::string(command) +
         " is not recorded \u2014 the action being recorded will not repeat it; apply it by hand after playing.";
}

}  // namespace brenlow
