/*
 * Checks that an editor's JSON reply is read leniently: "handled" or "editing" marks it as
 * handled, a length given as text counts as 0, and a reply that is no JSON object gives the
 * default result.
 */
#include "Brenlow/models/engine/WexoTextEditResult.h"

#include <gtest/gtest.h>

namespace brenlow {
namespace {

TEST(TextEditResult, reads_what_the_editor_replies) {
  EXPECT_EQ(WexoTextEditResult::from_reply(R"({"handled":true,"text":"Hi","has_selection":true,"length":2})"),
            (WexoTextEditResult{true, "Hi", true, 2}));
  EXPECT_EQ(WexoTextEditResult::from_reply(R"({"editing":true,"length":"2"})"), (WexoTextEditResult{true, "", false, 0}));
  EXPECT_EQ(WexoTextEditResult::from_reply("[1]"), WexoTextEditResult{});
  EXPECT_EQ(WexoTextEditResult::from_reply("not json"), WexoTextEditResult{});
}

}  // namespace
}  // namespace brenlow
