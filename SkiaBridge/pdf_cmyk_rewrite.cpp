/*
 * Turns RGB and gray colour operators inside a finished PDF into CMYK ones where the colour equals
 * a swatch listed in the accompanying SVG. postprocess_pdf drives the work: it reads the swatches,
 * splits the PDF into object spans, picks out page and form streams, inflates them, lets
 * pdf_rgb_to_cmyk edit the operators, deflates the result and writes a new cross-reference table.
 * Objects keep their numbers and order, so references between them stay valid. A failed whole-file
 * check returns the PDF unchanged, while a stream that cannot be handled is copied as it was.
 */
#include "SkiaBridge/pdf_cmyk_rewrite.h"

#include <zlib.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <optional>
#include <set>
#include <string_view>

#include <nlohmann/json.hpp>

#include "platform/base64.h"
#include "platform/numbers.h"

namespace svgexport {

namespace {

// The value of the first `name="…"` at or after `from`; `next` gets the
// offset after its closing quote.
std::optional<std::string_view> quoted_value(std::string_view text, std::string_view name, std::size_t from,
                                             std::size_t* next = nullptr) {
  // The opening quote is part of the search key, so a longer name that merely begins with `name`
  // does not match. The result is a view into `text`. A missing closing quote counts as not found
  // and leaves `next` unwritten.
  const std::string key = std::string(name) + "=\"";
  const std::size_t at = text.find(key, from);
  if (at == std::string_view::npos) return std::nullopt;
  const std::size_t begin = at + key.size();
  const std::size_t end = text.find('"', begin);
  if (end == std::string_view::npos) return std::nullopt;
  if (next != nullptr) *next = end + 1;
  return text.substr(begin, end - begin);
}

void replace_all(std::string& text, std::string_view from, std::string_view to) {
  // Searching resumes after the inserted text, so a replacement is not scanned again.
  for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
    text.replace(at, from.size(), to);
}

std::string lower(std::string_view text) {
  std::string out(text);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}

// An id may be a JSON string or a number; dump() turns 7 into "7", so both forms compare with the
// attribute text.
std::string id_text(const nlohmann::json& id) { return id.is_string() ? id.get<std::string>() : id.dump(); }

// This set has NUL but no form feed or vertical tab, and regex_space is the reverse, so swapping
// the two changes which object headers match.
bool pdf_space(char c) { return c == '\0' || c == '\t' || c == '\n' || c == '\r' || c == ' '; }
bool regex_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }
bool digit(char c) { return c >= '0' && c <= '9'; }
bool word(char c) { return digit(c) || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_'; }

// Whole-token number: digits, signs and points only, read completely.
std::optional<double> operand(std::string_view token) {
  if (token.empty()) return std::nullopt;
  // Refuses exponents such as 1e5 before the parser sees them, since PDF numbers have none.
  for (char c : token)
    if (!digit(c) && c != '+' && c != '-' && c != '.') return std::nullopt;
  double value = 0;
  const char* first = token.data();
  const char* last = first + token.size();
  if (*first == '+') ++first;
  if (first == last) return std::nullopt;
  const char* end = platform::parse_double_prefix(first, last, &value);
  if (end != last) return std::nullopt;
  return value;
}

// The text is a view into the tokenized stream, so a token must not outlive it. The byte offsets
// later become the limits of an Edit.
struct Token {
  std::string_view text;
  std::size_t start = 0, end = 0;
};

bool delimiter(char c) {
  switch (c) {
    case '\0': case '\t': case '\n': case '\f': case '\r': case ' ': case '%': case '(': case ')': case '/':
    case '<': case '>': case '[': case ']': case '{': case '}':
      return true;
    default:
      return false;
  }
}

// Splits a content stream into names, numbers and operators. Strings, comments and brackets yield
// no token, so an "rg" inside "(rg)" is not taken for an operator. Names keep their leading slash.
std::vector<Token> tokenize(std::string_view s) {
  std::vector<Token> tokens;
  std::size_t p = 0;
  const std::size_t n = s.size();
  while (p < n) {
    const char c = s[p];
    if (c == '\0' || c == '\t' || c == '\n' || c == '\f' || c == '\r' || c == ' ' || c == ')' || c == '[' ||
        c == ']' || c == '{' || c == '}') {
      ++p;
    } else if (c == '%') {
      while (p < n && s[p] != '\n' && s[p] != '\r') ++p;
    } else if (c == '(') {
      int depth = 1;
      ++p;
      while (p < n && depth > 0) {
        // An escaped byte is skipped with its backslash, so "\)" does not close the string. The
        // step may pass the end, which the `p < n` tests absorb.
        if (s[p] == '\\') {
          p += 2;
          continue;
        }
        if (s[p] == '(') ++depth;
        if (s[p] == ')') --depth;
        ++p;
      }
    } else if (c == '<') {
      if (p + 1 < n && s[p + 1] == '<') {
        p += 2;
      } else {
        const std::size_t close = s.find('>', p);
        p = close == std::string_view::npos ? n : close + 1;
      }
    } else if (c == '>') {
      p += (p + 1 < n && s[p + 1] == '>') ? 2 : 1;
    } else {
      // The slash is itself a delimiter, so a name starts its scan one byte later; otherwise the
      // token would be empty and `p` would not advance.
      std::size_t q = c == '/' ? p + 1 : p;
      while (q < n && !delimiter(s[q])) ++q;
      tokens.push_back({s.substr(p, q - p), p, q});
      p = q;
    }
  }
  return tokens;
}

// Walks back from the operator at index `op` while the tokens are numbers, then restores their
// written order. `first_start` is set only when at least one number was found.
std::vector<double> operands_before(const std::vector<Token>& tokens, std::size_t op, std::size_t most,
                                    std::size_t* first_start) {
  std::vector<double> values;
  std::size_t i = op;
  // Reads up to one number more than `most`, so a surplus shows: four numbers before "rg" return
  // four values, and the caller's size check refuses them.
  while (i > 0 && values.size() <= most) {
    const std::optional<double> v = operand(tokens[i - 1].text);
    if (!v) break;
    values.push_back(*v);
    *first_start = tokens[i - 1].start;
    --i;
  }
  std::reverse(values.begin(), values.end());
  return values;
}

// Packs the colour as 0xRRGGBB, the form of the swatch keys. "1 0 0" gives 0xFF0000, and a single
// gray 0.5 becomes round(127.5) = 128 three times, 0x808080.
std::int32_t rgb_key(const std::vector<double>& v) {
  std::int32_t rgb[3];
  for (int k = 0; k < 3; ++k) {
    const double x = std::round((v.size() == 1 ? v[0] : v[static_cast<std::size_t>(k)]) * 255);
    // Written as a negation so that NaN fails too. Swatch keys are never negative, so -1 finds no
    // swatch.
    if (!(x >= 0 && x <= 255)) return -1;
    rgb[k] = static_cast<std::int32_t>(x);
  }
  return rgb[0] << 16 | rgb[1] << 8 | rgb[2];
}

// Colour space in force for fill or stroke: `name` is the operand of the last cs or CS, and
// `converted` says the output stream has switched to CMYK since then.
struct SpaceState {
  std::string name;
  bool named = false;
  bool converted = false;
};

// Replaces the bytes from `start` up to but not including `end` with `text`; the offsets refer to
// the stream before editing.
struct Edit {
  std::size_t start = 0, end = 0;
  std::string text;
};

}  // namespace

// Reads the swatch list from the se:swatches attribute and returns the entries that have numeric
// plates and a six-digit hex and count as used. `complete` turns true only if the list parses and
// each entry has a name, hex and id; the early returns leave it false.
std::vector<UsedSwatch> used_cmyk_swatches(const std::string& svg, bool* complete) {
  if (complete != nullptr) *complete = false;
  const std::optional<std::string_view> raw = quoted_value(svg, "se:swatches", 0);
  if (!raw) return {};
  std::string value(*raw);
  // The ampersand is decoded last; done first, "&amp;quot;" would become "&quot;" and then a
  // quote, one decoding too many.
  if (value.find('&') != std::string::npos) {
    replace_all(value, "&quot;", "\"");
    replace_all(value, "&lt;", "<");
    replace_all(value, "&gt;", ">");
    replace_all(value, "&amp;", "&");
  }
  std::string json_text;
  // The attribute holds either the JSON array itself, known by its bracket, or base64 of it.
  if (!value.empty() && value[0] == '[') {
    json_text = value;
  } else if (!platform::base64_decode_strict(value, &json_text)) {
    return {};
  }
  // Parsing runs with exceptions off, so malformed JSON arrives as a discarded value and is tested
  // on the next line.
  const nlohmann::json list = nlohmann::json::parse(json_text, nullptr, false);
  if (list.is_discarded() || !list.is_array() || list.empty()) return {};
  bool all = true;
  for (const nlohmann::json& entry : list)
    if (!entry.is_object() || !entry.contains("name") || !entry.contains("hex") || !entry.contains("id")) all = false;
  std::set<std::string> ids;
  for (const char* name : {"se:fill-swatch", "se:stroke-swatch"}) {
    // `from` is both the start and the output offset, so each round continues after the previous
    // attribute value.
    std::size_t from = 0;
    while (const std::optional<std::string_view> id = quoted_value(svg, name, from, &from)) ids.emplace(*id);
  }
  const std::string text = lower(svg);
  std::vector<UsedSwatch> used;
  for (const nlohmann::json& entry : list) {
    if (!entry.is_object()) continue;
    bool numbers = true;
    for (const char* plate : {"c", "m", "y", "k"})
      if (!entry.contains(plate) || !entry[plate].is_number()) numbers = false;
    if (!numbers || !entry.contains("hex") || !entry["hex"].is_string()) continue;
    const std::string hex = lower(entry["hex"].get<std::string>());
    if (hex == "none" || hex.size() != 7 || hex[0] != '#') continue;
    std::int32_t key = 0;
    const auto [end, error] = std::from_chars(hex.data() + 1, hex.data() + 7, key, 16);
    // from_chars accepts a minus sign for a signed type, so "#-12345" has to be refused by hand.
    if (error != std::errc() || end != hex.data() + 7 || hex[1] == '-' || hex[1] == '+') continue;
    const bool named = entry.contains("id") && ids.count(id_text(entry["id"])) != 0;
    // An entry counts as used when a fill or stroke refers to its id, or when its hex occurs in
    // the lower-cased SVG text.
    if (!named && text.find(hex) == std::string::npos) continue;
    // Plates are percentages in the list and fractions in PDF operators: 35 becomes 0.35.
    used.push_back({key, {entry["c"].get<double>() / 100, entry["m"].get<double>() / 100,
                          entry["y"].get<double>() / 100, entry["k"].get<double>() / 100}});
  }
  if (complete != nullptr) *complete = all;
  return used;
}

// All or nothing: one incomplete list entry gives an empty map, which makes postprocess_pdf return
// its input. When two swatches share an RGB key, emplace keeps the first.
SwatchMap pdf_swatch_metadata(const std::string& svg) {
  bool complete = false;
  const std::vector<UsedSwatch> used = used_cmyk_swatches(svg, &complete);
  SwatchMap map;
  if (!complete) return map;
  for (const UsedSwatch& s : used) map.emplace(s.key, s.cmyk);
  return map;
}

// Unlike pdf_swatch_metadata this ignores completeness, and for a repeated RGB key the last swatch
// wins.
SwatchMap cmyk_plates(const std::string& svg) {
  SwatchMap map;
  for (const UsedSwatch& s : used_cmyk_swatches(svg)) map[s.key] = s.cmyk;
  return map;
}

// Writes whole numbers without a point and others with at most four decimals: 0.35 goes through
// "0.3500" to "0.35". The bound of 9e18 keeps the cast within long long.
std::string pdf_number(double value) {
  if (std::isfinite(value) && value == std::trunc(value) && std::fabs(value) < 9e18)
    return std::to_string(static_cast<long long>(value));
  char buffer[64];
  const auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 4);
  if (error != std::errc()) return "0";
  // Fixed format with four decimals has a point, so trimming zeros cannot shorten the integer
  // part. A tiny negative such as -0.00001 ends as "-0" and is written as "0".
  std::string text(buffer, end);
  while (!text.empty() && text.back() == '0') text.pop_back();
  if (!text.empty() && text.back() == '.') text.pop_back();
  if (text == "-0" || text.empty()) text = "0";
  return text;
}

std::string pdf_cmyk_text(const SwatchCmyk& v) {
  return pdf_number(v.c) + " " + pdf_number(v.m) + " " + pdf_number(v.y) + " " + pdf_number(v.k);
}

// Walks the operators in order, tracking the fill and stroke spaces, and gathers edits that are
// applied at the end. Returns false with `out` untouched when nothing matched or an inline image
// occurs; `count` is the number of colours converted.
bool pdf_rgb_to_cmyk(const std::vector<std::uint8_t>& stream, const SwatchMap& swatches, std::vector<std::uint8_t>& out,
                     std::int32_t& count) {
  count = 0;
  const std::string_view s(reinterpret_cast<const char*>(stream.data()), stream.size());
  const std::vector<Token> tokens = tokenize(s);
  SpaceState fill, stroke;
  std::vector<std::pair<SpaceState, SpaceState>> saved;
  std::vector<Edit> edits;
  for (std::size_t i = 0; i < tokens.size(); ++i) {
    const std::string_view op = tokens[i].text;
    // Inline image data is raw bytes that the tokenizer would misread as operators, so the whole
    // stream is given up.
    if (op == "BI") return false;
    if (op == "q") {
      // q and Q save and restore the colour spaces along with the graphics state, so the tracked
      // pair must follow. A Q without a matching q changes nothing here.
      saved.emplace_back(fill, stroke);
    } else if (op == "Q") {
      if (!saved.empty()) {
        fill = saved.back().first;
        stroke = saved.back().second;
        saved.pop_back();
      }
    } else if (op == "cs" || op == "CS") {
      if (i > 0 && !tokens[i - 1].text.empty() && tokens[i - 1].text[0] == '/') {
        SpaceState chosen;
        chosen.name = std::string(tokens[i - 1].text);
        chosen.named = true;
        if (op == "cs")
          fill = chosen;
        else
          stroke = chosen;
      }
    } else if (op == "rg" || op == "g" || op == "RG" || op == "G") {
      const std::size_t want = (op == "rg" || op == "RG") ? 3 : 1;
      std::size_t first = 0;
      const std::vector<double> v = operands_before(tokens, i, want, &first);
      if (v.size() != want) continue;
      const bool is_fill = op == "rg" || op == "g";
      SpaceState& state = is_fill ? fill : stroke;
      const auto found = swatches.find(rgb_key(v));
      // These operators select a device space themselves, so a name chosen earlier by cs no longer
      // applies, whether or not a swatch matches.
      state = SpaceState();
      if (found == swatches.end()) continue;
      Edit edit;
      edit.start = first;
      edit.end = tokens[i].end;
      edit.text = pdf_cmyk_text(found->second) + (is_fill ? " k" : " K");
      edits.push_back(std::move(edit));
      ++count;
      state.converted = true;
    } else if (op == "sc" || op == "scn" || op == "SC" || op == "SCN") {
      std::size_t first = 0;
      const std::vector<double> v = operands_before(tokens, i, 4, &first);
      // One value is read as gray and three as RGB. A pattern such as "/P1 scn" has a name right
      // before the operator, so no operands are collected and it is passed over.
      if (v.size() != 1 && v.size() != 3) continue;
      const bool is_fill = op == "sc" || op == "scn";
      SpaceState& state = is_fill ? fill : stroke;
      const auto found = swatches.find(rgb_key(v));
      if (found != swatches.end()) {
        Edit edit;
        edit.start = first;
        edit.end = tokens[i].end;
        // The CMYK space must be selected before four values can be given. With a red swatch of 0
        // 1 1 0, "1 0 0 sc" becomes "/DeviceCMYK cs 0 1 1 0 scn".
        edit.text = std::string(is_fill ? "/DeviceCMYK cs " : "/DeviceCMYK CS ") + pdf_cmyk_text(found->second) +
                    (is_fill ? " scn" : " SCN");
        edits.push_back(std::move(edit));
        ++count;
        state.converted = true;
      } else if (state.converted && state.named) {
        // An earlier edit left DeviceCMYK selected, but this colour has no swatch, so its own
        // space is selected again first: "0 0 1 sc" becomes "/Cs1 cs 0 0 1 sc". Such repairs are
        // not counted.
        std::string text = state.name + (is_fill ? " cs" : " CS");
        for (double x : v) text += " " + pdf_number(x);
        text += " " + std::string(op);
        Edit edit;
        edit.start = first;
        edit.end = tokens[i].end;
        edit.text = std::move(text);
        edits.push_back(std::move(edit));
        state.converted = false;
      }
    }
  }
  if (count == 0) return false;
  out.clear();
  out.reserve(stream.size() + edits.size() * 8);
  // Edits are in ascending order and do not overlap, because operand collection stops at the
  // preceding operator. One forward pass therefore copies the gaps and inserts the new text.
  std::size_t at = 0;
  for (const Edit& e : edits) {
    out.insert(out.end(), stream.begin() + static_cast<std::ptrdiff_t>(at), stream.begin() + static_cast<std::ptrdiff_t>(e.start));
    out.insert(out.end(), e.text.begin(), e.text.end());
    at = e.end;
  }
  out.insert(out.end(), stream.begin() + static_cast<std::ptrdiff_t>(at), stream.end());
  return true;
}

namespace {

// Window bits of -15 select raw deflate data with no zlib header or checksum; flate_inflate and
// flate_deflate deal with that wrapper. On failure `out` may hold partial data, so callers must
// check the result.
bool raw_deflate_codec(const std::vector<std::uint8_t>& in, bool encode, std::vector<std::uint8_t>& out) {
  out.clear();
  z_stream z{};
  // The fastest level: re-encoding dominates the rewrite, and content
  // streams of line art compress well at any level.
  const int opened =
      encode ? deflateInit2(&z, Z_BEST_SPEED, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) : inflateInit2(&z, -15);
  if (opened != Z_OK) return false;
  z.next_in = const_cast<Bytef*>(in.data());
  z.avail_in = static_cast<uInt>(in.size());
  std::uint8_t chunk[65536];
  int status = Z_OK;
  while (true) {
    z.next_out = chunk;
    z.avail_out = sizeof chunk;
    status = encode ? deflate(&z, Z_FINISH) : inflate(&z, Z_FINISH);
    out.insert(out.end(), chunk, chunk + (sizeof chunk - z.avail_out));
    if (status == Z_STREAM_END) break;
    // Z_BUF_ERROR with a full chunk only means more output is waiting, so the loop goes on with an
    // empty chunk.
    if (status != Z_OK && status != Z_BUF_ERROR) break;
    if (status == Z_BUF_ERROR && z.avail_out != 0) break;  // the input ended early
  }
  if (encode)
    deflateEnd(&z);
  else
    inflateEnd(&z);
  return status == Z_STREAM_END;
}

// Byte offsets into the PDF: `start` is at the object number, `body_start` just after "obj", and
// `body_end` after the closing ">>" or, for a non-dictionary, at "endobj". Both stream fields stay
// -1 when there is no stream.
struct ObjectSpan {
  long long num = 0;
  std::size_t start = 0, end = 0, body_start = 0, body_end = 0;
  long long stream_start = -1, stream_length = -1;
};

std::size_t skip_pdf_space(const std::string& t, std::size_t p) {
  while (p < t.size() && pdf_space(t[p])) ++p;
  return p;
}
std::size_t skip_regex_space(std::string_view t, std::size_t p) {
  while (p < t.size() && regex_space(t[p])) ++p;
  return p;
}
// `p` may equal the size, which compares an empty view, but substr throws if it lies beyond.
bool at_word(std::string_view t, std::size_t p, std::string_view w) { return t.substr(p, w.size()) == w; }

// At `p`: digits, \s+, "0", \s+, "obj", a word boundary; the offset after
// "obj" and the number, or npos.
std::size_t object_header(std::string_view t, std::size_t p, long long* number, bool strict_space) {
  // With `strict_space` the PDF whitespace set applies, and neither the space before "obj" nor the
  // word boundary after it is required. Only generation 0 is accepted: "12 0 obj" returns 8, "12 1
  // obj" fails.
  std::size_t q = p;
  while (q < t.size() && digit(t[q])) ++q;
  if (q == p) return std::string_view::npos;
  const auto [e, err] = std::from_chars(t.data() + p, t.data() + q, *number);
  if (err != std::errc()) return std::string_view::npos;
  std::size_t r = q;
  while (r < t.size() && (strict_space ? pdf_space(t[r]) : regex_space(t[r]))) ++r;
  if (r == q || r >= t.size() || t[r] != '0') return std::string_view::npos;
  ++r;
  std::size_t s = r;
  while (s < t.size() && (strict_space ? pdf_space(t[s]) : regex_space(t[s]))) ++s;
  if (!strict_space && s == r) return std::string_view::npos;
  if (!at_word(t, s, "obj")) return std::string_view::npos;
  s += 3;
  if (!strict_space && s < t.size() && word(t[s])) return std::string_view::npos;
  return s;
}

// "/Length\s+(\d+)" and, with `indirect`, "\s+0\s+R" after it; the digits' span.
bool length_entry(std::string_view body, bool indirect, std::size_t* from, std::size_t* digits_end,
                  std::size_t* match_end) {
  for (std::size_t at = body.find("/Length"); at != std::string_view::npos; at = body.find("/Length", at + 1)) {
    std::size_t p = at + 7;
    const std::size_t q = skip_regex_space(body, p);
    // Whitespace must follow the key, which keeps longer keys such as /Length1 from matching.
    if (q == p) continue;
    std::size_t d = q;
    while (d < body.size() && digit(body[d])) ++d;
    if (d == q) continue;
    std::size_t e = d;
    bool has_ref = false;
    {
      const std::size_t s1 = skip_regex_space(body, d);
      if (s1 > d && s1 < body.size() && body[s1] == '0') {
        const std::size_t s2 = skip_regex_space(body, s1 + 1);
        if (s2 > s1 + 1 && s2 < body.size() && body[s2] == 'R') {
          has_ref = true;
          e = s2 + 1;
        }
      }
    }
    // Without `indirect` a reference is still accepted, and the match then covers all of "/Length
    // 12 0 R". Replacing only the digits would leave a stray "0 R" behind.
    if (indirect && !has_ref) continue;
    *from = at;
    *digits_end = d;
    *match_end = indirect || has_ref ? e : d;
    (void)q;
    return true;
  }
  return false;
}

// Looks up a length stored as an object of its own: for 7, "7 0 obj 1234 endobj" gives 1234.
// Returns -1 if there is no such object, which makes scan_objects fail.
long long indirect_length(const std::string& pdf, long long number) {
  const std::string digits = std::to_string(number);
  for (std::size_t at = pdf.find(digits); at != std::string::npos; at = pdf.find(digits, at + 1)) {
    // Prevents the 7 in "17 0 obj" from matching; the comparison with `n` rules out longer numbers
    // such as 75.
    if (at > 0 && word(pdf[at - 1])) continue;
    long long n = 0;
    std::size_t p = object_header(pdf, at, &n, false);
    if (p == std::string::npos || n != number) continue;
    p = skip_regex_space(pdf, p);
    std::size_t d = p;
    while (d < pdf.size() && digit(pdf[d])) ++d;
    if (d == p) continue;
    const std::size_t e = skip_regex_space(pdf, d);
    if (!at_word(pdf, e, "endobj")) continue;
    long long value = -1;
    std::from_chars(pdf.data() + p, pdf.data() + d, value);
    return value;
  }
  return -1;
}

// Takes the last trailer in the file and copies its dictionary with the outer brackets, counting
// nested "<<" and ">>" to find the end.
bool trailer_dict(const std::string& pdf, std::string& out) {
  const std::size_t at = pdf.rfind("trailer");
  if (at == std::string::npos) return false;
  std::size_t p = at + 7;
  while (p < pdf.size() && (pdf[p] == '\n' || pdf[p] == '\t' || pdf[p] == '\r' || pdf[p] == ' ')) ++p;
  if (!at_word(pdf, p, "<<")) return false;
  int depth = 0;
  std::size_t q = p;
  while (q + 1 < pdf.size()) {
    if (pdf[q] == '<' && pdf[q + 1] == '<') {
      ++depth;
      q += 2;
    } else if (pdf[q] == '>' && pdf[q + 1] == '>') {
      q += 2;
      if (--depth == 0) {
        out = pdf.substr(p, q - p);
        return true;
      }
    } else {
      ++q;
    }
  }
  return false;
}

// Reads objects back to back from the first header until xref, trailer or the end of the file.
// Anything unexpected between them returns false, so on success the spans cover every object in
// that run.
bool scan_objects(const std::string& t, std::vector<ObjectSpan>& spans) {
  std::size_t p = std::string::npos;
  for (std::size_t i = 0; i < t.size(); ++i) {
    if (!digit(t[i]) || (i > 0 && digit(t[i - 1]))) continue;
    long long n = 0;
    if (object_header(t, i, &n, false) != std::string::npos) {
      p = i;
      break;
    }
  }
  if (p == std::string::npos) return false;
  while (true) {
    ObjectSpan span;
    span.start = p;
    if (p >= t.size() || !digit(t[p])) return false;
    std::size_t q = object_header(t, p, &span.num, true);
    if (q == std::string::npos) return false;
    span.body_start = q;
    q = skip_pdf_space(t, q);
    if (at_word(t, q, "<<")) {
      int depth = 0;
      while (true) {
        if (q + 1 >= t.size()) return false;
        if (t[q] == '<' && t[q + 1] == '<') {
          ++depth;
          q += 2;
        } else if (t[q] == '>' && t[q + 1] == '>') {
          q += 2;
          if (--depth == 0) break;
        } else {
          ++q;
        }
      }
      span.body_end = q;
      q = skip_pdf_space(t, q);
      if (at_word(t, q, "stream")) {
        std::size_t s = q + 6;
        if (s < t.size() && t[s] == '\r') ++s;
        if (s < t.size() && t[s] == '\n') ++s;
        const std::string_view body(t.data() + span.body_start, span.body_end - span.body_start);
        std::size_t from = 0, digits_end = 0, match_end = 0;
        long long length = -1;
        // The reference form is tried first, because the direct form would take the object number
        // in "/Length 12 0 R" for a length of 12.
        if (length_entry(body, true, &from, &digits_end, &match_end)) {
          const std::size_t d0 = skip_regex_space(body, from + 7);
          long long ref = 0;
          std::from_chars(body.data() + d0, body.data() + digits_end, ref);
          length = indirect_length(t, ref);
        } else if (length_entry(body, false, &from, &digits_end, &match_end)) {
          const std::size_t d0 = skip_regex_space(body, from + 7);
          std::from_chars(body.data() + d0, body.data() + digits_end, length);
        }
        if (length < 0 || s + static_cast<std::size_t>(length) > t.size()) return false;
        span.stream_start = static_cast<long long>(s);
        span.stream_length = length;
        q = skip_pdf_space(t, s + static_cast<std::size_t>(length));
        // Checks the length: "endstream" must follow the counted bytes, with only whitespace
        // between.
        if (!at_word(t, q, "endstream")) return false;
        q = skip_pdf_space(t, q + 9);
      }
    } else {
      const std::size_t e = t.find("endobj", q);
      if (e == std::string::npos) return false;
      span.body_end = e;
      q = e;
    }
    q = skip_pdf_space(t, q);
    if (at_word(t, q, "endobj")) {
      span.end = q + 6;
    } else if (span.stream_start >= 0) {
      // A stream object may lack "endobj"; its span then ends where the next item begins.
      span.end = q;
    } else {
      return false;
    }
    spans.push_back(span);
    p = skip_pdf_space(t, span.end);
    if (p >= t.size() || at_word(t, p, "xref") || at_word(t, p, "trailer")) return true;
    if (!digit(t[p])) return false;
  }
}

// Collects the object numbers of references with generation 0: "5 0 R 8 0 R" adds 5 and 8.
void add_references(std::string_view text, std::set<long long>& out) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (!digit(text[i]) || (i > 0 && digit(text[i - 1]))) continue;
    std::size_t d = i;
    while (d < text.size() && digit(text[d])) ++d;
    const std::size_t s1 = skip_regex_space(text, d);
    if (s1 == d || s1 >= text.size() || text[s1] != '0') continue;
    const std::size_t s2 = skip_regex_space(text, s1 + 1);
    if (s2 == s1 + 1 || s2 >= text.size() || text[s2] != 'R') continue;
    long long n = 0;
    std::from_chars(text.data() + i, text.data() + d, n);
    out.insert(n);
  }
}

// Adds the streams that hold drawing operators: those named by /Contents, as an array or a single
// reference, and the object itself when its dictionary mentions a form.
void content_streams(std::string_view body, long long self, std::set<long long>& out) {
  for (std::size_t at = body.find("/Contents"); at != std::string_view::npos; at = body.find("/Contents", at + 1)) {
    const std::size_t p = skip_regex_space(body, at + 9);
    if (p < body.size() && body[p] == '[') {
      const std::size_t close = body.find(']', p);
      if (close != std::string_view::npos) add_references(body.substr(p + 1, close - p - 1), out);
    } else if (p > at + 9 && p < body.size() && digit(body[p])) {
      std::size_t d = p;
      while (d < body.size() && digit(body[d])) ++d;
      std::set<long long> one;
      // The short window is long enough to see the "0 R" after the number. It may reach into a
      // later reference, so only `n` itself is taken from the set.
      add_references(body.substr(p, std::min(body.size(), d + 16) - p), one);
      long long n = 0;
      std::from_chars(body.data() + p, body.data() + d, n);
      if (one.count(n) != 0) out.insert(n);
    }
  }
  if (body.find("/Subtype") != std::string_view::npos && body.find("/Form") != std::string_view::npos) out.insert(self);
}

}  // namespace

bool flate_inflate(const std::vector<std::uint8_t>& in, std::vector<std::uint8_t>& out) {
  if (in.size() < 3) return false;
  // A low nibble of 8 marks a zlib header naming deflate. Its two bytes are dropped, and raw
  // inflation stops before the trailing checksum; other data is tried as raw deflate.
  if ((in[0] & 0x0F) == 8) return raw_deflate_codec(std::vector<std::uint8_t>(in.begin() + 2, in.end()), false, out);
  return raw_deflate_codec(in, false, out);
}

bool flate_deflate(const std::vector<std::uint8_t>& in, std::vector<std::uint8_t>& out) {
  std::vector<std::uint8_t> raw;
  if (!raw_deflate_codec(in, true, raw)) return false;
  // zlib's checksum covers the uncompressed bytes and is stored high byte first; with the two
  // header bytes it makes up the six extra bytes reserved below.
  const uLong sum = adler32(adler32(0L, Z_NULL, 0), in.data(), static_cast<uInt>(in.size()));
  out.clear();
  out.reserve(raw.size() + 6);
  out.push_back(0x78);
  out.push_back(0x5E);
  out.insert(out.end(), raw.begin(), raw.end());
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<std::uint8_t>((sum >> shift) & 0xFF));
  return true;
}

// Returns the PDF with matching colours converted, or the input itself when the file does not fit
// or nothing matches. `replaced` becomes nonzero only when a rewritten file is returned.
std::string postprocess_pdf(const std::string& pdf, const std::string& svg, std::int32_t* replaced) {
  if (replaced != nullptr) *replaced = 0;
  const SwatchMap swatches = pdf_swatch_metadata(svg);
  if (swatches.empty() || pdf.size() < 17 || pdf.compare(0, 5, "%PDF-") != 0) return pdf;
  // Object streams, encryption and cross-reference streams hide objects from the plain text scan,
  // or need a different table from the one written below.
  for (const char* foreign : {"/ObjStm", "/Encrypt", "/Type /XRef", "/Type/XRef"})
    if (pdf.find(foreign) != std::string::npos) return pdf;
  if (pdf.find("trailer") == std::string::npos) return pdf;
  std::vector<ObjectSpan> spans;
  if (!scan_objects(pdf, spans) || spans.empty()) return pdf;
  std::vector<long long> numbers;
  for (const ObjectSpan& s : spans) numbers.push_back(s.num);
  std::sort(numbers.begin(), numbers.end());
  // The numbers must be exactly 1 to N, without gaps or duplicates, since `offsets` is indexed by
  // number and the new table is a single section.
  for (std::size_t i = 0; i < numbers.size(); ++i)
    if (numbers[i] != static_cast<long long>(i) + 1) return pdf;
  std::set<long long> wanted;
  for (const ObjectSpan& s : spans)
    content_streams(std::string_view(pdf).substr(s.body_start, s.body_end - s.body_start), s.num, wanted);
  std::vector<std::optional<std::string>> rewritten(spans.size());
  std::int32_t total = 0;
  for (std::size_t i = 0; i < spans.size(); ++i) {
    const ObjectSpan& s = spans[i];
    if (s.stream_start < 0 || wanted.count(s.num) == 0) continue;
    std::string body = pdf.substr(s.body_start, s.body_end - s.body_start);
    const bool flate = body.find("/FlateDecode") != std::string::npos;
    // Only plain or Flate streams are rewritten; decode parameters could call for a predictor step
    // that is not done here.
    if ((body.find("/Filter") != std::string::npos && !flate) || body.find("/DecodeParms") != std::string::npos)
      continue;
    std::vector<std::uint8_t> bytes(pdf.begin() + s.stream_start, pdf.begin() + s.stream_start + s.stream_length);
    std::vector<std::uint8_t> decoded;
    if (flate) {
      if (!flate_inflate(bytes, decoded)) continue;
    } else {
      decoded = bytes;
    }
    std::vector<std::uint8_t> changed;
    std::int32_t count = 0;
    if (!pdf_rgb_to_cmyk(decoded, swatches, changed, count) || count == 0) continue;
    std::vector<std::uint8_t> stored;
    if (flate) {
      if (!flate_deflate(changed, stored)) continue;
    } else {
      stored = std::move(changed);
    }
    std::size_t from = 0, digits_end = 0, match_end = 0;
    if (!length_entry(body, false, &from, &digits_end, &match_end)) continue;
    // The new length is written directly, even where it was a reference. A separate length object
    // is still copied out, so the numbering stays complete.
    body.replace(from, match_end - from, "/Length " + std::to_string(stored.size()));
    std::string text = std::to_string(s.num) + " 0 obj\n" + body + "\nstream\n";
    text.append(stored.begin(), stored.end());
    text += "\nendstream\nendobj";
    rewritten[i] = std::move(text);
    total += count;
  }
  if (total == 0) return pdf;
  std::string trailer;
  if (!trailer_dict(pdf, trailer)) return pdf;
  // Keeps everything before the first object, including the version header.
  std::string out = pdf.substr(0, spans.front().start);
  std::vector<std::size_t> offsets(spans.size() + 1, 0);
  for (std::size_t i = 0; i < spans.size(); ++i) {
    // Recorded before the object is appended: rewritten streams change size, so each later object
    // may move.
    offsets[static_cast<std::size_t>(spans[i].num)] = out.size();
    if (rewritten[i])
      out += *rewritten[i];
    else
      out.append(pdf, spans[i].start, spans[i].end - spans[i].start);
    out += '\n';
  }
  const std::size_t xref = out.size();
  out += "xref\n0 " + std::to_string(spans.size() + 1) + "\n0000000000 65535 f \n";
  for (std::size_t k = 1; k <= spans.size(); ++k) {
    char entry[32];
    // A table entry must be exactly 20 bytes, which the space before the newline completes: 10
    // digits, space, 5 digits, space, "n", space, newline.
    std::snprintf(entry, sizeof entry, "%010zu 00000 n \n", offsets[k]);
    out += entry;
  }
  // The old trailer dictionary still fits because the objects it refers to keep their numbers.
  out += "trailer\n" + trailer + "\nstartxref\n" + std::to_string(xref) + "\n%%EOF\n";
  if (replaced != nullptr) *replaced = total;
  return out;
}

}  // namespace svgexport
