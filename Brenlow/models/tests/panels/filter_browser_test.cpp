/*
 * Exercises the filter browser's model and its thumbnails. Searches, favourites and recents all
 * end up as one flat list of rows, which the list tests change through the model or the stored
 * defaults and then read back. The preview and document tests hand the model a Binding whose
 * callbacks count or record calls, and let time pass on the main queue or on a clock moved by
 * hand. The thumbnail tests render a generated picture, first directly and then through the
 * queueing cache. User defaults and the main queue outlive a single test, so the tests that touch
 * them begin with BrowserFixture.
 */
#include <gtest/gtest.h>

#include <fstream>

#include <nlohmann/json.hpp>

#include "Brenlow/models/palettes/WexoFilterBrowserVM.h"
#include "Brenlow/models/palettes/filter_browser_thumbnails.h"
#include "platform/atomic_file.h"
#include "platform/main_queue.h"
#include "platform/timer.h"
#include "platform/user_defaults.h"
#include "raster-engine/filters/filter_catalog.h"
#include "testing/programs.h"
#include "testing/temp_dir.h"

namespace brenlow {

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// Declare it before the model, so that the stored keys are gone when the model is built and are
// removed again after the model is destroyed.
struct BrowserFixture {
  BrowserFixture() {
    platform::mark_main_thread();
    // Work left on the queue by an earlier test would otherwise run inside this one.
    platform::drain_main_queue();
    clear();
  }
  ~BrowserFixture() { clear(); }
  static void clear() {
    for (const char* key : {WexoFilterBrowserVM::kFavouritesKey, WexoFilterBrowserVM::kRecentsKey,
                            WexoFilterBrowserVM::kPreviewKey})
      platform::UserDefaults::shared().remove(key);
  }
};

std::vector<std::string> ids_of(const std::vector<WexoFilterBrowserItem>& rows) {
  std::vector<std::string> out;
  for (const auto& r : rows) out.push_back(r.filterId);
  return out;
}

// The pointer leads into the model's own rows, so fetch it again after anything that rebuilds
// them, such as a new search. It is null when the filter is not listed.
const WexoFilterBrowserItem* row_of(const WexoFilterBrowserVM& vm, const std::string& id) {
  for (const auto& r : vm.items())
    if (r.filterId == id) return &r;
  return nullptr;
}

// A 128 x 96 picture with edges, gradients and a transparent corner.
std::vector<std::uint8_t> test_picture(int w, int h, bool transparent_corner) {
  std::vector<std::uint8_t> rgba(std::size_t(w) * h * 4);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      std::uint8_t* p = &rgba[(std::size_t(y) * w + x) * 4];
      // At a width of 128 the red ramp climbs from 0 to 254 without wrapping.
      p[0] = static_cast<std::uint8_t>((x * 2) & 255);
      // Green is a checkerboard of 16-pixel cells, which gives hard edges around flat areas: x =
      // 20, y = 5 gives (1 + 0) % 2 = 1, so 220.
      p[1] = ((x / 16 + y / 16) % 2) ? 220 : 30;
      p[2] = static_cast<std::uint8_t>(y * 2);
      // Only alpha is cleared in the corner; the colour beneath stays, so a blur has something to
      // spread there.
      p[3] = transparent_corner && x < 16 && y < 16 ? 0 : 255;
    }
  return rgba;
}

}  // namespace

TEST(FilterBrowser, the_search_matches_titles_ids_groups_and_other_names_and_highlights_the_longest_word) {
  BrowserFixture f;
  WexoFilterBrowserVM vm;
  EXPECT_EQ(WexoFilterBrowserVM::tokens("  Gaussian   blur "), (std::vector<std::string>{"gaussian", "blur"}));
  struct Case {
    const char* query;
    const char* expect_id;
    // The highlighted span in the row's title; npos with length 0 means that the match came from
    // somewhere other than the title.
    std::size_t location, length;
  };
  // Word order does not matter: "blur gaussian" finds Gaussian Blur and marks its longest word, 8
  // characters from position 0. "usm" and "CLAHE" match through other names, so there is nothing
  // in the title to mark.
  for (const Case& c : std::vector<Case>{{"blur gaussian", "gaussian_blur", 0, 8},
                                         {"motion blur", "motion_blur", 0, 6},
                                         {"usm", "unsharp_mask", std::string::npos, 0},
                                         {"CLAHE", "local_contrast", std::string::npos, 0}}) {
    SCOPED_TRACE(c.query);
    vm.setSearch(c.query);
    const WexoFilterBrowserItem* row = row_of(vm, c.expect_id);
    ASSERT_TRUE(row);
    EXPECT_EQ(row->matchLocation, c.location);
    EXPECT_EQ(row->matchLength, c.length);
    // Reads as an implication: if the found row is the first in the list, it must carry a section
    // title.
    EXPECT_TRUE(row->sectionTitle || vm.items().front().filterId != c.expect_id);
  }
  vm.setSearch("usm");
  // When another name made the match, the subtitle ends with that name, so the user can see why
  // the row is listed.
  EXPECT_TRUE(row_of(vm, "unsharp_mask")->subtitle.ends_with(" · USM"));
  vm.setSearch("zzzz nothing");
  EXPECT_TRUE(vm.items().empty());
  // An empty result must also clear the selection, or it would name a row that is no longer shown.
  EXPECT_EQ(vm.selection(), "");
  vm.setSearch("");
  EXPECT_EQ(vm.items().size(), photodoc::filters::effect_catalog().size());
}

TEST(FilterBrowser, favourites_and_recents_have_their_own_sections_and_limits) {
  BrowserFixture f;
  WexoFilterBrowserVM vm;
  EXPECT_TRUE(vm.toggleFavourite("emboss"));
  EXPECT_TRUE(vm.toggleFavourite("gaussian_blur"));
  // Ten runs with median repeated. After the ninth the list is median, minimum, maximum,
  // high_pass, dither, offset, emboss, mosaic; solarize then goes in front and pushes mosaic out.
  const std::vector<std::string> run = {"median",   "mosaic",  "emboss",  "offset", "dither",
                                        "high_pass", "maximum", "minimum", "median", "solarize"};
  for (const std::string& id : run) {
    // Writes the list straight to the defaults: take out the old entry, insert at the front, then
    // cut to 8. Removing first keeps a repeated filter from using two places.
    std::vector<std::string> list = WexoFilterBrowserVM::loadRecents();
    list.erase(std::remove(list.begin(), list.end(), id), list.end());
    list.insert(list.begin(), id);
    if (list.size() > 8) list.resize(8);
    platform::UserDefaults::shared().set(WexoFilterBrowserVM::kRecentsKey, list);
  }
  // Solarize is already at the front, so noting it again must leave the order as it is.
  WexoFilterBrowserVM::noteRecent("solarize");
  EXPECT_EQ(WexoFilterBrowserVM::loadRecents(),
            (std::vector<std::string>{"solarize", "median", "minimum", "maximum", "high_pass", "dither", "offset", "emboss"}));
  // The recents were stored behind the model's back, so its rows have to be rebuilt by hand.
  vm.buildItems();
  // Two favourites plus eight recents, less emboss which is in both, make 9.
  ASSERT_GE(vm.items().size(), 9u);
  EXPECT_EQ(vm.items()[0].sectionTitle, "Favourites");
  EXPECT_EQ(ids_of(vm.items()).at(0), "emboss");
  EXPECT_EQ(ids_of(vm.items()).at(1), "gaussian_blur");
  EXPECT_EQ(vm.items()[2].sectionTitle, "Recent");
  // The favourite emboss is not repeated among the recents, nor anywhere.
  const std::vector<std::string> listed = ids_of(vm.items());
  EXPECT_EQ(std::count(listed.begin(), listed.end(), std::string("emboss")), 1);
  EXPECT_EQ(std::count(listed.begin(), listed.end(), std::string("median")), 1);
  // Sections move rows and do not copy them, so the total equals the catalogue's size.
  EXPECT_EQ(vm.items().size(), photodoc::filters::effect_catalog().size());
  // With a query there is no Recent section and recents sit in their group.
  vm.setSearch("median");
  ASSERT_TRUE(row_of(vm, "median"));
  EXPECT_NE(row_of(vm, "median")->sectionTitle, "Recent");
  // The toggle returns the new state: false here because emboss was a favourite and is now
  // removed.
  EXPECT_FALSE(vm.toggleFavourite("emboss"));
  EXPECT_EQ(WexoFilterBrowserVM::loadFavourites(), std::vector<std::string>{"gaussian_blur"});
  // Damaged values read as their defaults.
  platform::UserDefaults::shared().set(WexoFilterBrowserVM::kFavouritesKey, nlohmann::json{"a", 1});
  platform::UserDefaults::shared().set(WexoFilterBrowserVM::kPreviewKey, "no");
  EXPECT_TRUE(WexoFilterBrowserVM::loadFavourites().empty());
  EXPECT_TRUE(WexoFilterBrowserVM::loadPreviewEnabled());
}

// A preview waits until the selection rests, while a run acts at once and ends any preview.
TEST(FilterBrowser, the_preview_follows_the_selection_at_rest_and_runs_end_it) {
  BrowserFixture f;
  WexoFilterBrowserVM vm;
  std::vector<std::string> previews, runs;
  int ended = 0;
  WexoFilterBrowserVM::Binding binding;
  binding.preview = [&](const std::string& id) {
    previews.push_back(id);
    return true;
  };
  binding.end_preview = [&] { ++ended; };
  binding.run = [&](const std::string& id) { runs.push_back(id); };
  binding.can_apply = [] { return true; };
  binding.palette_visible = [] { return true; };
  int token = 0;
  vm.bind(&token, binding);
  // Four selections with no queue time between them: each replaces the one before, so only
  // gaussian_blur is previewed.
  for (const char* id : {"median", "mosaic", "emboss", "gaussian_blur"}) vm.select(id);
  platform::run_main_queue_for(400ms);
  EXPECT_EQ(previews, std::vector<std::string>{"gaussian_blur"});
  vm.setPreviewEnabled(false);
  EXPECT_GE(ended, 1);
  vm.select("median");
  // Waiting shows that no delayed preview arrives while previews are off; checking at once would
  // prove nothing.
  platform::run_main_queue_for(300ms);
  EXPECT_EQ(previews.size(), 1u);
  const int before = ended;
  vm.run("median");
  EXPECT_EQ(runs, std::vector<std::string>{"median"});
  // Running ends the preview even though previews are switched off at this point.
  EXPECT_GT(ended, before);
  vm.run("no_such_filter");
  EXPECT_EQ(runs.size(), 1u);
  vm.setPreviewEnabled(true);
  // The callbacks hold references to locals declared after vm, which are destroyed before it.
  // Unbinding here lets go of them while they still exist.
  vm.bind(nullptr, {});
}

TEST(FilterBrowser, document_changes_bind_an_unbound_model_and_refresh_the_bound_visible_window_once_per_burst) {
  BrowserFixture f;
  // Timers move only through advance(), so the checks at 15 ms and 16 ms do not depend on the
  // machine's speed.
  platform::ManualTimerClock clock;
  WexoFilterBrowserVM vm;
  int loads_a = 0, loads_b = 0, ended = 0;
  bool a_alive = true, visible = true;
  auto binding = [&](int* loads, bool* alive) {
    WexoFilterBrowserVM::Binding b;
    // Without a pointer the alive callback stays unset, so both kinds of binding get used.
    if (alive) b.alive = [alive] { return *alive; };
    b.load_source = [loads]() -> std::optional<std::pair<WexoFilterThumbnailSource, std::string>> {
      ++*loads;
      return std::nullopt;
    };
    b.end_preview = [&ended] { ++ended; };
    b.palette_visible = [&visible] { return visible; };
    return b;
  };
  int a = 0, b = 0;
  // The first call binds the unbound model at once; the reload of its source waits for the timer.
  for (int k = 0; k < 5; ++k) vm.documentDidChange(&a, binding(&loads_a, &a_alive));
  EXPECT_EQ(vm.boundToken(), &a);
  clock.advance(15ms);
  EXPECT_EQ(loads_a, 0);
  clock.advance(1ms);
  EXPECT_EQ(loads_a, 1) << "a burst of changes reloads once";
  // The callback counts the load and returns no source, which the model reports as a missing pixel
  // layer.
  EXPECT_EQ(vm.statusText(), "No pixel layer");

  vm.documentDidChange(&b, binding(&loads_b, nullptr));
  clock.advance(20ms);
  EXPECT_EQ(vm.boundToken(), &a) << "another window's change leaves the binding";
  // The sum stays at 1, so the change in the other window reloaded neither source.
  EXPECT_EQ(loads_a + loads_b, 1);

  visible = false;
  vm.documentDidChange(&a, binding(&loads_a, &a_alive));
  clock.advance(20ms);
  EXPECT_EQ(loads_a, 1) << "a hidden palette loads nothing";

  // The bound window closed: the next change anywhere binds its window.
  visible = true;
  a_alive = false;
  const int before = ended;
  // The model finds the old binding dead, ends its preview and takes the new window immediately.
  // Only the load waits for the clock.
  vm.documentDidChange(&b, binding(&loads_b, nullptr));
  EXPECT_EQ(vm.boundToken(), &b);
  EXPECT_GT(ended, before);
  clock.advance(20ms);
  EXPECT_EQ(loads_b, 1);
  vm.bind(nullptr, {});
}

// The checks that need no outside program come first, so they still run where ImageMagick is
// missing.
TEST(FilterBrowser, thumbnails_keep_transparency_invert_edge_filters_and_match_a_gaussian_blur_from_outside) {
  const int w = 128, h = 96;
  const std::vector<std::uint8_t> picture = test_picture(w, h, true);
  std::vector<std::uint8_t> out;
  ASSERT_TRUE(render_filter_thumbnail("gaussian_blur", picture, w, h, &out));
  // The transparent corner must stay exactly 0 right up to its edge, although a blur would
  // normally bleed alpha in from its neighbours.
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x) EXPECT_EQ(out[(std::size_t(y) * w + x) * 4 + 3], 0);
  EXPECT_EQ(out[(std::size_t(50) * w + 50) * 4 + 3], 255);
  // Edge finding is shown inverted: a flat area reads near white.
  ASSERT_TRUE(render_filter_thumbnail("find_edges", test_picture(w, h, false), w, h, &out));
  // Point (8, 8) lies in the middle of a 16-pixel cell where green is constant, and the offset 1
  // picks green.
  EXPECT_GE(out[(std::size_t(8) * w + 8) * 4 + 1], 200);
  std::vector<std::uint8_t> unused;
  EXPECT_FALSE(render_filter_thumbnail("no_such_filter", picture, w, h, &unused));

  // The skip returns from the test here; results already recorded above still count.
  if (!korvi::testing::program_on_path("convert")) GTEST_SKIP() << "ImageMagick missing";
  korvi::testing::TempDir dir;
  const std::vector<std::uint8_t> opaque = test_picture(w, h, false);
  std::string ppm = "P6\n" + std::to_string(w) + " " + std::to_string(h) + "\n255\n";
  // PPM has no alpha, so three of every four bytes are written. This is why the comparison uses
  // the opaque picture.
  for (std::size_t k = 0; k < opaque.size(); k += 4) ppm.append(reinterpret_cast<const char*>(&opaque[k]), 3);
  std::ofstream(dir / "in.ppm", std::ios::binary) << ppm;
  std::string error;
  ASSERT_TRUE(korvi::testing::run_program({"convert", (dir / "in.ppm").string(), "-gaussian-blur", "0x1", "-depth", "8",
                                           (dir / "out.ppm").string()},
                                          {}, &error))
      << error;
  std::string theirs;
  ASSERT_TRUE(platform::read_file(dir / "out.ppm", &theirs));
  // Guards the unsigned subtraction below, which would wrap round on a short file.
  ASSERT_GE(theirs.size(), std::size_t(w) * h * 3);
  // The header's length is worked out from the end of the file, so its exact layout does not
  // matter.
  const std::size_t header = theirs.size() - std::size_t(w) * h * 3;
  ASSERT_TRUE(render_filter_thumbnail("gaussian_blur", opaque, w, h, &out));
  int worst = 0;
  // Skips a 4-pixel border, where the result depends on how each program treats pixels beyond the
  // edge.
  for (int y = 4; y < h - 4; ++y)
    for (int x = 4; x < w - 4; ++x)
      for (int c = 0; c < 3; ++c) {
        const int ours = out[(std::size_t(y) * w + x) * 4 + c];
        const int peer = static_cast<unsigned char>(theirs[header + (std::size_t(y) * w + x) * 3 + c]);
        worst = std::max(worst, std::abs(ours - peer));
      }
  // The largest difference in a single channel decides, so one bad pixel is not averaged away.
  EXPECT_LE(worst, 3);
}

TEST(FilterBrowser, the_thumbnail_cache_renders_queued_rows_once_per_epoch_one_per_turn) {
  BrowserFixture f;
  WexoFilterThumbnailCache cache;
  std::vector<std::string> rendered;
  cache.on_rendered = [&](const std::string& id) { rendered.push_back(id); };
  const int w = 32, h = 24;
  // The last value is the epoch. Setting the same source again returns false, as nothing has
  // become stale.
  WexoFilterThumbnailSource source{std::make_shared<std::vector<std::uint8_t>>(test_picture(w, h, false)), w, h, 7};
  EXPECT_TRUE(cache.setSource(source));
  EXPECT_FALSE(cache.setSource(source));
  // Asking for a missing thumbnail returns nothing and queues it. The repeated gaussian_blur joins
  // its waiting entry, so four requests leave three pending.
  for (const char* id : {"gaussian_blur", "median", "gaussian_blur", "no_such_filter"}) EXPECT_FALSE(cache.thumbnailFor(id));
  EXPECT_EQ(cache.pending(), 3u);
  cache.armRegen();
  ASSERT_TRUE(platform::run_main_queue_until([&] { return cache.pending() == 0 && rendered.size() == 3; }, 5s));
  // Rows are rendered in the order first asked for, and a filter that cannot be rendered is still
  // reported, so a listener hears about every queued row.
  EXPECT_EQ(rendered, (std::vector<std::string>{"gaussian_blur", "median", "no_such_filter"}));
  EXPECT_TRUE(cache.thumbnailFor("gaussian_blur"));
  EXPECT_FALSE(cache.thumbnailFor("no_such_filter"));
  // A failed entry is frozen: asking for it again above did not queue it, which would otherwise
  // repeat the failure on each request.
  EXPECT_TRUE(cache.entry("no_such_filter")->frozen);
  EXPECT_EQ(cache.pending(), 0u);
  // A new epoch makes every thumbnail stale until rendered again.
  source.epoch = 8;
  EXPECT_TRUE(cache.setSource(source));
  EXPECT_FALSE(cache.thumbnailFor("gaussian_blur"));
  // Only the row asked for again is queued; the new epoch alone does not queue the others.
  EXPECT_EQ(cache.pending(), 1u);
}

}  // namespace brenlow
