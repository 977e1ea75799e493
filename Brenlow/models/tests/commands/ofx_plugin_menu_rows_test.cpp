/*
 * Builds plugin lists, passes them to ofx_plugin_menu_layout and compares the groups, titles and
 * tooltips that come back. One test varies how many plugins there are and how many carry a
 * grouping, the other feeds three hand-written entries.
 */
#include <gtest/gtest.h>

#include "Brenlow/models/ofx/ofx_plugin_menu_rows.h"

namespace brenlow {

namespace {

// The first grouped entries alternate between " Blur/Gaussian " and "Blur/Motion", so one "Blur"
// group proves that spaces are trimmed and only the part before the slash counts.
std::vector<skiabridge::WexoOFXPlugin> plugins(int total, int grouped) {
  std::vector<skiabridge::WexoOFXPlugin> out;
  for (int k = 0; k < total; ++k) {
    skiabridge::WexoOFXPlugin p;
    p.identifier = "org.test.p" + std::to_string(100 + k);
    p.label = "Effect " + std::to_string(100 + k);
    if (k < grouped) p.grouping = k % 2 ? "Blur/Motion" : " Blur/Gaussian ";
    out.push_back(p);
  }
  return out;
}

}  // namespace

TEST(OfxPluginMenuRows, long_mostly_grouped_lists_get_group_submenus_and_others_stay_flat) {
  struct Case {
    int total, grouped;
    bool groups;
  };
  // With 25 plugins the list stays flat even when all are grouped. At 26, 20 grouped (77%) is
  // enough and 19 (73%) is not.
  for (const Case& c : std::vector<Case>{{25, 25, false}, {26, 20, true}, {26, 19, false}, {40, 40, true}}) {
    SCOPED_TRACE(std::to_string(c.total) + "/" + std::to_string(c.grouped));
    OFXPluginMenuLayout layout = ofx_plugin_menu_layout(plugins(c.total, c.grouped), {});
    if (c.groups) {
      ASSERT_EQ(layout.groups.size(), 1u);
      EXPECT_EQ(layout.groups[0].name, "Blur");
      EXPECT_EQ(layout.groups[0].rows.size(), std::size_t(c.grouped));
      EXPECT_EQ(layout.ungrouped.size(), std::size_t(c.total - c.grouped));
    } else {
      EXPECT_TRUE(layout.groups.empty());
      EXPECT_EQ(layout.ungrouped.size(), std::size_t(c.total));
    }
  }
}

TEST(OfxPluginMenuRows, rows_sort_without_case_fall_back_to_the_identifier_and_carry_their_facts) {
  std::vector<skiabridge::WexoOFXPlugin> list(3);
  list[0] = {"org.test.zeta", "zeta", "", "", ""};
  list[1] = {"org.test.alpha", "", "", "", ""};
  list[2] = {"org.test.blur", "Blur", " Blur ", "1.2", ""};
  // The identifier in the second argument is what gives "zeta" its trailing ellipsis below.
  OFXPluginMenuLayout layout = ofx_plugin_menu_layout(list, {"org.test.zeta"});
  ASSERT_EQ(layout.ungrouped.size(), 3u);
  EXPECT_EQ(layout.ungrouped[0].title, "Blur");
  EXPECT_EQ(layout.ungrouped[0].tooltip, "org.test.blur  ·  v1.2  ·  Blur");
  EXPECT_EQ(layout.ungrouped[1].title, "org.test.alpha");
  EXPECT_EQ(layout.ungrouped[1].tooltip, "org.test.alpha");
  EXPECT_EQ(layout.ungrouped[2].title, "zeta…");
}

}  // namespace brenlow
