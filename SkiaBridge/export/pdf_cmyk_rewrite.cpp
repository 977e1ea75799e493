/*
 * Finds the CMYK swatches an SVG uses and replaces matching RGB and gray colour operators in a
 * decoded PDF content stream. The swatch half reads the JSON list from the SVG text and yields a
 * map from RGB key to CMYK. The stream half splits the bytes into tokens, follows the fill and
 * stroke colour spaces through them, and collects edits as byte ranges. The edits are spliced in
 * at the end, so bytes outside them are copied exactly. Tokens are views into the input stream,
 * which must outlive them.
 */
#include "SkiaBridge/export/pdf_cmyk_rewrite.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <memory>
#include <optional>
#include <set>
#include <string_view>

#include <nlohmann/json.hpp>
#include <qpdf/BufferInputSource.hh>
#include <qpdf/QPDFTokenizer.hh>

#include "platform/base64.h"
#include "platform/numbers.h"

namespace svgexport {

namespace {

// The value of the first `name="…"` at or after `from`; `next` gets the
// offset after its closing quote.
std::optional<std::string_view> quoted_value(std::string_view text, std::string_view name, std::size_t from,
                                             std::size_t* next = nullptr) {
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
  // The search goes on after the inserted text, so a replacement is not itself replaced again.
  for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
    text.replace(at, from.size(), to);
}

std::string lower(std::string_view text) {
  std::string out(text);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}

// Text ids lose their JSON quotes and a number such as 7 becomes "7", so both compare with the
// attribute text in the SVG.
std::string id_text(const nlohmann::json& id) { return id.is_string() ? id.get<std::string>() : id.dump(); }

bool digit(char c) { return c >= '0' && c <= '9'; }

// Whole-token number: digits, signs and points only, read completely.
std::optional<double> operand(std::string_view token) {
  if (token.empty()) return std::nullopt;
  // Filtering the characters first keeps out forms that are no PDF numbers, such as 1e3 or a word
  // like inf, whatever the number parser would accept.
  for (char c : token)
    if (!digit(c) && c != '+' && c != '-' && c != '.') return std::nullopt;
  double value = 0;
  const char* first = token.data();
  const char* last = first + token.size();
  if (*first == '+') ++first;
  if (first == last) return std::nullopt;
  const char* end = platform::parse_double_prefix(first, last, &value);
  // A token read in part, such as 1.2.3, is no number.
  if (end != last) return std::nullopt;
  return value;
}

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

// Where the data of an inline image ends (at its "EI"), the data starting
// after the one white-space byte that follows "ID" at `at`; found as qpdf
// finds it, so binary samples are never read as operators. None when the
// data has no end.
std::optional<std::size_t> inline_image_end(std::string_view s, std::size_t at, std::shared_ptr<InputSource>& source) {
  // Here `at` is the offset just past "ID". The input source holds a copy of the whole stream, so
  // it is made for the first inline image and shared by the later ones.
  if (at >= s.size()) return std::nullopt;
  try {
    if (!source) source = std::make_shared<BufferInputSource>("content stream", std::string(s));
    source->seek(static_cast<qpdf_offset_t>(at + 1), SEEK_SET);
    QPDFTokenizer tokenizer;
    tokenizer.expectInlineImage(source);
    const QPDFTokenizer::Token token = tokenizer.readToken(source, "content stream", true);
    const qpdf_offset_t end = source->tell();
    if (token.getType() != QPDFTokenizer::tt_inline_image || end < 0 || static_cast<std::size_t>(end) > s.size())
      return std::nullopt;
    return static_cast<std::size_t>(end);
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

// None when an inline image's data has no end.
std::optional<std::vector<Token>> tokenize(std::string_view s) {
  std::vector<Token> tokens;
  std::shared_ptr<InputSource> source;
  std::size_t p = 0;
  const std::size_t n = s.size();
  while (p < n) {
    const char c = s[p];
    // Brackets separate tokens but leave none of their own: "[3 5] 0 d" gives 3, 5, 0 and d.
    if (c == '\0' || c == '\t' || c == '\n' || c == '\f' || c == '\r' || c == ' ' || c == ')' || c == '[' ||
        c == ']' || c == '{' || c == '}') {
      ++p;
    } else if (c == '%') {
      while (p < n && s[p] != '\n' && s[p] != '\r') ++p;
    } else if (c == '(') {
      // Parentheses may nest inside a string, so the depth is counted, and a backslash skips the
      // character after it so that "\)" does not close the string. Words in shown text are thus
      // not taken for operators.
      int depth = 1;
      ++p;
      while (p < n && depth > 0) {
        if (s[p] == '\\') {
          p += 2;
          continue;
        }
        if (s[p] == '(') ++depth;
        if (s[p] == ')') --depth;
        ++p;
      }
    } else if (c == '<') {
      // A dictionary loses just its "<<", and its keys and values become tokens. A hex string is
      // skipped whole, up to the end of the stream if it is not closed.
      if (p + 1 < n && s[p + 1] == '<') {
        p += 2;
      } else {
        const std::size_t close = s.find('>', p);
        p = close == std::string_view::npos ? n : close + 1;
      }
    } else if (c == '>') {
      p += (p + 1 < n && s[p + 1] == '>') ? 2 : 1;
    } else {
      // A name keeps its slash, which is itself a delimiter and so has to be stepped over first.
      // The branches above take the delimiters, so a token has at least one character and the loop
      // moves on.
      std::size_t q = c == '/' ? p + 1 : p;
      while (q < n && !delimiter(s[q])) ++q;
      tokens.push_back({s.substr(p, q - p), p, q});
      p = q;
      if (tokens.back().text == "ID") {
        const std::optional<std::size_t> end = inline_image_end(s, q, source);
        if (!end) return std::nullopt;
        p = *end;
      }
    }
  }
  return tokens;
}

std::vector<double> operands_before(const std::vector<Token>& tokens, std::size_t op, std::size_t most,
                                    std::size_t* first_start) {
  std::vector<double> values;
  std::size_t i = op;
  // One value more than `most` may be gathered, so that a caller can tell too many operands from
  // the right number: with most 3, "9 1 0 0 rg" gives four values and is left alone. *first_start
  // ends at the leftmost number taken and is not set when there is none.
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

// Takes one gray value or three RGB values. "1 0.5 0" gives 255, 128 and 0, so the key is
// 16744448; a single gray value fills the three channels. A value outside the range gives -1,
// which no swatch has as its key. The negated test also catches NaN.
std::int32_t rgb_key(const std::vector<double>& v) {
  std::int32_t rgb[3];
  for (int k = 0; k < 3; ++k) {
    const double x = std::round((v.size() == 1 ? v[0] : v[static_cast<std::size_t>(k)]) * 255);
    if (!(x >= 0 && x <= 255)) return -1;
    rgb[k] = static_cast<std::int32_t>(x);
  }
  return rgb[0] << 16 | rgb[1] << 8 | rgb[2];
}

// The colour space in force for fill or stroke at one point of the stream. `name` is the space
// last chosen by cs or CS, with its slash. `converted` tells that the rewritten stream has moved
// to CMYK there while the source has not.
struct SpaceState {
  std::string name;
  bool named = false;
  bool converted = false;
};

// A byte range of the source and the text that takes its place. Edits are made in stream order and
// cannot overlap, because the walk back over operands stops at the operator before.
struct Edit {
  std::size_t start = 0, end = 0;
  std::string text;
};

}  // namespace

std::vector<UsedSwatch> used_cmyk_swatches(const std::string& svg, bool* complete) {
  if (complete != nullptr) *complete = false;
  const std::optional<std::string_view> raw = quoted_value(svg, "se:swatches", 0);
  if (!raw) return {};
  std::string value(*raw);
  // The ampersand is decoded last: "&amp;lt;" has to become "&lt;" and not "<".
  if (value.find('&') != std::string::npos) {
    replace_all(value, "&quot;", "\"");
    replace_all(value, "&lt;", "<");
    replace_all(value, "&gt;", ">");
    replace_all(value, "&amp;", "&");
  }
  std::string json_text;
  // The list is either plain JSON, known by its opening bracket, or base64 of JSON.
  if (!value.empty() && value[0] == '[') {
    json_text = value;
  } else if (!platform::base64_decode_strict(value, &json_text)) {
    return {};
  }
  // Parsing with exceptions off gives a discarded value on bad JSON, which ends in an empty result
  // with *complete still false.
  const nlohmann::json list = nlohmann::json::parse(json_text, nullptr, false);
  if (list.is_discarded() || !list.is_array() || list.empty()) return {};
  bool all = true;
  // Completeness is judged over the whole list, including entries the loop below leaves out
  // because they are unused or have no plates.
  for (const nlohmann::json& entry : list)
    if (!entry.is_object() || !entry.contains("name") || !entry.contains("hex") || !entry.contains("id")) all = false;
  std::set<std::string> ids;
  for (const char* name : {"se:fill-swatch", "se:stroke-swatch"}) {
    // `from` moves past the closing quote on each find, so the loop ends after the last attribute.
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
    // from_chars accepts a minus sign, so a text such as "#-12345" would otherwise pass as a
    // negative key.
    if (error != std::errc() || end != hex.data() + 7 || hex[1] == '-' || hex[1] == '+') continue;
    const bool named = entry.contains("id") && ids.count(id_text(entry["id"])) != 0;
    if (!named && text.find(hex) == std::string::npos) continue;
    // The list holds percentages and the map holds fractions: 80 becomes 0.8.
    used.push_back({key, {entry["c"].get<double>() / 100, entry["m"].get<double>() / 100,
                          entry["y"].get<double>() / 100, entry["k"].get<double>() / 100}});
  }
  if (complete != nullptr) *complete = all;
  return used;
}

SwatchMap pdf_swatch_metadata(const std::string& svg) {
  bool complete = false;
  const std::vector<UsedSwatch> used = used_cmyk_swatches(svg, &complete);
  SwatchMap map;
  // One incomplete entry empties the map, and postprocess_pdf then hands the PDF back unchanged.
  if (!complete) return map;
  for (const UsedSwatch& s : used) map.emplace(s.key, s.cmyk);
  return map;
}

SwatchMap cmyk_plates(const std::string& svg) {
  SwatchMap map;
  for (const UsedSwatch& s : used_cmyk_swatches(svg)) map[s.key] = s.cmyk;
  return map;
}

// Whole numbers are written without a point; the 9e18 bound keeps the cast within long long.
// Others get four decimals with trailing zeros cut: 0.35 goes through "0.3500" to "0.35", and
// -0.00001 through "-0.0000" and "-0" to "0". A number too long for the buffer gives "0". to_chars
// does not depend on the locale, so the decimal sign is always a point.
std::string pdf_number(double value) {
  if (std::isfinite(value) && value == std::trunc(value) && std::fabs(value) < 9e18)
    return std::to_string(static_cast<long long>(value));
  char buffer[64];
  const auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 4);
  if (error != std::errc()) return "0";
  std::string text(buffer, end);
  while (!text.empty() && text.back() == '0') text.pop_back();
  if (!text.empty() && text.back() == '.') text.pop_back();
  if (text == "-0" || text.empty()) text = "0";
  return text;
}

std::string pdf_cmyk_text(const SwatchCmyk& v) {
  return pdf_number(v.c) + " " + pdf_number(v.m) + " " + pdf_number(v.y) + " " + pdf_number(v.k);
}

// Walks the tokens once, keeping the fill and stroke states beside the stream's own graphics
// state, and turns matching colours into edits. With no match it returns false and leaves `out`
// untouched.
bool pdf_rgb_to_cmyk(const std::vector<std::uint8_t>& stream, const SwatchMap& swatches, std::vector<std::uint8_t>& out,
                     std::int32_t& count) {
  count = 0;
  const std::string_view s(reinterpret_cast<const char*>(stream.data()), stream.size());
  const std::optional<std::vector<Token>> parsed = tokenize(s);
  if (!parsed) return false;
  const std::vector<Token>& tokens = *parsed;
  SpaceState fill, stroke;
  std::vector<std::pair<SpaceState, SpaceState>> saved;
  std::vector<Edit> edits;
  for (std::size_t i = 0; i < tokens.size(); ++i) {
    const std::string_view op = tokens[i].text;
    if (op == "q") {
      // q and Q save and restore the colour spaces in the PDF too, so the tracked states must
      // follow. A Q without its q is ignored.
      saved.emplace_back(fill, stroke);
    } else if (op == "Q") {
      if (!saved.empty()) {
        fill = saved.back().first;
        stroke = saved.back().second;
        saved.pop_back();
      }
    } else if (op == "cs" || op == "CS") {
      if (i > 0 && !tokens[i - 1].text.empty() && tokens[i - 1].text[0] == '/') {
        // Choosing a space writes a cs or CS into the output as well, so `converted` starts again
        // at false.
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
      // These operators choose a device space themselves, so a space named earlier by cs or CS no
      // longer applies, whether or not the colour matches.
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
      // Four CMYK operands, or a pattern name before scn, do not give one or three numbers and
      // pass through unchanged.
      if (v.size() != 1 && v.size() != 3) continue;
      const bool is_fill = op == "sc" || op == "scn";
      SpaceState& state = is_fill ? fill : stroke;
      const auto found = swatches.find(rgb_key(v));
      if (found != swatches.end()) {
        Edit edit;
        edit.start = first;
        edit.end = tokens[i].end;
        // The chosen space would not take four operands, so the edit selects DeviceCMYK first. For
        // a red swatch of 0 1 1 0, "1 0 0 sc" becomes "/DeviceCMYK cs 0 1 1 0 scn".
        edit.text = std::string(is_fill ? "/DeviceCMYK cs " : "/DeviceCMYK CS ") + pdf_cmyk_text(found->second) +
                    (is_fill ? " scn" : " SCN");
        edits.push_back(std::move(edit));
        ++count;
        state.converted = true;
      } else if (state.converted && state.named) {
        // An earlier edit left the output in DeviceCMYK while the source still counts on its named
        // space. That space is chosen again before the colour: after "/Cs1 cs" and one converted
        // colour, "0 0 1 sc" becomes "/Cs1 cs 0 0 1 sc".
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
  std::size_t at = 0;
  // Copies the source up to each edit, then its new text, and goes on after the replaced range;
  // the insert after the loop adds the tail.
  for (const Edit& e : edits) {
    out.insert(out.end(), stream.begin() + static_cast<std::ptrdiff_t>(at), stream.begin() + static_cast<std::ptrdiff_t>(e.start));
    out.insert(out.end(), e.text.begin(), e.text.end());
    at = e.end;
  }
  out.insert(out.end(), stream.begin() + static_cast<std::ptrdiff_t>(at), stream.end());
  return true;
}

}  // namespace svgexport
