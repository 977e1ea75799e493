// What a window's canvas is given for Color Proof, and the rows of View ▸
// Color Proof: only looks and profiles that exist are offered.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "Brenlow/models/window-controller/WexoProofPreview.h"
#include "packages/utilities/settings/CRSettings.h"
#include "platform/atomic_file.h"
#include "testing/temp_dir.h"

namespace brenlow {
namespace {

using Kind = WexoProofShow::Kind;

// Gives the tests a folder tree with exactly one look and one profile, so whatever else the rules
// offer or resolve must be absent.
class ProofPreview : public ::testing::Test {
 protected:
  // folders_ is built from dir_, which works because dir_ is declared first. The checks in the
  // body are EXPECT, since ASSERT returns from the function and cannot be used in a constructor.
  ProofPreview() : folders_{dir_.path(), dir_ / "resourcex/profiles"} {
    std::filesystem::create_directories(dir_ / "resourcex/luts");
    std::filesystem::create_directories(dir_ / "resourcex/profiles");
    EXPECT_TRUE(platform::write_file_atomically(dir_ / "resourcex/luts/Black & White.cube", "look"));
    // Plain text under an .icc name: the file exists but cannot be read as a profile, which
    // decides its title in the menu.
    EXPECT_TRUE(platform::write_file_atomically(dir_ / "resourcex/profiles/Display P3.icc", "not a profile"));
  }
  std::string at(const char* relative) { return (dir_ / relative).string(); }

  korvi::testing::TempDir dir_;
  WexoLookFolders folders_;
};

TEST_F(ProofPreview, the_canvas_gets_a_look_a_stand_in_profile_or_nothing) {
  utilities::CRSettings settings;
  // Capital letters in the extension, so the cases also cover matching without regard to case, as
  // Press.ICM does for profiles.
  settings.lut_preview_path = "/looks/chosen.CUBE";
  // The first value marks the Off row; the preset beside it has no effect on the expected result.
  const WexoLUTHover off{true, WexoLUTPreset::sysSRGB};
  const WexoLUTHover bw{false, WexoLUTPreset::lookBW};
  const struct {
    const char* name;
    WexoProofState state;
    std::optional<WexoLUTHover> hover;
    bool raster;
    // The last value is true when the result comes from hovering and false when it comes from the
    // saved state.
    WexoProofShow expected;
  } cases[] = {
      {"off shows nothing", {WexoLUTPreset::lookBW, false, ""}, std::nullopt, true, {Kind::clear, "", false}},
      {"a look", {WexoLUTPreset::lookBW, true, ""}, std::nullopt, true,
       {Kind::lut, at("resourcex/luts/Black & White.cube"), false}},
      {"a colour space stands in for a raster document's profile", {WexoLUTPreset::sysDisplayP3, true, ""},
       std::nullopt, true, {Kind::profile, at("resourcex/profiles/Display P3.icc"), false}},
      {"elsewhere a profile is sampled as a look", {WexoLUTPreset::sysDisplayP3, true, ""}, std::nullopt, false,
       {Kind::lut, at("resourcex/profiles/Display P3.icc"), false}},
      {"a preset that does not ship draws nothing", {WexoLUTPreset::filmDaylight, true, ""}, std::nullopt, true,
       {Kind::lut, "", false}},
      {"the custom preset without a path takes the chosen file", {WexoLUTPreset::custom, true, ""}, std::nullopt,
       true, {Kind::lut, "/looks/chosen.CUBE", false}},
      {"an .ICM custom file is a profile", {WexoLUTPreset::custom, true, "/p/Press.ICM"}, std::nullopt, true,
       {Kind::profile, "/p/Press.ICM", false}},
      {"hovering Off hides a proof that is on", {WexoLUTPreset::lookBW, true, ""}, off, true,
       {Kind::clear, "", true}},
      {"hovering a look shows it while the proof is off", {WexoLUTPreset::sysDisplayP3, false, ""}, bw, true,
       {Kind::lut, at("resourcex/luts/Black & White.cube"), true}},
  };
  // A hover wins over the state in both directions: Off clears an active proof, and a look shows
  // while the proof is off. A preset with no file still gives kind lut with an empty path, not
  // clear. A custom path in the state is used first, and the one in the settings only when it is
  // empty.
  for (const auto& c : cases) {
    EXPECT_EQ(proof_show_for(c.state, c.hover, c.raster, settings, folders_), c.expected) << c.name;
  }
}

TEST_F(ProofPreview, the_menu_offers_only_what_ships_and_checks_the_state) {
  utilities::CRSettings settings;
  // Separators become "-" so that the layout of the whole menu can be compared as one list.
  auto titles = [](const std::vector<WexoProofMenuRow>& rows) {
    std::vector<std::string> out;
    for (const WexoProofMenuRow& row : rows) out.push_back(row.kind == WexoProofMenuRow::Kind::separator ? "-" : row.title);
    return out;
  };
  // The rows used by index below are 0 for Off, 3 for Display P3 and 6 for Black & White; 2 and 5
  // are section titles.
  std::vector<WexoProofMenuRow> rows = proof_menu_rows({WexoLUTPreset::lookBW, true, ""}, settings, folders_);
  // The unreadable profile is titled by its name; no film profiles or stocks ship.
  EXPECT_EQ(titles(rows), (std::vector<std::string>{"Off", "-", "Working Spaces", "Display P3", "-",
                                                    "Camera Raw Profiles", "Black & White", "-", "No LUT selected"}));
  EXPECT_FALSE(rows[0].checked);
  EXPECT_TRUE(rows[6].checked);
  EXPECT_FALSE(rows[3].checked);
  EXPECT_FALSE(rows.back().enabled) << "no look file chosen yet";

  settings.lut_preview_path = "/looks/press.cube";
  // The preset is custom but the proof is off, so Off takes the check mark and the custom row must
  // not.
  rows = proof_menu_rows({WexoLUTPreset::custom, false, ""}, settings, folders_);
  EXPECT_TRUE(rows[0].checked) << "Off is checked while the proof is off";
  // The title is the last part of the path. The row is enabled although the test creates no such
  // file, so a chosen path is enough.
  EXPECT_EQ(rows.back().title, "press.cube");
  EXPECT_TRUE(rows.back().enabled);
  EXPECT_FALSE(rows.back().checked);
  // Presets without a file are left out of the menu, not shown disabled, so each preset row that
  // appears can be chosen.
  for (const WexoProofMenuRow& row : rows)
    if (row.kind == WexoProofMenuRow::Kind::preset) EXPECT_TRUE(row.enabled) << row.title;
}

}  // namespace
}  // namespace brenlow
