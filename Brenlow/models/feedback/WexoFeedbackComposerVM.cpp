/*
 * Collects the draft, attachments and notice of a feedback message from files, pastes, drops,
 * downloads and videos. Files are turned into attachments on a serial queue, and the results come
 * back to the main queue, where applyIntake hands out slots; videos go to a transcoder whose
 * result lands in addVideoResult. Background callbacks hold only a weak handle and do nothing once
 * the composer is gone. Copies of dropped data are listed in dropped_files_, which is what permits
 * their deletion. Slot limits are checked by the methods that add content, not by appendPending or
 * setPending.
 */
#include "Brenlow/models/feedback/WexoFeedbackComposerVM.h"

#include <algorithm>
#include <mutex>
#include <system_error>

#include "Brenlow/models/feedback/WexoFeedbackVideoTranscoder.h"
#include "packages/utilities/app-support/feedback_payload.h"
#include "packages/utilities/app-support/feedback_zip.h"
#include "packages/utilities/logging/WexoDebugLog.h"
#include "platform/atomic_file.h"
#include "platform/main_queue.h"
#include "platform/numbers.h"
#include "platform/paths.h"
#include "platform/serial_queue.h"
#include "platform/uuid.h"

namespace brenlow {

namespace fs = std::filesystem;
using utilities::kFeedbackMaxAttachmentBytes;
using utilities::kFeedbackMaxAttachments;
using utilities::kFeedbackMaxVideoBytes;

namespace {

constexpr std::string_view kOpen = "\u201C";
constexpr std::string_view kClose = "\u201D";

struct ExtensionMime {
  std::string_view extension;
  std::string_view mime;
};

// Types that are sent byte for byte when they fit the size limit. Entries must be lower case
// without a dot, the form extension_of produces.
constexpr ExtensionMime kSendable[] = {
    {"png", "image/png"}, {"jpg", "image/jpeg"}, {"jpeg", "image/jpeg"},
    {"gif", "image/gif"}, {"webp", "image/webp"}, {"svg", "image/svg+xml"},
};

// Types that have to be decoded and encoded again as PNG or JPEG, so they depend on the
// application's codecs.
constexpr std::string_view kConvertible[] = {"tiff", "tif", "heic", "heif", "bmp", "ico", "jp2", "jpe", "pict"};

// Other files the composer takes, previewed where they render and zipped.
constexpr std::string_view kDocuments[] = {"psd", "pdf", "eps", "ai", "sketch", "indd", "afdesign", "cdr", "zip"};

std::string lower(std::string_view text) {
  std::string out(text);
  // Changes ASCII letters only, so the bytes of multi-byte UTF-8 characters pass through
  // untouched.
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}

// "Photo.PNG" gives "png". A name such as ".png" has no extension for std::filesystem and gives an
// empty string, which matches none of the tables.
std::string extension_of(const fs::path& file) {
  std::string ext = file.extension().string();
  if (!ext.empty() && ext.front() == '.') ext.erase(0, 1);
  return lower(ext);
}

std::optional<std::string_view> sendable_mime(std::string_view ext) {
  for (const ExtensionMime& e : kSendable)
    if (e.extension == ext) return e.mime;
  return std::nullopt;
}

bool convertible(std::string_view ext) { return std::ranges::find(kConvertible, ext) != std::end(kConvertible); }

std::string in_quotes(std::string_view name) { return std::string(kOpen) + std::string(name) + std::string(kClose); }

std::string limit_text() { return platform::format_byte_count(kFeedbackMaxAttachmentBytes); }

std::string join(const std::vector<std::string>& parts, std::string_view glue) {
  std::string out;
  for (std::size_t i = 0; i < parts.size(); ++i) {
    if (i) out += glue;
    out += parts[i];
  }
  return out;
}

// No notices give nullopt, so assigning the result to attachNotice_ also clears an earlier notice.
std::optional<std::string> joined_notice(const std::vector<std::string>& notices) {
  if (notices.empty()) return std::nullopt;
  return join(notices, "\n");
}

// Reads a file for intake: refused unread when it is too large to be worth
// holding in memory, and empty files count as unreadable. `reason` gets the
// refusal.
std::optional<std::string> read_intake_file(const fs::path& file, std::string* reason) {
  *reason = "could not be read";
  std::error_code ec;
  const auto size = fs::file_size(file, ec);
  if (!ec && size > WexoFeedbackComposerVM::kMaxIntakeFileBytes)
    *reason = "is " + platform::format_byte_count(size) + ", too large to attach";
  if (ec || size == 0 || size > WexoFeedbackComposerVM::kMaxIntakeFileBytes) return std::nullopt;
  std::string bytes;
  // The limit is passed to the read as well, because the file can grow after its size was taken.
  if (!platform::read_file(file, &bytes, nullptr, WexoFeedbackComposerVM::kMaxIntakeFileBytes) || bytes.empty())
    return std::nullopt;
  return bytes;
}

WexoFeedbackAttachment make_attachment(std::string name, std::string mime, std::string data) {
  WexoFeedbackAttachment a;
  a.id = platform::random_uuid_text();
  a.name = std::move(name);
  a.mime = std::move(mime);
  a.data = std::move(data);
  return a;
}

std::string stem_of(const fs::path& file) { return file.stem().string(); }

std::string kind_ext(const std::string& mime) { return mime == "image/jpeg" ? ".jpg" : ".png"; }
std::string kind_word(const std::string& mime) { return mime == "image/jpeg" ? "JPEG" : "PNG"; }

// One queue for all composers: intakes run one after another, and their results are posted to the
// main queue in the order of the addFiles calls.
platform::SerialQueue& intake_queue() {
  static platform::SerialQueue queue("wexo.feedback.intake");
  return queue;
}

// Guards both the codecs and the transcoder factory below, so a reader gets a pair that was set
// together.
std::mutex& codecs_mutex() {
  static std::mutex m;
  return m;
}
WexoFeedbackCodecs& application_codecs() {
  static WexoFeedbackCodecs codecs;
  return codecs;
}
std::function<std::shared_ptr<WexoFeedbackTranscoding>()>& application_transcoder() {
  static std::function<std::shared_ptr<WexoFeedbackTranscoding>()> make;
  return make;
}

}  // namespace

// Reaches only environments made afterwards, since default_environment copies the services. It has
// to run before the first composer that is to use them.
void set_feedback_application_services(WexoFeedbackCodecs codecs,
                                       std::function<std::shared_ptr<WexoFeedbackTranscoding>()> make_transcoder) {
  std::lock_guard lock(codecs_mutex());
  application_codecs() = std::move(codecs);
  application_transcoder() = std::move(make_transcoder);
}

// ---- Pasteboard readers ----

const std::string* WexoFeedbackPasteboard::bytes(std::string_view mime) const {
  for (const auto& [type, value] : data)
    if (type == mime) return &value;
  return nullptr;
}

bool isImagePasteboardType(std::string_view mime) {
  const std::string m = lower(mime);
  return m.starts_with("image/") || m == "application/pdf";
}

// Lossless and common types are tried first, then other image types in the pasteboard's own order.
// A type that is missing, empty, undecodable or without area is passed over, so a later one can
// still supply the picture.
FeedbackPictureRef imageFromPasteboard(const WexoFeedbackPasteboard& pasteboard, const WexoFeedbackCodecs& codecs) {
  if (!codecs.decode) return nullptr;
  std::vector<std::string> order = {"image/png", "image/tiff", "image/jpeg", "application/pdf"};
  for (const std::string& t : pasteboard.types)
    if (isImagePasteboardType(t) && std::ranges::find(order, t) == order.end()) order.push_back(t);
  for (const std::string& type : order) {
    const std::string* bytes = pasteboard.bytes(type);
    if (!bytes || bytes->empty()) continue;
    if (FeedbackPictureRef picture = codecs.decode(*bytes, type); picture && picture->width > 0 && picture->height > 0)
      return picture;
  }
  return nullptr;
}

std::optional<std::string> svgDataFromPasteboard(const WexoFeedbackPasteboard& pasteboard) {
  if (const std::string* svg = pasteboard.bytes("image/svg+xml"); svg && !svg->empty()) return *svg;
  return std::nullopt;
}

// Paths that do not exist, or cannot be checked, are dropped silently; an empty result lets the
// paste go on to image data.
std::vector<fs::path> fileURLsFromPasteboard(const WexoFeedbackPasteboard& pasteboard) {
  std::vector<fs::path> out;
  for (const std::string& p : pasteboard.file_paths) {
    std::error_code ec;
    if (fs::exists(p, ec) && !ec) out.emplace_back(p);
  }
  return out;
}

bool isAcceptedFeedbackFile(const fs::path& file) {
  const std::string ext = extension_of(file);
  return sendable_mime(ext) || convertible(ext) || std::ranges::find(kDocuments, ext) != std::end(kDocuments) ||
         isVideoExtension(ext);
}

// ---- Composer ----

WexoFeedbackComposerVM::WexoFeedbackComposerVM(Environment environment)
    : env_(std::move(environment)), alive_(std::make_shared<WexoFeedbackComposerVM*>(this)) {}

WexoFeedbackComposerVM::~WexoFeedbackComposerVM() {
  // Released first, so that callbacks still waiting on the main queue fail to lock the handle and
  // leave the dying object alone.
  alive_.reset();
  // A running compression is not cancelled; its callbacks find no composer.
  for (const fs::path& f : dropped_files_) {
    std::error_code ec;
    fs::remove(f, ec);
    // Works because each copy lies in a folder of its own: fs::remove deletes a directory only
    // when it is empty, and errors are swallowed through ec.
    fs::remove(f.parent_path(), ec);
  }
}

WexoFeedbackComposerVM::Environment WexoFeedbackComposerVM::default_environment() {
  Environment env;
  {
    // The lock covers just the copying; the lambdas made below run later and do not need it.
    std::lock_guard lock(codecs_mutex());
    env.codecs = application_codecs();
    env.make_transcoder = application_transcoder();
  }
  if (!env.make_transcoder) env.make_transcoder = [] { return WexoFeedbackVideoTranscoder::make(); };
  env.fetch = [](platform::HttpRequest request, std::function<void(platform::HttpResponse)> done) {
    platform::HttpSession::shared().start(std::move(request), std::move(done));
  };
  env.drop_folder = []() -> std::optional<fs::path> {
    static std::optional<fs::path> folder;
    // One private folder serves all drops of the process and is made anew if something has deleted
    // it. A failure is not remembered, so the next drop tries again.
    if (folder && fs::is_directory(*folder)) return folder;
    fs::path made;
    if (!platform::make_private_temp_dir("korvi-feedback-", &made)) return std::nullopt;
    folder = made;
    return folder;
  };
  return env;
}

void WexoFeedbackComposerVM::setDraft(std::string text) {
  draft_ = std::move(text);
  changed();
}

void WexoFeedbackComposerVM::setAttachNotice(std::optional<std::string> notice) {
  attachNotice_ = std::move(notice);
  changed();
}

void WexoFeedbackComposerVM::appendPending(WexoFeedbackAttachment attachment) {
  pending_.push_back(std::move(attachment));
  changed();
}

void WexoFeedbackComposerVM::setPending(std::vector<WexoFeedbackAttachment> pending) {
  pending_ = std::move(pending);
  changed();
}

// Adds pictures that are already decoded, encoding each for upload on the calling thread. A
// picture that fails costs a notice and not the rest, while a full list ends the loop. The notice
// is replaced even for an empty list, which pasteFromClipboard relies on to clear an old one.
void WexoFeedbackComposerVM::addImages(const std::vector<FeedbackPictureRef>& images) {
  std::vector<std::string> notices;
  for (const FeedbackPictureRef& image : images) {
    if (static_cast<int>(pending_.size()) > kFeedbackMaxAttachments - 1) {
      notices.push_back("Only " + std::to_string(kFeedbackMaxAttachments) +
                        " attachments per message \u2014 extra images were not added.");
      break;
    }
    std::optional<WexoEncodedUpload> encoded = image ? encodeImageForUpload(*image, env_.codecs) : std::nullopt;
    if (!encoded) {
      notices.push_back("A pasted image could not be encoded.");
      continue;
    }
    WexoFeedbackAttachment a =
        make_attachment("screenshot-" + std::to_string(pending_.size() + 1) + kind_ext(encoded->mime), encoded->mime,
                        std::move(encoded->data));
    a.preview = image;
    a.note = encoded->note;
    pending_.push_back(std::move(a));
  }
  attachNotice_ = joined_notice(notices);
  changed();
}

WexoFeedbackComposerVM::AttachmentOrReason WexoFeedbackComposerVM::zippedFile(const std::string& name,
                                                                              const std::string& data,
                                                                              FeedbackPictureRef preview) {
  // Failures come back as sentence fragments without a full stop. applyIntake puts the file's name
  // in front, and attachments may append them to a preview's note.
  std::optional<std::string> zip = utilities::makeSingleEntryZip(name, data);
  if (!zip) return std::string("could not be zipped");
  if (zip->size() > kFeedbackMaxAttachmentBytes)
    return "zipped it is " + platform::format_byte_count(zip->size()) + " (from " +
           platform::format_byte_count(data.size()) + "), over the " + limit_text() +
           " per-attachment limit \u2014 zip it yourself and send it another way";
  const std::string zip_name = name + ".zip";
  // Taken now because the archive's bytes are moved into the attachment before the note is
  // written.
  const std::uint64_t zip_size = zip->size();
  // A ZIP archive travels as what it is; the report accepts the type.
  WexoFeedbackAttachment a = make_attachment(zip_name, "application/zip", std::move(*zip));
  a.preview = std::move(preview);
  a.isArchive = true;
  a.note = "original sent zipped as " + in_quotes(zip_name) + " (" + platform::format_byte_count(zip_size) + ")";
  return a;
}

// Works in three ways: a sendable type within the limit keeps its bytes and name, a larger one is
// decoded and recompressed, and any other type is converted. The last two rename the file after
// the encoded type, so "scan.tiff" may become "scan.png". It uses only its arguments and no
// composer state, because it runs on the intake queue.
WexoFeedbackComposerVM::AttachmentOrReason WexoFeedbackComposerVM::imageAttachment(const fs::path& file,
                                                                                   const WexoFeedbackCodecs& codecs) {
  std::string refusal;
  std::optional<std::string> bytes = read_intake_file(file, &refusal);
  if (!bytes) return refusal;
  const std::string ext = extension_of(file);
  const std::string name = file.filename().string();
  if (std::optional<std::string_view> mime = sendable_mime(ext)) {
    if (bytes->size() <= kFeedbackMaxAttachmentBytes) {
      // Decoded before the bytes are moved into the attachment. A failed decode costs only the
      // preview; the file itself is still attached.
      FeedbackPictureRef preview = codecs.decode ? codecs.decode(*bytes, name) : nullptr;
      WexoFeedbackAttachment a = make_attachment(name, std::string(*mime), std::move(*bytes));
      a.preview = std::move(preview);
      return a;
    }
    const std::string size = platform::format_byte_count(bytes->size());
    // An SVG is refused here, not recompressed, since that would turn the vector drawing into
    // pixels.
    if (ext == "svg") return "SVG is " + size + ", over the " + limit_text() + " per-file limit";
    FeedbackPictureRef picture = codecs.decode ? codecs.decode(*bytes, name) : nullptr;
    std::optional<WexoEncodedUpload> encoded =
        picture && picture->width > 0 && picture->height > 0 ? encodeImageForUpload(*picture, codecs) : std::nullopt;
    if (!encoded) return "is " + size + ", over the " + limit_text() + " limit, and could not be recompressed";
    WexoFeedbackAttachment a =
        make_attachment(stem_of(file) + kind_ext(encoded->mime), encoded->mime, std::move(encoded->data));
    a.preview = picture;
    // The encoder's own note is preferred; the general one makes sure the user learns that the
    // sent file is not the original.
    a.note = encoded->note ? *encoded->note : "recompressed to fit " + limit_text();
    return a;
  }
  FeedbackPictureRef picture = codecs.decode ? codecs.decode(*bytes, name) : nullptr;
  std::optional<WexoEncodedUpload> encoded =
      picture && picture->width > 0 && picture->height > 0 ? encodeImageForUpload(*picture, codecs) : std::nullopt;
  if (!encoded)
    return in_quotes("." + ext) +
           " is not an image format we can send \u2014 attach a PNG, JPEG or SVG (or paste a screenshot)";
  WexoFeedbackAttachment a =
      make_attachment(stem_of(file) + kind_ext(encoded->mime), encoded->mime, std::move(encoded->data));
  a.preview = picture;
  a.note = "converted from ." + ext + " to " + kind_word(a.mime) + (encoded->note ? ", " + *encoded->note : "");
  return a;
}

// An image gives one attachment. Any other file gives its ZIP archive, preceded by a rasterized
// preview when the codecs can draw it, so "poster.pdf" can take two slots. A text result means
// that nothing of the file can be sent.
WexoFeedbackComposerVM::AttachmentsOrReason WexoFeedbackComposerVM::attachments(const fs::path& file,
                                                                                const WexoFeedbackCodecs& codecs) {
  const std::string ext = extension_of(file);
  if (sendable_mime(ext) || convertible(ext)) {
    AttachmentOrReason one = imageAttachment(file, codecs);
    if (auto* reason = std::get_if<std::string>(&one)) return *reason;
    return std::vector<WexoFeedbackAttachment>{std::get<WexoFeedbackAttachment>(std::move(one))};
  }
  std::string refusal;
  std::optional<std::string> bytes = read_intake_file(file, &refusal);
  if (!bytes) return refusal;
  const std::string name = file.filename().string();
  std::optional<WexoFeedbackAttachment> preview;
  FeedbackPictureRef picture = codecs.decode ? codecs.decode(*bytes, name) : nullptr;
  if (picture && picture->width > 0 && picture->height > 0) {
    if (std::optional<WexoEncodedUpload> encoded = encodeImageForUpload(*picture, codecs)) {
      preview = make_attachment(stem_of(file) + kind_ext(encoded->mime), encoded->mime, std::move(encoded->data));
      preview->preview = picture;
      preview->note = "preview rasterized to " + kind_word(preview->mime);
    }
  }
  // The archive shows the picture only when the preview could be encoded as well.
  AttachmentOrReason zip = zippedFile(name, *bytes, preview ? picture : nullptr);
  if (auto* archive = std::get_if<WexoFeedbackAttachment>(&zip)) {
    std::vector<WexoFeedbackAttachment> out;
    if (preview) out.push_back(std::move(*preview));
    out.push_back(std::move(*archive));
    return out;
  }
  const std::string& reason = std::get<std::string>(zip);
  if (!preview) return reason;
  // The preview still goes out when the archive failed, and its note says that the original is
  // missing. The note was set together with the preview above, so reading it here needs no check.
  preview->note = *preview->note + "; original NOT sent \u2014 " + reason;
  return std::vector<WexoFeedbackAttachment>{std::move(*preview)};
}

// Carries one batch from the intake queue to the main queue. results[i] belongs to files[i], and
// applyIntake depends on the two having the same length and order.
struct WexoFeedbackComposerVM::Intake {
  std::vector<fs::path> files;
  std::vector<AttachmentsOrReason> results;
};

void WexoFeedbackComposerVM::addFiles(const std::vector<fs::path>& files) {
  if (files.empty()) return;
  // Counted up once per batch and down in applyIntake, so overlapping batches keep the count above
  // zero until the last one is applied. An empty list must return before this line, as no intake
  // would follow it.
  ++intake_in_flight_;
  changed();
  // The slot rules need the pending list at the time of adding, so the work
  // off the main thread only turns each file into its attachments.
  auto intake = std::make_shared<Intake>();
  intake->files = files;
  std::weak_ptr<WexoFeedbackComposerVM*> weak = weak_self();
  // The codecs are copied on the main thread so the queue's work does not touch the composer,
  // which may be destroyed meanwhile.
  WexoFeedbackCodecs codecs = env_.codecs;
  intake_queue().async([intake, weak, codecs] {
    for (const fs::path& f : intake->files) {
      // Videos are not read here: an empty text holds their place in results, and applyIntake goes
      // by the extension and never looks at it.
      if (isVideoExtension(extension_of(f)))
        intake->results.emplace_back(std::string());
      else
        intake->results.push_back(attachments(f, codecs));
    }
    platform::main_queue_post([intake, weak] {
      std::shared_ptr<WexoFeedbackComposerVM*> self = weak.lock();
      if (!self) return;
      (*self)->applyIntake(intake->files, std::move(intake->results));
    });
  });
}

// Runs on the main thread and settles the files in their given order, so earlier files get the
// free slots first. Each refusal adds a line to the notice and the loop goes on, except when the
// list is full and a file that is not a video comes up.
void WexoFeedbackComposerVM::applyIntake(const std::vector<fs::path>& files, std::vector<AttachmentsOrReason> results) {
  --intake_in_flight_;
  std::vector<std::string> notices;
  for (std::size_t i = 0; i < files.size(); ++i) {
    const std::string name = files[i].filename().string();
    if (isVideoExtension(extension_of(files[i]))) {
      if (std::optional<std::string> reason = attachVideo(files[i])) {
        notices.push_back(in_quotes(name) + ": " + *reason + ".");
        // A refused video is of no more use, so a copy made for it goes now. An accepted one is
        // kept, as the transcoder still reads it.
        forgetDroppedFile(files[i]);
      }
      continue;
    }
    // The attachment's bytes are already in results, so the copy on disk can go whether or not the
    // file is accepted.
    forgetDroppedFile(files[i]);
    if (static_cast<int>(pending_.size()) > kFeedbackMaxAttachments - 1) {
      notices.push_back("Only " + std::to_string(kFeedbackMaxAttachments) + " attachments per message \u2014 " +
                        in_quotes(name) + " was not added.");
      // Leaving the loop early would skip the remaining copies, so they are removed first.
      for (std::size_t j = i + 1; j < files.size(); ++j) forgetDroppedFile(files[j]);
      break;
    }
    if (auto* reason = std::get_if<std::string>(&results[i])) {
      notices.push_back(in_quotes(name) + ": " + *reason + ".");
      continue;
    }
    auto& added = std::get<std::vector<WexoFeedbackAttachment>>(results[i]);
    // A file's attachments are taken together or not at all: a preview and its archive with one
    // slot left are both refused, and a later file that needs one slot can still fit.
    if (pending_.size() + added.size() > static_cast<std::size_t>(kFeedbackMaxAttachments)) {
      notices.push_back(in_quotes(name) + " needs " + std::to_string(added.size()) + " attachment slots and only " +
                        std::to_string(kFeedbackMaxAttachments - static_cast<int>(pending_.size())) +
                        " are left \u2014 send it in a separate message.");
      continue;
    }
    std::vector<std::string> notes;
    for (WexoFeedbackAttachment& a : added) {
      if (a.note) notes.push_back(*a.note);
      pending_.push_back(std::move(a));
    }
    if (!notes.empty()) notices.push_back(in_quotes(name) + ": " + join(notes, "; ") + ".");
  }
  // attachVideo may have set the notice itself (cleared it on start).
  if (!notices.empty() || !videoJob_) attachNotice_ = joined_notice(notices);
  changed();
}

void WexoFeedbackComposerVM::forgetDroppedFile(const fs::path& file) {
  // Only copies listed by the composer itself are deleted. For a file the user picked the search
  // finds nothing and the file stays where it is.
  auto it = std::ranges::find(dropped_files_, file);
  if (it == dropped_files_.end()) return;
  if (video_copy_ && *video_copy_ == file) return;  // removed after its compression
  std::error_code ec;
  fs::remove(file, ec);
  fs::remove(file.parent_path(), ec);
  dropped_files_.erase(it);
}

void WexoFeedbackComposerVM::removeAttachment(std::size_t index) {
  // An index past the end is ignored, so a late click on a chip already gone does no harm.
  if (index >= pending_.size()) return;
  pending_.erase(pending_.begin() + static_cast<std::ptrdiff_t>(index));
  changed();
}

// Returns the reason for a refusal, or nullopt once compression has started; the outcome itself
// arrives later through the completion callback. Refusals are checked before any state changes, so
// a refused video leaves a running job and the pending list as they were.
std::optional<std::string> WexoFeedbackComposerVM::attachVideo(const fs::path& file) {
  const std::string name = file.filename().string();
  if (videoJob_) return "one video at a time \u2014 wait for " + in_quotes(videoJob_->name) + " to finish compressing";
  if (std::ranges::any_of(pending_, [](const WexoFeedbackAttachment& a) { return a.isVideo; }))
    return std::string("only one video per message \u2014 send this one separately");
  const int left = kFeedbackMaxAttachments - static_cast<int>(pending_.size());
  // Two slots are asked for up front, for the clip and its poster. They are not reserved, so
  // addVideoResult counts again when the job ends.
  if (static_cast<int>(pending_.size()) > kFeedbackMaxAttachments - 2)
    return "a video needs 2 of the " + std::to_string(kFeedbackMaxAttachments) +
           " attachment slots (the clip and its poster frame) and only " + std::to_string(left) + " " +
           (left == 1 ? "is" : "are") + " left \u2014 remove an attachment or send it in a separate message";
  if (!env_.make_transcoder) return std::string("could not be compressed \u2014 no video encoder is available");
  std::shared_ptr<WexoFeedbackTranscoding> transcoder = env_.make_transcoder();
  if (!transcoder) return std::string("could not be compressed \u2014 no video encoder is available");
  attachNotice_.reset();
  videoJob_ = WexoFeedbackVideoJob{platform::random_uuid_text(), name, 0, 1};
  // Set before transcode is called, because the callbacks compare their transcoder with this
  // member and ignore their message when it differs.
  transcoder_ = transcoder;
  // Marks the source as in use, so forgetDroppedFile leaves it on disk while the transcoder reads
  // it.
  if (std::ranges::find(dropped_files_, file) != dropped_files_.end()) video_copy_ = file;
  utilities::WexoDebugLog::log("feedback", "video attach \u2014 compressing " + name);
  changed();
  std::weak_ptr<WexoFeedbackComposerVM*> weak = weak_self();
  // The callbacks are handed to the transcoder, so a strong pointer to it inside them could keep
  // it alive through a cycle.
  std::weak_ptr<WexoFeedbackTranscoding> weak_t = transcoder;
  transcoder->transcode(
      file.string(),
      [weak, weak_t](double fraction, int pass) {
        platform::main_queue_post([weak, weak_t, fraction, pass] {
          std::shared_ptr<WexoFeedbackComposerVM*> self = weak.lock();
          std::shared_ptr<WexoFeedbackTranscoding> t = weak_t.lock();
          // Drops progress that was posted before a cancellation or for an earlier job: by then
          // transcoder_ is empty or points to another object.
          if (!self || !t || (*self)->transcoder_ != t || !(*self)->videoJob_) return;
          (*self)->videoJob_->progress = fraction;
          (*self)->videoJob_->pass = pass;
          (*self)->changed();
        });
      },
      [weak, weak_t, name](WexoFeedbackVideoOutcome outcome) {
        platform::main_queue_post([weak, weak_t, name, outcome = std::move(outcome)] {
          std::shared_ptr<WexoFeedbackComposerVM*> self = weak.lock();
          std::shared_ptr<WexoFeedbackTranscoding> t = weak_t.lock();
          // After cancelVideo the member no longer matches, so a late result adds neither a clip
          // nor an error.
          if (!self || !t || (*self)->transcoder_ != t) return;
          WexoFeedbackComposerVM& vm = **self;
          // The job is closed before the result is handled, so a new video can be attached
          // whatever the outcome was.
          vm.transcoder_.reset();
          vm.videoJob_.reset();
          if (vm.video_copy_) {
            const fs::path copy = *vm.video_copy_;
            // Must be cleared before the call below, which refuses to delete the file while
            // video_copy_ still names it; hence the local copy of the path.
            vm.video_copy_.reset();
            vm.forgetDroppedFile(copy);
          }
          if (const auto* error = std::get_if<WexoAttachError>(&outcome))
            vm.attachNotice_ = in_quotes(name) + ": " + error->description + ".";
          else
            vm.addVideoResult(std::get<WexoFeedbackVideoResult>(outcome), name);
          vm.changed();
        });
      });
  return std::nullopt;
}

// Adds the clip and, when there is one, its poster right behind it. Size and slots are both
// checked before the first push, so the two go in together or not at all.
void WexoFeedbackComposerVM::addVideoResult(const WexoFeedbackVideoResult& result, const std::string& sourceName) {
  if (result.data.size() > kFeedbackMaxVideoBytes) {
    attachNotice_ = in_quotes(sourceName) + " is too long to send (max " +
                    platform::format_byte_count(kFeedbackMaxVideoBytes) +
                    " after compression). Trim it and try again.";
    changed();
    return;
  }
  const bool has_poster = result.posterPNG.has_value();
  // The largest number already pending that still leaves room: a clip with a poster needs two free
  // slots, a clip alone needs one.
  const int most = has_poster ? kFeedbackMaxAttachments - 2 : kFeedbackMaxAttachments - 1;
  if (static_cast<int>(pending_.size()) > most) {
    attachNotice_ = in_quotes(sourceName) +
                    " was compressed but there is no attachment slot left for it \u2014 remove an attachment and "
                    "drop it again.";
    changed();
    return;
  }
  WexoFeedbackAttachment clip = make_attachment(result.name, "video/mp4", result.data);
  clip.preview = result.poster;
  clip.note = result.note;
  clip.isVideo = true;
  clip.duration = result.duration;
  clip.pixelWidth = result.width;
  clip.pixelHeight = result.height;
  pending_.push_back(std::move(clip));
  if (has_poster) {
    WexoFeedbackAttachment poster = make_attachment(
        result.posterName, result.posterMime.empty() ? "image/png" : result.posterMime, *result.posterPNG);
    poster.preview = result.poster;
    poster.note = "poster frame of " + in_quotes(result.name);
    poster.isVideoPoster = true;
    pending_.push_back(std::move(poster));
  }
  attachNotice_ = in_quotes(sourceName) + ": " + result.note + ".";
  utilities::WexoDebugLog::log(
      "feedback", "video attach \u2014 " + result.name + " " + std::to_string(result.width) + "\u00D7" +
                      std::to_string(result.height) + " @" + std::to_string(result.fps) + "fps, " +
                      platform::format_byte_count(result.data.size()) + ", " +
                      std::to_string(static_cast<long long>(result.duration)) + "s");
  changed();
}

void WexoFeedbackComposerVM::cancelVideo() {
  // Letting go of transcoder_ is what makes callbacks still on their way harmless; cancel is only
  // the request to stop.
  if (transcoder_) transcoder_->cancel();
  transcoder_.reset();
  videoJob_.reset();
  attachNotice_.reset();
  if (video_copy_) {
    const fs::path copy = *video_copy_;
    // Cleared first for the same reason as at the end of a compression: the copy counts as in use
    // until then.
    video_copy_.reset();
    forgetDroppedFile(copy);
  }
  changed();
}

void WexoFeedbackComposerVM::removeVideoAttachments() {
  // Clip and poster leave together, since a poster without its clip has no use in the message.
  std::erase_if(pending_, [](const WexoFeedbackAttachment& a) { return a.isVideo || a.isVideoPoster; });
  changed();
}

// Empty artwork is refused without a notice, while a full list or too large a drawing explains
// itself in the notice. The return value says whether an attachment was added.
bool WexoFeedbackComposerVM::addArtwork(const std::string& svg, const std::string& name) {
  if (svg.empty()) return false;
  if (static_cast<int>(pending_.size()) > kFeedbackMaxAttachments - 1) {
    attachNotice_ = "Only " + std::to_string(kFeedbackMaxAttachments) +
                    " attachments per message \u2014 the dropped artwork was not added.";
    changed();
    return false;
  }
  if (svg.size() > kFeedbackMaxAttachmentBytes) {
    attachNotice_ = "That piece of artwork is too large to attach (over 5 MB).";
    changed();
    return false;
  }
  WexoFeedbackAttachment a = make_attachment(name, "image/svg+xml", svg);
  // The preview is optional: without a decoder, or when decoding gives nothing, the drawing is
  // attached all the same.
  a.preview = env_.codecs.decode ? env_.codecs.decode(svg, name) : nullptr;
  pending_.push_back(std::move(a));
  attachNotice_.reset();
  changed();
  return true;
}

// Looks at files, declared types, pictures and addresses without decoding anything, so a true
// result does not promise that pasteFromClipboard will add something.
bool WexoFeedbackComposerVM::canPaste(const WexoFeedbackPasteboard& pasteboard) {
  if (!fileURLsFromPasteboard(pasteboard).empty()) return true;
  if (std::ranges::any_of(pasteboard.types, [](const std::string& t) { return isImagePasteboardType(t); })) return true;
  if (!pasteboard.images.empty()) return true;
  return webImageURL(pasteboard).has_value();
}

std::optional<std::string> WexoFeedbackComposerVM::webImageURL(const WexoFeedbackPasteboard& pasteboard) {
  static constexpr std::string_view kImageExtensions[] = {"png",  "jpg", "jpeg", "gif", "webp", "svg", "tiff",
                                                          "tif",  "heic", "heif", "bmp", "ico", "jp2"};
  for (const std::string& url : pasteboard.urls) {
    const std::string l = lower(url);
    if (!l.starts_with("http://") && !l.starts_with("https://")) continue;
    // Cuts off the scheme, then any query or fragment, then the host. What follows the scheme as
    // "host/pics/cat.png?w=2" becomes "/pics/cat.png" with the extension "png". An address without
    // a slash after the host is skipped, so the ending of a host name is not taken for a file
    // type.
    std::string path = l.substr(l.find("//") + 2);
    path = path.substr(0, path.find_first_of("?#"));
    const std::size_t slash = path.find('/');
    if (slash == std::string::npos) continue;
    const std::string ext = extension_of(fs::path(path.substr(slash)));
    // Returns the address as given, not the lower-case copy, because paths can be case-sensitive.
    if (std::ranges::find(kImageExtensions, ext) != std::end(kImageExtensions)) return url;
  }
  return std::nullopt;
}

// Tries the forms from richest to poorest: SVG data, files, decoded pictures, raw image bytes, and
// last a web address to download. True means that something was added or, for files and downloads,
// that the work has begun; their result comes later through the main queue.
bool WexoFeedbackComposerVM::pasteFromClipboard(const WexoFeedbackPasteboard& pasteboard) {
  const std::size_t before = pending_.size();
  if (std::optional<std::string> svg = svgDataFromPasteboard(pasteboard)) {
    addArtwork(*svg, "selection-" + std::to_string(pending_.size() + 1) + ".svg");
    // The list's growth tells whether the drawing was taken. If it was refused, the other forms on
    // the pasteboard still get their turn.
    if (pending_.size() > before) return true;
  }
  if (std::vector<fs::path> files = fileURLsFromPasteboard(pasteboard); !files.empty()) {
    addFiles(files);
    utilities::WexoDebugLog::log("feedback", "paste from clipboard \u2014 intake of " +
                                                          std::to_string(files.size()) + " file URL(s)");
    return true;
  }
  std::vector<FeedbackPictureRef> images;
  for (const FeedbackPictureRef& image : pasteboard.images)
    if (image && image->width > 0 && image->height > 0) images.push_back(image);
  // Raw bytes are decoded only when the pasteboard gave no usable picture, so the same image is
  // not attached twice.
  if (images.empty())
    if (FeedbackPictureRef raw = imageFromPasteboard(pasteboard, env_.codecs)) images.push_back(raw);
  addImages(images);
  if (images.empty()) {
    if (std::optional<std::string> url = webImageURL(pasteboard)) {
      std::string last = url->substr(0, url->find_first_of("?#"));
      // With no slash rfind gives npos, and npos + 1 wraps to 0, so the whole text is kept.
      last = last.substr(last.rfind('/') + 1);
      attachNotice_ = "Downloading " + last + "\u2026";
      changed();
      downloadImage(*url);
      utilities::WexoDebugLog::log("feedback", "paste from clipboard \u2014 downloading " + *url);
      return true;
    }
  }
  const std::size_t added = pending_.size() - before;
  // addImages has just cleared any older notice, so one found here explains a refusal and is kept.
  if (added == 0 && !attachNotice_) {
    attachNotice_ = "Nothing to attach: the clipboard holds no image.";
  } else if (!images.empty() && added > 0) {
    attachNotice_ = "Attached " + std::to_string(added) + " image" + (added == 1 ? "" : "s") + " from the clipboard (" +
                    std::to_string(images.front()->width) + "\u00D7" + std::to_string(images.front()->height) +
                    " px).";
  }
  changed();
  return added > 0;
}

// Sorts the items first and adds them after the loop, pictures before files, so pictures take
// their slots at once while files wait for the intake queue. SVG items are added in the loop
// itself. True means that an item was recognised, not that it was attached.
bool WexoFeedbackComposerVM::acceptDrop(const std::vector<WexoFeedbackDropItem>& items) {
  bool any = false;
  std::vector<fs::path> files;
  std::vector<FeedbackPictureRef> images;
  for (const WexoFeedbackDropItem& item : items) {
    switch (item.kind) {
      case WexoFeedbackDropItem::Kind::svg:
        if (!item.bytes.empty()) addArtwork(item.bytes, "selection-" + std::to_string(pending_.size() + 1) + ".svg");
        any = true;
        break;
      case WexoFeedbackDropItem::Kind::file:
        files.emplace_back(item.path);
        any = true;
        break;
      case WexoFeedbackDropItem::Kind::movie: {
        // The dragged file may vanish once the drag ends: work on a copy in
        // the private drop folder.
        std::optional<fs::path> folder = env_.drop_folder ? env_.drop_folder() : std::nullopt;
        if (folder) {
          const fs::path own = *folder / platform::random_uuid_text();
          const fs::path copy = own / fs::path(item.path).filename();
          std::error_code ec;
          // The path is listed only after a complete copy, so a failed one is neither attached nor
          // compressed.
          if (fs::create_directory(own, ec) && fs::copy_file(item.path, copy, ec) && !ec) {
            dropped_files_.push_back(copy);
            files.push_back(copy);
          }
        }
        any = true;
        break;
      }
      case WexoFeedbackDropItem::Kind::image:
        if (item.image) images.push_back(item.image);
        any = true;
        break;
      case WexoFeedbackDropItem::Kind::url: {
        const std::string l = lower(item.url);
        if (l.starts_with("https://") || l.starts_with("http://")) downloadImage(item.url);
        any = true;
        break;
      }
    }
  }
  if (!images.empty()) addImages(images);
  if (!files.empty()) addFiles(files);
  return any;
}

// Writes data that has no file of its own to the drop folder and sends it through addFiles, so it
// meets the same conversions and limits as a picked file. Empty data, no folder or a failed write
// end it without a notice.
void WexoFeedbackComposerVM::addDroppedData(const std::string& name, std::optional<std::string> mime,
                                            const std::string& data) {
  if (data.empty()) return;
  // Keeps only the last part of the name: "a/b/cat.png" becomes "cat.png", and a name of ".." is
  // replaced, so the file is written inside its own folder.
  std::string file_name = fs::path(name).filename().string();
  if (file_name.empty() || file_name == "." || file_name == "..") file_name = "dropped-file";
  // The extension decides how the intake treats a file, so a name without a dot gets one from the
  // type when the type is known.
  if (file_name.find('.') == std::string::npos)
    if (std::optional<std::string> ext = utilities::fileExtensionForMime(mime)) file_name += "." + *ext;
  std::optional<fs::path> folder = env_.drop_folder ? env_.drop_folder() : std::nullopt;
  if (!folder) return;
  // A folder of its own per drop keeps the file's own name for the attachment.
  const fs::path own = *folder / platform::random_uuid_text();
  const fs::path file = own / file_name;
  std::error_code ec;
  if (!fs::create_directory(own, ec) || !platform::write_file_atomically(file, data)) {
    fs::remove(own, ec);
    return;
  }
  // Listed before addFiles, so that applyIntake recognises the copy as the composer's own and
  // deletes it.
  dropped_files_.push_back(file);
  addFiles({file});
}

// Starts a fetch and returns at once. A transport error, a status outside 200 to 299 or an empty
// body ends it without a notice.
void WexoFeedbackComposerVM::downloadImage(const std::string& url) {
  // Addresses come from web pages and clipboards: fetched over https only.
  if (!lower(url).starts_with("https://") || !env_.fetch) return;
  platform::HttpRequest request;
  request.url = url;
  request.timeout = std::chrono::seconds(30);
  request.max_response_bytes = kMaxDownloadBytes;
  std::weak_ptr<WexoFeedbackComposerVM*> weak = weak_self();
  env_.fetch(std::move(request), [weak, url](platform::HttpResponse response) {
    if (response.transport_error || response.status < 200 || response.status > 299 || response.body.empty()) return;
    std::string last = url.substr(0, url.find_first_of("?#"));
    last = last.substr(last.rfind('/') + 1);
    std::optional<std::string> mime = platform::header_value(response, "content-type");
    // Removes parameters, so "image/png; charset=binary" becomes "image/png"; without a semicolon
    // find gives npos and the text stays whole.
    if (mime) *mime = mime->substr(0, mime->find(';'));
    // An address that ends in a slash, or in a name without a dot, gets a general name from the
    // reported type. If the type is unknown too, addDroppedData picks the name.
    if (last.empty() || last.find('.') == std::string::npos)
      if (std::optional<std::string> ext = utilities::fileExtensionForMime(mime)) last = "dropped-image." + *ext;
    // The composer is touched only on the main queue, and only if it still exists when the body
    // arrives there.
    platform::main_queue_post([weak, last, mime, body = std::move(response.body)] {
      if (std::shared_ptr<WexoFeedbackComposerVM*> self = weak.lock()) (*self)->addDroppedData(last, mime, body);
    });
  });
}

}  // namespace brenlow
