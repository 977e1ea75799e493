/*
 * Works out the texts and counts that go with a window's document snapshot, and keeps the number
 * that tells one input event from the next.
 */
#include "Brenlow/models/menus/WexoDocState.h"

#include <cmath>

#include "platform/numbers.h"

namespace brenlow {

const WexoDocState& WexoDocState::empty() {
  static const WexoDocState state;
  return state;
}

std::string WexoDocState::dimensions_text() const {
  if (!isDivuz) return {};
  // A whole resolution drops its decimal: 72 shows as "72", 72.5 as "72.5".
  std::string resolution = dpi == std::floor(dpi) ? platform::format_fixed(dpi, 0) : platform::format_fixed(dpi, 1);
  return std::to_string(cols) + " px \u00d7 " + std::to_string(rows) + " px (" + resolution + " ppi)";
}

std::int64_t snapshot_selected_layer_count(std::int64_t palette_selected_rows, std::int64_t layer_count) {
  if (layer_count >= 1 && palette_selected_rows < 2) return 1;
  return palette_selected_rows;
}

std::string memory_size_text(std::uint64_t bytes) {
  double kilobytes = static_cast<double>(bytes) / 1024.0;
  // The unit changes at 1000, not 1024, so 1024000 bytes, exactly 1000 K, show as "1.0M".
  if (kilobytes < 1000) return platform::format_fixed(kilobytes, 1) + "K";
  double megabytes = kilobytes / 1024.0;
  if (megabytes < 1000) return platform::format_fixed(megabytes, 1) + "M";
  return platform::format_fixed(megabytes / 1024.0, 2) + "G";
}

namespace {
std::uint64_t g_event_serial = 0;
// 0 means no event. The serial keeps counting after end(), so a later event gets a new number.
std::uint64_t g_current_event = 0;
}  // namespace

std::uint64_t WexoInputEvent::current() { return g_current_event; }

void WexoInputEvent::begin_next() { g_current_event = ++g_event_serial; }

void WexoInputEvent::end() { g_current_event = 0; }

}  // namespace brenlow
