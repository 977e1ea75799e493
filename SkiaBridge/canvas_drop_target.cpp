/*
 * Decides what a drag over the canvas carries and where it may land. URLs are reduced to local
 * paths with accepted names; only when none remain is the drag's text offered to the probe as a
 * swatch. While a swatch moves, the object under it is kept as the highlight, and the canvas is
 * presented again when that changes. The drop works out kind and target afresh, then calls the
 * window's callback.
 */
#include "SkiaBridge/canvas_drop_target.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <string_view>

#include "SkiaBridge/WexoSkiaView.h"
#include "SkiaBridge/raster-facade/camera_raw_documents.h"
#include "vector-engine/scene/scene.h"

namespace skiabridge {

namespace {

constexpr std::array<std::string_view, 16> kDropExtensions = {
    "png", "jpg", "jpeg", "gif", "tiff", "tif", "heic", "heif", "webp", "bmp", "svg", "pdf", "ai", "eps", "psd", "psb"};

// Percent escapes of a "file:" URL's path; a malformed escape stays as written.
std::string unescape(std::string_view text) {
  // Each escape becomes one byte, so "%20" gives a space and a multi-byte UTF-8 character is
  // rebuilt byte by byte.
  std::string out;
  out.reserve(text.size());
  auto hex = [](char c) -> int {
    if (c >= '0' && c <= '9') return c - '0';
    c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
  };
  for (std::size_t i = 0; i < text.size(); ++i) {
    // Two characters must follow the percent sign, so a trailing "%2" is copied as it is.
    if (text[i] == '%' && i + 2 < text.size() && hex(text[i + 1]) >= 0 && hex(text[i + 2]) >= 0) {
      out.push_back(static_cast<char>(hex(text[i + 1]) * 16 + hex(text[i + 2])));
      i += 2;
    } else {
      out.push_back(text[i]);
    }
  }
  return out;
}

// A local file's path, or none for another scheme or a remote host.
std::optional<std::filesystem::path> local_file(std::string_view url) {
  // A plain path is taken literally: a percent sign in it belongs to the name.
  if (url.substr(0, 1) == "/") return std::filesystem::path(std::string(url));
  constexpr std::string_view kScheme = "file://";
  if (url.size() <= kScheme.size()) return std::nullopt;
  std::string scheme(url.substr(0, kScheme.size()));
  std::transform(scheme.begin(), scheme.end(), scheme.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  if (scheme != kScheme) return std::nullopt;
  std::string_view rest = url.substr(kScheme.size());
  if (rest.substr(0, 9) == "localhost") rest.remove_prefix(9);
  if (rest.substr(0, 1) != "/") return std::nullopt;
  return std::filesystem::path(unescape(rest));
}

std::string trimmed(std::string_view text) {
  auto space = [](unsigned char c) { return std::isspace(c) != 0; };
  while (!text.empty() && space(static_cast<unsigned char>(text.front()))) text.remove_prefix(1);
  while (!text.empty() && space(static_cast<unsigned char>(text.back()))) text.remove_suffix(1);
  return std::string(text);
}

}  // namespace

bool CanvasDropTarget::acceptsFileName(const std::filesystem::path& file) {
  std::string extension = file.extension().string();
  // The extension comes with its dot: "Photo.JPG" gives ".JPG", which becomes "jpg" for the
  // lookup. Only the name is judged; the file is not opened.
  if (!extension.empty()) extension.erase(0, 1);
  std::transform(extension.begin(), extension.end(), extension.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  if (std::find(kDropExtensions.begin(), kDropExtensions.end(), extension) != kDropExtensions.end()) return true;
  return CameraRawDocuments::isCameraRawFilename(file.filename().string());
}

std::vector<std::filesystem::path> CanvasDropTarget::acceptableDropURLs(const CanvasDrag& drag) const {
  std::vector<std::filesystem::path> files;
  for (const std::string& url : drag.urls) {
    std::optional<std::filesystem::path> file = local_file(url);
    if (file && acceptsFileName(*file)) files.push_back(std::move(*file));
  }
  return files;
}

std::optional<std::string> CanvasDropTarget::swatchIdFromDrag(const CanvasDrag& drag) const {
  if (!onDropSwatch || !onSwatchDragProbe) return std::nullopt;
  // Tested before the text is read, so a drag with an accepted file never reaches the swatch
  // probe.
  if (!acceptableDropURLs(drag).empty()) return std::nullopt;
  std::string text = drag.plainText;
  // Only the first string object serves as a fallback, and only when the plain text is empty
  // before trimming.
  if (text.empty() && !drag.strings.empty()) text = drag.strings.front();
  text = trimmed(text);
  if (text.empty() || !onSwatchDragProbe(text)) return std::nullopt;
  return text;
}

bool CanvasDropTarget::swatchDropTargetAt(WexoPoint view, std::uint64_t* node, std::string* nid) const {
  svgscene::Scene* scene = canvas_.scene();
  // A swatch lands only on the master scene with no document bound. On this and each later refusal
  // the outputs are left untouched.
  if (!scene || !canvas_.isSkiaMaster() || canvas_.hasDocument()) return false;
  const std::uint64_t hit = canvas_.picking().hitAt(canvas_.worldFromView(view), false, true);
  const svgscene::Node* found = hit ? scene->find(hit) : nullptr;
  if (!found) return false;
  const std::string value = found->attr("data-wexo-nid");
  // An object without a nid is no target, since the nid is what the drop callback receives.
  if (value.empty()) return false;
  if (node) *node = hit;
  if (nid) *nid = value;
  return true;
}

void CanvasDropTarget::clearSwatchDropTarget() {
  // With nothing highlighted there is nothing to redraw, so repeated exit and end calls cost
  // nothing.
  if (!swatchDropValid_) return;
  swatchDropValid_ = false;
  swatchDropNode_ = 0;
  canvas_.presentFromCache();
}

CanvasDragOperation CanvasDropTarget::swatchDragOperation(const CanvasDrag& drag, const std::string&) {
  std::uint64_t node = 0;
  if (!swatchDropTargetAt(drag.at, &node, nullptr)) {
    clearSwatchDropTarget();
    return CanvasDragOperation::none;
  }
  // Moves within the same object keep the highlight and skip the redraw.
  if (!swatchDropValid_ || swatchDropNode_ != node) {
    swatchDropValid_ = true;
    swatchDropNode_ = node;
    canvas_.presentFromCache();
  }
  return CanvasDragOperation::copy;
}

CanvasDragOperation CanvasDropTarget::draggingUpdated(const CanvasDrag& drag) {
  if (std::optional<std::string> swatch = swatchIdFromDrag(drag)) return swatchDragOperation(drag, *swatch);
  if (!onDropFiles) return CanvasDragOperation::none;
  return acceptableDropURLs(drag).empty() ? CanvasDragOperation::none : CanvasDragOperation::copy;
}

bool CanvasDropTarget::performDragOperation(const CanvasDrag& drag) {
  if (std::optional<std::string> swatch = swatchIdFromDrag(drag)) {
    std::string nid;
    // Looked up at the drop point instead of taken from the highlight, which dates from the last
    // move.
    const bool found = swatchDropTargetAt(drag.at, nullptr, &nid);
    // Cleared before the result is tested, so the highlight goes even when the drop is refused.
    clearSwatchDropTarget();
    if (!found || nid.empty()) return false;
    onDropSwatch(*swatch, nid);
    return true;
  }
  const std::vector<std::filesystem::path> files = acceptableDropURLs(drag);
  if (files.empty() || !onDropFiles) return false;
  // Files that were not accepted have been left out, so a mixed drag still succeeds with the rest.
  onDropFiles(files, drag.at);
  return true;
}

}  // namespace skiabridge
