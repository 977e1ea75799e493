/*
 * Checks that the reference anchor index taken from the installed document source is held to 0 to
 * 8, so 12 reads as 8 and -3 as 0, and that it is 0 without a source or without facts.
 */
#include "Brenlow/models/palettes/active_document.h"

#include <gtest/gtest.h>

namespace brenlow {

namespace {

TEST(ActiveDocument, the_reference_anchor_is_held_in_range_and_zero_without_a_window) {
  set_active_document_source(nullptr);
  EXPECT_EQ(activeReferenceAnchorIndex(), 0);
  struct Case {
    int published, read;
  } cases[] = {{4, 4}, {12, 8}, {-3, 0}, {8, 8}};
  for (const Case& c : cases) {
    set_active_document_source([&] { return WexoActiveDocumentFacts{c.published, "", ""}; });
    EXPECT_EQ(activeReferenceAnchorIndex(), c.read);
  }
  set_active_document_source([] { return std::optional<WexoActiveDocumentFacts>(); });
  EXPECT_EQ(activeReferenceAnchorIndex(), 0);
  // The source is shared by the whole process, so it is removed for later tests.
  set_active_document_source(nullptr);
}

}  // namespace

}  // namespace brenlow
