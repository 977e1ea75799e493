// The Layer Options dialog's colour names and the names a layer may take.
#include "Brenlow/models/palettes/WexoLayerColorOption.h"

#include <gtest/gtest.h>

namespace brenlow {

// A hex matches its option in either letter case, but it must start with "#" and have no blank
// before it; a text that matches no option is called Custom.
TEST(LayerOptions, colour_texts_name_their_option_or_custom) {
  ASSERT_EQ(WexoLayerColorOption::all().size(), 10u);
  EXPECT_EQ(WexoLayerColorOption::all()[8].hex, "#777777");
  struct Case {
    const char* hex;
    const char* name;
  } cases[] = {{"#4f80ff", "Light Blue"}, {"#4F80FF", "Light Blue"}, {"4F80FF", "Custom"},
               {" #4F80FF", "Custom"},    {"#123456", "Custom"},     {"#000000", "Black"}};
  for (const Case& c : cases) EXPECT_EQ(layerColorName(c.hex), c.name) << c.hex;
}

// The second argument is the layer's present name, which is accepted although the list holds it. A
// name of blanks alone counts as empty.
TEST(LayerOptions, an_empty_or_taken_name_is_refused) {
  const std::vector<WexoLayer> layers{WexoLayer{"Art"}, WexoLayer{"Back"}};
  EXPECT_EQ(layerNameRefusal("Art", "Art", layers), std::nullopt);  // unchanged
  EXPECT_EQ(layerNameRefusal("Front", "Art", layers), std::nullopt);
  EXPECT_EQ(layerNameRefusal("", "Art", layers), "A layer needs a name.");
  EXPECT_EQ(layerNameRefusal("  ", "Art", layers), "A layer needs a name.");
  EXPECT_EQ(layerNameRefusal("Back", "Art", layers), "Another layer is already named \u201cBack\u201d.");
  EXPECT_EQ(layerNameRefusal("back", "Art", layers), std::nullopt);  // names compare exactly
}

}  // namespace brenlow

#include "Brenlow/models/palettes/WexoLayersRowSize.h"
#include "platform/user_defaults.h"
#include "testing/temp_dir.h"

namespace brenlow {

// The stored value must be exactly one of the raw names. A missing key, "Small" with a capital and
// the number 3 all give medium, so a damaged setting still yields usable metrics. Writing goes
// through the same key: small is stored as "small" and reads back with its thumbnail width of 20.
TEST(LayerOptions, row_sizes_read_their_raw_value_and_anything_else_as_medium) {
  korvi::testing::TempDir dir;
  platform::UserDefaults defaults{dir / "d.json"};
  EXPECT_EQ(layersRowSize(defaults), WexoLayersRowSize::medium);
  for (const char* other : {"huge", "Small", ""}) {
    defaults.set("WexoLayersRowSize", other);
    EXPECT_EQ(layersRowSize(defaults), WexoLayersRowSize::medium) << other;
  }
  defaults.set("WexoLayersRowSize", 3);
  EXPECT_EQ(layersRowSize(defaults), WexoLayersRowSize::medium);
  setLayersRowSize(defaults, WexoLayersRowSize::small);
  EXPECT_EQ(defaults.get_string("WexoLayersRowSize", ""), "small");
  EXPECT_EQ(rowMetrics(layersRowSize(defaults)).layerThumbWidth, 20);
  EXPECT_EQ(rowMetrics(WexoLayersRowSize::large).layerRowVerticalPadding, 5);
  EXPECT_EQ(rowMetrics(WexoLayersRowSize::large).objectThumbHeight, 23);
}

}  // namespace brenlow
