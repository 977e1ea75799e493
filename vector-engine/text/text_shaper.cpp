/*
 * Turns a line of UTF-8 text into positioned glyphs and hands them to a RunHandler. The text is
 * decoded to code points and cut wherever the bidi level, script or typeface changes; HarfBuzz
 * shapes each part, while ICU supplies the levels and the visual order. Lines the memo finds worth
 * keeping are stored as a ShapedLine and replayed; others go straight from the scratch arrays to
 * the handler, with the same sequence of handler calls. The scratch arrays belong to the thread
 * and are held through a lease, so nested shaping does not overwrite them.
 */
#include "vector-engine/text/text_shaper.h"

#include <unicode/ubidi.h>

#include <algorithm>
#include <memory>
#include <numeric>

#include "platform/utf8.h"
#include "vector-engine/text/shaped_line_memo.h"
#include "vector-engine/text/utf8_text.h"

namespace svgscene {

namespace {

// Code points with their byte offsets; offsets has one more entry, the length.
struct Decoded {
  std::vector<char32_t> code_points;
  // Translates the code-point indices used by the run functions back to bytes. A one-byte letter
  // followed by a two-byte one gives 0, 1, 3.
  std::vector<std::uint32_t> offsets;
};

void decode(std::string_view text, Decoded& d) {
  d.code_points.clear();
  d.offsets.clear();
  d.code_points.reserve(text.size());
  d.offsets.reserve(text.size() + 1);
  std::size_t i = 0;
  while (i < text.size()) {
    d.offsets.push_back(static_cast<std::uint32_t>(i));
    if (static_cast<unsigned char>(text[i]) < 0x80) {
      d.code_points.push_back(static_cast<unsigned char>(text[i++]));
      continue;
    }
    // A malformed sequence reads as U+FFFD and moves on one byte.
    char32_t cp = kReplacementCharacter;
    if (!platform::next_code_point(text, &i, &cp)) ++i;
    d.code_points.push_back(cp);
  }
  d.offsets.push_back(static_cast<std::uint32_t>(text.size()));
}

// A boundary in code-point indices with the value that holds up to it.
template <typename T>
struct Piece {
  // Exclusive. A piece begins where the one before it ends and the last one ends at the code point
  // count, which lets shape_into walk several lists side by side.
  std::size_t end;
  T value;
};

// Whether any character may need the bidi algorithm: right-to-left scripts
// and the explicit direction controls.
bool may_be_bidi(const std::vector<char32_t>& cps) {
  for (char32_t cp : cps) {
    // A needless hit in the ranges below only costs an ICU pass, while a missed one would leave
    // right-to-left text in logical order.
    if (cp < 0x0590) continue;
    if (cp <= 0x08FF || (cp >= 0x200E && cp <= 0x200F) || (cp >= 0x202A && cp <= 0x202E) ||
        (cp >= 0x2066 && cp <= 0x2069) || (cp >= 0xFB1D && cp <= 0xFDFF) || (cp >= 0xFE70 && cp <= 0xFEFF) ||
        (cp >= 0x10800 && cp <= 0x10FFF) || (cp >= 0x1E800 && cp <= 0x1EFFF)) {
      return true;
    }
  }
  return false;
}

// Runs of one embedding level, in logical order; one run at the paragraph
// level when ICU is not needed or fails.
void bidi_runs(const std::vector<char32_t>& cps, std::uint8_t level, std::vector<UChar>& utf16,
               std::vector<std::size_t>& cp_of_unit, std::vector<Piece<std::uint8_t>>& runs) {
  const std::size_t n = cps.size();
  runs.clear();
  // A non-zero paragraph level goes to ICU even for plain Latin, because Latin letters in a
  // right-to-left paragraph get a level of their own, 2.
  if (level == 0 && !may_be_bidi(cps)) {
    runs.push_back({n, 0});
    return;
  }
  utf16.clear();
  cp_of_unit.clear();
  utf16.reserve(n);
  cp_of_unit.reserve(n + 1);
  for (std::size_t i = 0; i < n; ++i) {
    const char32_t cp = cps[i];
    if (cp >= 0x10000) {
      // ICU counts UTF-16 units, so a character beyond U+FFFF takes two, and both map back to the
      // same code point. U+1F600 becomes D83D DE00.
      utf16.push_back(static_cast<UChar>(0xD800 + ((cp - 0x10000) >> 10)));
      utf16.push_back(static_cast<UChar>(0xDC00 + ((cp - 0x10000) & 0x3FF)));
      cp_of_unit.push_back(i);
      cp_of_unit.push_back(i);
    } else {
      utf16.push_back(static_cast<UChar>(cp));
      cp_of_unit.push_back(i);
    }
  }
  // The extra entry lets a run limit equal to the text length map to n.
  cp_of_unit.push_back(n);
  UErrorCode status = U_ZERO_ERROR;
  UBiDi* bidi = ubidi_openSized(static_cast<int32_t>(utf16.size()), 0, &status);
  if (U_SUCCESS(status)) {
    // Only the direction of the requested level is used: the paragraph gets level 0 or 1.
    ubidi_setPara(bidi, utf16.data(), static_cast<int32_t>(utf16.size()), level & 1, nullptr, &status);
  }
  if (U_SUCCESS(status)) {
    int32_t position = 0;
    const int32_t length = static_cast<int32_t>(utf16.size());
    while (position < length) {
      int32_t limit = length;
      UBiDiLevel run_level = 0;
      ubidi_getLogicalRun(bidi, position, &limit, &run_level);
      // A limit that does not advance would loop forever. Leaving early makes the list incomplete,
      // which the check after the loop catches.
      if (limit <= position) break;
      runs.push_back({cp_of_unit[static_cast<std::size_t>(limit)], run_level});
      position = limit;
    }
  }
  if (bidi != nullptr) ubidi_close(bidi);
  // shape_into reads the list until it reaches n, so runs that do not cover the whole text are
  // replaced by a single run.
  if (U_FAILURE(status) || runs.empty() || runs.back().end != n) {
    runs.assign(1, {n, static_cast<std::uint8_t>(level & 1)});
  }
}

hb_script_t script_of(hb_unicode_funcs_t* unicode, char32_t cp) {
  // ASCII is settled without a table lookup. Digits, spaces and punctuation are common, so they do
  // not break a run.
  if (cp < 0x80) {
    const bool letter = (cp >= 'A' && cp <= 'Z') || (cp >= 'a' && cp <= 'z');
    return letter ? HB_SCRIPT_LATIN : HB_SCRIPT_COMMON;
  }
  return hb_unicode_script(unicode, cp);
}

// Runs of one script: common and inherited characters join the run around
// them.
void script_runs(const std::vector<char32_t>& cps, std::vector<Piece<hb_script_t>>& runs) {
  hb_unicode_funcs_t* unicode = hb_unicode_funcs_get_default();
  runs.clear();
  std::size_t i = 0;
  const std::size_t n = cps.size();
  while (i < n) {
    hb_script_t current = script_of(unicode, cps[i]);
    ++i;
    while (i < n) {
      const hb_script_t script = script_of(unicode, cps[i]);
      if (script != current) {
        // A run that starts with common or inherited characters takes on the first real script it
        // meets: "12 abc" is one Latin run.
        if (current == HB_SCRIPT_INHERITED || current == HB_SCRIPT_COMMON) {
          current = script;
        } else if (script != HB_SCRIPT_INHERITED && script != HB_SCRIPT_COMMON) {
          break;
        }
      }
      ++i;
    }
    // No real script was found in this run, so it is shaped as common.
    if (current == HB_SCRIPT_INHERITED) current = HB_SCRIPT_COMMON;
    runs.push_back({i, current});
  }
}

// Runs of one typeface: the requested one wherever it has the character,
// else a fallback that has it, kept while the requested one still lacks the
// characters that follow.
void font_runs(const std::vector<char32_t>& cps, const TypefaceRef& primary,
               const wexofont::WebKitCompatFontMgr* fallback, const wexofont::FontStyle& style,
               std::vector<std::uint32_t>& in_primary, std::vector<Piece<TypefaceRef>>& runs) {
  runs.clear();
  const std::size_t n = cps.size();
  // With no typeface or no fallback manager there is nothing to choose between, so the text stays
  // one run even if characters are missing.
  if (!primary || fallback == nullptr) {
    runs.push_back({n, primary});
    return;
  }
  in_primary.resize(n);
  primary->map_glyphs(cps.data(), n, in_primary.data());
  // Glyph 0 means the typeface lacks the character. When none is missing, the per-character search
  // is skipped.
  if (std::all_of(in_primary.begin(), in_primary.end(), [](std::uint32_t g) { return g != 0; })) {
    runs.push_back({n, primary});
    return;
  }
  // Remembered from run to run, so the last fallback is tried before the manager is asked for
  // another.
  TypefaceRef fallback_face;
  std::size_t i = 0;
  while (i < n) {
    TypefaceRef current;
    char32_t cp = cps[i];
    if (in_primary[i] != 0) {
      current = primary;
    } else if (fallback_face && fallback_face->glyph_for(cp) != 0) {
      current = fallback_face;
    } else if (TypefaceRef candidate = fallback->match_style_character(style, cp)) {
      fallback_face = candidate;
      current = candidate;
    } else {
      // No typeface has the character, so it stays with the requested one and comes out as a
      // missing glyph.
      current = primary;
    }
    ++i;
    while (i < n) {
      cp = cps[i];
      // A fallback run ends as soon as the requested typeface has the character again, which can
      // happen at a mere space between two fallback words.
      if (current != primary && in_primary[i] != 0) break;
      if (current == primary && in_primary[i] != 0) {
        ++i;
        continue;
      }
      // A character the current typeface lacks ends the run only if the manager can offer one that
      // has it; otherwise a break would gain nothing.
      if (current->glyph_for(cp) == 0 && fallback->match_style_character(style, cp)) break;
      ++i;
    }
    runs.push_back({i, std::move(current)});
  }
}

// A shaped run; its glyphs are [first, first + info.glyph_count) of the
// call's shared glyph arrays.
struct ShapedRun {
  ShapedRunInfo info;
  std::size_t first = 0;
};

// The working arrays of one shaping call, kept per thread so that calls do
// not allocate them again.
struct Scratch {
  Decoded text;
  std::vector<UChar> utf16;
  std::vector<std::size_t> cp_of_unit;
  std::vector<Piece<std::uint8_t>> levels;
  std::vector<Piece<hb_script_t>> scripts;
  std::vector<std::uint32_t> in_primary;
  std::vector<Piece<TypefaceRef>> faces;
  std::vector<ShapedRun> runs;
  std::vector<std::uint16_t> glyph_ids;
  std::vector<Point> glyph_positions;
  // Byte offsets into the whole text, not into the run.
  std::vector<std::uint32_t> glyph_clusters;
  // The entry at a visual position is the index of its run in `runs`.
  std::vector<std::int32_t> order;
  std::vector<UBiDiLevel> run_levels;
  hb_buffer_t* buffer = hb_buffer_create();
  // True while a ScratchLease holds these arrays.
  bool busy = false;

  Scratch() = default;
  // A copy would share the HarfBuzz buffer and destroy it twice.
  Scratch(const Scratch&) = delete;
  Scratch& operator=(const Scratch&) = delete;
  ~Scratch() { hb_buffer_destroy(buffer); }

  // Lets go of the typefaces the call held.
  void release() {
    // Faces hold typefaces directly, runs through their Font. Clearing keeps the vectors' capacity
    // for the next call.
    faces.clear();
    runs.clear();
  }
};

// Hands a kept line to the handler in the order the shaper does.
void replay(const ShapedLine& line, RunHandler& handler) {
  // Runs are stored in visual order already, so no order list is needed here.
  for (const ShapedRunInfo& info : line.runs) handler.run_info(info);
  handler.commit_run_info();
  for (std::size_t k = 0; k < line.runs.size(); ++k) {
    const ShapedRunInfo& info = line.runs[k];
    const RunHandler::Buffer out = handler.run_buffer(info);
    for (std::size_t i = 0; i < info.glyph_count; ++i) {
      const std::size_t g = line.first[k] + i;
      if (out.glyphs) out.glyphs[i] = line.glyphs[g];
      // Kept positions are relative to the run's own origin, so the handler's point is added on
      // each replay. A null array in the buffer is skipped.
      if (out.positions) out.positions[i] = {out.point.x + line.positions[g].x, out.point.y + line.positions[g].y};
      if (out.clusters) out.clusters[i] = line.clusters[g];
    }
    handler.commit_run_buffer(info);
  }
}

// Shapes the text into the scratch arrays: runs in logical order with
// their glyphs, and `order`, the runs' visual order.
void shape_into(Scratch& w, std::string_view utf8, const Font& font, const wexofont::FontStyle& style,
                std::uint8_t bidi_level, const std::vector<hb_feature_t>& features,
                const wexofont::WebKitCompatFontMgr* fallback) {
  decode(utf8, w.text);
  const Decoded& text = w.text;
  bidi_runs(text.code_points, bidi_level, w.utf16, w.cp_of_unit, w.levels);
  script_runs(text.code_points, w.scripts);
  font_runs(text.code_points, font.typeface(), fallback, style, w.in_primary, w.faces);
  w.runs.clear();
  w.glyph_ids.clear();
  w.glyph_positions.clear();
  w.glyph_clusters.clear();
  const hb_language_t language = hb_language_get_default();
  std::size_t li = 0, si = 0, fi = 0;
  std::size_t start = 0;
  const std::size_t n = text.code_points.size();
  while (start < n) {
    // Each step shapes up to the nearest boundary of the three lists. With levels ending at 10,
    // scripts at 4 and 10, and faces at 7 and 10, the runs are 0-4, 4-7 and 7-10.
    const std::size_t end = std::min({w.levels[li].end, w.scripts[si].end, w.faces[fi].end});
    ShapedRun& run = w.runs.emplace_back();
    run.info.font = Font(w.faces[fi].value, font.size(), font.edging());
    run.info.bidi_level = w.levels[li].value;
    run.info.utf8_begin = text.offsets[start];
    run.info.utf8_end = text.offsets[end];

    hb_buffer_t* buffer = w.buffer;
    hb_buffer_clear_contents(buffer);
    // The whole text is passed with the run as a range inside it. HarfBuzz thus sees the
    // neighbouring characters, which Arabic joining needs across a boundary, and numbers clusters
    // by byte in the whole text. The int casts rely on the size limit checked in
    // TextShaper::shape.
    hb_buffer_add_utf8(buffer, utf8.data(), static_cast<int>(utf8.size()), static_cast<unsigned>(run.info.utf8_begin),
                       static_cast<int>(run.info.utf8_end - run.info.utf8_begin));
    // Odd levels run right to left. HarfBuzz returns such glyphs in visual order, so the positions
    // below add up from left to right either way.
    hb_buffer_set_direction(buffer, (run.info.bidi_level & 1) ? HB_DIRECTION_RTL : HB_DIRECTION_LTR);
    hb_buffer_set_script(buffer, w.scripts[si].value);
    hb_buffer_set_language(buffer, language);
    hb_shape(run.info.font.typeface()->hb_font(), buffer, features.data(), static_cast<unsigned>(features.size()));

    unsigned count = 0;
    const hb_glyph_info_t* infos = hb_buffer_get_glyph_infos(buffer, &count);
    const hb_glyph_position_t* positions = hb_buffer_get_glyph_positions(buffer, &count);
    const double s = run.info.font.shape_scale();
    run.first = w.glyph_ids.size();
    double x = 0, y = 0;
    for (unsigned g = 0; g < count; ++g) {
      // Ids are stored in 16 bits; a larger one becomes 0, the missing glyph, instead of wrapping
      // to an unrelated glyph.
      w.glyph_ids.push_back(infos[g].codepoint > 0xFFFF ? 0 : static_cast<std::uint16_t>(infos[g].codepoint));
      w.glyph_clusters.push_back(infos[g].cluster);
      // An offset shifts this glyph alone, while the advances move the pen for those after it. The
      // y terms are subtracted because HarfBuzz's y axis points up.
      w.glyph_positions.push_back({x + positions[g].x_offset * s, y - positions[g].y_offset * s});
      x += positions[g].x_advance * s;
      y -= positions[g].y_advance * s;
    }
    run.info.advance = {x, y};
    run.info.glyph_count = count;

    start = end;
    // Several lists can end at the same place, so each is tested on its own. All of them end at n,
    // so no index is used past its list.
    if (w.levels[li].end == end) ++li;
    if (w.scripts[si].end == end) ++si;
    if (w.faces[fi].end == end) ++fi;
  }

  w.order.resize(w.runs.size());
  // Logical order is already the visual order when every level is 0.
  std::iota(w.order.begin(), w.order.end(), 0);
  const bool any_rtl =
      std::any_of(w.runs.begin(), w.runs.end(), [](const ShapedRun& r) { return r.info.bidi_level != 0; });
  if (any_rtl) {
    w.run_levels.clear();
    for (const ShapedRun& r : w.runs) w.run_levels.push_back(r.info.bidi_level);
    // For run levels 0, 1, 1, 0 the order becomes 0, 2, 1, 3.
    ubidi_reorderVisual(w.run_levels.data(), static_cast<int32_t>(w.run_levels.size()), w.order.data());
  }
}

// The scratch arrays of this thread; a handler that shapes again from
// inside gets arrays of its own.
class ScratchLease {
 public:
  // Finding the thread's arrays busy means an outer call is still using them, so a separate set is
  // allocated for this lease.
  ScratchLease() : w_(shared().busy ? *(nested_ = std::make_unique<Scratch>()) : shared()) { w_.busy = true; }
  ~ScratchLease() {
    w_.release();
    w_.busy = false;
  }
  ScratchLease(const ScratchLease&) = delete;
  ScratchLease& operator=(const ScratchLease&) = delete;
  Scratch& get() { return w_; }

 private:
  static Scratch& shared() {
    thread_local Scratch scratch;
    return scratch;
  }
  // Must stay declared before w_: members are initialised in declaration order, and w_'s
  // initialiser assigns this pointer.
  std::unique_ptr<Scratch> nested_;
  Scratch& w_;
};

// Copies the runs and their glyphs out in visual order, because the scratch arrays are reused by
// later calls.
std::shared_ptr<const ShapedLine> line_of(const Scratch& w) {
  auto line = std::make_shared<ShapedLine>();
  line->runs.reserve(w.runs.size());
  line->first.reserve(w.runs.size());
  for (std::int32_t k : w.order) {
    const ShapedRun& run = w.runs[static_cast<std::size_t>(k)];
    line->runs.push_back(run.info);
    // Taken before the inserts below, when the glyph count so far is where this run begins.
    line->first.push_back(line->glyphs.size());
    const auto from = static_cast<std::ptrdiff_t>(run.first);
    const auto to = static_cast<std::ptrdiff_t>(run.first + run.info.glyph_count);
    line->glyphs.insert(line->glyphs.end(), w.glyph_ids.begin() + from, w.glyph_ids.begin() + to);
    line->positions.insert(line->positions.end(), w.glyph_positions.begin() + from, w.glyph_positions.begin() + to);
    line->clusters.insert(line->clusters.end(), w.glyph_clusters.begin() + from, w.glyph_clusters.begin() + to);
  }
  return line;
}

}  // namespace

// A null fallback is allowed; font_runs then keeps the whole text in the requested typeface.
TextShaper::TextShaper(std::shared_ptr<const wexofont::WebKitCompatFontMgr> fallback)
    : fallback_(std::move(fallback)), memo_(std::make_unique<ShapedLineMemo>()) {}

TextShaper::~TextShaper() = default;

void TextShaper::shape(std::string_view utf8, const Font& font, const wexofont::FontStyle& style,
                       std::uint8_t bidi_level, const std::vector<hb_feature_t>& features, RunHandler& handler) const {
  handler.begin_line();
  // The limit exists because ICU and HarfBuzz take int lengths and the offsets have 32 bits. The
  // handler still gets a begun and committed line, with no runs in it.
  if (utf8.empty() || !font.typeface() || utf8.size() > std::size_t(INT32_MAX)) {
    handler.commit_line();
    return;
  }
  if (ShapedLineMemo::worth_keeping(utf8)) {
    const std::shared_ptr<const ShapedLine> line =
        memo_->get_or_shape(utf8, font, style, bidi_level, features, [&] {
          // The lease ends with this callback, so the scratch arrays are free again before replay
          // calls the handler.
          ScratchLease lease;
          shape_into(lease.get(), utf8, font, style, bidi_level, features, fallback_.get());
          return line_of(lease.get());
        });
    if (line) {
      replay(*line, handler);
      handler.commit_line();
      return;
    }
  }
  // Held until the last run has been handed over, because the glyph arrays are read between
  // handler calls.
  ScratchLease lease;
  Scratch& w = lease.get();
  shape_into(w, utf8, font, style, bidi_level, features, fallback_.get());
  // All runs are announced before the first buffer is requested, in visual order both times.
  // replay follows the same protocol, so a change here has to be made there too.
  for (std::int32_t k : w.order) handler.run_info(w.runs[static_cast<std::size_t>(k)].info);
  handler.commit_run_info();
  for (std::int32_t k : w.order) {
    const ShapedRun& run = w.runs[static_cast<std::size_t>(k)];
    const RunHandler::Buffer out = handler.run_buffer(run.info);
    for (std::size_t i = 0; i < run.info.glyph_count; ++i) {
      const std::size_t g = run.first + i;
      if (out.glyphs) out.glyphs[i] = w.glyph_ids[g];
      if (out.positions) {
        out.positions[i] = {out.point.x + w.glyph_positions[g].x, out.point.y + w.glyph_positions[g].y};
      }
      if (out.clusters) out.clusters[i] = w.glyph_clusters[g];
    }
    handler.commit_run_buffer(run.info);
  }
  handler.commit_line();
}

}  // namespace svgscene
