#pragma once

// The menu rows that read the canvas's point editing: Average, Reorient
// Path, Round Selected Corners, Join and Smooth. While a path's points are
// being edited Join and Smooth act on the selected anchors (Join only on two
// open ends it can connect); otherwise on the selected paths. Plain values only, so the rules are tested apart
// from any window.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace brenlow {

// What the window's canvas reports of its point editing; `canvas` is false
// when the window has no canvas (every point-editing row is then off).
struct WexoPathEditFacts {
  bool canvas = false;
  bool active = false;
  std::int64_t selected_count = 0;
  // The segment Reorient Path would start its closed subpath at; negative
  // when there is none.
  std::int64_t reorient_target_seg = -1;
  // The two selected anchors are open ends a join connects.
  bool joinable = false;
};

// Whether the row of `action` is enabled by the selection and the canvas;
// none when `action` is not one of these rows. `tag_name` is the selection
// description's element name ("path", "edit_path", …).
std::optional<bool> point_edit_row_enabled(std::string_view action, const WexoPathEditFacts& canvas,
                                           bool has_vector_selection, const std::optional<std::string>& tag_name);

// Whether the row of `action`, as the canvas stands, would act on anchors
// rather than on whole paths.
bool point_edit_row_acts_on_anchors(std::string_view action, const WexoPathEditFacts& canvas);

}  // namespace brenlow
