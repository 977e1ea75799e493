// The recent font families: the recording rules and the settings record
// that carries them across relaunches.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Brenlow/models/text/WexoFontRecents.h"
#include "packages/utilities/settings/CRPrefUIObj.h"
#include "packages/utilities/settings/CRSettings.h"
#include "platform/user_defaults.h"
#include "testing/temp_dir.h"

namespace brenlow {
namespace {

using List = std::vector<std::string>;

// The lists run from newest to oldest, so numbered(10) has "Family 10" as the entry that drops out
// next.
List numbered(int count) {
  List out;
  for (int i = 1; i <= count; ++i) out.push_back("Family " + std::to_string(i));
  return out;
}

struct Store {
  korvi::testing::TempDir dir;
  // The members build on one another in this order: the defaults file lies in dir, and pref is
  // made from defaults. Destruction runs backwards, so the directory goes last.
  platform::UserDefaults defaults{dir / "defaults.json"};
  utilities::CRPrefUIObj pref{defaults};
  int saves = 0;

  explicit Store(std::optional<List> stored) {
    utilities::CRSettings settings;
    settings.recent_font_families = std::move(stored);
    pref.set_settings(settings);
    // Added after the starting settings are in place, so saves counts only the changes a test
    // makes.
    pref.add_observer([this](const utilities::CRSettings&) { ++saves; });
  }
};

TEST(FontRecents, recording_a_family) {
  struct Case {
    const char* name;
    List before;
    std::string recorded;
    List after;
    bool saved;
  };
  // Newest goes in front of Family 1 to Family 10 and Family 10 falls off, which leaves ten
  // entries.
  List eleven = numbered(10);
  eleven.insert(eleven.begin(), "Newest");
  eleven.pop_back();
  // Entries are compared without regard to case but with regard to accents, and the new spelling
  // replaces the old. STRASSE equals straße because full case folding turns ß into ss.
  const Case cases[] = {
      {"trimmed", {}, "  Arial \n", {"Arial"}, true},
      {"already first", {"Arial", "Times"}, "Arial", {"Arial", "Times"}, false},
      {"case differs", {"Arial", "Times"}, "arial", {"arial", "Times"}, true},
      {"moved to the front", {"Arial", "Times", "Georgia"}, "Georgia", {"Georgia", "Arial", "Times"}, true},
      {"every equal entry goes", {"ARIAL", "Times", "arial"}, "Arial", {"Arial", "Times"}, true},
      {"case folding beyond ASCII", {"STRASSE", "Times"}, "straße", {"straße", "Times"}, true},
      {"accents count", {"Cafe", "Times"}, "Café", {"Café", "Cafe", "Times"}, true},
      {"eleventh drops the oldest", numbered(10), "Newest", eleven, true},
      {"a long stored list is cut", numbered(12), "Family 1", numbered(10), true},
      {"mixed placeholder", {"Arial"}, "\u2014 mixed \u2014", {"Arial"}, false},
      {"empty", {"Arial"}, "", {"Arial"}, false},
      {"blank", {"Arial"}, " \t\n", {"Arial"}, false},
      {"list marker", {"Arial"}, "\x1dRecent", {"Arial"}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Store store(c.before);
    WexoFontRecents recents(store.pref);
    // A stored list is shown as it stands, even with twelve entries, and is cut only when a family
    // is noted. That is why noting Family 1 there saves although it is already first.
    EXPECT_EQ(recents.families(), c.before);
    int published = 0;
    recents.add_observer([&] { ++published; });
    recents.note(c.recorded);
    EXPECT_EQ(recents.families(), c.after);
    EXPECT_EQ(published, c.saved ? 1 : 0);
    EXPECT_EQ(store.saves, c.saved ? 1 : 0);
    EXPECT_EQ(store.pref.settings().recent_font_families.value_or(List{}), c.after);
  }
}

TEST(FontRecents, the_list_survives_a_relaunch) {
  korvi::testing::TempDir dir;
  {
    // This block plays the first run. Its objects are destroyed at the closing brace, before a
    // second set opens the same file.
    platform::UserDefaults defaults(dir / "defaults.json");
    utilities::CRPrefUIObj pref(defaults);
    pref.load_pref();
    WexoFontRecents recents(pref);
    EXPECT_TRUE(recents.families().empty());
    // Twelve go in and ten stay, Family 12 down to Family 3.
    for (int i = 1; i <= 12; ++i) recents.note("Family " + std::to_string(i));
    EXPECT_EQ(recents.families().size(), 10u);
    EXPECT_EQ(recents.families().front(), "Family 12");
  }
  platform::UserDefaults defaults(dir / "defaults.json");
  // Looks at the stored record itself, before a new list is built from it, so the limit of ten is
  // shown to hold for what is written too.
  EXPECT_EQ(defaults.get_json("settings")["recent_font_families"].size(), 10u);
  utilities::CRPrefUIObj pref(defaults);
  pref.load_pref();
  WexoFontRecents recents(pref);
  EXPECT_EQ(recents.families().front(), "Family 12");
  EXPECT_EQ(recents.families().back(), "Family 3");
}

}  // namespace
}  // namespace brenlow
