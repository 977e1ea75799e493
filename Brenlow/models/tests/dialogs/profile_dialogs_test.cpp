// The Assign Profile and Convert to Profile dialogs' rules: opening state
// from the document's profile name and the remembered settings, what each
// event previews and remembers, and the selections OK hands on.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <optional>
#include <string>
#include <vector>

#include "Brenlow/models/dialogs/WexoProfileDialogs.h"
#include "platform/user_defaults.h"
#include "testing/temp_dir.h"

namespace brenlow {
namespace {

using Selection = WexoProfileDialogSelection;

// Drives the Assign and Convert profile dialogs from a short profile list and temporary settings,
// recording each preview, OK and cancel. Both dialogs turn their state into a selection: the
// working profile, a listed profile or, in Assign, no colour management. They differ in when they
// remember: Assign saves a profile path as soon as it is picked, so cancel keeps it, while Convert
// saves destination and intent only on OK. An empty preview value means that the preview is
// switched off.
const std::vector<WexoProfileDialogEntry> kProfiles = {
    {"Adobe RGB", "/icc/adobe.icc"}, {"Display P3", "/icc/p3.icc"}, {"sRGB IEC61966-2.1", "/icc/srgb.icc"}};

// The dialogs' closures hold this object's address and the dialogs work on its settings, so a
// bench must stay in place and outlive the dialogs it makes. Each bench has its own directory, so
// nothing remembered carries over to another.
struct Bench {
  korvi::testing::TempDir dir;
  platform::UserDefaults defaults{dir / "defaults.json"};
  std::vector<std::optional<Selection>> previews;
  // Convert reports the intent with each preview, so the two are kept as a pair and a change of
  // intent alone shows up.
  std::vector<std::pair<std::optional<Selection>, std::int64_t>> convertPreviews;
  std::vector<Selection> oks;
  int cancels = 0;

  // The closures go in the order preview, OK, cancel; Convert below takes OK, cancel, preview.
  WexoAssignProfileDialog assign(const std::string& current, std::vector<WexoProfileDialogEntry> list = kProfiles) {
    return WexoAssignProfileDialog(current, "sRGB IEC61966-2.1", std::move(list),
                                   {[this](const auto& s) { previews.push_back(s); },
                                    [this](const Selection& s) { oks.push_back(s); }, [this] { ++cancels; }},
                                   defaults);
  }
  // The intent given to OK is dropped here, so tests check it through the previews and the stored
  // setting.
  WexoConvertProfileDialog convert(const std::string& source, std::vector<WexoProfileDialogEntry> list = kProfiles) {
    return WexoConvertProfileDialog(
        source, "sRGB IEC61966-2.1", std::move(list),
        {[this](const Selection& s, std::int64_t) { oks.push_back(s); }, [this] { ++cancels; },
         [this](const auto& s, std::int64_t intent) { convertPreviews.emplace_back(s, intent); }},
        defaults);
  }
};

TEST(ProfileDialogSelection, profiles_are_equal_only_with_the_same_name_and_path) {
  EXPECT_EQ(Selection::profile("A", "/a"), Selection::profile("A", "/a"));
  EXPECT_NE(Selection::profile("A", "/a"), Selection::profile("B", "/a"));
  EXPECT_NE(Selection::profile("A", "/a"), Selection::profile("A", "/A"));
  EXPECT_NE(Selection::workingRGB(), Selection::dontColorManage());
  // Lookup by path respects case, so an otherwise equal path finds nothing and gives null.
  EXPECT_EQ(profile_entry_with_path(kProfiles, "/ICC/P3.icc"), nullptr);
}

TEST(AssignProfileDialog, opens_on_the_choice_the_document_profile_names) {
  using C = WexoAssignProfileDialog::Choice;
  // The choice and the path are settled separately. The document's profile name decides the
  // choice; the path is that profile if listed, else the remembered one if still listed, else the
  // first entry. So a document in the working profile opens on working with the remembered path
  // ready behind the profile choice.
  const struct {
    const char* current;
    const char* remembered;  // null: none
    C choice;
    const char* path;
  } cases[] = {
      {"", nullptr, C::dontManage, "/icc/adobe.icc"},
      // The working name wins over a listed entry of the same name.
      {"sRGB IEC61966-2.1", "/icc/p3.icc", C::working, "/icc/p3.icc"},
      {"Display P3", "/icc/adobe.icc", C::profile, "/icc/p3.icc"},
      {"Something else", "/icc/p3.icc", C::dontManage, "/icc/p3.icc"},
      // A remembered path that is no longer listed, or differs in case.
      {"", "/icc/gone.icc", C::dontManage, "/icc/adobe.icc"},
      {"", "/ICC/P3.ICC", C::dontManage, "/icc/adobe.icc"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.current);
    Bench bench;
    if (c.remembered) bench.defaults.set(WexoAssignProfileDialog::kLastPathKey, c.remembered);
    WexoAssignProfileDialog dialog = bench.assign(c.current);
    EXPECT_EQ(dialog.choice(), c.choice);
    EXPECT_EQ(dialog.profilePath(), c.path);
    EXPECT_TRUE(dialog.preview());
    dialog.appeared();
    // Appearing sends exactly one preview, and it matches the state the dialog opened with.
    ASSERT_EQ(bench.previews.size(), 1u);
    EXPECT_EQ(bench.previews[0], dialog.selection());
    // Opening writes nothing.
    EXPECT_EQ(bench.defaults.contains(WexoAssignProfileDialog::kLastPathKey), c.remembered != nullptr);
  }
}

TEST(AssignProfileDialog, events_preview_and_remember_as_they_should) {
  using C = WexoAssignProfileDialog::Choice;
  Bench bench;
  WexoAssignProfileDialog dialog = bench.assign("");
  dialog.chooseRadio(C::working);
  dialog.chooseRadio(C::working);  // again: sent again
  EXPECT_EQ(bench.previews, (std::vector<std::optional<Selection>>{Selection::workingRGB(), Selection::workingRGB()}));
  EXPECT_FALSE(bench.defaults.contains(WexoAssignProfileDialog::kLastPathKey));

  // Picking a path also switches the choice from working to profile, and the setting is written at
  // once, before any OK.
  dialog.chooseProfilePath("/icc/p3.icc");
  EXPECT_EQ(dialog.choice(), C::profile);
  EXPECT_EQ(bench.defaults.get_string(WexoAssignProfileDialog::kLastPathKey, ""), "/icc/p3.icc");
  EXPECT_EQ(bench.previews.back(), Selection::profile("Display P3", "/icc/p3.icc"));

  // Switching Preview off sends an empty value; switching it on sends the current selection again,
  // so the caller need not keep it.
  dialog.setPreview(false);
  EXPECT_EQ(bench.previews.back(), std::nullopt);
  dialog.setPreview(true);
  EXPECT_EQ(bench.previews.back(), Selection::profile("Display P3", "/icc/p3.icc"));

  // Cancel after a pick leaves the pick remembered.
  dialog.cancel();
  EXPECT_EQ(bench.cancels, 1);
  EXPECT_EQ(bench.defaults.get_string(WexoAssignProfileDialog::kLastPathKey, ""), "/icc/p3.icc");

  // OK with the working profile leaves the setting alone.
  dialog.chooseRadio(C::working);
  dialog.ok();
  EXPECT_EQ(bench.oks, (std::vector<Selection>{Selection::workingRGB()}));
  EXPECT_EQ(bench.defaults.get_string(WexoAssignProfileDialog::kLastPathKey, ""), "/icc/p3.icc");
}

// With nothing listed, the document's profile name cannot be matched and no path can be offered.
// The profile choice then has nothing to name, so its selection falls back to no colour
// management, and OK saves no path.
TEST(AssignProfileDialog, an_empty_list_gives_dont_color_manage_for_profile) {
  Bench bench;
  WexoAssignProfileDialog dialog = bench.assign("Display P3", {});
  EXPECT_EQ(dialog.profilePath(), "");
  EXPECT_EQ(dialog.choice(), WexoAssignProfileDialog::Choice::dontManage);
  dialog.chooseRadio(WexoAssignProfileDialog::Choice::profile);
  EXPECT_EQ(dialog.selection(), Selection::dontColorManage());
  dialog.ok();
  EXPECT_EQ(bench.oks.back(), Selection::dontColorManage());
  EXPECT_FALSE(bench.defaults.contains(WexoAssignProfileDialog::kLastPathKey));
}

TEST(ConvertProfileDialog, opens_on_the_remembered_destination_and_a_valid_intent) {
  // A destination that is no longer listed becomes the empty path, which stands for the working
  // profile. Intents 0 and 3 are kept, while 7, -1 and the text "1" give 2. The two are checked
  // apart, so a lost destination still keeps its intent of 3.
  const struct {
    const char* what;
    nlohmann::json dest;  // null: none
    nlohmann::json intent;
    const char* path;
    std::int64_t expected_intent;
  } cases[] = {
      {"first use", nullptr, nullptr, "", 2},
      {"remembered", "/icc/p3.icc", 0, "/icc/p3.icc", 0},
      {"no longer installed", "/icc/gone.icc", 3, "", 3},
      {"intent 7", "/icc/p3.icc", 7, "/icc/p3.icc", 2},
      {"intent -1", nullptr, -1, "", 2},
      {"intent as text", nullptr, "1", "", 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Bench bench;
    // A null entry leaves the key out altogether, which is how the first use is set up.
    if (!c.dest.is_null()) bench.defaults.set(WexoConvertProfileDialog::kDestKey, c.dest);
    if (!c.intent.is_null()) bench.defaults.set(WexoConvertProfileDialog::kIntentKey, c.intent);
    WexoConvertProfileDialog dialog = bench.convert("");
    EXPECT_EQ(dialog.destPath(), c.path);
    EXPECT_EQ(dialog.intent(), c.expected_intent);
    EXPECT_EQ(dialog.sourceText(), "Untagged RGB (sRGB IEC61966-2.1)");
  }
}

TEST(ConvertProfileDialog, previews_each_change_and_remembers_only_on_ok) {
  Bench bench;
  WexoConvertProfileDialog dialog = bench.convert("Adobe RGB");
  EXPECT_EQ(dialog.sourceText(), "Adobe RGB");
  dialog.appeared();
  dialog.setDestPath("/icc/p3.icc");
  dialog.setIntent(0);
  dialog.setPreview(false);
  using P = std::pair<std::optional<Selection>, std::int64_t>;
  const Selection p3 = Selection::profile("Display P3", "/icc/p3.icc");
  // Four events give four previews in order: appearing, the new destination, the new intent and
  // Preview off. The last has no selection but still carries intent 0.
  EXPECT_EQ(bench.convertPreviews,
            (std::vector<P>{{Selection::workingRGB(), 2}, {p3, 2}, {p3, 0}, {std::nullopt, 0}}));
  dialog.cancel();
  EXPECT_FALSE(bench.defaults.contains(WexoConvertProfileDialog::kDestKey));
  EXPECT_FALSE(bench.defaults.contains(WexoConvertProfileDialog::kIntentKey));

  // Cancel left the dialog's state alone, so OK on the same object still hands on the picked
  // profile and now saves it.
  dialog.ok();
  EXPECT_EQ(bench.oks.back(), p3);
  // The fallbacks "x" and -5 differ from the values expected here and below, so a missing key
  // cannot pass for an empty path or intent 0.
  EXPECT_EQ(bench.defaults.get_string(WexoConvertProfileDialog::kDestKey, "x"), "/icc/p3.icc");
  EXPECT_EQ(bench.defaults.get_int(WexoConvertProfileDialog::kIntentKey, -5), 0);

  // The working item is remembered as the empty string; an empty list
  // always gives the working profile.
  dialog.setDestPath("");
  dialog.ok();
  EXPECT_EQ(bench.defaults.get_string(WexoConvertProfileDialog::kDestKey, "x"), "");
  WexoConvertProfileDialog bare = bench.convert("", {});
  // The path is set by hand but matches no entry, so the selection stays on the working profile.
  bare.setDestPath("/icc/p3.icc");
  EXPECT_EQ(bare.selection(), Selection::workingRGB());
}

}  // namespace
}  // namespace brenlow
