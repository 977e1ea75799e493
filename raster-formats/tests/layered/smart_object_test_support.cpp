/*
 * Builds the in-memory sources that the smart-object tests share. Tests make PDF or PNG bytes
 * here, then hand them to the layer builder, which stores them without decoding or checking them.
 */
#include "smart_object_test_support.h"

#include "raster-formats/encode/png_encoder.h"
#include "testing/pdf_fixtures.h"

namespace smart_fixtures {

Bytes make_pdf(const std::vector<std::string>& contents, double x, double y, double w, double h,
               const std::string& info_title) {
  std::vector<korvi::testing::PdfFixturePage> pages;
  for (const std::string& content : contents) {
    korvi::testing::PdfFixturePage page;
    page.x = x;
    page.y = y;
    page.width = w;
    page.height = h;
    page.content = content;
    pages.push_back(page);
  }
  return bytes_of(korvi::testing::pdf_fixture(pages, info_title));
}

Bytes make_png(int w, int h, std::uint32_t rgba, double dpi) {
  std::vector<std::uint8_t> rows(static_cast<std::size_t>(w) * h * 4);
  // Red is the top byte of the colour and alpha the lowest, so 0x00ff00ff is opaque green.
  for (std::size_t i = 0; i < rows.size(); i += 4) {
    rows[i] = static_cast<std::uint8_t>(rgba >> 24);
    rows[i + 1] = static_cast<std::uint8_t>(rgba >> 16);
    rows[i + 2] = static_cast<std::uint8_t>(rgba >> 8);
    rows[i + 3] = static_cast<std::uint8_t>(rgba);
  }
  photodoc::PngOptions options;
  options.resolution = dpi;
  Bytes out;
  // The encoder takes height before width, then channels and the row stride in bytes.
  photodoc::encode_png(rows.data(), h, w, 4, static_cast<std::uint64_t>(w) * 4, options, &out);
  return out;
}

std::unique_ptr<photodoc::SmartObjectLayer> make_layer(Bytes bytes, std::int32_t kind, const std::string& name,
                                                       const photodoc::PlacementMatrix& m) {
  auto layer = std::make_unique<photodoc::SmartObjectLayer>();
  // The layer takes over the bytes. No source path is set, so it counts as pasted until a test
  // links it.
  layer->source_bytes = std::move(bytes);
  layer->source_kind = kind;
  layer->source_name = name;
  layer->placement_matrix = m;
  return layer;
}

}  // namespace smart_fixtures
