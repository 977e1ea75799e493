// The Text Pencil's stored settings: the reader's strict rules and
// defaults, the colour normaliser, the popover's limits when it stores, and
// the order the settings reach the canvas in.
#include "Brenlow/models/tool-options/WexoTextPencilPrefs.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "SkiaBridge/canvas-tools/text_pencil_settings.h"
#include "platform/user_defaults.h"
#include "testing/temp_dir.h"

namespace brenlow {
namespace {

// Gives a test its own settings in a temporary directory, so nothing stored elsewhere can leak in.
// The directory must stay declared first: members are built in order and the settings path needs
// it, and they are destroyed in reverse, so the settings go before their directory.
struct Store {
  korvi::testing::TempDir dir;
  platform::UserDefaults defaults{dir / "defaults.json"};
};

// These defaults are also what the reader falls back to for unusable values, so a change here
// moves expectations in the tests below.
TEST(TextPencilPrefs, nothing_stored_reads_the_defaults) {
  Store s;
  const WexoTextPencilPrefs p = WexoTextPencilPrefs::load(s.defaults);
  EXPECT_EQ(p.text, "Draw with text");
  EXPECT_EQ(p.family, "Helvetica");
  EXPECT_EQ(p.size, 24);
  EXPECT_FALSE(p.per_word);
  EXPECT_FALSE(p.natural_spacing);
  EXPECT_EQ(p.start, 0);
  EXPECT_TRUE(p.auto_advance);
  EXPECT_FALSE(p.size_by_speed);
  EXPECT_EQ(p.speed_min, 0.6);
  EXPECT_EQ(p.speed_max, 2.5);
  EXPECT_EQ(p.speed_ref, 400);
  EXPECT_FALSE(p.color_by_speed);
  EXPECT_EQ(p.slow_color, "#000000");
  EXPECT_EQ(p.fast_color, "#FF3B30");
}

// The reader converts no types: a size stored as the text "12" gives 24 and a start stored as "4"
// gives 0. It checks values one at a time and not against each other, so a start beyond the text
// and a fastest factor of 0.1 under the slowest 0.6 both pass. Upper limits such as 720 for the
// size are applied only when the popover commits.
TEST(TextPencilPrefs, stored_values_are_read_strictly) {
  struct Case {
    const char* key;
    nlohmann::json stored;
    std::function<bool(const WexoTextPencilPrefs&)> holds;
    const char* what;
  } cases[] = {
      {"WexoTextPencilSize", 0, [](auto& p) { return p.size == 24; }, "size 0"},
      {"WexoTextPencilSize", -5, [](auto& p) { return p.size == 24; }, "size -5"},
      {"WexoTextPencilSize", 900, [](auto& p) { return p.size == 900; }, "size 900 is the writer's to limit"},
      {"WexoTextPencilSize", "12", [](auto& p) { return p.size == 24; }, "size stored as text"},
      {"WexoTextPencilStart", -3, [](auto& p) { return p.start == 0; }, "negative start"},
      {"WexoTextPencilStart", 50, [](auto& p) { return p.start == 50; }, "start past the text"},
      {"WexoTextPencilStart", 2.5, [](auto& p) { return p.start == 0; }, "start not whole"},
      {"WexoTextPencilStart", "4", [](auto& p) { return p.start == 0; }, "start stored as text"},
      {"WexoTextPencilText", "", [](auto& p) { return p.text.empty(); }, "empty text"},
      {"WexoTextPencilText", 5, [](auto& p) { return p.text == "Draw with text"; }, "text stored as a number"},
      {"WexoTextPencilAutoAdvance", false, [](auto& p) { return !p.auto_advance; }, "auto advance off"},
      {"WexoTextPencilAutoAdvance", "no", [](auto& p) { return p.auto_advance; }, "flag stored as text"},
      {"WexoTextPencilSpeedRef", 0, [](auto& p) { return p.speed_ref == 400; }, "speed ref 0"},
      {"WexoTextPencilSpeedMin", -1, [](auto& p) { return p.speed_min == 0.6; }, "speed min -1"},
      {"WexoTextPencilSpeedMax", 0.1, [](auto& p) { return p.speed_max == 0.1; }, "max below min is kept"},
      {"WexoTextPencilFastColor", "zzzzzz", [](auto& p) { return p.fast_color == "#FF3B30"; }, "fast not hex"},
      {"WexoTextPencilSlowColor", " abc ", [](auto& p) { return p.slow_color == "#abc"; }, "slow trimmed"},
      {"WexoTextPencilSlowColor", 12, [](auto& p) { return p.slow_color == "#000000"; }, "slow as a number"},
  };
  for (const Case& c : cases) {
    // A new store for each row keeps the key set by one row from reaching the next.
    Store s;
    s.defaults.set(c.key, c.stored);
    EXPECT_TRUE(c.holds(WexoTextPencilPrefs::load(s.defaults))) << c.what;
  }
}

// White space is trimmed, a missing # is added, and three or six hex digits pass with their letter
// case kept. Four or eight digits, a second # and names such as "red" give the fallback. The
// fallback comes back untouched: "#FB" has only two digits and would fail the check itself, so it
// cannot be mistaken for an accepted colour.
TEST(TextPencilPrefs, colour_texts_are_normalised_or_fall_back) {
  struct Case {
    // An absent value is kept apart from text, because the reader has nothing to pass when a key
    // holds no usable string.
    std::optional<std::string_view> value;
    const char* want;
  } cases[] = {
      {" ff8800 ", "#ff8800"}, {"#ABC", "#ABC"}, {"#abcd", "#FB"},  {"##abc", "#FB"},
      {"red", "#FB"},          {"#ff880012", "#FB"}, {std::nullopt, "#FB"}, {"\n#123456\t", "#123456"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(WexoTextPencilPrefs::normalized_hex(c.value, "#FB"), c.want) << c.value.value_or("(none)");
  }
}

TEST(TextPencilPrefs, the_popover_limits_what_it_stores_and_shows_the_stored_values) {
  // Not-a-number fails every comparison, so a plain clamp would let it through. The row using it
  // expects a start of 0.
  const double nan = std::numeric_limits<double>::quiet_NaN();
  // Sizes round to whole numbers from 1 to 720, so 12.5 stores 13. The start is limited to the
  // last character of the drafted text: "abc" allows at most 2, and an empty text only 0.
  // Characters are counted as a reader sees them: an e with a combining accent, a t and a composed
  // é make three characters, though four code points and six bytes, so a start of 9 becomes 2. The
  // fast factor is raised to the slow one when it lies below it.
  struct Case {
    const char* what;
    std::function<void(WexoTextPencilDrafts&)> set;
    // The checks receive the stored settings and the drafts, because a commit also writes the
    // limited values back into the fields the user sees.
    std::function<bool(const WexoTextPencilPrefs&, const WexoTextPencilDrafts&)> holds;
  } cases[] = {
      {"size 0.4 stores 1", [](auto& d) { d.size = 0.4; }, [](auto& p, auto& d) { return p.size == 1 && d.size == 1; }},
      {"size 1000 stores 720", [](auto& d) { d.size = 1000; }, [](auto& p, auto&) { return p.size == 720; }},
      {"size 12.5 stores 13", [](auto& d) { d.size = 12.5; }, [](auto& p, auto&) { return p.size == 13; }},
      {"start 7 on abc stores 2", [](auto& d) { d.text = "abc"; d.start = 7; },
       [](auto& p, auto& d) { return p.start == 2 && d.start == 2; }},
      {"start -3 stores 0", [](auto& d) { d.text = "abc"; d.start = -3; }, [](auto& p, auto&) { return p.start == 0; }},
      {"an empty text stores start 0", [](auto& d) { d.text = ""; d.start = 4; },
       [](auto& p, auto&) { return p.start == 0 && p.text.empty(); }},
      {"start counts characters, not bytes", [](auto& d) { d.text = "e\u0301t\u00e9"; d.start = 9; },
       [](auto& p, auto&) { return p.start == 2; }},
      {"a start that is no number stores 0", [nan](auto& d) { d.text = "abc"; d.start = nan; },
       [](auto& p, auto&) { return p.start == 0; }},
      {"slow 0.01 stores 0.05", [](auto& d) { d.speed_min = 0.01; }, [](auto& p, auto&) { return p.speed_min == 0.05; }},
      {"fast below slow stores slow", [](auto& d) { d.speed_min = 3; d.speed_max = 2; },
       [](auto& p, auto& d) { return p.speed_max == 3 && d.speed_max == 3; }},
      {"fast 50 stores 10", [](auto& d) { d.speed_max = 50; }, [](auto& p, auto&) { return p.speed_max == 10; }},
      {"base speed 5 stores 10", [](auto& d) { d.speed_ref = 5; }, [](auto& p, auto&) { return p.speed_ref == 10; }},
      {"base speed 25000 stores 20000", [](auto& d) { d.speed_ref = 25000; },
       [](auto& p, auto&) { return p.speed_ref == 20000; }},
      {"slow \" abc \" stores #abc", [](auto& d) { d.slow_hex = " abc "; },
       [](auto& p, auto& d) { return p.slow_color == "#abc" && d.slow_hex == "#abc"; }},
      {"five hex digits store the fallbacks", [](auto& d) { d.slow_hex = "12345"; d.fast_hex = "12345"; },
       [](auto& p, auto&) { return p.slow_color == "#000000" && p.fast_color == "#FF3B30"; }},
  };
  for (const Case& c : cases) {
    Store s;
    WexoTextPencilDrafts drafts;
    // Loading has to come before the edit, since it fills every field and would overwrite the
    // change. Listing Helvetica keeps the default family from being replaced.
    drafts.load(s.defaults, {"Helvetica"});
    c.set(drafts);
    drafts.commit(s.defaults);
    // The settings are read anew from the store, which shows that the commit wrote them and did
    // not merely adjust the drafts.
    EXPECT_TRUE(c.holds(WexoTextPencilPrefs::load(s.defaults), drafts)) << c.what;
  }
}

// Plays the resolver passed to load, which is asked about a family that the list of installed ones
// does not contain.
bool aliases_helvetica(const std::string& family) { return family == "Helvetica"; }

TEST(TextPencilPrefs, opening_keeps_a_family_fontconfig_has_or_aliases_and_replaces_others) {
  Store s;
  WexoTextPencilDrafts drafts;
  // Nothing is stored yet, so the family looked up is the default Helvetica, which the list lacks.
  drafts.load(s.defaults, {"DejaVu Sans", "Liberation Serif"}, aliases_helvetica);
  EXPECT_EQ(drafts.family, "Helvetica") << "an alias fontconfig resolves is kept";
  drafts.load(s.defaults, {"DejaVu Sans", "Liberation Serif"});
  // With no resolver to vouch for the missing family, the first one listed takes its place.
  EXPECT_EQ(drafts.family, "DejaVu Sans");
  s.defaults.set("WexoTextPencilFamily", "Liberation Serif");
  drafts.load(s.defaults, {"DejaVu Sans", "Liberation Serif"});
  EXPECT_EQ(drafts.family, "Liberation Serif");
  s.defaults.set("WexoTextPencilFamily", "No Such Face");
  drafts.load(s.defaults, {}, nullptr);
  // An empty list offers no replacement, so the unknown stored name gives way to the default.
  EXPECT_EQ(drafts.family, "Helvetica") << "no families at all";
  // The drafts go through the same strict reader as the settings, so stored zeros show as 24 and
  // 400 and the fields never open on a zero.
  s.defaults.set("WexoTextPencilSize", 0);
  s.defaults.set("WexoTextPencilSpeedRef", 0);
  drafts.load(s.defaults, {});
  EXPECT_EQ(drafts.size, 24);
  EXPECT_EQ(drafts.speed_ref, 400);
}

// A new text makes the canvas place its cursor at the start it holds at that moment. The start
// therefore has to be pushed first, or the cursor would land by the previous one.
TEST(TextPencilPrefs, the_canvas_takes_the_text_last_and_a_reset_starts_again) {
  Store s;
  s.defaults.set("WexoTextPencilText", "one two three");
  s.defaults.set("WexoTextPencilStart", 4);
  skiabridge::TextPencilSettings canvas;
  WexoTextPencilPrefs::load(s.defaults).push_to(canvas, false);
  EXPECT_EQ(canvas.text, "one two three");
  EXPECT_EQ(canvas.cursor, 4u) << "the new text starts at the new start";
  // Moves the cursor as drawing would, so that the next two pushes can be told apart: an unchanged
  // text leaves it at 9, and the reset flag sends it back to the stored start of 4.
  canvas.cursor = 9;
  WexoTextPencilPrefs::load(s.defaults).push_to(canvas, false);
  EXPECT_EQ(canvas.cursor, 9u) << "the same settings keep the place";
  WexoTextPencilPrefs::load(s.defaults).push_to(canvas, true);
  EXPECT_EQ(canvas.cursor, 4u);
  // Settings that were never stored reach the canvas too, as their defaults.
  EXPECT_EQ(canvas.fastColorHex, "#FF3B30");
}

}  // namespace
}  // namespace brenlow
