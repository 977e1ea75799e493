// The engine's clipboard: Copy, Cut and Paste of vector artwork as SVG text
// under the application's own type, the system SVG type and plain text.

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "Brenlow/models/engine/WexoSkiaEngine.h"
#include "Brenlow/models/engine/pasted_artwork.h"
#include "SkiaBridge/raster-facade/raster_session.h"
#include "SkiaBridge/raster-facade/selection_job.h"
#include "SkiaBridge/values/WexoPasteboard.h"
#include "SkiaBridge/WexoSkiaModel.h"
#include "SkiaBridge/values/pasteboard_types.h"
#include "SkiaBridge/vector-facade/clipboard.h"
#include "packages/utilities/foundation/extensions.h"
#include "packages/utilities/logging/QiroLogger.h"
#include "platform/reference_scope.h"
#include "vector-engine/geometry/mat3.h"
#include "vector-engine/render/outside_artwork.h"

namespace brenlow {

namespace {

using Nids = std::vector<std::string>;

// One text offered under every artwork type.
class ArtworkPasteboardItem : public skiabridge::WexoPasteboardItem {
 public:
  explicit ArtworkPasteboardItem(std::string text) : text_(std::move(text)) {}
  std::vector<std::string> mimeTypes() const override { return WexoSkiaEngine::artworkPasteboardTypes(); }
  std::string encode(const std::string& mime) const override {
    for (const std::string& type : WexoSkiaEngine::artworkPasteboardTypes())
      if (type == mime) return text_;
    return {};
  }

 private:
  const std::string text_;
};

std::size_t character_count(std::string_view text) {
  std::size_t count = 0;
  for (unsigned char c : text) count += (c & 0xC0) != 0x80;
  return count;
}

struct Artwork {
  std::string text;
  std::string type;
};

// The artwork text with the type it was read under; first match wins.
std::optional<Artwork> read_artwork(const skiabridge::WexoPasteboard* board) {
  if (!board) return std::nullopt;
  const std::vector<std::string>& types = WexoSkiaEngine::artworkPasteboardTypes();
  if (std::optional<std::string> own = board->data(types[0]); own && !own->empty()) return Artwork{*own, types[0]};
  for (std::size_t k = 1; k < types.size(); ++k) {
    std::optional<std::string> text = board->data(types[k]);
    if (text && text->find("<svg") != std::string::npos) return Artwork{*text, types[k]};
  }
  return std::nullopt;
}

// The artwork as it is pasted. Another program's text names no file of this
// machine: its references to files and addresses go, as on every road of
// outside artwork.
std::optional<Artwork> artwork_to_paste(const skiabridge::WexoPasteboard* board) {
  std::optional<Artwork> artwork = read_artwork(board);
  if (artwork && artwork->type != WexoSkiaEngine::artworkPasteboardTypes()[0])
    artwork->text = svgscene::renderer::confine_artwork(artwork->text, platform::ReferenceScope::confined({}));
  return artwork;
}

}  // namespace

const std::vector<std::string>& WexoSkiaEngine::artworkPasteboardTypes() {
  // Linux programs ask for plain text as "text/plain", which Qt also offers
  // as UTF8_STRING.
  static const std::vector<std::string> types{
      skiabridge::kSvgElementsMime,
      std::string(skiabridge::mime_for_pasteboard_name("public.svg-image")),
      std::string(skiabridge::mime_for_pasteboard_name("public.plain-text")),
  };
  return types;
}

skiabridge::WexoPasteboard* WexoSkiaEngine::pasteboard() const {
  if (stores_.pasteboard) return stores_.pasteboard;
  return skiabridge::SelectionJob::generalPasteboard().get();
}

std::optional<std::string> WexoSkiaEngine::pasteboardSVGText(const skiabridge::WexoPasteboard* board) {
  std::optional<Artwork> artwork = read_artwork(board);
  if (!artwork) return std::nullopt;
  return std::move(artwork->text);
}

std::optional<std::string> WexoSkiaEngine::pasteboardSVGText() const { return pasteboardSVGText(pasteboard()); }

std::optional<std::string> pastedArtworkText(const skiabridge::WexoPasteboard* board) {
  std::optional<Artwork> artwork = artwork_to_paste(board);
  if (!artwork) return std::nullopt;
  return std::move(artwork->text);
}

void WexoSkiaEngine::writeSVGToPasteboard(skiabridge::WexoPasteboard* board, const std::string& text) {
  if (board) board->publish(std::make_shared<ArtworkPasteboardItem>(text));
}

void WexoSkiaEngine::writeSVGToPasteboard(const std::string& text) { writeSVGToPasteboard(pasteboard(), text); }

void WexoSkiaEngine::js_copy_a() {
  if (!native_model->hasMaster()) recoverMasterIfMissing();
  if (!native_model->hasMaster()) return;
  const Nids selection = native_model->masterSelectionNids();
  if (selection.empty()) return;
  const std::optional<std::string> text = native_model->clipboard().copySelectionSVG(selection);
  if (text && !text->empty()) writeSVGToPasteboard(*text);
}

void WexoSkiaEngine::js_cut_a() {
  if (!native_model->hasMaster()) recoverMasterIfMissing();
  if (!native_model->hasMaster()) return;
  const Nids selection = native_model->masterSelectionNids();
  if (selection.empty()) return;
  const std::optional<std::string> text = native_model->clipboard().cutSelectionSVG(selection);
  if (!text || text->empty()) return;
  writeSVGToPasteboard(*text);
  mirrorMasterAndSelectionToPage("commit");
}

void WexoSkiaEngine::js_paste_a(std::optional<DocumentPoint> centre) {
  if (!native_model->hasMaster()) recoverMasterIfMissing();
  if (!native_model->hasMaster()) return;
  const std::optional<Artwork> artwork = artwork_to_paste(pasteboard());
  if (!artwork) return;
  std::optional<svgscene::Point> at;
  if (centre) at = svgscene::Point{centre->x, centre->y};
  const std::string label = utilities::localized("Paste elements");
  const Nids pasted = native_model->clipboard().pasteSVG(artwork->text, std::nullopt, "top", std::nullopt, at, label);
  if (!pasted.empty()) {
    mirrorMasterAndSelectionToPage("commit");
    return;
  }
  // The clipboard may hold anything another program put there (a password
  // copied as text that happens to contain "<svg"): its length and type are
  // logged, never its text.
  utilities::QiroLogger::shared().warning("gpuPaste: clipboard SVG inserted no nodes (len=" +
                                          std::to_string(character_count(artwork->text)) +
                                          ", type=" + artwork->type + ")");
}

}  // namespace brenlow
