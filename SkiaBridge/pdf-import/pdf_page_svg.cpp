/*
 * Converts a PDF page to SVG by having poppler draw it on a cairo SVG surface, and wraps this in a
 * child process. The process limits itself, reads the PDF from standard input until it ends, and
 * writes one line of JSON followed by the SVG bytes. Normally a second thread takes the colour
 * vote during the drawing; with --as-image the page becomes an embedded picture instead. A page
 * that cannot be converted is still a proper answer, with "ok" false and exit status 0, while
 * status 1 means that reading or writing failed.
 */
#include "SkiaBridge/pdf-import/pdf_page_svg.h"

#include <cairo-svg.h>
#include <cairo.h>
#include <glib.h>
#include <poppler.h>

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <optional>
#include <thread>
#include <nlohmann/json.hpp>

#include "SkiaBridge/pdf-import/WexoPDFColorVote.h"
#include "SkiaBridge/pdf-import/imported_pdf_svg.h"
#include "platform/numbers.h"

namespace skiabridge {

namespace {

// Cairo calls this repeatedly with consecutive pieces, so the string behind closure must live
// until the surface is finished.
cairo_status_t append_to_string(void* closure, const unsigned char* data, unsigned int length) {
  static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
  return CAIRO_STATUS_SUCCESS;
}

// Whether `name` starts at `at` and is followed by white space, "/" or ">"
// (so "<path" is not "<pattern").
constexpr std::size_t kReservedSvgBytes = std::size_t{256} << 20;

// Expects `at` just after the "<" and within the text, since compare throws past the end. A name
// cut off by the end of the text does not match.
bool tag_at(std::string_view text, std::size_t at, std::string_view name) {
  if (text.compare(at, name.size(), name) != 0) return false;
  const std::size_t next = at + name.size();
  if (next >= text.size()) return false;
  const char c = text[next];
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '/' || c == '>';
}

// A pipe may accept just part of the bytes, so the rest is offered again until none remain.
bool write_all(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0) return false;
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

}  // namespace

PdfPageSvgStats count_svg_elements(std::string_view svg) {
  PdfPageSvgStats stats;
  // One pass over the tags of a page that may run to tens of megabytes.
  for (std::size_t at = svg.find('<'); at != std::string_view::npos; at = svg.find('<', at)) {
    ++at;
    // The first letter picks the few names worth comparing. Closing tags have "/" here and are not
    // counted, and a "<" ending the text gives the zero character.
    switch (at < svg.size() ? svg[at] : '\0') {
      case 'p':
        stats.paths += tag_at(svg, at, "path");
        stats.patterns += tag_at(svg, at, "pattern");
        break;
      case 't':
        stats.texts += tag_at(svg, at, "text");
        break;
      case 'i':
        stats.images += tag_at(svg, at, "image");
        break;
      case 'u':
        stats.uses += tag_at(svg, at, "use");
        break;
      case 'l':
        stats.gradients += tag_at(svg, at, "linearGradient");
        break;
      case 'r':
        stats.gradients += tag_at(svg, at, "radialGradient");
        break;
      case 'c':
        stats.clips += tag_at(svg, at, "clipPath");
        break;
      default:
        break;
    }
  }
  // References sit inside attribute values rather than at tag starts, so they need a search of
  // their own.
  constexpr std::string_view blob = "blob:";
  for (std::size_t at = svg.find(blob); at != std::string_view::npos; at = svg.find(blob, at + blob.size()))
    ++stats.blob_refs;
  return stats;
}

// `out` is written on success only; a failure leaves it alone and puts the reason in `error` if
// one was given.
bool pdf_page_to_svg(std::string_view pdf, std::int64_t page, PdfPageSvg* out, std::string* error) {
  auto fail = [error](std::string message) {
    if (error) *error = std::move(message);
    return false;
  };
  if (pdf.empty()) return fail("The PDF is empty.");
  // GLib copies the data here, so the caller's view need not outlive the document.
  GBytes* bytes = g_bytes_new(pdf.data(), pdf.size());
  GError* problem = nullptr;
  PopplerDocument* document = poppler_document_new_from_bytes(bytes, nullptr, &problem);
  g_bytes_unref(bytes);
  if (!document) {
    std::string reason = problem && problem->message ? problem->message : "poppler could not open the PDF";
    if (problem) g_error_free(problem);
    return fail(reason);
  }
  const int pages = poppler_document_get_n_pages(document);
  if (pages < 1) {
    g_object_unref(document);
    return fail("The PDF has no pages.");
  }
  // Out-of-range pages go to the nearest end: 0 draws page 1, and 9 of 5 draws page 5. Poppler
  // counts from 0, hence the subtraction below.
  const int chosen = static_cast<int>(std::clamp<std::int64_t>(page, 1, pages));
  PopplerPage* drawn = poppler_document_get_page(document, chosen - 1);
  if (!drawn) {
    g_object_unref(document);
    return fail("The page cannot be read.");
  }
  double width = 0, height = 0;
  poppler_page_get_size(drawn, &width, &height);
  PdfPageSvg result;
  result.width = width;
  result.height = height;
  result.page = chosen;
  result.pages = pages;
  // A page without area skips the drawing and still succeeds, with empty SVG text.
  if (width > 0 && height > 0) {
    // Address space only: pages are taken as the text reaches them, and a
    // long page grows without being copied from one buffer to the next.
    result.svg.reserve(kReservedSvgBytes);
    cairo_surface_t* surface = cairo_svg_surface_create_for_stream(append_to_string, &result.svg, width, height);
    cairo_t* cr = cairo_create(surface);
    // The printing road keeps vectors as vectors, as the SVG converter does.
    poppler_page_render_for_printing(drawn, cr);
    cairo_show_page(cr);
    cairo_destroy(cr);
    // Finishing sends the remaining output through the callback. The status is read afterwards, to
    // include errors from that last part, and before the surface is destroyed.
    cairo_surface_finish(surface);
    const cairo_status_t status = cairo_surface_status(surface);
    cairo_surface_destroy(surface);
    if (status != CAIRO_STATUS_SUCCESS) {
      g_object_unref(drawn);
      g_object_unref(document);
      return fail(std::string("Cairo could not write the page: ") + cairo_status_to_string(status));
    }
  }
  g_object_unref(drawn);
  g_object_unref(document);
  result.stats = count_svg_elements(result.svg);
  *out = std::move(result);
  return true;
}

namespace {

// The child's own ceilings, set before it reads a byte of the file; the
// editor also watches its wall time and resident memory.
void limit_this_process() {
  // Seconds of processor time: the soft limit of 90 sends a signal, and the hard limit of 95 kills
  // the process.
  rlimit cpu{90, 95};
  ::setrlimit(RLIMIT_CPU, &cpu);
#if defined(__SANITIZE_ADDRESS__)
  constexpr bool sanitized = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
  constexpr bool sanitized = true;
#else
  constexpr bool sanitized = false;
#endif
#else
  constexpr bool sanitized = false;
#endif
  // The address sanitizer reserves terabytes of address space up front.
  if (!sanitized) {
    // Four GiB of address space, which also has to hold the 256 MiB reserved for the SVG text.
    rlimit space{rlim_t{4} << 30, rlim_t{4} << 30};
    ::setrlimit(RLIMIT_AS, &space);
  }
}

}  // namespace

const char* color_mode_name(WexoPDFColorVerdict verdict) {
  switch (verdict) {
    case WexoPDFColorVerdict::cmyk:
      return "cmyk";
    case WexoPDFColorVerdict::rgb:
      return "rgb";
    case WexoPDFColorVerdict::undecided:
      break;
  }
  return "undecided";
}

// The inverse of color_mode_name, so the spellings must agree; unknown text is undecided.
WexoPDFColorVerdict color_mode_verdict(std::string_view name) {
  if (name == "cmyk") return WexoPDFColorVerdict::cmyk;
  if (name == "rgb") return WexoPDFColorVerdict::rgb;
  return WexoPDFColorVerdict::undecided;
}

int run_pdf_to_svg_process(const std::vector<std::string>& args) {
  limit_this_process();
  std::int64_t page = 1;
  auto it = std::find(args.begin(), args.end(), "--pdf-to-svg");
  if (it != args.end() && it + 1 != args.end()) {
    long long value = 1;
    // A missing or unreadable number leaves page 1 in force.
    if (platform::parse_int(*(it + 1), &value)) page = value;
  }
  std::string pdf;
  char buffer[1 << 16];
  for (;;) {
    const ssize_t n = ::read(STDIN_FILENO, buffer, sizeof buffer);
    if (n < 0) return 1;
    // Zero means end of input, so the sender must close its end before the conversion can start.
    if (n == 0) break;
    pdf.append(buffer, static_cast<std::size_t>(n));
  }
  PdfPageSvg converted;
  std::string error;
  nlohmann::json answer;
  if (std::find(args.begin(), args.end(), "--as-image") != args.end()) {
    // The page as one embedded picture, for a page that gave no vectors.
    if (std::optional<std::string> svg = buildImportedPDFSVG(pdf, page)) {
      converted.svg = std::move(*svg);
      answer = {{"ok", true}};
    } else {
      answer = {{"ok", false}, {"error", "the page could not be rendered"}};
    }
  } else {
    // The colour vote reads the same bytes beside the drawing, inside this
    // child's limits, so the editor waits for neither in turn.
    WexoPDFColorVerdict verdict = WexoPDFColorVerdict::undecided;
    // The thread holds references to verdict and pdf. Both threads merely read pdf, and verdict
    // may not be read before the join.
    std::thread vote([&verdict, &pdf, page] { verdict = WexoPDFColorVote::vote(pdf, page); });
    const bool drawn = pdf_page_to_svg(pdf, page, &converted, &error);
    // Joined before the result is examined, so a failed drawing also waits for the vote;
    // destroying a thread that is still joinable would terminate the process.
    vote.join();
    if (drawn) {
      answer = {{"ok", true},
                {"width", converted.width},
                {"height", converted.height},
                {"page", converted.page},
                {"pages", converted.pages},
                {"stats",
                 {{"paths", converted.stats.paths},
                  {"texts", converted.stats.texts},
                  {"images", converted.stats.images},
                  {"uses", converted.stats.uses},
                  {"gradients", converted.stats.gradients},
                  {"patterns", converted.stats.patterns},
                  {"clips", converted.stats.clips},
                  {"blobRefs", converted.stats.blob_refs}}},
                {"colorMode", color_mode_name(verdict)}};
    } else {
      answer = {{"ok", false}, {"error", error}};
    }
  }
  // Without indentation the JSON stays on one line, so the first newline marks where the SVG
  // begins. Invalid UTF-8, which an error message might contain, is replaced because dump would
  // otherwise throw.
  const std::string line = answer.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
  if (!write_all(STDOUT_FILENO, line) || !write_all(STDOUT_FILENO, converted.svg)) return 1;
  return 0;
}

}  // namespace skiabridge
