/*
 * A test sets the picture and document sizes on the fake, hands it to the code that draws, then
 * reads the call maps to see which thumbnails were asked for and how often. All three thumbnail
 * overrides end in answer(), so one size and one shortBuffer flag govern layers, masks and
 * channels alike.
 */
#pragma once

// What the hand-drawn list tests share: a thumbnail model that counts its
// calls and answers with solid pictures, and light and dark colours.

#include <cstdint>
#include <map>
#include <vector>

#include "Brenlow/views/WexoListThumbnailModel.h"
#include "Brenlow/views/panel_drawing.h"

namespace brenlow::testing {

class FakeThumbnailModel : public WexoListThumbnailModel {
 public:
  std::vector<std::uint8_t> layerThumbnailRGBA(std::uint64_t layer, int maxWidth, int maxHeight, int* w, int* h) override {
    ++layerCalls[layer];
    lastMaxWidth = maxWidth;
    lastMaxHeight = maxHeight;
    return answer(w, h);
  }
  std::vector<std::uint8_t> layerMaskThumbnailRGBA(std::uint64_t layer, int, int, int* w, int* h) override {
    ++maskCalls[layer];
    return answer(w, h);
  }
  std::vector<std::uint8_t> channelThumbnailRGBA(std::int64_t row, int, int, int* w, int* h) override {
    ++channelCalls[row];
    return answer(w, h);
  }
  std::int64_t cols() const override { return docCols; }
  std::int64_t rows() const override { return docRows; }

  std::vector<std::uint8_t> answer(int* w, int* h) const {
    *w = width;
    *h = height;
    // Four 0xFF bytes a pixel: 20 by 10 gives 800. A negative side counts as zero here, though the
    // caller is still told the raw number.
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(std::max(width, 0)) * std::max(height, 0) * 4, 0xFF);
    // 799 bytes instead of 800; an empty buffer has no byte to lose.
    if (shortBuffer && !bytes.empty()) bytes.resize(bytes.size() - 1);
    return bytes;
  }

  int width = 20, height = 10;
  bool shortBuffer = false;
  std::int64_t docCols = 200, docRows = 100;
  int lastMaxWidth = 0, lastMaxHeight = 0;
  std::map<std::uint64_t, int> layerCalls, maskCalls;
  std::map<std::int64_t, int> channelCalls;
};

inline PanelColours lightColours() { return PanelColours{}; }

inline PanelColours darkColours() {
  PanelColours c;
  c.text = 0xFFFFFFFF;
  c.secondary = 0xFF9A9A9A;
  c.accent = 0xFF0A84FF;
  c.separator = 0x28FFFFFF;
  c.text_background = 0xFF1E1E1E;
  c.dark = true;
  return c;
}

}  // namespace brenlow::testing
