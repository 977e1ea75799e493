#pragma once

// The state of one feedback form of the analytics package: the message, the
// attachments, the diagnostic logs switch, the send state machine, imports
// from picked files and the pasteboard, and the preview copy. It enforces the
// limits before the backend does (3 attachments, the logs counting as one
// when on; 15 MiB in all; a message that is not blank and at most 8000
// UTF-16 units), so the form can disable what would fail. No operation
// returns an error: every failure ends in `failed` with a sentence.
//
// Main thread only. Reading files, writing the preview copy and talking to
// the backend run on the model's own queue; results come back through the
// main queue, and the flags keep a second start out while one runs.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "packages/utilities/app-support/vantry_feedback_values.h"
#include "platform/observer_list.h"
#include "platform/serial_queue.h"

namespace utilities {

class QiroVantryLite;

// One preview copy on disk, alone in a private (0700) folder; releasing the
// object deletes the folder.
class VantryFeedbackPreviewFile {
 public:
  // Throws std::filesystem::filesystem_error when the copy cannot be made;
  // nothing is left behind then.
  explicit VantryFeedbackPreviewFile(const VantryFeedbackAttachment& attachment,
                                     const std::filesystem::path& parent = std::filesystem::temp_directory_path());
  ~VantryFeedbackPreviewFile();
  VantryFeedbackPreviewFile(const VantryFeedbackPreviewFile&) = delete;
  VantryFeedbackPreviewFile& operator=(const VantryFeedbackPreviewFile&) = delete;

  const std::filesystem::path& url() const { return url_; }
  const std::filesystem::path& directory() const { return directory_; }

  static constexpr const char* kFolderPrefix = "VantryFeedbackPreview-";
  // Removes preview folders a process left behind (older than `age`).
  static void sweepStale(const std::filesystem::path& parent, std::chrono::seconds age);

 private:
  std::filesystem::path url_;
  std::filesystem::path directory_;
};

class VantryFeedbackComposerModel {
 public:
  struct State {
    enum class Kind { editing, sending, sent, failed };
    Kind kind = Kind::editing;
    std::string message;  // `failed` only
    bool operator==(const State&) const = default;
  };
  // The file picker's result: the picked files, or its error.
  using PickResult = std::variant<std::vector<std::filesystem::path>, std::string>;
  // What a paste turned into attachments; throws VantryFeedbackError.
  using Pasteboard = std::function<std::vector<VantryFeedbackAttachment>()>;

  static constexpr std::size_t kMaximumTextUnits = 8000;

  VantryFeedbackComposerModel(std::shared_ptr<QiroVantryLite> client, std::string text,
                              std::vector<VantryFeedbackAttachment> attachments,
                              std::optional<VantryFeedbackContext> context, Pasteboard pasteboard = nullptr,
                              std::filesystem::path preview_parent = std::filesystem::temp_directory_path());
  ~VantryFeedbackComposerModel();
  VantryFeedbackComposerModel(const VantryFeedbackComposerModel&) = delete;
  VantryFeedbackComposerModel& operator=(const VantryFeedbackComposerModel&) = delete;

  // The message as typed; the form edits it and then calls draftDidChange().
  std::string text;
  const std::vector<VantryFeedbackAttachment>& attachments() const { return attachments_; }
  bool includeDiagnosticLogs() const { return include_logs_; }
  const State& state() const { return state_; }
  bool isImporting() const { return importing_; }
  bool isPreparingPreview() const { return preparing_preview_; }
  const std::optional<std::filesystem::path>& previewURL() const { return preview_url_; }
  bool hasDiagnosticLogs() const { return has_logs_; }
  bool hasStoredSubmission() const { return submission_.has_value(); }

  bool isBusy() const;
  int remainingAttachmentSlots() const;
  bool exceedsAttachmentLimit() const;
  bool canSend() const;

  void setIncludeDiagnosticLogs(bool on);
  void removeAttachment(std::ptrdiff_t index);
  void importFiles(PickResult result);
  void pasteAttachments();
  void preview(const VantryFeedbackAttachment& attachment);
  void closePreview();
  void send();
  void draftDidChange();

  // Called after every change the form shows.
  std::uint64_t add_observer(std::function<void()> observer) { return observers_.add(std::move(observer)); }
  void remove_observer(std::uint64_t id) { observers_.remove(id); }

 private:
  void fail(std::string message);
  void appendAttachments(std::vector<VantryFeedbackAttachment> added);
  std::size_t attachedBytes() const;
  // Runs `work` on the queue and `done` on the main queue if the model still exists.
  void background(std::function<std::function<void(VantryFeedbackComposerModel&)>()> work);
  void changed() { observers_.notify(); }

  std::shared_ptr<QiroVantryLite> client_;
  std::optional<VantryFeedbackContext> context_;
  Pasteboard pasteboard_;
  std::filesystem::path preview_parent_;
  std::vector<VantryFeedbackAttachment> attachments_;
  bool include_logs_ = false;
  State state_;
  bool importing_ = false;
  bool preparing_preview_ = false;
  std::optional<std::filesystem::path> preview_url_;
  bool has_logs_ = false;
  std::optional<VantryFeedbackSubmission> submission_;
  std::shared_ptr<VantryFeedbackPreviewFile> preview_file_;
  platform::ObserverList<> observers_;
  std::shared_ptr<VantryFeedbackComposerModel*> alive_;
  platform::SerialQueue work_{"vantry.feedback.composer"};
};

}  // namespace utilities
