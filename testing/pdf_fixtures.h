#pragma once

// Small PDF files written by the tests themselves, with exactly the page
// boxes, turns and content streams a case needs, and a correct cross-
// reference table (so that a reader's repair of damaged files plays no part
// unless a case cuts it away). Header-only.

#include <charconv>
#include <cstdio>
#include <string>
#include <vector>

namespace korvi::testing {

struct PdfFixturePage {
  double x = 0;  // media box origin, points
  double y = 0;
  double width = 612;
  double height = 792;
  std::string crop_box;  // "[x0 y0 x1 y1]", empty for none
  int rotate = 0;        // written as it is, negative turns included
  std::string content = "1 0 0 rg 72 72 144 144 re f";
  std::string content_filter;  // "/FlateDecode" when `content` is compressed
};

// Numbered objects (object n is objects[n - 1]) written as a whole file
// with its cross-reference table; `trailer_extra` follows /Root in the trailer.
inline std::string pdf_file_of_objects(const std::vector<std::string>& objects, int root,
                                       const std::string& trailer_extra = {}) {
  std::string out = "%PDF-1.4\n%\xE2\xE3\xCF\xD3\n";
  std::vector<std::size_t> offsets;
  for (std::size_t n = 0; n < objects.size(); ++n) {
    offsets.push_back(out.size());
    out += std::to_string(n + 1) + " 0 obj\n" + objects[n] + "\nendobj\n";
  }
  const std::size_t xref = out.size();
  out += "xref\n0 " + std::to_string(objects.size() + 1) + "\n0000000000 65535 f \n";
  for (std::size_t offset : offsets) {
    char line[24];
    std::snprintf(line, sizeof line, "%010zu 00000 n \n", offset);
    out += line;
  }
  out += "trailer\n<< /Size " + std::to_string(objects.size() + 1) + " /Root " + std::to_string(root) + " 0 R" +
         trailer_extra + " >>\nstartxref\n" + std::to_string(xref) + "\n%%EOF\n";
  return out;
}

// `info_title`, when not empty, becomes the information dictionary's title.
inline std::string pdf_fixture(const std::vector<PdfFixturePage>& pages, const std::string& info_title = {}) {
  std::vector<std::string> objects;  // object n is objects[n - 1]
  objects.emplace_back("<< /Type /Catalog /Pages 2 0 R >>");
  std::string kids;
  for (std::size_t i = 0; i < pages.size(); ++i) kids += std::to_string(3 + 2 * i) + " 0 R ";
  objects.push_back("<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(pages.size()) + " >>");
  for (std::size_t i = 0; i < pages.size(); ++i) {
    const PdfFixturePage& p = pages[i];
    // Locale-free: a PDF number always takes a point.
    std::string media = "[";
    for (double v : {p.x, p.y, p.x + p.width, p.y + p.height}) {
      char number[64];
      const auto end = std::to_chars(number, number + sizeof number, v, std::chars_format::fixed, 4).ptr;
      if (media.size() > 1) media += ' ';
      media.append(number, end);
    }
    media += ']';
    std::string page = "<< /Type /Page /Parent 2 0 R /MediaBox " + media;
    if (!p.crop_box.empty()) page += " /CropBox " + p.crop_box;
    if (p.rotate != 0) page += " /Rotate " + std::to_string(p.rotate);
    page += " /Resources << >> /Contents " + std::to_string(4 + 2 * i) + " 0 R >>";
    objects.push_back(page);
    std::string stream = "<< /Length " + std::to_string(p.content.size());
    if (!p.content_filter.empty()) stream += " /Filter " + p.content_filter;
    stream += " >>\nstream\n" + p.content + "\nendstream";
    objects.push_back(stream);
  }
  const bool info = !info_title.empty();
  if (info) objects.push_back("<< /Title (" + info_title + ") >>");
  return pdf_file_of_objects(objects, 1, info ? " /Info " + std::to_string(objects.size()) + " 0 R" : std::string());
}

// `count` pages of one size, each with a different red square place.
inline std::string pdf_fixture_pages(int count, double width = 612, double height = 792) {
  std::vector<PdfFixturePage> pages;
  for (int i = 0; i < count; ++i) {
    PdfFixturePage p;
    p.width = width;
    p.height = height;
    p.content = "0 0 1 rg " + std::to_string(20 + 10 * (i % 20)) + " 40 100 100 re f";
    pages.push_back(p);
  }
  return pdf_fixture(pages);
}

}  // namespace korvi::testing
