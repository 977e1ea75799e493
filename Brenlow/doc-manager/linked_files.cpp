/*
 * Keeps two JSON objects in the user defaults, both keyed by file path: one of chosen paths and
 * one of file stamps. Each write reads the whole object, drops malformed entries, changes one
 * entry and stores the object again. Apart from the stores, it normalizes paths and recognizes
 * temporary folders, turns image bytes into data: URIs, and derives file names for images that are
 * saved out. The embedding code builds a full-quality source first and then a smaller or identical
 * copy to show, and gives up when either cannot be made.
 */
#include "Brenlow/doc-manager/linked_files.h"

#include <sys/stat.h>

#include <cstdlib>
#include <memory>

#include <nlohmann/json.hpp>

#include "Brenlow/doc-manager/WexoVectorPlaceRoads.h"
#include "SkiaBridge/scaled_jpeg.h"
#include "platform/base64.h"
#include "platform/paths.h"
#include "platform/user_defaults.h"
#include "raster-decode/image_properties.h"
#include "raster-decode/image_source.h"

namespace brenlow {

namespace {

constexpr const char* kBookmarksKey = "WexoLinkBookmarks";
constexpr const char* kSnapshotsKey = "WexoLinkSnapshots";

// Changes ASCII letters only and ignores the locale, so the bytes of UTF-8 characters pass through
// intact.
std::string lower(std::string_view text) {
  std::string out(text);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}

// A stamp is stored as [modified, size], for example [1700000000.5, 2048]; the order matters to
// linkSnapshot and storeLinkSnapshot.
bool valid_snapshot(const nlohmann::json& entry) {
  return entry.is_array() && entry.size() == 2 && entry[0].is_number() && entry[1].is_number();
}

// The store's entries that hold what they should; a damaged one is dropped
// alone.
nlohmann::json valid_entries(const platform::UserDefaults& defaults, const char* key,
                             bool (*valid)(const nlohmann::json&)) {
  const nlohmann::json stored = defaults.get_json(key);
  nlohmann::json out = nlohmann::json::object();
  // A missing store or one of another JSON type reads as an empty object, so the next save starts
  // afresh.
  if (!stored.is_object()) return out;
  for (const auto& [path, entry] : stored.items()) {
    if (valid(entry)) out[path] = entry;
  }
  return out;
}

// The type test must come first: get_ref throws when the value is not a string.
bool valid_bookmark(const nlohmann::json& entry) { return entry.is_string() && !entry.get_ref<const std::string&>().empty(); }

// The data: type of a file's own bytes, by extension; null where the
// document keeps no such type.
const char* web_type(std::string_view ext) {
  // Expects the extension lower-cased and without its dot, as lowerExtension returns it; "PNG" or
  // ".png" finds no type.
  if (ext == "png") return "image/png";
  if (ext == "gif") return "image/gif";
  if (ext == "jpg" || ext == "jpeg") return "image/jpeg";
  return nullptr;
}

// Wider than web_type: TIFF, WebP and BMP bytes can be kept as the source, but are not used
// directly as the shown image.
const char* source_type(std::string_view ext) {
  if (const char* web = web_type(ext)) return web;
  if (ext == "tif" || ext == "tiff") return "image/tiff";
  if (ext == "webp") return "image/webp";
  if (ext == "bmp") return "image/bmp";
  return nullptr;
}

std::string data_uri(const char* type, std::span<const std::uint8_t> bytes) {
  return std::string("data:") + type + ";base64," +
         platform::base64_encode(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

}  // namespace

void saveLinkBookmark(platform::UserDefaults& defaults, const std::string& path) {
  if (path.empty()) return;
  // Saving also cleans the store, since malformed entries are left out of what is written back.
  nlohmann::json entries = valid_entries(defaults, kBookmarksKey, &valid_bookmark);
  entries[path] = path;
  defaults.set(kBookmarksKey, std::move(entries));
}

std::optional<std::string> resolveLinkBookmark(const platform::UserDefaults& defaults, const std::string& path) {
  const nlohmann::json entries = valid_entries(defaults, kBookmarksKey, &valid_bookmark);
  auto it = entries.find(path);
  if (it == entries.end()) return std::nullopt;
  return it->get<std::string>();
}

std::optional<WexoFileStamp> linkSnapshot(const platform::UserDefaults& defaults, const std::string& path) {
  const nlohmann::json stored = defaults.get_json(kSnapshotsKey);
  if (!stored.is_object()) return std::nullopt;
  auto it = stored.find(path);
  // Checks just the one entry asked for, so a malformed neighbour has no effect here.
  if (it == stored.end() || !valid_snapshot(*it)) return std::nullopt;
  return WexoFileStamp{(*it)[0].get<double>(), (*it)[1].get<double>()};
}

void storeLinkSnapshot(platform::UserDefaults& defaults, const std::string& path, const WexoFileStamp& stamp) {
  nlohmann::json entries = valid_entries(defaults, kSnapshotsKey, &valid_snapshot);
  entries[path] = nlohmann::json::array({stamp.modified, stamp.size});
  defaults.set(kSnapshotsKey, std::move(entries));
}

std::optional<WexoFileStamp> fileStampOf(const std::string& path) {
  struct stat info {};
  if (path.empty() || ::stat(path.c_str(), &info) != 0) return std::nullopt;
  // Whole seconds and nanoseconds are joined in one double: 100 s and 500000000 ns give 100.5. At
  // present-day times a double resolves about a quarter of a microsecond, so smaller differences
  // are lost.
  return WexoFileStamp{static_cast<double>(info.st_mtim.tv_sec) + static_cast<double>(info.st_mtim.tv_nsec) * 1e-9,
                       static_cast<double>(info.st_size)};
}

bool recordLinkSnapshot(platform::UserDefaults& defaults, const std::string& path, std::string* error) {
  // The stamp is taken before the store is touched, so a failure leaves any earlier snapshot in
  // place.
  const std::optional<WexoFileStamp> stamp = fileStampOf(path);
  if (!stamp) {
    if (error) *error = "The file " + path + " could not be read.";
    return false;
  }
  storeLinkSnapshot(defaults, path, *stamp);
  return true;
}

std::string standardizedPath(const std::string& path) {
  if (path.empty()) return path;
  std::string expanded = path;
  // Expands "~" and "~/x" only; "~name/x" stays as written. Without HOME, "~/x" becomes "/x".
  if (expanded[0] == '~' && (expanded.size() == 1 || expanded[1] == '/')) {
    const char* home = std::getenv("HOME");
    expanded = std::string(home ? home : "") + expanded.substr(1);
  }
  // Works on the text alone: symbolic links are not followed, the file need not exist, and a
  // relative path stays relative.
  std::string normal = std::filesystem::path(expanded).lexically_normal().string();
  // lexically_normal keeps a trailing slash, so "/a/b/" is cut to "/a/b" to make both spellings
  // equal; the root "/" is kept.
  if (normal.size() > 1 && normal.back() == '/') normal.pop_back();
  return normal;
}

bool isTemporaryLocation(const std::string& path) {
  if (path.empty()) return false;
  const std::string p = standardizedPath(path);
  // These parts count anywhere in the path, whereas the prefixes below must stand at its start.
  for (const char* part : {"/var/folders/", "/Library/Containers/", "/Library/Caches/"}) {
    if (p.find(part) != std::string::npos) return true;
  }
  for (const char* prefix : {"/tmp/", "/private/tmp/", "/var/tmp/", "/private/var/tmp/"}) {
    if (p.starts_with(prefix)) return true;
  }
  auto under = [&p](std::string folder) {
    folder = standardizedPath(folder);
    if (folder.empty()) return false;
    // The closing slash keeps "/tmp2/x" from passing as a file under "/tmp". The folder itself
    // does not match either, because standardizing removed its own trailing slash.
    if (folder.back() != '/') folder += '/';
    return p.starts_with(folder);
  };
  std::error_code ec;
  const std::filesystem::path temporary = std::filesystem::temp_directory_path(ec);
  if (!ec && under(temporary.string())) return true;
  // Tests the folder that holds the caches directory, so files in its sibling folders count as
  // temporary too.
  return under(platform::caches_dir().parent_path().string());
}

std::optional<std::string> imageDataURI(std::span<const std::uint8_t> bytes, int max_pixels) {
  skiabridge::ScaledJPEGSpec spec;
  spec.long_side = max_pixels;
  spec.quality = 0.9;
  spec.png_when_alpha = true;
  spec.max_file_bytes = kMaxLinkedFileBytes;
  const std::optional<skiabridge::ScaledJPEG> picture = skiabridge::scaled_jpeg(bytes, "", spec);
  if (!picture) return std::nullopt;
  // A filled PNG buffer is what marks a picture written with alpha; otherwise the JPEG buffer is
  // the result.
  if (!picture->png.empty()) return data_uri("image/png", picture->png);
  return data_uri("image/jpeg", picture->jpeg);
}

std::optional<std::string> fileDataURI(const std::filesystem::path& file) {
  std::optional<WexoVectorPlaceRoads::LinkedImage> image = WexoVectorPlaceRoads::linkedImage(file);
  if (!image) return std::nullopt;
  return std::move(image->dataURL);
}

std::optional<WexoEmbeddedImageURIs> embeddedImageURIs(std::span<const std::uint8_t> bytes, std::string_view ext,
                                                        std::string_view quality) {
  std::unique_ptr<photodoc::ImageSource> source = photodoc::ImageSource::from_bytes(bytes, "");
  photodoc::ImageProperties properties;
  // Bytes whose first image reports no positive size are refused before anything is encoded.
  if (!source || source->image_count() < 1 || !source->properties(0, &properties) || properties.pixel_width <= 0 ||
      properties.pixel_height <= 0) {
    return std::nullopt;
  }
  const std::int64_t d = std::max<std::int64_t>(properties.pixel_width, properties.pixel_height);
  // The source as it is, else at its full size where no data: type keeps it.
  std::optional<std::string> orig;
  if (const char* type = source_type(ext)) {
    orig = data_uri(type, bytes);
  } else {
    // The side is clamped to 2^30 before it is narrowed to int, so a huge reported size cannot
    // overflow.
    orig = imageDataURI(bytes, static_cast<int>(std::min<std::int64_t>(d, 1 << 30)));
  }
  if (!orig) return std::nullopt;
  // An unknown quality word is treated like "fast".
  const std::int64_t limit = quality == "fast" ? 256 : quality == "high" ? 512 : 256;
  std::optional<std::string> href;
  bool preview = false;
  // A 200-pixel PNG is shown with its own bytes; a 200-pixel TIFF is re-encoded at 200 pixels, and
  // neither is marked as a preview.
  if (d <= 256) {
    const char* type = web_type(ext);
    href = type ? data_uri(type, bytes) : imageDataURI(bytes, static_cast<int>(d));
  } else {
    // With "high", a 2000-pixel image is shown at 512, while a 400-pixel one, not being above the
    // limit, is shown at 256.
    href = imageDataURI(bytes, static_cast<int>(d > limit ? limit : 256));
    preview = true;
  }
  if (!href) return std::nullopt;
  return WexoEmbeddedImageURIs{std::move(*href), std::move(*orig), preview};
}

std::string dataURIExtension(std::string_view href) {
  if (!href.starts_with("data:")) return "png";
  std::string_view rest = href.substr(5);
  std::size_t end = rest.find(';');
  // Without parameters the media type ends at the comma, as in "data:image/gif,"; with neither
  // mark the whole rest is taken.
  if (end == std::string_view::npos) end = rest.find(',');
  const std::string type = lower(rest.substr(0, end));
  if (type == "image/png") return "png";
  if (type == "image/jpeg" || type == "image/jpg") return "jpg";
  if (type == "image/gif") return "gif";
  if (type == "image/tiff") return "tiff";
  if (type == "image/webp") return "webp";
  if (type == "image/bmp") return "bmp";
  return "png";
}

std::string suggestedFileName(const std::string& name, const std::string& id, const std::string& ext) {
  // stem() drops folders and the last extension only: "a/photo.final.png" gives "photo.final". The
  // id goes through the same cut.
  std::string stem = std::filesystem::path(name.empty() ? id : name).stem().string();
  if (stem.empty()) stem = "image";
  return stem + "." + ext;
}

std::filesystem::path uniqueFileURL(const std::filesystem::path& folder, const std::string& name) {
  std::filesystem::path candidate = folder / name;
  const std::filesystem::path as_path(name);
  const std::string stem = as_path.stem().string();
  const std::string extension = as_path.extension().string();
  std::error_code ec;
  // An error while checking makes exists() return false, which ends the loop with the current
  // candidate. No file is created here, so a caller must write one before asking for the next
  // name.
  for (int n = 2; std::filesystem::exists(candidate, ec); ++n) {
    candidate = folder / (stem + " " + std::to_string(n) + extension);
  }
  return candidate;
}

std::string lowerExtension(const std::filesystem::path& path) {
  std::string ext = path.extension().string();
  // extension() includes the dot, hence the erase. A name like ".png" has no extension by the
  // standard library's rules and gives an empty string.
  if (!ext.empty()) ext.erase(0, 1);
  return lower(ext);
}

}  // namespace brenlow
