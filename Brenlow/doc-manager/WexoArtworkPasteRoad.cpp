/*
 * Brings artwork from the clipboard, or from a web link to an SVG file, into the current vector
 * document. SVG text goes to the engine's importer with outside references removed, while PDF and
 * bitmap data become a PNG data URL inside a one-image SVG that is pasted at the page centre. A
 * link runs as a chain of requests sharing one LinkDownload, each answer returning through the
 * main queue before the next hop, the import or the alert. The chain holds the window weakly and
 * shares the closing_ flag, so a late answer does no harm once the window is gone.
 */
#include "Brenlow/doc-manager/WexoArtworkPasteRoad.h"

#include <QByteArray>
#include <QMainWindow>
#include <QMessageBox>
#include <QString>
#include <QUrl>

#include <cmath>
#include <utility>
#include <vector>

#include "Brenlow/doc-manager/WexoWindowSession.h"
#include "Brenlow/doc-manager/WexoWindowVector.h"
#include "Brenlow/doc-manager/WexoWindowDialogs.h"
#include "Brenlow/doc-manager/WexoWindowDocument.h"
#include "Brenlow/doc-manager/WexoWindowRoads.h"
#include "Brenlow/models/engine/WexoSkiaEngine.h"
#include "Brenlow/models/engine/engine_host_services.h"
#include "Brenlow/models/menus/WexoMainMenuModel.h"
#include "Brenlow/windowing/pasteboard_artwork.h"
#include "Brenlow/windowing/window_sheets.h"
#include "SkiaBridge/WexoSkiaModel.h"
#include "SkiaBridge/vector-facade/clipboard.h"
#include "SkiaBridge/raster-facade/selection_job.h"
#include "SkiaBridge/values/WexoPasteboard.h"
#include "packages/utilities/foundation/extensions.h"
#include "packages/utilities/logging/QiroLogger.h"
#include "platform/base64.h"
#include "platform/http_session.h"
#include "platform/main_queue.h"
#include "platform/numbers.h"
#include "platform/reference_scope.h"
#include "platform/utf8.h"
#include "raster-formats/import/pdf_page_raster.h"
#include "vector-engine/render/outside_artwork.h"

namespace brenlow {

namespace {

constexpr const char* kNothingFound = "No Illustrator/PDF/SVG artwork found on the clipboard.";
constexpr const char* kLinkFailed = "Could not load SVG from URL.";
constexpr const char* kLinkFailedDetail =
    "The pasted link could not be downloaded, or it does not point to an SVG file.";
constexpr const char* kPDFMime = "application/pdf";

// Changes ASCII letters alone, so the bytes of UTF-8 characters pass through and the result does
// not depend on the locale.
std::string lower(std::string_view text) {
  std::string out(text);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}

bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }

// The view returned points into the caller's text, which therefore has to outlive it. Text that is
// all blanks gives an empty view.
std::string_view trimmed(std::string_view text) {
  while (!text.empty() && is_blank(text.front())) text.remove_prefix(1);
  while (!text.empty() && is_blank(text.back())) text.remove_suffix(1);
  return text;
}

// The board's plain text under the names Linux programs give it.
std::optional<std::string> plain_text(const skiabridge::WexoPasteboard& board) {
  // An empty entry does not end the search: the next name is tried, and none is returned when all
  // three are absent or empty.
  for (const char* mime : {"text/plain", "text/plain;charset=utf-8", "UTF8_STRING"})
    if (std::optional<std::string> text = board.data(mime); text && !text->empty()) return text;
  return std::nullopt;
}

// A web address the download may go to: http or https with a host.
bool is_web_address(const QUrl& url) {
  // Applied to the pasted link and again to every redirect target, so both meet one rule.
  const QString scheme = url.scheme().toLower();
  return url.isValid() && (scheme == "http" || scheme == "https") && !url.host().isEmpty();
}

// Downloaded bytes as text: UTF-8 when they are, else ISO Latin 1.
std::string decoded_text(const std::string& bytes) {
  if (platform::is_valid_utf8(bytes)) return bytes;
  std::string text;
  text.reserve(bytes.size() + bytes.size() / 2);
  // An ISO Latin 1 byte equals its code point: 0xE9 becomes U+00E9, written as the two bytes C3
  // A9. No byte can fail here, so other encodings come out as wrong letters rather than as an
  // error.
  for (unsigned char c : bytes) platform::append_utf8(text, c);
  return text;
}

// Artwork from the clipboard or the web names no file of this machine: a
// reference to one (or to an address) goes. A hyperlink's target is never
// loaded and stays.
std::string without_outside_references(std::string_view svg) {
  return svgscene::renderer::confine_artwork(svg, platform::ReferenceScope::confined({}));
}

// Plain decimals: an exponent ("1e+01") is no SVG length everywhere.
std::string plain_number(double value) {
  std::string text = platform::format_shortest(value, platform::ShortestForm::Fixed);
  if (text.find('e') == std::string::npos) return text;
  // Beyond the fixed form's range: all the decimals, less the trailing zeros.
  text = platform::format_fixed(value, 17);
  // The test for a point protects whole numbers: without it "100" would lose its zeros and become
  // "1". With one, "0.00000012500000000" becomes "0.000000125", and "20.000" first becomes "20."
  // and then "20".
  if (text.find('.') != std::string::npos) {
    text.erase(text.find_last_not_of('0') + 1);
    if (text.back() == '.') text.pop_back();
  }
  return text;
}

}  // namespace

// With preserveAspectRatio off the picture fills exactly the box given, so the caller has to pass
// a width and height in the picture's own proportion.
std::string WexoArtworkPasteRoad::pastedImageWrapper(std::string_view data_url, double x, double y, double width,
                                                     double height) {
  std::string svg =
      "<svg xmlns=\"http://www.w3.org/2000/svg\" xmlns:xlink=\"http://www.w3.org/1999/xlink\" "
      "xmlns:se=\"http://svg-edit.googlecode.com\"><image x=\"";
  svg += plain_number(x) + "\" y=\"" + plain_number(y) + "\" width=\"" + plain_number(width) + "\" height=\"" +
         plain_number(height) +
         "\" id=\"wexo_place_tmp\" preserveAspectRatio=\"none\" style=\"pointer-events:inherit\" xlink:href=\"";
  // The numbers above hold no markup characters, but the URL comes from the caller, and a quote in
  // it would end the attribute early.
  svg += markupAttributeText(data_url);
  svg += "\"/></svg>";
  return svg;
}

std::optional<WexoArtworkPasteRoad::Picture> WexoArtworkPasteRoad::pictureOf(std::string png) {
  // The size is taken while png still holds its bytes; the return below moves them into the
  // Picture.
  const std::optional<WexoPixelSize> size = pictureHeaderSize(png);
  if (!size) return std::nullopt;
  return Picture{std::move(png), size->width, size->height};
}

std::optional<WexoArtworkPasteRoad::Picture> WexoArtworkPasteRoad::clipboardPicture(
    const skiabridge::WexoPasteboard& board) {
  // PNG is preferred. Data that is missing, empty or cannot be normalised lets the next type be
  // tried, so a broken PNG entry does not hide a usable TIFF one.
  for (const char* type : {"image/png", "image/tiff"}) {
    const std::optional<std::string> data = board.data(type);
    if (!data || data->empty()) continue;
    if (std::optional<std::string> png = normalizedPastedPNG(*data)) return pictureOf(std::move(*png));
  }
  return std::nullopt;
}

std::optional<std::string> WexoArtworkPasteRoad::clipboardSVG(const skiabridge::WexoPasteboard& board) {
  return pasteboardSVGText(board);
}

std::optional<std::string> WexoArtworkPasteRoad::clipboardPDF(const skiabridge::WexoPasteboard& board) {
  std::optional<std::string> pdf = board.data(kPDFMime);
  // Empty data counts as none, so a caller that gets a string knows it has bytes.
  if (!pdf || pdf->empty()) return std::nullopt;
  return pdf;
}

std::optional<WexoArtworkPasteRoad::PDFArtwork> WexoArtworkPasteRoad::rasterizedPDF(std::string_view pdf) {
  std::optional<photodoc::RenderedPDFPage> page =
      photodoc::renderPDFPageImage(pdf, 1, photodoc::PdfPageImageFloor::none);
  if (!page) return std::nullopt;
  return PDFArtwork{std::move(page->href), page->width, page->height, page->pixel_width, page->pixel_height};
}

std::optional<std::string> WexoArtworkPasteRoad::svg_url_of_text(std::string_view text) {
  // Blanks around the link are dropped first, since copied text often ends in a line break and
  // strict parsing would refuse it.
  const QUrl url(QString::fromStdString(std::string(trimmed(text))), QUrl::StrictMode);
  if (!is_web_address(url)) return std::nullopt;
  // Just the path is tested, not the query: "/a.SVG?size=2" passes, while "/view?file=a.svg" does
  // not.
  if (!url.path(QUrl::FullyEncoded).toLower().endsWith(".svg")) return std::nullopt;
  return url.toString(QUrl::FullyEncoded).toStdString();
}

std::optional<std::string> WexoArtworkPasteRoad::pasteboard_svg_url(const skiabridge::WexoPasteboard& board) {
  const std::optional<std::string> text = plain_text(board);
  return text ? svg_url_of_text(*text) : std::nullopt;
}

WexoArtworkPasteRoad::WexoArtworkPasteRoad(WexoWindowSession& manager) : manager_(manager) {}

WexoArtworkPasteRoad::~WexoArtworkPasteRoad() {
  // Each request holds its own share of the flag, so it stays readable after this object is gone.
  // It is raised before the wake, so that a session roused by the call already finds it set.
  closing_->store(true);
  platform::HttpSession::shared().wake();
}

// A window with a raster document is turned down even if it has a vector one too. Steps that run
// later ask again, because the window's documents may have changed since the paste began.
bool WexoArtworkPasteRoad::applies() const {
  return manager_.has_vector_document() && !manager_.has_raster_document();
}

// Pixels become user units one for one: a picture of 640 by 480 pixels is placed 640 wide and 480
// high.
bool WexoArtworkPasteRoad::insertPicture(const Picture& picture) {
  return insert_pasted_image("data:image/png;base64," + platform::base64_encode(picture.png), picture.width,
                             picture.height);
}

bool WexoArtworkPasteRoad::insert_pasted_image(std::string_view data_url, double width, double height) {
  if (!applies()) return false;
  WexoSkiaEngine& engine = manager_.vector().native_engine();
  // Recovery is tried once and the result checked again, since the page size and the paste below
  // both need a master document.
  if (!engine.native_model->hasMaster()) engine.recoverMasterIfMissing();
  if (!engine.native_model->hasMaster()) return false;
  const auto [page_width, page_height] = engine.masterDocumentSize();
  const double w = width > 0 ? width : 100;
  const double h = height > 0 ? height : 100;
  // The box is centred by its top left corner: on a page of 800 by 600, a picture of 200 by 100
  // goes to x = 400 - 100 = 300 and y = 300 - 50 = 250. A picture larger than the page gets
  // negative coordinates and overhangs evenly.
  const std::string wrapper =
      pastedImageWrapper(data_url, page_width * 0.5 - w * 0.5, page_height * 0.5 - h * 0.5, w, h);
  const std::vector<std::string> placed = engine.native_model->clipboard().pasteSVG(
      wrapper, std::nullopt, "top", std::nullopt, std::nullopt, utilities::localized("Place Image"));
  // An empty list means that nothing was placed, so the page is not told of a change.
  if (placed.empty()) return false;
  // The commit tail also lists the new image in the Links palette.
  engine.mirrorMasterAndSelectionToPage("commit");
  return true;
}

bool WexoArtworkPasteRoad::paste_pdf_artwork(std::string_view pdf) {
  if (!applies()) return false;
  const std::optional<PDFArtwork> artwork = rasterizedPDF(pdf);
  if (!artwork) {
    utilities::QiroLogger::shared().warning(
        "paste: PDF clipboard could not be rasterized (GPU engine has no PDF importer)");
    return false;
  }
  utilities::QiroLogger::shared().debug("paste: PDF clipboard rasterized to sRGB " +
                                        std::to_string(std::llround(artwork->width)) + "x" +
                                        std::to_string(std::llround(artwork->height)) + "pt (no native PDF importer)");
  // The size in points sets the box, not the pixel count: a page 612 points wide is placed 612
  // wide however finely it was drawn.
  return insert_pasted_image(artwork->data_url, artwork->width, artwork->height);
}

bool WexoArtworkPasteRoad::pasteArtwork() {
  if (!applies()) return false;
  const std::shared_ptr<skiabridge::WexoPasteboard> board = skiabridge::SelectionJob::generalPasteboard();
  // A missing board, a board without artwork and artwork that could not be placed all end in the
  // same message below.
  if (std::optional<WexoPasteboardArtwork> artwork = board ? pasteboardArtwork(*board, true) : std::nullopt) {
    if (placeArtwork(std::move(*artwork))) return true;
  }
  manager_.dialogs().present_error(utilities::localized(kNothingFound));
  return false;
}

// Callers check applies() first: the SVG case goes straight to the engine, whereas the other two
// reach the check in insert_pasted_image.
bool WexoArtworkPasteRoad::placeArtwork(WexoPasteboardArtwork artwork) {
  switch (artwork.kind) {
    case WexoPasteboardArtwork::Kind::svg:
      return manager_.vector().native_engine().js_import_svg_a(without_outside_references(artwork.payload));
    case WexoPasteboardArtwork::Kind::pdf: return paste_pdf_artwork(artwork.payload);
    case WexoPasteboardArtwork::Kind::bitmap: {
      // The payload is moved out, so artwork.payload must not be read after this line.
      const std::optional<Picture> picture = pictureOf(std::move(artwork.payload));
      return picture && insertPicture(*picture);
    }
  }
  return false;
}

bool WexoArtworkPasteRoad::pasteOutsideArtwork() {
  if (!applies()) return false;
  const std::shared_ptr<skiabridge::WexoPasteboard> board = skiabridge::SelectionJob::generalPasteboard();
  if (!board) return false;
  if (std::optional<WexoPasteboardArtwork> artwork = pasteboardArtwork(*board, true)) {
    // The result of the placing is not passed on: true tells the caller that the clipboard held
    // artwork, not that it reached the page.
    placeArtwork(std::move(*artwork));
    return true;
  }
  // Reached when the clipboard has no artwork of its own. True here means that a download was
  // asked for; its outcome comes later, through linkAnswered.
  if (std::optional<std::string> url = pasteboard_svg_url(*board)) {
    paste_svg_from_url(*url);
    return true;
  }
  return false;
}

bool WexoArtworkPasteRoad::hasOutsideArtwork() const {
  if (!applies()) return false;
  const std::shared_ptr<skiabridge::WexoPasteboard> board = skiabridge::SelectionJob::generalPasteboard();
  if (!board) return false;
  // Only type names are compared here, so no picture or PDF is decoded to answer the question. The
  // text is read last, for a possible link.
  for (const std::string& type : board->types())
    if (type == kPDFMime || type == "image/png" || type == "image/tiff") return true;
  return pasteboard_svg_url(*board).has_value();
}

// ---- A link to an SVG file ----

struct WexoArtworkPasteRoad::LinkDownload {
  std::string url;      // as pasted, for the log
  std::string address;  // where the next request goes
  // Counts hops over the whole chain; linkAnswered raises it before each new request.
  int redirects = 0;
  // Set once for the whole chain and not renewed by a redirect.
  std::chrono::steady_clock::time_point deadline;
};

void WexoArtworkPasteRoad::paste_svg_from_url(const std::string& url) {
  if (!applies()) return;
  // Shared because the pending request's callbacks keep it alive between hops, after this method
  // has returned.
  auto download = std::make_shared<LinkDownload>();
  download->url = url;
  download->address = url;
  download->deadline = std::chrono::steady_clock::now() + kLinkTimeout;
  sendLinkRequest(std::move(download));
}

void WexoArtworkPasteRoad::sendLinkRequest(std::shared_ptr<LinkDownload> download) {
  // Each hop gets only what is left of the common limit: if the first answer took 9 of the 15
  // seconds, the next request may take 6. Without this a chain of redirects could multiply the
  // wait.
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(download->deadline -
                                                                          std::chrono::steady_clock::now());
  if (left.count() <= 0) {
    linkFailed("paste SVG URL: download failed — the request timed out");
    return;
  }
  platform::HttpRequest request;
  request.url = download->address;
  // The pasted link's own scheme, host and port are the user's choice; a
  // redirect elsewhere may not turn the download onto this machine.
  request.reach = platform::supplied_url_reach(download->address, download->url) == platform::HttpReach::own_server
                      ? platform::HttpReach::anywhere
                      : platform::HttpReach::off_machine;
  request.headers = {{"Accept", "image/svg+xml,text/xml,*/*"}};
  request.timeout = left;
  request.max_response_bytes = kMaxLinkBytes;
  request.cancel = closing_;
  // The answer comes back on the main thread, to a window that may be gone.
  std::weak_ptr<WexoWindowSession> weak = manager_.weak_session();
  // The callback only hands the answer on; the window is looked up inside the main queue job, so
  // nothing of it is touched on the session's thread. If the session is gone by then, the answer
  // is dropped without an alert.
  platform::HttpSession::shared().start(std::move(request), [weak, download](platform::HttpResponse response) {
    platform::main_queue_post([weak, download, response = std::move(response)]() mutable {
      if (std::shared_ptr<WexoWindowSession> manager = weak.lock())
        manager->roads().artwork_paste().linkAnswered(download, std::move(response));
    });
  });
}

void WexoArtworkPasteRoad::linkAnswered(std::shared_ptr<LinkDownload> download, platform::HttpResponse response) {
  // A cancelled download ends silently, as does one whose window no longer holds a vector
  // document: there is no page left to import into.
  if (response.cancelled || !applies()) return;
  if (response.transport_error) {
    linkFailed("paste SVG URL: download failed — " + *response.transport_error);
    return;
  }
  const std::optional<std::string> location = platform::header_value(response, "location");
  // A 304 is no redirect to follow, and a 3xx without a location cannot be followed; both fall
  // through to the status check and fail there.
  if (location && response.status >= 300 && response.status <= 399 && response.status != 304) {
    // Followed here, not by the session, so that every hop meets the same
    // scheme check and the count.
    const QUrl next = QUrl(QString::fromStdString(download->address))
                          .resolved(QUrl(QString::fromStdString(std::string(trimmed(*location)))));
    if (!is_web_address(next)) {
      linkFailed("paste SVG URL: download failed — the link redirects to an address that is not http or https");
      return;
    }
    // The count is raised before the test, so five redirects are followed and the sixth ends the
    // download.
    if (++download->redirects > kMaxLinkRedirects) {
      linkFailed("paste SVG URL: download failed — the link redirects more than " +
                 std::to_string(kMaxLinkRedirects) + " times");
      return;
    }
    download->address = next.toString(QUrl::FullyEncoded).toStdString();
    sendLinkRequest(std::move(download));
    return;
  }
  if (response.status < 200 || response.status > 299) {
    linkFailed("paste SVG URL: HTTP " + std::to_string(response.status) + " for " + download->url);
    return;
  }
  importLinkedSVG(*download, response);
}

void WexoArtworkPasteRoad::importLinkedSVG(const LinkDownload& download, const platform::HttpResponse& response) {
  const std::string text = decoded_text(response.body);
  // An empty body shows the alert but writes no log line, which is what the empty argument stands
  // for in linkFailed.
  if (text.empty()) {
    linkFailed({});
    return;
  }
  // The type is lowered and cut at its parameters, so "Image/SVG+XML; charset=utf-8" compares as
  // "image/svg+xml". A missing header gives an empty type and leaves the decision to the text.
  std::string mime = lower(trimmed(platform::header_value(response, "content-type").value_or("")));
  if (const std::size_t semi = mime.find(';'); semi != std::string::npos)
    mime = std::string(trimmed(mime.substr(0, semi)));
  const std::string_view start = trimmed(text);
  // Either the text or the declared type is enough, as servers often send SVG as plain text. An
  // XML declaration or a comment at the start proves nothing alone, so "<svg" must then follow
  // somewhere.
  const bool svg = ((start.rfind("<svg", 0) == 0 || start.rfind("<?xml", 0) == 0 || start.rfind("<!--", 0) == 0) &&
                    text.find("<svg") != std::string::npos) ||
                   mime.find("image/svg+xml") != std::string::npos;
  if (!svg) {
    linkFailed("paste SVG URL: content is not SVG (mime=" + mime + ") for " + download.url);
    return;
  }
  if (!manager_.vector().native_engine().js_import_svg_a(without_outside_references(text)))
    linkFailed("paste SVG URL: download failed — the SVG text brought nothing to paste");
}

void WexoArtworkPasteRoad::linkFailed(const std::string& log_line) {
  if (!log_line.empty()) utilities::QiroLogger::shared().warning(log_line);
  // The alert needs a window to hang on; without one the failure stays in the log.
  if (!manager_.document().current_vc()) return;
  auto* alert = new QMessageBox(QMessageBox::Warning, QString::fromStdString(utilities::localized(kLinkFailed)),
                                QString::fromStdString(utilities::localized(kLinkFailed)), QMessageBox::Ok);
  alert->setInformativeText(QString::fromStdString(utilities::localized(kLinkFailedDetail)));
  present_sheet(alert, manager_.document().current_vc());
}

WexoMenuRowCommands WexoArtworkPasteRoad::menuCommands() {
  WexoMenuRowCommands t;
  // The action and the enabled state share this lookup, so a row that is enabled finds its road
  // when it runs. It gives null for a widget without a session and for a window that is not a
  // vector one.
  const auto road = [](QWidget* w) -> WexoArtworkPasteRoad* {
    WexoWindowSession* c = document_controller(w);
    return c && c->roads().artwork_paste().applies() ? &c->roads().artwork_paste() : nullptr;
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
