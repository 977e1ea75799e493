#pragma once

// Edit ▸ Paste Artwork of a vector window, and the end of its canvas's
// Paste: artwork another program put on the clipboard comes onto the page
// as one undo step: SVG text is imported, a PDF's first page or a PNG or
// TIFF picture is placed as an image centred on the page, and a link to an
// SVG file on the web is downloaded and imported. Nothing usable on the
// clipboard: Paste Artwork says so. Main thread only; a download runs on
// the HTTP session's thread and comes back through the main queue.

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "Brenlow/doc-manager/WexoMenuRowCommand.h"
#include "Brenlow/windowing/pasteboard_artwork.h"

namespace platform {
struct HttpResponse;
}
namespace skiabridge {
class WexoPasteboard;
}

namespace brenlow {

class WexoWindowSession;

class WexoArtworkPasteRoad {
 public:
  static WexoMenuRowCommands menuCommands();

  // The largest picture taken from the clipboard: its pixels and its side.
  static constexpr std::int64_t kMaxPixels = kPastedBitmapMaxPixels;
  static constexpr int kMaxSide = kPastedBitmapMaxSide;

  // The one-element document that carries a pasted picture: its numbers in
  // plain decimals, the data URL escaped for an attribute.
  static std::string pastedImageWrapper(std::string_view data_url, double x, double y, double width,
                                        double height);

  struct Picture {
    std::string png;
    int width = 0, height = 0;
  };
  // PNG data, else TIFF data, as 8-bit sRGB PNG; none when neither is
  // there, it does not decode, or it is larger than the bounds above.
  static std::optional<Picture> clipboardPicture(const skiabridge::WexoPasteboard& board);
  // PNG bytes with the size their header gives; none without one.
  static std::optional<Picture> pictureOf(std::string png);
  // SVG text from the clipboard: plain text holding "<svg", else an SVG
  // type's data.
  static std::optional<std::string> clipboardSVG(const skiabridge::WexoPasteboard& board);
  // The first non-empty PDF data on the clipboard.
  static std::optional<std::string> clipboardPDF(const skiabridge::WexoPasteboard& board);

  // A PDF's first page as a PNG data URL within the bounds above, and the
  // page's displayed size in points; none for bytes that are no readable PDF.
  struct PDFArtwork {
    std::string data_url;
    double width = 0, height = 0;  // points
    int pixel_width = 0, pixel_height = 0;
  };
  static std::optional<PDFArtwork> rasterizedPDF(std::string_view pdf);

  // The clipboard's plain text as a link to an SVG file: http or https (any
  // case), a host, and a path ending in ".svg" (any case); the link as
  // written again from its parts.
  static std::optional<std::string> pasteboard_svg_url(const skiabridge::WexoPasteboard& board);
  static std::optional<std::string> svg_url_of_text(std::string_view text);

  // A link's download: its size, its time and the redirects it may follow.
  static constexpr std::size_t kMaxLinkBytes = std::size_t(64) << 20;
  static constexpr std::chrono::seconds kLinkTimeout{15};
  static constexpr int kMaxLinkRedirects = 5;

  explicit WexoArtworkPasteRoad(WexoWindowSession& manager);
  // Ends the downloads still running; their answers find no window.
  ~WexoArtworkPasteRoad();
  WexoArtworkPasteRoad(const WexoArtworkPasteRoad&) = delete;
  WexoArtworkPasteRoad& operator=(const WexoArtworkPasteRoad&) = delete;

  bool applies() const;
  // Paste Artwork; false when nothing was pasted (the window was told).
  bool pasteArtwork();
  // What the canvas's Paste does after the window's own SVG text: another
  // program's artwork, else a link to an SVG file. False when the clipboard
  // holds neither (a link's download may still fail later).
  bool pasteOutsideArtwork();
  // Whether pasteOutsideArtwork finds something, by the clipboard's types
  // and text alone.
  bool hasOutsideArtwork() const;

  // The picture centred on the page, one "Place Image" step.
  bool insertPicture(const Picture& picture);
  // The data URL as an image of width × height (100 where not positive)
  // centred on the page, one "Place Image" step.
  bool insert_pasted_image(std::string_view data_url, double width, double height);
  // PDF artwork rasterised and placed at its size in points.
  bool paste_pdf_artwork(std::string_view pdf);
  // Pasteboard artwork onto the page as one step; false when it did not go in.
  bool placeArtwork(WexoPasteboardArtwork artwork);
  // Starts the link's download; the SVG is imported, or the load alert
  // shown, once it ends.
  void paste_svg_from_url(const std::string& url);

 private:
  struct LinkDownload;
  void sendLinkRequest(std::shared_ptr<LinkDownload> download);
  void linkAnswered(std::shared_ptr<LinkDownload> download, platform::HttpResponse response);
  void importLinkedSVG(const LinkDownload& download, const platform::HttpResponse& response);
  void linkFailed(const std::string& log_line);

  WexoWindowSession& manager_;
  // Raised when the window goes, so its downloads stop at once.
  const std::shared_ptr<std::atomic<bool>> closing_ = std::make_shared<std::atomic<bool>>(false);
};

}  // namespace brenlow
