// "bq_color_profile" on real documents: the profile record, how a request
// names its profile (a file, the working profile, an installed one) with
// the real reason when it cannot be read, Assign and Convert as one step
// each, and re-assigning the profile a document carries as no step at all.

#include "Brenlow/models/mcp/mcp_color_profile_tool.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "Brenlow/models/tests/mcp/mcp_tool_fixture.h"
#include "SkiaBridge/raster-facade/modes_and_profiles.h"
#include "platform/paths.h"
#include "testing/temp_dir.h"

namespace brenlow {
namespace {

namespace fs = std::filesystem;
using json = nlohmann::json;
using skiabridge::ModesAndProfiles;
using skiabridge::WexoDivuzICCProfileInfo;

void write(const fs::path& path, const std::vector<std::uint8_t>& bytes) {
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

class ColorProfileTool : public testing::MCPToolFixture {
 protected:
  void SetUp() override {
    MCPToolFixture::SetUp();
    adobe = platform::resources_dir() / "resourcex" / "profiles" / "AdobeRGB1998.icc";
    ASSERT_TRUE(fs::exists(adobe)) << adobe;
    write(folder / "working copy.icc", ModesAndProfiles::workingRGBProfileData());
    write(folder / "empty.icc", {});
    installed = {{"Adobe RGB (1998)", adobe.string(), false},
                 {"Lost Profile", (folder / "gone.icc").string(), true},
                 {"adobe rgb (1998)", (folder / "empty.icc").string(), true}};
  }
  json profile(const json& args) { return mcp_bq_color_profile(*model, args, installed); }
  std::string working_name() const { return ModesAndProfiles::profileDescription(ModesAndProfiles::workingRGBProfileData()); }

  korvi::testing::TempDir folder;
  fs::path adobe;
  std::vector<WexoDivuzICCProfileInfo> installed;
};

TEST_F(ColorProfileTool, get_reports_the_tag_and_the_installed_profiles) {
  const json got = profile({{"action", "Get"}});
  EXPECT_EQ(got, (json{{"ok", true},
                       {"profile", ""},
                       {"tagged", false},
                       {"title_profile", "Untagged RGB"},
                       {"mode", "rgb"},
                       {"installed",
                        {{{"name", "Adobe RGB (1998)"}, {"path", adobe.string()}},
                         {{"name", "Lost Profile"}, {"path", (folder / "gone.icc").string()}},
                         {{"name", "adobe rgb (1998)"}, {"path", (folder / "empty.icc").string()}}}},
                       {"working", working_name()}}));
  EXPECT_FALSE(working_name().empty());
}

TEST_F(ColorProfileTool, a_request_names_its_profile_by_file_working_or_installed_name) {
  const std::vector<std::uint8_t> adobe_bytes = [&] {
    std::ifstream in(adobe, std::ios::binary);
    return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), {});
  }();
  struct Case {
    json args;
    std::optional<std::vector<std::uint8_t>> bytes;
    std::string name;
  } cases[] = {
      {json::object(), std::nullopt, ""},
      {{{"profile", "WORKING"}}, ModesAndProfiles::workingRGBProfileData(), working_name()},
      {{{"profile", "ADOBE RGB (1998)"}}, adobe_bytes, ModesAndProfiles::profileDescription(adobe_bytes)},
      {{{"path", (folder / "working copy.icc").string()}, {"profile", "Lost Profile"}},
       ModesAndProfiles::workingRGBProfileData(), working_name()},
  };
  for (const Case& c : cases) {
    const WexoMCPProfileChoice choice = mcp_resolve_profile(c.args, installed);
    EXPECT_EQ(choice.error, std::nullopt) << c.args.dump();
    EXPECT_EQ(choice.bytes, c.bytes) << c.args.dump();
    EXPECT_EQ(choice.name, c.name) << c.args.dump();
  }
  // Bytes without a description are named after their file or entry.
  std::vector<std::uint8_t> nameless = {1, 2, 3};
  write(folder / "Plain.icc", nameless);
  EXPECT_EQ(mcp_resolve_profile({{"path", (folder / "Plain.icc").string()}}, installed).name, "Plain");

  struct Failure {
    json args;
    std::string error;
  } failures[] = {
      {{{"profile", "ProPhoto"}}, "bq_color_profile: no installed RGB profile named 'ProPhoto' (action:'get' lists them)."},
      {{{"path", (folder / "empty.icc").string()}},
       "bq_color_profile: " + (folder / "empty.icc").string() + " could not be read (the file is empty)."},
      {{{"path", folder.path().string()}}, "bq_color_profile: " + folder.path().string() + " could not be read ("},
      {{{"path", (folder / "gone.icc").string()}}, "bq_color_profile: " + (folder / "gone.icc").string() + " could not be read ("},
      {{{"profile", "lost profile"}},
       "bq_color_profile: the profile file " + (folder / "gone.icc").string() + " could not be read ("},
  };
  for (const Failure& f : failures) {
    const WexoMCPProfileChoice choice = mcp_resolve_profile(f.args, installed);
    ASSERT_TRUE(choice.error) << f.args.dump();
    EXPECT_EQ(choice.error->rfind(f.error, 0), 0u) << *choice.error;
    EXPECT_EQ(choice.error->find("sandbox"), std::string::npos) << *choice.error;
    EXPECT_FALSE(choice.bytes) << f.args.dump();
  }
  const char* home_env = std::getenv("HOME");
  ASSERT_TRUE(home_env && *home_env);
  const std::string home = home_env;
  const WexoMCPProfileChoice tilde = mcp_resolve_profile({{"path", "~/no-such-profile.icc"}}, installed);
  EXPECT_EQ(tilde.error->rfind("bq_color_profile: " + home + "/no-such-profile.icc could not be read (", 0), 0u)
      << *tilde.error;
}

TEST_F(ColorProfileTool, assign_tags_once_and_the_same_profile_again_is_no_step) {
  const json assigned = one_step("Assign Profile", [&] { return profile({{"action", "assign"}, {"profile", "working"}}); });
  EXPECT_EQ(assigned["tagged"], true);
  EXPECT_EQ(assigned["profile"], working_name());
  EXPECT_EQ(assigned["note"], "the tag only \u2014 not one pixel was converted");
  EXPECT_EQ(assigned["undo_label"], "Assign Profile");
  EXPECT_EQ(model->iccProfileData(), ModesAndProfiles::workingRGBProfileData());

  const std::string before = dump();
  const std::int64_t cursor = model->undoCursor();
  const json again = profile({{"action", "assign"}, {"path", (folder / "working copy.icc").string()}});
  EXPECT_EQ(again["ok"], true) << again.dump();
  EXPECT_EQ(again["changed"], false);
  EXPECT_FALSE(again.contains("step")) << again.dump();
  EXPECT_EQ(model->undoCursor(), cursor);
  EXPECT_EQ(dump(), before);

  const json untagged = one_step("Assign Profile", [&] { return profile({{"action", "assign"}}); });
  EXPECT_EQ(untagged["tagged"], false);
  EXPECT_EQ(untagged["note"],
            "the document is now UNTAGGED (Don't Color Manage): its pixels are read as the working sRGB");
}

TEST_F(ColorProfileTool, convert_needs_a_destination_and_clamps_the_intent) {
  paint({2, 2, 10, 10}, 0x3366CC);
  refused(
      "bq_color_profile convert: a destination is required \u2014 `profile` ('working' or an installed profile's name) "
      "or `path` of an .icc file.",
      [&] { return profile({{"action", "convert"}}); });
  refused("bq_color_profile: unknown action 'embed' \u2014 get, assign or convert.",
          [&] { return profile({{"action", "EMBED"}}); });
  refused("bq_color_profile: no installed RGB profile named 'x' (action:'get' lists them).",
          [&] { return profile({{"action", "convert"}, {"profile", "x"}}); });
  const json converted =
      one_step("Convert to Profile", [&] { return profile({{"action", "convert"}, {"profile", "Adobe RGB (1998)"}, {"intent", 9}}); });
  EXPECT_EQ(converted["intent"], 3);
  EXPECT_EQ(converted["tagged"], true);
  EXPECT_EQ(converted["note"], "every pixel layer's colour planes were converted and the tag replaced \u2014 ONE History step.");
  EXPECT_NE(pixel(5, 5), 0x3366CCu) << "the pixels moved into the wider space";
  EXPECT_EQ(profile({{"action", "convert"}, {"profile", "working"}, {"intent", -4}})["intent"], 0);

  std::string error;
  ASSERT_TRUE(model->files().newDocumentWithWidth(8, 8, 72, 4, 1, 0xFFFFFF, &error)) << error;
  refused("bq_color_profile convert: Convert to Profile works on RGB documents (convert the mode first).",
          [&] { return profile({{"action", "convert"}, {"profile", "working"}}); });
  EXPECT_EQ(profile(json::object())["mode"], "cmyk");
}

}  // namespace
}  // namespace brenlow
