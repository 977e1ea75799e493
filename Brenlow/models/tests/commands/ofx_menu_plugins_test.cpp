/*
 * Exercises the list of OpenFX plug-ins behind the menus, from scan to cache to folder watching.
 * The tests build a list over a private folder, trigger a scan, a fingerprint check or a folder
 * event, and pump the main queue until the outcome arrives. A scan leaves a snapshot with the
 * folder's fingerprint in the shared user defaults; a later list starts from it and rescans when
 * the fingerprint differs. Change notifications are counted, since their number shows whether the
 * list was dropped, scanned or left alone.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <mutex>
#include <thread>

#include "Brenlow/models/ofx/WexoOFXMenuPlugins.h"
#include "Brenlow/models/ofx/WexoOFXPluginCache.h"
#include "SkiaBridge/WexoDivuzModel.h"
#include "SkiaBridge/raster-facade/filters_job.h"
#include "SkiaBridge/tests/ofx_bundle_fixture.h"
#include "platform/log.h"
#include "platform/main_queue.h"
#include "platform/notification_center.h"
#include "platform/user_defaults.h"

namespace brenlow {

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// A list over one private plug-in folder, its debounce fired by hand.
struct ListFixture {
  OfxBundleFolder plugins;
  std::vector<std::function<void()>> debounced;
  int changes = 0;
  platform::ObserverToken token;

  // Old main-queue work is drained before the observer is added, so leftovers of an earlier test
  // do not count as changes. The cache key lives in shared defaults; left there, it would make the
  // next list start from a stale snapshot.
  ListFixture() {
    platform::mark_main_thread();
    platform::drain_main_queue();
    platform::UserDefaults::shared().remove(WexoOFXPluginCache::kDefaultsKey);
    token = platform::NotificationCenter::shared().add_observer("WexoOFXPluginsDidChange",
                                                               [this](const platform::Notification&) { ++changes; });
  }
  ~ListFixture() { platform::UserDefaults::shared().remove(WexoOFXPluginCache::kDefaultsKey); }

  // The schedule lambda captures the fixture, so the fixture must outlive a list built from this
  // environment. The delay is ignored: the task sits in debounced until a test calls it, and the
  // returned Timer is not given it.
  WexoOFXMenuPlugins::Environment environment(bool watch = false) {
    WexoOFXMenuPlugins::Environment env;
    fs::path folder = plugins.folder();
    env.folders = [folder] { return std::vector<fs::path>{folder}; };
    env.schedule = [this](std::chrono::milliseconds, std::function<void()> fire) {
      debounced.push_back(std::move(fire));
      return platform::Timer();
    };
    env.watch_folders = watch;
    return env;
  }

  // Pumps the main queue until neither flag is set, then a little longer so that posted
  // notifications reach the counter. Returns false if the list is still busy after 20 seconds.
  static bool settle(WexoOFXMenuPlugins& list) {
    // No scan or check left, and what they posted delivered.
    bool idle = platform::run_main_queue_until(
        [&] { return !list.scanning() && !list.fingerprintCheckInFlight(); }, 20s);
    platform::run_main_queue_for(20ms);
    return idle;
  }
};

std::vector<std::string> ids(const WexoOFXMenuPlugins& list) {
  std::vector<std::string> out;
  // A list that has neither scanned nor loaded a cache has no plug-ins object at all; here that
  // reads as an empty vector, just like a scan that found nothing.
  if (list.plugins())
    for (const auto& p : *list.plugins()) out.push_back(p.identifier);
  // The host lists bundles in directory order.
  std::sort(out.begin(), out.end());
  return out;
}

// The log sink is a plain function without state of its own, so the lines are kept in globals,
// under a lock because background work may log too.
std::mutex g_lines_lock;
std::vector<std::string> g_lines;

void keep_openfx_lines(platform::LogLevel, std::string_view line) {
  // Text before the marker is cut off below, so the expected strings need not know what the log
  // puts in front.
  if (line.find("OpenFX: ") == std::string_view::npos) return;
  std::lock_guard<std::mutex> hold(g_lines_lock);
  g_lines.emplace_back(line.substr(line.find("OpenFX: ")));
}

// The list's log lines while it lives.
struct OpenFXLines {
  OpenFXLines() {
    std::lock_guard<std::mutex> hold(g_lines_lock);
    g_lines.clear();
    platform::set_log_sink(keep_openfx_lines);
  }
  ~OpenFXLines() { platform::set_log_sink(nullptr); }
  std::vector<std::string> lines() const {
    std::lock_guard<std::mutex> hold(g_lines_lock);
    return g_lines;
  }
};

}  // namespace

// Generator is found but refused, so it shows up among the failures and not in the list. The first
// list ends with its scope, and the second is then built from the stored snapshot, as after a
// relaunch.
TEST(OfxMenuPlugins, first_launch_scans_then_the_next_launch_stands_on_the_cache) {
  ListFixture f;
  f.plugins.add_plugin("Effect", "Effect");
  f.plugins.add_plugin("Plain", "Plain");
  f.plugins.add_plugin("Generator", "Generator");
  {
    WexoOFXMenuPlugins list(f.environment());
    EXPECT_FALSE(list.plugins());
    list.startAtLaunchIfNeeded();
    ASSERT_TRUE(ListFixture::settle(list));
    EXPECT_EQ(ids(list), (std::vector<std::string>{"org.korvi.test.Effect", "org.korvi.test.Plain"}));
    EXPECT_FALSE(list.fromCache());
    EXPECT_EQ(list.editable(), std::set<std::string>{"org.korvi.test.Effect"});
    ASSERT_EQ(list.failures().size(), 1u);
    EXPECT_EQ(list.failures()[0].reason, "declares no Filter or General context");
    EXPECT_EQ(f.changes, 2);  // scan start and results
  }
  auto snapshot = WexoOFXPluginCache::load();
  ASSERT_TRUE(snapshot);
  EXPECT_EQ(snapshot->fingerprint, WexoOFXPluginCache::fingerprint({f.plugins.folder()}));
  EXPECT_EQ(snapshot->editable, std::vector<std::string>{"org.korvi.test.Effect"});

  f.changes = 0;
  WexoOFXMenuPlugins relaunched(f.environment());
  EXPECT_TRUE(relaunched.fromCache());
  EXPECT_EQ(ids(relaunched).size(), 2u);
  // Two launch calls must not lead to a scan. A scan would raise the change count, which has to
  // stay at zero.
  relaunched.startAtLaunchIfNeeded();
  relaunched.startAtLaunchIfNeeded();
  ASSERT_TRUE(ListFixture::settle(relaunched));
  EXPECT_TRUE(relaunched.fromCache());
  EXPECT_EQ(f.changes, 0);
  EXPECT_EQ(relaunched.displayName("org.korvi.test.Effect"), "Test Effect");
  EXPECT_EQ(relaunched.displayName("org.korvi.test.Nobody"), "org.korvi.test.Nobody");
}

TEST(OfxMenuPlugins, a_burst_of_folder_events_leads_to_one_check_and_one_rescan) {
  ListFixture f;
  f.plugins.add_plugin("Effect", "Effect");
  WexoOFXMenuPlugins list(f.environment());
  list.startScan(true);
  ASSERT_TRUE(ListFixture::settle(list));
  ASSERT_EQ(ids(list).size(), 1u);

  // The new bundle makes the stored fingerprint out of date; without it the check would keep the
  // list and no rescan would follow.
  f.plugins.add_plugin("Plain", "Plain");
  const std::string path = f.plugins.folder().string();
  for (int i = 0; i < 3; ++i) list.folderChanged(path);
  ASSERT_EQ(f.debounced.size(), 3u);
  // Each event replaced the pending task; only the last one fires.
  f.changes = 0;
  f.debounced.back()();
  ASSERT_TRUE(ListFixture::settle(list));
  EXPECT_EQ(ids(list).size(), 2u);
  EXPECT_FALSE(list.fromCache());
  EXPECT_EQ(f.changes, 3);  // list dropped, scan start, results
  EXPECT_EQ(WexoOFXPluginCache::load()->fingerprint, WexoOFXPluginCache::fingerprint({f.plugins.folder()}));
}

TEST(OfxMenuPlugins, after_scan_callbacks_run_once_and_a_scan_asked_for_during_a_scan_is_dropped) {
  ListFixture f;
  f.plugins.add_plugin("Effect", "Effect");
  WexoOFXMenuPlugins list(f.environment());
  int ran = 0;
  // Starting at -1 keeps a callback that did not run distinct from one that ran before a change
  // was counted.
  int changes_when_ran = -1;
  list.appendAfterScan([&] {
    ++ran;
    changes_when_ran = f.changes;
  });
  list.startScan(true);
  list.startScan(true);
  list.checkFolderFingerprint("asked during the scan");
  ASSERT_TRUE(ListFixture::settle(list));
  EXPECT_EQ(ran, 1);
  // The callback runs after the results' notification is posted; observers
  // hear it on the next drain.
  EXPECT_GE(changes_when_ran, 1);
  list.startScan(false);
  ASSERT_TRUE(ListFixture::settle(list));
  EXPECT_EQ(ran, 1);
}

TEST(OfxMenuPlugins, folder_watches_fire_for_bundles_added_or_removed_but_not_inside_a_bundle) {
  ListFixture f;
  const fs::path bundle = f.plugins.add_plugin("Effect", "Effect");
  WexoOFXMenuPlugins list(f.environment(true));
  list.installFolderWatches();
  auto wait_for_event = [&](size_t count) {
    return platform::run_main_queue_until([&] { return f.debounced.size() >= count; }, 3s);
  };
  // The temporary stream closes at the end of the statement, so the byte is written out before the
  // wait. A timeout is the expected result, so this step takes the full three seconds.
  std::ofstream(bundle / wexoofx::kExecutableFolder / "Effect.ofx", std::ios::app) << "x";
  EXPECT_FALSE(wait_for_event(1));
  fs::copy(bundle, f.plugins.folder() / "Copy.ofx.bundle", fs::copy_options::recursive);
  EXPECT_TRUE(wait_for_event(1));
  // One copy may raise several events. The pause collects late ones, so the count taken next is a
  // firm base: if the copy gave 2, the removal has to bring a third.
  platform::run_main_queue_for(100ms);
  const size_t after_copy = f.debounced.size();
  fs::remove_all(f.plugins.folder() / "Copy.ofx.bundle");
  EXPECT_TRUE(wait_for_event(after_copy + 1));
}

TEST(OfxMenuPlugins, a_missing_user_folder_is_watched_through_its_parent) {
  ListFixture f;
  const fs::path folder = f.plugins.folder() / "not-yet";
  WexoOFXMenuPlugins::Environment env = f.environment(true);
  env.folders = [folder] { return std::vector<fs::path>{folder}; };
  WexoOFXMenuPlugins list(env);
  list.installFolderWatches();
  fs::create_directories(folder);
  EXPECT_TRUE(platform::run_main_queue_until([&] { return !f.debounced.empty(); }, 3s));
}

TEST(OfxMenuPlugins, results_of_a_scan_run_elsewhere_are_adopted_with_their_editable_set) {
  ListFixture f;
  f.plugins.add_plugin("Effect", "Effect");
  f.plugins.add_plugin("Plain", "Plain");
  WexoOFXMenuPlugins list(f.environment());
  // Marks the list as scanning although it does not run the scan itself; adopting the results ends
  // that state.
  list.noteDialogScanStarting();
  EXPECT_TRUE(list.scanning());
  // Taken before the scan, so a bundle added while it runs would leave the stored value different
  // from the folder, and the next check would notice.
  const std::string fingerprint = WexoOFXPluginCache::fingerprint({f.plugins.folder()});
  skiabridge::FiltersJob::scanOFXPlugins();
  list.adoptScanResults(skiabridge::FiltersJob::ofxPlugins(), fingerprint);
  ASSERT_TRUE(ListFixture::settle(list));
  EXPECT_EQ(ids(list).size(), 2u);
  EXPECT_EQ(list.editable(), std::set<std::string>{"org.korvi.test.Effect"});
  EXPECT_EQ(list.storedFingerprint(), fingerprint);
  ASSERT_TRUE(WexoOFXPluginCache::load());
  EXPECT_EQ(WexoOFXPluginCache::load()->plugins.size(), 2u);
}

// Checks asked for while a scan or another check runs collapse into one
// that follows it, naming why it was deferred.
TEST(OfxMenuPlugins, checks_asked_during_a_scan_or_a_check_follow_once_with_their_reason) {
  ListFixture f;
  f.plugins.add_plugin("Effect", "Effect");
  {
    WexoOFXMenuPlugins first(f.environment());
    first.startScan(true);
    ASSERT_TRUE(ListFixture::settle(first));
  }
  const std::string unchanged = ") — the remembered list stands, no scan";
  {
    OpenFXLines log;
    WexoOFXMenuPlugins list(f.environment());
    ASSERT_TRUE(list.fromCache());
    list.startAtLaunchIfNeeded();
    // The launch check is under way: these two become one check after it.
    list.checkFolderFingerprint("one");
    list.checkFolderFingerprint("two");
    ASSERT_TRUE(ListFixture::settle(list));
    // Three requests give two lines: the launch check keeps its own reason, and the queued pair
    // shares one line whose reason replaces "one" and "two".
    EXPECT_EQ(log.lines(), (std::vector<std::string>{"OpenFX: plug-in folders unchanged (launch" + unchanged,
                                                     "OpenFX: plug-in folders unchanged (queued while a check ran" +
                                                         unchanged}));
    EXPECT_TRUE(list.fromCache());
  }
  {
    OpenFXLines log;
    WexoOFXMenuPlugins list(f.environment());
    list.startScan(true);
    // A folder event's check while the scan runs waits for its end.
    list.checkFolderFingerprint(f.plugins.folder().string() + " changed");
    list.checkFolderFingerprint("again");
    ASSERT_TRUE(ListFixture::settle(list));
    EXPECT_EQ(log.lines(), std::vector<std::string>{"OpenFX: plug-in folders unchanged (the folders changed while the "
                                                    "scan ran" + unchanged});
  }
  {
    // A change found by the deferred check drops the list and scans again.
    // The background work runs when the test says, so the scan's
    // fingerprint is taken before the folder changes.
    OpenFXLines log;
    std::vector<std::function<void()>> work;
    WexoOFXMenuPlugins::Environment env = f.environment();
    env.background = [&work](std::function<void()> task) { work.push_back(std::move(task)); };
    auto run_work = [&work] {
      // The task is moved out and erased before it runs, because it may append to work and
      // invalidate a reference into the vector. Pumping afterwards delivers its result, which can
      // queue the next task.
      while (!work.empty()) {
        auto task = std::move(work.front());
        work.erase(work.begin());
        task();
        platform::run_main_queue_for(20ms);
      }
    };
    WexoOFXMenuPlugins list(env);
    list.startScan(true);
    ASSERT_EQ(work.size(), 1u);
    // Runs the scan's work without pumping the main queue, so the result is still undelivered and
    // the list counts as scanning. Plain is therefore added after the fingerprint was taken but
    // before the scan ends.
    work.front()();
    work.clear();
    f.plugins.add_plugin("Plain", "Plain");
    list.checkFolderFingerprint("during the scan");
    // Delivers the results, which ends the scan and lets the deferred check start; run_work then
    // carries out that check and the rescan it leads to.
    platform::run_main_queue_for(20ms);
    run_work();
    EXPECT_FALSE(list.scanning());
    EXPECT_EQ(log.lines(), std::vector<std::string>{"OpenFX: scanning plug-ins — the plug-in folders changed (the "
                                                    "folders changed while the scan ran)"});
    EXPECT_EQ(ids(list).size(), 2u);
    EXPECT_EQ(list.storedFingerprint(), WexoOFXPluginCache::fingerprint({f.plugins.folder()}));
  }
}

}  // namespace brenlow
