// Calculations as the channels job offers them: length checks on the
// whole-document buffers, then the engine's channel arithmetic.

#include <algorithm>
#include <cstring>

#include "SkiaBridge/raster-facade/channels_and_masks.h"
#include "platform/set_error.h"
#include "raster-engine/kernels/channel_calculations.h"

namespace skiabridge {
namespace {

using Buffer = ChannelsAndMasks::ChannelBuffer;

// Longer buffers pass, as only the first `count` values are used. `count` must be known to be
// positive beforehand, because the cast would turn a negative one into a huge number.
bool long_enough(const Buffer& b, std::int64_t count, std::size_t bytes) {
  return static_cast<std::uint64_t>(b.size()) >= static_cast<std::uint64_t>(count) * bytes;
}

// A 16-bit view of a buffer, copied so that the values are aligned.
std::vector<std::uint16_t> words(const Buffer& b, std::int64_t count) {
  // The caller must have checked the length for 2 bytes a value, since the copy reads count * 2
  // bytes whatever the buffer holds.
  std::vector<std::uint16_t> out(static_cast<std::size_t>(count));
  std::memcpy(out.data(), b.data(), out.size() * 2);
  return out;
}

// The way back from words(): values keep the host's byte order, two bytes each.
Buffer bytes_of(const std::vector<std::uint16_t>& v) {
  Buffer out(v.size() * 2);
  std::memcpy(out.data(), v.data(), out.size());
  return out;
}

// Sets the sentence and gives the empty result in one go, so that a check can refuse in a single
// return.
std::optional<Buffer> fail(std::string* error, const char* text) {
  platform::refuse(error, text);
  return std::nullopt;
}

// Keeps the low byte only, so 256 becomes 0 and -1 becomes 255. Going through the unsigned type
// keeps the mask well defined for negative codes.
int engine_code(std::int64_t code) { return static_cast<int>(static_cast<std::uint64_t>(code) & 0xFF); }
// Clamps before the cast, so a huge number stays large with its sign instead of wrapping:
// 5,000,000,000 becomes 1,000,000.
int narrow(std::int64_t v) { return static_cast<int>(std::clamp<std::int64_t>(v, -1'000'000, 1'000'000)); }

// Shared by the 8-bit and 16-bit forms, so both depths refuse with the same words.
constexpr const char* kSources = "Calculate: the source channels do not match the document size.";
constexpr const char* kComposite = "Calculate: the Composite channels do not match the document size.";
constexpr const char* kSource = "Calculate: the source channel does not match the document size.";
constexpr const char* kNoSize = "Calculate: the destination has no size.";

}  // namespace

// Combines two sources value by value through the engine. The result is empty on a failed check or
// an engine refusal, with the sentence in `error` from whichever of them refused.
std::optional<Buffer> ChannelsAndMasks::calculateBinaryOp(std::int64_t code, const Buffer& source1,
                                                          const Buffer& source2, std::int64_t count,
                                                          std::int64_t scale, std::int64_t offset,
                                                          std::int64_t percent, std::string* error) {
  // A count of 0 has to be refused by itself, since any buffer, even an empty one, is long enough
  // for it.
  if (count <= 0 || !long_enough(source1, count, 1) || !long_enough(source2, count, 1)) return fail(error, kSources);
  Buffer out;
  if (!photodoc::calculations_binary(engine_code(code), source1.data(), source2.data(),
                                     static_cast<std::size_t>(count), narrow(scale), narrow(offset), narrow(percent),
                                     out, error))
    return std::nullopt;
  return out;
}

// Takes three buffers of the same count: the foreground, the mask and the background.
std::optional<Buffer> ChannelsAndMasks::calculateCompositeFore(const Buffer& fore, const Buffer& mask,
                                                               const Buffer& back, std::int64_t count,
                                                               std::string* error) {
  // One short buffer is enough to refuse the whole operation, as the engine gets bare pointers and
  // a single count for all three.
  if (count <= 0 || !long_enough(fore, count, 1) || !long_enough(mask, count, 1) || !long_enough(back, count, 1))
    return fail(error, kComposite);
  Buffer out;
  if (!photodoc::calculations_composite(fore.data(), mask.data(), back.data(), static_cast<std::size_t>(count), out,
                                        error))
    return std::nullopt;
  return out;
}

// Copies one source, inverted on request; the engine does both, so the source buffer itself is not
// changed.
std::optional<Buffer> ChannelsAndMasks::calculateDuplicateSource(const Buffer& source, std::int64_t count,
                                                                 bool invert, std::string* error) {
  if (count <= 0 || !long_enough(source, count, 1)) return fail(error, kSource);
  Buffer out;
  if (!photodoc::calculations_duplicate(source.data(), static_cast<std::size_t>(count), invert, out, error))
    return std::nullopt;
  return out;
}

// Has no source to measure, so the count alone decides the size of the result.
std::optional<Buffer> ChannelsAndMasks::calculateConstant(std::int64_t count, std::int64_t level,
                                                          std::string* error) {
  if (count < 1) return fail(error, kNoSize);
  Buffer out;
  // The level is only clamped to the wide range of narrow() here; what it means for 8 bits is left
  // to the engine.
  if (!photodoc::calculations_constant(static_cast<std::size_t>(count), narrow(level), out, error))
    return std::nullopt;
  return out;
}

// The 16-bit form of calculateBinaryOp. `count` is still in values, not bytes, so 1000 values need
// buffers of at least 2000 bytes.
std::optional<Buffer> ChannelsAndMasks::calculateBinaryOp16(std::int64_t code, const Buffer& source1,
                                                            const Buffer& source2, std::int64_t count,
                                                            std::int64_t scale, std::int64_t offset,
                                                            std::int64_t percent, std::string* error) {
  if (count <= 0 || !long_enough(source1, count, 2) || !long_enough(source2, count, 2)) return fail(error, kSources);
  // Safe to copy only after the length check above. Each copy holds exactly `count` values, so
  // a.size() serves as the count for both.
  const auto a = words(source1, count), b = words(source2, count);
  std::vector<std::uint16_t> out;
  if (!photodoc::calculations_binary16(engine_code(code), a.data(), b.data(), a.size(), narrow(scale),
                                       narrow(offset), narrow(percent), out, error))
    return std::nullopt;
  return bytes_of(out);
}

// The 16-bit form of calculateCompositeFore, with all three buffers copied into aligned words
// before the engine reads them.
std::optional<Buffer> ChannelsAndMasks::calculateCompositeFore16(const Buffer& fore, const Buffer& mask,
                                                                 const Buffer& back, std::int64_t count,
                                                                 std::string* error) {
  if (count <= 0 || !long_enough(fore, count, 2) || !long_enough(mask, count, 2) || !long_enough(back, count, 2))
    return fail(error, kComposite);
  const auto f = words(fore, count), m = words(mask, count), b = words(back, count);
  std::vector<std::uint16_t> out;
  // The engine writes words, which are turned back into bytes only when it succeeds.
  if (!photodoc::calculations_composite16(f.data(), m.data(), b.data(), f.size(), out, error)) return std::nullopt;
  return bytes_of(out);
}

// The 16-bit form of calculateDuplicateSource. Inverting is done on whole 16-bit values, so the
// flag goes to the engine rather than being applied to the bytes.
std::optional<Buffer> ChannelsAndMasks::calculateDuplicateSource16(const Buffer& source, std::int64_t count,
                                                                   bool invert, std::string* error) {
  if (count <= 0 || !long_enough(source, count, 2)) return fail(error, kSource);
  const auto s = words(source, count);
  std::vector<std::uint16_t> out;
  if (!photodoc::calculations_duplicate16(s.data(), s.size(), invert, out, error)) return std::nullopt;
  return bytes_of(out);
}

// The 16-bit form of calculateConstant: the buffer returned is count * 2 bytes long.
std::optional<Buffer> ChannelsAndMasks::calculateConstant16(std::int64_t count, std::int64_t level,
                                                            std::string* error) {
  if (count < 1) return fail(error, kNoSize);
  std::vector<std::uint16_t> out;
  if (!photodoc::calculations_constant16(static_cast<std::size_t>(count), narrow(level), out, error))
    return std::nullopt;
  return bytes_of(out);
}

}  // namespace skiabridge
