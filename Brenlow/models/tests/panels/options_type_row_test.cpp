// The options bar's type row: the families it offers, the style it shows,
// the size it sends and the colour swatch's reading of the fill.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "Brenlow/models/controls/WexoOptionsTypeRow.h"
#include "Brenlow/models/controls/WexoOptionsTypeRowState.h"

namespace brenlow {
namespace {

namespace R = WexoOptionsTypeRow;
using List = std::vector<std::string>;

// An empty name and a repeat are dropped, and the first occurrence keeps its place. With no
// installed names at all, four fixed families stand in. When mixed, kMixedFamily leads, and the
// current family "Gone" follows it although the offered names lack it.
TEST(OptionsTypeRow, FamilyListAndStyles) {
  EXPECT_EQ(R::familyList({"Inter", "", "Inter", "DejaVu Sans"}, "Inter", false), (List{"Inter", "DejaVu Sans"}));
  EXPECT_EQ(R::familyList({}, "", false), (List{"Helvetica", "Arial", "Times New Roman", "Courier"}));
  EXPECT_EQ(R::familyList({"Inter"}, "Gone", true), (List{std::string(R::kMixedFamily), "Gone", "Inter"}));

  using M = WexoFontStyleCatalog::Member;
  // The order matters: Light comes before Regular and Bold Condensed before Bold, so taking simply
  // the first member whose flags match would give the wrong answer in the next two checks.
  const std::vector<M> members = {{"Light", "F-Light", false, false},
                                  {"Regular", "F-Regular", false, false},
                                  {"Bold Condensed", "F-BoldCond", true, false},
                                  {"Bold", "F-Bold", true, false}};
  EXPECT_EQ(R::chooseStyle(members, false, false, false)->psName, "F-Regular") << "a basic name wins";
  EXPECT_EQ(R::chooseStyle(members, true, false, false)->psName, "F-Bold");
  // Bold italic is asked for, but the only member has neither flag. The choice falls back to the
  // first member instead of returning nothing.
  EXPECT_EQ(R::chooseStyle({members[0]}, true, true, false)->psName, "F-Light") << "no candidate: the first";
  // An empty result has two causes: a mixed selection, even with members to choose from, and an
  // empty member list. Test the result before dereferencing it, as the checks above can do without
  // only because their lists are filled.
  EXPECT_FALSE(R::chooseStyle(members, false, false, true)) << "mixed";
  EXPECT_FALSE(R::chooseStyle({}, false, false, false));
}

TEST(OptionsTypeRow, SizesAndSwatches) {
  struct SizeCase {
    double in;
    std::optional<std::int64_t> out;
  };
  // Sizes are rounded to whole numbers and then held to 6 to 288, so 12.5 gives 13 and 500 gives
  // 288. A negative size goes to the lower limit and does not lose its sign: -12.5 gives 6. NaN
  // and infinity give nullopt, which means send nothing. The first element spells out SizeCase
  // because the loop deduces the list's type from it.
  for (const SizeCase& c : {SizeCase{12.5, 13}, {-12.5, 6}, {1, 6}, {500, 288}, {23.4, 23},
                            {std::numeric_limits<double>::quiet_NaN(), std::nullopt},
                            {std::numeric_limits<double>::infinity(), std::nullopt}}) {
    EXPECT_EQ(R::sizeToSend(c.in), c.out) << c.in;
  }

  struct SwatchCase {
    const char* fill;
    bool mixed, valid, none, showMixed;
    const char* initial;
  };
  // Spaces round the fill are trimmed and its letter case is kept. An empty fill counts as valid
  // black, and the three-digit form passes through unexpanded. Text that is no colour shows as
  // mixed, but "none" has its own flag and does not. A mixed "#112233" stays valid, yet the
  // initial colour is black, so one run's colour is not offered for all of them.
  for (const SwatchCase& c : {SwatchCase{" #FF0000 ", false, true, false, false, "#FF0000"},
                              {"", false, true, false, false, "#000000"},
                              {"#abc", false, true, false, false, "#abc"},
                              {"#zzzzzz", false, false, false, true, "#000000"},  // the length alone is not enough
                              {"none", false, false, true, false, "#000000"},
                              {"#112233", true, true, false, true, "#000000"},
                              {"red", false, false, false, true, "#000000"}}) {
    const R::Swatch s = R::swatch(c.fill, c.mixed);
    EXPECT_EQ(s.valid, c.valid) << c.fill;
    EXPECT_EQ(s.none, c.none) << c.fill;
    EXPECT_EQ(s.showMixed, c.showMixed) << c.fill;
    EXPECT_EQ(s.initial, c.initial) << c.fill;
  }
  // Equal codes are not enough: the third argument, mixed, clears the selection even on a match.
  EXPECT_TRUE(R::alignmentSelected("c", "c", false));
  EXPECT_FALSE(R::alignmentSelected("c", "c", true));
  EXPECT_FALSE(R::alignmentSelected("l", "c", false));
}


// The edited text as the row's sends reach it.
struct FakeText : WexoTypeTextTarget {
  // Empty stands for no text being edited. The setters below leave this record alone, so a new
  // reading after a send still gives what the test put here.
  std::optional<nlohmann::json> attrs;
  // One line per setter call, in call order, so a test can compare the whole history and notice an
  // extra send as well as a missing one.
  std::vector<std::string> sent;
  std::optional<nlohmann::json> attributes() override { return attrs; }
  void setFamily(const std::string& f) override { sent.push_back("family " + f); }
  void setSize(std::int64_t p) override { sent.push_back("size " + std::to_string(p)); }
  void setBoldItalic(bool b, bool i) override {
    sent.push_back(std::string("bold ") + (b ? "1" : "0") + " italic " + (i ? "1" : "0"));
  }
  void setFace(const std::string& ps) override { sent.push_back("face " + ps); }
  void setFill(const std::string& hex) override { sent.push_back("fill " + hex); }
  void setAlignment(const std::string& code) override { sent.push_back("align " + code); }
  void setCharacter(const nlohmann::json& options) override { sent.push_back("character " + options.dump()); }
};

// Joins the row to a fake text, a made-up style catalogue and a scheduler that only stores its
// steps. A test therefore decides when a turn ends. The text and the step list are declared before
// the row because the row is built on them, and they are destroyed after it.
struct TypeRowState : ::testing::Test {
  FakeText text;
  std::vector<std::function<void()>> turn;
  WexoOptionsTypeRowState row{text,
                              [](const std::string& family) {
                                using M = WexoFontStyleCatalog::Member;
                                // Each family gets the same three styles, with Light first and
                                // without a flag of its own. That lets the tests tell a style
                                // chosen by flags from one that needs its exact face.
                                return std::vector<M>{{"Light", family + "-Light", false, false},
                                                      {"Regular", family + "-Regular", false, false},
                                                      {"Bold", family + "-Bold", true, false}};
                              },
                              [this](std::function<void()> step) { turn.push_back(std::move(step)); }};
  // Runs the steps queued so far. Swapping the list out first leaves a step queued by another step
  // for the following turn, and it keeps push_back from invalidating the loop's iterators.
  void next_turn() {
    std::vector<std::function<void()>> steps;
    steps.swap(turn);
    for (auto& step : steps) step();
  }
};

// sync() reads the text at once but holds back sends until a queued step has run. The test passes
// through three readings: no text, a plain record, and a mixed one.
TEST_F(TypeRowState, reads_the_edited_text_and_sends_nothing_until_the_next_turn) {
  EXPECT_FALSE(row.isTextTarget());
  EXPECT_EQ(row.size, 24) << "until the first reading";
  row.sync();
  EXPECT_FALSE(row.isTextTarget()) << "no text is being edited";
  next_turn();

  // The bold flag picks the member whose bold flag is set, so the style becomes "Inter-Bold"
  // although the record names no style.
  text.attrs = nlohmann::json{{"isText", 1}, {"family", "Inter"}, {"size", 30}, {"bold", 1}, {"align", "c"}};
  row.sync();
  EXPECT_TRUE(row.isTextTarget());
  EXPECT_EQ(row.family, "Inter");
  EXPECT_EQ(row.size, 30);
  EXPECT_EQ(row.styleID, "Inter-Bold");
  // While the reading is applied, the controls' echoes send nothing.
  row.styleChanged("Inter-Light");
  row.commitSize(40);
  row.pickPresetSize(36);
  EXPECT_TRUE(text.sent.empty());
  next_turn();
  // The hold is over by now. This call is silent for another reason: the ID equals the style the
  // row already shows, so there is no edit to send.
  row.styleChanged("Inter-Bold");
  EXPECT_TRUE(text.sent.empty()) << "the row's own choice";

  // A mixed family also makes the style mixed and clears its ID, since no single member could
  // stand for the selection. The size 9 in the record is ignored because sizeMixed is set.
  text.attrs = nlohmann::json{{"isText", 1}, {"family", "Inter"}, {"familyMixed", 1}, {"sizeMixed", 1}, {"size", 9}};
  row.sync();
  EXPECT_EQ(row.family, std::string(WexoOptionsTypeRow::kMixedFamily));
  EXPECT_EQ(row.familyList({"Inter", "DejaVu Sans"}).front(), std::string(WexoOptionsTypeRow::kMixedFamily));
  EXPECT_TRUE(row.styleMixed);
  EXPECT_EQ(row.styleID, "");
  EXPECT_EQ(row.size, 30) << "a mixed size keeps the box's value";
}

TEST_F(TypeRowState, each_control_sends_its_edit) {
  text.attrs = nlohmann::json{{"isText", 1}, {"family", "Inter"}, {"size", 12}};
  row.sync();
  next_turn();
  // Of these three commits only the last is sent. The mixed entry is a label and no family, and
  // the second call passes false, which keeps "DejaVu Sans" from going out.
  row.commitFamily(std::string(WexoOptionsTypeRow::kMixedFamily), true);
  row.commitFamily("DejaVu Sans", false);
  row.commitFamily("Noto Serif", true);
  // The fake text still reports Inter, so the new family and its Regular style cannot have come
  // from its record. They follow from the commit.
  EXPECT_EQ(row.familyReal, "Noto Serif");
  EXPECT_EQ(row.styleID, "Noto Serif-Regular");
  // Bold goes out as bold and italic flags. Light cannot be expressed by flags and is sent by its
  // face name. An ID outside the family's members sends nothing.
  row.styleChanged("Noto Serif-Bold");
  row.styleChanged("Noto Serif-Light");
  row.styleChanged("Nobody-Black");
  // 300 is sent as 288 and 5.5 as 6. NaN has no size to send and leaves no line in the list.
  for (double v : {300.0, 5.5, std::nan("")}) row.commitSize(v);
  row.pickPresetSize(36);
  EXPECT_EQ(row.size, 36);
  row.applyColor("#ff0000");
  next_turn();
  row.applyAlignment("r");
  EXPECT_EQ(row.tattrs.align, "l") << "read again from the text, which the fake leaves";
  // The expected sends stand in call order. The refused family commits, the unknown style and the
  // NaN size have no entry.
  const std::vector<std::string> want = {"family Noto Serif",  "bold 1 italic 0", "face Noto Serif-Light",
                                         "size 288",           "size 6",          "size 36",
                                         "fill #ff0000",       "align r"};
  EXPECT_EQ(text.sent, want);
}

}  // namespace
}  // namespace brenlow
