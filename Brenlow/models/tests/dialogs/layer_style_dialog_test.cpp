// The Layer Style dialog's value model headless: the row order read from a
// dictionary, the start state, the bindings and field edits with the number
// kinds they write, filter effects added, deleted and renumbered, moving
// rows, the Preview switch and the panels of filter rows.
#include "Brenlow/models/dialogs/WexoLayerStyleDialogView.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace brenlow {
namespace {

using View = WexoLayerStyleDialogView;
using Section = View::Section;
using FxRow = View::FxRow;
using Effects = View::Effects;

// Turns rows into one string so that a whole order is compared at once: a section gives its raw
// value, a filter gives "f" and its number, as in "Drop Shadow, f1". No rows give an empty string.
std::string describe(const std::vector<FxRow>& rows) {
  std::string out;
  for (const FxRow& r : rows) {
    if (!out.empty()) out += ", ";
    out += r.isFilter() ? "f" + std::to_string(r.filter) : View::facts(r.section).rawValue;
  }
  return out;
}

// Writes an order as the dictionary stores it: ord.n holds the count and ord.0, ord.1 and so on
// hold the codes. Codes 0 to 8 stand for sections (5 is Bevel & Emboss, 0 is Drop Shadow), and 100
// + i stands for filter i. Without a filter count flt.n stays absent, which differs from a stored
// zero.
Effects order(std::vector<std::int32_t> codes, std::optional<std::int32_t> filters = std::nullopt) {
  Effects fx;
  fx["ord.n"] = static_cast<std::int32_t>(codes.size());
  for (std::size_t j = 0; j < codes.size(); ++j) fx["ord." + std::to_string(j)] = codes[j];
  if (filters) fx["flt.n"] = *filters;
  return fx;
}

// Runs the view with callbacks that record what they are given. The lambdas capture this, so a
// copied or moved Dialog would still report into the first one. The view is declared last: it is
// built after the recorders and destroyed before them, so no callback meets a vector that doesn't
// exist.
struct Dialog {
  explicit Dialog(const Effects& fx = {}, Section first = Section::dropShadow, double limit = 250)
      : view("Layer 1", fx, first, [this](const Effects& e) { oks.push_back(e); }, [this] { ++cancels; }, limit,
             [this](const Effects& e) { previews.push_back(e); },
             [this](bool on, const Effects& e) { toggles.emplace_back(on, e); }) {}
  std::vector<Effects> oks, previews;
  // Holds the switch's new state together with the dictionary handed over at that moment. It is
  // kept apart from previews, so a test can tell which of the two callbacks carried a change.
  std::vector<std::pair<bool, Effects>> toggles;
  int cancels = 0;
  View view;
};

// These are the nine section rows in the order used when the dictionary names none. Corner Radius
// has order code 9 but no row here, which is why order counts below are one higher than the number
// of rows.
const char* kSections = "Bevel & Emboss, Stroke, Inner Shadow, Inner Glow, Satin, Color Overlay, Gradient Overlay, "
                        "Outer Glow, Drop Shadow";

// The expected order has three parts: rows named by ord entries, then sections not yet named in
// their fixed order, then filters not yet named by number. A row appears once however often its
// code occurs, and a code that matches no section and no existing filter is dropped.
TEST(LayerStyleDialogView, row_order_follows_the_order_entries_then_sections_then_filters) {
  struct Case {
    const char* name;
    Effects fx;
    std::string rows;
  };
  // After these edits ord.0 is Drop Shadow, ord.2 is Outer Glow, and ord.1, ord.3 and ord.4 are
  // absent although ord.n says 5. Reading must step over a gap and not stop at it, or Outer Glow
  // would fall back to its fixed place.
  Effects gaps = order({0, 0, 1});
  gaps["ord.n"] = std::int32_t{5};
  gaps.erase("ord.1");
  // The count 2.9 is cut to 2, not rounded to 3: f0 and f1 appear in the result and f2 doesn't.
  Effects fractional = order({101, 0}, 2);
  fractional["flt.n"] = 2.9;
  const Case cases[] = {
      {"default order", order({5, 2, 3, 4, 6, 7, 8, 1, 0, 9}), kSections},
      {"filters named among sections", order({100, 0, 101}, 2),
       "f0, Drop Shadow, f1, Bevel & Emboss, Stroke, Inner Shadow, Inner Glow, Satin, Color Overlay, "
       "Gradient Overlay, Outer Glow"},
      {"filter beyond the count", order({105}, 2), std::string(kSections) + ", f0, f1"},
      {"count above 32 is 32", order({131, 132}, 50), [] {
         // Of the 50 filters asked for, 32 exist, numbered 0 to 31. Code 131 therefore names f31
         // and code 132 names nothing, which leaves f0 to f30 to follow the sections.
         std::string s = std::string("f31, ") + kSections;
         for (int i = 0; i < 31; ++i) s += ", f" + std::to_string(i);
         return s;
       }()},
      {"duplicates and codes without a section", order({2, 2, 102, 9, 10, 99, -1}, 1),
       "Stroke, Bevel & Emboss, Inner Shadow, Inner Glow, Satin, Color Overlay, Gradient Overlay, Outer Glow, "
       "Drop Shadow, f0"},
      {"missing entries are passed over", gaps,
       "Drop Shadow, Outer Glow, Bevel & Emboss, Stroke, Inner Shadow, Inner Glow, Satin, Color Overlay, Gradient Overlay"},
      {"no order count", Effects{{"flt.n", std::int32_t{1}}}, std::string(kSections) + ", f0"},
      {"zero order count", Effects{{"ord.n", std::int32_t{0}}, {"ord.0", std::int32_t{0}}}, kSections},
      {"negative order count", Effects{{"ord.n", std::int32_t{-3}}, {"ord.0", std::int32_t{0}}}, kSections},
      {"negative filter count", order({100}, -4), kSections},
      {"counts read as integers", fractional, "f1, Drop Shadow, " + [] {
         // Drop Shadow is already named by the order, so it is cut from the end of the fixed list
         // here.
         std::string s = kSections;
         return s.substr(0, s.rfind(", Drop Shadow"));
       }() + ", f0"},
  };
  for (const Case& c : cases) EXPECT_EQ(describe(View::rowOrder(c.fx)), c.rows) << c.name;
}

// An empty layer dictionary must give exactly the defaults, both in the view and through OK.
// Otherwise opening the dialog and confirming it would change a layer nobody edited.
TEST(LayerStyleDialogView, starts_from_the_defaults_with_the_layer_dictionary_over_them) {
  Dialog empty;
  EXPECT_EQ(empty.view.fx().size(), 91u);
  EXPECT_EQ(empty.view.fx(), View::defaultEffects());
  EXPECT_TRUE(empty.view.previewOn());
  EXPECT_EQ(empty.view.selection(), FxRow::style(Section::dropShadow));
  EXPECT_EQ(describe(empty.view.rows()), kSections);
  empty.view.ok();
  ASSERT_EQ(empty.oks.size(), 1u);
  EXPECT_EQ(empty.oks[0], View::defaultEffects());
  // There are ten entries for nine rows, because the order also carries the code for Corner
  // Radius.
  EXPECT_EQ(View::intOf(empty.oks[0], "ord.n"), 10);
  for (const View::SectionFacts& s : View::sections()) EXPECT_FALSE(View::boolOf(empty.oks[0], s.enableKey));

  // A stored value replaces its default (ds.size 17), and a key the layer lacks keeps its default
  // (ds.distance 5). The extra later.key must come back from OK, so that confirming the dialog
  // doesn't lose entries it has no field for.
  Dialog layer({{"ds.size", 17.0}, {"later.key", std::int32_t{4}}}, Section::stroke);
  EXPECT_EQ(layer.view.doubleValue("ds.size"), 17);
  EXPECT_EQ(layer.view.intValue("later.key"), 4);
  EXPECT_EQ(layer.view.doubleValue("ds.distance"), 5);
  EXPECT_EQ(layer.view.selection(), FxRow::style(Section::stroke));
  layer.view.ok();
  EXPECT_EQ(View::intOf(layer.oks.at(0), "later.key"), 4);

  // The limit is the bound rounded to a whole number and never below 1: 7.5 gives 8, 20.49 gives
  // 20, while 0.4 and -3 both end at 1.
  const std::pair<double, double> limits[] = {{0.4, 1}, {7.5, 8}, {15, 15}, {-3, 1}, {20.49, 20}};
  for (const auto& [bound, limit] : limits) EXPECT_EQ(View::cornerRadiusLimit(bound), limit) << bound;
  Dialog narrow({}, Section::cornerRadius, 7.5);
  EXPECT_EQ(narrow.view.panel(FxRow::style(Section::cornerRadius)).front().hi, 8);
}

// Opacity is stored as a byte and shown as a percentage, rounded both ways. Storing 50 % gives
// 127.5 and so 128; showing 128 gives 50.2 and so 50.
TEST(LayerStyleDialogView, percent_bindings_show_and_store_opacity_bytes) {
  struct Shown {
    std::optional<std::int32_t> stored;
    std::int64_t percent;
  };
  // Bytes outside 0 to 255 show as the nearer end, so 300 reads 100 and -5 reads 0. A key with no
  // stored value reads as fully opaque; that case needs later.opacity, since ds.opacity would be
  // filled from the defaults.
  const Shown shown[] = {{128, 50}, {89, 35}, {255, 100}, {300, 100}, {-5, 0}, {std::nullopt, 100}};
  for (const Shown& s : shown) {
    Dialog d(s.stored ? Effects{{"ds.opacity", *s.stored}} : Effects{});
    EXPECT_EQ(d.view.percentValue(s.stored ? "ds.opacity" : "later.opacity"), s.percent)
        << (s.stored ? *s.stored : -999);
  }
  struct Typed {
    const char* text;
    std::int64_t stored;
  };
  // A whole number outside 0 to 100 is pulled to the nearer end, but text that isn't a whole
  // number is refused and leaves the default of 90. An emptied field therefore doesn't turn the
  // effect transparent.
  const Typed typed[] = {{"50", 128}, {"35", 89}, {"100", 255}, {"0", 0}, {"150", 255}, {"-3", 0}, {"abc", 90},
                         {"", 90},    {"5.5", 90}};
  for (const Typed& t : typed) {
    Dialog d;
    d.view.editPercent("og.opacity", t.text);
    EXPECT_EQ(d.view.intValue("og.opacity"), t.stored) << t.text;
    EXPECT_TRUE(std::holds_alternative<std::int32_t>(d.view.fx().at("og.opacity"))) << t.text;
  }
  Dialog d;
  // 35 % is stored as 89 and 89 is 34.9 %, so the field shows the number that was typed even
  // though the byte isn't exact.
  d.view.setPercent("ds.opacity", 35);
  EXPECT_EQ(d.view.percentValue("ds.opacity"), 35);
}

// A field takes the whole text as one integer, with surrounding blanks and a plus sign allowed,
// and then clamps it. Fractions, exponents and numbers too big for 64 bits are refused, so the
// default stays. The smallest 64-bit integer still parses and is clamped to 0. Angles wrap into
// the range above -180 up to 180: 190 becomes -170, and -180 becomes 180.
TEST(LayerStyleDialogView, number_and_angle_fields_read_whole_numbers_into_their_range) {
  struct Case {
    const char* key;
    const char* text;
    double lo, hi;
    bool angle;
    double stored;
  };
  const Case cases[] = {
      {"ds.size", "12.5", 0, 250, false, 5},     {"ds.size", " 12 ", 0, 250, false, 12},
      {"ds.size", "\t+7", 0, 250, false, 7},     {"st.size", "999", 0, 50, false, 50},
      {"be.depth", "0", 1, 1000, false, 1},      {"ds.size", "1e2", 0, 250, false, 5},
      {"ds.size", "99999999999999999999", 0, 250, false, 5},
      {"ds.size", "-9223372036854775808", 0, 250, false, 0},
      {"ds.angle", "-190", 0, 0, true, 170},     {"ds.angle", "180", 0, 0, true, 180},
      {"ds.angle", "190", 0, 0, true, -170},     {"ds.angle", "-180", 0, 0, true, 180},
      {"ds.angle", "540", 0, 0, true, 180},      {"ds.angle", "7x", 0, 0, true, 120},
  };
  for (const Case& c : cases) {
    Dialog d;
    if (c.angle) {
      d.view.editAngle(c.key, c.text);
    } else {
      d.view.editNumber(c.key, c.text, c.lo, c.hi);
    }
    EXPECT_EQ(d.view.doubleValue(c.key), c.stored) << c.key << " '" << c.text << "'";
    // The text is read as an integer but must be stored as a double, also when the edit was
    // refused and the default is still there.
    EXPECT_TRUE(std::holds_alternative<double>(d.view.fx().at(c.key))) << c.key << " '" << c.text << "'";
  }
  // Halves round away from zero on both sides. Rounding halves to even would give 2 and -2.
  EXPECT_EQ(View::integerText(2.5), "3");
  EXPECT_EQ(View::integerText(-2.5), "-3");
  EXPECT_EQ(View::decimalText(0.5), "0.5");
  EXPECT_EQ(View::decimalText(1), "1.0");
}

// The dictionary's values are variants, so the kind matters as well as the number. std::get throws
// when another kind is held, which makes each read below a check of the kind too.
TEST(LayerStyleDialogView, each_binding_keeps_its_number_kind) {
  Dialog d;
  d.view.setRowEnabled(FxRow::style(Section::stroke), true);
  d.view.setInt("st.position", 2);
  d.view.setDouble("st.size", 4);
  // Three keys are written as a single change. That is why the four setter calls in this test give
  // four previews and not six. The middle channel, 0.5, becomes 127.5 and is stored as 128.
  d.view.setColor("st.r", "st.g", "st.b", 1.0, 0.5, 0.0);
  const Effects& fx = d.view.fx();
  EXPECT_TRUE(std::get<bool>(fx.at("st.on")));
  EXPECT_EQ(std::get<std::int32_t>(fx.at("st.position")), 2);
  EXPECT_EQ(std::get<double>(fx.at("st.size")), 4);
  EXPECT_EQ(std::get<std::int32_t>(fx.at("st.r")), 255);
  EXPECT_EQ(std::get<std::int32_t>(fx.at("st.g")), 128);
  EXPECT_EQ(std::get<std::int32_t>(fx.at("st.b")), 0);
  // Readers take any numeric kind, and a channel beyond a byte as its end.
  Dialog stored({{"co.r", 300.0}, {"co.g", std::uint8_t{7}}, {"co.b", -4.0f}, {"co.on", std::int32_t{1}}});
  const View::Rgb rgb = stored.view.colorValue("co.r", "co.g", "co.b");
  EXPECT_EQ(rgb.r, 255);
  EXPECT_EQ(rgb.g, 7);
  EXPECT_EQ(rgb.b, 0);
  EXPECT_TRUE(stored.view.rowEnabled(FxRow::style(Section::colorOverlay)));
  // Every change reaches the preview while it is on.
  EXPECT_EQ(d.previews.size(), 4u);
  EXPECT_EQ(d.previews.back(), d.view.fx());
}

// A new filter takes the old count as its number, here 2, and writes its switch, its catalogue
// number and one default per parameter as a double. It becomes the last row and the selected one.
TEST(LayerStyleDialogView, adding_a_filter_effect_writes_its_keys_row_and_order) {
  View::FilterSpec spec{77, "blur", "Blur", {{"a", "A", 0, 10, 2, 1, "", false}, {"b", "B", 0, 1, 0.5, 0.1, "", false}}};
  Effects two = order({5, 2, 3, 4, 6, 7, 8, 1, 0, 100, 101, 9}, 2);
  for (int i = 0; i < 2; ++i) {
    two["flt." + std::to_string(i) + ".on"] = true;
    two["flt." + std::to_string(i) + ".ps"] = std::int32_t{77};
  }
  Dialog d(two);
  d.view.addFilter(spec);
  const Effects& fx = d.view.fx();
  EXPECT_EQ(std::get<std::int32_t>(fx.at("flt.n")), 3);
  EXPECT_EQ(std::get<bool>(fx.at("flt.2.on")), true);
  EXPECT_EQ(std::get<std::int32_t>(fx.at("flt.2.ps")), 77);
  EXPECT_EQ(std::get<double>(fx.at("flt.2.v.a")), 2.0);
  EXPECT_EQ(std::get<double>(fx.at("flt.2.v.b")), 0.5);
  EXPECT_EQ(d.view.rows().back(), FxRow::filterAt(2));
  EXPECT_EQ(d.view.selection(), FxRow::filterAt(2));
  EXPECT_EQ(View::intOf(fx, "ord.n"), 13);
  // The new code goes in front of the closing 9 and not after it, so Corner Radius moves from
  // ord.11 to ord.12 and stays last.
  EXPECT_EQ(View::intOf(fx, "ord.11"), 102);
  EXPECT_EQ(View::intOf(fx, "ord.12"), 9);
  EXPECT_TRUE(d.view.canDeleteSelectedFilter());

  // The decimal field of a fine step.
  const std::pair<const char*, double> edits[] = {{"2", 1}, {"abc", 1}, {"0.25", 0.25}, {" -1e-3 ", 0}, {"1.", 1}, {"nan", 1}};
  // The edits run one after another on the same key, so refused text shows the value left by the
  // step before: "abc" keeps the 1 that "2" was clamped to. Unlike the whole-number fields this
  // one accepts exponents; -1e-3 parses and is clamped to 0.
  for (const auto& [text, stored] : edits) {
    d.view.editDecimal("flt.2.v.b", text, 0, 1);
    EXPECT_EQ(d.view.doubleValue("flt.2.v.b"), stored) << text;
  }

  // With 31 filters there is room for number 31, the last one. With 32 the call must write nothing
  // at all, neither a count of 33 nor keys for filter 32.
  for (const std::int32_t n : {31, 32}) {
    Dialog full(Effects{{"flt.n", n}});
    full.view.addFilter(spec);
    EXPECT_EQ(full.view.intValue("flt.n"), 32) << n;
    EXPECT_EQ(full.view.fx().count("flt.32.on"), 0u);
    EXPECT_EQ(full.view.fx().count("flt.31.on"), n == 31 ? 1u : 0u);
  }
}

// Removing filter k drops its keys, moves each later filter down by one and rewrites the order.
// The selection follows its filter: with f5 selected, removing f0 leaves f4 selected. If the
// selected filter itself goes, the row that takes its place is selected, or the row above when it
// was last.
TEST(LayerStyleDialogView, deleting_a_filter_effect_renumbers_the_later_ones) {
  // Eleven filters whose keys carry their number as values.
  const auto eleven = [] {
    // Eleven filters bring in a two-digit number. As text, flt.10 sorts before flt.2 and begins
    // with flt.1, so renumbering by text order or by a prefix without its closing dot would damage
    // filter 10.
    Effects fx{{"flt.n", std::int32_t{11}}};
    for (int i = 0; i < 11; ++i) {
      const std::string p = "flt." + std::to_string(i) + ".";
      fx[p + "on"] = true;
      fx[p + "ps"] = std::int32_t{i};
      fx[p + "v.radius"] = static_cast<double>(i);
    }
    return fx;
  };
  struct Case {
    const char* name;
    std::int32_t select;  // -1: a section row
    std::int32_t remove;
    std::int64_t count;
    std::vector<double> radii;  // flt.i.v.radius of the filters left
    std::string selection;
  };
  const Case cases[] = {
      {"first of eleven", 5, 0, 10, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}, "f4"},
      {"filter 1 leaves filter 10 to become 9", -1, 1, 10, {0, 2, 3, 4, 5, 6, 7, 8, 9, 10}, "Drop Shadow"},
      {"the selected one hands its place to the next", 4, 4, 10, {0, 1, 2, 3, 5, 6, 7, 8, 9, 10}, "f4"},
      {"the selected last row hands it to the row above", 10, 10, 10, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}, "f9"},
      {"a number out of range changes nothing", 3, 11, 11, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10}, "f3"},
      {"a negative number changes nothing", 3, -1, 11, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10}, "f3"},
  };
  for (const Case& c : cases) {
    Dialog d(eleven());
    if (c.select >= 0) d.view.select(FxRow::filterAt(c.select));
    d.view.removeFilter(c.remove);
    const Effects& fx = d.view.fx();
    EXPECT_EQ(View::intOf(fx, "flt.n"), c.count) << c.name;
    // The fallback of -1 matches no expected radius, so a key lost in renumbering fails the check
    // and doesn't pass as a zero.
    for (std::size_t i = 0; i < c.radii.size(); ++i)
      EXPECT_EQ(View::doubleOf(fx, "flt." + std::to_string(i) + ".v.radius", -1), c.radii[i]) << c.name << " " << i;
    // The number just past the last filter must own no keys, or the next filter added there would
    // inherit old settings.
    EXPECT_TRUE(d.view.filterKeys(static_cast<std::int32_t>(c.count)).empty()) << c.name;
    EXPECT_EQ(describe({d.view.selection()}), c.selection) << c.name;
    // A refused removal doesn't rewrite the order, so the checks below don't apply to it.
    if (c.count == 11) continue;
    // No stale order entry beyond the count.
    const std::int64_t n = View::intOf(fx, "ord.n");
    // Nine sections, the filters left and the closing Corner Radius entry make 9 + 10 + 1 = 20.
    EXPECT_EQ(n, 9 + c.count + 1) << c.name;
    for (const auto& [key, value] : fx) {
      // ord.n has to be skipped, because its suffix is not a number and std::stoll would throw on
      // it.
      if (key.rfind("ord.", 0) != 0 || key == "ord.n") continue;
      EXPECT_LT(std::stoll(key.substr(4)), n) << c.name << " " << key;
    }
    EXPECT_EQ(View::intOf(fx, "ord." + std::to_string(n - 1)), 9) << c.name;
    EXPECT_EQ(describe(View::rowOrder(fx)), describe(d.view.rows())) << c.name;
  }
  Dialog d(eleven());
  d.view.deleteSelectedFilter();  // a section row is selected
  EXPECT_EQ(d.view.intValue("flt.n"), 11);
  EXPECT_FALSE(d.view.canDeleteSelectedFilter());
}

// Every move writes the full order back, so reading the dictionary again must give the rows shown.
// Corner Radius has no row to move and is appended after the last one.
TEST(LayerStyleDialogView, moving_rows_rewrites_the_order_with_corner_radius_last) {
  Effects four{{"flt.n", std::int32_t{4}}};
  Dialog d(four);
  // Rows 0 to 8 are sections and 9 to 12 are f0 to f3, so this lifts f0 and f3 to the top. They
  // keep their order relative to each other.
  d.view.moveRows({9, 12}, 0);
  EXPECT_EQ(describe(d.view.rows()), "f0, f3, " + std::string(kSections) + ", f1, f2");
  const Effects& fx = d.view.fx();
  EXPECT_EQ(View::intOf(fx, "ord.n"), 14);
  EXPECT_EQ(View::intOf(fx, "ord.0"), 100);
  EXPECT_EQ(View::intOf(fx, "ord.1"), 103);
  EXPECT_EQ(View::intOf(fx, "ord.13"), 9);
  // The target counts positions before the row is taken out. Place 3 lies in front of Stroke, so
  // f0 ends up at index 2, between Bevel & Emboss and Stroke.
  d.view.moveRows({0}, 3);
  EXPECT_EQ(describe(d.view.rows()).substr(0, 29), "f3, Bevel & Emboss, f0, Strok");
  EXPECT_EQ(describe(View::rowOrder(d.view.fx())), describe(d.view.rows()));
  ASSERT_FALSE(d.previews.empty());
  EXPECT_EQ(d.previews.back(), d.view.fx());
}

// While the switch is off, edits still change the dictionary but no preview is sent. Ticking it
// again hands over the current dictionary through the toggle callback, so both held-back edits
// arrive together.
TEST(LayerStyleDialogView, preview_switch_holds_back_changes_until_it_is_ticked_again) {
  Dialog d;
  d.view.setRowEnabled(FxRow::style(Section::dropShadow), true);
  ASSERT_EQ(d.previews.size(), 1u);
  EXPECT_TRUE(View::boolOf(d.previews[0], "ds.on"));
  d.view.setPreviewOn(false);
  d.view.setRowEnabled(FxRow::style(Section::dropShadow), false);
  d.view.setDouble("ds.size", 9);
  EXPECT_EQ(d.previews.size(), 1u);
  d.view.setPreviewOn(true);
  ASSERT_EQ(d.toggles.size(), 2u);
  EXPECT_FALSE(d.toggles[0].first);
  EXPECT_TRUE(d.toggles[1].first);
  EXPECT_FALSE(View::boolOf(d.toggles[1].second, "ds.on"));
  EXPECT_EQ(View::doubleOf(d.toggles[1].second, "ds.size"), 9);
  // The model doesn't close itself: OK after Cancel still reports, and each calls its own callback
  // once.
  d.view.cancel();
  d.view.ok();
  EXPECT_EQ(d.cancels, 1);
  EXPECT_EQ(d.oks.size(), 1u);
}

TEST(LayerStyleDialogView, catalogue_entries_are_read_with_their_defaults_and_ends_in_order) {
  // The first parameter has its ends swapped, no label and a step of 0. It is read as 2 to 10,
  // labelled with its key and given a step of 1. A parameter without a key and an entry without an
  // id are dropped, while an entry without parameters is kept.
  std::vector<skiabridge::WexoFilterEffectEntry> entries = {
      {5, "swap", "Swapped", {{"r", "", 10, 2, 4, 0, "px", false}, {"", "No key", 0, 1, 0, 1, "", false}}},
      {6, "", "No id", {}},
      {7, "fixed", "Fixed", {}},
  };
  const std::vector<View::FilterSpec> read = View::readFilterCatalog(entries);
  ASSERT_EQ(read.size(), 2u);
  ASSERT_EQ(read[0].params.size(), 1u);
  EXPECT_EQ(read[0].params[0].label, "r");
  EXPECT_EQ(read[0].params[0].min, 2);
  EXPECT_EQ(read[0].params[0].max, 10);
  EXPECT_EQ(read[0].params[0].step, 1);
  EXPECT_EQ(read[1].title, "Fixed");
  // The model's own catalogue: every addable entry has parameters and
  // well-ordered ends.
  ASSERT_FALSE(View::addableFilters().empty());
  for (const View::FilterSpec& spec : View::addableFilters()) {
    EXPECT_FALSE(spec.params.empty()) << spec.id;
    for (const auto& p : spec.params) EXPECT_LE(p.min, p.max) << spec.id << "." << p.key;
  }
}

// A filter row finds its title and panel through flt.i.ps. The value -1 is Camera Raw, and a
// number the catalogue lacks still gets a title and a one-line note, so such a layer can be
// opened.
TEST(LayerStyleDialogView, filter_rows_are_titled_and_paneled_by_their_catalogue_number) {
  const View::FilterSpec& known = View::addableFilters().front();
  Effects fx{{"flt.n", std::int32_t{3}}, {"flt.0.ps", known.ps}, {"flt.1.ps", std::int32_t{-1}},
             {"flt.2.ps", std::int32_t{-77}}};
  Dialog d(fx);
  EXPECT_EQ(d.view.rowTitle(FxRow::filterAt(0)), known.title);
  EXPECT_EQ(d.view.rowTitle(FxRow::filterAt(1)), "Camera Raw");
  EXPECT_EQ(d.view.rowTitle(FxRow::filterAt(2)), "Filter");
  EXPECT_EQ(d.view.rowIdentifierSuffix(FxRow::style(Section::bevel)), "Bevel & Emboss");
  EXPECT_EQ(d.view.enableKey(FxRow::filterAt(2)), "flt.2.on");

  const std::vector<View::PanelRow> first = d.view.panel(FxRow::filterAt(0));
  // There is one row for each parameter, plus a closing note.
  ASSERT_EQ(first.size(), known.params.size() + 1);
  EXPECT_EQ(first[0].keys.at(0), "flt.0.v." + known.params[0].key);
  EXPECT_EQ(first[0].label, known.params[0].label + ":");
  EXPECT_EQ(first.back().kind, View::RowKind::note);
  const std::vector<View::PanelRow> raw = d.view.panel(FxRow::filterAt(1));
  ASSERT_EQ(raw.size(), 3u);
  EXPECT_EQ(raw[0].text, "Camera Raw develop, stored on this layer.");
  const std::vector<View::PanelRow> unknown = d.view.panel(FxRow::filterAt(2));
  ASSERT_EQ(unknown.size(), 1u);
  EXPECT_EQ(unknown[0].text, "Unknown filter.");
  EXPECT_EQ(View::sectionFromRawValue("Satin"), Section::satin);
  // Names must match in case as well; a miss gives no value instead of some default section.
  EXPECT_EQ(View::sectionFromRawValue("satin"), std::nullopt);
}

}  // namespace
}  // namespace brenlow
