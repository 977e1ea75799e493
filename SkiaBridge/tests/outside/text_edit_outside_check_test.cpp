// The word classes of a double click beside Python's unicodedata: every
// assigned code point beyond ASCII falls in the class its general category
// names (letters, marks and numbers are words; white space and separators
// are spaces; the rest is other).
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "SkiaBridge/canvas-tools/text_edit_session.h"
#include "testing/programs.h"

namespace skiabridge {

namespace {

std::string utf8_of(char32_t c) {
  std::string s;
  if (c < 0x80) {
    s.push_back(static_cast<char>(c));
  } else if (c < 0x800) {
    s.push_back(static_cast<char>(0xC0 | (c >> 6)));
    s.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else if (c < 0x10000) {
    s.push_back(static_cast<char>(0xE0 | (c >> 12)));
    s.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    s.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else {
    s.push_back(static_cast<char>(0xF0 | (c >> 18)));
    s.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
    s.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    s.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  }
  return s;
}

}  // namespace

TEST(TextEditOutsideCheck, word_classes_equal_python_unicodedata) {
  if (!std::filesystem::exists("/usr/bin/python3")) GTEST_SKIP() << "Debian's python3 is not installed";
  // One letter per code point from U+0080 to U+2FFFF: "-" unassigned or
  // surrogate, then 1 word, 2 space, 3 other.
  const std::string script =
      "import unicodedata,sys\n"
      "out=[]\n"
      "for c in range(0x80,0x30000):\n"
      "  cat=unicodedata.category(chr(c))\n"
      "  if cat in ('Cn','Cs'): out.append('-')\n"
      "  elif cat[0] in 'LMN': out.append('1')\n"
      "  elif cat in ('Zs','Zl','Zp') or c==0x85: out.append('2')\n"
      "  else: out.append('3')\n"
      "sys.stdout.write(''.join(out))\n";
  std::string out, error;
  ASSERT_TRUE(korvi::testing::run_program_output({"/usr/bin/python3", "-c", script}, &out, {}, &error)) << error;
  ASSERT_EQ(out.size(), 0x30000u - 0x80u);
  int compared = 0, differ = 0;
  std::string first;
  for (char32_t c = 0x80; c < 0x30000; ++c) {
    const char want = out[c - 0x80];
    if (want == '-') continue;
    ++compared;
    const int got = te_char_class(utf8_of(c), 0);
    if (got != want - '0') {
      if (++differ <= 5) first += " U+" + std::to_string(static_cast<unsigned>(c)) + ":" + want + "/" + std::to_string(got);
    }
  }
  EXPECT_GT(compared, 100000);
  EXPECT_EQ(differ, 0) << first;
}

}  // namespace skiabridge
