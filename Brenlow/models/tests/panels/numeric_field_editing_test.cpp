/*
 * Tests evaluate, which turns typed arithmetic into an optional double and gives an empty optional
 * for text it refuses. Fixed tables pin single inputs on both sides of that line, and a separate
 * test probes the depth and length caps at their exact edges. The last test writes thousands of
 * generated expressions to a temporary file, has Python compute them and compares the two answers
 * line by line. That comparison relies on both sides keeping the same order of expressions.
 */
#include "Brenlow/models/controls/WexoNumericFieldEditing.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdint>
#include <functional>
#include <fstream>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "platform/numbers.h"
#include "testing/programs.h"
#include "testing/temp_dir.h"

namespace brenlow {

namespace {

using WexoNumericFieldEditing::evaluate;

TEST(NumericFieldEvaluate, numbers_and_expressions_give_their_value) {
  struct Case {
    const char* text;
    double value;
  } cases[] = {
      {"12,5", 12.5},    {"  7  ", 7},      {"\t7\t", 7},     {"2+3*4", 14},        {"(2+3)*4", 20},
      {"-5+2", -3},      {"1e3", 1000},     {"12*3", 36},     {"(100-20)/4", 20},   {"7/2", 3.5},
      {"2 * (3 + 4)", 14}, {"1,5", 1.5},    {"+2", 2},        {"--2", 2},           {"-(2-5)", 3},
      {"5.", 5},         {".5*2", 1},       {"1-2-3", -4},    {"8/2/2", 2},         {"((((1))))", 1},
      {"-0", -0.0},      {"3 - -3", 6},
  };
  for (const Case& c : cases) {
    std::optional<double> got = evaluate(c.text);
    ASSERT_TRUE(got.has_value()) << c.text;
    // The comparison is exact, which works because each expected value has an exact binary form.
    // Since -0.0 equals 0.0, the "-0" case does not check the sign of zero.
    EXPECT_EQ(*got, c.value) << c.text;
  }
}

TEST(NumericFieldEvaluate, anything_else_gives_nothing) {
  // Several of these sit next to an accepted form: "1e3" is a value but "1e3+1" is not, and tabs
  // pass around "7" but not inside "2\t+3". "1/0" and "1e400" are refused because no finite number
  // results.
  for (const char* text : {"", "   ", "12px", "5%", "3x2", "4*", "(3", "3)", "3+", "2**3", "()", "2()", "(2)(3)",
                           "1 2", "1.2.3", ".", "1/0", "0/0", "-1/0", "inf", "nan", "0x10", "1e400", "1e3+1",
                           "2\t+3", "abs(2)", "2^3", "12 34", "(", ")"}) {
    EXPECT_FALSE(evaluate(text).has_value()) << '"' << text << '"';
  }
}

TEST(NumericFieldEvaluate, length_and_nesting_are_capped) {
  // Exactly kMaxExpressionDepth brackets must still evaluate; the one extra pair in deeper must
  // not.
  std::string nested = std::string(WexoNumericFieldEditing::kMaxExpressionDepth, '(') + "1" +
                       std::string(WexoNumericFieldEditing::kMaxExpressionDepth, ')');
  EXPECT_EQ(evaluate(nested), 1.0);
  std::string deeper = "(" + nested + ")";
  EXPECT_FALSE(evaluate(deeper).has_value());
  // Signs nest without brackets, so a long run of them has to be refused too, although "--2" is
  // fine.
  EXPECT_FALSE(evaluate(std::string(64, '-') + "1").has_value());

  // The sum grows by two characters at a time and stops when another "+1" would pass the limit.
  // With a limit of 10 it would stop at 9 characters, and the refused text would have 11.
  std::string sum = "1";
  while (sum.size() + 2 <= WexoNumericFieldEditing::kMaxExpressionLength) sum += "+1";
  EXPECT_TRUE(evaluate(sum).has_value());
  EXPECT_FALSE(evaluate(sum + "+1").has_value());
  // A huge text is refused before it is looked at.
  EXPECT_FALSE(evaluate(std::string(1 << 20, '(')).has_value());
}

// Expressions made from the allowed characters, some of them broken on purpose.
std::vector<std::string> generated_expressions(int count, std::uint32_t seed) {
  std::mt19937 rng(seed);
  // Gives 0 to n-1, so n must be above zero. Plain modulo avoids the standard distributions, whose
  // results differ between libraries.
  auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<std::uint32_t>(n)); };
  auto number = [&]() -> std::string {
    int whole = pick(1000);
    // Cases 3 and 4 both fall to the default, so two numbers in five are plain integers.
    switch (pick(5)) {
      case 0: return std::to_string(whole) + "." + std::to_string(pick(100));
      case 1: return "." + std::to_string(pick(1000));
      case 2: return std::to_string(whole) + ".";
      default: return std::to_string(whole);
    }
  };
  // A std::function rather than auto, because the lambda has to call itself by name for the
  // bracketed groups.
  std::function<std::string(int)> expr = [&](int depth) -> std::string {
    std::string out;
    int terms = 1 + pick(3);
    for (int i = 0; i < terms; ++i) {
      if (i > 0) {
        static const char* ops[] = {"+", "-", "*", "/", " + ", " * ", "- ", "/ "};
        out += ops[pick(8)];
      }
      if (pick(6) == 0) out += pick(2) ? "-" : "+";
      // The depth test ends the recursion: groups open at depths 0 to 3 only, so generated
      // brackets nest at most four deep before a breaker is inserted.
      if (depth < 4 && pick(3) == 0) {
        out += "(" + expr(depth + 1) + ")";
      } else {
        out += number();
      }
    }
    return out;
  };
  static const char* breakers[] = {"**", "()", "(", ")", "+", "*", " 2", ".", "/"};
  std::vector<std::string> list;
  while (static_cast<int>(list.size()) < count) {
    std::string e = expr(0);
    // The extra 1 lets the breaker land after the last character as well. Not each insertion
    // spoils the text: a "+" in front of a number is still a valid sign.
    if (pick(4) == 0) e.insert(static_cast<std::size_t>(pick(static_cast<int>(e.size()) + 1)), breakers[pick(9)]);
    if (pick(8) == 0) e = " " + e + "  ";
    // Overlong texts are dropped and drawn again, so the list still ends with exactly count
    // entries.
    if (e.size() < 200) list.push_back(e);
  }
  return list;
}

// Python reads integers as floats here, so both sides do the same double
// arithmetic step by step. Power and floor division are Python's own
// operators, outside the fields' grammar.
constexpr const char* kPythonFloats = R"(
import math, re, sys
for line in open(sys.argv[1]):
    text = re.sub(r'(?<![0-9.])([0-9]+)(?![0-9.])', r'\1.0', line.rstrip('\n').strip(' '))
    if '**' in text or '//' in text:
        print('none')
        continue
    try:
        value = float(eval(text, {'__builtins__': {}}, {}))
        print(repr(value) if math.isfinite(value) else 'none')
    except Exception:
        print('none')
)";

TEST(NumericFieldEvaluate, generated_expressions_match_python_floats) {
  const char* python = "/usr/bin/python3";
  if (!korvi::testing::program_on_path("python3") || ::access(python, X_OK) != 0)
    GTEST_SKIP() << "Debian's python3 is not installed";
  std::vector<std::string> list = generated_expressions(4000, 20240611);
  korvi::testing::TempDir dir;
  {
    // The inner scope closes the file, which flushes it before Python opens it. One expression per
    // line lets output line i answer list[i].
    std::ofstream file(dir / "expressions.txt");
    for (const std::string& e : list) file << e << '\n';
  }
  std::string out;
  ASSERT_TRUE(korvi::testing::run_program_output({python, "-W", "ignore", "-c", kPythonFloats,
                                                  (dir / "expressions.txt").string()},
                                                 &out));
  std::istringstream lines(out);
  std::string line;
  std::size_t i = 0, refused = 0;
  for (; std::getline(lines, line) && i < list.size(); ++i) {
    std::optional<double> ours = evaluate(list[i]);
    if (line == "none") {
      ++refused;
      EXPECT_FALSE(ours.has_value()) << '"' << list[i] << "\" gives " << platform::format_shortest(ours.value_or(0));
      continue;
    }
    double theirs = 0;
    ASSERT_TRUE(platform::parse_double(line, &theirs)) << line;
    ASSERT_TRUE(ours.has_value()) << '"' << list[i] << "\" is " << line << " in Python";
    // Exact equality is fair here because Python's repr prints enough digits to read back the same
    // double.
    EXPECT_EQ(*ours, theirs) << '"' << list[i] << '"';
  }
  EXPECT_EQ(i, list.size());
  // Both kinds of answer were exercised.
  EXPECT_GT(refused, list.size() / 10);
  // For 4000 expressions, refused must end above 400 and below 3600.
  EXPECT_LT(refused, list.size() * 9 / 10);
}

}  // namespace

}  // namespace brenlow
