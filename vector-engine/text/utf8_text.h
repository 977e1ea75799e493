#pragma once

// Writing UTF-8 one code point at a time: the one appender of the vector
// engine's text readers (reading is platform::next_code_point).

#include "platform/utf8.h"

namespace svgscene {

using platform::append_utf8;
using platform::kReplacementCharacter;

}  // namespace svgscene
