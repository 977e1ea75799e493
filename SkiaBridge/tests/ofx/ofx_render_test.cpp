/*
 * Renders small pictures through test plug-ins and compares each float with a value worked out
 * from the source, and the host log with the expected lines. Bundles are put in a folder, a scan
 * registers them, and a test finds one by identifier and renders in place into its own buffer; an
 * empty string means success, any other text is the failure. Registry, session, host log, section
 * cache and defaults belong to the whole process, so tests clear what they leave there. Where both
 * mutexes are held, registry_mutex is taken before instance_mutex.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <filesystem>
#include <iterator>
#include <cstdlib>
#include <iostream>
#include <map>
#include <memory>
#include <cmath>
#include <mutex>
#include <string>
#include <vector>

#include "SkiaBridge/tests/ofx_bundle_fixture.h"
#include "SkiaBridge/wexoofx/instance_setup.h"
#include "SkiaBridge/wexoofx/parameter_session.h"
#include "SkiaBridge/wexoofx/plugin_scan.h"
#include "SkiaBridge/wexoofx/registry.h"
#include "SkiaBridge/wexoofx/render_driver.h"
#include "SkiaBridge/wexoofx/section_mix.h"
#include "SkiaBridge/wexoofx/trace.h"
#include "platform/user_defaults.h"
#include "testing/temp_dir.h"

namespace {

// Each test scans its own folder of the render plug-ins and records the host log.
class OfxRender : public ::testing::Test {
 protected:
  // The log is hooked up after the scan, so log_ holds lines from the test's own work only. The
  // callback locks because it may run on another thread than the one that calls logged().
  void SetUp() override {
    for (const char* name : {"Inverter", "Slow", "Threads", "Changer", "Stubborn"}) plugins_.add_plugin(name, name);
    wexoofx::scan_plugins();
    wexoofx::set_host_log([this](const std::string& line) {
      std::lock_guard lock(log_mutex_);
      log_.push_back(line);
    });
  }
  // The callback captures this fixture, so it is removed before the members go away. end_session
  // is called with instance_mutex held, and it ends a session that a failed test may have left
  // open.
  void TearDown() override {
    wexoofx::set_host_log(nullptr);
    std::lock_guard lock(wexoofx::instance_mutex);
    wexoofx::end_session();
  }

  const wexoofx::FoundPlugin& plugin(const std::string& name) {
    const wexoofx::FoundPlugin* found = wexoofx::find_plugin("org.korvi.test." + name);
    EXPECT_NE(found, nullptr) << name;
    return *found;
  }

  bool logged(const std::string& part) {
    std::lock_guard lock(log_mutex_);
    for (const auto& line : log_)
      if (line.find(part) != std::string::npos) return true;
    return false;
  }

  // 3 × 2 pixels of distinct values, half transparent in one corner.
  static std::vector<float> picture() {
    std::vector<float> p(3 * 2 * 4);
    // The colours are eighths from 0 to 6/8, which a float holds exactly. Every fourth float is
    // alpha, and p[3] is that of the first pixel.
    for (size_t i = 0; i < p.size(); ++i) p[i] = static_cast<float>(i % 4 == 3 ? 1.0 : (i % 7) / 8.0);
    p[3] = 0.5f;
    return p;
  }

  OfxBundleFolder plugins_;
  std::mutex log_mutex_;
  std::vector<std::string> log_;
};

}  // namespace

TEST_F(OfxRender, renders_the_plugin_with_the_callers_values_and_the_global_mix) {
  struct Case {
    nlohmann::json params;
    float mix;
    double gain;
    bool invert;
  };
  // The last three cases fix the range of the global mix: -3 counts as 0, 7 counts as 1, and a
  // value that is not a number leaves the mix at 1.
  const std::vector<Case> cases = {
      {nlohmann::json::object(), 1, 1, true},
      {{{"gain", {2.0}}}, 1, 2, true},
      {{{"gain", {2.0}}, {"invert", {0}}}, 1, 2, false},
      {{{"wexo.mix", {0.25}}}, 0.25f, 1, true},
      {{{"wexo.mix", {-3}}}, 0, 1, true},
      {{{"wexo.mix", {7}}}, 1, 1, true},
      {{{"wexo.mix", {"half"}}}, 1, 1, true},
  };
  for (const Case& c : cases) {
    const std::vector<float> source = picture();
    std::vector<float> pixels = source;
    EXPECT_EQ(wexoofx::render_plugin(plugin("Inverter"), pixels.data(), 3, 2, true, c.params, std::nullopt), "")
        << c.params.dump();
    for (size_t i = 0; i < pixels.size(); ++i) {
      // Alpha is expected to pass through untouched. Colours are not clamped: at gain 2 a source
      // of 0.25 inverts to 0.75 and comes out as 1.5.
      const float result = i % 4 == 3 ? source[i]
                                      : static_cast<float>(c.gain * (c.invert ? 1.0f - source[i] : source[i]));
      // With a mix of 0.25 a source of 0.25 and a result of 0.75 give 0.1875 + 0.1875 = 0.375.
      const float expected = source[i] * (1.0f - c.mix) + result * c.mix;
      EXPECT_FLOAT_EQ(pixels[i], expected) << c.params.dump() << " float " << i;
    }
  }
  // The log gathers the lines of all cases, so this holds as soon as one of the renders has
  // written it.
  EXPECT_TRUE(logged("render org.korvi.test.Inverter 3x2 (CPU): 0 override(s) seeded"));
  EXPECT_TRUE(logged("done in"));
}

TEST_F(OfxRender, summary_names_values_that_are_not_parameters_and_a_no_op_is_noted) {
  std::vector<float> pixels(4 * 4, 0.5f);
  for (size_t i = 3; i < pixels.size(); i += 4) pixels[i] = 1;
  // A gain of 1 without inversion gives back the source, which is what makes this render a no-op.
  // The third name belongs to no parameter: it is named in the summary but left out of the two
  // overrides counted.
  const nlohmann::json params = {{"gain", {1.0}}, {"nothing", {1}}, {"invert", {0}}};
  EXPECT_EQ(wexoofx::render_plugin(plugin("Inverter"), pixels.data(), 2, 2, false, params, std::nullopt), "");
  EXPECT_TRUE(logged("nothing = (not a parameter)"));
  EXPECT_TRUE(logged("gain = 1 [0…4] (OfxParamTypeDouble)"));
  EXPECT_TRUE(logged("2 override(s) seeded before CreateInstance, 2 announced after it, 0 repaired"));
  EXPECT_TRUE(logged("NO-OP: not one of 4 sampled pixels changed"));
}

TEST_F(OfxRender, a_cancelled_render_stops_and_keeps_the_source) {
  std::vector<float> pixels(8 * 400 * 4, 0.25f);
  const std::vector<float> source = pixels;
  // The flag is already up when the render starts, so the outcome does not depend on timing. The
  // scope has to be alive during the call for the render to see the flag.
  std::atomic<bool> cancel{true};
  wexoofx::RenderCancelScope scope(&cancel);
  const std::string error = wexoofx::render_plugin(plugin("Slow"), pixels.data(), 8, 400, false, {}, std::nullopt);
  EXPECT_EQ(error, "The plug-in's render was cancelled.");
  EXPECT_EQ(pixels, source);
}

TEST_F(OfxRender, multi_thread_runs_every_asked_thread_at_once) {
  std::vector<float> pixels(16 * 16 * 4, 0.25f);
  EXPECT_EQ(wexoofx::render_plugin(plugin("Threads"), pixels.data(), 16, 16, false, {}, std::nullopt), "");
  EXPECT_FLOAT_EQ(pixels[0], 0.75f);
  // Index 1022 of the 1024 floats is the blue of the last pixel. Together with the first float it
  // shows that both ends of the picture were inverted, from 0.25 to 0.75.
  EXPECT_FLOAT_EQ(pixels[pixels.size() - 2], 0.75f);
}

TEST_F(OfxRender, a_refused_create_instance_hides_the_plugin_from_then_on) {
  std::vector<float> pixels(4 * 4, 0.5f);
  const std::string error =
      wexoofx::render_plugin(plugin("Stubborn"), pixels.data(), 2, 2, false, {{"gain", {2.0}}}, std::nullopt);
  EXPECT_NE(error.find("the plug-in refused CreateInstance"), std::string::npos) << error;
  // One refusal is not enough: the host tries again with a clean instance, and the error is
  // returned once that one is refused as well.
  EXPECT_TRUE(logged("retrying with a clean instance"));
  // The verdict is looked up by identifier and fingerprint together, so both have to be those of
  // the scanned plug-in.
  EXPECT_NE(wexoofx::unusable_reason("org.korvi.test.Stubborn", plugin("Stubborn").fingerprint), "");
  // The verdict is kept in the shared defaults, where it would hide Stubborn from the tests that
  // follow.
  platform::UserDefaults::shared().remove("WexoOFXUnusableVerdicts");
  platform::UserDefaults::shared().remove("WexoOFXUnusablePlugins");
}

TEST_F(OfxRender, the_session_answers_what_the_plugin_changes_and_a_new_session_ends_the_old) {
  // Gives the value of one parameter as JSON text, or "missing" when the records do not hold it,
  // so a lost parameter differs from any expected value.
  auto value_of = [](const std::vector<skiabridge::WexoOFXParam>& records, const std::string& name) {
    for (const auto& r : records)
      if (r.name == name) return r.defaultValues.dump();
    return std::string("missing");
  };
  auto records = wexoofx::begin_session("org.korvi.test.Changer");
  ASSERT_FALSE(records.empty());
  EXPECT_EQ(value_of(records, "echo"), "[0.0]");
  // Only gain is set here. That echo follows in the returned records shows that they are read
  // after the plug-in has answered the change.
  records = wexoofx::session_set_param("gain", {2.5}, "org.korvi.test.Changer");
  EXPECT_EQ(value_of(records, "echo"), "[2.5]");
  EXPECT_TRUE(logged("gain ← [2.5] → now 2.5, InstanceChanged sent"));
  records = wexoofx::session_set_param("gain", {2.5}, "org.korvi.test.Changer");
  EXPECT_TRUE(logged("InstanceChanged sent (value unchanged)"));
  // An empty answer means that the session belongs to another plug-in. A name the plug-in does not
  // know is different: it is ignored and logged, and the records still come back.
  EXPECT_TRUE(wexoofx::session_set_param("gain", {1}, "org.korvi.test.Inverter").empty());
  EXPECT_FALSE(wexoofx::session_set_param("missing", {1}, "org.korvi.test.Changer").empty());
  EXPECT_TRUE(logged("missing is not a parameter of this plug-in — ignored"));
  // A new session ends the old one.
  EXPECT_FALSE(wexoofx::begin_session("org.korvi.test.Inverter").empty());
  EXPECT_TRUE(wexoofx::session_set_param("gain", {1}, "org.korvi.test.Changer").empty());
  {
    // end_session is called under instance_mutex, whereas begin_session and session_set_param are
    // called without it, so the lock is given up before the next call.
    std::lock_guard lock(wexoofx::instance_mutex);
    wexoofx::end_session();
  }
  EXPECT_TRUE(wexoofx::session_set_param("gain", {1}, "org.korvi.test.Inverter").empty());
}

TEST_F(OfxRender, section_mix_fades_a_section_to_its_defaults_from_a_cache) {
  // The cache is shared by the whole process; it is emptied so that the counts of entries below
  // start from zero.
  wexoofx::SectionCache::clear();
  const std::vector<float> source = picture();
  // The section covers gain alone. At a mix of 0.5 the result lies halfway between the render at
  // gain 3 and a bypassed one, in which gain has its default of 1.
  const nlohmann::json params = {
      {"gain", {3.0}},
      {"wexo.section_mix", {{{"key", "look"}, {"mix", 0.5}, {"params", {"gain"}}}}},
  };
  // The first pass has to render the bypassed picture; the second, with the same source and
  // values, takes it from the cache, so there is still one entry afterwards.
  for (int pass = 0; pass < 2; ++pass) {
    std::vector<float> pixels = source;
    std::string error;
    wexoofx::render_mixed(error, plugin("Inverter"), pixels.data(), 3, 2, false, params, std::nullopt);
    ASSERT_EQ(error, "");
    for (size_t i = 0; i < pixels.size(); ++i) {
      if (i % 4 == 3) continue;
      // For a source of 0.25 the full render gives 2.25 and the bypassed one 0.75, which mix to
      // 1.5.
      const float full = 3.0f * (1.0f - source[i]), bypass = 1.0f - source[i];
      EXPECT_FLOAT_EQ(pixels[i], full * 0.5f + bypass * 0.5f) << i;
    }
  }
  EXPECT_EQ(wexoofx::SectionCache::entries(), 1u);
  EXPECT_TRUE(logged("section mix look = 50 % — 1 bypassed render(s), 0 from the cache"));
  EXPECT_TRUE(logged("section mix look = 50 % — 0 bypassed render(s), 1 from the cache"));
  // Any changed float of the picture misses the cache.
  std::vector<float> pixels = source;
  // Changes a single float, the red of the fourth pixel. The entry of the old picture stays, so
  // the cache then holds two.
  pixels[pixels.size() / 2] += 0.125f;
  std::string error;
  wexoofx::render_mixed(error, plugin("Inverter"), pixels.data(), 3, 2, false, params, std::nullopt);
  EXPECT_EQ(wexoofx::SectionCache::entries(), 2u);
}

namespace {

// Stands for the program's crash capture: a fatal signal leaves a record
// (its path made before any signal), then ends the process by the signal.
char g_crash_record[4096];

// Runs inside a signal handler, so it keeps to calls that are async-signal-safe and builds no
// string. The default action is restored before the raise, or this handler would be entered again;
// the signal is blocked while its handler runs, so the raise takes effect on return.
void record_crash(int signal_number) {
  const int fd = ::open(g_crash_record, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd >= 0) ::close(fd);
  ::signal(signal_number, SIG_DFL);
  ::raise(signal_number);
}

class CrashCaptureStandIn {
 public:
  // The path goes into a static buffer before any handler is installed, since a handler has no
  // argument through which it could receive it.
  explicit CrashCaptureStandIn(const std::filesystem::path& record) {
    std::snprintf(g_crash_record, sizeof g_crash_record, "%s", record.c_str());
    struct sigaction action {};
    action.sa_handler = record_crash;
    sigemptyset(&action.sa_mask);
    // saved_[i] keeps the earlier action for kSignals[i]; the destructor relies on the same order
    // to put each one back.
    for (std::size_t i = 0; i < std::size(kSignals); ++i) ::sigaction(kSignals[i], &action, &saved_[i]);
  }
  ~CrashCaptureStandIn() {
    for (std::size_t i = 0; i < std::size(kSignals); ++i) ::sigaction(kSignals[i], &saved_[i], nullptr);
  }
  // A copy would restore the saved actions a second time, possibly over handlers installed in
  // between.
  CrashCaptureStandIn(const CrashCaptureStandIn&) = delete;
  CrashCaptureStandIn& operator=(const CrashCaptureStandIn&) = delete;

 private:
  static constexpr int kSignals[] = {SIGSEGV, SIGABRT, SIGBUS};
  struct sigaction saved_[std::size(kSignals)] {};
};

// Renders apart from the host: in a program of their own, so that neither
// the host's signal handlers nor the locks its threads hold reach them.
class OfxRenderApart : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* name : {"Faulter", "Locker"}) plugins_.add_plugin(name, name);
    wexoofx::scan_plugins();
  }

  const wexoofx::FoundPlugin& plugin(const std::string& name) {
    // The lock covers the lookup only and is released on return, so the render that follows runs
    // without it.
    std::lock_guard lock(wexoofx::registry_mutex);
    const wexoofx::FoundPlugin* found = wexoofx::find_plugin("org.korvi.test." + name);
    EXPECT_NE(found, nullptr) << name;
    return *found;
  }

  static std::vector<float> picture() {
    std::vector<float> p(3 * 2 * 4);
    for (size_t i = 0; i < p.size(); ++i) p[i] = i % 4 == 3 ? 1.0f : static_cast<float>(i % 5) / 4.0f;
    return p;
  }

  OfxBundleFolder plugins_;
  korvi::testing::TempDir temp_;
};

}  // namespace

TEST_F(OfxRenderApart, a_crash_in_render_is_the_renders_failure_and_leaves_no_crash_record) {
  const std::filesystem::path record = temp_.path() / "pending_crash.txt";
  const std::vector<float> source = picture();
  std::vector<float> pixels = source;
  std::string error;
  {
    // The handlers are in place before the render starts, so a crash that reached them would
    // create the record file checked for below. The block ends before the checks and gives the
    // test runner its own handlers back.
    CrashCaptureStandIn capture(record);
    error = wexoofx::render_plugin(plugin("Faulter"), pixels.data(), 3, 2, false, {{"crash", {1}}}, std::nullopt);
  }
  // The text in the brackets is not compared: only the start of the sentence and its ending are
  // fixed here.
  EXPECT_EQ(error.rfind("The plug-in \u201CTest Effect\u201D crashed while it rendered (", 0), 0u) << error;
  EXPECT_NE(error.find("); the picture is unchanged."), std::string::npos) << error;
  EXPECT_EQ(pixels, source);
  EXPECT_FALSE(std::filesystem::exists(record));
  // The plug-in is no worse for it.
  EXPECT_EQ(wexoofx::render_plugin(plugin("Faulter"), pixels.data(), 3, 2, false, {{"crash", {0}}}, std::nullopt), "");
  // The failed render left pixels equal to the source, so this second render starts from the same
  // values and must invert them.
  EXPECT_FLOAT_EQ(pixels[1], 1.0f - source[1]);
}

TEST_F(OfxRenderApart, a_lock_the_plugins_own_thread_holds_does_not_stall_the_render) {
  const std::vector<float> source = picture();
  std::vector<float> pixels = source;
  EXPECT_EQ(wexoofx::render_plugin(plugin("Locker"), pixels.data(), 3, 2, false, {}, std::nullopt), "");
  std::vector<float> inverted = source;
  for (size_t i = 0; i < inverted.size(); ++i)
    if (i % 4 != 3) inverted[i] = 1.0f - source[i];
  // Exact comparison works because the colours are quarters, for which 1 - x has no rounding
  // error.
  EXPECT_EQ(pixels, inverted);
}

TEST(OfxJoinTexts, joins_the_first_entries_and_counts_the_rest) {
  EXPECT_EQ(wexoofx::join_texts({}, 3), "");
  EXPECT_EQ(wexoofx::join_texts({"a", "b"}, 3), "a; b");
  // Two of the four entries fit the limit, and the suffix counts the two left out.
  EXPECT_EQ(wexoofx::join_texts({"a", "b", "c", "d"}, 2), "a; b … (+2)");
}

// Shuffler has its Source only in General; Picker declares every General
// input optional (a mask among them) and cannot be made in Filter.
TEST(OfxScanChoices, the_greatest_version_wins_byte_only_plugins_are_refused_and_the_runnable_context_is_chosen) {
  OfxBundleFolder plugins;
  // Three bundles register the same identifier. The scan has to leave a single entry for it, with
  // the version 4.5, and the newer build is added neither first nor last.
  plugins.add_plugin("InverterOld", "A1");
  plugins.add_plugin("InverterNew", "B4");
  plugins.add_plugin("Inverter", "C2");
  plugins.add_plugin("Bytes", "Bytes");
  plugins.add_plugin("Shuffler", "Shuffler");
  plugins.add_plugin("Picker", "Picker");
  wexoofx::scan_plugins();
  // The mutex is held for all that follows, because the loops and the pointers from find_plugin
  // refer directly to the registry.
  std::lock_guard lock(wexoofx::registry_mutex);
  int inverters = 0;
  for (const auto& found : wexoofx::found_plugins) inverters += found.identifier == "org.korvi.test.Inverter";
  EXPECT_EQ(inverters, 1);
  ASSERT_NE(wexoofx::find_plugin("org.korvi.test.Inverter"), nullptr);
  EXPECT_EQ(wexoofx::find_plugin("org.korvi.test.Inverter")->version, "4.5");
  EXPECT_EQ(wexoofx::find_plugin("org.korvi.test.Bytes"), nullptr);
  bool refused = false;
  for (const auto& failure : wexoofx::scan_failures)
    refused |= failure.name == "org.korvi.test.Bytes" &&
               failure.reason == "supports only OfxBitDepthByte images; this host renders in 32-bit float";
  EXPECT_TRUE(refused);
  struct Case {
    const char* plugin;
    std::map<std::string, int> connected;
  };
  const std::vector<Case> cases = {
      {"Shuffler", {{"Source", 1}, {"Output", 1}}},
      {"Picker", {{"A", 1}, {"B", 1}, {"Mask", 0}, {"Output", 1}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.plugin);
    const wexoofx::FoundPlugin* found = wexoofx::find_plugin(std::string("org.korvi.test.") + c.plugin);
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->context, "OfxImageEffectContextGeneral");
    {
      // The instance is made under instance_mutex. It is declared after the lock and so destroyed
      // before the lock is released, and the block ends before render_plugin is called.
      std::lock_guard instance_lock(wexoofx::instance_mutex);
      const std::unique_ptr<wexoofx::Effect> instance = wexoofx::make_instance(*found, 1, 1, std::nullopt);
      std::map<std::string, int> connected;
      for (const auto& [name, clip] : instance->clips)
        connected[name] = clip->props.ints[std::string("OfxImageClipPropConnected")].at(0);
      EXPECT_EQ(connected, c.connected);
    }
    std::vector<float> pixels = {0.25f, 0.5f, 0.75f, 1.0f};
    EXPECT_EQ(wexoofx::render_plugin(*found, pixels.data(), 1, 1, false, {}, std::nullopt), "");
    // The middle colour of 0.5 is its own inverse and would prove nothing, so only the first and
    // third are checked.
    EXPECT_FLOAT_EQ(pixels[0], 0.75f);
    EXPECT_FLOAT_EQ(pixels[2], 0.25f);
  }
}

// Plug-ins that need more than one Source into one Output: a second input
// that only the General context declares (the plug-in reaches for it in
// Filter too, and crashes there), and a region of definition smaller than the
// picture, which is what the render keeps.
TEST(OfxRenderShapes, general_feeds_the_needed_inputs_and_the_region_of_definition_bounds_the_output) {
  OfxBundleFolder plugins;
  plugins.add_plugin("Mixer", "Mixer");
  plugins.add_plugin("Cropper", "Cropper");
  wexoofx::scan_plugins();
  struct Case {
    const char* plugin;
    nlohmann::json params;
    wexoofx::PixelRect defined;
    std::string error;
  };
  // On the 6 × 5 picture an inset of n leaves the region from n,n to 6-n,5-n. An inset of 2 gives
  // 2,2 to 4,3, a strip of two pixels; at 3 the left and right edges meet, nothing is left and the
  // render must fail.
  const std::vector<Case> cases = {
      {"Mixer", nlohmann::json::object(), {0, 0, 6, 5}, ""},
      {"Cropper", nlohmann::json::object(), {1, 1, 5, 4}, ""},
      {"Cropper", {{"inset", {2}}}, {2, 2, 4, 3}, ""},
      {"Cropper", {{"inset", {3}}}, {0, 0, 6, 5}, "The plug-in defines no pixels inside the picture."},
  };
  std::lock_guard lock(wexoofx::registry_mutex);
  const wexoofx::FoundPlugin* mixer = wexoofx::find_plugin("org.korvi.test.Mixer");
  ASSERT_NE(mixer, nullptr);
  EXPECT_EQ(mixer->context, "OfxImageEffectContextGeneral");
  EXPECT_EQ(mixer->descriptor->clips.count(std::string_view("B")), 1u);
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.plugin) + " " + c.params.dump());
    const wexoofx::FoundPlugin* found = wexoofx::find_plugin(std::string("org.korvi.test.") + c.plugin);
    ASSERT_NE(found, nullptr);
    std::vector<float> source(6 * 5 * 4);
    for (std::size_t i = 0; i < source.size(); ++i) source[i] = i % 4 == 3 ? 1.0f : static_cast<float>(i % 9) / 8.0f;
    std::vector<float> pixels = source;
    wexoofx::PixelRect defined;
    std::string error;
    wexoofx::render_mixed(error, *found, pixels.data(), 6, 5, false, c.params, std::nullopt, &defined);
    EXPECT_EQ(error, c.error);
    // After a failure the buffer must still hold the source, and the region given in the case is
    // not compared.
    if (!c.error.empty()) {
      EXPECT_EQ(pixels, source);
      continue;
    }
    EXPECT_EQ(defined, c.defined);
    for (int y = 0; y < 5; ++y)
      for (int x = 0; x < 6; ++x)
        for (int k = 0; k < 4; ++k) {
          const std::size_t i = (static_cast<std::size_t>(y) * 6 + x) * 4 + k;
          // The right and bottom edges are exclusive: 1,1 to 5,4 keeps 4 × 3 = 12 of the 30
          // pixels. All others must be zero in every channel, alpha included.
          const bool inside = x >= c.defined.x1 && x < c.defined.x2 && y >= c.defined.y1 && y < c.defined.y2;
          const float expected = !inside ? 0.0f : k == 3 ? source[i] : 1.0f - source[i];
          ASSERT_FLOAT_EQ(pixels[i], expected) << x << "," << y << "," << k;
        }
  }
}

// Opt-in: KORVI_OFX_REAL_PLUGINS names folders of real bundles; every plug-in
// they register renders a small picture or refuses with a sentence, and the
// sanitizers see the process end after the plug-ins were unloaded.
TEST(OfxRealPlugins, every_registered_plugin_renders_or_refuses_with_a_sentence) {
  const char* real = std::getenv("KORVI_OFX_REAL_PLUGINS");
  if (!real || !*real) GTEST_SKIP() << "KORVI_OFX_REAL_PLUGINS names no folder of real OpenFX bundles";
  OfxBundleFolder plugins;
  // Set after the fixture has been made and before the scan, so that the scan looks in the given
  // folders.
  setenv("OFX_PLUGIN_PATH", real, 1);
  wexoofx::scan_plugins();
  std::lock_guard lock(wexoofx::registry_mutex);
  for (const auto& found : wexoofx::found_plugins) {
    std::vector<float> pixels(64 * 48 * 4);
    // A row has 256 floats and the pattern repeats after 251, so it shifts by five from one row to
    // the next and the rows differ.
    for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = i % 4 == 3 ? 1.0f : static_cast<float>(i % 251) / 251.0f;
    const std::string error = wexoofx::render_plugin(found, pixels.data(), 64, 48, false, {}, std::nullopt);
    if (!error.empty()) {
      // The wording of a refusal is up to the plug-in and the host, so only its length is checked:
      // more than ten characters rule out a bare code.
      EXPECT_GT(error.size(), 10u) << found.identifier;
    }
    std::cout << found.identifier << " v" << found.version << ": " << (error.empty() ? "rendered" : error) << "\n";
  }
}
