/*
 * Pins down the text that the number formatters produce and the text that the parsers accept. Most
 * tests hold a CommaLocale while they run, so a formatter or parser that consulted the C locale
 * would write or expect a comma. Tables pair a value with its exact text, and several tests parse
 * the text again to show that no precision was lost. Rounding ties, signed zero and the extremes
 * of double have rows of their own.
 */
#include "platform/numbers.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <limits>
#include <string>
#include <utility>

namespace {

// Runs the body under a comma-decimal locale (scripts/install-deps makes
// de_DE.UTF-8); the formatters must not notice.
class CommaLocale {
 public:
  CommaLocale() {
    const char* set = std::setlocale(LC_ALL, "de_DE.UTF-8");
    EXPECT_NE(set, nullptr) << "the de_DE.UTF-8 locale is missing";
    if (set) {
      // Makes sure the locale really uses a comma; otherwise the tests would pass without proving
      // anything.
      EXPECT_STREQ(std::localeconv()->decimal_point, ",");
    }
  }
  // setlocale changes the whole process, so the "C" locale that a program starts with is put back
  // for later tests.
  ~CommaLocale() { std::setlocale(LC_ALL, "C"); }
};

TEST(Numbers, format_is_locale_free_and_round_trips) {
  CommaLocale locale;
  struct Case {
    double value;
    const char* shortest;
  } cases[] = {{0.1, "0.1"}, {1.5, "1.5"}, {-3, "-3"}, {1e21, "1e+21"}, {123456.789, "123456.789"}, {-0.0, "-0"}};
  for (const Case& c : cases) {
    std::string text = platform::format_shortest(c.value);
    EXPECT_EQ(text, c.shortest);
    double back = 0;
    ASSERT_TRUE(platform::parse_double(text, &back)) << text;
    // Exact equality is intended, since the shortest text must read back to the same double. As
    // -0.0 equals 0.0, the sign of zero is checked by the text alone.
    EXPECT_EQ(back, c.value);
  }
  EXPECT_EQ(platform::format_fixed(1.25, 3), "1.250");
  // 2.5 is an exact tie and goes to the even digit, hence "2" and not "3".
  EXPECT_EQ(platform::format_fixed(2.5, 0), "2");
  EXPECT_EQ(platform::format_trimmed(1.2500, 3), "1.25");
  // Rounds to -0.00 first; trimming then removes the decimals and also the sign, so no "-0"
  // appears.
  EXPECT_EQ(platform::format_trimmed(-0.0001, 2), "0");
  // Trimming stops at the decimal point, so the zero that belongs to 10 stays.
  EXPECT_EQ(platform::format_trimmed(10.0, 2), "10");
}

TEST(Numbers, each_shortest_form_picks_its_own_text_and_reads_back) {
  CommaLocale locale;
  struct Case {
    double value;
    const char* any;
    const char* fixed;
    const char* general;
  } cases[] = {
      {0.1, "0.1", "0.1", "0.1"},
      {10, "10", "10", "1e+01"},
      {1.0 / 3, "0.3333333333333333", "0.3333333333333333", "0.3333333333333333"},
      {123456.789, "123456.789", "123456.789", "123456.789"},
      {1e21, "1e+21", "1000000000000000000000", "1e+21"},
      {2.5e-7, "2.5e-07", "0.00000025", "2.5e-07"},
      {-0.000125, "-0.000125", "-0.000125", "-0.000125"},
      {1234567, "1234567", "1234567", "1234567"},
      {-0.0, "-0", "-0", "-0"},
  };
  // Any takes the shorter notation, with ties going to plain: -0.000125 is as long as -1.25e-04.
  // General follows the printf %g rule with the fewest digits that read back. For 10 that is one
  // digit, and exponent 1 is not below 1, so it becomes 1e+01; 1234567 needs seven digits and has
  // exponent 6, so it stays plain.
  for (const Case& c : cases) {
    EXPECT_EQ(platform::format_shortest(c.value, platform::ShortestForm::Any), c.any) << c.value;
    EXPECT_EQ(platform::format_shortest(c.value, platform::ShortestForm::Fixed), c.fixed) << c.value;
    EXPECT_EQ(platform::format_shortest(c.value, platform::ShortestForm::General), c.general) << c.value;
  }
  for (platform::ShortestForm form :
       {platform::ShortestForm::Any, platform::ShortestForm::Fixed, platform::ShortestForm::General}) {
    EXPECT_EQ(platform::format_shortest(std::numeric_limits<double>::quiet_NaN(), form), "nan");
    EXPECT_EQ(platform::format_shortest(-std::numeric_limits<double>::infinity(), form), "-inf");
  }
}

// Attribute numbers are read by CSS parsers, which take no exponent: the
// fixed form stays plain below 1e-6, from 1e16 up and where it needs more
// than 17 decimals, and still reads back to the same double.
TEST(Numbers, fixed_form_is_plain_at_every_magnitude_and_reads_back) {
  CommaLocale locale;
  const std::pair<double, const char*> cases[] = {
      {9.99e-7, "0.000000999"},
      {-1e-10, "-0.0000000001"},
      {1.2345678901234568e-5, "0.000012345678901234568"},
      {1e16, "10000000000000000"},
      {-3.5e17, "-350000000000000000"},
      {123.5e-20, "0.000000000000000001235"},
      {1e15, "1000000000000000"},
      {0.1, "0.1"},
      {0.0, "0"},
  };
  for (const auto& [value, text] : cases) {
    EXPECT_EQ(platform::format_shortest(value, platform::ShortestForm::Fixed), text) << value;
  }
  // These are the largest double, the smallest subnormal and the smallest normal, followed by a
  // tiny quotient and a large ordinary value. Their text can run to hundreds of characters, so
  // they are checked by reading back rather than by literal.
  for (double value : {std::numeric_limits<double>::max(), -std::numeric_limits<double>::denorm_min(),
                       std::numeric_limits<double>::min(), 1.0 / 3e200, 6.02214076e23}) {
    const std::string text = platform::format_shortest(value, platform::ShortestForm::Fixed);
    EXPECT_EQ(text.find_first_of("eE"), std::string::npos) << text;
    double back = 0;
    ASSERT_TRUE(platform::parse_double(text, &back)) << text;
    EXPECT_EQ(back, value) << text;
  }
  const std::string tiny = platform::format_shortest(std::numeric_limits<double>::denorm_min(), platform::ShortestForm::Fixed);
  // The smallest subnormal is about 4.94e-324 and a single digit 5 identifies it. That digit sits
  // in decimal place 324, after 323 zeros.
  EXPECT_EQ(tiny, "0." + std::string(323, '0') + "5");
}

TEST(Numbers, significant_digits_round_as_printf_g_but_stay_plain) {
  CommaLocale locale;
  struct Case {
    double value;
    int significant;
    const char* text;
  } cases[] = {{1.0 / 3, 6, "0.333333"}, {1e6, 6, "1000000"},       {150, 6, "150"},
               {0.00001, 6, "0.00001"},  {1.23456789e-9, 4, "0.000000001235"}, {2.5, 1, "2"},
               {123456.7, 6, "123457"},  {-42.125, 8, "-42.125"},   {9.9999999e20, 3, "1000000000000000000000"}};
  // Rounding can carry into a new digit: 9.9999999e20 at three digits becomes 1.00e21 and is
  // written as 1 with 21 zeros. The count limits digits, not decimals, so 1.23456789e-9 at four
  // digits keeps 1235 after its leading zeros.
  for (const Case& c : cases) EXPECT_EQ(platform::format_significant(c.value, c.significant), c.text) << c.text;
}

TEST(Numbers, general_format_matches_printf_g_in_any_locale) {
  CommaLocale locale;
  struct Case {
    double value;
    int significant;
    const char* text;
  } cases[] = {{1.0 / 3, 6, "0.333333"}, {1e6, 6, "1e+06"}, {150, 6, "150"},      {0.0001, 6, "0.0001"},
               {0.00001, 6, "1e-05"},    {2.5, 1, "2"},      {123456.7, 6, "123457"}, {-42.125, 6, "-42.125"}};
  // An exponent appears once the decimal exponent reaches the digit count or drops below -4. So
  // 1e6 at six digits becomes 1e+06 while 123456.7, with exponent 5, stays plain; 0.0001 stays
  // plain and 0.00001 does not.
  for (const Case& c : cases) EXPECT_EQ(platform::format_general(c.value, c.significant), c.text) << c.text;
}

TEST(Numbers, byte_counts_read_as_file_sizes) {
  const std::pair<std::uint64_t, const char*> cases[] = {
      {0, "Zero KB"},          {1, "1 byte"},           {999, "999 bytes"},     {1000, "1 KB"},
      {12345, "12 KB"},        {999499, "999 KB"},      {999500, "1 MB"},      {3400000, "3.4 MB"},
      {1250000000, "1.25 GB"}, {2000000000000, "2 TB"},
  };
  // Units step by 1000, and rounding can move a value into the next one: 999499 is 999 KB, but
  // 999500 would round to 1000 KB and so reads 1 MB. KB shows no decimals, as 12345 gives 12 KB,
  // while the larger units keep some and drop trailing zeros.
  for (const auto& [bytes, text] : cases) EXPECT_EQ(platform::format_byte_count(bytes), text) << bytes;
}

TEST(Numbers, parse_accepts_only_whole_numbers) {
  CommaLocale locale;
  struct Case {
    const char* text;
    bool ok;
    double value;
  } cases[] = {
      {"1.5", true, 1.5},   {"+2", true, 2},    {"-.5", true, -0.5}, {"1e3", true, 1000}, {"7.", true, 7},
      {"1,5", false, 0},    {" 1", false, 0},   {"1 ", false, 0},    {"", false, 0},     {"inf", false, 0},
      {"nan", false, 0},    {"0x10", false, 0}, {"+-1", false, 0},   {"e5", false, 0},
  };
  // The whole text must be one number: spaces, a second sign, hex and the words inf and nan are
  // refused. "1,5" fails even though the active locale writes it that way.
  for (const auto& c : cases) {
    double v = 0;
    EXPECT_EQ(platform::parse_double(c.text, &v), c.ok) << c.text;
    if (c.ok) {
      EXPECT_DOUBLE_EQ(v, c.value) << c.text;
    }
  }
  double huge = 0;
  // Out-of-range text is still valid syntax: too large gives infinity, too small gives zero.
  ASSERT_TRUE(platform::parse_double("1e999", &huge));
  EXPECT_TRUE(std::isinf(huge));
  // Starts at 1 so that the zero checked below must have been written by the parser.
  double tiny = 1;
  ASSERT_TRUE(platform::parse_double("1e-999", &tiny));
  EXPECT_EQ(tiny, 0.0);
}

TEST(Numbers, parse_prefix_stops_at_the_next_number) {
  // Three numbers without separators, as in compact path data. "10" ends at the minus sign,
  // "-5.5e1" is -55 and ends at the point because an exponent takes no fraction, and ".25" is
  // left.
  const char text[] = "10-5.5e1.25";
  // sizeof counts the terminating zero, which must not belong to the range.
  const char* end = text + sizeof text - 1;
  double a = 0, b = 0, c = 0;
  const char* p = platform::parse_double_prefix(text, end, &a);
  ASSERT_NE(p, nullptr);
  p = platform::parse_double_prefix(p, end, &b);
  ASSERT_NE(p, nullptr);
  p = platform::parse_double_prefix(p, end, &c);
  EXPECT_EQ(p, end);
  EXPECT_EQ(a, 10);
  EXPECT_EQ(b, -55);
  EXPECT_EQ(c, 0.25);
  EXPECT_EQ(platform::parse_double_prefix(end, end, &a), nullptr);
}

TEST(Numbers, parse_int_rejects_fractions_and_overflow) {
  long long v = 0;
  EXPECT_TRUE(platform::parse_int("-42", &v));
  EXPECT_EQ(v, -42);
  EXPECT_TRUE(platform::parse_int("+7", &v));
  EXPECT_EQ(v, 7);
  EXPECT_FALSE(platform::parse_int("4.2", &v));
  // Twenty nines exceed the 64-bit maximum of about 9.2e18, so parsing must fail rather than wrap
  // or clamp.
  EXPECT_FALSE(platform::parse_int("99999999999999999999", &v));
  EXPECT_FALSE(platform::parse_int("", &v));
}

}  // namespace
