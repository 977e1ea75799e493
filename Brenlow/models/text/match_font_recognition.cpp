// Match Font's text finder: Tesseract reads the crop as one line of text,
// and the ink of that line becomes the sample's signature.

#include <algorithm>
#include <memory>

#include <tesseract/baseapi.h>
#include <tesseract/resultiterator.h>

#include "Brenlow/models/text/WexoMatchFontMatcher.h"
#include "packages/utilities/logging/QiroLogger.h"

namespace brenlow::WexoMatchFontMatcher {
namespace {

bool isSpace(unsigned char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }

// Strips the end first, then skips the leading white space; text of white space alone comes out
// empty, which recognize takes as nothing read.
std::string trimmed(std::string text) {
  while (!text.empty() && isSpace(static_cast<unsigned char>(text.back()))) text.pop_back();
  std::size_t start = 0;
  while (start < text.size() && isSpace(static_cast<unsigned char>(text[start]))) ++start;
  return text.substr(start);
}

// At most `limit` characters, never splitting a UTF-8 sequence.
std::string firstCharacters(const std::string& text, std::size_t limit) {
  std::size_t count = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    // UTF-8 continuation bytes have the form 10xxxxxx, so only the first byte of a character is
    // counted.
    if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) {
      // Tested before counting, so the cut falls at the start of the first character too many:
      // with limit 2, "aéb" is cut at byte 3 and gives "aé".
      if (count == limit) return text.substr(0, i);
      ++count;
    }
  }
  return text;
}

}  // namespace

// Gives nothing unless every stage succeeds: a usable image, a loaded model, some text, a large
// enough box and an ink shape. The line boxes are in the pixels of the downscaled image, so the
// ink is cut from that image and not from the input.
std::optional<Recognition> recognize(const WexoMatchFontGray& input) {
  const WexoMatchFontGray image = downscaled(input, kRecognitionMaxSide);
  // The engine is handed a bare pointer, so the buffer must really hold width × height bytes. The
  // cast makes the product a size_t before it can overflow an int.
  if (image.width < 1 || image.height < 1 ||
      image.pixels.size() < static_cast<std::size_t>(image.width) * image.height) {
    return std::nullopt;
  }
  auto api = std::make_unique<tesseract::TessBaseAPI>();
  if (api->Init(nullptr, "eng") != 0) {
    utilities::QiroLogger::shared().warning("Match Font: Tesseract refused the crop \u2014 the English model is missing");
    return std::nullopt;
  }
  api->SetVariable("debug_file", "/dev/null");  // its diagnostics are not ours to print
  api->SetPageSegMode(tesseract::PSM_SINGLE_LINE);
  // One byte per pixel, rows exactly `width` bytes apart.
  api->SetImage(image.pixels.data(), image.width, image.height, 1, image.width);
  if (api->Recognize(nullptr) != 0) {
    utilities::QiroLogger::shared().warning("Match Font: Tesseract refused the crop \u2014 recognition failed");
    api->End();
    return std::nullopt;
  }
  // The tallest line wins; the first one on ties.
  std::string text;
  int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  // Below any real height, so the first line with a box and text is taken.
  int bestHeight = -1;
  std::unique_ptr<tesseract::ResultIterator> it(api->GetIterator());
  if (it) {
    do {
      int left = 0, top = 0, right = 0, bottom = 0;
      // In a do-while, continue jumps to the condition, so a skipped line still advances the
      // iterator.
      if (!it->BoundingBox(tesseract::RIL_TEXTLINE, &left, &top, &right, &bottom)) continue;
      if (bottom - top <= bestHeight) continue;
      std::unique_ptr<char[]> line(it->GetUTF8Text(tesseract::RIL_TEXTLINE));
      // The height is raised only once the text is in hand, so a tall line without text cannot
      // shut out a shorter one that has some.
      if (!line) continue;
      bestHeight = bottom - top;
      text = line.get();
      x0 = left;
      y0 = top;
      x1 = right;
      y1 = bottom;
    } while (it->Next(tesseract::RIL_TEXTLINE));
  }
  // The iterator points into results the engine owns, so it must go before End frees them.
  it.reset();
  api->End();
  text = firstCharacters(trimmed(std::move(text)), kMaxTextLength);
  if (text.empty()) return std::nullopt;
  // Keeps the box inside the image, as the row copies below do no bounds checks of their own.
  x0 = std::max(0, x0);
  y0 = std::max(0, y0);
  x1 = std::min(image.width, x1);
  y1 = std::min(image.height, y1);
  if (x1 - x0 < 4 || y1 - y0 < 4) return std::nullopt;
  const int w = x1 - x0, h = y1 - y0;
  std::vector<std::uint8_t> box(static_cast<std::size_t>(w) * h);
  for (int y = 0; y < h; ++y) {
    // Row y of the box starts at (y0 + y) * width + x0 in the image: with width 100, x0 5 and y0
    // 2, the first row starts at 205.
    std::copy_n(image.pixels.begin() + static_cast<std::ptrdiff_t>(y0 + y) * image.width + x0, w,
                box.begin() + static_cast<std::ptrdiff_t>(y) * w);
  }
  std::optional<WexoMatchFontShape> ink = shape(binarize(box, w, h), w, h);
  if (!ink) return std::nullopt;
  return Recognition{std::move(text), std::move(*ink)};
}

}  // namespace brenlow::WexoMatchFontMatcher
