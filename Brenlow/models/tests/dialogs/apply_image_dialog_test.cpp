// The Apply Image dialog: previews and resets as values change, its
// sentences, document switches that keep or drop the layer and channel, and
// Alt's Reset.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "Brenlow/models/dialogs/WexoApplyImageDialog.h"

namespace brenlow {
namespace {

// Two documents picked so that a switch meets both outcomes: layer 7 is in both, layer 9 in the
// second alone, and the channel values -1 and 1 are shared while 0 and 2 belong to the first. The
// last two lists run in parallel, so value 1 is "Green" in one document and "Alpha 1" in the
// other.
std::vector<WexoApplyImageDoc> docs() {
  return {{0, "first", {{0, "Merged"}, {7, "Layer 1"}}, {"RGB", "Red", "Green", "Blue"}, {-1, 0, 1, 2}},
          {1, "second", {{0, "Merged"}, {7, "Layer 1"}, {9, "Layer 2"}}, {"Gray", "Alpha 1"}, {-1, 1}}};
}

// Records what the dialog sends. OK leaves no log entry and sets only `applied`. The closures
// capture `this`, so a Calls must outlive its dialog; the tests declare it first.
struct Calls {
  std::vector<std::string> log;
  std::optional<WexoApplyImageRequest> last, applied;
  WexoApplyImageDialog::Closures closures() {
    return {[this](const WexoApplyImageRequest& r) {
              log.push_back("preview " + std::to_string(r.opacity));
              last = r;
            },
            [this] { log.push_back("reset"); }, [this](const WexoApplyImageRequest& r) { applied = r; },
            [this] { log.push_back("cancel"); }};
  }
};

TEST(ApplyImageDialog, every_keystroke_previews_or_resets_and_ok_refuses_bad_values) {
  Calls calls;
  WexoApplyImageDialog dialog(docs(), "Layer 1", true, 1, calls.closures());
  dialog.appear();
  ASSERT_EQ(calls.log, (std::vector<std::string>{"preview 100"}));
  EXPECT_EQ(*calls.last, (WexoApplyImageRequest{1, 0, -1, false, 0}));
  EXPECT_EQ(calls.last->blendingCode(), -1) << "Normal";
  calls.log.clear();
  // The empty string is what a user passes through while retyping the field, so it has to take the
  // preview down instead of leaving the old one up.
  for (const char* text : {"", "1", "10", "100"}) dialog.setOpacityText(text);
  EXPECT_EQ(calls.log, (std::vector<std::string>{"reset", "preview 1", "preview 10", "preview 100"}));

  struct Case {
    std::int32_t blending;
    const char* opacity;
    const char* percent;
    const char* scale;
    const char* offset;
    const char* sentence;
  };
  // A row's sentence comes from the one field its blending shows. Row four carries percent "0",
  // which blending 1 would refuse, yet blending 2 complains about the scale.
  const Case cases[] = {
      {0, "0", "50", "1000", "0", "Opacity must be a whole number from 1 to 100 %."},
      {0, "101", "50", "1000", "0", "Opacity must be a whole number from 1 to 100 %."},
      {1, "100", "100", "1000", "0", "Percent must be a whole number from 1 to 99."},
      {2, "100", "0", "999", "999", "Scale must be a whole number from 1000 to 2000."},
      {3, "100", "0", "2000", "-256", "Offset must be a whole number from -255 to 255."},
      {4, "100", "0", "x", "x", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.blending);
    // The dialog is shared by the cases, so a request left from an earlier one would hide a
    // refusal.
    calls.applied.reset();
    dialog.setBlending(c.blending);
    dialog.setOpacityText(c.opacity);
    dialog.setPercentText(c.percent);
    dialog.setScaleText(c.scale);
    dialog.setOffsetText(c.offset);
    dialog.ok();
    if (c.sentence) {
      EXPECT_FALSE(calls.applied);
      EXPECT_EQ(dialog.validationMessage(), c.sentence);
    } else {
      ASSERT_TRUE(calls.applied);
      EXPECT_EQ(calls.applied->percent, 50) << "hidden rows read as their defaults";
      EXPECT_EQ(calls.applied->scale, 1000);
      EXPECT_EQ(calls.applied->blendingCode(), 3);
    }
  }
  dialog.setBlending(1);
  EXPECT_EQ(dialog.percentText(), "0") << "the hidden text comes back into view";
}

TEST(ApplyImageDialog, switching_documents_keeps_a_layer_or_channel_the_new_one_has) {
  Calls calls;
  WexoApplyImageDialog dialog(docs(), "Layer 1", true, 0, calls.closures());
  dialog.setLayerId(7);
  dialog.setChannel(1);
  dialog.setDoc(1);
  EXPECT_EQ(dialog.layerId(), 7u);
  EXPECT_EQ(dialog.channel(), 1);
  dialog.setChannel(1);
  // Layer 9 is missing from document 0, so the layer falls back to 0. Channel 1 stays because it
  // is matched by value, although its name changes from "Alpha 1" to "Green".
  dialog.setLayerId(9);
  dialog.setDoc(0);
  EXPECT_EQ(dialog.layerId(), 0u);
  EXPECT_EQ(dialog.channel(), 1);
  // An index past the list is accepted: no document is selected and the channel falls back to -1.
  dialog.setDoc(5);
  EXPECT_EQ(dialog.channel(), -1);
  EXPECT_EQ(dialog.selectedDoc(), nullptr);
}

TEST(ApplyImageDialog, without_a_preview_nothing_is_sent_and_the_sentence_stays) {
  Calls calls;
  WexoApplyImageDialog dialog(docs(), "Alpha 1 (channel)", false, 1, calls.closures());
  dialog.appear();
  dialog.setOpacityText("0");
  dialog.ok();
  // A valid value typed after the refusal does not clear the sentence while the preview is off.
  dialog.setOpacityText("50");
  EXPECT_TRUE(calls.log.empty());
  EXPECT_TRUE(dialog.validationMessage());

  Calls previewing;
  WexoApplyImageDialog shown(docs(), "Layer 1", true, 1, previewing.closures());
  // Switching off resets once, the edit to 40 is then silent, and switching on sends the values as
  // they stand.
  shown.setPreviewEnabled(false);
  shown.setOpacityText("40");
  shown.setPreviewEnabled(true);
  EXPECT_EQ(previewing.log, (std::vector<std::string>{"reset", "preview 40"}));
  shown.setOptionHeld(true);
  shown.setBlending(5);
  shown.cancelOrReset();
  EXPECT_EQ(shown.doc(), 0) << "Reset goes to the first document";
  EXPECT_EQ(shown.blending(), 0);
  EXPECT_EQ(shown.opacityText(), "100");
  EXPECT_EQ(previewing.log.back(), "preview 100");
  shown.setOptionHeld(false);
  shown.cancelOrReset();
  EXPECT_EQ(previewing.log.back(), "cancel");
}

}  // namespace
}  // namespace brenlow
