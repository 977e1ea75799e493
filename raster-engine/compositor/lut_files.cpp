// Readers of .cube and .3dl lookup-table files.

#include <charconv>
#include <cmath>
#include <cstring>

#include "platform/numbers.h"
#include "raster-engine/compositor/lut3d.h"
#include "raster-engine/compositor/set_error.h"

namespace photodoc {

// Gate that consumers run before indexing the table; it reads sizes and bounds, not the output
// values, so a table holding NaN or infinite outputs still passes.
bool lut_is_usable(const Lut3D& lut) {
  if (lut.size < kLutMinSize || lut.size > kLutMaxSize) return false;
  const std::size_t n = lut.size;
  // The size limit above keeps this product small: the largest table has 128³·3 = 6,291,456
  // floats.
  if (lut.data.size() != n * n * n * 3) return false;
  for (int c = 0; c < 3; ++c) {
    // The negated comparison matters: a NaN bound compares false and is rejected together with an
    // empty or reversed range.
    if (!(lut.domain_max[c] > lut.domain_min[c])) return false;
  }
  return true;
}

namespace {

// The white space of the C locale, spelled out so that parsing does not depend on the process
// locale.
bool is_number_space(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

bool is_ascii_letter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// One number in the C library's strtod syntax of the C locale: decimal,
// hexadecimal ("0x1.8p3"), "inf"/"infinity" and "nan"/"nan(...)", each with an
// optional sign. Returns the end of the number or nullptr.
const char* read_number(const char* p, const char* last, double* out) {
  // The sign and the "0x" are consumed by hand because std::from_chars accepts neither a leading
  // '+' nor a hex prefix. For "-0x1.8p3" the minus is remembered, "1.8p3" reads as 1.5·8 = 12, and
  // the result is -12.
  const char* q = p;
  bool negative = false;
  if (q != last && (*q == '+' || *q == '-')) {
    negative = *q == '-';
    ++q;
  }
  if (q == last) return nullptr;
  double value = 0;
  const char* end = nullptr;
  if (last - q >= 2 && q[0] == '0' && (q[1] == 'x' || q[1] == 'X')) {
    auto [e, ec] = std::from_chars(q + 2, last, value, std::chars_format::hex);
    if (ec == std::errc::result_out_of_range) {
      value = HUGE_VAL;
    } else if (ec != std::errc()) {
      // "0x" without hex digits reads as the number 0 followed by an 'x'.
      value = 0;
      // Ending just before the 'x' makes read_numbers refuse the token, since what follows the
      // number is not white space.
      e = q + 1;
    }
    end = e;
  } else if (*q == 'i' || *q == 'I' || *q == 'n' || *q == 'N') {
    auto [e, ec] = std::from_chars(q, last, value, std::chars_format::general);
    if (ec != std::errc()) return nullptr;
    end = e;
  } else {
    end = platform::parse_double_prefix(q, last, &value);
    if (!end) return nullptr;
  }
  *out = negative ? -value : value;
  return end;
}

// Reads every number of [p, last). False when a token is not a number or the
// text holds no number at all.
bool read_numbers(const char* p, const char* last, std::vector<double>* out) {
  // Cleared first because the parsers pass the same vector for line after line.
  out->clear();
  for (;;) {
    while (p != last && is_number_space(*p)) ++p;
    if (p == last) break;
    double v = 0;
    const char* end = read_number(p, last, &v);
    // A number must run up to white space or the end of the text, so "1.5abc" fails instead of
    // reading as 1.5.
    if (!end || (end != last && !is_number_space(*end))) return false;
    out->push_back(v);
    p = end;
  }
  return !out->empty();
}

// Calls `line(first, last)` for every trimmed line that is neither empty nor a
// '#' comment, until it returns false. Returns false when stopped.
template <typename Fn>
bool for_each_line(const char* bytes, std::size_t length, Fn&& line) {
  const char* p = bytes;
  const char* end = bytes + length;
  while (p < end) {
    const char* stop = p;
    while (stop < end && *stop != '\r' && *stop != '\n') ++stop;
    const char* a = p;
    const char* b = stop;
    while (a < b && (*a == ' ' || *a == '\t')) ++a;
    while (b > a && (b[-1] == ' ' || b[-1] == '\t')) --b;
    // The test comes after trimming, so an indented '#' line is a comment too. It also guarantees
    // the callback at least one character, which lets the parsers read *a unchecked.
    if (a < b && *a != '#') {
      if (!line(a, b)) return false;
    }
    // A whole run of CR and LF is swallowed at once, so CRLF, LF and CR endings behave alike.
    p = stop;
    while (p < end && (*p == '\r' || *p == '\n')) ++p;
  }
  return true;
}

// The length is compared first so that memcmp stays inside the line.
bool has_prefix(const char* a, const char* b, const char* prefix) {
  const std::size_t n = std::strlen(prefix);
  return static_cast<std::size_t>(b - a) >= n && std::memcmp(a, prefix, n) == 0;
}

}  // namespace

// Walks the lines once, appending triples straight to the table because .cube data already has red
// varying fastest. The callback reports trouble by setting `failure` and returning false, which is
// why the result of for_each_line is not looked at.
bool parse_cube_lut(const char* bytes, std::size_t length, Lut3D* lut, std::string* error) {
  if (!bytes) {
    set_error(error, "The LUT file is empty.");
    return false;
  }
  // Restores the 0…1 domain, which stays in force when the file has no domain line.
  lut->reset();
  std::size_t expected = 0;  // triples, N³
  bool have_size = false;
  const char* failure = nullptr;
  std::vector<double> nums;

  for_each_line(bytes, length, [&](const char* a, const char* b) {
    // The first character separates keyword lines from data lines.
    if (is_ascii_letter(*a) || *a == '_') {
      const char* k = a;
      while (k < b && !is_number_space(*k)) ++k;
      const std::string_view key(a, static_cast<std::size_t>(k - a));
      const char* arg = k;
      while (arg < b && is_number_space(*arg)) ++arg;
      if (key == "TITLE") {
        std::string_view t(arg, static_cast<std::size_t>(b - arg));
        // Quotes are removed only as a pair; the length test keeps a title that is a single quote
        // character from being cut.
        if (t.size() >= 2 && t.front() == '"' && t.back() == '"') t = t.substr(1, t.size() - 2);
        lut->title.assign(t);
      } else if (key == "LUT_3D_SIZE") {
        if (!read_numbers(arg, b, &nums) || nums.size() != 1) {
          failure = "Invalid LUT_3D_SIZE line in the .cube file.";
          return false;
        }
        // The range is tested on the double, before the cast, because converting an out-of-range
        // value to an integer is undefined. A fraction is dropped, so 33.9 gives 33, and NaN fails
        // the negated test.
        const double t = std::trunc(nums[0]);
        if (!(t >= kLutMinSize && t <= kLutMaxSize)) {
          failure = "LUT_3D_SIZE out of range (2…128 lattice points are supported).";
          return false;
        }
        lut->size = static_cast<std::uint32_t>(t);
        expected = static_cast<std::size_t>(lut->size) * lut->size * lut->size;
        have_size = true;
        lut->data.reserve(expected * 3);
      } else if (key == "LUT_1D_SIZE") {
        failure = "This .cube file holds a 1D LUT; Color Lookup needs a 3D LUT (LUT_3D_SIZE).";
        return false;
      } else if (key == "DOMAIN_MIN" || key == "DOMAIN_MAX") {
        if (!read_numbers(arg, b, &nums) || nums.size() != 3) {
          failure = "Invalid DOMAIN line in the .cube file.";
          return false;
        }
        float* dst = key == "DOMAIN_MIN" ? lut->domain_min : lut->domain_max;
        for (int c = 0; c < 3; ++c) dst[c] = static_cast<float>(nums[c]);
      } else if (key == "LUT_3D_INPUT_RANGE" || key == "LUT_1D_INPUT_RANGE") {
        if (!read_numbers(arg, b, &nums) || nums.size() != 2) {
          failure = "Invalid LUT_3D_INPUT_RANGE line in the .cube file.";
          return false;
        }
        // One pair of numbers serves all three axes. It writes the same fields as the DOMAIN
        // lines, so whichever line comes later wins.
        for (int c = 0; c < 3; ++c) {
          lut->domain_min[c] = static_cast<float>(nums[0]);
          lut->domain_max[c] = static_cast<float>(nums[1]);
        }
      }
      // Unknown keywords end up here and are ignored.
      return true;
    }
    if (!read_numbers(a, b, &nums) || nums.size() != 3) {
      failure = "Malformed data line in the .cube file (expected three numbers).";
      return false;
    }
    if (!have_size) {
      failure = "The .cube file has data before its LUT_3D_SIZE line.";
      return false;
    }
    // Stops at the first surplus triple, so a long file cannot grow the table past its declared
    // size; for size 33 that is after 35,937 triples.
    if (lut->data.size() / 3 >= expected) {
      failure = "The .cube file has more data lines than LUT_3D_SIZE³.";
      return false;
    }
    for (int c = 0; c < 3; ++c) lut->data.push_back(static_cast<float>(nums[c]));
    return true;
  });

  if (!failure) {
    const std::size_t triples = lut->data.size() / 3;
    if (!have_size) {
      failure = "The .cube file has no LUT_3D_SIZE line.";
    } else if (triples < expected) {
      failure = "The .cube file ends before all LUT_3D_SIZE³ entries.";
    } else if (triples > expected) {
      // Only a later, smaller LUT_3D_SIZE line gets here.
      failure = "The .cube file has more data lines than LUT_3D_SIZE³.";
    } else if (!lut_is_usable(*lut)) {
      // Size and count are already known to be right here, so the domain is the one thing left
      // that lut_is_usable can reject.
      failure = "The .cube file's domain is empty (DOMAIN_MAX must exceed DOMAIN_MIN).";
    }
  }
  if (failure) {
    set_error(error, failure);
    return false;
  }
  return true;
}

// Collects the numbers in file order first, because both the scale and the lattice order can be
// settled only once the whole file is read. Until then `lut` stays in its reset state, so a
// failure leaves it empty.
bool parse_3dl_lut(const char* bytes, std::size_t length, Lut3D* lut, std::string* error) {
  if (!bytes) {
    set_error(error, "The LUT file is empty.");
    return false;
  }
  lut->reset();
  std::size_t n = 0;
  std::vector<double> values;  // file order: blue fastest, red slowest
  const char* failure = nullptr;
  std::vector<double> nums;

  for_each_line(bytes, length, [&](const char* a, const char* b) {
    // "3DMESH" needs its own test because it starts with a digit.
    if (is_ascii_letter(*a) || has_prefix(a, b, "3DMESH")) return true;
    // Lines that are not purely numbers are skipped here, whereas the .cube reader fails on them.
    if (!read_numbers(a, b, &nums)) return true;
    // The first numeric line is the input mesh. Its count becomes N, so 17 numbers call for 17³ =
    // 4,913 data lines. The mesh values are checked for order and then dropped.
    if (n == 0) {
      if (nums.size() < kLutMinSize || nums.size() > kLutMaxSize) {
        failure = "Invalid input-mesh line in the .3dl file.";
        return false;
      }
      for (std::size_t i = 1; i < nums.size(); ++i) {
        // Equal neighbours and NaN fail this test as well as descending ones.
        if (!(nums[i] > nums[i - 1])) {
          failure = "The .3dl input mesh is not ascending.";
          return false;
        }
      }
      n = nums.size();
      values.reserve(n * n * n * 3);
      return true;
    }
    if (nums.size() != 3) {
      failure = "Malformed data line in the .3dl file (expected three numbers).";
      return false;
    }
    values.insert(values.end(), nums.begin(), nums.end());
    return true;
  });

  if (!failure) {
    if (n == 0) {
      failure = "The .3dl file has no input-mesh line.";
    } else if (values.size() != n * n * n * 3) {
      failure = "The .3dl file does not hold mesh³ entries.";
    }
  }
  if (failure) {
    set_error(error, failure);
    return false;
  }

  // The scale of the outputs is inferred from the largest one: the smallest listed maximum that
  // holds it becomes the divisor. A largest value of 4000 passes over 255 and 1023 and selects
  // 4095, so it is stored as about 0.977. Anything above 16383 is divided by 65535.
  double largest = 0;
  for (double v : values) {
    if (v > largest) largest = v;
  }
  double divisor = 65535;
  for (double d : {255.0, 1023.0, 4095.0, 16383.0}) {
    if (largest <= d) {
      divisor = d;
      break;
    }
  }
  // Must be set before the loops, since index() computes with it.
  lut->size = static_cast<std::uint32_t>(n);
  lut->data.assign(values.size(), 0.0f);
  // Reorders from blue fastest to red fastest. With N = 2 the second triple of the file is point
  // (0, 0, 1), which goes to element ((1·2 + 0)·2 + 0)·3 = 12.
  std::size_t file_index = 0;
  for (std::uint32_t r = 0; r < n; ++r) {
    for (std::uint32_t g = 0; g < n; ++g) {
      for (std::uint32_t b = 0; b < n; ++b, file_index += 3) {
        const std::size_t at = lut->index(r, g, b);
        for (int c = 0; c < 3; ++c) {
          lut->data[at + c] = static_cast<float>(values[file_index + c] / divisor);
        }
      }
    }
  }
  // No usability check is needed: N and the count were verified above and the domain is still the
  // default 0…1.
  return true;
}

bool parse_lut_file(const char* bytes, std::size_t length, std::string_view extension, Lut3D* lut,
                    std::string* error) {
  if (extension == "3dl") return parse_3dl_lut(bytes, length, lut, error);
  return parse_cube_lut(bytes, length, lut, error);
}

}  // namespace photodoc
