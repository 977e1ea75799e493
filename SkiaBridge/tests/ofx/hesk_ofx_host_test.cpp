// The camera-raw developer's OpenFX entry: plug-in operations answer that
// OpenFX is off and leave pixels alone; the verdicts persist in the user
// defaults and the trace lines land in the host's one trace file.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <vector>

#include "SkiaBridge/wexoofx/hesk_ofx_host.h"
#include "SkiaBridge/wexoofx/trace.h"
#include "platform/user_defaults.h"

namespace {

using wexoofx::HeskOFXHost;

// Opens the file afresh on each call, so the text holds what has been written up to then. A file
// that can't be opened gives an empty string.
std::string host_trace() {
  std::ifstream in(std::filesystem::path(HeskOFXHost::traceLogDirectory()) / "host.log");
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// The search resumes one character after each hit, so overlapping matches count too: "aa" is found
// twice in "aaa".
std::size_t count_of(const std::string& text, const std::string& what) {
  std::size_t n = 0;
  for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

TEST(HeskOFXHost, every_plugin_operation_answers_disabled_and_leaves_the_pixels) {
  // Six RGBA pixels, 3 wide and 2 high, at four floats each.
  std::vector<float> rgba(4 * 3 * 2, 0.25f);
  const std::vector<float> before = rgba;
  EXPECT_EQ(HeskOFXHost::renderPlugin("org.example.blur", rgba.data(), 3, 2), "OFX disabled in this build");
  // An empty name, a null buffer and a negative width get the same answer, so these arguments need
  // not be valid.
  EXPECT_EQ(HeskOFXHost::renderPlugin("", nullptr, -1, 0, {{"radius", 3}}), "OFX disabled in this build");
  EXPECT_EQ(rgba, before);
  // The braces run all five calls before the first comparison.
  for (const std::string& answer :
       {HeskOFXHost::pressButton("b", "p"), HeskOFXHost::beginLiveInstanceForPlugin("p", nullptr),
        HeskOFXHost::syncLiveInstanceForPlugin("p", nullptr), HeskOFXHost::setParam("x", 1, "p"),
        HeskOFXHost::scanAndDescribe()})
    EXPECT_EQ(answer, "OFX disabled in this build");
  EXPECT_TRUE(HeskOFXHost::discoveredIdentifiers().empty());
  EXPECT_TRUE(HeskOFXHost::renderablePlugins().empty());
  EXPECT_TRUE(HeskOFXHost::hiddenPlugins().empty());
  EXPECT_FALSE(HeskOFXHost::hasLiveInstanceForPlugin("p"));
}

TEST(HeskOFXHost, verdicts_persist_and_trace_lines_share_the_host_file) {
  platform::UserDefaults& defaults = platform::UserDefaults::shared();
  // The defaults are shared, so verdicts left from before must go first, or the contains() check
  // further down could fail.
  HeskOFXHost::forgetUnusableVerdicts();
  HeskOFXHost::setTraceEnabled(true);
  // The second switch-on is deliberate: the log must then show two "trace ON" lines under a single
  // header.
  HeskOFXHost::setTraceEnabled(true);
  EXPECT_TRUE(HeskOFXHost::traceEnabled());

  HeskOFXHost::markPluginUnusable("", "crashed");
  // An empty identifier is not recorded, and the key itself stays absent rather than holding an
  // empty object.
  EXPECT_FALSE(defaults.contains("HeskOFXUnusablePlugins"));
  HeskOFXHost::markPluginUnusable("org.example.a", "");
  HeskOFXHost::markPluginUnusable("org.example.b", "crashed in render");
  const nlohmann::json verdicts = defaults.get_json("HeskOFXUnusablePlugins");
  // An empty reason is stored as "unusable", while a given one is kept word for word. Both entries
  // carry the stamp "*" and an empty label.
  const nlohmann::json expected = {
      {"org.example.a", {{"stamp", "*"}, {"reason", "unusable"}, {"label", ""}}},
      {"org.example.b", {{"stamp", "*"}, {"reason", "crashed in render"}, {"label", ""}}},
  };
  EXPECT_EQ(verdicts, expected);
  HeskOFXHost::setHidesUnusablePlugins(true);
  EXPECT_TRUE(HeskOFXHost::hidesUnusablePlugins());
  HeskOFXHost::forgetUnusableVerdicts();
  // Forgetting removes the whole key, not just its entries.
  EXPECT_FALSE(defaults.contains("HeskOFXUnusablePlugins"));

  // Read while tracing is still on and after the forget, so that the lines of all the calls above
  // are in the text.
  const std::string text = host_trace();
  EXPECT_EQ(count_of(text, "# OFX trace"), 1u) << text;
  EXPECT_EQ(count_of(text, "trace ON (+setTraceEnabled:) — log folder " + HeskOFXHost::traceLogDirectory()), 2u)
      << text;
  EXPECT_NE(text.find("hide-unusable — 'org.example.a' condemned by the app: unusable (never re-tried)"),
            std::string::npos);
  EXPECT_NE(text.find("hide-unusable ON (host feature version 2)"), std::string::npos);
  EXPECT_NE(text.find("hide-unusable — every cached verdict forgotten; the next scan tries every plug-in again"),
            std::string::npos);

  // Switched off, nothing more is written.
  HeskOFXHost::setTraceEnabled(false);
  // This identifier is used nowhere else, so finding it in the log could only come from this call.
  HeskOFXHost::markPluginUnusable("org.example.c", "late");
  EXPECT_EQ(host_trace().find("org.example.c"), std::string::npos);
  // Puts the shared settings back so that later tests don't inherit the hiding or a verdict.
  HeskOFXHost::setHidesUnusablePlugins(false);
  HeskOFXHost::forgetUnusableVerdicts();
  // The trace folder is the log folder's "ofx".
  EXPECT_EQ(std::filesystem::path(HeskOFXHost::traceLogDirectory()).filename(), "ofx");
}

}  // namespace
