#include "vector-engine/text/case_conversion.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "vector-engine/tests/text_support.h"

namespace svgscene {
namespace {

TEST(CaseConversion, modes_follow_words_and_sentences) {
  struct Case {
    const char* text;
    const char* mode;
    const char* expected;
  } cases[] = {
      {"hello wORLD 3d", "title", "Hello World 3d"},
      {"(hello) it's", "title", "(hello) It's"},
      {"\xC3\xA9" "a", "upper", "\xC3\x89" "A"},
      {"hello. world!again? yes", "sentence", "Hello. World!again? Yes"},
      {"  x", "sentence", "  X"},
      {"1. x", "sentence", "1. X"},
      {"ENDS. ", "sentence", "Ends. "},
      {"ABC", "lower", "abc"},
      {"abc", "upper", "ABC"},
      {"", "title", ""},
      // Full mappings: the result can be longer than the text.
      {"stra\xC3\x9F" "e", "upper", "STRASSE"},
      {"\xC3\x9F" "x", "title", "Ssx"},
      {"\xEF\xAC\x81le", "upper", "FILE"},
      // A final sigma stays final, in lower case and in title case.
      {"\xCE\x9F\xCE\x94\xCE\x9F\xCE\xA3", "lower", "\xCE\xBF\xCE\xB4\xCE\xBF\xCF\x82"},
      {"\xCE\x9F\xCE\x94\xCE\x9F\xCE\xA3 x", "title", "\xCE\x9F\xCE\xB4\xCE\xBF\xCF\x82 X"},
      // Cyrillic words, and a sentence that starts with one.
      {"\xD0\xBF\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82 \xD0\xBC\xD0\xB8\xD1\x80", "title",
       "\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82 \xD0\x9C\xD0\xB8\xD1\x80"},
      // A no-break space separates title words like a space.
      {"a\xC2\xA0" "b", "title", "A\xC2\xA0" "B"},
      // Combining marks ride along with their letter.
      {"e\xCC\x81t\xC3\xA9", "upper", "E\xCC\x81T\xC3\x89"},
      // Bytes that are not UTF-8 stay as they are.
      {"a\xFF" "b", "upper", "A\xFF" "B"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(convert_case(c.text, c.mode), c.expected) << c.text << " " << c.mode;
  }
  EXPECT_TRUE(is_case_mode("title"));
  EXPECT_FALSE(is_case_mode("Title"));
  EXPECT_FALSE(is_case_mode("swap"));
}

TEST(CaseConversion, every_result_byte_names_the_character_it_came_from) {
  std::vector<std::size_t> source;
  // "aßb" upper: A from 0, SS from the two bytes of ß at 1, B from 3.
  EXPECT_EQ(convert_case("a\xC3\x9F" "b", "upper", &source), "ASSB");
  EXPECT_EQ(source, (std::vector<std::size_t>{0, 1, 1, 3}));
  // İ lower gives i and a combining dot (three bytes), all from offset 1.
  EXPECT_EQ(convert_case("x\xC4\xB0", "lower", &source), "xi\xCC\x87");
  EXPECT_EQ(source, (std::vector<std::size_t>{0, 1, 1, 1}));
  EXPECT_EQ(convert_case("ab. cd", "sentence", &source), "Ab. Cd");
  EXPECT_EQ(source, (std::vector<std::size_t>{0, 1, 2, 3, 4, 5}));
}

// Python's str.upper and str.lower apply Unicode's full case mappings with
// the final-sigma rule, as ICU's root locale does.
TEST(CaseConversion, upper_and_lower_case_equal_pythons) {
  KORVI_REQUIRE_PROGRAM(testing::kPython);
  const std::vector<std::string> samples{
      "stra\xC3\x9F" "e",
      "\xCE\x9F\xCE\x94\xCE\x9F\xCE\xA3 \xCE\xA3\xCE\x91\xCE\xA3. \xCE\xA3",
      "\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82, \xD0\xBC\xD0\xB8\xD1\x80! \xD2\x91\xD0\x81",
      "e\xCC\x81" "a\xCC\x8A\xCC\x81 I\xCC\x87 \xC4\xB0stanbul",
      "\xEF\xAC\x81 \xEF\xAC\x80 \xC5\x89 \xC7\xB0 \xC7\x84\xC7\x85\xC7\x86",
      "\xC3\xA6\xC3\xB8\xC3\xA5 \xC3\x86\xC3\x98\xC3\x85 \xC5\x93",
      "\xE1\xBE\xB3 \xE1\xBE\xBC \xCE\x90",
      "ABC xyz 123 _-+",
  };
  std::string script =
      "import sys\n"
      "for s in sys.argv[1:]:\n"
      "    print(s.upper().encode().hex())\n"
      "    print(s.lower().encode().hex())\n";
  std::vector<std::string> argv{testing::kPython, "-c", script};
  argv.insert(argv.end(), samples.begin(), samples.end());
  std::string output;
  std::string error;
  ASSERT_TRUE(korvi::testing::run_program_output(argv, &output, {"LC_ALL=C.UTF-8", "PYTHONIOENCODING=utf-8"}, &error))
      << error;
  const auto hex = [](const std::string& bytes) {
    static const char* digits = "0123456789abcdef";
    std::string out;
    for (unsigned char c : bytes) {
      out += digits[c >> 4];
      out += digits[c & 15];
    }
    return out;
  };
  std::vector<std::string> lines;
  for (std::size_t p = 0; p < output.size();) {
    const std::size_t end = output.find('\n', p);
    lines.push_back(output.substr(p, end - p));
    p = end == std::string::npos ? output.size() : end + 1;
  }
  ASSERT_EQ(lines.size(), 2 * samples.size());
  for (std::size_t i = 0; i < samples.size(); ++i) {
    EXPECT_EQ(hex(convert_case(samples[i], "upper")), lines[2 * i]) << samples[i];
    EXPECT_EQ(hex(convert_case(samples[i], "lower")), lines[2 * i + 1]) << samples[i];
  }
}

}  // namespace
}  // namespace svgscene
