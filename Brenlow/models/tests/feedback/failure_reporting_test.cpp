// The line a refused command leaves in the Errors window and in the log.
#include "Brenlow/models/window-controller/failure_reporting.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "packages/utilities/tests/log_capture.h"

namespace brenlow {

namespace {

// The operation is put in front unless the message already holds it as a whole word, with the same
// case. "Merged" does not count as "Merge", while a name ending in ")" counts even directly before
// a letter, because the boundary lies between a word character and another one. The name is
// matched literally, so the dot in "a.c" does not match "abc", and é is a word character like any
// other letter.
TEST(FailureReporting, composed_text_names_the_operation_once) {
  struct Case {
    const char* operation;
    const char* message;
    const char* shown;
  };
  const std::vector<Case> cases = {
      {"Layer Style", "Layer Style: the layer has no pixels", "Layer Style: the layer has no pixels"},
      {"Merge Down", "nothing to merge", "Merge Down: nothing to merge"},
      {"Merge Down", "Merge Down needs a visible layer below", "Merge Down needs a visible layer below"},
      {"Merge", "Merged layers are locked", "Merge: Merged layers are locked"},
      {"Flatten Image", "flatten image failed", "Flatten Image: flatten image failed"},
      {"Gaussian Blur", "Gaussian Blur: Gaussian Blur: twice", "Gaussian Blur: Gaussian Blur: twice"},
      {"Add (Mask).", "cannot Add (Mask). now", "Add (Mask).: cannot Add (Mask). now"},
      {"Add (Mask)", "cannot Add (Mask)x now", "cannot Add (Mask)x now"},
      {"a.c", "abc was refused", "a.c: abc was refused"},
      {"Résumé", "le Résumé manque", "le Résumé manque"},
      {"Résumé", "Résuméx manque", "Résumé: Résuméx manque"},
      {"Layer", "", "Layer: "},
  };
  for (const Case& c : cases) EXPECT_EQ(composeFailureMessage(c.operation, c.message), c.shown) << c.operation;
}

TEST(FailureReporting, report_logs_the_plain_reason_and_shows_the_composed_one) {
  korvi::testing::LogCapture capture;
  std::vector<std::string> shown;
  auto window = [&](const std::string& text) { shown.push_back(text); };
  // The function returns false even though the report itself went through. The window gets
  // "operation: reason", while the log gets "operation failed: reason"; without a reason both use
  // the same stock sentence.
  EXPECT_FALSE(reportFailureTo("Merge Down", std::string("nothing to merge"), window));
  EXPECT_FALSE(reportFailureTo("Group Layers", std::nullopt, window));
  EXPECT_EQ(shown, (std::vector<std::string>{"Merge Down: nothing to merge", "Group Layers: the operation was refused"}));
  auto logged = [&](const std::string& text) {
    // The text is searched within each line, so whatever else the log writes on that line does not
    // matter.
    for (const std::string& line : capture.lines())
      if (line.find(text) != std::string::npos) return true;
    return false;
  };
  EXPECT_TRUE(logged("Merge Down failed: nothing to merge"));
  EXPECT_TRUE(logged("Group Layers failed: the operation was refused"));
}

TEST(FailureReporting, the_layer_not_changed_alert_names_the_command_and_the_reason) {
  // The command goes into the headline and the reason into the body, where a blank line separates
  // it from the closing sentence.
  const WexoLayerNotChangedAlert alert = layerNotChangedAlert("Content-Aware Fill", "the selection is empty");
  EXPECT_EQ(alert.message, "Content-Aware Fill could not be completed");
  EXPECT_EQ(alert.informative, "the selection is empty\n\nThe layer was not changed.");
}

}  // namespace

}  // namespace brenlow
