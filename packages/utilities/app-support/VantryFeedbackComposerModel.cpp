/*
 * Holds the state behind the feedback form: the draft, its attachments, an optional log, a preview
 * copy and the progress of sending. File loading, preview writing and sending go through one
 * helper that runs the work on a queue with copied inputs and posts a closure to the main queue,
 * where the model is changed. The busy flags are set before such work starts and cleared in its
 * closure, and they turn away edits and further jobs meanwhile. A prepared submission is kept
 * after a failed delivery for the next try, until the draft changes.
 */
#include "packages/utilities/app-support/VantryFeedbackComposerModel.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <exception>
#include <fstream>
#include <mutex>
#include <system_error>

#include "packages/utilities/app-support/QiroVantryLite.h"
#include "platform/atomic_file.h"
#include "platform/main_queue.h"
#include "platform/uuid.h"

namespace utilities {

namespace fs = std::filesystem;

namespace {

using ComposerState = VantryFeedbackComposerModel::State::Kind;

constexpr const char* kComposerPickerFailed = "The selected files could not be opened.";
constexpr const char* kComposerPreviewFailed = "The attachment could not be previewed. Please try again.";

// Counts UTF-16 units straight from UTF-8: continuation bytes are skipped and a lead byte from
// 0xF0 up counts twice, for a surrogate pair. One ASCII letter, one two-byte letter and one emoji
// are 7 bytes but 1 + 1 + 2 = 4 units.
std::size_t composer_utf16_units(const std::string& text) {
  std::size_t units = 0;
  for (unsigned char c : text) {
    if ((c & 0xC0) == 0x80) continue;
    units += c >= 0xF0 ? 2 : 1;
  }
  return units;
}

// Knows ASCII white space alone, so a text of U+00A0 is not blank here. Empty text is.
bool composer_blank(const std::string& text) {
  for (char c : text) {
    if (c != ' ' && c != '\t' && c != '\n' && c != '\r' && c != '\v' && c != '\f') return false;
  }
  return true;
}

// The file-name extension of a MIME type, from the package's own table.
std::string composer_extension_for(const std::string& mime) {
  // Several extensions may share a type; the first in the table's order is taken.
  for (const auto& [extension, type] : VantryFeedbackAttachment::mimeTypesByExtension()) {
    if (type == mime) return extension;
  }
  return "txt";
}

std::string composer_error_text(const std::exception& e) {
  if (const auto* feedback = dynamic_cast<const VantryFeedbackError*>(&e)) return feedback->errorDescription();
  return e.what();
}

}  // namespace

// ---- Preview copy ----

VantryFeedbackPreviewFile::VantryFeedbackPreviewFile(const VantryFeedbackAttachment& attachment, const fs::path& parent) {
  directory_ = parent / (std::string(kFolderPrefix) + platform::random_uuid_text());
  // Just the last path component is used, so "../../a.pdf" stays inside directory_ as "a". The
  // extension follows the MIME type, not the name.
  std::string base = fs::path(attachment.name()).filename().replace_extension().string();
  if (base.empty() || base == "." || base == "..") base = "Attachment";
  url_ = directory_ / (base + "." + composer_extension_for(attachment.mimeType()));
  // Only this user may read what the form attached.
  if (::mkdir(directory_.c_str(), 0700) != 0) {
    throw fs::filesystem_error("could not make the preview folder", directory_,
                               std::error_code(errno, std::generic_category()));
  }
  std::string err;
  // The destructor does not run when a constructor throws, so the folder has to be removed here
  // first.
  if (!platform::write_file_atomically(url_, attachment.data(), &err)) {
    std::error_code ignored;
    fs::remove_all(directory_, ignored);
    throw fs::filesystem_error(err.empty() ? "could not write the preview copy" : err, url_,
                               std::make_error_code(std::errc::io_error));
  }
}

// Takes the folder along with the copy. The error_code form keeps a failed removal from throwing
// out of the destructor.
VantryFeedbackPreviewFile::~VantryFeedbackPreviewFile() {
  std::error_code ignored;
  fs::remove_all(directory_, ignored);
}

// Removes preview folders in parent that belong to this user and are at least age old. An entry
// that cannot be examined is skipped: the loop's increment overwrites ec, so its error does not
// end the walk.
void VantryFeedbackPreviewFile::sweepStale(const fs::path& parent, std::chrono::seconds age) {
  std::error_code ec;
  const auto now = fs::file_time_type::clock::now();
  for (fs::directory_iterator it(parent, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    // is_directory follows links, hence the separate test that keeps a link to some other folder
    // from being swept.
    if (name.rfind(kFolderPrefix, 0) != 0 || !it->is_directory(ec) || it->is_symlink(ec)) continue;
    struct stat info {};
    if (::lstat(it->path().c_str(), &info) != 0 || info.st_uid != ::getuid()) continue;
    const auto written = fs::last_write_time(it->path(), ec);
    // A younger folder may belong to a preview still open in another process.
    if (ec || now - written < age) continue;
    std::error_code ignored;
    fs::remove_all(it->path(), ignored);
  }
}

// ---- Model ----

VantryFeedbackComposerModel::VantryFeedbackComposerModel(std::shared_ptr<QiroVantryLite> client, std::string initial,
                                                         std::vector<VantryFeedbackAttachment> attachments,
                                                         std::optional<VantryFeedbackContext> context,
                                                         Pasteboard pasteboard, fs::path preview_parent)
    : text(std::move(initial)),
      client_(std::move(client)),
      context_(std::move(context)),
      pasteboard_(std::move(pasteboard)),
      preview_parent_(std::move(preview_parent)),
      attachments_(std::move(attachments)),
      has_logs_(client_ && client_->canAttachDiagnosticLogs()),
      alive_(std::make_shared<VantryFeedbackComposerModel*>(this)) {
  // Copies a process left behind when it ended with a preview open go at the first form.
  static std::once_flag swept;
  // Runs once in the process, on the constructing thread; later models do not sweep, even with a
  // different preview_parent_.
  std::call_once(swept, [this] { VantryFeedbackPreviewFile::sweepStale(preview_parent_, std::chrono::hours(1)); });
}

VantryFeedbackComposerModel::~VantryFeedbackComposerModel() = default;

bool VantryFeedbackComposerModel::isBusy() const { return state_.kind == ComposerState::sending || importing_ || preparing_preview_; }

// The log takes up a slot like a file. The constructor accepts its list unchecked, so the count
// can exceed the maximum and is held at 0.
int VantryFeedbackComposerModel::remainingAttachmentSlots() const {
  const int used = static_cast<int>(attachments_.size()) + (include_logs_ ? 1 : 0);
  return std::max(0, static_cast<int>(VantryFeedbackAttachment::kMaximumCount) - used);
}

bool VantryFeedbackComposerModel::exceedsAttachmentLimit() const {
  return attachments_.size() + (include_logs_ ? 1 : 0) > VantryFeedbackAttachment::kMaximumCount;
}

// The sent state blocks a second delivery, and draftDidChange leaves that state in place.
bool VantryFeedbackComposerModel::canSend() const {
  return !isBusy() && state_.kind != ComposerState::sent && !exceedsAttachmentLimit() && !composer_blank(text) &&
         composer_utf16_units(text) <= kMaximumTextUnits;
}

// Leaves submission_ alone, so that a failed delivery can be tried again with the same submission.
void VantryFeedbackComposerModel::fail(std::string message) {
  state_ = {ComposerState::failed, std::move(message)};
  changed();
}

// Must follow a change to the draft, including one to text: send reuses submission_ when there is
// one, and without this reset it would deliver the old content.
void VantryFeedbackComposerModel::draftDidChange() {
  if (state_.kind == ComposerState::sending) return;
  submission_.reset();
  if (state_.kind != ComposerState::sent) state_ = {};
  changed();
}

void VantryFeedbackComposerModel::setIncludeDiagnosticLogs(bool on) {
  if (isBusy() || !has_logs_) return;
  // The log needs a slot of its own, so it cannot be switched on with three or more files
  // attached.
  if (on && attachments_.size() > 2) return;
  if (on == include_logs_) return;
  include_logs_ = on;
  draftDidChange();
}

void VantryFeedbackComposerModel::removeAttachment(std::ptrdiff_t index) {
  if (isBusy()) return;
  // The sign is tested before the cast, which would turn -1 into a huge index.
  if (index < 0 || static_cast<std::size_t>(index) >= attachments_.size()) return;
  attachments_.erase(attachments_.begin() + index);
  draftDidChange();
}

std::size_t VantryFeedbackComposerModel::attachedBytes() const {
  std::size_t total = 0;
  for (const VantryFeedbackAttachment& a : attachments_) total += a.data().size();
  return total;
}

// Both limits are checked before the list is touched, so a throw leaves the attachments as they
// were. The log's size is not counted.
void VantryFeedbackComposerModel::appendAttachments(std::vector<VantryFeedbackAttachment> added) {
  if (static_cast<std::size_t>(remainingAttachmentSlots()) < added.size()) {
    throw VantryFeedbackError(VantryFeedbackError::Kind::tooManyAttachments);
  }
  std::size_t total = attachedBytes();
  for (const VantryFeedbackAttachment& a : added) total += a.data().size();
  if (total > VantryFeedbackAttachment::kMaximumBytes) {
    throw VantryFeedbackError(VantryFeedbackError::Kind::attachmentsTooLarge);
  }
  if (added.empty()) return;
  for (VantryFeedbackAttachment& a : added) attachments_.push_back(std::move(a));
  draftDidChange();
}

// Runs work on the queue and hands the closure it returns to the main queue. work must not touch
// the model; the closure may. A closure that finds alive_ gone is dropped. The lock keeps the
// pointer's holder alive, not the model, so the model has to be destroyed on the main queue's
// thread.
void VantryFeedbackComposerModel::background(std::function<std::function<void(VantryFeedbackComposerModel&)>()> work) {
  std::weak_ptr<VantryFeedbackComposerModel*> weak = alive_;
  work_.async([weak, work = std::move(work)] {
    std::function<void(VantryFeedbackComposerModel&)> done = work();
    platform::main_queue_post([weak, done = std::move(done)] {
      if (const std::shared_ptr<VantryFeedbackComposerModel*> self = weak.lock()) done(**self);
    });
  });
}

void VantryFeedbackComposerModel::importFiles(PickResult result) {
  if (isBusy()) return;
  // The string alternative means the picker failed; its own text is not shown.
  if (std::holds_alternative<std::string>(result)) {
    fail(kComposerPickerFailed);
    return;
  }
  const std::vector<fs::path> files = std::get<0>(std::move(result));
  if (remainingAttachmentSlots() == 0 ||
      static_cast<std::size_t>(remainingAttachmentSlots()) < files.size()) {
    fail(VantryFeedbackError(VantryFeedbackError::Kind::tooManyAttachments).errorDescription());
    return;
  }
  importing_ = true;
  changed();
  // The min keeps the unsigned subtraction from wrapping: with more than the maximum already
  // attached, the budget is 0.
  const std::size_t budget = VantryFeedbackAttachment::kMaximumBytes - std::min(attachedBytes(), VantryFeedbackAttachment::kMaximumBytes);
  background([files, budget]() -> std::function<void(VantryFeedbackComposerModel&)> {
    try {
      std::vector<VantryFeedbackAttachment> loaded = VantryFeedbackAttachment::load(files, budget);
      return [loaded = std::move(loaded)](VantryFeedbackComposerModel& m) mutable {
        // Cleared first, because appendAttachments and fail both call changed, and the form should
        // then see the model idle.
        m.importing_ = false;
        try {
          m.appendAttachments(std::move(loaded));
          // Needed for an empty list, for which appendAttachments returns without a notification.
          m.changed();
        } catch (const std::exception& e) {
          m.fail(composer_error_text(e));
        }
      };
    } catch (const std::exception& e) {
      return [message = composer_error_text(e)](VantryFeedbackComposerModel& m) {
        m.importing_ = false;
        m.fail(message);
      };
    }
  });
}

void VantryFeedbackComposerModel::pasteAttachments() {
  if (isBusy()) return;
  if (remainingAttachmentSlots() == 0) {
    fail(VantryFeedbackError(VantryFeedbackError::Kind::tooManyAttachments).errorDescription());
    return;
  }
  importing_ = true;
  changed();
  try {
    // A missing pasteboard is thrown rather than returned, so that it takes the same way out as a
    // failed read and clears importing_.
    if (!pasteboard_) throw VantryFeedbackError(VantryFeedbackError::Kind::invalidAttachment,
                                                "Copy an image or PDF before pasting an attachment.");
    appendAttachments(pasteboard_());
    importing_ = false;
    changed();
  } catch (const std::exception& e) {
    importing_ = false;
    fail(composer_error_text(e));
  }
}

// Writes a private copy in the background and publishes its path. The closure shares ownership of
// the file, so if the model is gone by then, dropping the closure deletes the folder again.
void VantryFeedbackComposerModel::preview(const VantryFeedbackAttachment& attachment) {
  if (isBusy()) return;
  preparing_preview_ = true;
  changed();
  background([attachment, parent = preview_parent_]() -> std::function<void(VantryFeedbackComposerModel&)> {
    try {
      auto file = std::make_shared<VantryFeedbackPreviewFile>(attachment, parent);
      return [file](VantryFeedbackComposerModel& m) {
        // The model's reference keeps the folder on disk while the preview is open; an earlier
        // preview's folder goes once nothing else holds it.
        m.preview_file_ = file;
        m.preview_url_ = file->url();
        m.preparing_preview_ = false;
        m.changed();
      };
    } catch (const std::exception&) {
      return [](VantryFeedbackComposerModel& m) {
        m.preparing_preview_ = false;
        m.fail(kComposerPreviewFailed);
      };
    }
  });
}

// The path is withdrawn before the file it points to is released.
void VantryFeedbackComposerModel::closePreview() {
  preview_url_.reset();
  preview_file_.reset();
  changed();
}

void VantryFeedbackComposerModel::send() {
  if (!canSend()) return;
  // Set before the work is queued, so that a second call stops at canSend.
  state_ = {ComposerState::sending, {}};
  changed();
  std::shared_ptr<QiroVantryLite> client = client_;
  // Present after a failed delivery with an unchanged draft. Sending it again keeps its request
  // id, where a newly prepared one would be a different submission.
  std::optional<VantryFeedbackSubmission> stored = submission_;
  background([client, stored, text = text, attachments = attachments_, logs = include_logs_,
              context = context_]() -> std::function<void(VantryFeedbackComposerModel&)> {
    std::optional<VantryFeedbackSubmission> made = stored;
    try {
      if (!client) throw VantryError(VantryError::Kind::notConfigured);
      if (!made) made = client->prepareFeedback(text, attachments, logs, context);
    } catch (const std::exception& e) {
      // No submission exists yet, so none is stored and the next send prepares afresh.
      return [message = composer_error_text(e)](VantryFeedbackComposerModel& m) { m.fail(message); };
    }
    try {
      client->submitFeedback(*made);
      return [made](VantryFeedbackComposerModel& m) {
        m.submission_ = made;
        m.state_ = {ComposerState::sent, {}};
        m.changed();
      };
    } catch (const std::exception& e) {
      return [made, message = composer_error_text(e)](VantryFeedbackComposerModel& m) {
        // Kept for the next send, which then skips preparation and goes straight to delivery.
        m.submission_ = made;
        m.fail(message);
      };
    }
  });
}

}  // namespace utilities
