#pragma once

// ICU break iterators over UTF-8 text, one of each kind per thread, kept from
// call to call: text is measured once per candidate line while area text
// reflows, and setting an iterator up costs more than most of those strings.

#include <unicode/ubrk.h>

#include <string_view>

namespace svgscene {

enum class BreakKind { character, word };

// This thread's iterator of the kind, pointed at `text`, whose offsets are
// byte offsets into it; null when ICU has no rules for the kind or the text
// cannot be read. Valid until the next call for the same kind on this thread;
// `text` must outlive its use.
UBreakIterator* break_iterator_over(BreakKind kind, std::string_view text);

}  // namespace svgscene
