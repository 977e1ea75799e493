/*
 * Turns a profile choice into a preview or a committed change on the window's raster session. The
 * show methods build a dialog whose callbacks lead back into the preview, OK and cancel methods,
 * and selectionBytes turns the selection into profile data there. Commits go through
 * WexoRasterCommand, which does the logging and failure reporting. Previews are state held by the
 * session's modes(), so the closed handler given to the window ends them however the dialog goes.
 */
#include "Brenlow/models/window-controller/WexoProfileCommands.h"

#include <filesystem>

#include "Brenlow/models/window-controller/failure_reporting.h"
#include "SkiaBridge/raster-facade/raster_session.h"
#include "SkiaBridge/raster-facade/modes_and_profiles.h"
#include "platform/atomic_file.h"
#include "platform/set_error.h"

namespace brenlow {

namespace {

// Only a label for a working profile without a description; it never supplies profile bytes.
constexpr const char* kFallbackWorkingName = "sRGB IEC61966-2.1";
// Real profiles are at most a few megabytes.
constexpr std::size_t kMaxProfileBytes = std::size_t(64) << 20;

using skiabridge::ModesAndProfiles;
using Kind = WexoProfileDialogSelection::Kind;

}  // namespace

// The constructor is private, so std::make_shared cannot be used. Shared ownership is required:
// without it weak_from_this() would be empty and the dialog callbacks would do nothing.
std::shared_ptr<WexoProfileCommands> WexoProfileCommands::create(Hooks hooks) {
  return std::shared_ptr<WexoProfileCommands>(new WexoProfileCommands(std::move(hooks)));
}

// Folds an unset hook, a missing session and a session without a document into one null, so
// callers need a single test.
std::shared_ptr<skiabridge::RasterSession> WexoProfileCommands::model() const {
  std::shared_ptr<skiabridge::RasterSession> m = hooks_.frame.model ? hooks_.frame.model() : nullptr;
  return m && m->hasDocument() ? m : nullptr;
}

void WexoProfileCommands::closeDialog() {
  if (hooks_.closeDialog) hooks_.closeDialog();
}

// Mode 3 is the one accepted; convertToNamed words a false result as the lack of an RGB raster
// document.
bool WexoProfileCommands::canRun() const {
  std::shared_ptr<skiabridge::RasterSession> m = model();
  return m && m->mode() == 3;
}

std::string WexoProfileCommands::workingName() {
  std::string name = ModesAndProfiles::profileDescription(ModesAndProfiles::workingRGBProfileData());
  return name.empty() ? std::string(kFallbackWorkingName) : name;
}

// An empty result has several causes, so a caller that treats "no profile" differently from a
// failed read must also look at selection.kind.
std::vector<std::uint8_t> WexoProfileCommands::selectionBytes(const WexoProfileDialogSelection& selection) {
  switch (selection.kind) {
    case Kind::dontColorManage:
      return {};
    case Kind::workingRGB:
      return ModesAndProfiles::workingRGBProfileData();
    case Kind::profile:
      break;
  }
  std::vector<std::uint8_t> bytes;
  // The size cap passed here is 64 << 20, or 67,108,864 bytes. On failure a fresh empty vector is
  // returned, so no partly read data gets out.
  if (selection.path.empty() || !platform::read_file(selection.path, &bytes, nullptr, kMaxProfileBytes)) return {};
  return bytes;
}

// ---- Assign Profile ----

void WexoProfileCommands::showAssignProfile() {
  std::shared_ptr<skiabridge::RasterSession> m = model();
  if (!m || !hooks_.presentAssign) return;
  // The name is passed on only when the document carries profile data; an empty string tells the
  // dialog there is none.
  const std::string current = m->iccProfileData().empty() ? std::string() : m->iccProfileName();
  // The callbacks live inside the dialog, so a strong pointer would let an open dialog keep this
  // object alive after its window dropped it.
  std::weak_ptr<WexoProfileCommands> weak = weak_from_this();
  WexoAssignProfileDialog::Callbacks callbacks;
  callbacks.onPreview = [weak](const std::optional<WexoProfileDialogSelection>& selection) {
    if (auto self = weak.lock()) self->assignPreview(selection);
  };
  callbacks.onOK = [weak](const WexoProfileDialogSelection& selection) {
    if (auto self = weak.lock()) self->assignOK(selection);
  };
  callbacks.onCancel = [weak] {
    if (auto self = weak.lock()) self->assignCancel();
  };
  // hooks_.defaults is called without a test, unlike hooks_.profiles, so it must be set whenever
  // presentAssign is.
  auto dialog = std::make_shared<WexoAssignProfileDialog>(
      current, workingName(), hooks_.profiles ? hooks_.profiles() : std::vector<WexoProfileDialogEntry>(),
      std::move(callbacks), hooks_.defaults());
  // Runs after OK and Cancel as well, so ending a preview that has already ended must be harmless.
  hooks_.presentAssign(std::move(dialog), [weak] {
    auto self = weak.lock();
    if (!self) return;
    if (auto m = self->model()) m->modes().endICCProfilePreview();
    if (self->hooks_.applyProofToViews) self->hooks_.applyProofToViews();
  });
}

// No selection means the preview is off. Don't Color Manage is a selection, and its empty bytes go
// to beginICCProfilePreview to show the document without a profile.
void WexoProfileCommands::assignPreview(const std::optional<WexoProfileDialogSelection>& selection) {
  std::shared_ptr<skiabridge::RasterSession> m = model();
  if (!m) return;
  if (!selection) {
    m->modes().endICCProfilePreview();
  } else {
    m->modes().beginICCProfilePreview(selectionBytes(*selection));
  }
  // Needed after both branches, because either one changes the profile under the proof.
  if (hooks_.applyProofToViews) hooks_.applyProofToViews();
}

void WexoProfileCommands::assignOK(const WexoProfileDialogSelection& selection) {
  if (model()) {
    const std::vector<std::uint8_t> bytes = selectionBytes(selection);
    // Empty bytes are a valid request only for Don't Color Manage; for the other kinds they mean
    // the profile data could not be had.
    if (selection.kind != Kind::dontColorManage && bytes.empty()) {
      // Taking an unreadable file for "no profile" would silently untag the
      // document.
      model()->modes().endICCProfilePreview();
      reportFailureTo("Assign Profile", std::string("The profile could not be read."), hooks_.frame.reportError);
    } else {
      // Stays empty for Don't Color Manage, which describe then spells out for the debug line.
      std::string name;
      if (selection.kind == Kind::workingRGB) {
        name = workingName();
      } else if (selection.kind == Kind::profile) {
        // The description inside the file comes first; the listed name only fills in when there is
        // none.
        name = ModesAndProfiles::profileDescription(bytes);
        if (name.empty()) name = selection.name;
      }
      WexoRasterCommand::Command command;
      command.name = "Assign Profile";
      command.area = "edit";
      // Captures copies, so the command does not depend on the dialog's selection. No tool is set
      // on the command, so run() records no step for it.
      command.operation = [bytes, name](skiabridge::RasterSession& model, std::string* error) {
        return model.modes().assignICCProfile(bytes, name, error);
      };
      command.describe = [name](skiabridge::RasterSession&) {
        return name.empty() ? std::string("Don't Color Manage") : name;
      };
      // The outcome can be ignored because run() reports a refusal itself; the dialog closes
      // either way.
      WexoRasterCommand(hooks_.frame).run(command);
    }
  }
  closeDialog();
}

void WexoProfileCommands::assignCancel() {
  // The preview must end before the proof is redrawn, or the proof would be drawn over the
  // abandoned profile.
  if (auto m = model()) m->modes().endICCProfilePreview();
  if (hooks_.applyProofToViews) hooks_.applyProofToViews();
  closeDialog();
}

// ---- Convert to Profile ----

void WexoProfileCommands::showConvertProfile() {
  std::shared_ptr<skiabridge::RasterSession> m = model();
  if (!m || !hooks_.presentConvert) return;
  const std::string source = m->iccProfileData().empty() ? std::string() : m->iccProfileName();
  std::weak_ptr<WexoProfileCommands> weak = weak_from_this();
  WexoConvertProfileDialog::Callbacks callbacks;
  callbacks.onOK = [weak](const WexoProfileDialogSelection& selection, std::int64_t intent) {
    if (auto self = weak.lock()) self->convertOK(selection, intent);
  };
  callbacks.onCancel = [weak] {
    if (auto self = weak.lock()) self->convertCancel();
  };
  // The intent is dropped here: the preview depends on the destination profile alone, while
  // convertOK receives the intent.
  callbacks.onPreview = [weak](const std::optional<WexoProfileDialogSelection>& selection, std::int64_t) {
    if (auto self = weak.lock()) self->convertPreview(selection);
  };
  auto dialog = std::make_shared<WexoConvertProfileDialog>(
      source, workingName(), hooks_.profiles ? hooks_.profiles() : std::vector<WexoProfileDialogEntry>(),
      std::move(callbacks), hooks_.defaults());
  hooks_.presentConvert(std::move(dialog), [weak] {
    auto self = weak.lock();
    if (!self) return;
    if (auto m = self->model()) m->modes().endConvertProfilePreview();
    if (self->hooks_.applyProofToViews) self->hooks_.applyProofToViews();
  });
}

void WexoProfileCommands::convertPreview(const std::optional<WexoProfileDialogSelection>& selection) {
  std::shared_ptr<skiabridge::RasterSession> m = model();
  if (!m) return;
  const std::vector<std::uint8_t> bytes = selection ? selectionBytes(*selection) : std::vector<std::uint8_t>();
  // An empty destination and a failed preview both end the preview, so the canvas does not go on
  // showing an earlier choice.
  if (bytes.empty() || !m->modes().previewConvertToICCProfile(bytes)) m->modes().endConvertProfilePreview();
}

void WexoProfileCommands::convertOK(const WexoProfileDialogSelection& selection, std::int64_t intent) {
  if (std::shared_ptr<skiabridge::RasterSession> m = model()) {
    const std::vector<std::uint8_t> bytes = selectionBytes(selection);
    if (bytes.empty()) {
      m->modes().endConvertProfilePreview();
      reportFailureTo("Convert to Profile", std::string("The destination profile could not be read."),
                      hooks_.frame.reportError);
    } else {
      std::string name = ModesAndProfiles::profileDescription(bytes);
      // An empty description falls back by kind: the listed name for a file, the sRGB label for
      // the working profile.
      if (name.empty()) name = selection.kind == Kind::profile ? selection.name : std::string(kFallbackWorkingName);
      // Ended by hand before converting, since the command built by runConvert leaves endsPreview
      // false and that flag clears only tonal previews.
      m->modes().endConvertProfilePreview();
      runConvert(bytes, name, intent, nullptr);
    }
  }
  closeDialog();
}

// Shared by the dialog and convertToNamed. The dialog passes a null error, as run() already shows
// the refusal; convertToNamed passes a string to hand the reason on.
WexoRasterCommand::Outcome WexoProfileCommands::runConvert(const std::vector<std::uint8_t>& bytes,
                                                           const std::string& name, std::int64_t intent,
                                                           std::string* error) {
  WexoRasterCommand::Command command;
  command.name = "Convert to Profile";
  command.area = "edit";
  command.operation = [bytes, name, intent](skiabridge::RasterSession& model, std::string* error) {
    return model.modes().convertToICCProfile(bytes, name, intent, error);
  };
  // For example, name "sRGB IEC61966-2.1" with intent 1 logs "sRGB IEC61966-2.1 (intent 1)".
  command.describe = [name, intent](skiabridge::RasterSession&) {
    return name + " (intent " + std::to_string(intent) + ")";
  };
  return WexoRasterCommand(hooks_.frame).run(command, error);
}

bool WexoProfileCommands::convertToNamed(const std::string& name, std::int64_t intent, std::string* error) {
  if (!canRun()) return platform::refuse(error, "Convert to Profile needs an RGB raster document.");
  // Accepts 0 to 3; -1 and 4 are refused before any profile is looked up.
  if (intent < 0 || intent > 3) return platform::refuse(error, "The rendering intent is not one Korvi has.");
  WexoProfileDialogSelection selection;
  // The working profile is tested first, so an installed profile of the same name is not searched
  // for.
  if (name == "Working RGB" || name == workingName()) {
    selection.kind = Kind::workingRGB;
  } else {
    const std::vector<WexoProfileDialogEntry> listed =
        hooks_.profiles ? hooks_.profiles() : std::vector<WexoProfileDialogEntry>();
    // The loop does not stop at a match: if two entries share the name, the later one's path is
    // used.
    for (const WexoProfileDialogEntry& entry : listed) {
      if (entry.name == name) {
        selection.kind = Kind::profile;
        selection.name = entry.name;
        selection.path = entry.path;
      }
    }
    // Tells "not found" from "found" by the kind alone, so a default-constructed selection must
    // have a kind other than profile.
    if (selection.kind != Kind::profile) {
      return platform::refuse(error, "No installed RGB profile is named \u201c" + name + "\u201d.");
    }
  }
  const std::vector<std::uint8_t> bytes = selectionBytes(selection);
  if (bytes.empty()) return platform::refuse(error, "The destination profile could not be read.");
  std::string label = ModesAndProfiles::profileDescription(bytes);
  if (label.empty()) label = selection.kind == Kind::profile ? selection.name : std::string(kFallbackWorkingName);
  std::string why;
  if (runConvert(bytes, label, intent, &why) == WexoRasterCommand::Outcome::applied) return true;
  // run() fills in the reason only for a refusal, and even that may be empty; a skipped command
  // leaves it empty, so the general sentence stands in.
  return platform::refuse(error, why.empty() ? "The document was not converted." : why);
}

void WexoProfileCommands::convertCancel() {
  if (auto m = model()) m->modes().endConvertProfilePreview();
  closeDialog();
}

}  // namespace brenlow
