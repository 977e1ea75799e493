#pragma once

// The pixels of one XCF drawable (a layer, a layer mask or a channel): its
// hierarchy's first level, cut in 64 × 64 tiles, raw, RLE or zlib
// compressed, in any of GIMP's sample formats, decoded into one buffer of
// 16-bit samples per channel; and those buffers turned into planes.

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "raster-engine/document/plane16.h"
#include "raster-engine/document/plane8.h"

namespace photodoc {

// The sample format of every hierarchy in a file.
struct XcfPrecision {
  enum class Kind : std::uint8_t { Integer, Half, Float, Double };
  int bytes_per_sample = 1;  // 1, 2, 4 or 8
  Kind kind = Kind::Integer;
  bool linear = false;  // linear light rather than the sRGB curve
  int depth = 8;        // bits per channel of the document built: 8 or 16
};

// The precision that a file of `version` declares with `code` (version 4 on);
// false for a code the version does not define.
bool xcf_precision(std::int64_t version, std::uint32_t code, XcfPrecision* out);

// The file being read: its bytes and the width of its pointers (4 bytes up to
// version 10, 8 from version 11).
struct XcfFile {
  const std::uint8_t* bytes = nullptr;
  std::uint64_t length = 0;
  int pointer_width = 4;
};

// The byte ranges the items of one file have taken. Every layer, mask and
// channel record and every level's tile list owns its bytes, so no two
// drawables decode the same tiles and what a file builds stays proportional
// to its length.
class XcfClaims {
 public:
  // Takes [begin, end); false, taking nothing, when it overlaps a range
  // taken before.
  bool take(std::uint64_t begin, std::uint64_t end);

 private:
  std::map<std::uint64_t, std::uint64_t> taken_;  // begin to end
};

// The pointer at `position`; false when its bytes are not all in the file.
bool read_xcf_pointer(const XcfFile& file, std::uint64_t position, std::uint64_t* out);

// Decodes a hierarchy into `channels` buffers of height × width samples
// (row by row). Bit c of `conversion_flags` lets a linear precision put
// channel c on the sRGB curve. Before anything is allocated, the first
// level must list every tile of the drawable inside the file, its list is
// taken in `claims`, and the channels' planes are drawn from the import's
// allowance, which must also hold the samples they are made from. False with a sentence; the buffers are then to be dropped.
bool read_xcf_hierarchy(const XcfFile& file, XcfClaims& claims, std::uint64_t hierarchy_offset,
                        const XcfPrecision& precision, int compression, std::int32_t height, std::int32_t width,
                        int channels, std::uint32_t conversion_flags, std::vector<std::vector<std::uint16_t>>* out,
                        std::string* error);

// Decodes one RLE stream of `count` bytes starting at *position into
// out[0], out[step], out[2·step], ...; *position ends after the stream.
bool decode_xcf_rle(const XcfFile& file, std::uint64_t* position, std::uint64_t count, std::uint8_t* out,
                    std::size_t step);

// A plane of the high bytes of the samples; empty when allocation fails.
Plane8 plane8_from_samples16(const std::vector<std::uint16_t>& samples, std::int32_t rows, std::int32_t cols);
// A 16-bit plane holding the samples; empty when allocation fails.
Plane16 plane16_from_samples16(const std::vector<std::uint16_t>& samples, std::int32_t rows, std::int32_t cols);

}  // namespace photodoc
