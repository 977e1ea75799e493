#include "Brenlow/models/dialogs/WexoWholeNumber.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>

namespace brenlow {
namespace {

TEST(WholeNumber, reads_ascii_digits_with_one_sign_and_trimmed_spaces) {
  const struct Case {
    const char* text;
    std::optional<std::int64_t> value;
  } cases[] = {
      {"42", 42},
      {"+7", 7},
      {"-255", -255},
      {"007", 7},
      {"\t 12 \t", 12},
      {"\u00A012\u3000", 12},           // no-break and ideographic spaces
      {"\u2009-3\u202F", -3},           // thin and narrow no-break spaces
      {"9223372036854775807", INT64_MAX},
      {"-9223372036854775808", INT64_MIN},
      {"9223372036854775808", std::nullopt},  // 2^63
      {"-9223372036854775809", std::nullopt},
      {"", std::nullopt},
      {" \t ", std::nullopt},
      {"+", std::nullopt},
      {"+-1", std::nullopt},
      {"1 000", std::nullopt},
      {"1,000", std::nullopt},
      {"1.5", std::nullopt},
      {"1e3", std::nullopt},
      {"\n5", std::nullopt},            // line breaks are not trimmed
      {"5\n", std::nullopt},
      {"\uFF15", std::nullopt},         // fullwidth digit five
      {"\u22125", std::nullopt},        // minus sign, not the ASCII hyphen
      {"\u200B5", std::nullopt},        // zero-width space is no separator
  };
  for (const Case& c : cases) EXPECT_EQ(readWholeNumber(c.text), c.value) << '"' << c.text << '"';
}

}  // namespace
}  // namespace brenlow
