/*
 * Hands out ICU break iterators that are cloned for each thread rather than opened anew. The first
 * request opens one prototype per kind for the whole process; each thread then clones its own pair
 * on first use and afterwards only points them at new text. Threads share no working iterator, so
 * callers need no lock.
 */
#include "vector-engine/text/break_cursor.h"

#include <unicode/utext.h>

namespace svgscene {

namespace {

// The iterator of the kind to clone for each thread; null when ICU has no
// break rules. Never destroyed: calls may run until the process ends.
const UBreakIterator* prototype(BreakKind kind) {
  const auto make = [](UBreakIteratorType type) -> const UBreakIterator* {
    UErrorCode status = U_ZERO_ERROR;
    UBreakIterator* it = ubrk_open(type, "", nullptr, 0, &status);
    return U_SUCCESS(status) ? it : nullptr;
  };
  static const UBreakIterator* character = make(UBRK_CHARACTER);
  static const UBreakIterator* word = make(UBRK_WORD);
  return kind == BreakKind::word ? word : character;
}

class BreakCursor {
 public:
  explicit BreakCursor(BreakKind kind) {
    if (const UBreakIterator* p = prototype(kind)) {
      UErrorCode status = U_ZERO_ERROR;
      it_ = ubrk_clone(p, &status);
      if (U_FAILURE(status)) it_ = nullptr;
    }
  }
  ~BreakCursor() {
    if (it_ != nullptr) ubrk_close(it_);
    if (text_ != nullptr) utext_close(text_);
  }
  BreakCursor(const BreakCursor&) = delete;
  BreakCursor& operator=(const BreakCursor&) = delete;

  UBreakIterator* over(std::string_view text) {
    if (it_ == nullptr) return nullptr;
    UErrorCode status = U_ZERO_ERROR;
    // Passing the previous UText back in lets ICU reuse it instead of allocating; it is null on
    // the first call.
    text_ = utext_openUTF8(text_, text.data(), static_cast<int64_t>(text.size()), &status);
    if (U_SUCCESS(status)) ubrk_setUText(it_, text_, &status);
    return U_SUCCESS(status) ? it_ : nullptr;
  }

 private:
  UBreakIterator* it_ = nullptr;
  UText* text_ = nullptr;
};

}  // namespace

UBreakIterator* break_iterator_over(BreakKind kind, std::string_view text) {
  // Separate cursors per kind let a thread walk characters and words at the same time.
  thread_local BreakCursor character(BreakKind::character);
  thread_local BreakCursor word(BreakKind::word);
  return (kind == BreakKind::word ? word : character).over(text);
}

}  // namespace svgscene
