/*
 * Checks the stored snapshot of a plug-in scan: decoding it from JSON text, storing and loading it
 * through the shared user defaults, and the fingerprint text built from plug-in folders. The
 * decode tests start from one good snapshot and damage a single part at a time, so a refusal can
 * be put down to that part. The fingerprint tests build bundles on disk, pin modification times
 * where the text depends on them, and compare the result before and after a change. Where the
 * needed programs are installed, jq, stat and cmp check the formats independently of the code that
 * writes them.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <sys/time.h>

#include <fstream>

#include "Brenlow/models/ofx/WexoOFXPluginCache.h"
#include "SkiaBridge/tests/ofx_bundle_fixture.h"
#include "platform/atomic_file.h"
#include "platform/user_defaults.h"
#include "testing/programs.h"
#include "testing/temp_dir.h"
#include "korvi_build_paths.h"

namespace brenlow {

namespace {

namespace fs = std::filesystem;

// The cases below cut and replace exact substrings of this text, such as "format":1 and
// ,"editable":["a"], so its spacing and key order matter here although JSON ignores them.
const char* kGood =
    R"({"format":1,"fingerprint":"format 1","scannedAt":1.5,"plugins":[{"identifier":"a","label":"A","grouping":"g",)"
    R"("version":"1.0","bundlePath":"/p/A.ofx.bundle"}],"failures":[{"name":"B.ofx.bundle","bundlePath":"/p/B",)"
    R"("reason":"why"}],"editable":["a"]})";

// Sets access and modification time alike, in whole seconds. The ASSERT leaves only this helper: a
// failure is recorded, but the calling test runs on.
void set_mtime(const fs::path& path, long seconds) {
  struct timeval times[2] = {{seconds, 0}, {seconds, 0}};
  ASSERT_EQ(utimes(path.c_str(), times), 0);
}

// Replaces the first occurrence only. The searched text must be present, because replace throws
// std::out_of_range when find returns npos.
std::string with(std::string text, const std::string& from, const std::string& to) {
  text.replace(text.find(from), from.size(), to);
  return text;
}

}  // namespace

TEST(OfxPluginCache, reads_only_complete_snapshots_of_format_one) {
  struct Case {
    const char* what;
    std::string text;
    bool readable;
  };
  const std::string good = kGood;
  // An unknown key is tolerated, but one wrong type deep inside an entry refuses the whole
  // snapshot. The last text is 17 << 20 = 17,825,792 spaces.
  for (const Case& c : {Case{"good", good, true},
                        Case{"extra key", with(good, "\"format\":1", "\"format\":1,\"extra\":[1]"), true},
                        Case{"format 2", with(good, "\"format\":1", "\"format\":2"), false},
                        Case{"no editable", with(good, ",\"editable\":[\"a\"]", ""), false},
                        Case{"mistyped label", with(good, "\"label\":\"A\"", "\"label\":7"), false},
                        Case{"editable not text", with(good, "[\"a\"]", "[1]"), false},
                        Case{"cut short", good.substr(0, good.size() / 2), false},
                        Case{"not an object", "[1,2]", false},
                        Case{"far too large", std::string(17u << 20, ' '), false}}) {
    SCOPED_TRACE(c.what);
    std::string error;
    auto snapshot = WexoOFXPluginCache::decode(c.text, &error);
    EXPECT_EQ(snapshot.has_value(), c.readable) << error;
    if (!c.readable) {
      // A refusal must also say why.
      EXPECT_FALSE(error.empty());
    }
  }
  // The error argument may be left out.
  auto snapshot = WexoOFXPluginCache::decode(kGood);
  ASSERT_TRUE(snapshot);
  EXPECT_EQ(snapshot->plugins[0].bundlePath, "/p/A.ofx.bundle");
  EXPECT_EQ(snapshot->failures[0].reason, "why");
}

TEST(OfxPluginCache, every_member_is_required_with_its_type_and_others_are_ignored) {
  // The smallest accepted snapshot. json::array() is spelled out because empty braces would not
  // make an array, and scannedAt is a whole number to show that it still reads as the double 12.0.
  const nlohmann::json bare = {{"format", 1}, {"fingerprint", "f"}, {"scannedAt", 12}, {"plugins", nlohmann::json::array()},
                               {"failures", nlohmann::json::array()}, {"editable", nlohmann::json::array()}};
  auto empty = WexoOFXPluginCache::decode(bare.dump());
  ASSERT_TRUE(empty);
  EXPECT_TRUE(empty->plugins.empty() && empty->failures.empty() && empty->editable.empty());
  EXPECT_EQ(empty->scannedAt, 12.0);
  nlohmann::json noted = bare;
  noted["note"] = "ignored";
  EXPECT_TRUE(WexoOFXPluginCache::decode(noted.dump()));
  for (const char* member : {"format", "fingerprint", "scannedAt", "plugins", "failures", "editable"}) {
    SCOPED_TRACE(member);
    nlohmann::json missing = bare, null = bare, mistyped = bare;
    missing.erase(member);
    null[member] = nullptr;
    // Text is the right type for the fingerprint, so that member gets a number instead; for the
    // other five, text is the wrong type.
    mistyped[member] = std::string(member) == "fingerprint" ? nlohmann::json(3) : nlohmann::json("text");
    EXPECT_FALSE(WexoOFXPluginCache::decode(missing.dump()));
    EXPECT_FALSE(WexoOFXPluginCache::decode(null.dump()));
    EXPECT_FALSE(WexoOFXPluginCache::decode(mistyped.dump()));
  }
}

TEST(OfxPluginCache, stores_editable_identifiers_sorted_and_reads_back_what_it_stored) {
  // Both lists are passed with z.id before a.id: editable must come back sorted, while plugins
  // keep the order given. The line break in the fingerprint has to survive JSON escaping.
  WexoOFXPluginCache::store({{"z.id", "Z", "g", "1.0", "/p/Z"}, {"a.id", "A", "", "2.3", "/p/A"}},
                            {{"Bad.ofx.bundle", "/p/Bad.ofx.bundle", "no executable"}}, {"z.id", "a.id"}, "format 1\nx");
  // The defaults hold the snapshot as JSON text inside a string, hence the separate parse here and
  // the fromjson in the jq filter. If nothing was stored, the fallback object makes the comparison
  // fail instead of the parse.
  nlohmann::json stored = nlohmann::json::parse(
      platform::UserDefaults::shared().get_string(WexoOFXPluginCache::kDefaultsKey, "{}"));
  EXPECT_EQ(stored["editable"], nlohmann::json::array({"a.id", "z.id"}));
  auto snapshot = WexoOFXPluginCache::load();
  ASSERT_TRUE(snapshot);
  EXPECT_EQ(snapshot->fingerprint, "format 1\nx");
  ASSERT_EQ(snapshot->plugins.size(), 2u);
  EXPECT_EQ(snapshot->plugins[0].identifier, "z.id");
  // Fails if the time is left at zero or counted in seconds from an epoch much later than 1970.
  EXPECT_GT(snapshot->scannedAt, 1.6e9);
  if (korvi::testing::program_on_path("jq")) {
    // jq reads the file itself, so values still held in memory must be written out first.
    ASSERT_TRUE(platform::UserDefaults::shared().flush());
    std::string read_outside, error;
    ASSERT_TRUE(korvi::testing::run_program_output(
        {"jq", "-r",
         ".\"bq.ofx.pluginScanCache\" | fromjson | [.format, .plugins[0].identifier, (.editable | join(\",\"))] | "
         "map(tostring) | join(\" \")",
         platform::UserDefaults::shared().file().string()},
        &read_outside, {}, &error))
        << error;
    EXPECT_EQ(read_outside, "1 z.id a.id,z.id\n");
  }
  // A value of another type under the key loads as no snapshot. The key is then removed because
  // the shared defaults outlive this test.
  platform::UserDefaults::shared().set(WexoOFXPluginCache::kDefaultsKey, 12);
  EXPECT_FALSE(WexoOFXPluginCache::load());
  platform::UserDefaults::shared().remove(WexoOFXPluginCache::kDefaultsKey);
}

TEST(OfxPluginCache, fingerprint_follows_bundles_and_their_executables_only) {
  OfxBundleFolder plugins;
  const fs::path missing = plugins.folder() / "missing";
  // One line for each folder, in the order given, after the format line and with no line break at
  // the end.
  EXPECT_EQ(WexoOFXPluginCache::fingerprint({missing, missing / "too"}),
            "format 1\n" + missing.string() + "|absent\n" + (missing / "too").string() + "|absent");

  // A folder that cannot be listed is there, with nothing in it.
  const fs::path locked = plugins.folder() / "locked";
  fs::create_directory(locked);
  fs::permissions(locked, fs::perms::none);
  EXPECT_EQ(WexoOFXPluginCache::fingerprint({locked}), "format 1\n" + locked.string() + "|dir");
  fs::permissions(locked, fs::perms::owner_all);
  fs::remove(locked);

  const fs::path bundle = plugins.add_plugin("Effect", "Effect");
  const fs::path executable = bundle / wexoofx::kExecutableFolder / "Effect.ofx";
  fs::create_directories(bundle / "Contents/Resources");
  std::ofstream(bundle / "Contents/Resources/readme.txt") << "v1";
  std::ofstream(plugins.folder() / "Plain.ofx.bundle") << "a plain file";
  // Built as a normal bundle and then renamed, so that only the case of its suffix can be why it
  // is left out.
  plugins.add_plugin("Effect", "Capitals");
  fs::rename(plugins.folder() / "Capitals.ofx.bundle", plugins.folder() / "Capitals.ofx.BUNDLE");
  // Times are pinned after the files are in place, since adding an entry to a folder changes that
  // folder's own time.
  set_mtime(executable, 1700000000);
  set_mtime(bundle, 1700000001);
  set_mtime(plugins.folder() / "Plain.ofx.bundle", 1700000002);

  const std::string before = WexoOFXPluginCache::fingerprint({plugins.folder()});
  EXPECT_NE(before.find("\n  Effect.ofx.bundle|"), std::string::npos);
  // An executable is listed under its bundle, two spaces deeper, as name, size and modification
  // seconds.
  EXPECT_NE(before.find("\n    Effect.ofx|" + std::to_string(fs::file_size(executable)) + "|1700000000"),
            std::string::npos);
  // A plain file with the bundle suffix is listed too; "a plain file" is 12 bytes long.
  EXPECT_NE(before.find("\n  Plain.ofx.bundle|12|1700000002"), std::string::npos);
  EXPECT_EQ(before.find("Capitals"), std::string::npos);
  EXPECT_EQ(before.find("readme"), std::string::npos);

  std::ofstream(bundle / "Contents/Resources/readme.txt") << "v2, longer";
  // Pinned again so that the readme is the only thing that differs.
  set_mtime(bundle, 1700000001);
  EXPECT_EQ(WexoOFXPluginCache::fingerprint({plugins.folder()}), before);
  // The size stays the same, so the time alone has to change the fingerprint.
  set_mtime(executable, 1700000050);
  EXPECT_NE(WexoOFXPluginCache::fingerprint({plugins.folder()}), before);
}

TEST(OfxPluginCache, fingerprint_matches_one_rebuilt_from_stat_outside) {
  if (!korvi::testing::program_on_path("stat") || !korvi::testing::program_on_path("cmp")) {
    GTEST_SKIP() << "stat or cmp is not installed";
  }
  OfxBundleFolder plugins;
  plugins.add_plugin("Effect", "Effect");
  // The name starting with a dot makes both sides agree on hidden files as well.
  plugins.add_bundle("Two.ofx.bundle", {{"Effect", "A.ofx"}, {"Plain", ".hidden"}});
  std::ofstream(plugins.folder() / "File.ofx.bundle") << "x";
  const fs::path other = plugins.folder() / "absent";
  korvi::testing::TempDir out;
  std::string error;
  // Both texts go through files so that cmp compares them byte for byte, including any line break
  // at the end.
  ASSERT_TRUE(platform::write_file_atomically(out / "ours", WexoOFXPluginCache::fingerprint({plugins.folder(), other})));
  std::string theirs;
  ASSERT_TRUE(korvi::testing::run_program_output(
      {"bash", KORVI_TEST_DATA_DIR "/ofx_fingerprint.sh", plugins.folder().string(), other.string()}, &theirs, {},
      &error))
      << error;
  ASSERT_TRUE(platform::write_file_atomically(out / "theirs", theirs));
  EXPECT_TRUE(korvi::testing::run_program({"cmp", (out / "ours").string(), (out / "theirs").string()}, {}, &error))
      << error << "\n" << theirs;
}

}  // namespace brenlow
