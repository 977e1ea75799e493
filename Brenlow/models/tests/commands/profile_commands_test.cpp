// Edit ▸ Assign Profile… and Convert to Profile… through their dialogs'
// callbacks on a real raster facade: what each OK applies and logs, the
// refusals of profile files that cannot be read, and the previews that
// Cancel and closing the dialog end.
#include <gtest/gtest.h>

#include <lcms2.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Brenlow/models/window-controller/WexoProfileCommands.h"
#include "SkiaBridge/WexoDivuzModel.h"
#include "SkiaBridge/raster-facade/file_road.h"
#include "SkiaBridge/raster-facade/modes_and_profiles.h"
#include "packages/utilities/logging/WexoDebugLog.h"
#include "platform/atomic_file.h"
#include "platform/main_queue.h"
#include "platform/user_defaults.h"
#include "raster-colour/lcms_objects.h"
#include "testing/temp_dir.h"

namespace brenlow {
namespace {

using Bytes = std::vector<std::uint8_t>;
using Selection = WexoProfileDialogSelection;

// Returns the bytes of an RGB profile with gamma 2.2 whose description is name. The description
// matters because the log lines quote it, so two profiles built here can be told apart by bytes
// and by text.
Bytes wide_profile(const char* name) {
  const cmsCIExyY white{0.3127, 0.3290, 1.0};
  const cmsCIExyYTRIPLE primaries{{0.64, 0.33, 1.0}, {0.21, 0.71, 1.0}, {0.15, 0.06, 1.0}};
  cmsToneCurve* gamma = cmsBuildGamma(nullptr, 2.2);
  cmsToneCurve* curves[3] = {gamma, gamma, gamma};
  photodoc::color::lcms::Profile profile(cmsCreateRGBProfile(&white, &primaries, curves));
  // All three channels share one curve, so it is freed once. Little CMS keeps its own copy in the
  // profile, which allows this before the profile is used.
  cmsFreeToneCurve(gamma);
  cmsMLU* mlu = cmsMLUalloc(nullptr, 1);
  cmsMLUsetASCII(mlu, "en", "US", name);
  // The tag has to be written before the bytes are taken, or the description would be missing from
  // them. Writing stores a copy, so mlu is freed right after.
  cmsWriteTag(profile.get(), cmsSigProfileDescriptionTag, mlu);
  cmsMLUfree(mlu);
  return photodoc::color::lcms::profile_bytes(profile.get());
}

// Joins a real model to WexoProfileCommands, with hooks that stand in for the windows. The present
// hooks keep the dialog and its closed callback, and open_ records whether one is showing. Tests
// then call the OK, preview and cancel methods as the dialog's buttons would, and look at the
// model, the reports and the log.
class ProfileCommandsBench : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::mark_main_thread();
    model_ = skiabridge::WexoDivuzModel::create();
    std::string error;
    ASSERT_TRUE(model_->files().newDocumentWithWidth(8, 8, 72, 3, 1, 0xC86432, &error)) << error;
    original_ = wide_profile("Original wide");
    // The document starts with a known profile, so a refusal can be checked by comparing against
    // these bytes.
    ASSERT_TRUE(model_->modes().assignICCProfile(original_, "Original wide", &error)) << error;
    // The length is passed explicitly because profile data contains zero bytes that would end a C
    // string early.
    ASSERT_TRUE(platform::write_file_atomically(
        dir_ / "chosen.icc", std::string_view(reinterpret_cast<const char*>(chosen_.data()), chosen_.size())));
    // An existing file with no content; missing.icc is deliberately never written, which gives the
    // other unreadable case.
    ASSERT_TRUE(platform::write_file_atomically(dir_ / "empty.icc", ""));
    WexoProfileCommands::Hooks hooks;
    // Reads model_ at each call, so a test that replaces the model also changes what the commands
    // work on.
    hooks.frame.model = [this] { return model_; };
    hooks.frame.reportError = [this](const std::string& text) { reports_.push_back(text); };
    hooks.profiles = [this] {
      return std::vector<WexoProfileDialogEntry>{{"Chosen wide", (dir_ / "chosen.icc").string()}};
    };
    hooks.defaults = [this]() -> platform::UserDefaults& { return defaults_; };
    hooks.presentAssign = [this](std::shared_ptr<WexoAssignProfileDialog> dialog, std::function<void()> closed) {
      // False tells the commands that no new dialog was shown, and the callback of the open one is
      // left in place.
      if (open_) return false;
      assign_ = std::move(dialog);
      closed_ = std::move(closed);
      open_ = true;
      return true;
    };
    hooks.presentConvert = [this](std::shared_ptr<WexoConvertProfileDialog> dialog, std::function<void()> closed) {
      if (open_) return false;
      convert_ = std::move(dialog);
      closed_ = std::move(closed);
      open_ = true;
      return true;
    };
    hooks.closeDialog = [this] {
      // Closing twice does nothing, so the closed callback runs once per opened dialog through
      // this hook.
      if (!open_) return;
      // Cleared before the callback, so code run from closed_ already sees the dialog as gone.
      open_ = false;
      if (closed_) closed_();
    };
    hooks.applyProofToViews = [this] { ++proofApplied_; };
    commands_ = WexoProfileCommands::create(std::move(hooks));
    // Done last, so that nothing logged during the setup can satisfy a later search.
    utilities::WexoDebugLog::shared().clear();
  }
  // Work still queued runs now, while the members it may use are alive; they are destroyed only
  // after TearDown.
  void TearDown() override { platform::drain_main_queue(); }

  std::vector<std::string> logged() {
    // Draining first brings in lines that are still waiting in the main queue, so the copy below
    // is complete.
    platform::drain_main_queue();
    const auto& lines = utilities::WexoDebugLog::shared().lines();
    return {lines.begin(), lines.end()};
  }
  bool logged_containing(const std::string& text) {
    for (const std::string& line : logged())
      if (line.find(text) != std::string::npos) return true;
    return false;
  }
  // The file name doubles as the selection's name. That is why a log line saying "Chosen wide"
  // shows that the description was read from the profile itself.
  Selection file(const char* name) { return Selection::profile(name, (dir_ / name).string()); }

  korvi::testing::TempDir dir_;
  // Built from dir_, so dir_ must stay declared before it.
  platform::UserDefaults defaults_{dir_ / "defaults.json"};
  std::shared_ptr<skiabridge::WexoDivuzModel> model_;
  std::shared_ptr<WexoProfileCommands> commands_;
  Bytes original_;
  const Bytes chosen_ = wide_profile("Chosen wide");
  std::vector<std::string> reports_;
  std::shared_ptr<WexoAssignProfileDialog> assign_;
  std::shared_ptr<WexoConvertProfileDialog> convert_;
  std::function<void()> closed_;
  bool open_ = false;
  int proofApplied_ = 0;
};

TEST_F(ProfileCommandsBench, assign_ok_applies_what_the_selection_names_and_refuses_files_it_cannot_read) {
  const struct {
    const char* name;
    Selection selection;
    // Empty bytes are a success that leaves the document untagged, which is different from no
    // value at all.
    std::optional<Bytes> profile;  // none: refused, the original kept
    const char* logLine;
  } cases[] = {
      {"a readable file, named by its description", file("chosen.icc"), chosen_, "Assign Profile \u2014 Chosen wide"},
      {"Don't Color Manage untags", Selection::dontColorManage(), Bytes{},
       "Assign Profile \u2014 Don't Color Manage"},
      {"the working profile", Selection::workingRGB(), skiabridge::ModesAndProfiles::workingRGBProfileData(),
       "Assign Profile \u2014 sRGB IEC61966-2.1"},
      {"a missing file", file("missing.icc"), std::nullopt, nullptr},
      {"an empty file", file("empty.icc"), std::nullopt, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::string error;
    // Puts the original profile back for every case, and does so before steps is taken so that
    // this assignment is not counted as a change.
    ASSERT_TRUE(model_->modes().assignICCProfile(original_, "Original wide", &error));
    const std::size_t steps = model_->historyLabels().size();
    reports_.clear();
    utilities::WexoDebugLog::shared().clear();
    commands_->showAssignProfile();
    ASSERT_TRUE(open_);
    // A preview of the choice runs while the dialog is open.
    commands_->assignPreview(c.selection);
    commands_->assignOK(c.selection);
    EXPECT_FALSE(open_) << "OK closes the dialog";
    // The preview started above must not survive OK, whether the choice was applied or refused.
    EXPECT_FALSE(model_->modes().iccProfilePreviewArmed());
    if (c.profile) {
      EXPECT_EQ(model_->iccProfileData(), *c.profile);
      EXPECT_TRUE(reports_.empty());
      EXPECT_TRUE(logged_containing(c.logLine));
    } else {
      EXPECT_EQ(model_->iccProfileData(), original_) << "an unreadable file keeps the profile";
      // A refusal also leaves no step in the history, so there is nothing for the user to undo.
      EXPECT_EQ(model_->historyLabels().size(), steps);
      ASSERT_EQ(reports_.size(), 1u);
      EXPECT_NE(reports_[0].find("The profile could not be read."), std::string::npos) << reports_[0];
      EXPECT_FALSE(logged_containing("Assign Profile \u2014")) << "no summary line after a refusal";
    }
  }
}

TEST_F(ProfileCommandsBench, convert_ok_converts_once_and_refuses_a_destination_it_cannot_read) {
  commands_->showConvertProfile();
  commands_->convertOK(file("missing.icc"), 2);
  EXPECT_FALSE(open_);
  ASSERT_EQ(reports_.size(), 1u);
  EXPECT_NE(reports_[0].find("Convert to Profile"), std::string::npos);
  EXPECT_NE(reports_[0].find("The destination profile could not be read."), std::string::npos);
  EXPECT_EQ(model_->iccProfileData(), original_);

  reports_.clear();
  commands_->showConvertProfile();
  // Previewing first checks that OK still converts the real document and ends up with the chosen
  // profile.
  commands_->convertPreview(Selection::workingRGB());
  commands_->convertOK(Selection::workingRGB(), 0);
  EXPECT_TRUE(reports_.empty());
  EXPECT_EQ(model_->iccProfileData(), skiabridge::ModesAndProfiles::workingRGBProfileData());
  EXPECT_EQ(model_->undoLabel(), "Convert to Profile");
  EXPECT_TRUE(logged_containing("Convert to Profile \u2014 sRGB IEC61966-2.1 (intent 0)"));

  // A refusal of the model is reported, with no summary line.
  utilities::WexoDebugLog::shared().clear();
  std::string error;
  model_ = skiabridge::WexoDivuzModel::create();
  // One channel in place of the three used in SetUp, so the document is not RGB.
  ASSERT_TRUE(model_->files().newDocumentWithWidth(8, 8, 72, 1, 1, 0x808080, &error)) << error;
  commands_->showConvertProfile();
  // The file is readable here, so the single report comes from the model and not from loading the
  // profile.
  commands_->convertOK(file("chosen.icc"), 2);
  ASSERT_EQ(reports_.size(), 1u);
  EXPECT_NE(reports_[0].find("works on RGB documents"), std::string::npos) << reports_[0];
  EXPECT_FALSE(logged_containing("Convert to Profile \u2014"));
}

// "Working RGB" is accepted although the profiles hook lists only "Chosen wide". Intents 0 and 2
// are taken and 7 is refused, even for a listed name.
TEST_F(ProfileCommandsBench, a_conversion_by_name_takes_the_listed_profiles_and_refuses_others_unchanged) {
  const struct {
    const char* name;
    std::int64_t intent;
    std::optional<Bytes> profile;  // none: refused, the original kept
    const char* error;
  } cases[] = {
      {"Chosen wide", 0, chosen_, ""},
      {"Working RGB", 2, skiabridge::ModesAndProfiles::workingRGBProfileData(), ""},
      {"Elsewhere RGB", 2, std::nullopt, "No installed RGB profile is named \u201cElsewhere RGB\u201d."},
      {"Chosen wide", 7, std::nullopt, "The rendering intent is not one Korvi has."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.name) + " " + std::to_string(c.intent));
    std::string error;
    ASSERT_TRUE(model_->modes().assignICCProfile(original_, "Original wide", &error));
    const std::size_t steps = model_->historyLabels().size();
    // Emptied so that the comparison below sees only what the conversion wrote; a success must
    // leave it empty.
    error.clear();
    EXPECT_EQ(commands_->convertToNamed(c.name, c.intent, &error), c.profile.has_value());
    EXPECT_EQ(error, c.error);
    EXPECT_EQ(model_->iccProfileData(), c.profile.value_or(original_));
    // A conversion adds exactly one history step and a refusal none: steps + 1 or steps + 0.
    EXPECT_EQ(model_->historyLabels().size(), steps + (c.profile ? 1 : 0));
    EXPECT_FALSE(open_) << "no dialog";
  }
}

TEST_F(ProfileCommandsBench, cancel_and_closing_end_the_preview_and_a_second_dialog_only_fronts_the_first) {
  for (bool by_cancel : {true, false}) {
    SCOPED_TRACE(by_cancel ? "Cancel" : "close button");
    commands_->showAssignProfile();
    ASSERT_TRUE(open_);
    // The present hook returns false because the assign dialog is open, so convert_ is never set.
    commands_->showConvertProfile();
    EXPECT_FALSE(convert_) << "the open dialog stays the only one";
    commands_->assignPreview(Selection::dontColorManage());
    // While a preview runs the model reports the previewed profile, so ending it has to bring back
    // the original bytes.
    EXPECT_TRUE(model_->iccProfileData().empty()) << "the preview shows the document untagged";
    // Taken after the preview, so the rise checked below can only come from ending it.
    const int applied = proofApplied_;
    if (by_cancel) {
      commands_->assignCancel();
    } else {
      // The close button takes the window away by itself, so the test clears open_ and calls the
      // callback directly, without the closeDialog hook.
      open_ = false;
      closed_();
    }
    EXPECT_EQ(model_->iccProfileData(), original_);
    EXPECT_FALSE(model_->modes().iccProfilePreviewArmed());
    EXPECT_GT(proofApplied_, applied) << "a Color Proof is drawn again over the real profile";
  }
}

}  // namespace
}  // namespace brenlow
