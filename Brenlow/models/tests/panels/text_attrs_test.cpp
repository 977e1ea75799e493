// The text palettes' attribute record: defaults, value forms, leading and
// the hand-over on a later main-queue turn.

#include <gtest/gtest.h>

#include <limits>
#include <string>

#include <nlohmann/json.hpp>

#include "Brenlow/models/text/WexoTextAttrs.h"
#include "platform/main_queue.h"

using brenlow::WexoTextAttrs;
using nlohmann::json;

// An empty object, null and an array all have to pass through the same constructor without
// throwing and give identical records. Callers can therefore hand over whatever they hold when
// nothing is selected.
TEST(TextAttrs, an_empty_dictionary_gives_the_defaults) {
  for (const json& empty : {json::object(), json(nullptr), json::array()}) {
    const WexoTextAttrs a(empty);
    EXPECT_EQ(a.family, "Helvetica");
    EXPECT_EQ(a.size, 12);
    EXPECT_TRUE(a.leadingAuto);
    // The automatic leading is 1.2 times the size, so the default size of 12 gives 14.4. The
    // comparison allows for the last bits, because 1.2 has no exact binary form.
    EXPECT_DOUBLE_EQ(a.leading, 14.4);
    EXPECT_DOUBLE_EQ(a.leadingComputed, 14.4);
    EXPECT_EQ(a.tracking, 0);
    EXPECT_TRUE(a.kerningAuto);
    EXPECT_EQ(a.align, "l");
    EXPECT_EQ(a.hscale, 100);
    EXPECT_EQ(a.vscale, 100);
    EXPECT_EQ(a.caps, "none");
    EXPECT_EQ(a.direction, "ltr");
    EXPECT_EQ(a.digits, "default");
    EXPECT_TRUE(a.liga);
    EXPECT_FALSE(a.dlig);
    EXPECT_FALSE(a.isText);
    EXPECT_FALSE(a.subscript_);
    EXPECT_EQ(a.variations, "");
    EXPECT_EQ(a.sampleText, "");
  }
}

// A number, or text that reads as one, makes the leading explicit. "auto", other text such as
// "tight", a boolean and a missing key all leave it automatic, and then it follows leadingComputed
// when that is given, or 1.2 times the size: 20 gives 24 and 10 gives 12.
TEST(TextAttrs, leading_is_automatic_or_explicit_with_the_computed_value) {
  struct Case {
    json dict;
    bool automatic;
    // The two part only when an explicit leading comes with its own computed value, as in the row
    // with 18 and 24. Without one, the explicit 18 also serves as the computed value.
    double leading, computed;
  };
  const Case cases[] = {
      {{{"size", 20}, {"leading", "auto"}}, true, 24, 24},
      {{{"size", 20}, {"leading", "auto"}, {"leadingComputed", 23.5}}, true, 23.5, 23.5},
      {{{"size", 20}, {"leading", 18}}, false, 18, 18},
      {{{"size", 20}, {"leading", 18}, {"leadingComputed", 24}}, false, 18, 24},
      {{{"size", 20}, {"leading", "18"}}, false, 18, 18},
      {{{"size", 20}, {"leading", "tight"}}, true, 24, 24},
      {{{"size", 20}, {"leading", true}}, true, 24, 24},
      {{{"size", 10}}, true, 12, 12},
  };
  for (const Case& c : cases) {
    // The rows carry no names, so the dumped dictionary is what identifies a failing one.
    SCOPED_TRACE(c.dict.dump());
    const WexoTextAttrs a(c.dict);
    EXPECT_EQ(a.leadingAuto, c.automatic);
    EXPECT_DOUBLE_EQ(a.leading, c.leading);
    EXPECT_DOUBLE_EQ(a.leadingComputed, c.computed);
  }
}

TEST(TextAttrs, values_read_in_their_forms_with_fallbacks) {
  struct Case {
    json dict;
    // A plain function pointer takes only lambdas without captures, so each row writes its
    // expected values inside its own lambda.
    void (*check)(const WexoTextAttrs&);
  };
  // Finite, but far beyond what an integer can hold. A tracking of this size reads as 0, and is
  // not pulled to some largest value.
  const double huge = std::numeric_limits<double>::max();
  // Text counts as a number only when the whole of it reads as one: "14.5" is taken, while a
  // leading space or a decimal comma gives the default 12. Whole-number fields round halves away
  // from zero, so 12.5 becomes 13 and -12.5 becomes -13. Kerning goes off for the text "off" but
  // not for the number 0. The field subscript_ is filled from the key "subscript", and a key
  // spelled like the field is ignored.
  const Case cases[] = {
      {{{"size", "14.5"}}, [](const WexoTextAttrs& a) { EXPECT_EQ(a.size, 14.5); }},
      {{{"size", " 14.5"}}, [](const WexoTextAttrs& a) { EXPECT_EQ(a.size, 12); }},
      {{{"size", "14,5"}}, [](const WexoTextAttrs& a) { EXPECT_EQ(a.size, 12); }},
      {{{"tracking", 12.5}}, [](const WexoTextAttrs& a) { EXPECT_EQ(a.tracking, 13); }},
      {{{"tracking", -12.5}}, [](const WexoTextAttrs& a) { EXPECT_EQ(a.tracking, -13); }},
      {{{"tracking", huge}}, [](const WexoTextAttrs& a) { EXPECT_EQ(a.tracking, 0); }},
      {{{"hscale", 99.5}, {"vscale", "80.4"}},
       [](const WexoTextAttrs& a) {
         EXPECT_EQ(a.hscale, 100);
         // Text is parsed first and rounded afterwards, so "80.4" arrives as 80.
         EXPECT_EQ(a.vscale, 80);
       }},
      {{{"hscale", 1e12}}, [](const WexoTextAttrs& a) { EXPECT_EQ(a.hscale, 100); }},
      {{{"kerning", "off"}}, [](const WexoTextAttrs& a) { EXPECT_FALSE(a.kerningAuto); }},
      {{{"kerning", 0}}, [](const WexoTextAttrs& a) { EXPECT_TRUE(a.kerningAuto); }},
      {{{"kerning", "metrics"}}, [](const WexoTextAttrs& a) { EXPECT_TRUE(a.kerningAuto); }},
      {{{"family", ""}}, [](const WexoTextAttrs& a) { EXPECT_EQ(a.family, "Helvetica"); }},
      {{{"family", 3}}, [](const WexoTextAttrs& a) { EXPECT_EQ(a.family, "Helvetica"); }},
      {{{"family", "Inter"}, {"familyMixed", true}},
       [](const WexoTextAttrs& a) {
         // The mixed flag does not blank the family; both are kept side by side.
         EXPECT_EQ(a.family, "Inter");
         EXPECT_TRUE(a.familyMixed);
       }},
      {{{"liga", "yes"}}, [](const WexoTextAttrs& a) { EXPECT_FALSE(a.liga); }},
      {{{"liga", 0}, {"dlig", 1}},
       [](const WexoTextAttrs& a) {
         // Numbers serve as flags, so 0 switches off liga although its default is on.
         EXPECT_FALSE(a.liga);
         EXPECT_TRUE(a.dlig);
       }},
      {{{"subscript", 1}}, [](const WexoTextAttrs& a) { EXPECT_TRUE(a.subscript_); }},
      {{{"subscript_", true}}, [](const WexoTextAttrs& a) { EXPECT_FALSE(a.subscript_); }},
      {{{"bold", 2}, {"italic", "true"}, {"isText", true}},
       [](const WexoTextAttrs& a) {
         EXPECT_TRUE(a.bold);
         // Text is no flag, not even "true", and reads as off.
         EXPECT_FALSE(a.italic);
         EXPECT_TRUE(a.isText);
       }},
      {{{"align", 2}, {"caps", "small"}, {"direction", "rtl"}, {"digits", 4}},
       [](const WexoTextAttrs& a) {
         // A value of the wrong type gives the field's own default: the number 2 leaves the
         // alignment at "l".
         EXPECT_EQ(a.align, "l");
         EXPECT_EQ(a.caps, "small");
         EXPECT_EQ(a.direction, "rtl");
         EXPECT_EQ(a.digits, "default");
       }},
      {{{"baseline", "-3"}, {"indentFirst", 12}, {"spaceAfter", "x"}},
       [](const WexoTextAttrs& a) {
         EXPECT_EQ(a.baseline, -3);
         EXPECT_EQ(a.indentFirst, 12);
         // Text that is no number falls to 0, while "-3" above is read with its sign.
         EXPECT_EQ(a.spaceAfter, 0);
       }},
      {{{"fill", "#ff0000"}, {"fillMixed", 1}, {"sampleText", "Ab"}, {"variations", "\"wght\" 700"}},
       [](const WexoTextAttrs& a) {
         EXPECT_EQ(a.fill, "#ff0000");
         EXPECT_TRUE(a.fillMixed);
         EXPECT_EQ(a.sampleText, "Ab");
         EXPECT_EQ(a.variations, "\"wght\" 700");
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.dict.dump());
    c.check(WexoTextAttrs(c.dict));
  }
}

TEST(TextAttrs, delivery_builds_now_and_hands_over_on_a_later_turn) {
  // Blocks left by earlier tests are run first, so the later drain handles only what this test
  // queues.
  platform::drain_main_queue();
  json dict = {{"family", "Inter"}, {"size", 30}};
  int calls = 0;
  WexoTextAttrs got;
  // The callback captures locals by reference, so the queue has to be drained before this test
  // returns.
  brenlow::deliverTextAttrs(dict, [&](const WexoTextAttrs& a) {
    ++calls;
    got = a;
  });
  // The record was built from the dictionary as it stood at the call.
  dict["family"] = "Other";
  // A count of zero here shows that the callback is not run inside the call itself.
  EXPECT_EQ(calls, 0);
  platform::drain_main_queue();
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(got.family, "Inter");
  // The derived leading travels with the record: 30 times 1.2 is 36.
  EXPECT_DOUBLE_EQ(got.leading, 36);
}
