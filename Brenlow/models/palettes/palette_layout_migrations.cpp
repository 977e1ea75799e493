/*
 * Removes saved palette frames that lie on top of one another, so those palettes no longer have a
 * stored position. Both passes read frames through saved_frame and compare them with
 * overlap_share. The first spares user-placed palettes and drops only the later of two; the second
 * ignores the placed flag and drops both.
 */
#include "Brenlow/models/palettes/palette_layout_migrations.h"

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "Brenlow/models/geometry/WexoRect.h"
#include "Brenlow/models/palette-catalogue/palette_catalogue.h"
#include "platform/user_defaults.h"

namespace brenlow {

namespace {

// The share of the smaller of two frames that their common part covers.
double overlap_share(const WexoRect& a, const WexoRect& b) {
  // Two 100 by 100 frames shifted sideways by 50 share 5000 of 10000, so 0.5: too little for the
  // 0.6 test below, enough for the 0.35 one.
  const WexoRect common = a.intersection(b);
  if (!(common.width > 0 && common.height > 0)) return 0;
  const double smaller = std::min(a.area(), b.area());
  return smaller > 0 ? common.area() / smaller : 0;
}

std::optional<WexoRect> saved_frame(const platform::UserDefaults& defaults, const std::string& name) {
  const std::string key = palette_frame_key(name);
  if (!defaults.contains(key)) return std::nullopt;
  const WexoRect frame = rect_from_string(defaults.get_string(key, ""));
  // A frame 10 or less in either direction counts as not saved, so it is neither compared nor
  // removed.
  if (frame.width <= 10 || frame.height <= 10) return std::nullopt;
  return frame;
}

}  // namespace

void migrate_palette_layout_2326(platform::UserDefaults& defaults) {
  constexpr const char* kDone = "WexoPaletteLayoutMigrated.2326";
  if (defaults.get_bool(kDone, false)) return;
  defaults.set(kDone, true);
  std::vector<std::string> names = wexo_palette_names_with_self_managed();
  std::stable_sort(names.begin(), names.end(),
                   [](const std::string& a, const std::string& b) { return wexo_palette_slot(a) < wexo_palette_slot(b); });
  std::vector<WexoRect> kept;
  for (const std::string& name : names) {
    std::optional<WexoRect> frame = saved_frame(defaults, name);
    if (!frame) continue;
    if (defaults.get_bool(palette_user_placed_key(name), false)) {
      kept.push_back(*frame);
      continue;
    }
    // Only surviving frames are in kept. If B covers A and C covers only B, B loses its frame and
    // C keeps its own.
    const bool stacked =
        std::any_of(kept.begin(), kept.end(), [&](const WexoRect& other) { return overlap_share(*frame, other) >= 0.6; });
    if (stacked) {
      defaults.remove(palette_frame_key(name));
    } else {
      kept.push_back(*frame);
    }
  }
}

void migrate_stacked_frames_3132(platform::UserDefaults& defaults) {
  constexpr const char* kDone = "WexoPaletteLayoutMigrated.3132";
  if (defaults.get_bool(kDone, false)) return;
  defaults.set(kDone, true);
  // The frames are copied out before anything is removed, so dropping the first of a pair does not
  // hide it from the second, which is dropped on its own turn of the outer loop.
  std::vector<std::pair<std::string, WexoRect>> collected;
  for (const std::string& name : wexo_palette_names_with_self_managed()) {
    if (std::optional<WexoRect> frame = saved_frame(defaults, name)) collected.emplace_back(name, *frame);
  }
  for (std::size_t i = 0; i < collected.size(); ++i) {
    for (std::size_t j = 0; j < collected.size(); ++j) {
      if (i == j || overlap_share(collected[i].second, collected[j].second) < 0.35) continue;
      defaults.remove(palette_frame_key(collected[i].first));
      defaults.remove(palette_user_placed_key(collected[i].first));
      break;
    }
  }
}

}  // namespace brenlow
