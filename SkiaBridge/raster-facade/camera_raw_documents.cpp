/*
 * Opens camera raw files as single-layer 16-bit RGB documents and prepares ordinary pictures for
 * the develop window. openCameraRawData takes one of two roads: pixels stashed earlier for the
 * same path, or a fresh run of the raw decoder. Both hand the document to finishOpen, then read
 * the XMP, reset the history through openedClean and compose lastRawNote_, which tells what was
 * and was not applied. The stash, the window flag and the progress reporter are process-wide and
 * have no lock here, so callers must not use them concurrently.
 */
#include "SkiaBridge/raster-facade/camera_raw_documents.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>
#include <map>
#include <memory>

#include "SkiaBridge/raster-facade/divuz_file_functions.h"
#include "SkiaBridge/raster-facade/raster_session.h"
#include "SkiaBridge/raster-facade/image_geometry.h"
#include "SkiaBridge/raster-facade/file_road.h"
#include "platform/atomic_file.h"
#include "platform/numbers.h"
#include "platform/perf_log.h"
#include "platform/set_error.h"
#include "raster-engine/document/divuz_document.h"
#include "raster-formats/assembly/document_assembly.h"
#include "raster-colour/lcms_objects.h"
#include "raw/decode/camera_metadata.h"
#include "raw/decode/korvi_raw.h"
#include "raw/raw_engine.h"
#include "raster-decode/image_drawing.h"
#include "raster-decode/image_properties.h"
#include "raster-decode/image_source.h"

namespace skiabridge {

namespace {

// One develop waiting to be opened. Pixels are interleaved, four 16-bit samples each, so a row
// takes at least width * 8 bytes and rowBytes may be larger. An empty icc means no profile came
// along.
struct StashEntry {
  std::vector<std::uint8_t> pixels;
  std::int64_t width = 0, height = 0, rowBytes = 0;
  std::vector<std::uint8_t> icc;
};

std::map<std::string, StashEntry>& stash() {
  // Allocated once and not deleted, so the map stays usable while other statics are destroyed at
  // exit.
  static auto* entries = new std::map<std::string, StashEntry>();
  return *entries;
}

bool& window_available() {
  static bool available = false;
  return available;
}

std::function<void(double, const std::string&)>& progress_reporter() {
  static auto* reporter = new std::function<void(double, const std::string&)>();
  return *reporter;
}

void report_progress(double fraction, const std::string& status) {
  if (progress_reporter()) progress_reporter()(fraction, status);
}

// The standardized path: absolute, "." and ".." resolved lexically.
std::string stash_key(const std::filesystem::path& url) {
  // An empty path gives an empty key, which callers treat as no key at all. "/a/b/../c.dng"
  // becomes "/a/c.dng", so both spellings reach the same entry; symbolic links are not followed.
  if (url.empty()) return {};
  std::error_code ec;
  std::filesystem::path absolute = std::filesystem::absolute(url, ec);
  if (ec) absolute = url;
  return absolute.lexically_normal().string();
}

std::string lower(std::string text) {
  // The cast to unsigned char matters: std::tolower is undefined for negative values, which bytes
  // above 127 can be where char is signed.
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

std::string trimmed(const std::string& text) {
  std::size_t a = 0, b = text.size();
  while (a < b && std::isspace(static_cast<unsigned char>(text[a]))) ++a;
  while (b > a && std::isspace(static_cast<unsigned char>(text[b - 1]))) --b;
  return text.substr(a, b - a);
}

// Exif orientation matrices, row by row.
constexpr int kOrientation[9][4] = {
    {1, 0, 0, 1},  {1, 0, 0, 1},   {-1, 0, 0, 1}, {-1, 0, 0, -1}, {1, 0, 0, -1},
    {0, 1, 1, 0},  {0, -1, 1, 0},  {0, -1, -1, 0}, {0, 1, -1, 0},
};

// Missing, unparsable and non-finite text all give no value, so callers need a single test.
std::optional<double> number_of(const std::optional<std::string>& text) {
  if (!text) return std::nullopt;
  double v = 0;
  if (!platform::parse_double(trimmed(*text), &v) || !std::isfinite(v)) return std::nullopt;
  return v;
}

std::string joined(const std::vector<std::string>& parts) {
  std::string out;
  for (const std::string& p : parts) out += (out.empty() ? "" : ", ") + p;
  return out;
}

// An empty sidecar path stands for a packet read from the raw file itself, as
// developStateXMPForURL leaves it.
std::string xmp_origin(const std::filesystem::path& sidecar) {
  return sidecar.empty() ? std::string("embedded in the file") : "sidecar " + sidecar.filename().string();
}

}  // namespace

CameraRawDocuments::CameraRawDocuments(RasterSession& session) : session_(session) {}

bool CameraRawDocuments::isCameraRawFilename(const std::string& filename) {
  const std::size_t dot = filename.rfind('.');
  // A slash after the last dot means the dot belongs to a folder name: "shoot.old/photo" has no
  // extension.
  if (dot == std::string::npos || filename.find('/', dot) != std::string::npos) return false;
  std::string extension = filename.substr(dot + 1);
  for (char& c : extension) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return wexo_camera_raw_extensions().count(extension) != 0;
}

bool CameraRawDocuments::isCameraRawURL(const std::filesystem::path& url) {
  if (url.empty()) return false;
  if (isCameraRawFilename(url.filename().string())) return true;
  // ".raw" names headerless pixel dumps as often as camera files (Kodak,
  // Panasonic, Leica): it is one when the raw decoder knows the file.
  return lower(url.extension().string()) == ".raw" && korvi_raw_can_decode(url.c_str()) != 0;
}

// Gives 0 for a file that is not camera raw, 2 when the window is available and the decoder knows
// the file, and 1 otherwise. Opening through the decoder works for both 1 and 2; the difference
// only changes the note.
int CameraRawDocuments::developerForCameraRawURL(const std::filesystem::path& url) {
  if (!isCameraRawURL(url)) return 0;
  return window_available() && korvi_raw_can_decode(url.c_str()) ? 2 : 1;
}

void CameraRawDocuments::setCameraRawWindowAvailable(bool available) { window_available() = available; }
bool CameraRawDocuments::cameraRawWindowAvailable() { return window_available(); }

void CameraRawDocuments::setOpeningProgressReporter(std::function<void(double, const std::string&)> reporter) {
  progress_reporter() = std::move(reporter);
}

void CameraRawDocuments::stashDevelopedCameraRawPixels(std::vector<std::uint8_t> pixels, std::int64_t width,
                                                       std::int64_t height, std::int64_t rowBytes,
                                                       std::vector<std::uint8_t> iccProfile,
                                                       const std::filesystem::path& url) {
  // A develop without a path, size or pixels is dropped silently. A second one for the same path
  // replaces the first. Whether the buffer is long enough for its rows is checked later, in
  // openStashed.
  const std::string key = stash_key(url);
  if (key.empty() || width <= 0 || height <= 0 || pixels.empty()) return;
  stash()[key] = StashEntry{std::move(pixels), width, height, rowBytes, std::move(iccProfile)};
}

bool CameraRawDocuments::hasStashedCameraRawPixelsForURL(const std::filesystem::path& url) {
  const std::string key = stash_key(url);
  return !key.empty() && stash().count(key) != 0;
}

void CameraRawDocuments::dropStashedCameraRawPixelsForURL(const std::filesystem::path& url) {
  const std::string key = stash_key(url);
  if (!key.empty()) stash().erase(key);
}

// A plain text search, not an XML parse: entities stay as written. The attribute form is tried
// over the whole packet before the element form, so an attribute wins even when an element comes
// earlier.
std::optional<std::string> CameraRawDocuments::xmpValue(const std::string& xmp, const std::string& key) {
  if (xmp.empty() || key.empty()) return std::nullopt;
  // Attribute form: key="value", with blanks allowed around the equals sign.
  for (std::size_t at = xmp.find(key); at != std::string::npos; at = xmp.find(key, at + 1)) {
    std::size_t i = at + key.size();
    while (i < xmp.size() && std::isspace(static_cast<unsigned char>(xmp[i]))) ++i;
    // Without an equals sign this hit is something else, such as an element tag or a longer name
    // starting with the key, so the search moves on.
    if (i >= xmp.size() || xmp[i] != '=') continue;
    ++i;
    while (i < xmp.size() && std::isspace(static_cast<unsigned char>(xmp[i]))) ++i;
    if (i >= xmp.size() || xmp[i] != '"') continue;
    const std::size_t end = xmp.find('"', i + 1);
    // An unclosed quote means a damaged packet; the search ends here instead of trying the element
    // form.
    if (end == std::string::npos) return std::nullopt;
    return xmp.substr(i + 1, end - i - 1);
  }
  // Element form: <key>value</key>, the opening tag possibly with attributes.
  const std::string open = "<" + key, close = "</" + key + ">";
  for (std::size_t at = xmp.find(open); at != std::string::npos; at = xmp.find(open, at + 1)) {
    const std::size_t after = at + open.size();
    // The name must end here, otherwise a search for crs:Crop would stop at <crs:CropTop>.
    if (after >= xmp.size() || (xmp[after] != '>' && !std::isspace(static_cast<unsigned char>(xmp[after]))))
      continue;
    const std::size_t gt = xmp.find('>', after);
    if (gt == std::string::npos) return std::nullopt;
    // A self-closing tag that carries attributes has no content to return.
    if (xmp[gt - 1] == '/') continue;
    const std::size_t end = xmp.find(close, gt + 1);
    if (end == std::string::npos) return std::nullopt;
    return trimmed(xmp.substr(gt + 1, end - gt - 1));
  }
  return std::nullopt;
}

// The text is not trimmed, so "TRUE" and "1" count as true but " true" does not.
bool CameraRawDocuments::xmpTrue(const std::string& value) { return lower(value) == "true" || value == "1"; }

std::optional<std::string> CameraRawDocuments::developStateXMPForURL(const std::filesystem::path& url,
                                                                     std::filesystem::path* sidecar) {
  if (sidecar) sidecar->clear();
  if (url.empty()) return std::nullopt;
  const std::string whole = lower(url.filename().string());
  const std::string stem = lower(url.stem().string());
  std::error_code ec;
  std::optional<std::filesystem::path> chosen;
  std::optional<std::filesystem::file_time_type> chosen_time;
  // A bare file name has no parent path, so the current folder is searched.
  const std::filesystem::path folder = url.has_parent_path() ? url.parent_path() : std::filesystem::path(".");
  // With the error code given, a folder that cannot be opened yields no entries, and the embedded
  // packet is used.
  for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) {
    const std::filesystem::path& p = entry.path();
    if (lower(p.extension().string()) != ".xmp") continue;
    const std::string name = lower(p.stem().string());
    if (name != stem && name != whole) continue;
    std::error_code time_error;
    const auto time = std::filesystem::last_write_time(p, time_error);
    const std::optional<std::filesystem::file_time_type> when =
        time_error ? std::nullopt : std::optional<std::filesystem::file_time_type>(time);
    // The latest modification time wins. A file whose time is unknown is taken only while nothing
    // else is chosen, and on equal times the first one found stays.
    if (!chosen || (when && !chosen_time) || (when && chosen_time && *when > *chosen_time)) {
      chosen = p;
      chosen_time = when;
    }
  }
  // Only the chosen sidecar is tried: if it is unreadable or empty, the embedded packet is next,
  // not an older sidecar.
  if (chosen) {
    std::string text, why;
    if (platform::read_file(*chosen, &text, &why) && !text.empty()) {
      if (sidecar) *sidecar = *chosen;
      return text;
    }
  }
  std::string embedded = korvi::raw::camera_file_xmp(url.string());
  if (embedded.empty()) return std::nullopt;
  return embedded;
}

// Finds the turn still needed to get from the orientation the file declares to the one its XMP
// asks for. It answers 1, nothing to do, when the XMP is missing, the value is not a whole number
// from 1 to 8, or both agree.
std::int32_t CameraRawDocuments::xmpOrientationResidualForURL(const std::filesystem::path& url) {
  if (url.empty()) return 1;
  const std::optional<std::string> xmp = developStateXMPForURL(url, nullptr);
  const std::optional<double> value = xmp ? number_of(xmpValue(*xmp, "tiff:Orientation")) : std::nullopt;
  if (!value || *value != std::floor(*value) || *value < 1 || *value > 8) return 1;
  const int x = int(*value);
  const int f = korvi::raw::camera_file_orientation(url.string());
  if (x == f) return 1;
  // R = T[x] x T[f] transposed.
  const int* a = kOrientation[x];
  // These matrices are orthogonal, so the transpose undoes the file's own turn. With XMP 3 and
  // file 6 the product is {0, -1, 1, 0}, which is code 6: a half turn less a quarter leaves a
  // quarter.
  const int* b = kOrientation[f];
  const int r[4] = {a[0] * b[0] + a[1] * b[1], a[0] * b[2] + a[1] * b[3], a[2] * b[0] + a[3] * b[1],
                    a[2] * b[2] + a[3] * b[3]};
  // Starts at 1 because row 0 of the table repeats the identity and is no Exif code.
  for (int code = 1; code <= 8; ++code)
    if (std::equal(r, r + 4, kOrientation[code])) return code;
  return 1;
}

bool CameraRawDocuments::openCameraRawData(const std::string& bytes, const std::filesystem::path& url,
                                           std::string* error) {
  // The bytes are only tested for being present; the picture itself comes from the stash or is
  // decoded from the path.
  if (bytes.empty()) return platform::refuse(error, "no bytes");
  const int developer = developerForCameraRawURL(url);
  if (developer == 0) return platform::refuse(error, "not a camera raw file");
  const std::string key = stash_key(url);
  // openStashed dereferences its lookup without a test, so it may be called only after this check
  // has found the key.
  if (!key.empty() && stash().count(key)) return openStashed(url, error);
  return openThroughDecoder(url, developer, error);
}

// Makes the freshly opened state the saved one. It must run after any flip, rotation or crop done
// while opening, so that these leave no undo steps and do not mark the document as changed. The
// saved position is read after the clear, because clearing may move it.
void CameraRawDocuments::openedClean() {
  photodoc::History& history = session_.history();
  history.clear();
  history.saved_position = std::int64_t(history.position);
  session_.applyDirty({}, photodoc::HistoryEvent::Clear);
}

bool CameraRawDocuments::openStashed(const std::filesystem::path& url, std::string* error) {
  auto found = stash().find(stash_key(url));
  // The entry leaves the stash before it is checked, so a develop is used once even when opening
  // fails, and the next open of this path goes to the decoder.
  StashEntry entry = std::move(found->second);
  stash().erase(found);
  const std::int64_t w = entry.width, h = entry.height;
  // The last row must be complete too: 100 by 50 pixels with rowBytes 800 needs 40000 bytes. A
  // shorter buffer would be read past its end in the copy below.
  if (w < 1 || h < 1 || entry.rowBytes < w * 8 ||
      std::uint64_t(entry.pixels.size()) < std::uint64_t(h) * std::uint64_t(entry.rowBytes))
    return platform::refuse(error, "The Camera Raw develop came back short.");
  report_progress(0.84, "Building layer…");
  // Must come before the allocations, which narrow both sides to 32 bits.
  if (w > photodoc::kMaxDocumentWidth || h > photodoc::kMaxDocumentHeight)
    return platform::refuse(error, "the develop came back at an unusable size");
  std::vector<photodoc::Plane16> planes;
  for (int c = 0; c < 3; ++c) {
    planes.push_back(photodoc::Plane16::allocate(std::int32_t(h), std::int32_t(w)));
    if (!planes.back().data) return platform::refuse(error, "out of memory for the develop");
  }
  for (std::int64_t y = 0; y < h; ++y) {
    const std::uint8_t* row = entry.pixels.data() + std::size_t(y) * std::size_t(entry.rowBytes);
    std::uint16_t* out[3] = {planes[0].row(std::int32_t(y)), planes[1].row(std::int32_t(y)),
                             planes[2].row(std::int32_t(y))};
    // Splits the interleaved samples into planes and skips the fourth of each pixel. Green of
    // pixel 3 starts at byte 3 * 8 + 2 = 26. memcpy is used because a byte buffer promises no
    // alignment for 16-bit reads.
    for (std::int64_t x = 0; x < w; ++x)
      for (int c = 0; c < 3; ++c) std::memcpy(&out[c][x], row + x * 8 + c * 2, 2);
  }
  std::unique_ptr<photodoc::DivuzDocument> document = photodoc::make_single_layer_document16(
      photodoc::Mode::RGB, std::int32_t(h), std::int32_t(w), std::move(planes), std::nullopt, 72);
  if (!document) return platform::refuse(error, "out of memory for the develop layer");
  if (!entry.icc.empty()) document->icc_profile = std::move(entry.icc);
  report_progress(0.95, "Finishing…");
  if (!session_.files().finishOpen(document, false, error)) return false;
  // Read only after finishOpen has succeeded, so a failed open keeps the earlier XMP and sidecar
  // path.
  sourceXMP_ = developStateXMPForURL(url, &sourceXMPSidecarURL_);
  openedClean();
  lastRawNote_ =
      "Developed by the Camera Raw module — XMP orientation, crop, straighten and rotation baked in, 16 bits per "
      "channel.";
  lastRawNote_ += sourceXMP_ ? " XMP kept verbatim (" + xmp_origin(sourceXMPSidecarURL_) +
                                   "), and its develop settings were the editor's starting state."
                             : std::string(" No XMP travelled with this file.");
  return true;
}

bool CameraRawDocuments::openThroughDecoder(const std::filesystem::path& url, int developer, std::string* error) {
  platform::PerfScope scope("open: openCameraRawData TOTAL");
  // The decoded image belongs to this function until korvi_raw_free_image below, so no return may
  // be added between the two without freeing it.
  KorviRawImage* raw = korvi_raw_decode(url.c_str(), 0);
  if (!raw) return platform::refuse(error, "This camera raw file could not be rendered by the raw decoder.");
  const std::int32_t w = raw->width, h = raw->height;
  std::unique_ptr<photodoc::DivuzDocument> document;
  // An unusable size or a failed allocation leaves document empty, so both reach the same free and
  // the same refusal below.
  if (w >= 1 && h >= 1 && w <= photodoc::kMaxDocumentWidth && h <= photodoc::kMaxDocumentHeight) {
    // Linear sRGB into sRGB-encoded 16-bit samples, highlights clipped.
    std::vector<photodoc::Plane16> planes;
    bool allocated = true;
    for (int c = 0; c < 3 && allocated; ++c) {
      planes.push_back(photodoc::Plane16::allocate(h, w));
      allocated = planes.back().data != nullptr;
    }
    if (allocated) {
      for (std::int32_t y = 0; y < h; ++y) {
        const float* src = raw->pixels + std::size_t(y) * std::size_t(w) * 3;
        for (int c = 0; c < 3; ++c) {
          std::uint16_t* dst = planes[std::size_t(c)].row(y);
          for (std::int32_t x = 0; x < w; ++x) {
            const double v = std::clamp(double(src[std::size_t(x) * 3 + std::size_t(c)]), 0.0, 1.0);
            // The sRGB transfer curve, linear near black and a power above. A linear 0.5 becomes
            // about 0.735 and is stored as 48192; 1.0 is stored as 65535.
            const double e = v <= 0.0031308 ? 12.92 * v : 1.055 * std::pow(v, 1 / 2.4) - 0.055;
            dst[x] = std::uint16_t(std::lround(e * 65535.0));
          }
        }
      }
      document = photodoc::make_single_layer_document16(photodoc::Mode::RGB, h, w, std::move(planes), std::nullopt,
                                                        72);
    }
  }
  korvi_raw_free_image(raw);
  if (!document) return platform::refuse(error, "This camera raw file is too large to open.");
  // The samples were just encoded with the sRGB curve, so the profile has to say the same for the
  // colours to be read correctly.
  document->icc_profile = photodoc::color::lcms::srgb_profile_bytes();
  document->icc_name = "sRGB IEC61966-2.1";
  if (!session_.files().finishOpen(document, false, error)) return false;

  sourceXMP_ = developStateXMPForURL(url, &sourceXMPSidecarURL_);
  // Each XMP request the code recognises but cannot carry out goes into not_applied, so the note
  // can tell the user what the picture lacks.
  std::vector<std::string> applied, not_applied;
  if (sourceXMP_) {
    const std::string& xmp = *sourceXMP_;
    const std::optional<double> orientation = number_of(xmpValue(xmp, "tiff:Orientation"));
    // Orientation 1 needs no work and is not mentioned in the note.
    if (orientation && *orientation == std::floor(*orientation) && *orientation >= 2 && *orientation <= 8) {
      const int code = int(*orientation);
      const int declared = korvi::raw::camera_file_orientation(url.string());
      const std::string phrase = "orientation " + std::to_string(code);
      // The sidecar's orientation is carried out only when the file declares 1; otherwise it is
      // just reported.
      if (declared != 1) {
        not_applied.push_back("the sidecar's orientation " + std::to_string(code) + " (the file already declares " +
                              std::to_string(declared) + ")");
      } else {
        std::string why;
        bool done = false;
        // Codes 5 and 7 combine a mirror with a quarter turn and have no case here, so done stays
        // false and they are listed as not applied.
        switch (code) {
          case 2: done = session_.geometry().flip(0, &why); break;
          case 3: done = session_.geometry().rotate(2, &why); break;
          case 4: done = session_.geometry().flip(1, &why); break;
          case 6: done = session_.geometry().rotate(0, &why); break;
          case 8: done = session_.geometry().rotate(1, &why); break;
          default: break;
        }
        (done ? applied : not_applied).push_back(phrase);
      }
    }
    const std::optional<std::string> has_crop = xmpValue(xmp, "crs:HasCrop");
    if (has_crop && xmpTrue(*has_crop) && session_.document()) {
      // A missing angle counts as 0. Anything beyond 1e-6 either way is treated as a rotated crop,
      // which is reported and not cut.
      const double angle = number_of(xmpValue(xmp, "crs:CropAngle")).value_or(0.0);
      const std::optional<double> top = number_of(xmpValue(xmp, "crs:CropTop")),
                                  left = number_of(xmpValue(xmp, "crs:CropLeft")),
                                  bottom = number_of(xmpValue(xmp, "crs:CropBottom")),
                                  right = number_of(xmpValue(xmp, "crs:CropRight"));
      if (!top || !left || !bottom || !right) {
        not_applied.push_back("an incomplete crop rectangle");
      } else if (std::abs(angle) > 1e-6) {
        not_applied.push_back("a crop rotated by " + platform::format_general(std::abs(angle)) + "°");
      } else {
        // Read after the orientation step, so the fractions are taken of the picture as it now
        // stands.
        const double W = session_.document()->width, H = session_.document()->height;
        const auto unit = [](double v) { return std::clamp(v, 0.0, 1.0); };
        // Both edges are rounded down to whole pixels and the width is their difference. With W
        // 6001, left 0.25 and right 0.75 give 1500 and 4500, so cw is 3000.
        const double x0 = std::floor(unit(*left) * W);
        const double cw = std::floor(unit(*right) * W) - x0;
        // An empty or reversed rectangle gives less than 1 and is skipped without a word in the
        // note.
        if (cw >= 1) {
          const double y0 = std::floor(unit(*top) * H);
          const double ch = std::floor(unit(*bottom) * H) - y0;
          // A crop that covers the whole picture changes nothing, so no edit is made.
          if (ch >= 1 && (cw < W || ch < H)) {
            std::string why;
            if (session_.geometry().cropToRect(x0, y0, cw, ch, 0xFFFFFF, &why)) {
              applied.push_back("the crop (" + platform::format_fixed(cw, 0) + "×" + platform::format_fixed(ch, 0) +
                                " px)");
            } else {
              not_applied.push_back("the crop (it could not be applied)");
            }
          }
        }
      }
    }
    // This road does not develop, so settings found in the XMP are always listed as not applied.
    const std::optional<std::string> has_settings = xmpValue(xmp, "crs:HasSettings");
    if (xmpValue(xmp, "crs:Version") || (has_settings && xmpTrue(*has_settings)))
      not_applied.push_back("the Camera Raw develop settings");
  }
  openedClean();
  lastRawNote_ = "Rendered by the raw decoder (LibRaw) — not developed.";
  // With the window available, developerForCameraRawURL answers 1 only when korvi_raw_can_decode
  // turned the file down.
  if (developer == 1 && window_available())
    lastRawNote_ += " The Camera Raw module's decoder does not recognise this file.";
  if (sourceXMP_) {
    lastRawNote_ += " XMP kept verbatim (" + xmp_origin(sourceXMPSidecarURL_) + ").";
    if (!applied.empty()) lastRawNote_ += " Applied: " + joined(applied) + ".";
    if (!not_applied.empty()) lastRawNote_ += " NOT applied: " + joined(not_applied) + ".";
  } else {
    lastRawNote_ += " No XMP travelled with this file.";
  }
  return true;
}

namespace {

// 16-bit sRGB-encoded samples to linear-light halves.
const std::vector<std::uint16_t>& srgb16_to_linear_half() {
  // Built on the first call, which the language makes thread-safe for a local static. One entry
  // for each 16-bit value spares a pow per sample in decodeForDevelop.
  static const std::vector<std::uint16_t> table = [] {
    std::vector<std::uint16_t> t(65536);
    for (std::size_t i = 0; i < t.size(); ++i) {
      const double v = double(i) / 65535.0;
      const double l = v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
      t[i] = korvi::raw::HeskFloatToHalf(float(l));
    }
    return t;
  }();
  return table;
}

}  // namespace

// Turns an ordinary picture into upright, opaque, linear RGBA half floats. Each return of false
// comes before out is written, so the caller's picture is then unchanged.
bool CameraRawDocuments::decodeForDevelop(const std::filesystem::path& url, CameraRawSystemPicture* out) {
  if (!out || url.empty()) return false;
  std::unique_ptr<photodoc::ImageSource> source = photodoc::ImageSource::from_path(url.string());
  if (!source || source->image_count() < 1) return false;
  photodoc::ImageProperties properties;
  const bool known = source->properties(0, &properties);
  // Refuses a huge picture before the cost of decoding it: 12000 by 12000 is 144 million pixels
  // and passes, 13000 by 13000 is 169 million and does not. The test is repeated on the decoded
  // size, since the properties may be unknown.
  if (known && properties.pixel_width * properties.pixel_height > 150000000) return false;
  photodoc::DecodedImage image;
  if (!source->decode(0, &image) || !image.has_pixels() || image.width < 1 || image.height < 1) return false;
  // Widened to 64 bits first, because the product of two ints could overflow.
  if (std::int64_t(image.width) * image.height > 150000000) return false;
  const std::size_t w = std::size_t(image.width), h = std::size_t(image.height);
  std::vector<std::uint16_t> halves;
  try {
    // Eight bytes a pixel come to 1.2 GB at the limit, so running out of memory is an expected
    // case here and is answered with false.
    halves.resize(w * h * 4);
  } catch (const std::bad_alloc&) {
    return false;
  }
  const std::vector<std::uint16_t>& linear = srgb16_to_linear_half();
  const std::uint16_t one = korvi::raw::HeskFloatToHalf(1.0f);
  // Pictures with four colour components take the 8-bit road at any depth.
  const bool deep = image.bits_per_component > 8 && image.color_components != 4;
  std::unique_ptr<photodoc::RgbaRowDrawer> drawer;
  if (!deep) drawer = std::make_unique<photodoc::RgbaRowDrawer>(image, false);
  std::vector<std::uint8_t> row8(deep ? 0 : w * 4);
  std::vector<std::uint16_t> row16(deep ? w * 4 : 0);
  for (std::size_t y = 0; y < h; ++y) {
    std::uint16_t* dst = halves.data() + y * w * 4;
    if (deep) {
      photodoc::draw_deep_row(image, int(y), false, image.float_components, row16.data());
      for (std::size_t x = 0; x < w * 4; x += 4)
        for (int k = 0; k < 3; ++k) dst[x + std::size_t(k)] = linear[row16[x + std::size_t(k)]];
    } else {
      drawer->draw_row(image, int(y), row8.data());
      // Multiplying by 257 spreads 8 bits over the full 16-bit range of the table: 255 becomes
      // 65535 and 128 becomes 32896.
      for (std::size_t x = 0; x < w * 4; x += 4)
        for (int k = 0; k < 3; ++k) dst[x + std::size_t(k)] = linear[std::size_t(row8[x + std::size_t(k)]) * 257u];
    }
    // The develop takes the picture as opaque, like a raw decode.
    for (std::size_t x = 3; x < w * 4; x += 4) dst[x] = one;
  }
  // A missing or out-of-range orientation counts as upright.
  const int orientation = known && properties.orientation && *properties.orientation >= 1 &&
                                  *properties.orientation <= 8
                              ? *properties.orientation
                              : 1;
  // Already upright, so the buffer is moved out without a copy.
  if (orientation == 1) {
    out->width = image.width;
    out->height = image.height;
    out->halves = std::move(halves);
    return true;
  }
  korvi::raw::HeskImageRef picture = korvi::raw::HeskImage::make(image.width, image.height, std::move(halves));
  if (picture) picture = korvi::raw::HeskApplyOrientation(picture, orientation);
  if (!picture) return false;
  // The size is taken from the turned picture, since a quarter turn swaps width and height.
  out->width = picture->width();
  out->height = picture->height();
  out->halves.resize(std::size_t(out->width) * std::size_t(out->height) * 4);
  for (int y = 0; y < out->height; ++y)
    std::memcpy(out->halves.data() + std::size_t(y) * std::size_t(out->width) * 4, picture->row(y),
                std::size_t(out->width) * 8);
  return true;
}

}  // namespace skiabridge
