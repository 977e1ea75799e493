/*
 * Checks the built-in pattern presets and the helpers that turn them into SVG text and points. The
 * table from all() is the base: byId, presets and presetForKey reach its presets by bare id, group
 * or prefixed key, and children() turns one preset into element rows. The tests pin the table's
 * order, exact rows for chosen presets and rules that hold over the whole table, then number
 * formatting, XML escaping and the reader for straight path data.
 */
#include <clocale>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Brenlow/models/patterns/WexoPatternFills.h"

namespace brenlow {
namespace {

namespace PF = WexoPatternFills;
using Attrs = std::vector<std::pair<std::string, std::string>>;

// The indices are where runs start, so the lengths follow: circles 0-8, diagonal stripes 9-14,
// dots 15-23, horizontal stripes 24-32, vertical stripes 33-41, which leaves seven textures. An
// inserted preset shifts the later starts.
TEST(PatternFills, table_holds_forty_nine_presets_in_group_order) {
  ASSERT_EQ(PF::all().size(), 49u);
  EXPECT_EQ(PF::all().front().id, "circles-1");
  EXPECT_EQ(PF::all()[9].id, "diagonal-stripe-1");
  EXPECT_EQ(PF::all()[15].id, "dots-1");
  EXPECT_EQ(PF::all()[24].id, "horizontal-stripe-1");
  EXPECT_EQ(PF::all()[33].id, "vertical-stripe-1");
  EXPECT_EQ(PF::byId().size(), 49u) << "ids are unique";
  EXPECT_EQ(PF::presets(PF::Group::circles).size(), 9u);
  EXPECT_EQ(PF::presets(PF::Group::dots).size(), 9u);
  EXPECT_EQ(PF::presets(PF::Group::stripes).size(), 24u);
  std::vector<std::string> textures;
  for (const PF::Preset* p : PF::presets(PF::Group::other)) textures.push_back(p->id);
  EXPECT_EQ(textures, (std::vector<std::string>{"crosshatch", "houndstooth", "lightstripe", "smalldot", "subtle-patch",
                                                "verticalstripe", "whitecarbon"}));
  // The stripes group joins two separate parts of the table, 6 diagonal ones before the dots and
  // 18 after them, so position 6 here is table index 24 and position 15 is index 33.
  const auto stripes = PF::presets(PF::Group::stripes);
  EXPECT_EQ(stripes[5]->id, "diagonal-stripe-6");
  EXPECT_EQ(stripes[6]->id, "horizontal-stripe-1");
  EXPECT_EQ(stripes[15]->id, "vertical-stripe-1");
}

// The lookups do not accept each other's spelling: byId wants the id without pf:, presetForKey
// wants the prefix, and a label matches no id. The group titled Textures has the raw name other.
TEST(PatternFills, lookups_need_the_bare_id_and_know_only_raw_group_names) {
  EXPECT_NE(PF::byId().find("subtle-patch"), PF::byId().end());
  EXPECT_EQ(PF::byId().find("pf:subtle-patch"), PF::byId().end());
  EXPECT_EQ(PF::byId().find("Subtle Patch"), PF::byId().end());
  ASSERT_NE(PF::presetForKey("pf:dots-3"), nullptr);
  EXPECT_EQ(PF::presetForKey("pf:dots-3")->label, "Dots 3");
  EXPECT_EQ(PF::presetForKey("dots-3"), nullptr);
  EXPECT_EQ(PF::groupFromRawValue("textures"), std::nullopt);
  EXPECT_EQ(PF::groupFromRawValue("other"), PF::Group::other);
  EXPECT_EQ(PF::title(PF::Group::other), "Textures");
}

// The three strings go to children() in this order, and an empty one means not given: black ink,
// white paper, no background row.
struct RowCase {
  const char* id;
  const char* color;
  const char* paper;
  const char* background;
  WexoPatternRows rows;
};

// A background comes first, as a rect the size of the tile, 10 × 10 for circles-2. Both the empty
// string and none leave it out, while bogus goes through as written, since colours are neither
// checked nor normalised.
TEST(PatternFills, children_rows) {
  const std::vector<RowCase> cases = {
      {"dots-3", "#ff0000", "", "", {{"rect", Attrs{{"x", "0"}, {"y", "0"}, {"width", "3"}, {"height", "3"}, {"fill", "#ff0000"}}}}},
      {"smalldot", "", "", "",
       {{"rect", Attrs{{"x", "0"}, {"y", "0"}, {"width", "1"}, {"height", "1"}, {"fill", "#000000"}, {"fill-opacity", "0.2"}}}}},
      {"diagonal-stripe-5", "#336699", "", "none",
       {{"rect", Attrs{{"x", "0"}, {"y", "0"}, {"width", "10"}, {"height", "10"}, {"fill", "#336699"}}},
        {"path", Attrs{{"d", "M-1,1 l2,-2 M0,10 l10,-10 M9,11 l2,-2"}, {"fill", "none"}, {"stroke", "#ffffff"}, {"stroke-width", "2"}}}}},
      {"diagonal-stripe-4", "#000", "#eeeeee", "",
       {{"rect", Attrs{{"x", "0"}, {"y", "0"}, {"width", "10"}, {"height", "10"}, {"fill", "#000"}}},
        {"path", Attrs{{"d", "M-1,1 l2,-2 M0,10 l10,-10 M9,11 l2,-2"}, {"fill", "none"}, {"stroke", "#eeeeee"}, {"stroke-width", "3"}}}}},
      {"circles-2", "#123456", "", "bogus",
       {{"rect", Attrs{{"x", "0"}, {"y", "0"}, {"width", "10"}, {"height", "10"}, {"fill", "bogus"}}},
        {"circle", Attrs{{"cx", "1.5"}, {"cy", "1.5"}, {"r", "1.5"}, {"fill", "#123456"}}}}},
      {"crosshatch", "#00ff00", "", "#fff",
       {{"rect", Attrs{{"x", "0"}, {"y", "0"}, {"width", "8"}, {"height", "8"}, {"fill", "#fff"}}},
        {"path", Attrs{{"d", "M0 0L8 8ZM8 0L0 8Z"}, {"fill", "none"}, {"stroke", "#00ff00"}, {"stroke-width", "0.5"}, {"stroke-opacity", "0.3333"}}}}},
      {"whitecarbon", "", "", "",
       {{"rect", Attrs{{"x", "0"}, {"y", "0"}, {"width", "3"}, {"height", "3"}, {"fill", "#000000"}, {"fill-opacity", "0.098"}}},
        {"rect", Attrs{{"x", "0"}, {"y", "1"}, {"width", "3"}, {"height", "2"}, {"fill", "#000000"}, {"fill-opacity", "0.1529"}}},
        {"rect", Attrs{{"x", "3"}, {"y", "3"}, {"width", "3"}, {"height", "3"}, {"fill", "#000000"}, {"fill-opacity", "0.098"}}},
        {"rect", Attrs{{"x", "3"}, {"y", "4"}, {"width", "3"}, {"height", "2"}, {"fill", "#000000"}, {"fill-opacity", "0.1529"}}}}},
  };
  for (const RowCase& c : cases) {
    const PF::Preset* preset = PF::byId().at(c.id);
    EXPECT_EQ(preset->children(c.color, c.paper, c.background), c.rows) << c.id;
  }
}

TEST(PatternFills, every_preset_row_follows_its_tone) {
  // Walks the whole table: shades carry their opacity, inks none, and the
  // paper stripe of diagonal stripes 4-6 takes the paper colour.
  for (const PF::Preset& preset : PF::all()) {
    const WexoPatternRows rows = preset.children("#010203", "#fefdfc", "");
    // With no background, row i belongs to ink i; a background row would shift them by one and
    // break the pairing below.
    ASSERT_EQ(rows.size(), preset.ink.size()) << preset.id;
    for (std::size_t i = 0; i < rows.size(); ++i) {
      const PF::Tone& tone = preset.ink[i].tone;
      // A fill of none marks a stroked path, whose colour and opacity then sit in the stroke
      // attributes.
      const std::string paint = rows[i].attribute("fill") == "none" ? rows[i].attribute("stroke") : rows[i].attribute("fill");
      EXPECT_EQ(paint, tone.kind == PF::Tone::Kind::paper ? "#fefdfc" : "#010203") << preset.id << " row " << i;
      const bool shaded = tone.kind == PF::Tone::Kind::shade;
      const std::string opacity = rows[i].attribute("fill") == "none" ? rows[i].attribute("stroke-opacity")
                                                                      : rows[i].attribute("fill-opacity");
      EXPECT_EQ(!opacity.empty(), shaded) << preset.id << " row " << i;
    }
  }
  // Houndstooth paints both fill and stroke, and the walk above reads only the fill of such rows.
  const WexoPatternRows houndstooth = PF::byId().at("houndstooth")->children("#aa0000", "", "");
  ASSERT_EQ(houndstooth.size(), 3u);
  for (const WexoPatternRow& row : houndstooth) {
    EXPECT_EQ(row.element, "path");
    EXPECT_EQ(row.attribute("fill"), "#aa0000");
    EXPECT_EQ(row.attribute("stroke"), "#aa0000");
    EXPECT_EQ(row.attribute("stroke-width"), "1");
    EXPECT_EQ(row.attribute("fill-opacity"), "0.3333");
    EXPECT_EQ(row.attribute("stroke-opacity"), "0.3333");
  }
}

TEST(PatternFills, numbers_stay_locale_free) {
  const char* old = std::setlocale(LC_NUMERIC, nullptr);
  // The returned pointer may be overwritten by the next setlocale call, so the name is copied
  // before the switch.
  const std::string saved = old ? old : "C";
  if (std::setlocale(LC_NUMERIC, "de_DE.UTF-8") == nullptr) GTEST_SKIP() << "no comma-decimal locale installed";
  const WexoPatternRows rows = PF::byId().at("circles-2")->children("", "", "");
  // The locale is process-wide, so it goes back before rows.at(0), which throws when there are no
  // rows.
  std::setlocale(LC_NUMERIC, saved.c_str());
  EXPECT_EQ(rows.at(0).attribute("r"), "1.5");
}

TEST(PatternFills, xml_escaping_keeps_apostrophes) {
  EXPECT_EQ(xmlEscaped("<&\"\"'"), "&lt;&amp;&quot;&quot;'");
  EXPECT_EQ(xmlEscaped("plain"), "plain");
}

// Each expected subpath is its points plus a flag for closed. Relative commands add to the last
// point: l2,-2 from -1,1 gives 1,-1.
TEST(PatternFills, path_reader_takes_the_straight_subset) {
  using P = WexoPatternPath;
  EXPECT_EQ(pathFromSVGPathData("M0 0L8 8ZM8 0L0 8Z"),
            (P{{{{{0, 0}, {8, 8}}, true}, {{{8, 0}, {0, 8}}, true}}}));
  EXPECT_EQ(pathFromSVGPathData("M-1,1 l2,-2"), (P{{{{{-1, 1}, {1, -1}}, false}}}));
  EXPECT_EQ(pathFromSVGPathData("M0 0 C 1 2 3 4 5 6"), (P{{{{{0, 0}}, false}}}));
  EXPECT_EQ(pathFromSVGPathData("M1 2 3"), (P{{{{{1, 2}}, false}}}));
  // H and v change one coordinate and keep the other: 5,0 then 5,5 then 0,5, and z sets the flag
  // without repeating 0,0.
  EXPECT_EQ(pathFromSVGPathData("M0 0 H5 v5 h-5 z"), (P{{{{{0, 0}, {5, 0}, {5, 5}, {0, 5}}, true}}}));
  // A number that does not read loses its first character only.
  EXPECT_EQ(pathFromSVGPathData("M0 0 L- 4 4"), (P{{{{{0, 0}, {4, 4}}, false}}}));
  EXPECT_TRUE(pathFromSVGPathData("").subpaths.empty());
}

}  // namespace
}  // namespace brenlow
