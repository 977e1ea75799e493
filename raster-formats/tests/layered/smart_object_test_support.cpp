#include "smart_object_test_support.h"

#include <cstdio>

#include "platform/numbers.h"
#include "raster-formats/encode/png_encoder.h"

namespace smart_fixtures {

Bytes make_pdf(const std::vector<std::string>& contents, double x, double y, double w, double h,
               const std::string& info_title) {
  std::vector<std::string> objects;
  const std::size_t pages = contents.size();
  // 1 catalog, 2 pages, then per page: page object and its stream; last the info.
  std::string kids;
  for (std::size_t i = 0; i < pages; ++i) kids += std::to_string(3 + 2 * i) + " 0 R ";
  objects.push_back("<< /Type /Catalog /Pages 2 0 R >>");
  objects.push_back("<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(pages) + " >>");
  const std::string box = platform::format_shortest(x) + " " + platform::format_shortest(y) + " " +
                          platform::format_shortest(x + w) + " " + platform::format_shortest(y + h);
  for (std::size_t i = 0; i < pages; ++i) {
    objects.push_back("<< /Type /Page /Parent 2 0 R /MediaBox [" + box + "] /Contents " + std::to_string(4 + 2 * i) +
                      " 0 R >>");
    objects.push_back("<< /Length " + std::to_string(contents[i].size()) + " >>\nstream\n" + contents[i] +
                      "\nendstream");
  }
  const bool info = !info_title.empty();
  if (info) objects.push_back("<< /Title (" + info_title + ") >>");
  std::string out = "%PDF-1.4\n";
  std::vector<std::size_t> offsets;
  for (std::size_t i = 0; i < objects.size(); ++i) {
    offsets.push_back(out.size());
    out += std::to_string(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
  }
  const std::size_t xref = out.size();
  out += "xref\n0 " + std::to_string(objects.size() + 1) + "\n0000000000 65535 f \n";
  for (std::size_t offset : offsets) {
    char line[32];
    std::snprintf(line, sizeof line, "%010zu 00000 n \n", offset);
    out += line;
  }
  out += "trailer\n<< /Size " + std::to_string(objects.size() + 1) + " /Root 1 0 R" +
         (info ? " /Info " + std::to_string(objects.size()) + " 0 R" : std::string()) + " >>\nstartxref\n" +
         std::to_string(xref) + "\n%%EOF\n";
  return bytes_of(out);
}

Bytes make_png(int w, int h, std::uint32_t rgba, double dpi) {
  std::vector<std::uint8_t> rows(static_cast<std::size_t>(w) * h * 4);
  for (std::size_t i = 0; i < rows.size(); i += 4) {
    rows[i] = static_cast<std::uint8_t>(rgba >> 24);
    rows[i + 1] = static_cast<std::uint8_t>(rgba >> 16);
    rows[i + 2] = static_cast<std::uint8_t>(rgba >> 8);
    rows[i + 3] = static_cast<std::uint8_t>(rgba);
  }
  photodoc::PngOptions options;
  options.resolution = dpi;
  Bytes out;
  photodoc::encode_png(rows.data(), h, w, 4, static_cast<std::uint64_t>(w) * 4, options, &out);
  return out;
}

std::unique_ptr<photodoc::SmartObjectLayer> make_layer(Bytes bytes, std::int32_t kind, const std::string& name,
                                                       const photodoc::PlacementMatrix& m) {
  auto layer = std::make_unique<photodoc::SmartObjectLayer>();
  layer->source_bytes = std::move(bytes);
  layer->source_kind = kind;
  layer->source_name = name;
  layer->placement_matrix = m;
  return layer;
}

}  // namespace smart_fixtures
