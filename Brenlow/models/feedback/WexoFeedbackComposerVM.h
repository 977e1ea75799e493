#pragma once

// The model behind every place a feedback message is written: the draft,
// the pending attachments, the one notice line that explains the last
// intake, and the one screen-recording compression that may run. It decides
// what may be attached and in which form (sent as is, re-encoded, previewed
// and zipped), and never sends anything itself.
//
// Main thread only. Reading, decoding, encoding and zipping files run on the
// intake queue; their results come back to the main thread, where the slot
// rules are applied, so a file's attachments are added all together or not
// at all.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "Brenlow/models/feedback/feedback_image_encoding.h"
#include "Brenlow/models/feedback/feedback_video_types.h"
#include "packages/utilities/app-support/WexoFeedbackAttachment.h"
#include "platform/http_session.h"
#include "platform/observer_list.h"

namespace brenlow {

using utilities::WexoFeedbackAttachment;

struct WexoFeedbackVideoJob {
  std::string id;
  std::string name;
  double progress = 0;
  int pass = 1;
};

// A pasteboard as the interface reads it: MIME types in the pasteboard's
// order with their bytes, file URLs as local paths, other URLs as text and
// the pictures the toolkit itself could read.
struct WexoFeedbackPasteboard {
  std::vector<std::string> types;
  std::vector<std::pair<std::string, std::string>> data;  // MIME type, bytes
  std::vector<std::string> file_paths;
  std::vector<std::string> urls;
  std::vector<FeedbackPictureRef> images;

  const std::string* bytes(std::string_view mime) const;
};

// One dragged item, already read by the interface.
struct WexoFeedbackDropItem {
  enum class Kind { svg, file, movie, image, url };
  Kind kind = Kind::file;
  std::string bytes;   // svg
  std::string path;    // file, movie
  FeedbackPictureRef image;
  std::string url;     // url
};

class WexoFeedbackComposerVM {
 public:
  using AttachmentsOrReason = std::variant<std::vector<WexoFeedbackAttachment>, std::string>;
  using AttachmentOrReason = std::variant<WexoFeedbackAttachment, std::string>;

  // What the composer takes from its surroundings; tests replace each part.
  struct Environment {
    WexoFeedbackCodecs codecs;
    std::function<std::shared_ptr<WexoFeedbackTranscoding>()> make_transcoder;
    // Starts one download; the completion may run on any thread.
    std::function<void(platform::HttpRequest, std::function<void(platform::HttpResponse)>)> fetch;
    // Where dropped bytes and movie copies wait for their intake (0700).
    std::function<std::optional<std::filesystem::path>()> drop_folder;
  };

  // Files larger than this are refused without reading them.
  static constexpr std::uint64_t kMaxIntakeFileBytes = std::uint64_t(256) << 20;
  static constexpr std::size_t kMaxDownloadBytes = std::size_t(6) << 20;

  explicit WexoFeedbackComposerVM(Environment environment);
  virtual ~WexoFeedbackComposerVM();
  WexoFeedbackComposerVM(const WexoFeedbackComposerVM&) = delete;
  WexoFeedbackComposerVM& operator=(const WexoFeedbackComposerVM&) = delete;

  // The application's codecs, transcoder, downloads and private drop folder.
  static Environment default_environment();

  const std::vector<WexoFeedbackAttachment>& pending() const { return pending_; }
  const std::string& draft() const { return draft_; }
  const std::optional<std::string>& attachNotice() const { return attachNotice_; }
  const std::optional<WexoFeedbackVideoJob>& videoJob() const { return videoJob_; }
  // Files handed in whose intake has not come back yet.
  int intakeInFlight() const { return intake_in_flight_; }

  void setDraft(std::string text);
  void setAttachNotice(std::optional<std::string> notice);
  void setPending(std::vector<WexoFeedbackAttachment> pending);
  // Called after every change of the observable state.
  std::uint64_t add_observer(std::function<void()> observer) { return observers_.add(std::move(observer)); }
  void remove_observer(std::uint64_t id) { observers_.remove(id); }

  void addImages(const std::vector<FeedbackPictureRef>& images);
  void addFiles(const std::vector<std::filesystem::path>& files);
  void removeAttachment(std::size_t index);
  std::optional<std::string> attachVideo(const std::filesystem::path& file);
  void addVideoResult(const WexoFeedbackVideoResult& result, const std::string& sourceName);
  void cancelVideo();
  void removeVideoAttachments();
  bool addArtwork(const std::string& svg, const std::string& name);
  bool pasteFromClipboard(const WexoFeedbackPasteboard& pasteboard);
  bool acceptDrop(const std::vector<WexoFeedbackDropItem>& items);
  void addDroppedData(const std::string& name, std::optional<std::string> mime, const std::string& data);
  // Fetches a picture over https (at most 6 MiB, 30 s) and hands it to
  // `addDroppedData`.
  void downloadImage(const std::string& url);

  // Type-level intake of one file; they read no composer state (any thread).
  static AttachmentsOrReason attachments(const std::filesystem::path& file, const WexoFeedbackCodecs& codecs);
  static AttachmentOrReason imageAttachment(const std::filesystem::path& file, const WexoFeedbackCodecs& codecs);
  static AttachmentOrReason zippedFile(const std::string& name, const std::string& data, FeedbackPictureRef preview);
  static bool canPaste(const WexoFeedbackPasteboard& pasteboard);
  static std::optional<std::string> webImageURL(const WexoFeedbackPasteboard& pasteboard);

 protected:
  void changed() { observers_.notify(); }
  void appendPending(WexoFeedbackAttachment attachment);
  std::weak_ptr<WexoFeedbackComposerVM*> weak_self() const { return alive_; }

 private:
  struct Intake;
  void applyIntake(const std::vector<std::filesystem::path>& files, std::vector<AttachmentsOrReason> results);
  void forgetDroppedFile(const std::filesystem::path& file);

  Environment env_;
  std::vector<WexoFeedbackAttachment> pending_;
  std::string draft_;
  std::optional<std::string> attachNotice_;
  std::optional<WexoFeedbackVideoJob> videoJob_;
  std::shared_ptr<WexoFeedbackTranscoding> transcoder_;
  std::optional<std::filesystem::path> video_copy_;  // a dropped movie's copy, removed after its compression
  std::vector<std::filesystem::path> dropped_files_;
  int intake_in_flight_ = 0;
  platform::ObserverList<> observers_;
  std::shared_ptr<WexoFeedbackComposerVM*> alive_;
};

// The application's codecs and transcoder, which `default_environment`
// hands every composer made afterwards. Set once at launch.
void set_feedback_application_services(WexoFeedbackCodecs codecs,
                                       std::function<std::shared_ptr<WexoFeedbackTranscoding>()> make_transcoder);

// The MIME types of pictures on a pasteboard, and the reading of one.
bool isImagePasteboardType(std::string_view mime);
FeedbackPictureRef imageFromPasteboard(const WexoFeedbackPasteboard& pasteboard, const WexoFeedbackCodecs& codecs);
std::optional<std::string> svgDataFromPasteboard(const WexoFeedbackPasteboard& pasteboard);
// File paths whose files exist.
std::vector<std::filesystem::path> fileURLsFromPasteboard(const WexoFeedbackPasteboard& pasteboard);
// Whether the composer takes a file of this name (by its extension).
bool isAcceptedFeedbackFile(const std::filesystem::path& file);

}  // namespace brenlow
