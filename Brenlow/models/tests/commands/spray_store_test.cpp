// The Spray tool's settings store: what it reads from empty and damaged
// user defaults, what each assignment writes, the stroke parameters and
// their limits, reset and reseed, the size handed to the active window,
// and the native spray stroke shaped by the store's settings and seed.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <variant>
#include <vector>

#include "Brenlow/models/engine/WexoSkiaEngine.h"
#include "Brenlow/models/tool-options/WexoSprayStore.h"
#include "SkiaBridge/WexoSkiaModel.h"
#include "packages/utilities/settings/CRPrefUIObj.h"
#include "platform/main_queue.h"
#include "platform/user_defaults.h"
#include "testing/temp_dir.h"
#include "vector-engine/scene/scene.h"

namespace brenlow {
namespace {

// Both lookups are strict: a missing key or a value that isn't a double throws, so the test fails
// instead of comparing against a silent zero.
double number(const skiabridge::SprayOptions& options, const char* key) {
  return std::get<double>(options.at(key));
}

// There is no store member here. Each test builds its own over the shared defaults, so whatever is
// written before a store is constructed decides what that store reads.
class SprayStore : public ::testing::Test {
 protected:
  void SetUp() override { platform::mark_main_thread(); }
  void TearDown() override { platform::drain_main_queue(); }
  korvi::testing::TempDir dir_;
  platform::UserDefaults defaults_{dir_ / "defaults.json"};
};

TEST_F(SprayStore, first_start_reads_the_plain_spray_and_damaged_values_as_defaults) {
  WexoSprayStore store(defaults_);
  EXPECT_EQ(store.size(), 15);
  EXPECT_EQ(store.density(), 20);
  EXPECT_EQ(store.dot_size(), 1);
  EXPECT_EQ(store.dot_variance(), 1);
  EXPECT_EQ(store.opacity(), 1);
  EXPECT_EQ(store.opacity_var(), 0);
  EXPECT_EQ(store.edge_fade(), 0);
  EXPECT_EQ(store.spread(), 90);
  EXPECT_EQ(store.shape(), "circle");
  EXPECT_EQ(store.origin(), "even");
  EXPECT_EQ(store.direction(), "all");
  EXPECT_EQ(store.rotate(), "off");
  EXPECT_GE(store.seed(), 1);
  EXPECT_LE(store.seed(), 999999);
  // The drawn seed is not written back by construction alone; the key appears once a seed is
  // assigned.
  EXPECT_FALSE(defaults_.contains("WexoSpray.seed"));
  EXPECT_FALSE(store.has_custom_options());

  // Each value is damaged in its own way: text where a number belongs, a number where text
  // belongs, a negative size, a seed below 1 and an unknown word. The first four fall back.
  defaults_.set("WexoSpray.density", "lots");
  defaults_.set("WexoSpray.shape", 3);
  defaults_.set("WexoSpraySize", -2.0);
  defaults_.set("WexoSpray.seed", 0);
  defaults_.set("WexoSpray.origin", "sideways");
  // The injected generator makes the replacement seed predictable: a draw of 41 becomes seed 42,
  // one more than the draw.
  const WexoSprayStore damaged(defaults_, [] { return 41u; });
  EXPECT_EQ(damaged.density(), 20);
  EXPECT_EQ(damaged.shape(), "circle");
  EXPECT_EQ(damaged.size(), 15);
  EXPECT_EQ(damaged.seed(), 42);
  // Strings are not checked against the lists.
  EXPECT_EQ(damaged.origin(), "sideways");
}

TEST_F(SprayStore, every_assignment_persists_under_its_key) {
  {
    // The inner block destroys this store before the checks, so everything read afterwards has to
    // come from the user defaults.
    WexoSprayStore store(defaults_);
    store.set_density(7.5);
    store.set_dot_size(2);
    store.set_dot_variance(0.5);
    store.set_opacity(0.4);
    store.set_opacity_var(0.2);
    store.set_edge_fade(0.3);
    store.set_spread(45);
    store.set_shape("star");
    store.set_origin("edges");
    store.set_direction("up");
    store.set_rotate("random");
    store.set_seed(1234);
    store.set_size(0.4);
    // The size key holds at least 1; the field what was assigned.
    EXPECT_EQ(defaults_.get_double("WexoSpraySize", 0), 1);
    EXPECT_EQ(store.size(), 0.4);
  }
  const struct {
    const char* key;
    nlohmann::json value;
  } written[] = {{"WexoSpray.density", 7.5},   {"WexoSpray.dotSize", 2.0},      {"WexoSpray.dotVar", 0.5},
                 {"WexoSpray.opacity", 0.4},   {"WexoSpray.opacityVar", 0.2},   {"WexoSpray.edgeFade", 0.3},
                 {"WexoSpray.spread", 45.0},   {"WexoSpray.shape", "star"},     {"WexoSpray.origin", "edges"},
                 {"WexoSpray.direction", "up"}, {"WexoSpray.rotate", "random"}, {"WexoSpray.seed", 1234}};
  // JSON numbers are compared by value, so the seed matches 1234 whether it was kept as an integer
  // or as a double.
  for (const auto& w : written) EXPECT_EQ(defaults_.get_json(w.key), w.value) << w.key;
  const WexoSprayStore again(defaults_);
  EXPECT_EQ(again.shape(), "star");
  EXPECT_EQ(again.seed(), 1234);
  // The reloaded size is 1 and not 0.4, because a new store sees only the limited value under the
  // key.
  EXPECT_EQ(again.size(), 1);
  EXPECT_TRUE(again.has_custom_options());
}

TEST_F(SprayStore, stroke_parameters_are_limited_where_they_are_used) {
  WexoSprayStore store(defaults_);
  struct Case {
    // A pointer to the setter lets one table drive different settings. The cases share a store and
    // earlier values stay set, so each case looks only at its own key.
    void (WexoSprayStore::*set)(double);
    double value;
    const char* key;
    double expected;
  };
  // The setters take these values as they are and the limits show up in spray_params. Density
  // becomes a whole number of at least 1: 2.5 gives 3, and 0.2 gives 1 rather than 0. Spread is
  // held between 1 and 360, and a variance that is not a number becomes 0.
  const Case cases[] = {
      {&WexoSprayStore::set_density, 2.5, "density", 3},     {&WexoSprayStore::set_density, 0.2, "density", 1},
      {&WexoSprayStore::set_dot_size, 0.1, "dotWidth", 0.25}, {&WexoSprayStore::set_opacity, 0, "opacity", 0.05},
      {&WexoSprayStore::set_spread, 0, "spread", 1},          {&WexoSprayStore::set_spread, 400, "spread", 360},
      {&WexoSprayStore::set_edge_fade, 3, "edgeFade", 1},     {&WexoSprayStore::set_opacity_var, -1, "opacityVar", 0},
      {&WexoSprayStore::set_dot_variance, std::nan(""), "dotVariance", 0},
  };
  for (const Case& c : cases) {
    (store.*c.set)(c.value);
    EXPECT_EQ(number(store.spray_params(12), c.key), c.expected) << c.key << " " << c.value;
  }
  store.set_direction("up");
  // Up is 270 degrees. The value -1 stands for no single direction, and an unknown word such as
  // "north" gets it as well.
  EXPECT_EQ(number(store.spray_params(12), "direction"), 270);
  store.set_direction("all");
  EXPECT_EQ(number(store.spray_params(12), "direction"), -1);
  store.set_direction("north");
  EXPECT_EQ(number(store.spray_params(12), "direction"), -1);
  store.set_seed(77);
  const skiabridge::SprayOptions params = store.spray_params(12);
  EXPECT_EQ(params.size(), 13u);
  // The width comes from the argument, 12, and not from the store's own size, which is still 15.
  EXPECT_EQ(number(params, "width"), 12);
  EXPECT_EQ(number(params, "seed"), 77);
  EXPECT_EQ(std::get<std::string>(params.at("shape")), "circle");
}

TEST_F(SprayStore, reset_and_reseed_keep_what_they_should) {
  // The generator captures draw by reference, so the test can change the next random number
  // between two reseeds.
  std::uint32_t draw = 999998;
  WexoSprayStore store(defaults_, [&draw] { return draw; });
  store.set_size(30);
  store.set_seed(5);
  store.set_shape("cross");
  store.set_opacity(0.5);
  store.set_density(3);
  store.reset_to_plain();
  EXPECT_FALSE(store.has_custom_options());
  // Size and seed survive the reset, while density goes back to 20 along with the look of the
  // dots.
  EXPECT_EQ(store.size(), 30);
  EXPECT_EQ(store.seed(), 5);
  EXPECT_EQ(store.density(), 20);
  // Only the scatter's look counts as custom.
  store.set_density(3);
  store.set_dot_size(4);
  store.set_spread(10);
  EXPECT_FALSE(store.has_custom_options());
  store.set_opacity(0.5);
  EXPECT_TRUE(store.has_custom_options());
  store.reseed();
  // The draw is shifted up by one and wraps at the top: 999998 gives 999999, the highest seed, and
  // 999999 gives 1. A seed of 0, which a new store would reject, is avoided.
  EXPECT_EQ(store.seed(), 999999);
  draw = 999999;
  store.reseed();
  EXPECT_EQ(store.seed(), 1);
}

TEST_F(SprayStore, a_new_size_goes_to_the_active_window_rounded) {
  WexoSprayStore store(defaults_);
  std::vector<std::int64_t> pushed;
  // Stands in for the active window and records each width it is sent, already rounded to a whole
  // number.
  store.push_size = [&](std::int64_t width) {
    pushed.push_back(width);
    // What the engine's width command does with it.
    defaults_.set("WexoSpraySize", static_cast<double>(width));
  };
  store.set_size(15.4);
  EXPECT_TRUE(pushed.empty());  // on the next turn
  platform::drain_main_queue();
  ASSERT_EQ(pushed, std::vector<std::int64_t>{15});
  // The store held 15.4 until now and takes 15 from the key the push wrote. That change of size
  // brings a second push on the next drain, which is why two are expected below.
  store.sync_size_from_defaults();
  EXPECT_EQ(store.size(), 15);
  platform::drain_main_queue();
  store.sync_size_from_defaults();
  EXPECT_EQ(pushed.size(), 2u);
  EXPECT_EQ(store.size(), 15);
}

TEST_F(SprayStore, a_native_stroke_takes_the_store_and_its_seed) {
  utilities::CRPrefUIObj prefs{defaults_};
  WexoSprayStore store(defaults_);
  // The engine gets the address of the spray store, so the store is declared first and outlives
  // it. No pasteboard is supplied, as a spray stroke is all this test asks for.
  WexoSkiaEngine::Stores stores{&prefs, &defaults_, nullptr, &store};
  std::shared_ptr<WexoSkiaEngine> engine = WexoSkiaEngine::create(stores);
  ASSERT_TRUE(engine->bootMaster("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"200\" height=\"200\">"
                                 "<g id=\"L1\"><title>Layer 1</title></g></svg>"));
  defaults_.set("WexoSpraySize", 30.0);
  store.set_density(4);
  store.set_seed(99);
  // Sprays at a single point, then follows the last child at each level to reach the newest spray,
  // and turns each dot into a string of its attributes.
  auto stroke = [&] {
    engine->js_spray_stroke_a({{100, 100}});
    const svgscene::Node& layer = engine->native_model->masterScene()->root.children.back().children.back();
    std::vector<std::string> dots;
    for (const svgscene::Node& dot : layer.children.back().children) {
      std::string shape;
      for (const svgscene::Attr& a : dot.attrs) {
        // The id is left out because a second stroke in the same document has different ids, which
        // would make equal sprays look unequal.
        if (a.qname != "id") shape += a.qname + "=" + a.value + ";";
      }
      dots.push_back(shape);
    }
    return dots;
  };
  const std::vector<std::string> first = stroke();
  // One point at density 4 lays four dots; the last check repeats this with nine.
  EXPECT_EQ(first.size(), 4u);
  // The same settings and seed lay the same spray.
  EXPECT_EQ(stroke(), first);
  // Only the seed changes here, so a difference in the dots must come from it.
  store.set_seed(100);
  EXPECT_NE(stroke(), first);
  store.set_density(9);
  EXPECT_EQ(stroke().size(), 9u);
}

}  // namespace
}  // namespace brenlow
