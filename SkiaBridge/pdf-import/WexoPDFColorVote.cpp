/*
 * Collects signs of CMYK and RGB on a PDF page and turns the counts into a verdict. The vote opens
 * the bytes with qpdf, chooses the page and gives its dictionary to a walker, which passes decoded
 * streams to a small tokenizer and looks into the declared colour spaces. Form XObjects lead it on
 * to further streams and resources. Everything adds to one tally held by reference, so a spent
 * budget or a damaged file cuts the walk short without losing earlier counts.
 */
#include "SkiaBridge/pdf-import/WexoPDFColorVote.h"

// Only the smart pointers of qpdf 11 on; none of its old holders.
#define POINTERHOLDER_TRANSITION 4
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFObjectHandle.hh>

#include "raster-formats/import/pdf_stream_reader.h"

#include <algorithm>
#include <exception>
#include <string>
#include <vector>

namespace skiabridge {

namespace {

// Thrown when the vote's decode budget is spent; caught by the vote itself.
struct BudgetSpent {};

// Each stream visit costs at least this much, so that a fan of empty forms
// drawn from one another cannot make the walk endless either.
constexpr std::size_t kVisitCost = 1024;

class Scan {
 public:
  explicit Scan(WexoPDFColorVote& tally) : tally_(tally) {}

  // Serves pages and forms alike. The page is depth 0, and the depth limit also ends forms that
  // draw each other in a circle. A form reached at depth 4 still has its stream read by xobject,
  // but its resources are not opened.
  void dictionary(QPDFObjectHandle dict, int depth) {
    if (depth > 3 || !dict.isDictionary()) return;
    QPDFObjectHandle contents = dict.getKey("/Contents");
    if (contents.isStream()) {
      stream(contents);
    } else if (contents.isArray()) {
      // Pieces of a split content stream are scanned one by one, so operands and names do not
      // carry over from one piece to the next.
      for (int i = 0; i < contents.getArrayNItems(); ++i) {
        QPDFObjectHandle item = contents.getArrayItem(i);
        if (item.isStream()) stream(item);
      }
    }
    QPDFObjectHandle resources = dict.getKey("/Resources");
    if (!resources.isDictionary()) return;
    QPDFObjectHandle spaces = resources.getKey("/ColorSpace");
    if (spaces.isDictionary()) {
      for (const std::string& key : spaces.getKeys()) colour_space(spaces.getKey(key), 0);
    }
    QPDFObjectHandle xobjects = resources.getKey("/XObject");
    if (xobjects.isDictionary()) {
      for (const std::string& key : xobjects.getKeys()) xobject(xobjects.getKey(key), depth + 1);
    }
  }

 private:
  // Images and other subtypes add nothing here. A form's content is the stream itself, while its
  // dictionary may hold resources of its own.
  void xobject(QPDFObjectHandle object, int depth) {
    if (!object.isStream()) return;
    QPDFObjectHandle subtype = object.getDict().getKey("/Subtype");
    if (!subtype.isName() || subtype.getName() != "/Form") return;
    stream(object);
    dictionary(object.getDict(), depth);
  }

  // Decoded content only: image data (JPEG, JPEG 2000) and filters that
  // cannot be undone are skipped.
  void stream(QPDFObjectHandle object) {
    std::string bytes;
    const photodoc::PdfStreamRead read = reader_.read(object, &bytes);
    // Still encoded: the bytes are no content to read. What was read
    // before the cap still counts.
    if (read.decoded) tally_.scanContentStream(bytes);
    if (read.capped) throw BudgetSpent{};
  }

  // Follows a colour space down to the one that tells its mode. An /Indexed space over an
  // /ICCBased profile with /N 4 goes one level down and adds one to cmyk. /Separation and /DeviceN
  // are judged by their alternate space at index 2. The depth limit stops arrays that contain
  // themselves.
  void colour_space(QPDFObjectHandle space, int depth) {
    if (depth > 3) return;
    if (space.isName()) {
      count_name(space.getName());
      return;
    }
    if (!space.isArray() || space.getArrayNItems() < 1) return;
    QPDFObjectHandle first = space.getArrayItem(0);
    if (!first.isName()) return;
    const std::string family = first.getName();
    if (family == "/ICCBased") {
      QPDFObjectHandle profile = space.getArrayItem(1);
      if (!profile.isStream()) return;
      QPDFObjectHandle n = profile.getDict().getKey("/N");
      if (!n.isInteger()) return;
      // The profile's component count decides; other counts, such as 1 for grey, leave the tally
      // alone.
      if (n.getIntValue() == 3) ++tally_.rgb;
      if (n.getIntValue() == 4) ++tally_.cmyk;
    } else if (family == "/Separation" || family == "/DeviceN") {
      if (space.getArrayNItems() > 2) colour_space(space.getArrayItem(2), depth + 1);
    } else if (family == "/Indexed" || family == "/Pattern") {
      if (space.getArrayNItems() > 1) colour_space(space.getArrayItem(1), depth + 1);
    } else {
      count_name(family);
    }
  }

  // Names from qpdf keep their leading slash, unlike those scanContentStream cuts out of the
  // bytes.
  void count_name(const std::string& name) {
    if (name == "/DeviceCMYK") ++tally_.cmyk;
    if (name == "/DeviceRGB" || name == "/CalRGB") ++tally_.rgb;
  }

  WexoPDFColorVote& tally_;
  // One reader serves the whole walk, so its budget covers the streams together rather than
  // singly.
  photodoc::PdfStreamReader reader_{WexoPDFColorVote::kDecodeBudget, qpdf_dl_specialized, kVisitCost, true};
};

bool is_white(unsigned char c) { return c == 0 || c == 9 || c == 10 || c == 12 || c == 13 || c == 32; }
bool is_delimiter(unsigned char c) {
  return c == '%' || c == '(' || c == ')' || c == '/' || c == '<' || c == '>' || c == '[' || c == ']' || c == '{' ||
         c == '}';
}
bool ends_token(unsigned char c) { return is_white(c) || is_delimiter(c); }

// Looks at characters alone, so "1.2.3" passes too. An empty token would pass as well, but the
// caller's tokens have at least one character.
bool is_number_token(std::string_view token) {
  return std::all_of(token.begin(), token.end(), [](char c) {
    return (c >= '0' && c <= '9') || c == '.' || c == '-' || c == '+';
  });
}

}  // namespace

void WexoPDFColorVote::scanContentStream(std::string_view bytes) {
  std::string_view name;
  // Counts the numbers since the last token of another kind, while name keeps the latest name
  // until another replaces it.
  std::int64_t operands = 0;
  const std::size_t n = bytes.size();
  std::size_t i = 0;
  while (i < n) {
    const unsigned char c = static_cast<unsigned char>(bytes[i]);
    if (is_white(c)) {
      ++i;
    } else if (c == '%') {
      while (i < n && bytes[i] != '\n' && bytes[i] != '\r') ++i;
    } else if (c == '(') {
      // The loop starts on the opening bracket itself, so "(a(b)c)" counts 1, 2, 1, 0 and stops at
      // the last one. A backslash skips the next byte, which keeps escaped brackets out of the
      // count.
      int nesting = 0;
      for (; i < n; ++i) {
        if (bytes[i] == '\\') {
          ++i;
        } else if (bytes[i] == '(') {
          ++nesting;
        } else if (bytes[i] == ')' && --nesting == 0) {
          break;
        }
      }
      if (i >= n) return;
      ++i;
      operands = 0;
    } else if (c == '<' && i + 1 < n && bytes[i + 1] == '<') {
      i += 2;
    } else if (c == '<') {
      const std::size_t close = bytes.find('>', i);
      if (close == std::string_view::npos) return;
      i = close + 1;
      operands = 0;
    } else if (c == '/') {
      const std::size_t start = ++i;
      while (i < n && !ends_token(static_cast<unsigned char>(bytes[i]))) ++i;
      // A name that runs to the end has no operator after it, so nothing is left to count.
      if (i >= n) return;
      name = bytes.substr(start, i - start);
      operands = 0;
    } else if (is_delimiter(c)) {
      ++i;
      operands = 0;
    } else {
      const std::size_t start = i;
      while (i < n && !ends_token(static_cast<unsigned char>(bytes[i]))) ++i;
      const std::string_view token = bytes.substr(start, i - start);
      if (is_number_token(token)) {
        ++operands;
        continue;
      }
      // "0 0 0 1 k" arrives with four operands and counts once; with fewer, the token is not taken
      // as a colour operator.
      if ((token == "k" || token == "K") && operands >= 4) ++cmyk;
      if ((token == "rg" || token == "RG") && operands >= 3) ++rgb;
      // Only device and calibrated names count here. A name defined in the resources is judged by
      // Scan::colour_space instead.
      if (token == "cs" || token == "CS") {
        if (name == "DeviceCMYK") ++cmyk;
        if (name == "DeviceRGB" || name == "CalRGB") ++rgb;
      }
      // Inline image data is binary and must be jumped over, or its bytes could be read as colour
      // operators or open a string that never closes.
      if (token == "BI") {
        // The image data ends at an "EI" standing alone between white space.
        std::size_t at = i;
        for (;;) {
          at = bytes.find("EI", at);
          if (at == std::string_view::npos) return;
          const bool before = at > 0 && is_white(static_cast<unsigned char>(bytes[at - 1]));
          const bool after = at + 2 >= n || is_white(static_cast<unsigned char>(bytes[at + 2]));
          if (before && after) break;
          at += 2;
        }
        i = at + 2;
      }
      operands = 0;
    }
  }
}

WexoPDFColorVerdict WexoPDFColorVote::vote(std::string_view pdf, std::int64_t page) {
  WexoPDFColorVote tally;
  try {
    QPDF document;
    document.setSuppressWarnings(true);
    // qpdf reads from the caller's buffer, so the bytes must stay in place while the document
    // lives.
    document.processMemoryFile("colour vote", pdf.data(), pdf.size());
    const std::vector<QPDFObjectHandle>& pages = document.getAllPages();
    if (pages.empty()) return WexoPDFColorVerdict::undecided;
    const std::size_t index =
        page <= 0 || page > static_cast<std::int64_t>(pages.size()) ? 0 : static_cast<std::size_t>(page - 1);
    Scan scan(tally);
    // BudgetSpent does not derive from std::exception, so the outer handler would let it escape
    // from the vote.
    try {
      scan.dictionary(pages[index], 0);
    } catch (const BudgetSpent&) {
      // The evidence read before the cap still counts.
    }
  } catch (const std::exception&) {
    // What was counted before the damage stands; an unreadable file has none.
  }
  return tally.verdict();
}

}  // namespace skiabridge
