#include "Brenlow/models/engine/selected_panel_report.h"

#include <atomic>
#include <cmath>
#include <string>
#include <string_view>

#include "platform/numbers.h"
#include "platform/utf8.h"
#include "platform/worker_pool.h"
#include "vector-engine/commands/paint_descriptions.h"
#include "vector-engine/commands/selection_state.h"

namespace brenlow {

namespace {

// A number as the JSON form carries it: written with six decimals and read
// back; JSON reads a written zero as a plain 0.
double as_written(double value) {
  // A whole number of modest size is written "n.000000" and read back as
  // itself; only the others need the round trip.
  if (value == std::trunc(value) && std::fabs(value) < 1e15) return value == 0 ? 0 : value;
  double read = 0;
  if (!platform::parse_double(svgscene::format_number_fixed(value), &read) || read == 0) return 0;
  return read;
}

// Whether every text of the record could travel in the JSON form, which
// holds only well-formed UTF-8.
bool fits_json(const svgscene::ElementDescription& element) {
  if (!platform::is_valid_utf8(element.tag)) return false;
  for (const auto& [key, value] : element.attributes) {
    if (!platform::is_valid_utf8(value)) return false;
  }
  return true;
}

}  // namespace

std::optional<SVGSelectedPanel> selected_panel_of(svgscene::Scene& scene, const std::vector<std::uint64_t>& ids,
                                                  bool path_edit) {
  std::vector<svgscene::ElementDescription> elements;
  const std::string record = svgscene::selected_panel_json(scene, ids, path_edit, &elements);
  // The whole record fails to read then, as it always did.
  const auto whole_record = [&] {
    return SVGSelectedPanel::from_json_text(svgscene::selected_panel_json(scene, ids, path_edit));
  };
  std::optional<SVGSelectedPanel> panel = SVGSelectedPanel::from_json_text(record);
  if (!panel) {
    for (const svgscene::ElementDescription& element : elements) {
      if (!fits_json(element)) return whole_record();
    }
    return panel;
  }
  if (elements.empty()) return panel;
  // Checked and taken over in one visit of each element, in bands on the
  // pool: each element's record is its own.
  std::vector<SVGElement>& out = panel->svgMultiElements;
  out.resize(elements.size());
  std::atomic<bool> all_fit = true;
  // A smaller selection is read quicker here than handed to a busy pool.
  constexpr int kMinBand = 1024;
  platform::parallel_bands(static_cast<int>(elements.size()), kMinBand, 0, [&](int first, int last) {
    for (int i = first; i < last && all_fit.load(std::memory_order_relaxed); ++i) {
      const svgscene::ElementDescription& element = elements[static_cast<std::size_t>(i)];
      if (!fits_json(element)) {
        all_fit.store(false, std::memory_order_relaxed);
        return;
      }
      std::optional<WexoRect> box;
      if (element.has_box) {
        box = WexoRect{as_written(element.box.x0), as_written(element.box.y0),
                       as_written(element.box.x1 - element.box.x0), as_written(element.box.y1 - element.box.y0)};
      }
      out[static_cast<std::size_t>(i)] = SVGSelectedPanel::element_of_record(element.tag, element.attributes, box);
    }
  });
  if (!all_fit) return whole_record();
  return panel;
}

}  // namespace brenlow
