#pragma once

// Small PDF files written object by object for the PDF import tests (any
// resources, forms and filters a case needs), and pages drawn by Cairo's
// PDF surface.

#include <cairo-pdf.h>
#include <cairo.h>
#include <zlib.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "testing/pdf_fixtures.h"

namespace skiabridge::testing {

class PdfBuilder {
 public:
  // Reserves an object number, to be filled by `set`.
  int reserve() {
    objects_.emplace_back();
    return static_cast<int>(objects_.size());
  }
  int add(std::string body) {
    objects_.push_back(std::move(body));
    return static_cast<int>(objects_.size());
  }
  void set(int number, std::string body) { objects_[static_cast<std::size_t>(number - 1)] = std::move(body); }
  // A stream object with its /Length; `dict` holds further entries.
  int add_stream(const std::string& data, const std::string& dict = "") {
    return add("<< " + dict + " /Length " + std::to_string(data.size()) + " >>\nstream\n" + data + "\nendstream");
  }
  static std::string ref(int number) { return std::to_string(number) + " 0 R"; }

  std::string build(int root) const { return korvi::testing::pdf_file_of_objects(objects_, root); }

 private:
  std::vector<std::string> objects_;
};

// A whole file of pages, each with one content stream and the resources
// dictionary text given (may be empty).
struct PdfPage {
  std::string content = {};
  std::string resources = {};
  std::string extra = {};  // further page entries, such as "/Rotate 90"
};
inline std::string pdf_of_pages(PdfBuilder& b, const std::vector<PdfPage>& pages) {
  const int catalog = b.reserve();
  const int tree = b.reserve();
  std::string kids;
  for (const PdfPage& page : pages) {
    const int content = b.add_stream(page.content);
    kids += PdfBuilder::ref(b.add("<< /Type /Page /Parent " + PdfBuilder::ref(tree) +
                                  " /MediaBox [0 0 200 100] /Contents " + PdfBuilder::ref(content) +
                                  (page.resources.empty() ? "" : " /Resources " + page.resources) + " " + page.extra +
                                  " >>")) +
            " ";
  }
  b.set(catalog, "<< /Type /Catalog /Pages " + PdfBuilder::ref(tree) + " >>");
  b.set(tree, "<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(pages.size()) + " >>");
  return b.build(catalog);
}
inline std::string pdf_of_pages(const std::vector<PdfPage>& pages) {
  PdfBuilder b;
  return pdf_of_pages(b, pages);
}

// `prefix`, then `spaces` blanks, then `suffix`, Flate-compressed without
// ever holding the blanks whole; the fastest level still packs blanks
// about 250 to 1.
inline std::string deflated_with_blanks(const std::string& prefix, std::size_t spaces, const std::string& suffix,
                                        int level = 1) {
  z_stream z{};
  deflateInit(&z, level);
  std::string out;
  std::vector<unsigned char> chunk(1 << 20, ' ');
  std::vector<unsigned char> buffer(1 << 16);
  auto feed = [&](const unsigned char* data, std::size_t size, int flush) {
    z.next_in = const_cast<unsigned char*>(data);
    z.avail_in = static_cast<uInt>(size);
    do {
      z.next_out = buffer.data();
      z.avail_out = static_cast<uInt>(buffer.size());
      deflate(&z, flush);
      out.append(reinterpret_cast<const char*>(buffer.data()), buffer.size() - z.avail_out);
    } while (z.avail_out == 0);
  };
  feed(reinterpret_cast<const unsigned char*>(prefix.data()), prefix.size(), Z_NO_FLUSH);
  for (std::size_t left = spaces; left > 0;) {
    const std::size_t n = std::min(left, chunk.size());
    feed(chunk.data(), n, Z_NO_FLUSH);
    left -= n;
  }
  feed(reinterpret_cast<const unsigned char*>(suffix.data()), suffix.size(), Z_FINISH);
  deflateEnd(&z);
  return out;
}

// A PDF drawn by Cairo's PDF surface: `pages` pages of `width` × `height`
// points, each drawn by `draw` with the page number from 1.
inline std::string cairo_pdf(double width, double height, int pages, const std::function<void(cairo_t*, int)>& draw) {
  std::string out;
  cairo_surface_t* surface = cairo_pdf_surface_create_for_stream(
      [](void* closure, const unsigned char* data, unsigned int length) {
        static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
        return CAIRO_STATUS_SUCCESS;
      },
      &out, width, height);
  cairo_t* cr = cairo_create(surface);
  for (int page = 1; page <= pages; ++page) {
    draw(cr, page);
    cairo_show_page(cr);
  }
  cairo_destroy(cr);
  cairo_surface_finish(surface);
  cairo_surface_destroy(surface);
  return out;
}

// Shapes, a gradient and a line of text in RGB: an everyday page.
inline void draw_sample_page(cairo_t* cr, int page) {
  cairo_set_source_rgb(cr, 1, 1, 1);
  cairo_paint(cr);
  cairo_set_source_rgb(cr, 0.85, 0.1, 0.1);
  cairo_rectangle(cr, 20, 20, 120, 80);
  cairo_fill(cr);
  cairo_pattern_t* gradient = cairo_pattern_create_linear(150, 0, 350, 0);
  cairo_pattern_add_color_stop_rgb(gradient, 0, 0.1, 0.3, 0.9);
  cairo_pattern_add_color_stop_rgb(gradient, 1, 0.9, 0.8, 0.1);
  cairo_set_source(cr, gradient);
  cairo_arc(cr, 250, 70, 50, 0, 6.283185307179586);
  cairo_fill(cr);
  cairo_pattern_destroy(gradient);
  cairo_set_source_rgb(cr, 0.1, 0.5, 0.2);
  cairo_set_line_width(cr, 6);
  cairo_move_to(cr, 30, 200);
  cairo_curve_to(cr, 120, 120, 220, 280, 360, 180);
  cairo_stroke(cr);
  cairo_set_source_rgb(cr, 0, 0, 0);
  cairo_select_font_face(cr, "DejaVu Sans", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_BOLD);
  cairo_set_font_size(cr, 28);
  cairo_move_to(cr, 30, 260);
  const std::string text = "Page " + std::to_string(page);
  cairo_show_text(cr, text.c_str());
}

}  // namespace skiabridge::testing
