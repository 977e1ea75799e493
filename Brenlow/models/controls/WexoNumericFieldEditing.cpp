/*
 * Turns typed arithmetic into a finite double or nothing. evaluate() swaps commas, trims the ends
 * and tries the text as one number; if that fails it checks the characters and hands the text to
 * Parser. The parser's methods share a position and an ok flag and call down from expression()
 * through term() and unary() to primary(), which returns to expression() inside parentheses, so
 * precedence follows from the call order.
 */
#include "Brenlow/models/controls/WexoNumericFieldEditing.h"

#include <cmath>
#include <string>

#include "platform/numbers.h"

namespace brenlow {

namespace WexoNumericFieldEditing {

namespace {

constexpr std::string_view kExpressionCharacters = "0123456789.+-*/() ";

// Recursive descent over a whitelisted text; every failure leaves ok false.
class Parser {
 public:
  explicit Parser(std::string_view text) : text_(text) {}

  std::optional<double> run() {
    double value = expression(0);
    skip_spaces();
    // Reading must end at the end of the text: "2 3" stops before the 3, as no operator joins the
    // numbers, and gives nothing.
    if (!ok_ || pos_ != text_.size()) return std::nullopt;
    return value;
  }

 private:
  void skip_spaces() {
    while (pos_ < text_.size() && text_[pos_] == ' ') ++pos_;
  }
  char peek() {
    skip_spaces();
    return pos_ < text_.size() ? text_[pos_] : '\0';
  }
  // Bounds the recursion. Depth grows by one per sign and per parenthesis, and unary() tests it
  // before going further, so a 33rd level fails instead of using more stack.
  bool too_deep(int depth) {
    if (depth > kMaxExpressionDepth) ok_ = false;
    return !ok_;
  }

  double expression(int depth) {
    double value = term(depth);
    for (char op = peek(); ok_ && (op == '+' || op == '-'); op = peek()) {
      ++pos_;
      double rhs = term(depth);
      // Folding from the left keeps subtraction left-associative: 10-4-3 is 6-3 = 3, not 10-1 = 9.
      value = op == '+' ? value + rhs : value - rhs;
    }
    return value;
  }

  double term(int depth) {
    double value = unary(depth);
    for (char op = peek(); ok_ && (op == '*' || op == '/'); op = peek()) {
      ++pos_;
      double rhs = unary(depth);
      // A zero divisor is not refused here; 1/0 becomes infinity, which evaluate() turns into
      // nothing.
      value = op == '*' ? value * rhs : value / rhs;
    }
    return value;
  }

  double unary(int depth) {
    if (too_deep(depth)) return 0;
    char c = peek();
    if (c == '+' || c == '-') {
      ++pos_;
      double operand = unary(depth + 1);
      return c == '-' ? -operand : operand;
    }
    return primary(depth);
  }

  double primary(int depth) {
    char c = peek();
    if (c == '(') {
      ++pos_;
      double value = expression(depth + 1);
      if (peek() != ')') {
        ok_ = false;
        return 0;
      }
      ++pos_;
      return value;
    }
    // A number: digits with at most one point, at least one digit.
    std::size_t start = pos_;
    while (pos_ < text_.size() && ((text_[pos_] >= '0' && text_[pos_] <= '9') || text_[pos_] == '.')) ++pos_;
    double value = 0;
    // An empty run of digits fails here, which is how "2**3" and "()" are turned away.
    if (start == pos_ || !platform::parse_double(text_.substr(start, pos_ - start), &value)) ok_ = false;
    return value;
  }

  std::string_view text_;
  std::size_t pos_ = 0;
  bool ok_ = true;
};

}  // namespace

std::optional<double> evaluate(std::string_view text) {
  if (text.size() > kMaxExpressionLength) return std::nullopt;
  std::string normalized(text);
  for (char& c : normalized)
    if (c == ',') c = '.';
  // A view into `normalized`, as is the parser's text, so that string must outlive both.
  std::string_view s = normalized;
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  if (s.empty()) return std::nullopt;

  double plain = 0;
  // Tried before the character check because the whitelist has no letters and would refuse an
  // exponent such as "1e3".
  if (platform::parse_double(s, &plain)) {
    if (!std::isfinite(plain)) return std::nullopt;
    return plain;
  }
  if (s.find_first_not_of(kExpressionCharacters) != std::string_view::npos) return std::nullopt;
  const char last = s.back();
  if (!((last >= '0' && last <= '9') || last == '.' || last == ')')) return std::nullopt;

  std::optional<double> value = Parser(s).run();
  if (!value || !std::isfinite(*value)) return std::nullopt;
  return value;
}

}  // namespace WexoNumericFieldEditing

}  // namespace brenlow
