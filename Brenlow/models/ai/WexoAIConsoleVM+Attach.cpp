// The console's pending attachments: pictures re-encoded once, when they are
// attached, so that a request only copies text. At most four wait.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "Brenlow/models/ai/WexoAIConsoleVM.h"
#include "Brenlow/models/ai/ai_attachment_images.h"
#include "platform/base64.h"
#include "platform/log.h"
#include "platform/uuid.h"

namespace brenlow::ai {

namespace {

constexpr std::size_t kMaxPendingAttachments = 4;

WexoAIAttachment attachment_of(const WexoAIAttachmentPicture& picture, const std::string& name) {
  WexoAIAttachment attachment;
  attachment.mediaType = "image/jpeg";
  attachment.base64 = platform::base64_encode(
      std::string_view(reinterpret_cast<const char*>(picture.jpeg.data()), picture.jpeg.size()));
  attachment.id = platform::random_uuid_text();
  attachment.name = name;
  attachment.width = picture.width;
  attachment.height = picture.height;
  return attachment;
}

// A picture that cannot be attached is dropped without a transcript line;
// the log says why.
void note_dropped(const std::string& name, const std::string& why) {
  platform::log(platform::LogLevel::Info, "AI", "AI \u2717 attachment " + name + " dropped: " + why);
}

}  // namespace

std::optional<WexoAIAttachment> WexoAIConsoleVM::make_attachment(std::span<const std::uint8_t> bytes,
                                                                 const std::string& name) {
  std::string why;
  const std::optional<WexoAIAttachmentPicture> picture = make_attachment_picture(bytes, name, &why);
  if (!picture) {
    note_dropped(name, why);
    return std::nullopt;
  }
  return attachment_of(*picture, name);
}

void WexoAIConsoleVM::attach_image(std::span<const std::uint8_t> bytes, const std::string& name) {
  if (pending.get().size() >= kMaxPendingAttachments) return;
  std::optional<WexoAIAttachment> attachment = make_attachment(bytes, name);
  if (!attachment) return;
  std::vector<WexoAIAttachment> list = pending.get();
  list.push_back(std::move(*attachment));
  pending.set(std::move(list));
}

void WexoAIConsoleVM::attach_file(const std::filesystem::path& file) {
  if (pending.get().size() >= kMaxPendingAttachments) return;
  const std::string name = file.filename().string();
  std::string why;
  const std::optional<WexoAIAttachmentPicture> picture = make_attachment_picture_from_file(file.string(), &why);
  if (!picture) {
    note_dropped(name, why);
    return;
  }
  std::vector<WexoAIAttachment> list = pending.get();
  list.push_back(attachment_of(*picture, name));
  pending.set(std::move(list));
}

void WexoAIConsoleVM::remove_attachment(std::int64_t index) {
  if (index < 0 || static_cast<std::uint64_t>(index) >= pending.get().size()) return;
  std::vector<WexoAIAttachment> list = pending.get();
  list.erase(list.begin() + index);
  pending.set(std::move(list));
}

}  // namespace brenlow::ai
