#include "Brenlow/models/engine/selected_panel_report.h"

#include <atomic>
#include <cmath>
#include <string>
#include <string_view>
#include <utility>

#include "platform/numbers.h"
#include "platform/utf8.h"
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
                                                  bool path_edit, bool* no_texts) {
  if (no_texts != nullptr) *no_texts = false;
  // Each element is checked and taken over in the visit that describes it,
  // on the pool: each element's record is its own.
  std::vector<SVGElement> elements;
  std::atomic<bool> all_fit = true;
  std::atomic<bool> any_text = false;
  svgscene::ElementReader reader;
  // Copies of an empty element write only their flags; default ones are
  // cleared whole first, which on 10,000 elements is most of the serial work.
  reader.start = [&](std::size_t count) { elements.assign(count, SVGElement{}); };
  reader.element = [&](std::size_t index, const svgscene::ElementDescription& element) {
    if (element.tag == "text") any_text.store(true, std::memory_order_relaxed);
    if (!all_fit.load(std::memory_order_relaxed)) return;
    if (!fits_json(element)) {
      all_fit.store(false, std::memory_order_relaxed);
      return;
    }
    std::optional<WexoRect> box;
    if (element.has_box) {
      box = WexoRect{as_written(element.box.x0), as_written(element.box.y0),
                     as_written(element.box.x1 - element.box.x0), as_written(element.box.y1 - element.box.y0)};
    }
    elements[index] = SVGSelectedPanel::element_of_record(element.tag, element.attributes, box);
  };
  const std::string record = svgscene::selected_panel_json(scene, ids, path_edit, reader);
  if (no_texts != nullptr && !elements.empty()) *no_texts = !any_text;
  std::optional<SVGSelectedPanel> panel;
  // A text JSON cannot carry fails the whole record, as it always did.
  if (!all_fit) return SVGSelectedPanel::from_json_text(svgscene::selected_panel_json(scene, ids, path_edit));
  panel = SVGSelectedPanel::from_json_text(record);
  if (panel && !elements.empty()) panel->svgMultiElements = std::move(elements);
  return panel;
}

}  // namespace brenlow
