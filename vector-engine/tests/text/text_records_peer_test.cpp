// The stored JSON records of text ("data-wexo-para", "data-wexo-charstyles")
// checked against standard tools: what we write decodes with base64, jq and
// Python's json, and what Python's json writes reads back the same.

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/atomic_file.h"
#include "platform/base64.h"
#include "testing/programs.h"
#include "testing/temp_dir.h"
#include "vector-engine/tests/text_support.h"
#include "vector-engine/text/char_styles.h"
#include "vector-engine/text/para_records.h"

namespace svgscene {
namespace {

// Awkward text: quotes, backslash, controls, non-ASCII and an astral character.
const std::string kAwkward = "a\"b\\c/\x01\t\n\r\x1f \xC3\xA9 \xF0\x9F\x98\x80 end";

// Sample values for the writers: awkward strings, a tiny negative number, a large one, and a
// default record between filled ones, which has to hold its place in the list.
std::vector<std::string> written_values() {
  ParaRecord a;
  a.align = kAwkward;
  a.indent_left = 12.5;
  a.indent_first = -0.0000001;
  a.hyphenate = 1;
  a.leading = 0.1234567;
  ParaRecord b;
  b.leading_auto = true;
  b.space_before = 1e6;
  ParaRecord c;
  c.leading_auto = false;
  return {
      write_para_records({a, {}, b, c}),
      write_char_styles({{0, 3, {{"ff", kAwkward}, {"fw", "bold"}}}, {5, 9, {{"fill", "#0a0"}, {"ts", "-25"}}}}),
  };
}

// The JSON text as Python re-writes it: sorted keys, no spaces, UTF-8.
const char* kCanonical =
    "import base64, json, sys\n"
    "value = json.loads(base64.b64decode(sys.argv[1]).decode('utf-8'))\n"
    "sys.stdout.write(json.dumps(value, sort_keys=True, separators=(',', ':'), ensure_ascii=False))\n";

// Each value is decoded by our own strict decoder and by the base64 program, and the two must
// agree byte for byte. The decoded text then goes to jq, while Python starts again from the
// encoded value.
TEST(TextRecordsPeer, written_records_decode_with_base64_jq_and_python) {
  KORVI_REQUIRE_PROGRAM("base64");
  KORVI_REQUIRE_PROGRAM("jq");
  korvi::testing::TempDir dir;
  for (const std::string& value : written_values()) {
    std::string json;
    ASSERT_TRUE(platform::base64_decode_strict(value, &json));
    const std::filesystem::path encoded = dir / "value.b64";
    ASSERT_TRUE(platform::write_file_atomically(encoded, value));

    std::string decoded;
    ASSERT_TRUE(korvi::testing::run_program_output({"base64", "-d", encoded.string()}, &decoded));
    EXPECT_EQ(decoded, json);

    const std::filesystem::path json_file = dir / "value.json";
    ASSERT_TRUE(platform::write_file_atomically(json_file, decoded));
    std::string jq_out;
    // jq only has to accept the text and print something; its output is not compared, as number
    // formatting may differ.
    EXPECT_TRUE(korvi::testing::run_program_output({"jq", "-c", ".", json_file.string()}, &jq_out)) << json;
    EXPECT_FALSE(jq_out.empty());

    std::string python_out;
    ASSERT_TRUE(korvi::testing::run_program_output({testing::kPython, "-c", kCanonical, value}, &python_out)) << json;
    // nlohmann::json keeps object keys sorted and dumps without spaces, in UTF-8, which is the
    // form the Python script writes. Equal strings therefore mean both parsers read the same keys
    // and values.
    EXPECT_EQ(python_out, nlohmann::json::parse(json).dump()) << json;
  }
}

// Python's default form: spaces after separators, \u escapes for everything
// outside ASCII (surrogate pairs for astral characters), \n and friends.
TEST(TextRecordsPeer, records_written_by_python_read_back_the_same) {
  // The second style lists its keys in another order, and the empty paragraph is None, so the
  // readers cannot rely on the layout our own writers use.
  const char* script =
      "import base64, json, sys\n"
      "text = json.loads(sys.argv[1])\n"
      "para = [{'align': text, 'il': 12.5, 'hy': True, 'lead': 'auto'}, None, {'sb': -3, 'lead': 1e-07}]\n"
      "styles = [{'s': 0, 'e': 3, 'st': {'ff': text, 'fw': 'bold'}}, {'e': 9, 's': 5, 'st': {'fill': '#0a0'}}]\n"
      "for v in (para, styles):\n"
      "    print(base64.b64encode(json.dumps(v).encode('ascii')).decode('ascii'))\n";
  std::string out;
  // The awkward text travels as a JSON string, whose escapes carry its quotes and control
  // characters through the command line intact.
  ASSERT_TRUE(korvi::testing::run_program_output({testing::kPython, "-c", script, nlohmann::json(kAwkward).dump()}, &out));
  // Python prints one value per line and base64.b64encode adds no line breaks, so the first
  // newline ends the paragraphs and the second ends the styles.
  const std::size_t line = out.find('\n');
  ASSERT_NE(line, std::string::npos);
  const std::string para_value = out.substr(0, line);
  const std::string styles_value = out.substr(line + 1, out.find('\n', line + 1) - line - 1);

  ParaRecord first;
  first.align = kAwkward;
  first.indent_left = 12.5;
  // JSON true reads back as 1, and a "lead" of "auto" sets the flag instead of a number.
  first.hyphenate = 1;
  first.leading_auto = true;
  ParaRecord third;
  third.space_before = -3;
  third.leading = 1e-7;
  // The null in the middle must come back as a default record; dropping it would move the third
  // paragraph's settings to the second.
  EXPECT_EQ(parse_para_records(para_value), (std::vector<ParaRecord>{first, {}, third}));

  EXPECT_EQ(parse_char_styles(styles_value), (std::vector<CharStyleRange>{
                                                 {0, 3, {{"ff", kAwkward}, {"fw", "bold"}}},
                                                 {5, 9, {{"fill", "#0a0"}}},
                                             }));
}

}  // namespace
}  // namespace svgscene
