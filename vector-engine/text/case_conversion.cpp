#include "vector-engine/text/case_conversion.h"

#include <unicode/bytestream.h>
#include <unicode/casemap.h>
#include <unicode/edits.h>
#include <unicode/uchar.h>

#include "platform/utf8.h"

namespace svgscene {

namespace {

enum class Mapping { upper, lower, title };

// Text being built with the source offset of each of its bytes.
struct Mapped {
  std::string text;
  std::vector<std::size_t> source_of;

  void copy(std::string_view src, std::size_t begin, std::size_t end) {
    text.append(src.substr(begin, end - begin));
    for (std::size_t i = begin; i < end; ++i) source_of.push_back(i);
  }
};

// Appends the mapping of src[begin, end). Title case changes the first
// character only and lowers the rest.
void append_mapped(Mapped& out, std::string_view src, std::size_t begin, std::size_t end, Mapping mapping) {
  if (begin >= end) return;
  const icu::StringPiece piece(src.data() + begin, static_cast<int32_t>(end - begin));
  std::string mapped;
  icu::StringByteSink<std::string> sink(&mapped);
  icu::Edits edits;
  UErrorCode status = U_ZERO_ERROR;
  switch (mapping) {
    case Mapping::upper:
      icu::CaseMap::utf8ToUpper("", 0, piece, sink, &edits, status);
      break;
    case Mapping::lower:
      icu::CaseMap::utf8ToLower("", 0, piece, sink, &edits, status);
      break;
    case Mapping::title:
      icu::CaseMap::utf8ToTitle("", U_TITLECASE_WHOLE_STRING | U_TITLECASE_NO_BREAK_ADJUSTMENT, nullptr, piece, sink,
                                &edits, status);
      break;
  }
  if (U_FAILURE(status)) {
    out.copy(src, begin, end);
    return;
  }
  out.text += mapped;
  icu::Edits::Iterator it = edits.getFineIterator();
  while (it.next(status) && U_SUCCESS(status)) {
    const std::size_t from = begin + static_cast<std::size_t>(it.sourceIndex());
    for (int32_t k = 0; k < it.newLength(); ++k) {
      out.source_of.push_back(it.hasChange() ? from : from + static_cast<std::size_t>(k));
    }
  }
  // The iterator covers the whole output; should ICU ever report less, the
  // rest maps to the end of the piece.
  while (out.source_of.size() < out.text.size()) out.source_of.push_back(end - 1);
}

bool is_ascii_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

// Bytes of the white-space character at `pos` (ASCII or Unicode White_Space),
// 0 when the character there is not white space.
std::size_t space_length(std::string_view text, std::size_t pos) {
  if (pos >= text.size()) return 0;
  if (is_ascii_space(text[pos])) return 1;
  if (static_cast<unsigned char>(text[pos]) < 0x80) return 0;
  std::size_t next = pos;
  char32_t c = 0;
  if (!platform::next_code_point(text, &next, &c)) return 0;
  return u_isUWhiteSpace(static_cast<UChar32>(c)) ? next - pos : 0;
}

// Bytes of the character at `pos`: a code point, or one byte that is not UTF-8.
std::size_t char_length(std::string_view text, std::size_t pos) {
  std::size_t next = pos;
  char32_t c = 0;
  if (!platform::next_code_point(text, &next, &c) || next <= pos) return 1;
  return next - pos;
}

Mapped title_words(std::string_view text) {
  Mapped out;
  for (std::size_t p = 0; p < text.size();) {
    const std::size_t space_begin = p;
    while (std::size_t n = space_length(text, p)) p += n;
    out.copy(text, space_begin, p);
    const std::size_t word_begin = p;
    while (p < text.size() && space_length(text, p) == 0) p += char_length(text, p);
    append_mapped(out, text, word_begin, p, Mapping::title);
  }
  return out;
}

// Lowers everything, then title-cases each sentence's first character.
Mapped sentences(std::string_view text) {
  Mapped lowered;
  append_mapped(lowered, text, 0, text.size(), Mapping::lower);
  const std::string_view low = lowered.text;

  std::vector<std::size_t> starts;
  std::size_t p = 0;
  while (std::size_t n = space_length(low, p)) p += n;
  if (p < low.size()) starts.push_back(p);
  for (p = starts.empty() ? low.size() : p + char_length(low, p); p < low.size();) {
    const char c = low[p];
    if ((c == '.' || c == '!' || c == '?') && space_length(low, p + 1) > 0) {
      std::size_t q = p + 1;
      while (std::size_t n = space_length(low, q)) q += n;
      if (q < low.size()) {
        starts.push_back(q);
        p = q + char_length(low, q);
        continue;
      }
      break;
    }
    p += char_length(low, p);
  }

  Mapped titled;
  std::size_t copied = 0;
  for (std::size_t start : starts) {
    titled.copy(low, copied, start);
    copied = start + char_length(low, start);
    append_mapped(titled, low, start, copied, Mapping::title);
  }
  titled.copy(low, copied, low.size());
  // Offsets into the lowered text become offsets into the source.
  for (std::size_t& at : titled.source_of) at = lowered.source_of[at];
  return titled;
}

}  // namespace

bool is_case_mode(std::string_view mode) {
  return mode == "upper" || mode == "lower" || mode == "title" || mode == "sentence";
}

std::string convert_case(std::string_view text, std::string_view mode) { return convert_case(text, mode, nullptr); }

std::string convert_case(std::string_view text, std::string_view mode, std::vector<std::size_t>* source_of) {
  Mapped out;
  if (mode == "upper") append_mapped(out, text, 0, text.size(), Mapping::upper);
  else if (mode == "lower") append_mapped(out, text, 0, text.size(), Mapping::lower);
  else if (mode == "title") out = title_words(text);
  else out = sentences(text);
  if (source_of != nullptr) *source_of = std::move(out.source_of);
  return std::move(out.text);
}

}  // namespace svgscene
