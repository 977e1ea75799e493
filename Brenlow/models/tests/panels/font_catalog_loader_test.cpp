// A window's font catalogue: the quick names, the axes that follow, and
// which of two loads publishes.

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "Brenlow/models/window-state/SVGInfoPanelVM.h"
#include "Brenlow/models/window-state/WexoFontCatalogLoader.h"
#include "SkiaBridge/vector-facade/font_families.h"
#include "platform/main_queue.h"

namespace brenlow {
namespace {

using namespace std::chrono_literals;

std::vector<std::string> names_of(const SVGFontCollection& c) {
  std::vector<std::string> out;
  for (const SVGFont& f : c.fonts) out.push_back(f.font_name);
  return out;
}

// Gives Var one weight axis and other families an empty map, so a test can tell a font whose axes
// were filled in from one that has none.
SVGFontCollection::Axes weight_axis(const std::string& family) {
  if (family != "Var") return {};
  return {{"wght", SVGFontAxis{"Weight", {100, 900}, 400, 1}}};
}

// The lister returns b, Var, B, a, Var. The duplicate Var collapses and the order is by byte
// value, so capitals come before small letters: B, Var, a, b.
TEST(FontCatalogLoader, publishes_names_at_once_then_the_same_families_with_axes) {
  auto panel = std::make_shared<SVGInfoPanelVM>();
  int publications = 0;
  panel->add_observer([&] { ++publications; });
  WexoFontCatalogLoader loader(panel, [] { return std::vector<std::string>{"b", "Var", "B", "a", "Var"}; },
                               weight_axis);
  loader.load_fonts();
  const std::vector<std::string> sorted = {"B", "Var", "a", "b"};
  // The main queue has not run yet, so this first publication comes from within load_fonts itself,
  // with names and ids but no axes.
  EXPECT_EQ(publications, 1);
  EXPECT_EQ(names_of(panel->svg_font_collection()), sorted);
  for (const SVGFont& f : panel->svg_font_collection().fonts) {
    EXPECT_TRUE(f.axes.empty());
    EXPECT_FALSE(f.id.empty());
  }
  // The second publication needs the main queue to run. The names must come out unchanged, so a
  // picker already showing them keeps its rows.
  ASSERT_TRUE(platform::run_main_queue_until([&] { return publications == 2; }, 5s));
  const SVGFontCollection& full = panel->svg_font_collection();
  EXPECT_EQ(names_of(full), sorted);
  // Index 1 is Var in the sorted list; 0 and 2 are B and a, which have no axes.
  EXPECT_EQ(full.fonts[1].axes, weight_axis("Var"));
  EXPECT_TRUE(full.fonts[0].axes.empty());
  EXPECT_NE(full.fonts[0].id, full.fonts[2].id);
}

TEST(FontCatalogLoader, a_closed_window_gets_nothing_later) {
  std::atomic<bool> release{false};
  std::atomic<int> read{0};
  auto panel = std::make_shared<SVGInfoPanelVM>();
  // The axis reader blocks until release is set, yet load_fonts returns before that, so the
  // reading has to happen on another thread. That holds the load open while the window is closed.
  WexoFontCatalogLoader loader(panel, [] { return std::vector<std::string>{"Var"}; },
                               [&](const std::string& family) {
                                 while (!release) std::this_thread::sleep_for(1ms);
                                 ++read;
                                 return weight_axis(family);
                               });
  loader.load_fonts();
  // The weak pointer watches the panel without holding it. After the reset, a strong reference
  // kept by the loader or by its pending work would keep the panel alive.
  std::weak_ptr<SVGInfoPanelVM> watch = panel;
  panel.reset();
  release = true;
  ASSERT_TRUE(platform::run_main_queue_until([&] { return read == 1; }, 5s));
  // The read counter rises before the reader returns, so the queue runs a little longer to let
  // whatever follows the read arrive.
  platform::run_main_queue_for(50ms);
  EXPECT_TRUE(watch.expired());
}

TEST(FontCatalogLoader, of_two_overlapping_loads_the_later_started_publishes) {
  std::atomic<bool> release{false};
  auto panel = std::make_shared<SVGInfoPanelVM>();
  std::vector<std::vector<std::string>> lists = {{"Old"}, {"New"}};
  std::size_t call = 0;
  // The call counter hands Old to the first load and New to the second; there is no third list to
  // give.
  WexoFontCatalogLoader loader(panel, [&] { return lists[call++]; },
                               [&](const std::string&) {
                                 while (!release) std::this_thread::sleep_for(1ms);
                                 return SVGFontCollection::Axes{};
                               });
  loader.load_fonts();
  loader.load_fonts();
  EXPECT_EQ(names_of(panel->svg_font_collection()), std::vector<std::string>{"New"});
  std::vector<std::vector<std::string>> published;
  // Added after both quick publications, so it records just those that bring axes. The entries
  // stay empty because their number is what counts.
  panel->add_observer([&] { published.push_back({}); });
  release = true;
  platform::run_main_queue_until([&] { return !published.empty(); }, 5s);
  // The wait above ends at the first publication. This extra time lets the older load show itself
  // if it were going to publish too.
  platform::run_main_queue_for(100ms);
  EXPECT_EQ(published.size(), 1u);
  EXPECT_EQ(names_of(panel->svg_font_collection()), std::vector<std::string>{"New"});
}

TEST(FontCatalogLoader, installed_families_with_their_axes) {
  auto panel = std::make_shared<SVGInfoPanelVM>();
  int publications = 0;
  panel->add_observer([&] { ++publications; });
  WexoFontCatalogLoader loader(panel);
  loader.load_fonts();
  const std::vector<std::string> installed = skiabridge::installed_font_families();
  EXPECT_EQ(names_of(panel->svg_font_collection()), installed);
  // The axes of the really installed families are read here, hence the much longer limit than in
  // the tests above.
  ASSERT_TRUE(platform::run_main_queue_until([&] { return publications == 2; }, 60s));
  EXPECT_EQ(names_of(panel->svg_font_collection()), installed);
  if (std::find(installed.begin(), installed.end(), "Inter") == installed.end()) GTEST_SKIP() << "Inter is absent";
  for (const SVGFont& f : panel->svg_font_collection().fonts) {
    if (f.font_name == "Inter") EXPECT_TRUE(f.axes.count("wght"));
    if (f.font_name == "DejaVu Sans") EXPECT_TRUE(f.axes.empty());
  }
}

}  // namespace
}  // namespace brenlow
