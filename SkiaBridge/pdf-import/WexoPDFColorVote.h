#pragma once

// Says whether one PDF page is CMYK or RGB artwork without drawing it: the
// colour operators of its content streams (and of the forms it draws, a few
// levels deep) and the colour spaces its resources declare. Any CMYK
// evidence wins. No shared state: any thread.

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace skiabridge {

enum class WexoPDFColorVerdict { undecided, cmyk, rgb };

class WexoPDFColorVote {
 public:
  // What all the decoded streams of one vote may hold together: a Flate
  // bomb stops at this many bytes, and the scan with it.
  static constexpr std::size_t kDecodeBudget = std::size_t{64} << 20;

  // `page` counts from 1; 0, negative or past the end votes on page 1.
  // Bytes that do not open as a PDF are undecided.
  static WexoPDFColorVerdict vote(std::string_view pdf, std::int64_t page);

  // One linear pass over decoded content-stream bytes, adding to the tally.
  void scanContentStream(std::string_view bytes);

  WexoPDFColorVerdict verdict() const {
    if (cmyk > 0) return WexoPDFColorVerdict::cmyk;
    if (rgb > 0) return WexoPDFColorVerdict::rgb;
    return WexoPDFColorVerdict::undecided;
  }

  std::int64_t cmyk = 0;
  std::int64_t rgb = 0;
};

}  // namespace skiabridge
