#pragma once

namespace platform {
class UserDefaults;
}

namespace brenlow {

// One-time repairs of palette frames that older versions saved on top of one
// another. Each marks itself done before it does anything, so it runs once
// per user whatever happens.

// Unplaced palettes overlapping an earlier one in placement order by 60 % of
// the smaller frame lose their saved frame; user-placed ones keep theirs.
void migrate_palette_layout_2326(platform::UserDefaults& defaults);

// Both palettes of every pair overlapping by 35 % of the smaller frame lose
// their saved frame and their placed flag.
void migrate_stacked_frames_3132(platform::UserDefaults& defaults);

}  // namespace brenlow
