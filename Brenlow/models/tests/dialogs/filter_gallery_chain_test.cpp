// Filter Gallery effects and the editable chain: the chain-entry form both
// ways, adding from last-used values, editing, and storing the chain's
// values without losing a custom kernel or depth mask.
#include "Brenlow/models/dialogs/WexoFilterGalleryChain.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Brenlow/models/dialogs/WexoFilterParamDialog.h"
#include "SkiaBridge/WexoDivuzModel.h"
#include "SkiaBridge/raster-facade/filters_job.h"
#include "platform/user_defaults.h"
#include "testing/temp_dir.h"

namespace brenlow {

namespace {

using nlohmann::json;

// Hands out a reference to the found filter. EXPECT is used because ASSERT cannot stand in a
// function that returns a value; the dereference still follows, so pass only ids that exist.
const photodoc::filters::FilterSpec& spec(const std::string& id) {
  const auto* found = skiabridge::FiltersJob::filterSpec(id);
  EXPECT_TRUE(found) << id;
  return *found;
}

TEST(FilterGalleryEffect, reads_chain_entries_as_the_gallery_and_recorded_steps_write_them) {
  const auto& blur = spec("gaussian_blur");
  // The entry is loose on purpose: enabled is the number 0 instead of a boolean, one argument key
  // is unknown to the filter and the other holds 5000. The number reads as false, the unknown key
  // is dropped and the 5000 is kept.
  auto effect = WexoFilterGalleryEffect::fromDictionary(
      {{"id", "gaussian_blur"}, {"enabled", 0}, {"args", {{"nope", 1}, {blur.params[0].key, 5000}}}});
  ASSERT_TRUE(effect);
  EXPECT_FALSE(effect->enabled);
  EXPECT_EQ(effect->values.at(blur.params[0].key), 5000) << "not clamped here";
  EXPECT_FALSE(effect->values.contains("nope"));
  // 36 characters is the length of a UUID in text form. Each read makes a new one, so two reads of
  // the same entry differ.
  EXPECT_EQ(effect->id.size(), 36u);
  EXPECT_NE(effect->id, WexoFilterGalleryEffect::fromDictionary({{"id", "gaussian_blur"}})->id);

  // Arguments of the wrong type do not spoil the entry: it falls back to the filter's default
  // numbers, and a missing enabled counts as on.
  auto plain = WexoFilterGalleryEffect::fromDictionary({{"id", "gaussian_blur"}, {"args", "x"}});
  ASSERT_TRUE(plain);
  EXPECT_TRUE(plain->enabled);
  EXPECT_EQ(plain->values, WexoFilterParamDialog::defaultValues(blur).numbers);

  // Refused in turn: an unknown filter, an id that is no string, a missing id, and a value that is
  // no object.
  for (const json& bad : {json({{"id", "no_such_filter"}}), json({{"id", 3}}), json::object(), json(2)})
    EXPECT_FALSE(WexoFilterGalleryEffect::fromDictionary(bad)) << bad.dump();

  // The round trip keeps everything but the identity.
  json entry = effect->dictionary();
  EXPECT_EQ(entry["id"], "gaussian_blur");
  EXPECT_EQ(entry["enabled"], false);
  auto again = WexoFilterGalleryEffect::fromDictionary(entry);
  // The dictionary's id names the filter, not the effect, so reading it back gives a new identity.
  // It is copied over because the comparison includes it.
  again->id = effect->id;
  EXPECT_EQ(*again, *effect);

  // An effect without values writes no args key at all, rather than an empty object.
  WexoFilterGalleryEffect bare{"x", "find_edges", true, {}};
  EXPECT_EQ(bare.dictionary(), json({{"id", "find_edges"}, {"enabled", true}}));
}

// One row of the edit table. The edit runs after all filters were added, when the last one is
// selected, so a row that needs another selection makes it itself.
struct EditCase {
  const char* name;
  std::vector<std::string> filters;  // added in order
  std::function<void(WexoFilterGalleryChain&)> edit;
  std::vector<std::string> expectedOrder;
  int expectedSelection;  // index into the chain after the edit; -1 none
  std::string expectedCount;
};

// The selection is held by effect id and selectedIndex() gives its current place, so the index may
// change while the selected effect does not. With find_edges, solarize, emboss and solarize
// selected, deleting index 0 moves the selected index from 1 to 0.
TEST(FilterGalleryChain, edits_keep_the_order_and_the_selection_on_its_effect) {
  // The settings live in a temporary folder, so the test neither reads nor changes a user's own
  // last-used values.
  korvi::testing::TempDir dir;
  platform::UserDefaults defaults{dir / "defaults.json"};
  const std::vector<EditCase> cases = {
      {"adding selects the new effect", {"emboss", "solarize"}, [](auto&) {}, {"emboss", "solarize"}, 1, "2 of 2 on"},
      {"deleting the selected selects the new last", {"emboss", "solarize"}, [](auto& c) { c.deleteEffect(1); },
       {"emboss"}, 0, "1 of 1 on"},
      {"deleting another keeps the selection", {"find_edges", "solarize", "emboss"},
       [](auto& c) { c.select(c.effects()[1].id); c.deleteEffect(0); }, {"solarize", "emboss"}, 0, "2 of 2 on"},
      {"deleting the last empties the selection", {"emboss"}, [](auto& c) { c.deleteEffect(0); }, {}, -1, "0 of 0 on"},
      {"moving up follows the effect", {"emboss", "solarize"}, [](auto& c) { c.moveEffect(1, -1); },
       {"solarize", "emboss"}, 0, "2 of 2 on"},
      {"the first cannot move up nor the last down", {"emboss", "solarize"},
       [](auto& c) { c.moveEffect(0, -1); c.moveEffect(1, 1); c.moveEffect(5, 1); }, {"emboss", "solarize"}, 1,
       "2 of 2 on"},
      {"hiding keeps the place", {"emboss", "solarize"}, [](auto& c) { c.toggleEffect(0); }, {"emboss", "solarize"}, 1,
       "1 of 2 on"},
      {"reset empties everything", {"emboss", "solarize"}, [](auto& c) { c.reset(); }, {}, -1, "0 of 0 on"},
      {"one filter twice gives two effects", {"emboss", "emboss"}, [](auto&) {}, {"emboss", "emboss"}, 1, "2 of 2 on"},
  };
  for (const EditCase& c : cases) {
    SCOPED_TRACE(c.name);
    WexoFilterGalleryChain chain;
    for (const std::string& id : c.filters) chain.addEffect(spec(id), defaults);
    c.edit(chain);
    std::vector<std::string> order;
    for (const auto& effect : chain.effects()) order.push_back(effect.filterId);
    EXPECT_EQ(order, c.expectedOrder);
    // The -1 is handled apart, because cast to size_t it would become a huge index instead of
    // meaning no selection.
    if (c.expectedSelection < 0) EXPECT_FALSE(chain.selectedIndex());
    else EXPECT_EQ(chain.selectedIndex(), static_cast<std::size_t>(c.expectedSelection));
    EXPECT_EQ(chain.countText(), c.expectedCount);
  }
  // The copies share one id and only the last is renamed, so "third" proves that a chain handed in
  // opens on its last effect.
  std::vector<WexoFilterGalleryEffect> three(3, WexoFilterGalleryEffect::withDefaults(spec("emboss")));
  three[2].id = "third";
  EXPECT_EQ(WexoFilterGalleryChain(three).selection(), std::optional<std::string>("third"));
}

TEST(FilterGalleryChain, new_effects_start_from_last_used_values_and_the_store_keeps_kernel_and_mask) {
  korvi::testing::TempDir dir;
  platform::UserDefaults defaults{dir / "defaults.json"};
  const auto& custom = spec("custom");
  const auto& blur = spec("gaussian_blur");
  const std::string radius = blur.params[0].key;

  // What the parameter dialog stored earlier: a custom kernel and a depth mask.
  WexoFilterParamValues stored = WexoFilterParamDialog::defaultValues(custom);
  // Chain effects carry only numbers, so the kernel and the mask exist nowhere but in the stored
  // values. Storing the chain has to merge into these instead of replacing them.
  stored.kernel.assign(25, 1);
  stored.depthChannel = "Depth";
  WexoFilterParamDialog::storeValues(stored, custom, defaults);

  WexoFilterGalleryChain chain;
  chain.addEffect(blur, defaults);
  chain.addEffect(custom, defaults);
  chain.addEffect(blur, defaults);
  // The two blur effects get different radii, 4 and then 9, so the value found in the store shows
  // which one was written last.
  ASSERT_TRUE(chain.setValue(0, radius, 4));
  ASSERT_TRUE(chain.setValue(2, radius, 9));
  // The chain holds three effects, so index 3 is just past the end and the setter reports false.
  EXPECT_FALSE(chain.setValue(3, radius, 1));
  // Changes one number of the custom effect, so that the later comparison does not pass merely
  // because the old stored numbers were left alone.
  if (!custom.params.empty() && !chain.effects()[1].values.empty())
    ASSERT_TRUE(chain.setValue(1, chain.effects()[1].values.begin()->first, 2));
  storeFilterGalleryChainValues(chain.effects(), defaults);

  EXPECT_EQ(WexoFilterParamDialog::storedValues(blur, defaults).numbers.at(radius), 9) << "the last occurrence wins";
  const WexoFilterParamValues after = WexoFilterParamDialog::storedValues(custom, defaults);
  EXPECT_EQ(after.kernel, std::vector<std::int32_t>(25, 1));
  EXPECT_EQ(after.depthChannel, "Depth");
  EXPECT_EQ(after.numbers, chain.effects()[1].values);

  // A new blur effect in the same chain now starts at 9, as adding reads the store at that moment.
  chain.addEffect(blur, defaults);
  EXPECT_EQ(chain.effects().back().values.at(radius), 9);
}

}  // namespace

}  // namespace brenlow
