#pragma once

// How the Links palette reaches the files behind placed images: the stores
// of the paths the user chose ("WexoLinkBookmarks", each path kept as its
// own access grant) and of file stamps ("WexoLinkSnapshots": modification
// time and size when the image was last embedded), temporary locations, the
// data: URIs an embedded image is made of, and the names an extracted image
// is saved under. Nothing here touches a document. Main thread only.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace platform {
class UserDefaults;
}

namespace brenlow {

// A linked file's (modification time in seconds since 1970, size in bytes).
struct WexoFileStamp {
  double modified = 0;
  double size = 0;
  bool operator==(const WexoFileStamp&) const = default;
};

struct WexoEmbeddedImageURIs {
  std::string href;  // what the document shows
  std::string orig;  // the full-quality source, kept beside a scaled href
  bool preview = false;  // href is a downscaled rendering of the source
  bool operator==(const WexoEmbeddedImageURIs&) const = default;
};

// Linked files larger than this are not read.
inline constexpr std::size_t kMaxLinkedFileBytes = std::size_t(1) << 30;

void saveLinkBookmark(platform::UserDefaults& defaults, const std::string& path);
std::optional<std::string> resolveLinkBookmark(const platform::UserDefaults& defaults, const std::string& path);
std::optional<WexoFileStamp> linkSnapshot(const platform::UserDefaults& defaults, const std::string& path);
void storeLinkSnapshot(platform::UserDefaults& defaults, const std::string& path, const WexoFileStamp& stamp);
// The file's current stamp stored for it; false with a sentence when its
// attributes cannot be read.
bool recordLinkSnapshot(platform::UserDefaults& defaults, const std::string& path, std::string* error = nullptr);
// None when the file's attributes cannot be read.
std::optional<WexoFileStamp> fileStampOf(const std::string& path);

// Tilde expanded, "." and ".." and doubled separators resolved.
std::string standardizedPath(const std::string& path);
// Inside a temporary or cache folder: the system's and the process's
// temporary folders and the user's cache folder.
bool isTemporaryLocation(const std::string& path);

// Image bytes scaled to at most `max_pixels` on the longer side (never
// enlarged), upright, as a PNG data: URI when the picture carries alpha and
// a JPEG one (quality 0.9) otherwise; none for bytes that are no picture.
std::optional<std::string> imageDataURI(std::span<const std::uint8_t> bytes, int max_pixels);
// A file at its full pixel size: its own bytes for PNG, GIF and JPEG,
// others drawn and written as PNG; none when it is no readable picture.
std::optional<std::string> fileDataURI(const std::filesystem::path& file);
// What embedding a file's bytes makes ("fast" limits the shown copy to 256
// pixels, "high" to 512): a web image of at most 256 pixels byte for byte,
// else a rendering that is marked as a preview; `orig` always the file's
// own bytes (or its full-size PNG where no data: type exists). None for
// bytes that do not decode.
std::optional<WexoEmbeddedImageURIs> embeddedImageURIs(std::span<const std::uint8_t> bytes, std::string_view ext,
                                                        std::string_view quality);
// "png", "jpg", "gif", "tiff", "webp" or "bmp" from a data: URI's media type;
// "png" for anything else.
std::string dataURIExtension(std::string_view href);
// `name` (else `id`) without its extension ("image" when nothing is left),
// then "." and `ext`.
std::string suggestedFileName(const std::string& name, const std::string& id, const std::string& ext);
// `folder`/`name`, else "name 2.ext", "name 3.ext", … whichever does not exist yet.
std::filesystem::path uniqueFileURL(const std::filesystem::path& folder, const std::string& name);
// The lower-cased extension without its dot.
std::string lowerExtension(const std::filesystem::path& path);

}  // namespace brenlow
