// Settings ▸ Plug-ins' model over a real plug-in list: the status line for
// each count of plug-ins and failures, bundles that fail to load keeping
// the loader's own reason, the catalogue's installed marks, the first check
// started once, and the user's folder made on request.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include "Brenlow/models/ofx/WexoOFXMenuPlugins.h"
#include "Brenlow/models/settings-panes/WexoOFXPluginsPaneModel.h"
#include "SkiaBridge/values/WexoOFXPlugin.h"
#include "platform/atomic_file.h"
#include "platform/main_queue.h"
#include "testing/temp_dir.h"

namespace brenlow {
namespace {

namespace fs = std::filesystem;
using skiabridge::WexoOFXPlugin;

// Points the host's plug-in path at a test folder while it lives.
struct PluginPath {
  // The old value is copied into a string before the variable is changed, because the pointer from
  // getenv may no longer be valid after setenv. The final 1 makes setenv replace a value that is
  // already there.
  explicit PluginPath(const fs::path& folder) {
    if (const char* was = std::getenv("OFX_PLUGIN_PATH")) old = was;
    setenv("OFX_PLUGIN_PATH", folder.c_str(), 1);
  }
  // A variable that was absent is removed again, since one set to an empty text is not the same as
  // one that is not set.
  ~PluginPath() {
    if (old) {
      setenv("OFX_PLUGIN_PATH", old->c_str(), 1);
    } else {
      unsetenv("OFX_PLUGIN_PATH");
    }
  }
  // Holds no value when the variable was not set at construction, which is how the destructor
  // tells the two cases apart.
  std::optional<std::string> old;
};

class PluginsPane : public ::testing::Test {
 protected:
  void SetUp() override { platform::mark_main_thread(); }
  WexoOFXMenuPlugins::Environment environment() {
    WexoOFXMenuPlugins::Environment env;
    // The function captures the fixture and reads folder when called, so a list made with this
    // environment must end before the fixture does.
    env.folders = [this] { return std::vector<fs::path>{folder}; };
    env.watch_folders = false;
    return env;
  }
  // Makes an entry with no file behind it, for handing straight to adoptScanResults. The bundle
  // path follows from the identifier: "a" gives /plugins/a.ofx.bundle.
  static WexoOFXPlugin plugin(const std::string& id, const std::string& label = "", const std::string& grouping = "",
                              const std::string& version = "") {
    return {id, label, grouping, version, "/plugins/" + id + ".ofx.bundle"};
  }

  // The order of these three members matters. The folder's path is formed from dir, and path sets
  // the environment variable from folder. Destruction runs the other way, so the variable is
  // restored before the temporary directory goes.
  korvi::testing::TempDir dir;
  // Only the path is formed here. The folder itself is not created, and the test of the folder
  // list relies on that.
  fs::path folder = dir / "plugins";
  PluginPath path{folder};
};

TEST_F(PluginsPane, the_status_line_counts_plug_ins_in_the_right_form) {
  WexoOFXMenuPlugins list(environment());
  WexoOFXPluginsPaneModel model(list);
  EXPECT_EQ(model.statusLine(), "Not scanned yet.");
  EXPECT_FALSE(model.showsRememberedLine());
  struct Case {
    std::vector<WexoOFXPlugin> plugins;
    const char* line;
  };
  // One takes the singular, while three and zero take the plural. The empty list comes last
  // because the empty title is checked after the loop.
  const Case cases[] = {
      {{plugin("net.sf.openfx.BlurPlugin")}, "1 plug-in ready."},
      {{plugin("a"), plugin("b"), plugin("c")}, "3 plug-ins ready."},
      {{}, "0 plug-ins ready."},
  };
  for (const Case& c : cases) {
    list.adoptScanResults(c.plugins, std::string("fingerprint"));
    // The sizes 1, 3 and 0 differ from one case to the next, so the previous list cannot satisfy
    // this wait. The time limit turns a result that never arrives into a failure instead of a
    // hang.
    ASSERT_TRUE(platform::run_main_queue_until(
        [&] { return !list.scanning() && list.plugins() && list.plugins()->size() == c.plugins.size(); },
        std::chrono::seconds(20)));
    EXPECT_EQ(model.statusLine(), c.line);
  }
  // The list is empty and nothing has failed, which gives another title than the one for bundles
  // that could not be loaded.
  EXPECT_EQ(model.emptyTitle(), "No OpenFX plug-in is installed.");
  // Each test that makes a list ends with this call, while the list and the fixture's folder still
  // exist.
  list.finishBackgroundWork();
}

TEST_F(PluginsPane, bundles_that_fail_keep_the_loader_s_reason) {
  for (const char* name : {"Broken", "Empty"}) {
    // The binary has to sit where the OpenFX bundle layout puts it on 64-bit Linux, for example
    // Broken.ofx.bundle/Contents/Linux-x86-64/Broken.ofx. Elsewhere it would not be found, and
    // there would be no failure to report.
    const fs::path binary = folder / (std::string(name) + ".ofx.bundle") / "Contents/Linux-x86-64" /
                            (std::string(name) + ".ofx");
    fs::create_directories(binary.parent_path());
    // Two ways to be unloadable: a file with the wrong contents and a file with no contents at
    // all.
    ASSERT_TRUE(platform::write_file_atomically(binary, std::string(name) == "Broken" ? "not an ELF file" : ""));
  }
  WexoOFXMenuPlugins list(environment());
  WexoOFXPluginsPaneModel model(list);
  model.scanAgain();
  // Checked before the wait below, because once the scan is over another one is allowed and the
  // line shows counts instead.
  EXPECT_FALSE(model.canScanAgain());
  EXPECT_EQ(model.statusLine().rfind("Scanning ", 0), 0u);
  ASSERT_TRUE(platform::run_main_queue_until([&] { return !list.scanning() && list.plugins(); },
                                             std::chrono::seconds(20)));
  EXPECT_EQ(model.statusLine(), "0 plug-ins ready, 2 not loaded.");
  EXPECT_EQ(model.emptyTitle(), "No OpenFX plug-in could be loaded.");
  // An assertion, since the loop further down indexes both entries.
  ASSERT_EQ(list.failures().size(), 2u);
  // Only the presence of a reason is checked here, not its wording.
  for (const skiabridge::WexoOFXScanFailure& f : list.failures()) EXPECT_FALSE(f.reason.empty()) << f.name;
  // Each failure's row: the marked name, the reason word for word, the bundle.
  using Bundles = WexoOFXPluginsPaneModel::Bundles;
  ASSERT_EQ(model.bundleCount(Bundles::failed), 2u);
  EXPECT_EQ(model.bundleCount(Bundles::usable), 0u);
  for (std::size_t i = 0; i < 2; ++i) {
    const skiabridge::WexoOFXScanFailure& f = list.failures()[i];
    const WexoOFXPluginsPaneModel::BundleRow row = model.bundleRow(Bundles::failed, i);
    EXPECT_EQ(row.title, "\u26a0 " + f.name);
    EXPECT_EQ(row.caption, f.reason);
    EXPECT_EQ(row.path, f.bundlePath);
  }
  // Index 2 is one past the last row. An index out of range gives an empty row, so a caller can
  // ask without checking first.
  EXPECT_TRUE(model.bundleRow(Bundles::failed, 2).title.empty());
  EXPECT_TRUE(model.canScanAgain());
  list.finishBackgroundWork();
}

TEST_F(PluginsPane, captions_titles_and_installed_marks) {
  // Without a label the title falls back to the identifier.
  EXPECT_EQ(WexoOFXPluginsPaneModel::pluginTitle(plugin("fr.inria.openfx.ReadOIIO")), "fr.inria.openfx.ReadOIIO");
  EXPECT_EQ(WexoOFXPluginsPaneModel::pluginTitle(plugin("x", "Read OIIO")), "Read OIIO");
  // The caption joins grouping, identifier and version with middle dots and leaves out the empty
  // parts together with their dots, so a bare identifier stands alone. The version gains a "v" in
  // front.
  EXPECT_EQ(WexoOFXPluginsPaneModel::pluginCaption(plugin("x")), "x");
  EXPECT_EQ(WexoOFXPluginsPaneModel::pluginCaption(plugin("x", "X", "Filter/Blur", "2.1")),
            "Filter/Blur  \u00b7  x  \u00b7  v2.1");

  WexoOFXMenuPlugins list(environment());
  WexoOFXPluginsPaneModel model(list);
  const auto& catalog = wexo_ofx_plugin_catalog();
  // Entries up to index 12 are used below, so the size is asserted before anything is indexed.
  ASSERT_EQ(catalog.size(), 13u);
  for (const WexoOFXPluginCatalogEntry& e : catalog) EXPECT_EQ(e.site.rfind("https://", 0), 0u) << e.name;
  EXPECT_FALSE(model.installed(catalog[2]));
  // One of these identifiers marks entry 2, which was unmarked just before, and neither marks
  // entry 0. The mark therefore follows the current list.
  list.adoptScanResults({plugin("COM.BorisFX.Sapphire.Glow"), plugin("org.example.none")}, std::string("f"));
  ASSERT_TRUE(platform::run_main_queue_until([&] { return list.plugins() && list.plugins()->size() == 2; },
                                             std::chrono::seconds(20)));
  EXPECT_TRUE(model.installed(catalog[2]));
  EXPECT_FALSE(model.installed(catalog[0]));
  // The usable plug-ins' rows, in the list's order, made from the same texts.
  using Bundles = WexoOFXPluginsPaneModel::Bundles;
  ASSERT_EQ(model.bundleCount(Bundles::usable), 2u);
  const WexoOFXPluginsPaneModel::BundleRow first = model.bundleRow(Bundles::usable, 0);
  // The entry was made without label, grouping or version, so title and caption both come down to
  // the identifier.
  EXPECT_EQ(first.title, "COM.BorisFX.Sapphire.Glow");
  EXPECT_EQ(first.caption, "COM.BorisFX.Sapphire.Glow");
  EXPECT_EQ(first.path, "/plugins/COM.BorisFX.Sapphire.Glow.ofx.bundle");
  EXPECT_EQ(model.bundleRow(Bundles::usable, 1).title, "org.example.none");
  EXPECT_TRUE(model.bundleRow(Bundles::usable, 2).path.empty());
  // The standard's own entry has no prefix and is never marked.
  EXPECT_FALSE(model.installed(catalog[12]));
  list.finishBackgroundWork();
}

TEST_F(PluginsPane, the_folders_are_listed_and_the_user_s_own_is_made_on_request) {
  WexoOFXMenuPlugins list(environment());
  WexoOFXPluginsPaneModel model(list);
  const std::vector<WexoOFXPluginsPaneModel::Folder> folders = model.folders();
  // At least two entries are needed for the first, the test folder, and the last, the user's own,
  // to be different ones.
  ASSERT_GE(folders.size(), 2u);
  EXPECT_EQ(folders.front().path, folder);
  EXPECT_FALSE(folders.front().present);
  const fs::path user = model.userFolder();
  EXPECT_EQ(user, folders.back().path);
  // Removed first, so that a true result below has to come from creating it.
  fs::remove_all(user);
  ASSERT_TRUE(model.prepareUserFolder());
  EXPECT_TRUE(fs::is_directory(user));
  EXPECT_TRUE(model.folders().back().present);
  // A file in the way: the folder cannot be made.
  fs::remove_all(user);
  ASSERT_TRUE(platform::write_file_atomically(user, "a file, not a folder"));
  fs::remove(user);
  // The parent must go too, since a plain file cannot take the place of a directory. With that
  // file there nothing can be created beneath it, and prepareUserFolder has to answer false.
  fs::remove_all(user.parent_path());
  ASSERT_TRUE(platform::write_file_atomically(user.parent_path(), "a file where the OFX folder goes"));
  EXPECT_FALSE(model.prepareUserFolder());
  // Takes the blocking file away again, so that the folder can be made later.
  fs::remove(user.parent_path());
  platform::drain_main_queue();
  list.finishBackgroundWork();
}

TEST_F(PluginsPane, showing_the_pane_starts_the_first_check_once) {
  WexoOFXMenuPlugins list(environment());
  WexoOFXPluginsPaneModel model(list);
  EXPECT_FALSE(list.scanStarted());
  model.appeared();
  EXPECT_TRUE(list.scanStarted());
  // Waits for both the scan and the fingerprint check to end; one still running from the first
  // appearance would spoil the check that follows.
  ASSERT_TRUE(platform::run_main_queue_until([&] { return !list.scanning() && !list.fingerprintCheckInFlight(); },
                                             std::chrono::seconds(20)));
  model.appeared();
  // Read right after the second appearance, before the main queue runs again, so a check started
  // by that call would show here.
  EXPECT_FALSE(list.fingerprintCheckInFlight());
  list.finishBackgroundWork();
}

}  // namespace
}  // namespace brenlow
