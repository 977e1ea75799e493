#pragma once

// Paste into the feedback form's message: when the pasteboard holds files,
// image data or PDF data they become attachments instead of text. The
// pasteboard comes in as plain values (types as MIME types, files as local
// paths), so the rules run and are tested without a window system.

#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "packages/utilities/app-support/vantry_feedback_values.h"

namespace utilities {

struct VantryPasteboard {
  // The pasteboard's types; "text/uri-list" stands for file URLs.
  std::vector<std::string> types;
  // The file URLs it offers, when every URL on it is a local file.
  std::vector<std::filesystem::path> files;
  struct Item {
    // Types the item lists, in its order; a type without data maps to none.
    std::vector<std::pair<std::string, std::optional<std::string>>> data;
  };
  std::vector<Item> items;
};

// The content types an item may supply directly, in the order they are
// preferred: PDF, HEIC, HEIF, JPEG, PNG.
const std::vector<std::string>& vantryPasteContentTypes();

// Whether a paste should become attachments rather than text.
bool vantryPasteboardHasAttachmentCandidates(const VantryPasteboard& pasteboard);

// "Attachment-<index + 1>.<extension>" of the MIME type; throws
// VantryFeedbackError as the attachment's constructor does.
VantryFeedbackAttachment vantryMakePastedAttachment(std::string data, const std::string& mime, std::size_t index);

// The attachments of a paste, all or nothing; throws VantryFeedbackError
// (or a file error of the loader). `tiffToPng` turns TIFF data into PNG
// bytes, none when it cannot.
std::vector<VantryFeedbackAttachment> vantryPasteboardAttachments(
    const VantryPasteboard& pasteboard, const std::function<std::optional<std::string>(const std::string&)>& tiffToPng);

}  // namespace utilities
