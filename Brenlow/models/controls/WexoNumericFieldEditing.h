#pragma once

// Arithmetic entry of numeric fields: "12*3", "(100-20)/4", "1,5". The rest
// of the numeric-field machinery (markers, edit sessions, Select All routing)
// lives with the widgets in Brenlow/controls/WexoNumericFieldEditing+Monitors.h.

#include <cstddef>
#include <optional>
#include <string_view>

namespace brenlow {

namespace WexoNumericFieldEditing {

// Longest text and deepest nesting (parentheses and signs) an expression may
// have; beyond them the text gives nothing.
constexpr std::size_t kMaxExpressionLength = 256;
constexpr int kMaxExpressionDepth = 32;

// A comma is a decimal point; spaces and tabs at the ends are trimmed. A plain
// number in C syntax (sign, decimals, exponent) is that number. Otherwise only
// "0123456789.+-*/() " may appear and the text must end in a digit, "." or
// ")"; it is then read with the usual precedence, unary signs and parentheses,
// in doubles (7/2 is 3.5). Only a finite result is returned; anything else,
// "**" and "()" included, gives nothing.
std::optional<double> evaluate(std::string_view text);

}  // namespace WexoNumericFieldEditing

}  // namespace brenlow
