// The Drop Shadow dialog's values: the defaults, typed values kept as read
// (outside the sliders' ranges too), whole-number field texts, and the typed
// texts that change nothing.

#include "Brenlow/models/dialogs/WexoDropShadowModel.h"

#include <gtest/gtest.h>

#include <limits>

namespace brenlow {
namespace {

using Field = WexoDropShadowModel::Field;

// Pins the starting values as a user sees them, through the field texts. The rejected rows of the
// next test rely on them: a refused text has to leave blur at 3.
TEST(DropShadowModel, starts_at_three_three_three_and_fifty_in_black) {
  WexoDropShadowModel model;
  EXPECT_EQ(model.fieldText(Field::dx), "3");
  EXPECT_EQ(model.fieldText(Field::dy), "3");
  EXPECT_EQ(model.fieldText(Field::blur), "3");
  EXPECT_EQ(model.fieldText(Field::opacity), "50");
  EXPECT_EQ(model.colorHex(), "#000000");
  // The rows are read by position: index 2 must carry the upper bound 50 and index 3 the percent
  // sign, so reordering them breaks these checks.
  const auto& rows = WexoDropShadowModel::rows();
  EXPECT_EQ(rows[2].upper, 50);
  EXPECT_STREQ(rows[3].unit, "%");
}

TEST(DropShadowModel, typed_texts_are_stored_as_read_when_finite) {
  struct Case {
    Field field;
    const char* typed;
    bool taken;
    double stored;
    const char* shown;
  } cases[] = {
      {Field::blur, "80", true, 80, "80"},
      {Field::dx, "-250", true, -250, "-250"},
      {Field::dy, " 2,6 ", true, 2.6, "3"},
      {Field::opacity, "12.5", true, 12.5, "13"},
      {Field::dx, "-0.2", true, -0.2, "0"},
      {Field::blur, "abc", false, 3, "3"},
      {Field::blur, "", false, 3, "3"},
      {Field::blur, "inf", false, 3, "3"},
      {Field::blur, "1e999", false, 3, "3"},
      {Field::blur, "nan", false, 3, "3"},
      {Field::blur, "4+4", false, 3, "3"},
  };
  // A fresh model for each row means that it starts from the defaults and that told counts only
  // this row's notifications.
  for (const Case& c : cases) {
    WexoDropShadowModel model;
    int told = 0;
    model.add_observer([&] { ++told; });
    EXPECT_EQ(model.commitFieldText(c.field, c.typed), c.taken) << c.typed;
    EXPECT_DOUBLE_EQ(model.value(c.field), c.stored) << c.typed;
    EXPECT_EQ(model.fieldText(c.field), c.shown) << c.typed;
    // Observers hear of a commit only when the value really changes. The 3 is the starting value
    // of dx, dy and blur; opacity starts at 50, but its one row stores 12.5, so the condition
    // holds there too.
    EXPECT_EQ(told > 0, c.taken && c.stored != 3) << c.typed;
  }
  WexoDropShadowModel model;
  // setValue skips the text parsing, so it has to refuse a non-finite number itself and keep the
  // 50.
  model.setValue(Field::opacity, std::numeric_limits<double>::infinity());
  EXPECT_EQ(model.value(Field::opacity), 50);
}

}  // namespace
}  // namespace brenlow
