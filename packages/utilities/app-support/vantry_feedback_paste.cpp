/*
 * Turns the contents of a pasteboard into feedback attachments. Files take precedence over items;
 * without files, each item yields at most one attachment, taken from its best directly usable type
 * or else from TIFF data converted by the caller's function. The candidate check looks at type
 * names alone, so it can say yes to a paste that later throws for want of usable data.
 */
#include "packages/utilities/app-support/vantry_feedback_paste.h"

#include <algorithm>

namespace utilities {

namespace {

constexpr const char* kFileURLType = "text/uri-list";
constexpr const char* kTIFFType = "image/tiff";
constexpr const char* kNothingToPaste = "Copy an image or PDF before pasting an attachment.";

// The first row with the type wins, so image/jpeg gives "jpg", which stands before "jpeg". A type
// outside the table gives "dat", but the attachment constructor then refuses that type.
std::string paste_extension(const std::string& mime) {
  for (const auto& [extension, type] : VantryFeedbackAttachment::mimeTypesByExtension()) {
    if (type == mime) return extension;
  }
  return "dat";
}

}  // namespace

const std::vector<std::string>& vantryPasteContentTypes() {
  static const std::vector<std::string> types = {"application/pdf", "image/heic", "image/heif", "image/jpeg",
                                                 "image/png"};
  return types;
}

bool vantryPasteboardHasAttachmentCandidates(const VantryPasteboard& pasteboard) {
  const std::vector<std::string>& direct = vantryPasteContentTypes();
  for (const std::string& type : pasteboard.types) {
    if (type == kFileURLType || type == kTIFFType) return true;
    if (std::find(direct.begin(), direct.end(), type) != direct.end()) return true;
  }
  return false;
}

VantryFeedbackAttachment vantryMakePastedAttachment(std::string data, const std::string& mime, std::size_t index) {
  return VantryFeedbackAttachment("Attachment-" + std::to_string(index + 1) + "." + paste_extension(mime), mime,
                                  std::move(data));
}

std::vector<VantryFeedbackAttachment> vantryPasteboardAttachments(
    const VantryPasteboard& pasteboard, const std::function<std::optional<std::string>(const std::string&)>& tiffToPng) {
  using Kind = VantryFeedbackError::Kind;
  if (!pasteboard.files.empty()) {
    // Counted before any file is read.
    if (pasteboard.files.size() > VantryFeedbackAttachment::kMaximumCount) throw VantryFeedbackError(Kind::tooManyAttachments);
    return VantryFeedbackAttachment::load(pasteboard.files, VantryFeedbackAttachment::kMaximumBytes);
  }
  std::vector<VantryFeedbackAttachment> out;
  for (const VantryPasteboard::Item& item : pasteboard.items) {
    bool made = false;
    // The preferred order wins over the item's own: an item listing PNG before PDF becomes a PDF.
    for (const std::string& type : vantryPasteContentTypes()) {
      auto offered = std::find_if(item.data.begin(), item.data.end(), [&](const auto& d) { return d.first == type; });
      if (offered == item.data.end()) continue;
      // The first type the item lists decides; without its data nothing else is tried here.
      if (offered->second) {
        // Numbering by attachments made, not by items, leaves no gaps when an item yields nothing.
        out.push_back(vantryMakePastedAttachment(*offered->second, type, out.size()));
        made = true;
      }
      break;
    }
    // Also reached when a preferred type was listed without data, so TIFF can still rescue that
    // item.
    if (!made) {
      auto tiff = std::find_if(item.data.begin(), item.data.end(), [](const auto& d) { return d.first == kTIFFType; });
      if (tiff != item.data.end() && tiff->second && tiffToPng) {
        if (std::optional<std::string> png = tiffToPng(*tiff->second)) {
          out.push_back(vantryMakePastedAttachment(std::move(*png), "image/png", out.size()));
        }
      }
    }
    if (out.size() > VantryFeedbackAttachment::kMaximumCount) throw VantryFeedbackError(Kind::tooManyAttachments);
  }
  // Unusable items are skipped silently; only a paste that yields nothing at all is an error.
  if (out.empty()) throw VantryFeedbackError(Kind::invalidAttachment, kNothingToPaste);
  return out;
}

}  // namespace utilities
