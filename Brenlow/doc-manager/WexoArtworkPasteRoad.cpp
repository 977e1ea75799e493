#include "Brenlow/doc-manager/WexoArtworkPasteRoad.h"

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QImageReader>
#include <QSize>

#include "Brenlow/doc-manager/WexoDocManager.h"
#include "Brenlow/models/engine/WexoSkiaEngine.h"
#include "Brenlow/models/menus/WexoMainMenuModel.h"
#include "SkiaBridge/WexoSkiaModel.h"
#include "SkiaBridge/vector-facade/clipboard.h"
#include "SkiaBridge/raster-facade/selection_job.h"
#include "SkiaBridge/values/WexoPasteboard.h"
#include "platform/base64.h"
#include "platform/numbers.h"

namespace brenlow {

namespace {

constexpr const char* kNothingFound = "No Illustrator/PDF/SVG artwork found on the clipboard.";

// Plain decimals: an exponent ("1e+01") is no SVG length everywhere.
std::string plain_number(double value) {
  std::string text = platform::format_shortest(value, platform::ShortestForm::Fixed);
  if (text.find('e') == std::string::npos) return text;
  // Beyond the fixed form's range: all the decimals, less the trailing zeros.
  text = platform::format_fixed(value, 17);
  if (text.find('.') != std::string::npos) {
    text.erase(text.find_last_not_of('0') + 1);
    if (text.back() == '.') text.pop_back();
  }
  return text;
}

std::string escaped(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    if (c == '&') {
      out += "&amp;";
    } else if (c == '<') {
      out += "&lt;";
    } else if (c == '"') {
      out += "&quot;";
    } else {
      out += c;
    }
  }
  return out;
}

bool within_bounds(const QSize& size) {
  return size.width() > 0 && size.height() > 0 && size.width() <= WexoArtworkPasteRoad::kMaxSide &&
         size.height() <= WexoArtworkPasteRoad::kMaxSide &&
         static_cast<std::int64_t>(size.width()) * size.height() <= WexoArtworkPasteRoad::kMaxPixels;
}

// The size a picture's header gives, read before anything is decoded.
QSize header_size(const std::string& bytes, const char* format) {
  QByteArray data = QByteArray::fromRawData(bytes.data(), static_cast<qsizetype>(bytes.size()));
  QBuffer buffer(&data);
  buffer.open(QIODevice::ReadOnly);
  QImageReader reader(&buffer, format);
  return reader.size();
}

}  // namespace

std::string WexoArtworkPasteRoad::pastedImageWrapper(std::string_view data_url, double x, double y, double width,
                                                     double height) {
  std::string svg =
      "<svg xmlns=\"http://www.w3.org/2000/svg\" xmlns:xlink=\"http://www.w3.org/1999/xlink\" "
      "xmlns:se=\"http://svg-edit.googlecode.com\"><image x=\"";
  svg += plain_number(x) + "\" y=\"" + plain_number(y) + "\" width=\"" + plain_number(width) + "\" height=\"" +
         plain_number(height) +
         "\" id=\"wexo_place_tmp\" preserveAspectRatio=\"none\" style=\"pointer-events:inherit\" xlink:href=\"";
  svg += escaped(data_url);
  svg += "\"/></svg>";
  return svg;
}

std::optional<WexoArtworkPasteRoad::Picture> WexoArtworkPasteRoad::clipboardPicture(
    const skiabridge::WexoPasteboard& board) {
  if (std::optional<std::string> png = board.data("image/png"); png && !png->empty()) {
    const QSize size = header_size(*png, "png");
    if (!within_bounds(size)) return std::nullopt;
    return Picture{std::move(*png), size.width(), size.height()};
  }
  if (std::optional<std::string> tiff = board.data("image/tiff"); tiff && !tiff->empty()) {
    if (!within_bounds(header_size(*tiff, "tiff"))) return std::nullopt;
    QImage image;
    if (!image.loadFromData(reinterpret_cast<const uchar*>(tiff->data()), static_cast<int>(tiff->size()), "TIFF"))
      return std::nullopt;
    // 8-bit sRGB as the page draws it.
    image = image.convertToFormat(QImage::Format_ARGB32);
    QByteArray out;
    QBuffer buffer(&out);
    buffer.open(QIODevice::WriteOnly);
    if (!image.save(&buffer, "PNG")) return std::nullopt;
    return Picture{out.toStdString(), image.width(), image.height()};
  }
  return std::nullopt;
}

std::optional<std::string> WexoArtworkPasteRoad::clipboardSVG(const skiabridge::WexoPasteboard& board) {
  for (const char* mime : {"image/svg+xml", "text/plain"}) {
    std::optional<std::string> text = board.data(mime);
    if (text && text->find("<svg") != std::string::npos) return text;
  }
  return std::nullopt;
}

bool WexoArtworkPasteRoad::applies() const {
  return manager_.has_vector_document() && !manager_.has_raster_document();
}

bool WexoArtworkPasteRoad::insertPicture(const Picture& picture) {
  if (!applies()) return false;
  WexoSkiaEngine& engine = manager_.native_engine();
  if (!engine.native_model->hasMaster()) engine.recoverMasterIfMissing();
  if (!engine.native_model->hasMaster()) return false;
  const auto [page_width, page_height] = engine.masterDocumentSize();
  const double w = picture.width > 0 ? picture.width : 100;
  const double h = picture.height > 0 ? picture.height : 100;
  const std::string wrapper = pastedImageWrapper("data:image/png;base64," + platform::base64_encode(picture.png),
                                                 page_width * 0.5 - w * 0.5, page_height * 0.5 - h * 0.5, w, h);
  const std::vector<std::string> placed =
      engine.native_model->clipboard().pasteSVG(wrapper, std::nullopt, "top", std::nullopt, std::nullopt, "Place Image");
  if (placed.empty()) return false;
  engine.mirrorMasterAndSelectionToPage("commit");
  return true;
}

bool WexoArtworkPasteRoad::pasteArtwork() {
  if (!applies()) return false;
  const std::shared_ptr<skiabridge::WexoPasteboard> board = skiabridge::SelectionJob::generalPasteboard();
  if (board) {
    if (std::optional<std::string> svg = clipboardSVG(*board)) {
      if (manager_.native_engine().js_import_svg_a(*svg)) return true;
    } else if (std::optional<Picture> picture = clipboardPicture(*board)) {
      if (insertPicture(*picture)) return true;
    }
  }
  manager_.present_error(kNothingFound);
  return false;
}

WexoMenuRowCommands WexoArtworkPasteRoad::menuCommands() {
  WexoMenuRowCommands t;
  const auto road = [](QWidget* w) -> WexoArtworkPasteRoad* {
    WexoDocManager* c = document_controller(w);
    return c && c->artwork_paste().applies() ? &c->artwork_paste() : nullptr;
  };
  // Always on in a vector window: when the clipboard holds no artwork the
  // command says so.
  t["x_paste_illustrator"] = {[road](WexoMenuBuilder&, const WexoMenuBarItem&, QWidget* w) {
                                if (WexoArtworkPasteRoad* r = road(w)) r->pasteArtwork();
                              },
                              [road](const WexoMenuBarItem&, QWidget* w) { return road(w) != nullptr; }};
  return t;
}

}  // namespace brenlow
