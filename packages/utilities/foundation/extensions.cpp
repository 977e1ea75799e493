/*
 * Trims, cuts, counts, encodes and hashes text held as bytes, and adds small helpers for
 * encodings, folders and colours. Work on user-perceived characters builds a GraphemeBreaks object
 * per call, which wraps an ICU iterator and answers in byte offsets; the callers turn these into
 * substrings or a count, each with a fallback for when ICU gives no answer. The two digests share
 * digestHex, and trimmed copies what trimmed_view finds.
 */
#include "packages/utilities/foundation/extensions.h"

#include <openssl/evp.h>
#include <unicode/ubrk.h>
#include <unicode/ucsdet.h>
#include <unicode/utext.h>

#include <random>
#include <system_error>

#include "platform/base64.h"
#include "platform/utf8.h"

namespace utilities {

namespace {

bool is_space_or_break(char32_t c) {
  return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
         (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000;
}

}  // namespace

std::string ascii_lowercased(std::string_view text) {
  std::string out(text);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}

std::string trimmed(std::string_view text) { return std::string(trimmed_view(text)); }

// Walks the text once, noting the start of the first visible code point and the end of the latest
// one. For " a b " begin becomes 1 and end moves from 2 to 4, which gives "a b" with its inner
// space; all-blank text gives an empty view.
std::string_view trimmed_view(std::string_view text) {
  std::size_t begin = 0;
  std::size_t end = 0;
  std::size_t pos = 0;
  bool seen = false;
  while (pos < text.size()) {
    std::size_t at = pos;
    char32_t c;
    if (!platform::next_code_point(text, &pos, &c)) {
      // A malformed byte is not white space.
      c = 0xFFFD;
      // Resuming one byte on guarantees progress whatever the failed call left in pos.
      pos = at + 1;
    }
    if (!is_space_or_break(c)) {
      if (!seen) begin = at;
      seen = true;
      end = pos;
    }
  }
  return seen ? text.substr(begin, end - begin) : std::string_view();
}

namespace {

// Grapheme cluster boundaries of UTF-8 text, in byte offsets.
class GraphemeBreaks {
 public:
  explicit GraphemeBreaks(std::string_view text) : end_(text.size()) {
    // The text is not copied, so it must outlive this object. ICU calls do nothing once status_
    // holds a failure, so one check after both opens is enough.
    ut_ = utext_openUTF8(nullptr, text.data(), static_cast<int64_t>(text.size()), &status_);
    bi_ = ubrk_open(UBRK_CHARACTER, "", nullptr, 0, &status_);
    if (U_SUCCESS(status_)) ubrk_setUText(bi_, ut_, &status_);
  }
  ~GraphemeBreaks() {
    ubrk_close(bi_);
    utext_close(ut_);
  }
  // Each object closes its two ICU handles, so a copy would close them twice.
  GraphemeBreaks(const GraphemeBreaks&) = delete;
  GraphemeBreaks& operator=(const GraphemeBreaks&) = delete;

  // Every boundary from the start to the end; empty when ICU fails.
  std::vector<std::size_t> all() {
    std::vector<std::size_t> boundaries;
    if (U_FAILURE(status_)) return boundaries;
    for (std::int32_t b = ubrk_first(bi_); b != UBRK_DONE; b = ubrk_next(bi_)) boundaries.push_back(static_cast<std::size_t>(b));
    return boundaries;
  }

  // The clusters from the start to the end; none when ICU fails or its
  // last boundary is not the end.
  std::optional<std::size_t> count() {
    if (U_FAILURE(status_)) return std::nullopt;
    std::size_t clusters = 0;
    std::int32_t last = ubrk_first(bi_);
    if (last == UBRK_DONE) return std::nullopt;
    for (std::int32_t b = ubrk_next(bi_); b != UBRK_DONE; b = ubrk_next(bi_)) {
      ++clusters;
      last = b;
    }
    // Empty text has no cluster and also ends here; user_character_count then falls back to the
    // byte length, which is 0.
    if (clusters == 0 || static_cast<std::size_t>(last) != end_) return std::nullopt;
    return clusters;
  }

  // The boundary `count` clusters from the start (forward) or the end; none
  // when the text is shorter or ICU fails.
  std::optional<std::size_t> after(std::size_t count, bool forward) {
    if (U_FAILURE(status_)) return std::nullopt;
    std::int32_t boundary = forward ? ubrk_first(bi_) : ubrk_last(bi_);
    // A count of 0 leaves the first or last boundary itself, and running off either end stops the
    // loop with UBRK_DONE.
    for (std::size_t n = 0; n < count && boundary != UBRK_DONE; ++n)
      boundary = forward ? ubrk_next(bi_) : ubrk_previous(bi_);
    if (boundary == UBRK_DONE) return std::nullopt;
    return static_cast<std::size_t>(boundary);
  }

 private:
  std::size_t end_ = 0;
  UErrorCode status_ = U_ZERO_ERROR;
  UText* ut_ = nullptr;
  UBreakIterator* bi_ = nullptr;
};

}  // namespace

std::string first_characters(std::string_view text, std::size_t count) {
  // A cluster takes at least one byte.
  if (text.size() <= count) return std::string(text);
  // With "e", a two-byte combining accent and "x", 4 bytes in all, a count of 1 cuts at 3, so the
  // accent stays with its letter. No boundary means the whole text.
  std::size_t cut = GraphemeBreaks(text).after(count, true).value_or(text.size());
  return std::string(text.substr(0, cut));
}

std::string last_characters(std::string_view text, std::size_t count) {
  if (text.size() <= count) return std::string(text);
  // Counts back from the end: for "abc" and 2 the boundary goes 3, 2, 1, and the text from byte 1
  // is "bc".
  std::size_t cut = GraphemeBreaks(text).after(count, false).value_or(0);
  return std::string(text.substr(cut));
}

std::vector<std::string> user_characters(std::string_view text) {
  std::vector<std::string> characters;
  std::vector<std::size_t> boundaries = GraphemeBreaks(text).all();
  if (boundaries.size() < 2 || boundaries.back() != text.size()) {
    // Without ICU's answer every byte stands alone, so nothing is lost.
    for (char c : text) characters.emplace_back(1, c);
    return characters;
  }
  for (std::size_t i = 1; i < boundaries.size(); ++i)
    characters.emplace_back(text.substr(boundaries[i - 1], boundaries[i] - boundaries[i - 1]));
  return characters;
}

std::size_t user_character_count(std::string_view text) {
  // Without ICU's answer every byte counts, as user_characters splits it.
  return GraphemeBreaks(text).count().value_or(text.size());
}

std::string percent_encoded(std::string_view text, std::string_view keep) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  // Unsigned, because a byte such as 0xC3 held in a signed char would be negative and c >> 4 would
  // index before kHex.
  for (unsigned char c : text) {
    // NUL is escaped even when keep contains it. A space becomes %20: 0x20 >> 4 is 2 and 0x20 & 15
    // is 0.
    bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
                 c == '.' || c == '_' || c == '~' || (c != 0 && keep.find(static_cast<char>(c)) != std::string_view::npos);
    if (plain) {
      out += static_cast<char>(c);
    } else {
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 15];
    }
  }
  return out;
}

namespace {

std::string digestHex(std::string_view text, const EVP_MD* kind) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  // EVP_Digest sets length, 16 bytes for MD5 and 32 for SHA-256; a failed digest gives an empty
  // string.
  if (EVP_Digest(text.data(), text.size(), digest, &length, kind, nullptr) != 1) return {};
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out;
  for (unsigned int i = 0; i < length; ++i) {
    out += kHex[digest[i] >> 4];
    out += kHex[digest[i] & 15];
  }
  return out;
}

}  // namespace

std::string md5Hex(std::string_view text) { return digestHex(text, EVP_md5()); }

std::string sha256Hex(std::string_view text) { return digestHex(text, EVP_sha256()); }

std::string base64Encoded(std::string_view text) { return platform::base64_encode(text); }

std::optional<std::string> base64Decoded(std::string_view text) {
  std::string bytes;
  if (!platform::base64_decode_strict(text, &bytes) || !platform::is_valid_utf8(bytes)) return std::nullopt;
  return bytes;
}

std::optional<std::string> detectedEncoding(std::string_view bytes) {
  // ICU takes the length as int32_t, so larger input is refused rather than narrowed.
  if (bytes.empty() || bytes.size() > std::size_t(INT32_MAX)) return std::nullopt;
  UErrorCode status = U_ZERO_ERROR;
  UCharsetDetector* detector = ucsdet_open(&status);
  std::optional<std::string> name;
  if (U_SUCCESS(status)) ucsdet_setText(detector, bytes.data(), static_cast<int32_t>(bytes.size()), &status);
  const UCharsetMatch* match = U_SUCCESS(status) ? ucsdet_detect(detector, &status) : nullptr;
  if (match && U_SUCCESS(status)) {
    const char* found = ucsdet_getName(match, &status);
    // Copied into the string now, since the match belongs to the detector closed below.
    if (found && U_SUCCESS(status)) name = found;
  }
  ucsdet_close(detector);
  return name;
}

std::string localized(std::string_view key) { return std::string(key); }

bool isDirectory(const std::filesystem::path& location) {
  std::error_code ec;
  return std::filesystem::is_directory(location, ec);
}

QiroColor randomColor() {
  thread_local std::mt19937_64 engine{std::random_device{}()};
  // Closed interval [0, 1].
  std::uniform_int_distribution<std::uint32_t> draw(0, 0xFFFFFF);
  // The draw includes 0xFFFFFF, and dividing by that same number makes 1 reachable.
  auto channel = [&] { return static_cast<double>(draw(engine)) / 0xFFFFFF; };
  QiroColor c;
  c.red = channel();
  c.green = channel();
  c.blue = channel();
  c.alpha = 1;
  return c;
}

}  // namespace utilities
