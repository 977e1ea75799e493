/*
 * Combines flat runs of channel values, with one template per operation serving both bit depths;
 * the public functions only forward to these. combine checks the parameters and then overwrites
 * its first run in place, band by band, so binary first copies Source 1 into the output and apply
 * first copies the target into scratch memory. Ops 1 to 7 use integer arithmetic, and ops 8 to 19
 * go through calculations_float_op on values scaled to 0…1. Each result depends only on inputs at
 * its own index, which is what lets bands run independently.
 */
#include "raster-engine/kernels/channel_calculations.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>

#include "platform/worker_pool.h"

namespace photodoc {
namespace {

// Runs are cut into blocks so that one band loop covers any length that
// fits in memory; bands are whole blocks.
constexpr std::size_t kBlock = 16384;
constexpr int kMinBlocksPerBand = 4;

// Hands the body half-open ranges that begin on block boundaries. A count of 40000 makes 3 blocks,
// and the last range is cut back from 49152 to 40000. The body may run on several threads, so it
// must write only inside its own range. The number of blocks has to fit an int.
template <typename F>
void for_each_band(std::size_t count, const F& body) {
  const std::size_t blocks = (count + kBlock - 1) / kBlock;
  platform::parallel_bands(static_cast<int>(blocks), kMinBlocksPerBand, 0, [&](int first, int last) {
    const std::size_t begin = static_cast<std::size_t>(first) * kBlock;
    const std::size_t end = std::min(count, static_cast<std::size_t>(last) * kBlock);
    body(begin, end);
  });
}

// Returns false so that callers can report and leave in one statement; a null error pointer just
// drops the text.
bool fail(std::string* error, const char* text) {
  if (error != nullptr) *error = text;
  return false;
}

// Full scale and the conversion to 0…1 for each sample type, so that the templates below need no
// depth tests for them.
template <typename T>
struct Depth;
template <>
struct Depth<std::uint8_t> {
  static constexpr int kMax = 255;
  static float unit(int s) { return static_cast<float>(s) * 0.003921569f; }
};
template <>
struct Depth<std::uint16_t> {
  static constexpr int kMax = 65535;
  // 65535 x 65537 is 2^32 - 1, so full scale comes out as 1 once rounded to float.
  static float unit(int s) { return static_cast<float>(s) * (65537.0f / 4294967296.0f); }
};

// The order of the tests matters: a black value stays black even when b is 1, and only then does b
// = 1 give white, which also avoids dividing by zero. For example a = 0.25 and b = 0.5 give 0.5.
float color_dodge(float a, float b) {
  if (a <= 0.0f) return 0.0f;
  if (b >= 1.0f) return 1.0f;
  return std::min(a / (1.0f - b), 1.0f);
}

// The mirror of color_dodge: white stays white even when b is 0, and the second test keeps b = 0
// out of the division. For example a = 0.75 and b = 0.5 give 0.5.
float color_burn(float a, float b) {
  if (a >= 1.0f) return 1.0f;
  if (b <= 0.0f) return 0.0f;
  return 1.0f - std::min((1.0f - a) / b, 1.0f);
}

template <typename T>
T float_result(int op, int s1, int s2) {
  float d = 0.0f;
  calculations_float_op(op, d, Depth<T>::unit(s1), Depth<T>::unit(s2));
  // Several rules leave 0…1, and casting such a value to T would be wrong. Linear Burn of 100 and
  // 100 in 8 bits gives about -0.22, which becomes 0 here.
  d = std::clamp(d, 0.0f, 1.0f);
  return static_cast<T>(static_cast<int>(d * static_cast<float>(Depth<T>::kMax) + 0.5f));
}

// One value of ops 1…7 (and the 16-bit Blend); ops 8…19 go through the
// float rule.
template <typename T>
struct Integer;
template <>
struct Integer<std::uint8_t> {
  // The product divided by 255 and rounded, using a shift instead of a division: 128 x 128 gives
  // 64, and 255 x 255 gives 255.
  static int multiply(int s1, int s2) { return (s1 * s2 * 257 + 32639) >> 16; }
  static int add_offset(int offset) { return offset; }
};
template <>
struct Integer<std::uint16_t> {
  static int multiply(int s1, int s2) {
    // 65535 x 65535 does not fit a 32-bit int, hence the wider type.
    return static_cast<int>((static_cast<std::int64_t>(s1) * s2 + 32767) / 65535);
  }
  // Offsets arrive in 8-bit levels; x 257 stretches them so that 255 becomes 65535.
  static int add_offset(int offset) { return offset * 257; }
};

// On entry `out` holds Source 1, and each value is replaced by its result. The caller must have
// checked scale, offset and percent; a scale of 0 would divide by zero here.
template <typename T>
void combine_range(int op, T* out, const T* s2, std::size_t begin, std::size_t end, int scale, int offset,
                   int percent) {
  constexpr int kMax = Depth<T>::kMax;
  switch (op) {
    case 1:
    case 2: {
      const int off = Integer<T>::add_offset(offset);
      for (std::size_t i = begin; i < end; ++i) {
        std::int64_t w = op == 1 ? static_cast<std::int64_t>(out[i]) + s2[i]
                                 : static_cast<std::int64_t>(out[i]) - s2[i];
        // Scale divides, in thousandths, and drops the fraction: 200 + 101 at scale 2000 gives
        // 150.
        if (scale != 1000) w = w * 1000 / scale;
        // Clamping waits until the offset is added, so a negative difference can be lifted back
        // into range: 50 - 151 at scale 2000 is -50, and an offset of 128 makes it 78.
        out[i] = static_cast<T>(std::clamp<std::int64_t>(w + off, 0, kMax));
      }
      return;
    }
    case 3:
      for (std::size_t i = begin; i < end; ++i) out[i] = static_cast<T>(Integer<T>::multiply(out[i], s2[i]));
      return;
    case 4:
      for (std::size_t i = begin; i < end; ++i) out[i] = std::max(out[i], s2[i]);
      return;
    case 5:
      for (std::size_t i = begin; i < end; ++i) out[i] = std::min(out[i], s2[i]);
      return;
    case 6:
      // Widening to int first lets the difference go negative before abs; 10 and 30 give 20.
      for (std::size_t i = begin; i < end; ++i) out[i] = static_cast<T>(std::abs(int{out[i]} - int{s2[i]}));
      return;
    // Multiplies the inverted values and inverts the product: 128 and 128 in 8 bits become 127 x
    // 127, which scales to 63, so the result is 192.
    case 7:
      for (std::size_t i = begin; i < end; ++i)
        out[i] = static_cast<T>(kMax - Integer<T>::multiply(kMax - out[i], kMax - s2[i]));
      return;
    // The percentage is turned into a weight out of 65535, and Source 2 gets exactly what is left:
    // 50 % gives 32768 and 32767.
    case 0: {
      // 16-bit Blend; the 8-bit one goes through its tables.
      const std::int64_t e = (static_cast<std::int64_t>(percent) * 65535 + 50) / 100;
      for (std::size_t i = begin; i < end; ++i) {
        const std::int64_t v = (e * out[i] + 32767) / 65535 + ((65535 - e) * s2[i] + 32767) / 65535;
        out[i] = static_cast<T>(std::min<std::int64_t>(65535, v));
      }
      return;
    }
    default:
      if (op >= 8 && op <= kCalculationsLastOp)
        for (std::size_t i = begin; i < end; ++i) out[i] = float_result<T>(op, out[i], s2[i]);
      return;
  }
}

// Holds both weighted shares of all 256 levels, so that a blended value costs two lookups and a
// sum. At 50 % the weights are 128 and 127 out of 255, and level 200 contributes 100 from either
// table.
struct BlendTables {
  std::array<std::uint8_t, 256> t1{};
  std::array<std::uint8_t, 256> t2{};
  explicit BlendTables(int percent) {
    const int p = (percent * 255 + 50) / 100;
    for (int v = 0; v < 256; ++v) {
      t1[static_cast<std::size_t>(v)] = static_cast<std::uint8_t>((v * p + 127) / 255);
      t2[static_cast<std::size_t>(v)] = static_cast<std::uint8_t>((v * (255 - p) + 127) / 255);
    }
  }
  void run(std::uint8_t* out, const std::uint8_t* s2, std::size_t begin, std::size_t end) const {
    for (std::size_t i = begin; i < end; ++i) out[i] = static_cast<std::uint8_t>(std::min(255, t1[out[i]] + t2[s2[i]]));
  }
};

// Checks percent, scale and offset; the 8-bit Blend runs on its tables.
template <typename T>
bool combine(int op, T* out, const T* s2, std::size_t count, int scale, int offset, int percent,
             std::string* error) {
  // Parameters are checked only for the operations that use them, and before any value changes.
  if (op == 0 && (percent < 1 || percent > 99)) return fail(error, "Calculate: Blend percent must be from 1 to 99.");
  if ((op == 1 || op == 2) && (scale < 1000 || scale > 2000 || offset < -255 || offset > 255))
    return fail(error, "Calculate: Scale must be 1000…2000 and Offset −255…255.");
  // An unknown number counts as success and leaves the run as Source 1.
  if (op < 0 || op > kCalculationsLastOp) return true;
  // The tables accept bytes only, so this branch has to be dropped at compile time for 16-bit
  // values.
  if constexpr (sizeof(T) == 1) {
    if (op == 0) {
      const BlendTables tables(percent);
      for_each_band(count, [&](std::size_t b, std::size_t e) { tables.run(out, s2, b, e); });
      return true;
    }
  }
  for_each_band(count, [&](std::size_t b, std::size_t e) { combine_range<T>(op, out, s2, b, e, scale, offset, percent); });
  return true;
}

template <typename T>
bool binary(int op, const T* s1, const T* s2, std::size_t count, int scale, int offset, int percent,
            std::vector<T>& out, std::string* error) {
  if (s1 == nullptr || s2 == nullptr) return fail(error, "Calculate: a source channel is missing.");
  if (count == 0) return fail(error, "Calculate: the channels are empty.");
  // `out` must not be the vector that s1 or s2 points into: assign may not copy from its own
  // elements, and Source 2 would be overwritten before it is read.
  out.assign(s1, s1 + count);
  if (!combine(op, out.data(), s2, count, scale, offset, percent, error)) {
    out.clear();
    return false;
  }
  return true;
}

template <typename T>
bool composite(const T* s1, const T* mask, const T* s2, std::size_t count, std::vector<T>& out, std::string* error) {
  if (s1 == nullptr || mask == nullptr || s2 == nullptr) return fail(error, "Calculate: a Composite source is missing.");
  if (count == 0) return fail(error, "Calculate: the channels are empty.");
  out.resize(count);
  T* o = out.data();
  for_each_band(count, [&](std::size_t b, std::size_t e) {
    for (std::size_t i = b; i < e; ++i) {
      if constexpr (sizeof(T) == 1) {
        const int m = mask[i];
        // The two weights add up to 255, so the sum stays within the range of the 8-bit multiply
        // and can use the same shift. With 200 over 100 and a mask of 128 the result is 150; a
        // mask of 255 returns Source 1 exactly.
        o[i] = static_cast<T>(((s1[i] * m + (255 - m) * s2[i]) * 257 + 32639) >> 16);
      } else {
        // Making the mask 64-bit widens both products, which would overflow an int at full scale.
        const std::int64_t m = mask[i];
        o[i] = static_cast<T>((s1[i] * m + (65535 - m) * s2[i] + 32767) / 65535);
      }
    }
  });
  return true;
}

template <typename T>
bool duplicate(const T* s, std::size_t count, bool invert, std::vector<T>& out, std::string* error) {
  if (s == nullptr) return fail(error, "Calculate: the Duplicate source is missing.");
  if (count == 0) return fail(error, "Calculate: the channel is empty.");
  out.assign(s, s + count);
  if (invert) {
    T* o = out.data();
    for_each_band(count, [&](std::size_t b, std::size_t e) {
      // Inverts the copy in `out`, so the caller's source keeps its values.
      for (std::size_t i = b; i < e; ++i) o[i] = static_cast<T>(Depth<T>::kMax - o[i]);
    });
  }
  return true;
}

template <typename T>
bool constant(std::size_t count, int level, std::vector<T>& out, std::string* error) {
  if (count == 0) return fail(error, "Calculate: the destination is empty.");
  // The level is given in 8 bits at either depth: 128 becomes 32896 in 16 bits.
  const int v = std::clamp(level, 0, 255) * (sizeof(T) == 1 ? 1 : 257);
  out.assign(count, static_cast<T>(v));
  return true;
}

// Prepares the full result in r first and writes the target only in the last loop, after
// everything that can be refused has been checked.
template <typename T>
bool apply(int op, const T* source, bool invert, T* target, std::size_t count, int scale, int offset, int percent,
           int opacity, const std::uint8_t* mask, std::string* error) {
  if (target == nullptr) return fail(error, "Apply Image: the target plane is missing.");
  if (source == nullptr) return fail(error, "Apply Image: the source channel is missing.");
  if (count == 0) return fail(error, "Apply Image: the target is empty.");
  if (opacity < 1 || opacity > 100) return fail(error, "Apply Image: Opacity must be from 1 to 100 %.");
  // Stricter than combine, which lets unknown numbers pass; -1 is the one value accepted below 0.
  if (op < -1 || op > kCalculationsLastOp) return fail(error, "Apply Image: unknown blending operation.");
  std::vector<T> blended;
  // A plain op of -1 needs no scratch copy and reads the caller's source directly.
  if (invert || op >= 0) {
    blended.assign(source, source + count);
    if (invert)
      for (T& v : blended) v = static_cast<T>(Depth<T>::kMax - v);
  }
  const T* r = op < 0 && !invert ? source : blended.data();
  if (op >= 0) {
    // The target is Source 1: swap so that the blended run holds the result.
    std::vector<T> inverted_source = std::move(blended);
    // combine overwrites its first run, so it gets a copy of the target. The other run is an
    // unchanged copy of the source when `invert` is false.
    blended.assign(target, target + count);
    if (!combine(op, blended.data(), inverted_source.data(), count, scale, offset, percent, error)) return false;
    r = blended.data();
  }
  for_each_band(count, [&](std::size_t b, std::size_t e) {
    for (std::size_t i = b; i < e; ++i) {
      // f is the share of the result out of 255. Full coverage at 50 % gives 128, so target 100
      // and result 200 mix to 150. With f = 0 the target value stays as it is.
      std::int64_t f = mask != nullptr ? mask[i] : 255;
      if (opacity <= 99) f = (opacity * f + 50) / 100;
      target[i] = static_cast<T>(((255 - f) * target[i] + f * r[i] + 127) / 255);
    }
  });
  return true;
}

}  // namespace

// Results are not clamped, so direct callers must expect values outside 0…1, as from Linear Burn
// and Linear Light.
bool calculations_float_op(int op, float& d, float a, float b) {
  switch (op) {
    // The branch depends on a, the first source; op 10 has the same two formulas but lets b
    // choose.
    case 8: d = a <= 0.5f ? 2.0f * a * b : 1.0f - 2.0f * (1.0f - a) * (1.0f - b); return true;
    case 9:
      if (b <= 0.5f) {
        d = a - a * (1.0f - 2.0f * b) * (1.0f - a);
      } else {
        // The two curves meet at a = 0.25, where both give 0.5, so there is no jump between them.
        const float dd = a <= 0.25f ? ((16.0f * a - 12.0f) * a + 4.0f) * a : std::sqrt(a);
        d = a + (2.0f * b - 1.0f) * (dd - a);
      }
      return true;
    case 10: d = b <= 0.5f ? 2.0f * a * b : 1.0f - 2.0f * (1.0f - a) * (1.0f - b); return true;
    case 11: d = color_dodge(a, b); return true;
    case 12: d = color_burn(a, b); return true;
    case 13: d = a + b - 1.0f; return true;
    case 14: d = a + 2.0f * b - 1.0f; return true;
    // Each half of b is stretched to the full range: 0.25 burns with 0.5, and 0.75 dodges with
    // 0.5.
    case 15: d = b <= 0.5f ? color_burn(a, 2.0f * b) : color_dodge(a, 2.0f * b - 1.0f); return true;
    case 16: d = b > 0.5f ? std::max(a, 2.0f * b - 1.0f) : std::min(a, 2.0f * b); return true;
    case 17: d = a + b >= 1.0f ? 1.0f : 0.0f; return true;
    case 18: d = a + b - 2.0f * a * b; return true;
    case 19:
      // Division by zero is settled by a: 0 over 0 gives 0, anything brighter gives 1.
      if (b <= 0.0f) d = a <= 0.0f ? 0.0f : 1.0f;
      else d = std::min(a / b, 1.0f);
      return true;
    // d keeps whatever the caller put in it.
    default: return false;
  }
}

// Unlike the checked path, this pulls a percent outside 1…99 to the nearest limit and returns
// silently on a null pointer or an empty run.
void calculations_blend(std::uint8_t* s1_and_out, const std::uint8_t* s2, std::size_t count, int percent) {
  if (s1_and_out == nullptr || s2 == nullptr || count == 0) return;
  const BlendTables tables(std::clamp(percent, 1, 99));
  for_each_band(count, [&](std::size_t b, std::size_t e) { tables.run(s1_and_out, s2, b, e); });
}

// The element type selects the template instance, so 8-bit and 16-bit calls share the same checks
// and messages.
bool calculations_binary(int op, const std::uint8_t* s1, const std::uint8_t* s2, std::size_t count, int scale,
                         int offset, int percent, std::vector<std::uint8_t>& out, std::string* error) {
  return binary(op, s1, s2, count, scale, offset, percent, out, error);
}
bool calculations_binary16(int op, const std::uint16_t* s1, const std::uint16_t* s2, std::size_t count, int scale,
                           int offset, int percent, std::vector<std::uint16_t>& out, std::string* error) {
  return binary(op, s1, s2, count, scale, offset, percent, out, error);
}
bool calculations_composite(const std::uint8_t* s1, const std::uint8_t* mask, const std::uint8_t* s2,
                            std::size_t count, std::vector<std::uint8_t>& out, std::string* error) {
  return composite(s1, mask, s2, count, out, error);
}
bool calculations_composite16(const std::uint16_t* s1, const std::uint16_t* mask, const std::uint16_t* s2,
                              std::size_t count, std::vector<std::uint16_t>& out, std::string* error) {
  return composite(s1, mask, s2, count, out, error);
}
bool calculations_duplicate(const std::uint8_t* s, std::size_t count, bool invert, std::vector<std::uint8_t>& out,
                            std::string* error) {
  return duplicate(s, count, invert, out, error);
}
bool calculations_duplicate16(const std::uint16_t* s, std::size_t count, bool invert,
                              std::vector<std::uint16_t>& out, std::string* error) {
  return duplicate(s, count, invert, out, error);
}
bool calculations_constant(std::size_t count, int level, std::vector<std::uint8_t>& out, std::string* error) {
  return constant(count, level, out, error);
}
bool calculations_constant16(std::size_t count, int level, std::vector<std::uint16_t>& out, std::string* error) {
  return constant(count, level, out, error);
}
bool apply_image_planes(int op, const std::uint8_t* source, bool invert, std::uint8_t* target, std::size_t count,
                        int scale, int offset, int percent, int opacity, const std::uint8_t* mask,
                        std::string* error) {
  return apply(op, source, invert, target, count, scale, offset, percent, opacity, mask, error);
}
bool apply_image_planes16(int op, const std::uint16_t* source, bool invert, std::uint16_t* target,
                          std::size_t count, int scale, int offset, int percent, int opacity,
                          const std::uint8_t* mask, std::string* error) {
  return apply(op, source, invert, target, count, scale, offset, percent, opacity, mask, error);
}

}  // namespace photodoc
