/*
 * Checks that one table of channel operations serves three numberings: the Calculations kind, the
 * position in the Apply Image blending list and the engine's operation number. The first test
 * walks the table, looks each entry up again by name and by number, and collects the numbers in
 * sets to rule out duplicates and gaps. A handful of fixed rows then pins actual values, and the
 * second test covers exact spelling and unknown names.
 */
#include "Brenlow/models/dialogs/WexoCalculateKind.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace brenlow {
namespace {

TEST(CalculateKind, the_three_numberings_walk_through_one_table) {
  std::set<std::int32_t> kinds, positions, ops;
  for (const WexoChannelOperation& op : channelOperations()) {
    if (op.kind >= 0) {
      EXPECT_TRUE(kinds.insert(op.kind).second) << op.title;
      EXPECT_EQ(blendingIndex(op.kindRaw), op.kind) << op.kindRaw;
      // Addresses are compared, so the lookup has to return a pointer into the same table that the
      // loop walks, not a copy.
      EXPECT_EQ(operationOfKind(op.kind), &op);
      EXPECT_EQ(calculateKindRawValue(static_cast<WexoCalculateKind>(op.kind)), op.kindRaw);
    }
    if (op.blendingPosition >= 0) {
      EXPECT_TRUE(positions.insert(op.blendingPosition).second) << op.title;
      EXPECT_EQ(applyImageBlendingPosition(op.blendingRaw), op.blendingPosition) << op.blendingRaw;
      EXPECT_EQ(operationOfBlendingPosition(op.blendingPosition), &op);
      // Every blending reaches the engine, Normal as the plain source.
      EXPECT_TRUE(op.engineOp >= -1 && op.engineOp <= 19) << op.title;
      // Only entries with a blending position are collected here. Normal supplies the single -1,
      // so 21 distinct values within -1 to 19 fill that range.
      EXPECT_TRUE(ops.insert(op.engineOp).second) << op.title;
    } else {
      EXPECT_EQ(op.engineOp, -1) << op.title << " is computed without a blending operation";
    }
    EXPECT_EQ(op.scaleAndOffset, op.kindRaw == "add" || op.kindRaw == "subtract") << op.title;
  }
  // Distinct numbers from 0 up, 23 of them with 22 as the largest, leave no gap.
  EXPECT_EQ(kinds.size(), 23u);
  EXPECT_EQ(*kinds.rbegin(), 22);
  EXPECT_EQ(positions.size(), 21u);
  EXPECT_EQ(*positions.rbegin(), 20);
  EXPECT_EQ(ops.size(), 21u);

  struct Row {
    std::int32_t kind, position, engine;
    const char* title;
  } rows[] = {{-1, 0, -1, "Normal"},   {0, 1, 0, "Blend"},         {8, -1, -1, "Composite"},
              {11, 9, 8, "Overlay"},   {12, 19, 18, "Exclusion"},  {13, 20, 19, "Divide"},
              {14, 10, 9, "Soft Light"}, {22, 18, 17, "Hard Mix"}};
  for (const Row& r : rows) {
    // Normal has no kind, so it can only be found by its position.
    const WexoChannelOperation* op =
        r.kind >= 0 ? operationOfKind(r.kind) : operationOfBlendingPosition(r.position);
    ASSERT_NE(op, nullptr) << r.title;
    EXPECT_EQ(op->blendingPosition, r.position) << r.title;
    EXPECT_EQ(op->engineOp, r.engine) << r.title;
    EXPECT_EQ(op->title, r.title);
  }
}

TEST(CalculateKind, names_match_exactly) {
  EXPECT_EQ(blendingIndex("hard-mix"), 22);
  EXPECT_EQ(blendingIndex("blend"), 0);
  // An unknown name gives the count, one past the last kind, while the blending lookup below
  // answers with nullopt.
  for (const char* other : {"Hard-Mix", "hard mix", " hard-mix", "hardMix", "", "normal"})
    EXPECT_EQ(blendingIndex(other), kCalculateKindCount) << other;
  EXPECT_EQ(blendingTitle(WexoCalculateKind::softLight), "Soft Light");
  EXPECT_EQ(blendingTitle(WexoCalculateKind::blend), "Blend");
  EXPECT_EQ(blendingTitle(static_cast<WexoCalculateKind>(23)), "");
  EXPECT_EQ(applyImageBlendingPosition("softLight"), 10);
  EXPECT_EQ(applyImageBlendingPosition("soft-light"), std::nullopt);
  EXPECT_EQ(applyImageBlendingPosition("composite"), std::nullopt);
}

}  // namespace
}  // namespace brenlow
