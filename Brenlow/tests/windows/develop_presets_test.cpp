// The develop preset library: a develop survives the file round trip, the
// files are sorted pretty JSON (as jq -S writes them), file names follow
// the preset's name without ever taking another preset's file, a payload
// applied as a hover preview leaves the framing and lens alone, and a
// rewrite replaces or removes the thumbnail.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <fstream>
#include <string>
#include <vector>

#include "Brenlow/camera-raw/HeskDevelopPresets.h"
#include "platform/atomic_file.h"
#include "testing/programs.h"
#include "testing/temp_dir.h"

namespace brenlow {
namespace {

HeskDevelopState edited() {
  HeskDevelopState s;
  s.adjust[0] = 0.75f, s.adjust[3] = -12, s.adjust[13] = 1.5f;
  s.preserveHighlights = false;
  s.printSimulation = true;
  s.denoise = true;
  s.curve = {0, 0.05f, 0.4f, 0.5f, 1, 0.9f};
  s.wheels[0] = 0.25f, s.wheels[4] = -0.5f, s.wheels[8] = 0.3f;
  s.hslPoints = {2, 0, 0.5f, 1, 0.6f, 0, 0, 0, 0, 0};
  s.wheelsEnabled = false;
  s.sectionsBypassed = 0x12;
  s.straightenDeg = 3.5f;
  s.crop = {0.1f, 0.05f, 0.9f, 0.95f};
  s.lensEnabled = true;
  s.lensAuto = false;
  s.lensProfileName = "Canon EF 24-105mm f/4L IS USM";
  s.lutPath = "/nowhere/film.cube";
  s.lutName = "film";
  s.lutEnabled = false;
  s.lutDomain = 2;
  return s;
}

TEST(DevelopPresets, a_develop_survives_the_file_round_trip_and_the_file_is_sorted_pretty_json) {
  korvi::testing::TempDir dir;
  const std::filesystem::path folder = dir / "Hesk/Presets";
  const HeskDevelopState s = edited();
  std::string why;
  const std::filesystem::path file = HeskWritePreset(folder, "  Warm film \n", HeskPresetPayload(s), {}, &why);
  ASSERT_FALSE(file.empty()) << why;
  EXPECT_EQ(file.filename(), "Warm film.json");
  const std::vector<HeskPresetEntry> list = HeskReadPresetList(folder);
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(list[0].name, "Warm film");
  EXPECT_TRUE(list[0].thumbnail.empty());
  // Read back onto a develop at rest, it is the same develop (the table's
  // file is missing, so nothing resolves).
  const HeskDevelopState back = HeskStateWithPresetPayload(HeskDevelopState{}, HeskLoadPresetPayload(list[0].url), false);
  EXPECT_EQ(back, s);

  if (!korvi::testing::program_on_path("jq")) GTEST_SKIP() << "jq is not installed";
  std::string sorted, mine;
  ASSERT_TRUE(korvi::testing::run_program_output({"jq", "-S", ".", file.string()}, &sorted, {}, &why)) << why;
  ASSERT_TRUE(platform::read_file(file, &mine));
  EXPECT_EQ(sorted, mine);
}

TEST(DevelopPresets, a_hover_preview_keeps_lens_framing_denoise_and_the_detail_bit) {
  HeskDevelopState now;
  now.straightenDeg = -2;
  now.crop = {0.2f, 0.2f, 0.8f, 0.8f};
  now.sectionsBypassed = 0x02;
  now.lutPath = now.lutName = "old";
  now.curve = {0, 0.1f, 1, 1};
  const nlohmann::json payload = HeskPresetPayload(edited());
  const HeskDevelopState hovered = HeskStateWithPresetPayload(now, payload, true);
  EXPECT_EQ(hovered.adjust, edited().adjust);
  EXPECT_EQ(hovered.straightenDeg, -2);
  EXPECT_EQ(hovered.crop, now.crop);
  EXPECT_FALSE(hovered.denoise);
  EXPECT_FALSE(hovered.lensEnabled);
  EXPECT_TRUE(hovered.lensProfileName.empty());
  EXPECT_EQ(hovered.sectionsBypassed, 0x12u);
  // Members a payload lacks: the identity curve, no HSL points, no table,
  // the switches on.
  const HeskDevelopState bare = HeskStateWithPresetPayload(edited(), nlohmann::json::object(), false);
  EXPECT_EQ(bare.curve, (std::vector<float>{0, 0, 1, 1}));
  EXPECT_TRUE(bare.hslPoints.empty());
  EXPECT_TRUE(bare.lutPath.empty() && bare.lutName.empty());
  EXPECT_TRUE(bare.lutEnabled && bare.wheelsEnabled && bare.hslEnabled);
  EXPECT_EQ(bare.adjust, edited().adjust);
}

TEST(DevelopPresets, file_names_follow_the_name_and_never_take_another_presets_file) {
  korvi::testing::TempDir dir;
  const std::filesystem::path folder = dir / "p";
  const nlohmann::json payload = HeskPresetPayload(HeskDevelopState{});
  struct Case {
    const char* name;
    const char* file;
  };
  for (const Case& c : {Case{"a/b:c", "a-b-c.json"}, Case{"..hidden", "hidden.json"}, Case{"...", "Preset.json"},
                        Case{"a\\b:c", "a-b-c-2.json"}, Case{"Look", "Look.json"}, Case{"LOOK", "Look.json"}}) {
    std::string why;
    EXPECT_EQ(HeskWritePreset(folder, c.name, payload, {}, &why).filename(), c.file) << c.name << why;
  }
  // Same name in another case replaced the file and renamed the preset.
  int looks = 0;
  for (const HeskPresetEntry& e : HeskReadPresetList(folder))
    if (e.url.filename() == "Look.json") {
      ++looks;
      EXPECT_EQ(e.name, "LOOK");
    }
  EXPECT_EQ(looks, 1);
  // Files Preset-2 … Preset-999 all taken by others: counting goes on.
  for (int k = 2; k <= 999; ++k) std::ofstream(folder / ("Preset-" + std::to_string(k) + ".json")) << "x";
  std::string why;
  EXPECT_EQ(HeskWritePreset(folder, ".", payload, {}, &why).filename(), "Preset-1000.json");
  std::string kept;
  ASSERT_TRUE(platform::read_file(folder / "Preset-999.json", &kept));
  EXPECT_EQ(kept, "x");
}

TEST(DevelopPresets, a_rewrite_replaces_or_removes_the_thumbnail_and_delete_takes_both) {
  korvi::testing::TempDir dir;
  const std::filesystem::path folder = dir / "p";
  const nlohmann::json payload = HeskPresetPayload(HeskDevelopState{});
  std::string why;
  const std::filesystem::path file = HeskWritePreset(folder, "Soft", payload, {1, 2, 3}, &why);
  ASSERT_FALSE(file.empty()) << why;
  ASSERT_EQ(HeskReadPresetList(folder).at(0).thumbnail, folder / "Soft.png");
  HeskWritePreset(folder, "soft", payload, {4, 5}, &why);
  std::vector<std::uint8_t> png;
  ASSERT_TRUE(platform::read_file(folder / "Soft.png", &png));
  EXPECT_EQ(png, (std::vector<std::uint8_t>{4, 5}));
  HeskWritePreset(folder, "Soft", payload, {}, &why);
  EXPECT_FALSE(std::filesystem::exists(folder / "Soft.png"));
  EXPECT_TRUE(HeskReadPresetList(folder).at(0).thumbnail.empty());
  // Files that are no preset are left out of the list.
  std::ofstream(folder / "notes.json") << "[1, 2]";
  std::ofstream(folder / "nameless.JSON") << R"({"name": "", "payload": {}})";
  std::ofstream(folder / "flat.json") << R"({"name": "Flat", "payload": 3})";
  EXPECT_EQ(HeskReadPresetList(folder).size(), 1u);
  HeskDeletePreset(file);
  HeskWritePreset(folder, "Soft", payload, {1}, &why);
  HeskDeletePreset(folder / "Soft.json");
  EXPECT_TRUE(HeskReadPresetList(folder).empty());
  EXPECT_FALSE(std::filesystem::exists(folder / "Soft.png"));
}

TEST(DevelopPresets, a_rewritten_file_gets_a_new_signature_and_its_new_payload) {
  korvi::testing::TempDir dir;
  const std::filesystem::path folder = dir / "p";
  std::string why;
  HeskDevelopState bright;
  bright.adjust[0] = 1.25f;
  const std::filesystem::path file = HeskWritePreset(folder, "Look", HeskPresetPayload(bright), {}, &why);
  ASSERT_FALSE(file.empty()) << why;
  const std::optional<std::string> first = HeskPresetFileSignature(file);
  ASSERT_TRUE(first);
  // The path, then the modification time in seconds to six decimals.
  const std::string prefix = file.string() + "|";
  ASSERT_EQ(first->compare(0, prefix.size(), prefix), 0) << *first;
  const std::string seconds = first->substr(prefix.size());
  const std::size_t point = seconds.find('.');
  ASSERT_NE(point, std::string::npos) << *first;
  EXPECT_EQ(seconds.size() - point - 1, 6u) << *first;
  EXPECT_EQ(HeskLoadPresetPayload(file)["values"][0], 1.25);

  // Rewritten in place with a later time: the cached payload is not served.
  HeskDevelopState dark;
  dark.adjust[0] = -2;
  const std::string text = nlohmann::json{{"name", "Look"}, {"payload", HeskPresetPayload(dark)}}.dump(2);
  std::ofstream(file, std::ios::trunc) << text;
  std::filesystem::last_write_time(file, std::filesystem::last_write_time(file) + std::chrono::seconds(3));
  const std::optional<std::string> second = HeskPresetFileSignature(file);
  ASSERT_TRUE(second);
  EXPECT_NE(*second, *first);
  EXPECT_EQ(HeskLoadPresetPayload(file)["values"][0], -2);
  EXPECT_FALSE(HeskPresetFileSignature(dir / "gone.json"));
  EXPECT_TRUE(HeskLoadPresetPayload(dir / "gone.json").is_null());
}

TEST(DevelopPresets, the_signature_cache_evicts_the_least_recently_used_past_its_limit) {
  HeskSignatureCache<int> cache(kHeskPresetCacheLimit);
  for (int i = 0; i < int(kHeskPresetCacheLimit); ++i) cache.insert("k" + std::to_string(i), i);
  EXPECT_EQ(cache.find("k0"), 0);  // k0 is now the most recent
  cache.insert("new", -1);
  EXPECT_EQ(cache.size(), kHeskPresetCacheLimit);
  EXPECT_FALSE(cache.find("k1"));
  EXPECT_EQ(cache.find("k0"), 0);
  EXPECT_EQ(cache.find("new"), -1);
  cache.insert("k0", 7);
  EXPECT_EQ(cache.find("k0"), 7);
  EXPECT_EQ(cache.size(), kHeskPresetCacheLimit);
}

}  // namespace
}  // namespace brenlow
