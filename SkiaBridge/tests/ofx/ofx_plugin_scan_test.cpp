/*
 * Runs the whole plug-in scan against small test bundles laid out in a temporary folder, and reads
 * the outcome through the FiltersJob calls. A scan finds bundles, loads and describes them, and
 * leaves behind a list of plug-ins, a list of failures, a report and the messages said on the way;
 * the getters show the state left by the last scan, so the tests scan before they ask. Other tests
 * cover what surrounds a scan: questions to the user, bundles that crash, stored verdicts, folder
 * order and unloading at exit. Environment variables, user defaults, the hook and the main queue
 * are shared by the process, so order and cleanup matter.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/time.h>

#include <fstream>
#include <iostream>
#include <string>

#include "SkiaBridge/WexoDivuzModel.h"
#include "SkiaBridge/raster-facade/filters_job.h"
#include "SkiaBridge/values/WexoOFXMessage.h"
#include "SkiaBridge/values/WexoOFXParam.h"
#include "SkiaBridge/values/WexoOFXPlugin.h"
#include "SkiaBridge/values/WexoOFXScanFailure.h"
#include "SkiaBridge/tests/ofx_bundle_fixture.h"
#include "SkiaBridge/wexoofx/message_store.h"
#include "SkiaBridge/wexoofx/registry.h"
#include "SkiaBridge/wexoofx/render_driver.h"
#include "platform/main_queue.h"
#include "platform/user_defaults.h"

namespace skiabridge {

namespace {

// The result points into the given list, or is null when the name is missing. A caller that passes
// a temporary list can only compare the result with null in the same expression.
const WexoOFXScanFailure* failure_named(const std::vector<WexoOFXScanFailure>& failures, const std::string& name) {
  for (const auto& failure : failures)
    if (failure.name == name) return &failure;
  return nullptr;
}

const WexoOFXPlugin* plugin_named(const std::vector<WexoOFXPlugin>& plugins, const std::string& id) {
  for (const auto& plugin : plugins)
    if (plugin.identifier == id) return &plugin;
  return nullptr;
}

// Whole seconds with no microseconds give an exact, repeatable time. A failed ASSERT here leaves
// only this helper; the calling test goes on.
void set_mtime(const std::filesystem::path& path, long seconds) {
  struct timeval times[2] = {{seconds, 0}, {seconds, 0}};
  ASSERT_EQ(utimes(path.c_str(), times), 0);
}

}  // namespace

TEST(OfxPluginScan, reports_each_bundle_as_registered_or_failed_with_a_sentence) {
  OfxBundleFolder plugins;
  plugins.add_plugin("SuiteProber", "SuiteProber");
  plugins.add_plugin("Effect", "Effect");
  plugins.add_plugin("Asker", "Asker");
  plugins.add_plugin("Refuser", "Refuser");
  plugins.add_plugin("Generator", "Generator");
  // Neither executable is named after its bundle, so there is no rule to choose one. The bundle
  // after it also has a mismatched name, but its only executable is taken.
  plugins.add_bundle("TwoExecutables.ofx.bundle", {{"Effect", "A.ofx"}, {"Plain", "B.ofx"}});
  plugins.add_bundle("OnlyOne.ofx.bundle", {{"Plain", "Renamed.ofx"}});
  std::filesystem::create_directories(plugins.folder() / "Empty.ofx.bundle" / wexoofx::kExecutableFolder);
  std::filesystem::create_directories(plugins.folder() / "Garbage.ofx.bundle" / wexoofx::kExecutableFolder);
  std::ofstream(plugins.folder() / "Garbage.ofx.bundle" / wexoofx::kExecutableFolder / "Garbage.ofx") << "not ELF";
  plugins.add_plugin("Effect", "Capitals");
  // The suffix is matched with case, so the renamed folder is not a bundle at all: it must appear
  // neither as a failure nor in the report.
  std::filesystem::rename(plugins.folder() / "Capitals.ofx.bundle", plugins.folder() / "Capitals.ofx.Bundle");

  const std::string report = FiltersJob::scanOFXPlugins();
  const auto registered = FiltersJob::ofxPlugins();
  const auto failures = FiltersJob::ofxScanFailures();
  EXPECT_TRUE(FiltersJob::ofxScanHasRun());

  struct Registered {
    const char* id;
    const char* label;
  };
  for (const Registered& row : {Registered{"org.korvi.test.SuiteProber", "Suite Prober"},
                                Registered{"org.korvi.test.Effect", "Test Effect"},
                                // No question hook: nobody can be asked, the reply is No.
                                Registered{"org.korvi.test.Asker", "Asker replied 13"},
                                Registered{"org.korvi.test.Plain", "Test Effect"}}) {
    SCOPED_TRACE(row.id);
    const WexoOFXPlugin* plugin = plugin_named(registered, row.id);
    ASSERT_NE(plugin, nullptr) << report;
    EXPECT_EQ(plugin->label, row.label);
    EXPECT_EQ(plugin->grouping, "Korvi Tests");
  }
  EXPECT_EQ(plugin_named(registered, "org.korvi.test.SuiteProber")->version, "1.2");

  struct Failed {
    const char* name;
    std::string reason;
  };
  // Failures carry the bundle's name when no executable could be chosen or opened, and the
  // plug-in's identifier when a loaded plug-in was turned down.
  const std::string refusal =
      "Load failed (status kOfxStatFailed, 1). The plug-in said:\nno licence found for org.korvi.test.Refuser";
  for (const Failed& row :
       {Failed{"Empty.ofx.bundle", "no executable in Contents/Linux-x86-64"},
        Failed{"TwoExecutables.ofx.bundle",
               "several executables in Contents/Linux-x86-64 (A.ofx, B.ofx) and none named TwoExecutables.ofx"},
        Failed{"org.korvi.test.Refuser", refusal},
        Failed{"org.korvi.test.Generator", "declares no Filter or General context"}}) {
    SCOPED_TRACE(row.name);
    const WexoOFXScanFailure* failure = failure_named(failures, row.name);
    ASSERT_NE(failure, nullptr) << report;
    EXPECT_EQ(failure->reason, row.reason);
  }
  const WexoOFXScanFailure* garbage = failure_named(failures, "Garbage.ofx.bundle");
  ASSERT_NE(garbage, nullptr);
  // Only the prefix is compared, because the rest is the dynamic loader's own wording.
  EXPECT_EQ(garbage->reason.rfind("dlopen: ", 0), 0u) << garbage->reason;
  // The totals catch stray entries that the lookups by name would miss: the four rows above and
  // Garbage make five.
  EXPECT_EQ(failures.size(), 5u) << report;
  EXPECT_EQ(registered.size(), 4u) << report;
  EXPECT_EQ(report.find("Capitals"), std::string::npos);
  EXPECT_NE(report.find("✗ Empty.ofx.bundle — no executable in Contents/Linux-x86-64\n\n"), std::string::npos);
  // This line belongs to scans that find nothing.
  EXPECT_EQ(report.find("No OpenFX plug-in found."), std::string::npos);
}

// A process that scans, renders and quits, as Korvi does after using a
// plug-in: Unload reaches each plug-in after its instances are gone and
// before the exit handlers it registered as it loaded free what it holds
// (the plug-ins abort otherwise), the last loaded first, and the process
// exits with 0.
TEST(OfxPluginScan, quitting_after_a_render_unloads_the_last_loaded_first_and_exits_with_zero) {
  OfxBundleFolder plugins;
  plugins.add_plugin("Keeper", "Keeper");
  plugins.add_plugin("Holder", "Holder");
  // A fresh run of this program (not a fork of this one, whose locks other
  // threads may hold) runs the scan, the render and the exit; it finds the
  // folder of its reports in the environment.
  korvi::testing::TempDir temp;
  const char* given = std::getenv("KORVI_TEST_OFX_QUIT_FOLDER");
  // The variable is unset in the first process, which uses its own temporary folder and exports
  // it. The fresh run passes through here too, finds the variable set, and so writes its files
  // where the first process will read them.
  const std::filesystem::path folder = given && *given ? std::filesystem::path(given) : temp.path();
  setenv("KORVI_TEST_OFX_QUIT_FOLDER", folder.c_str(), 1);
  const std::filesystem::path unloads = folder / "unloads.txt", loaded = folder / "loaded.txt";
  setenv("KORVI_TEST_OFX_UNLOADS", unloads.c_str(), 1);
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  auto scan_render_and_quit = [&] {
    wexoofx::scan_plugins();
    std::string order;
    {
      // registry_mutex guards found_plugins while it is walked. std::exit does not unwind the
      // stack, so the block has to end first for the lock to be free when the exit handlers run.
      std::lock_guard lock(wexoofx::registry_mutex);
      for (const auto& found : wexoofx::found_plugins) {
        std::vector<float> pixels(4 * 3 * 4, 0.5f);
        // An empty string from render_plugin means success; a failed render ends the child with 3,
        // which the check for exit code 0 then shows.
        if (!wexoofx::render_plugin(found, pixels.data(), 4, 3, false, {}, std::nullopt).empty()) std::exit(3);
        order += found.identifier + "\n";
      }
    }
    // The stream is a temporary, so the file is flushed and closed at the end of this statement. A
    // named stream would not be destroyed by std::exit and could lose its text.
    std::ofstream(loaded) << order;
    std::exit(0);
  };
  EXPECT_EXIT(scan_render_and_quit(), ::testing::ExitedWithCode(0), "");
  // Both variables would otherwise stay set for the tests that follow.
  unsetenv("KORVI_TEST_OFX_UNLOADS");
  unsetenv("KORVI_TEST_OFX_QUIT_FOLDER");
  std::ifstream in(loaded);
  std::vector<std::string> load_order;
  for (std::string line; std::getline(in, line);) load_order.push_back(line);
  // Two lines show that both plug-ins rendered; without this check, two empty lists would pass the
  // comparison below.
  ASSERT_EQ(load_order.size(), 2u);
  std::ifstream out(unloads);
  std::vector<std::string> unload_order;
  for (std::string line; std::getline(out, line);) unload_order.push_back(line);
  EXPECT_EQ(unload_order, std::vector<std::string>(load_order.rbegin(), load_order.rend()));
}

TEST(OfxPluginScan, every_suite_entry_answers_null_handles_and_bad_indexes_as_promised) {
  OfxBundleFolder plugins;
  plugins.add_plugin("SuiteProber", "SuiteProber");
  FiltersJob::scanOFXPlugins();
  // The prober leaves its result as a message with the id "probe" while it is being scanned, so
  // the outcome is read from the message store and not from a return value.
  const auto said = FiltersJob::ofxMessagesForPlugin("org.korvi.test.SuiteProber", 0);
  std::string probe;
  for (const auto& message : said)
    if (message.messageId == "probe") probe = message.text;
  // On failure the whole message is printed, which is where the prober's own wording can be read.
  EXPECT_EQ(probe.rfind("suite probe: ", 0), 0u) << probe;
  // The dialog request it queued finds its plug-in still loaded.
  platform::drain_main_queue();
}

TEST(OfxPluginScan, a_question_asked_while_described_reaches_the_hook_on_the_main_thread) {
  OfxBundleFolder plugins;
  plugins.add_plugin("Asker", "Asker");
  std::string asked, detail;
  wexoofx::set_question_hook([&](const std::string& text, const std::string& who) {
    asked = text;
    detail = who;
    return true;
  });
  // The scan asks its question on this thread, and the hook is only used on the thread marked as
  // main, so the mark has to come before the scan.
  platform::mark_main_thread();
  // The comma operator runs the scan first and then yields the list it left.
  const auto plugins_found = (FiltersJob::scanOFXPlugins(), FiltersJob::ofxPlugins());
  // The hook holds references to this test's locals, so it is removed before an ASSERT can leave
  // the test early.
  wexoofx::set_question_hook(nullptr);
  ASSERT_EQ(plugins_found.size(), 1u);
  // 12 is the status for Yes in the OpenFX standard, and 13, seen where no hook is set, is No.
  EXPECT_EQ(plugins_found[0].label, "Asker replied 12");
  EXPECT_EQ(asked, "Use the warm look?");
  EXPECT_EQ(detail, "OpenFX plug-in: org.korvi.test.Asker");
  const auto said = FiltersJob::ofxMessagesForPlugin("org.korvi.test.Asker", 0);
  ASSERT_EQ(said.size(), 1u);
  EXPECT_EQ(said[0].type, "OfxMessageQuestion");
}

TEST(OfxPluginScan, a_question_off_the_main_thread_gets_the_default_reply_at_once) {
  OfxBundleFolder plugins;
  plugins.add_plugin("Asker", "Asker");
  bool asked = false;
  // The assignment both records the call and returns true, so a hook called by mistake would show
  // in the flag and in the label.
  wexoofx::set_question_hook([&](const std::string&, const std::string&) { return asked = true; });
  // Marking the test's own thread makes the worker below a thread that must not ask.
  platform::mark_main_thread();
  std::vector<WexoOFXPlugin> found;
  std::thread worker([&] {
    FiltersJob::scanOFXPlugins();
    found = FiltersJob::ofxPlugins();
  });
  worker.join();
  wexoofx::set_question_hook(nullptr);
  EXPECT_FALSE(asked);
  ASSERT_EQ(found.size(), 1u);
  // The plug-in puts the reply it got in its label, which is how the default reply becomes visible
  // here. The question is still stored, as the message count shows.
  EXPECT_EQ(found[0].label, "Asker replied " + std::to_string(wexoofx::kDefaultQuestionReply));
  EXPECT_EQ(FiltersJob::ofxMessagesForPlugin("org.korvi.test.Asker", 0).size(), 1u);
}

TEST(OfxPluginScan, a_bundle_that_crashed_while_described_is_skipped_until_its_executable_changes) {
  // Forked, so the child scans this very folder and leaves its marker here.
  GTEST_FLAG_SET(death_test_style, "fast");
  OfxBundleFolder plugins;
  plugins.add_plugin("Effect", "Effect");
  const auto crasher = plugins.add_plugin("Crasher", "Crasher");
  // The child dies in the middle of describing the bundle. The empty pattern accepts whatever it
  // printed.
  EXPECT_DEATH(FiltersJob::scanOFXPlugins(), "");

  // This scan runs in the test's own process, so it survives only if the marker makes it pass over
  // the crashing bundle. The other plug-in must still register.
  FiltersJob::scanOFXPlugins();
  auto failures = FiltersJob::ofxScanFailures();
  const WexoOFXScanFailure* crashed = failure_named(failures, "Crasher.ofx.bundle");
  ASSERT_NE(crashed, nullptr);
  EXPECT_EQ(crashed->reason, "crashed while it was being described");
  EXPECT_NE(plugin_named(FiltersJob::ofxPlugins(), "org.korvi.test.Effect"), nullptr);
  // Scanning again does not try it again.
  FiltersJob::scanOFXPlugins();
  EXPECT_NE(failure_named(FiltersJob::ofxScanFailures(), "Crasher.ofx.bundle"), nullptr);

  // An updated executable is tried again.
  plugins.add_bundle("Crasher.ofx.bundle", {{"Plain", "Crasher.ofx"}});
  FiltersJob::scanOFXPlugins();
  EXPECT_EQ(failure_named(FiltersJob::ofxScanFailures(), "Crasher.ofx.bundle"), nullptr);
  EXPECT_NE(plugin_named(FiltersJob::ofxPlugins(), "org.korvi.test.Plain"), nullptr);
  (void)crasher;
}

TEST(OfxPluginScan, verdicts_hide_a_plugin_until_its_executable_is_updated) {
  OfxBundleFolder plugins;
  const auto bundle = plugins.add_plugin("Effect", "Effect");
  const auto executable = bundle / wexoofx::kExecutableFolder / "Effect.ofx";
  // A fixed time makes the fingerprint predictable, since the file's size and its modification
  // time in seconds are two of its parts.
  set_mtime(executable, 1700000000);
  FiltersJob::scanOFXPlugins();
  std::string fingerprint;
  {
    // find_plugin returns a pointer into the registry, so the lock is held while it is used and
    // the fingerprint is copied out.
    std::lock_guard lock(wexoofx::registry_mutex);
    ASSERT_NE(wexoofx::find_plugin("org.korvi.test.Effect"), nullptr);
    fingerprint = wexoofx::find_plugin("org.korvi.test.Effect")->fingerprint;
  }
  EXPECT_EQ(fingerprint, "h2|v2.5|" + std::to_string(std::filesystem::file_size(executable)) + "|1700000000");

  auto& defaults = platform::UserDefaults::shared();
  // The verdict counts only while its stamp equals the plug-in's current fingerprint. It takes
  // effect without a new scan, because the list is filtered when it is read.
  defaults.set("WexoOFXUnusableVerdicts",
               {{"org.korvi.test.Effect", {{"stamp", fingerprint}, {"reason", "refused to render"}, {"label", "E"}}}});
  EXPECT_TRUE(FiltersJob::ofxPlugins().empty());
  bool has_verdict = false;
  EXPECT_EQ(wexoofx::unusable_reason("org.korvi.test.Effect", fingerprint, &has_verdict), "refused to render");
  EXPECT_TRUE(has_verdict);

  // Moving the time by 100 seconds changes the last part of the fingerprint, so after a scan the
  // stored stamp no longer matches and the plug-in is offered again. Its identifier is still
  // listed as having a verdict.
  set_mtime(executable, 1700000100);
  FiltersJob::scanOFXPlugins();
  EXPECT_EQ(FiltersJob::ofxPlugins().size(), 1u);
  const auto unusable = FiltersJob::ofxUnusablePluginIdentifiers();
  EXPECT_NE(std::find(unusable.begin(), unusable.end(), "org.korvi.test.Effect"), unusable.end());

  // This older-style key is a plain list of identifiers with no stamp, so it hides the plug-in
  // whatever its fingerprint.
  defaults.set("WexoOFXUnusablePlugins", nlohmann::json::array({"org.korvi.test.Effect"}));
  EXPECT_TRUE(FiltersJob::ofxPlugins().empty());
  // User defaults are shared by the process, so both keys are removed to keep the plug-in visible
  // in other tests.
  defaults.remove("WexoOFXUnusablePlugins");
  defaults.remove("WexoOFXUnusableVerdicts");
}

TEST(OfxPluginScan, skipped_bundles_are_never_loaded_and_an_empty_folder_says_where_plugins_go) {
  OfxBundleFolder plugins;
  plugins.add_plugin("Crasher", "Crasher");
  // The bundle would bring this process down if it were loaded, so reaching the checks is part of
  // the proof. The 7 is not a name and must be ignored without spoiling the list.
  platform::UserDefaults::shared().set("WexoOFXSkippedBundles", nlohmann::json::array({"Crasher.ofx.bundle", 7}));
  const std::string report = FiltersJob::scanOFXPlugins();
  platform::UserDefaults::shared().remove("WexoOFXSkippedBundles");
  EXPECT_NE(report.find("– Crasher.ofx.bundle — skipped, never loaded (WexoOFXSkippedBundles)\n\n"), std::string::npos);
  EXPECT_NE(report.find("No OpenFX plug-in found."), std::string::npos);
  EXPECT_NE(report.find(plugins.folder().string()), std::string::npos);
  // A bundle skipped on request is mentioned in the report but is not a failure.
  EXPECT_TRUE(FiltersJob::ofxScanFailures().empty());
}

TEST(OfxPluginScan, plugin_folders_are_the_path_entries_then_the_system_and_user_folders) {
  OfxBundleFolder plugins;
  // The empty entry between the two colons must be dropped, or it would add a fifth folder with no
  // path.
  setenv("OFX_PLUGIN_PATH", "/opt/a::/opt/b", 1);
  const auto folders = wexoofx::plugin_folders();
  ASSERT_EQ(folders.size(), 4u);
  EXPECT_EQ(folders[0], "/opt/a");
  EXPECT_EQ(folders[1], "/opt/b");
  EXPECT_EQ(folders[2], "/usr/OFX/Plugins");
  // XDG_DATA_HOME has to be set here, as a path cannot be built from the null that getenv returns
  // for a missing variable.
  EXPECT_EQ(folders[3], std::filesystem::path(std::getenv("XDG_DATA_HOME")) / "OFX/Plugins");
}

TEST(OfxPluginScan, described_parameters_list_as_records_with_groups_ranges_and_options) {
  OfxBundleFolder plugins;
  plugins.add_plugin("Effect", "Effect");
  FiltersJob::scanOFXPlugins();
  const auto params = FiltersJob::ofxParametersForPlugin("org.korvi.test.Effect");
  // The records keep the order in which the plug-in declared its parameters, so the checks go by
  // index.
  ASSERT_EQ(params.size(), 5u);
  EXPECT_EQ(params[0].type, "OfxParamTypePushButton");
  EXPECT_TRUE(params[0].defaultValues.empty());
  EXPECT_TRUE(params[1].secret);
  EXPECT_EQ(params[3].name, "amount");
  EXPECT_EQ(params[3].label, "Amount");
  // A group is listed by its label.
  EXPECT_EQ(params[3].groups, std::vector<std::string>{"Look"});
  EXPECT_EQ(params[3].defaultValues, nlohmann::json::array({0.25}));
  EXPECT_EQ(params[3].minValues, std::vector<double>{0.0});
  EXPECT_EQ(params[3].maxValues, std::vector<double>{1.0});
  EXPECT_EQ(params[4].options, (std::vector<std::string>{"Low", "High"}));
  // A choice's default is an index into its options, so 1 stands for "High".
  EXPECT_EQ(params[4].defaultValues, nlohmann::json::array({1}));
  // An unknown or empty identifier gives an empty list, not an error.
  EXPECT_TRUE(FiltersJob::ofxParametersForPlugin("org.korvi.test.Nobody").empty());
  EXPECT_TRUE(FiltersJob::ofxParametersForPlugin("").empty());
}

TEST(OfxPluginScan, the_host_describes_itself_once_as_an_rgba_float_cpu_host) {
  OfxBundleFolder plugins;
  FiltersJob::scanOFXPlugins();
  const wexoofx::PropertySet& host = wexoofx::host_descriptor;
  EXPECT_STREQ(host.label, "host");
  EXPECT_EQ(wexoofx::first_string(host, "OfxPropType"), "OfxTypeImageEffectHost");
  EXPECT_EQ(wexoofx::first_string(host, "OfxImageEffectPropMetalRenderSupported"), "false");
  EXPECT_EQ(wexoofx::all_strings(host, "OfxImageEffectPropSupportedContexts"),
            (std::vector<std::string>{"OfxImageEffectContextFilter", "OfxImageEffectContextGeneral"}));
  // Versions are stored as separate ints, major first, so 1.4 is {1, 4}.
  EXPECT_EQ(host.ints.at("OfxPropAPIVersion"), (std::vector<int>{1, 4}));
  EXPECT_EQ(host.ints.at("OfxParamHostPropPageRowColumnCount"), (std::vector<int>{16, 4}));
  EXPECT_EQ(host.ints.at("OfxPropVersion").size(), 3u);
  EXPECT_EQ(wexoofx::first_string(host, "OfxPropName"), "org.korvi.Korvi");
}

TEST(OfxPluginScan, a_dialog_request_queued_before_a_rescan_is_dropped) {
  OfxBundleFolder plugins;
  plugins.add_plugin("SuiteProber", "SuiteProber");
  platform::mark_main_thread();
  // Emptying the queue first makes sure that the job counted at the end was queued by this test.
  platform::drain_main_queue();
  FiltersJob::scanOFXPlugins();  // the prober requests a dialog while described
  // With its bundle deleted, the second scan no longer has the plug-in, while the request from the
  // first scan is still waiting in the queue.
  std::filesystem::remove_all(plugins.folder() / "SuiteProber.ofx.bundle");
  FiltersJob::scanOFXPlugins();
  // The queued job does run and is counted, but it must not call into a plug-in that is gone; a
  // crash here would mean that it did.
  EXPECT_GE(platform::drain_main_queue(), 1);
  EXPECT_TRUE(FiltersJob::ofxPlugins().empty());
}

// Opt-in: KORVI_OFX_REAL_PLUGINS names folders of real bundles (the standard's
// examples, openfx-misc); each registers or fails with a sentence.
TEST(OfxPluginScan, real_bundles_register_or_fail_with_a_sentence) {
  const char* real = std::getenv("KORVI_OFX_REAL_PLUGINS");
  if (!real || !*real) GTEST_SKIP() << "KORVI_OFX_REAL_PLUGINS names no folder of real OpenFX bundles";
  OfxBundleFolder plugins;
  // Set after the fixture, so that the scan reads the real folders from the path variable.
  setenv("OFX_PLUGIN_PATH", real, 1);
  const std::string report = FiltersJob::scanOFXPlugins();
  std::cout << report;
  for (const auto& failure : FiltersJob::ofxScanFailures()) EXPECT_FALSE(failure.reason.empty()) << failure.name;
  // Finding neither a plug-in nor a failure means that the named folders held no bundles, which
  // would make the loop above pass without checking anything.
  EXPECT_FALSE(FiltersJob::ofxPlugins().empty() && FiltersJob::ofxScanFailures().empty()) << report;
}

}  // namespace skiabridge
