// The Gradient palette's model: loading the engine's descriptions, the
// selection kept by rank, sampling, adding and removing stops, the mesh grid.
#include "Brenlow/models/gradients/WexoGradientVM.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

namespace brenlow {

namespace {

using nlohmann::json;

// Builds a stop list in the JSON form that loadGradient takes. Stops stay in the order given, so a
// test can hand over an unsorted list.
json stopsOf(std::initializer_list<std::tuple<double, const char*, double>> stops) {
  json list = json::array();
  for (const auto& [offset, color, opacity] : stops) list.push_back({{"offset", offset}, {"color", color}, {"opacity", opacity}});
  return list;
}

// Each description sets one or two fields, so what it leaves out shows the default: linear, angle
// 0, inner radius 0, pad.
TEST(GradientVMTest, LoadingNormalisesAngleRadiiSpreadAndKind) {
  struct Case {
    json description;
    std::string kind;
    double angle;
    double inner;
    std::string spread;
  };
  // Angles wrap into one turn (-90 gives 270, 725.5 gives 5.5) and a tiny 0.00004 rounds to 0. The
  // start radius becomes a percentage with one decimal, so 0.12345 gives 12.3, and it is held
  // between 0 and 200. Spread names are case-sensitive, mesh is no kind here and falls back to
  // linear, and an angle given as text is ignored.
  const std::vector<Case> cases = {
      {{{"angle", -90}}, "linear", 270, 0, "pad"},
      {{{"angle", 360}}, "linear", 0, 0, "pad"},
      {{{"angle", 725.5}}, "linear", 5.5, 0, "pad"},
      {{{"angle", 0.00004}}, "linear", 0, 0, "pad"},
      {{{"startRadius", 0.12345}}, "linear", 0, 12.3, "pad"},
      {{{"startRadius", 3}}, "linear", 0, 200, "pad"},
      {{{"startRadius", -1}, {"spreadMethod", "reflect"}}, "linear", 0, 0, "reflect"},
      {{{"spreadMethod", "Reflect"}}, "linear", 0, 0, "pad"},
      {{{"type", "mesh"}}, "linear", 0, 0, "pad"},
      {{{"type", "conical"}}, "conical", 0, 0, "pad"},
      {{{"type", "sweep"}, {"angle", "12"}}, "sweep", 0, 0, "pad"},
  };
  for (std::size_t i = 0; i < cases.size(); ++i) {
    // A fresh model for each case keeps one description's values from passing as the next one's
    // defaults.
    WexoGradientVM vm;
    vm.loadGradient(cases[i].description);
    EXPECT_EQ(vm.kind(), cases[i].kind) << i;
    EXPECT_DOUBLE_EQ(vm.angle(), cases[i].angle) << i;
    EXPECT_DOUBLE_EQ(vm.conicalInner(), cases[i].inner) << i;
    EXPECT_EQ(vm.spreadMethod(), cases[i].spread) << i;
    EXPECT_EQ(vm.stops().size(), 2u) << "stops stay without a stop list";
  }
}

TEST(GradientVMTest, ASingleStopIsDoubledAndTheSelectionFollowsItsRank) {
  WexoGradientVM vm;
  // The copy of a lone stop goes to offset 1, while the original keeps its 0.3.
  vm.loadGradient({{"stops", stopsOf({{0.3, "#ff0000", 0.5}})}});
  ASSERT_EQ(vm.stops().size(), 2u);
  // Ids are generated, so the expected stop borrows the actual id and the comparison checks the
  // other fields.
  EXPECT_EQ(vm.stops()[0], (WexoGradientStop{vm.stops()[0].id, 0.3, "#FF0000", 0.5}));
  EXPECT_EQ(vm.stops()[1], (WexoGradientStop{vm.stops()[1].id, 1, "#FF0000", 0.5}));
  EXPECT_NE(vm.stops()[0].id, vm.stops()[1].id);

  // Given out of order on purpose: the reload below has to come back sorted by offset.
  const json three = {{"stops", stopsOf({{1, "#0000FF", 1}, {0, "#FF0000", 1}, {0.5, "#00FF00", 1}})}};
  vm.loadGradient(three);
  const auto sorted = vm.sortedStops();
  vm.select(sorted[1].id);
  vm.loadGradient(three);
  EXPECT_EQ(vm.stops(), sorted) << "the same stops keep their ids";
  EXPECT_EQ(vm.selected(), sorted[1].id);
  vm.loadGradient({{"stops", stopsOf({{0, "#ff0000", 1}, {0.5, "#00ff00", 1}, {1, "#0000ff", 1}})}});
  EXPECT_EQ(vm.stops(), sorted) << "hex case makes no difference";
  // Moving the middle stop from 0.5 to 0.6 makes this a different gradient. The old ids are gone,
  // so the selection can only carry over by rank, here index 1.
  vm.loadGradient({{"stops", stopsOf({{0, "#FF0000", 1}, {0.6, "#00FF00", 1}, {1, "#0000FF", 1}})}});
  ASSERT_NE(vm.stops()[1].id, sorted[1].id);
  EXPECT_EQ(vm.selected(), vm.stops()[1].id) << "new ids, the second stop stays selected";
  EXPECT_EQ(vm.selectedStopIndex(), 1u);
  // An empty list counts as no list, so the three loaded stops stay.
  vm.loadGradient({{"stops", json::array()}});
  EXPECT_EQ(vm.stops().size(), 3u);
}

TEST(GradientVMTest, SamplingAddingAndRemovingStops) {
  WexoGradientVM vm;
  // A new model runs from black to white: 0.25 * 255 = 63.75, which rounds to 64, hex 40. Offsets
  // outside 0 to 1 take the end colours.
  EXPECT_EQ(vm.sampleColor(0.25), (std::pair<std::string, double>{"#404040", 1}));
  EXPECT_EQ(vm.sampleColor(-1).first, "#000000");
  EXPECT_EQ(vm.sampleColor(2).first, "#FFFFFF");
  const std::string first = vm.stops()[0].id;
  vm.removeStop(first);
  EXPECT_EQ(vm.stops().size(), 2u) << "two stops are the least";

  // The offset is clamped to 1, and the new stop lands behind the one already there, which is why
  // back() finds it.
  const std::string added = vm.addStop(1.5);
  EXPECT_EQ(vm.selected(), added);
  EXPECT_EQ(vm.stops().back().offset, 1.0);
  vm.removeStop(added);
  EXPECT_EQ(vm.selected(), first) << "the lowest offset takes the selection";

  // Two stops share offset 0.5 with different colours and opacities, so the sample shows which one
  // supplies both.
  vm.loadGradient({{"stops", stopsOf({{0, "#000000", 1}, {0.5, "#FF0000", 0.2}, {0.5, "#00FF00", 1}, {1, "#FFFFFF", 1}})}});
  EXPECT_EQ(vm.sampleColor(0.5).first, "#FF0000") << "the first of two stops at one offset";
  EXPECT_NEAR(vm.sampleColor(0.5).second, 0.2, 1e-12);
  // 0.25 still lies between the neighbours at 0 and 0.5, so index 1 names the same stop
  // afterwards.
  vm.setStopOffset(vm.stops()[1].id, 0.25);
  EXPECT_EQ(vm.stops()[1].offset, 0.25) << "moved in place";
}

TEST(GradientVMTest, MeshGridLoadsDefaultsAndResizes) {
  // Rows and columns count patches, and colours sit on the corners: a 1 by 1 mesh needs 2 by 2
  // colours.
  const auto corners = WexoGradientVM::defaultMeshColors(1, 1);
  EXPECT_EQ(corners, (std::vector<std::vector<std::string>>{{"#FF5252", "#FFD740"}, {"#40C4FF", "#69F0AE"}}));

  WexoGradientVM vm;
  // 25 rows are cut to 20. One empty colour row cannot fill the 21 by 4 corners, so the default
  // colours of the reduced size are used.
  vm.loadMesh({{"rows", 25}, {"cols", 3}, {"colors", json::array({json::array()})}});
  EXPECT_EQ(vm.meshRows(), 20);
  EXPECT_EQ(vm.meshCols(), 3);
  EXPECT_EQ(vm.meshColors(), WexoGradientVM::defaultMeshColors(20, 3));
  vm.loadMesh({{"rows", 0}, {"cols", 3}});
  EXPECT_EQ(vm.meshRows(), 20) << "an impossible size changes nothing";

  // A 2 by 2 mesh needs 3 by 3 corner colours. They are given in lower case to show that loading
  // turns them to upper case.
  json colors = json::array();
  for (int r = 0; r < 3; ++r) {
    json row = json::array();
    for (int c = 0; c < 3; ++c) row.push_back({{"color", "#0a0b0c"}});
    colors.push_back(row);
  }
  vm.loadMesh({{"rows", 2}, {"cols", 2}, {"colors", colors}});
  EXPECT_EQ(vm.meshColors()[2][2], "#0A0B0C");
  // Growing from 2 to 3 columns keeps the colours of the old corners, and the new fourth corner in
  // each row takes the default of the new size.
  vm.setMeshSize(2, 3);
  ASSERT_EQ(vm.meshColors().size(), 3u);
  for (const auto& row : vm.meshColors()) {
    ASSERT_EQ(row.size(), 4u);
    EXPECT_EQ(row[2], "#0A0B0C");
  }
  EXPECT_EQ(vm.meshColors()[0][3], WexoGradientVM::defaultMeshColors(2, 3)[0][3]);
}

}  // namespace

}  // namespace brenlow
