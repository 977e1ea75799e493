/*
 * Runs an editing session on one text node of the scene. begin() binds a TextEditor to the node;
 * typing, paste, input method and style calls then go through that editor, and end() flushes it
 * and either keeps or deletes the node. After a change of content or style, rebuild() refreshes
 * the transforms and text metrics that hit tests, caret placement and range queries read, so it
 * has to run before those are used. The last reported history position is remembered, so the host
 * hears of a commit when the scene has moved past it. If the host swaps the scene, the session is
 * dropped without writing to the old one.
 */
#include "SkiaBridge/canvas-tools/text_edit_session.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

#include "SkiaBridge/canvas-tools/canvas_debug_log.h"
#include "SkiaBridge/canvas-tools/text_hits.h"
#include "SkiaBridge/canvas-tools/tool_path_host.h"
#include "SkiaBridge/canvas-tools/tool_selection_host.h"
#include "SkiaBridge/canvas-tools/tool_text_host.h"
#include "SkiaBridge/canvas-tools/tool_view.h"
#include "SkiaBridge/raster-facade/selection_job.h"
#include "SkiaBridge/values/WexoPasteboard.h"
#include "SkiaBridge/values/pasteboard_types.h"
#include "SkiaBridge/master/text_rules.h"
#include "vector-engine/geometry/node_transforms.h"
#include "vector-engine/scene/scene.h"
#include "vector-engine/text/text_editor.h"
#include "vector-engine/text/text_engine.h"
#include "vector-engine/text/text_links.h"
#include "vector-engine/text/word_stops.h"
#include "platform/numbers.h"

namespace skiabridge {

namespace {

constexpr std::chrono::milliseconds kCaretBlinkInterval{600};
// Upper bound, in bytes, on what sampleText() hands out.
constexpr std::size_t kSampleBytes = 512;

bool session_is_text(const svgscene::Node* node) {
  return node && node->type == svgscene::NodeType::element && svgscene::local_name(node->tag) == "text";
}

svgscene::Mat3 session_inverse(const svgscene::Mat3& m) {
  const double det = m.a * m.d - m.c * m.b;
  if (std::fabs(det) < 1e-12) return {};
  const double a = m.d / det, b = -m.b / det, c = -m.c / det, d = m.a / det;
  return {a, b, c, d, -(a * m.e + c * m.f), -(b * m.e + d * m.f)};
}

std::string_view session_trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

// The "data-wexo-area" frame: width, then height after a comma; each at
// least 1, a negative value counting as 0 first.
void session_area_size(const svgscene::Node& node, double* w, double* h) {
  // The named copy has to outlive the string_view below, which points into it.
  const std::string value = node.attr("data-wexo-area");
  const std::string_view v = value;
  double pair[2] = {0, 0};
  const std::size_t comma = v.find(',');
  // Without a comma, find() gives npos and substr() takes the whole value, so "120" reads as width
  // 120 and height 0. A part that doesn't parse also becomes 0. The numbers leave here as parsed:
  // worldOnEditedText() applies its own minimum, while end() compares them directly.
  if (!platform::parse_double(session_trim(v.substr(0, comma)), &pair[0])) pair[0] = 0;
  if (comma != std::string::npos && !platform::parse_double(session_trim(v.substr(comma + 1)), &pair[1])) pair[1] = 0;
  *w = pair[0];
  *h = pair[1];
}

class SessionPlainTextItem : public WexoPasteboardItem {
 public:
  explicit SessionPlainTextItem(std::string text) : text_(std::move(text)) {}
  // Both types are served by the same UTF-8 bytes, which is why encode() ignores the type it is
  // asked for.
  std::vector<std::string> mimeTypes() const override { return {"text/plain;charset=utf-8", "text/plain"}; }
  std::string encode(const std::string&) const override { return text_; }

 private:
  std::string text_;
};

// The plain text a paste into the text would take: none while the board
// holds the window's own copied artwork.
std::optional<std::string> session_board_text(const WexoPasteboard& board) {
  if (std::optional<std::string> art = board.data(kSvgElementsMime); art && !art->empty()) return std::nullopt;
  // The type with the charset wins whenever the board has it, even if its text is empty; the plain
  // type is asked for only when the first is absent.
  std::optional<std::string> text = board.data("text/plain;charset=utf-8");
  return text ? text : board.data("text/plain");
}

bool session_is_continuation(unsigned char c) { return (c & 0xC0) == 0x80; }

// Checks structure only: lead byte, room for the whole sequence, and continuation bytes. The value
// of the code point is not examined. An empty view is valid.
bool session_valid_utf8(std::string_view s) {
  std::size_t i = 0;
  while (i < s.size()) {
    const unsigned char c = static_cast<unsigned char>(s[i]);
    // The shifts isolate the lead byte's marker bits: 110xxxxx gives 2 bytes, 1110xxxx 3, 11110xxx
    // 4. For 0xE2, c >> 4 is 14, so three bytes are expected; a stray continuation byte matches
    // nothing and gives 0.
    std::size_t n = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
    if (n == 0 || i + n > s.size()) return false;
    for (std::size_t k = 1; k < n; ++k)
      if (!session_is_continuation(static_cast<unsigned char>(s[i + k]))) return false;
    i += n;
  }
  return true;
}

// One code point at a byte offset; U+FFFD for a bad sequence, its length in `len`.
char32_t session_decode_at(const std::string& s, std::size_t i, std::size_t* len) {
  const unsigned char c = static_cast<unsigned char>(s[i]);
  std::size_t n = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
  *len = 1;
  // The length was set to 1 beforehand, so a caller stepping by it still advances past a bad or
  // truncated sequence, one byte at a time.
  if (n == 0 || i + n > s.size()) return 0xFFFD;
  char32_t cp = n == 1 ? c : n == 2 ? (c & 0x1F) : n == 3 ? (c & 0x0F) : (c & 0x07);
  for (std::size_t k = 1; k < n; ++k) {
    const unsigned char d = static_cast<unsigned char>(s[i + k]);
    if (!session_is_continuation(d)) return 0xFFFD;
    // Each continuation byte adds six bits. E2 82 AC starts as 0x2, becomes 0x82, then 0x20AC.
    cp = (cp << 6) | (d & 0x3F);
  }
  *len = n;
  return cp;
}

// Counts UTF-16 units from the lead bytes alone, without decoding. A four-byte sequence lies above
// U+FFFF and needs a surrogate pair, so one ASCII letter, one three-byte character and one
// four-byte character give 1 + 1 + 2 = 4. The count is meaningful only for well-formed UTF-8.
std::size_t session_utf16_length(std::string_view s) {
  std::size_t units = 0;
  for (std::size_t i = 0; i < s.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(s[i]);
    if (session_is_continuation(c)) continue;
    units += (c >> 3) == 30 ? 2 : 1;
  }
  return units;
}

}  // namespace

// Beyond ASCII: letters, marks and numbers are word characters, Unicode
// white space and separators are spaces.
int te_char_class(const std::string& content, std::size_t byte) {
  // Class 0 means no character here, which lets callers probe the end of the text. The others are
  // 1 for word characters, 2 for spaces, 3 for everything else and 4 for line breaks, which are
  // kept apart from spaces so that a run of spaces stops at the end of a line.
  if (byte >= content.size()) return 0;
  std::size_t len = 0;
  const char32_t cp = session_decode_at(content, byte, &len);
  if (cp == '\n' || cp == '\r') return 4;
  if (cp < 0x80) {
    if ((cp >= 'a' && cp <= 'z') || (cp >= 'A' && cp <= 'Z') || (cp >= '0' && cp <= '9') || cp == '_') return 1;
    if (cp == ' ' || cp == '\t' || cp == '\v' || cp == '\f') return 2;
    return 3;
  }
  // A length of 1 marks a decoding failure; a real U+FFFD in the text takes three bytes and goes
  // on to the tests below.
  if (cp == 0xFFFD && len == 1) return 3;
  if (svgscene::is_alphanumeric_or_mark(cp)) return 1;
  if (svgscene::is_white_space_or_newline(cp)) return 2;
  return 3;
}

TextEditSession::TextEditSession(ToolRoles canvas) : canvas_(canvas) {}

// The preview is rolled back before the flush, so a style that was only being tried isn't left in
// the scene. Both steps can reach the scene and the view, which therefore have to outlive the
// session.
TextEditSession::~TextEditSession() {
  clearCharStylePreview();
  if (editor_) editor_->flush();
}

svgscene::Scene* TextEditSession::scene() const { return canvas_.paths.editScene(); }

// The view's own engine comes first, then the shared one. Callers still test the result for null.
svgscene::TextEngine* TextEditSession::engine() const {
  svgscene::TextEngine* own = canvas_.view.textEngine();
  return own ? own : wexo_shared_text_engine();
}

// Needs a running session, so end() has to read it before it lets go of the editor. Empty means no
// scene, no session, no such node or no attribute.
std::string TextEditSession::nid() const {
  svgscene::Scene* s = scene();
  const svgscene::Node* node = s && active() ? s->find(node_) : nullptr;
  return node ? node->attr("data-wexo-nid") : std::string();
}

// Uses the inverse stored by the last rebuild(), so a node that has moved since then gives stale
// local points.
svgscene::Point TextEditSession::toLocal(WexoPoint world) const { return inv_.apply({world.x, world.y}); }

// Brings everything derived from the node up to date: transforms, origin, kind of text, font, then
// line metrics. The font and flags are stored in metrics_ before the measuring call. Without an
// engine, the earlier measurements stay while the other fields are renewed.
void TextEditSession::rebuild() {
  svgscene::Scene* s = scene();
  svgscene::TextEngine* e = engine();
  if (!s || !editor_) return;
  const svgscene::Node* node = s->find(node_);
  abs_ = svgscene::world_transform(*s, node_);
  inv_ = session_inverse(abs_);
  metrics_.teElemX = node ? node->num_attr("x", 0) : 0;
  metrics_.teElemY = node ? node->num_attr("y", 0) : 0;
  metrics_.teArea = editor_->is_area;
  metrics_.teTextPath = editor_->on_path;
  TextEditMetrics::resolveTextFontFor(s, node_, metrics_.teFont, metrics_.teAnchor);
  if (e) metrics_.rebuildTextMetrics(s, editor_.get(), *e);
}

// The editor was built on one particular scene, so a different pointer from the host means its
// pending work has nowhere to go and the session is dropped rather than flushed.
void TextEditSession::followScene() {
  if (editor_ && canvas_.paths.editScene() != editedScene_) abandon();
}

// With the old scene still alive, the preview is undone and pending typing is written to it first.
// Otherwise nothing may touch that scene, and abandon() only discards.
void TextEditSession::leaveScene(bool sceneAlive) {
  if (!editor_) return;
  if (sceneAlive) {
    clearCharStylePreview();
    editor_->flush();
  }
  abandon();
}

// Ends the session without flush, rollback, notices or a selection change, unlike end(). The
// history position and last selection report are left as they are, because begin() sets both anew.
void TextEditSession::abandon() {
  if (!editor_) return;
  // Closed first, so nothing reaches back into the scene.
  if (editor_->tx) editor_->tx->open = false;
  editor_->tx.reset();
  if (charPreview_) charPreview_->open = false;
  charPreview_.reset();
  editor_.reset();
  editedScene_ = nullptr;
  node_ = created_ = 0;
  typed_ = false;
  marked_.clear();
  markedSelLoc_ = markedSelLen_ = 0;
  metrics_ = TextEditMetrics{};
  stopBlink();
}

// Starts a session on a text node, closing an earlier one first. A node that isn't text is refused
// before the running session is touched. With a point, the caret goes to the nearest stop; without
// one, to the start of the text.
bool TextEditSession::begin(std::uint64_t node, WexoPoint world, bool hasPoint) {
  followScene();
  svgscene::Scene* s = scene();
  if (!s || !session_is_text(s->find(node))) return false;
  clearCharStylePreview();
  // Pending typing of the previous session is written before its editor goes, or it would be lost.
  if (editor_) editor_->flush();
  editor_.reset();
  auto editor = std::make_unique<svgscene::TextEditor>(*s, node);
  // The new editor stays local until it proves editable, so editor_ never holds one that was
  // refused here.
  if (!editor->editable) return false;
  editor_ = std::move(editor);
  editedScene_ = s;
  if (editor_->is_area) editor_->area_measure = wexo_area_measure();
  marked_.clear();
  markedSelLoc_ = markedSelLen_ = 0;
  node_ = node;
  created_ = 0;
  typed_ = false;
  reportedSelection_.reset();
  rebuild();
  // Hit testing reads the inverse matrix and the line metrics, so it has to follow rebuild().
  const std::size_t caret = hasPoint ? metrics_.teHitToCaretAtLocal(editor_.get(), toLocal(world)) : 0;
  editor_->set_caret(caret);
  // Baseline for reportIfHistoryMoved(): history up to this point counts as already reported.
  syncedPosition_ = s->position;
  canvas_.selection.setSelectedIds({}, true);
  startBlink();
  const std::string seeded = nid();
  // Hosts identify the text by its nid, so without one no began notice goes out. end() and
  // afterContentEdit() follow the same rule.
  if (!seeded.empty()) {
    canvas_.text.textEditNotice({TextEditNotice::Kind::began, seeded, {}, caretUtf16()});
  } else {
    wexo_skiaproto_log("[SkiaProto][textedit] node not seeded (no data-wexo-nid) \u2014 session stays LOCAL");
  }
  wexo_skiaproto_log("[SkiaProto][textedit] enter node=" + std::to_string(node) +
                     " len=" + std::to_string(editor_->count()));
  canvas_.view.markFullRedraw();
  canvas_.view.renderNow();
  return true;
}

// Marks the text as made by this session, which lets end() delete it if nothing is typed. It has
// to come after begin() for the same node, since begin() clears the mark. Selecting everything
// makes the first keystroke replace the sample text.
void TextEditSession::adoptCreated(std::uint64_t node) {
  if (!editor_ || node != node_) return;
  created_ = node;
  typed_ = false;
  editor_->select_all();
  caretVisible_ = true;
}

// Closes the session, deciding from its final content whether the node survives. The facts for
// that decision are gathered first, then the session state is cleared, and only then are the host
// and the scene told.
void TextEditSession::end() {
  if (!editor_) return;
  clearCharStylePreview();
  // An unfinished composition is committed before content and typed_ are read below; otherwise a
  // text holding nothing but that composition would look empty.
  if (hasMarkedText()) commitPendingMarkedText();
  stopBlink();
  svgscene::Scene* s = scene();
  const svgscene::Node* node = s ? s->find(node_) : nullptr;
  const bool createdHere = created_ != 0 && created_ == node_;
  bool realFrame = false;
  if (editor_->is_area && node) {
    double w = 0, h = 0;
    session_area_size(*node, &w, &h);
    // A frame counts as real from 4 by 4 upwards, and then area text is kept even when empty.
    // "120,3" fails on its height.
    realFrame = w >= 4 && h >= 4;
  }
  const bool empty = editor_->content.empty();
  const bool sampleKept =
      createdHere && canvas_.text.keepsUntypedSample() && !typed_ && !editor_->is_area && !editor_->on_path && !empty;
  // A text created here goes if it is untouched or empty; an older one goes only if it is empty
  // and not area text. Thus a new label typed and then erased is deleted, as is an old label that
  // was cleared, while an old area text that was cleared stays. A real frame or a kept sample
  // overrides all of this.
  const bool discard = !realFrame && !sampleKept &&
                       ((createdHere && (!typed_ || empty)) || (!createdHere && !editor_->is_area && empty));
  const std::string seeded = node != nullptr ? nid() : std::string();
  editor_->flush();
  editor_.reset();
  const std::uint64_t id = node_;
  // From here on the object describes no session, so host callbacks below that query it don't see
  // a half-closed one.
  node_ = 0;
  created_ = 0;
  typed_ = false;
  metrics_ = TextEditMetrics{};
  if (!seeded.empty()) canvas_.text.textEditNotice({TextEditNotice::Kind::ended, seeded, {}, 0});
  // The node is already gone, so there is nothing to select, delete or commit.
  if (!s || !node) {
    canvas_.selection.setSelectedIds({}, true);
    canvas_.view.renderNow();
    return;
  }
  if (discard) {
    svgscene::Transaction tx = s->begin("Delete text");
    // Area text may name a separate frame shape. The shape is deleted along with it only if its
    // own attribute points back: for a text with id "t1", a shape holding "#t1" matches once the
    // '#' is stripped. A shape tied to another text is left in place.
    const std::string frame = node->attr("data-wexo-area-shape");
    std::uint64_t frameId = 0;
    if (!frame.empty()) {
      const std::uint64_t found = svgscene::resolve_id_ref(*s, frame);
      const svgscene::Node* shape = found ? s->find(found) : nullptr;
      std::string back = shape ? shape->attr("data-wexo-area-text") : std::string();
      if (!back.empty() && back[0] == '#') back.erase(0, 1);
      if (shape && back == node->attr("id")) frameId = found;
    }
    tx.remove(id);
    if (frameId != 0) tx.remove(frameId);
    // Text, frame and selection change in one transaction, so the history gets a single step.
    tx.set_selection({});
    s->commit(tx);
    canvas_.selection.setSelectedIds({}, true);
    canvas_.paths.masterCommitted();
    wexo_skiaproto_log("[SkiaProto][textedit] exit \u2014 discarded abandoned text node=" + std::to_string(id));
    canvas_.view.renderNow();
    return;
  }
  canvas_.selection.setSelectedIds({id}, true);
  // The flush above may have committed typing, or nothing at all; the host hears of it only if the
  // position really moved.
  if (s->position != syncedPosition_) canvas_.paths.masterCommitted();
  canvas_.view.markFullRedraw();
  canvas_.text.textEditEnded(id);
  wexo_skiaproto_log(canvas_.paths.masterScene() != nullptr ? "[SkiaProto][textedit] exit (master)"
                                                       : "[SkiaProto][textedit] exit");
  canvas_.view.renderNow();
}

// Catches up with a scene that changed under the session. The session stops if the node is gone,
// is no longer text or can't be edited; otherwise matrices and metrics are renewed and editing
// goes on.
void TextEditSession::resync() {
  svgscene::Scene* s = scene();
  if (!editor_ || !s) return;
  clearCharStylePreview();
  const svgscene::Node* node = s->find(node_);
  // This ending sends no ended notice and leaves the selection alone, unlike end().
  const auto stop = [&] {
    editor_.reset();
    node_ = 0;
    stopBlink();
    metrics_ = TextEditMetrics{};
    canvas_.view.markFullRedraw();
    canvas_.view.setNeedsRender();
  };
  if (!session_is_text(node)) {
    stop();
    return;
  }
  // Re-reading is held back during a composition or an open typing transaction, whose pending
  // state isn't settled in the node yet. The metrics are still rebuilt in that case.
  if (!hasMarkedText() && !editor_->tx) {
    // Reads the node again, keeping the caret where it still fits.
    editor_->resync();
    if (!editor_->editable) {
      stop();
      return;
    }
    if (editor_->is_area) editor_->area_measure = wexo_area_measure();
  }
  rebuild();
  caretVisible_ = true;
  // The change came from outside, so its history position is taken over without being reported
  // back.
  syncedPosition_ = s->position;
  canvas_.view.markFullRedraw();
  canvas_.view.setNeedsRender();
}

void TextEditSession::reportIfHistoryMoved() {
  svgscene::Scene* s = scene();
  if (!s || s->position == syncedPosition_) return;
  // Stored before the call, so a nested call from the host finds nothing left to report.
  syncedPosition_ = s->position;
  canvas_.paths.masterCommitted();
}

// Closes the current run of typing as its own history step. Style, case and element edits call it
// first so that they don't merge with the typing before them.
void TextEditSession::sealBurst() {
  if (editor_) editor_->flush();
  reportIfHistoryMoved();
}

void TextEditSession::reportSelectionIfChanged() {
  if (!editor_ || !editor_->editable) return;
  TextSelectionReport report;
  report.length = editor_->count();
  // The anchor may lie after the caret when the selection was made backwards: anchor 7 and caret 3
  // report 3 to 7.
  report.start = std::min(editor_->anchor, editor_->caret);
  report.end = std::max(editor_->anchor, editor_->caret);
  report.hasRange = report.start != report.end;
  // An unset report differs from every value, so the first call after begin() goes out even for a
  // plain caret.
  if (reportedSelection_ == report) return;
  reportedSelection_ = report;
  canvas_.text.textSelectionChanged(report);
}

void TextEditSession::afterCaretMove() {
  caretVisible_ = true;
  reportIfHistoryMoved();
  canvas_.view.renderNow();
}

// Shared tail of the editing calls that change content. The metrics are rebuilt before the notice
// is built, because caretUtf16() looks up bytes in the grapheme table and would otherwise use
// offsets from the old text.
void TextEditSession::afterContentEdit() {
  typed_ = true;
  rebuild();
  caretVisible_ = true;
  // A master takes the edit itself; elsewhere the window hears the text.
  if (canvas_.paths.masterScene() == nullptr) {
    const std::string seeded = nid();
    if (seeded.empty()) {
      wexo_skiaproto_log("[SkiaProto][textedit] node not seeded (no data-wexo-nid) \u2014 edit stays LOCAL");
    } else {
      const std::int64_t caret = caretUtf16();
      wexo_skiaproto_log("[SkiaProto][write-back] textedit -> JS: nid=" + seeded +
                         " len=" + std::to_string(editor_->content.size()) + " caret=" + std::to_string(caret));
      canvas_.text.textEditNotice({TextEditNotice::Kind::changed, seeded, editor_->content, caret});
    }
  }
  canvas_.view.sceneEdited();
}

// Goes from grapheme index to byte offset to UTF-16 units. In a text of one letter, one four-byte
// character and another letter, caret 2 is byte 5, which is 1 + 2 = 3 units.
std::int64_t TextEditSession::caretUtf16() const {
  if (!editor_) return 0;
  const std::size_t graphemes = editor_->count();
  return static_cast<std::int64_t>(utf16IndexForGrapheme(std::min(editor_->caret, graphemes)));
}

void TextEditSession::startBlink() {
  // Stopping first also shows the caret, so a new session begins with a full visible interval.
  stopBlink();
  blink_ = platform::Timer::repeating(kCaretBlinkInterval, [this] { blinkTick(); });
}

void TextEditSession::stopBlink() {
  blink_.cancel();
  caretVisible_ = true;
}

void TextEditSession::blinkTick() {
  if (!editor_) {
    stopBlink();
    return;
  }
  // With a range or a composition the caret stays steady, so the tick neither toggles nor
  // presents.
  if (editor_->anchor != editor_->caret || hasMarkedText()) {
    caretVisible_ = true;
    return;
  }
  caretVisible_ = !caretVisible_;
  // Only the caret changed, so the cached picture is presented instead of rendering the scene
  // again.
  canvas_.view.presentFromCache();
}

// ---- caret and selection ----

std::size_t TextEditSession::anchor() const { return editor_ ? editor_->anchor : 0; }
std::size_t TextEditSession::focus() const { return editor_ ? editor_->caret : 0; }
std::size_t TextEditSession::graphemeCount() const { return editor_ ? editor_->count() : 0; }

const std::string& TextEditSession::content() const {
  // A static empty string keeps the returned reference valid when no session is running.
  static const std::string none;
  return editor_ ? editor_->content : none;
}

std::size_t TextEditSession::byteOfGrapheme(std::size_t g) const {
  const std::vector<std::size_t>& bytes = metrics_.teGraphemeBytes;
  const std::size_t len = content().size();
  if (bytes.empty()) return 0;
  // The table holds the start of each grapheme and then the end of the text. With {0, 1, 3}, index
  // 2 gives 3 and index 9 also gives 3. The cap at the content size keeps the offset inside the
  // string if the table is older than the text.
  return std::min(g < bytes.size() ? bytes[g] : bytes.back(), len);
}

// Tells whether a point falls on the text being edited, using the frame for area text, the
// measured box for text on a path and the line extents otherwise. The slack is in local units, so
// its size on screen follows the node's transform.
bool TextEditSession::worldOnEditedText(WexoPoint world) const {
  svgscene::Scene* s = scene();
  if (!editor_ || !s) return false;
  const svgscene::Point p = toLocal(world);
  constexpr double slack = 4;
  if (metrics_.teArea) {
    const svgscene::Node* node = s->find(node_);
    if (!node) return false;
    double w = 0, h = 0;
    session_area_size(*node, &w, &h);
    // A missing or tiny frame still gets a side of 1, so it can be hit. A 120 by 40 frame at (10,
    // 20) accepts x from 6 to 134 and y from 16 to 64 with the slack.
    w = std::max(1.0, std::max(0.0, w));
    h = std::max(1.0, std::max(0.0, h));
    const double x = node->num_attr("x", 0), y = node->num_attr("y", 0);
    return p.x >= x - slack && p.x <= x + w + slack && p.y >= y - slack && p.y <= y + h + slack;
  }
  if (metrics_.teTextPath) {
    svgscene::TextEngine* e = engine();
    svgscene::Rect box;
    if (!e || !te_text_path_local_box(s->root, *e, node_, &box)) return false;
    return p.x >= box.x0 - slack && p.x <= box.x1 + slack && p.y >= box.y0 - slack && p.y <= box.y1 + slack;
  }
  const auto onLine = [&](const TextLineMetrics& line) {
    if (line.stops.empty()) return false;
    return p.x >= line.stops.front() - slack && p.x <= line.stops.back() + slack && p.y >= line.top - slack &&
           p.y <= line.top + line.height + slack;
  };
  if (metrics_.teMulti && !metrics_.teML.lines.empty())
    return std::any_of(metrics_.teML.lines.begin(), metrics_.teML.lines.end(), onLine);
  return onLine(metrics_.teMetrics);
}

std::size_t TextEditSession::caretAtWorld(WexoPoint world) const {
  return editor_ ? metrics_.teHitToCaretAtLocal(editor_.get(), toLocal(world)) : 0;
}

void TextEditSession::setCaret(std::size_t index, bool extend) {
  if (!editor_) return;
  // Extending keeps the anchor and moves only the caret end.
  if (extend) editor_->set_selection(editor_->anchor, index);
  else editor_->set_caret(index);
  afterCaretMove();
}

void TextEditSession::selectAll() {
  if (!editor_) return;
  editor_->select_all();
  afterCaretMove();
}

void TextEditSession::selectWordAt(WexoPoint world) {
  if (!editor_) return;
  const std::string& text = editor_->content;
  // The measured table is used only if it covers the current content exactly; otherwise boundaries
  // come from the code points of the text itself.
  std::vector<std::size_t> bytes = metrics_.teGraphemeBytes;
  if (bytes.size() != editor_->count() + 1 || bytes.empty() || bytes.front() != 0 || bytes.back() != text.size())
    bytes = te_code_point_bounds(text);
  const std::size_t n = bytes.empty() ? 0 : bytes.size() - 1;
  const std::size_t c = std::min(caretAtWorld(world), n);
  const auto cls = [&](std::size_t g) { return g < n ? te_char_class(text, bytes[g]) : 0; };
  // f is the class just before the caret stop and g the class just after it; both are 0 at the
  // edges of the text.
  const int f = c == 0 ? 0 : cls(c - 1);
  const int g = cls(c);
  // The grapheme the point lies on: the one before the caret stop when the
  // point is left of the stop.
  int under = 0;
  bool hasUnder = false;
  {
    const svgscene::Point p = toLocal(world);
    double stopX = 0;
    bool haveX = false;
    // Area text and text on a path don't use stop positions here, so for them the choice rests on
    // f and g alone.
    if (!metrics_.teArea && !metrics_.teTextPath) {
      const TextLineMetrics* line = metrics_.teFocusLineMetrics(editor_.get());
      if (!metrics_.teMulti && c < metrics_.teMetrics.stops.size()) {
        stopX = metrics_.teMetrics.stops[c];
        haveX = true;
      } else if (line) {
        const std::size_t lineStart = editor_->line_range(editor_->focus_line(c)).start;
        if (c >= lineStart && c - lineStart < line->stops.size()) {
          stopX = line->stops[c - lineStart];
          haveX = true;
        }
      }
    }
    if (haveX) {
      // The nearest stop may be on either side of the glyph. In "foo bar", a point on the right
      // half of the last o gives stop 3 but lies left of it, so grapheme 2 is meant and the word
      // wins over the space. Left of stop 0 there is no grapheme, which n stands for.
      std::size_t at = p.x < stopX ? (c == 0 ? n : c - 1) : c;
      if (at < n) {
        under = cls(at);
        hasUnder = true;
      }
    }
  }
  int k = 0;
  // A word or space directly under the point decides; after that a neighbouring word wins over
  // neighbouring spaces. Other characters are selected singly, and only if neither neighbour is a
  // word or a space, so a point on the comma's left half in "foo," selects "foo".
  if (hasUnder && (under == 1 || under == 2)) {
    k = under;
  } else if (f == 1 || g == 1) {
    k = 1;
  } else if (f == 2 || g == 2) {
    k = 2;
  } else if (g == 3) {
    editor_->set_selection(c, c + 1);
    afterCaretMove();
    return;
  } else if (f == 3) {
    editor_->set_selection(c - 1, c);
    afterCaretMove();
    return;
  } else {
    editor_->set_caret(c);
    afterCaretMove();
    return;
  }
  // Grows both ways from the caret over one class. Between the two spaces of "foo  bar", stop 4
  // gives 3 to 5. Line breaks have a class of their own and end the run.
  std::size_t start = c;
  while (start > 0 && cls(start - 1) == k) --start;
  std::size_t end = c;
  while (end < n && cls(end) == k) ++end;
  if (end > start) editor_->set_selection(start, end);
  else editor_->set_caret(c);
  afterCaretMove();
}

// Selects up to the nearest line feeds on both sides, leaving the feeds out. In "ab\ncd", stop 4
// gives 3 to 5; between two feeds the result is an empty selection.
void TextEditSession::selectParagraphAt(WexoPoint world) {
  if (!editor_) return;
  const std::size_t n = editor_->count();
  const std::size_t c = std::min(caretAtWorld(world), n);
  const std::string& text = editor_->content;
  const auto isFeed = [&](std::size_t g) {
    const std::size_t b = byteOfGrapheme(g);
    return b < text.size() && text[b] == '\n';
  };
  std::size_t start = c;
  while (start > 0 && !isFeed(start - 1)) --start;
  std::size_t end = c;
  while (end < n && !isFeed(end)) ++end;
  editor_->set_selection(start, end);
  afterCaretMove();
}

std::string TextEditSession::selectedString() const {
  if (!editor_ || editor_->anchor == editor_->caret) return {};
  const std::size_t a = byteOfGrapheme(std::min(editor_->anchor, editor_->caret));
  const std::size_t b = byteOfGrapheme(std::max(editor_->anchor, editor_->caret));
  if (b <= a) return {};
  std::string out = editor_->content.substr(a, b - a);
  // A slice that isn't well-formed UTF-8 comes back empty, and clipboardCopyCut() then does
  // nothing, so a cut doesn't delete text it failed to copy.
  return session_valid_utf8(out) ? out : std::string();
}

std::string TextEditSession::sampleText() const {
  if (!editor_ || editor_->content.empty()) return {};
  const auto cut = [](std::string s) {
    if (s.size() > kSampleBytes) {
      // s[end] is the first byte to be dropped. If it continues a character, the cut backs up to
      // that character's lead byte: for one occupying bytes 511 to 513, end goes from 512 to 511
      // and the whole character is left out.
      std::size_t end = kSampleBytes;
      while (end > 0 && session_is_continuation(static_cast<unsigned char>(s[end]))) --end;
      s.resize(end);
    }
    return s;
  };
  if (editor_->anchor != editor_->caret) {
    const std::size_t a = byteOfGrapheme(std::min(editor_->anchor, editor_->caret));
    const std::size_t b = byteOfGrapheme(std::max(editor_->anchor, editor_->caret));
    std::string s = cut(editor_->content.substr(a, b - a));
    // If the selected slice is empty or malformed, the start of the whole content serves instead.
    if (!s.empty() && session_valid_utf8(s)) return s;
  }
  return cut(editor_->content);
}

// ---- typing and the clipboard ----

void TextEditSession::insertTyped(const std::string& utf8) {
  if (!editor_) return;
  std::string kept;
  for (char ch : utf8) {
    const unsigned char c = static_cast<unsigned char>(ch);
    // Filtering byte by byte is enough, because the bytes of multi-byte UTF-8 characters are 128
    // or more and so pass untouched.
    if ((c < 32 && c != '\n') || c == 127) continue;
    kept.push_back(ch);
  }
  if (kept.empty()) {
    // insertText() may just have cleared a composition, so the view is drawn even when nothing is
    // inserted.
    canvas_.view.renderNow();
    return;
  }
  editor_->insert_text(kept);
  afterContentEdit();
}

bool TextEditSession::clipboardCopyCut(bool cut) {
  const std::string text = selectedString();
  if (text.empty()) return false;
  if (std::shared_ptr<WexoPasteboard> board = SelectionJob::generalPasteboard())
    board->publish(std::make_shared<SessionPlainTextItem>(text));
  if (cut) {
    editor_->delete_selection();
    afterContentEdit();
  }
  return true;
}

// Returns false, with the text unchanged, if the board has no usable text or nothing is left after
// cleaning. Tabs become spaces and every kind of line end becomes one '\n': "a\tb\r\nc" turns into
// "a b\nc".
bool TextEditSession::clipboardPaste() {
  if (!editor_) return false;
  std::shared_ptr<WexoPasteboard> board = SelectionJob::generalPasteboard();
  const std::optional<std::string> text = board ? session_board_text(*board) : std::nullopt;
  if (!text) return false;
  std::string clean;
  clean.reserve(text->size());
  for (std::size_t i = 0; i < text->size(); ++i) {
    const unsigned char c = static_cast<unsigned char>((*text)[i]);
    if (c == '\t') {
      clean.push_back(' ');
    } else if (c == '\r') {
      clean.push_back('\n');
      // Skips the second half of a CR LF pair, which would otherwise add an empty line.
      if (i + 1 < text->size() && (*text)[i + 1] == '\n') ++i;
    } else if (c == '\n' || (c >= 32 && c != 127)) {
      clean.push_back(static_cast<char>(c));
    }
  }
  if (clean.empty()) return false;
  editor_->insert_text(clean);
  afterContentEdit();
  return true;
}

bool TextEditSession::editCommand(std::string_view action) {
  if (!editor_) return false;
  if (action == "copy" || action == "cut") {
    clipboardCopyCut(action == "cut");
  } else if (action == "paste") {
    clipboardPaste();
  } else if (action == "selectall") {
    selectAll();
  } else if (action == "delete" && hasCharRange()) {
    editor_->delete_selection();
    afterContentEdit();
  }
  // True means a session is open and has taken the command, even if the action is unknown or had
  // nothing to work on.
  return true;
}

bool TextEditSession::editCommandEnabled(std::string_view action) const {
  if (!editor_) return false;
  if (action == "selectall") return true;
  // Every action other than paste and select all needs a selected range.
  if (action != "paste") return hasCharRange();
  const std::shared_ptr<WexoPasteboard> board = SelectionJob::generalPasteboard();
  const std::optional<std::string> text = board ? session_board_text(*board) : std::nullopt;
  return text && !text->empty();
}

// ---- the input method ----

void TextEditSession::setMarkedText(const std::string& utf8, std::size_t selLoc, std::size_t selLen) {
  // A composition is held beside the content and shown at the caret; the editor doesn't get it
  // until insertText() or commitPendingMarkedText() runs. Empty text cancels it.
  if (!editor_) return;
  if (utf8.empty()) {
    marked_.clear();
    markedSelLoc_ = markedSelLen_ = 0;
    canvas_.view.renderNow();
    return;
  }
  marked_ = utf8;
  // Positions inside the composition count UTF-16 units. With no location given, the caret goes to
  // its end.
  markedSelLoc_ = selLoc == TextInputRange::kNotFound ? session_utf16_length(utf8) : selLoc;
  markedSelLen_ = selLen;
  // Composing counts as typing when end() decides whether to keep a created text.
  typed_ = true;
  caretVisible_ = true;
  canvas_.view.renderNow();
}

void TextEditSession::insertText(const std::string& utf8) {
  if (!editor_) return;
  // The final text replaces the composition, so the marked text goes first; otherwise both would
  // be shown.
  marked_.clear();
  markedSelLoc_ = markedSelLen_ = 0;
  insertTyped(utf8);
}

// Keeps an unfinished composition as ordinary text. Line feeds are dropped here as well, unlike in
// insertTyped().
void TextEditSession::commitPendingMarkedText() {
  if (marked_.empty()) return;
  std::string kept;
  for (char ch : marked_) {
    const unsigned char c = static_cast<unsigned char>(ch);
    if (c >= 32 && c != 127) kept.push_back(ch);
  }
  marked_.clear();
  markedSelLoc_ = markedSelLen_ = 0;
  if (editor_ && !kept.empty()) {
    editor_->insert_text(kept);
    afterContentEdit();
  }
}

std::size_t TextEditSession::utf16IndexForGrapheme(std::size_t g) const {
  if (!editor_) return 0;
  const std::size_t b = byteOfGrapheme(g);
  const std::string_view prefix(editor_->content.data(), b);
  // If the prefix isn't well-formed, the byte offset itself is returned instead of a unit count.
  return session_valid_utf8(prefix) ? session_utf16_length(prefix) : b;
}

TextInputRange TextEditSession::markedRange() const {
  if (!hasMarkedText()) return {};
  // Marked text isn't part of the content, so its range starts at the caret's own index.
  return {metrics_.caretJSIndex(editor_.get()), session_utf16_length(marked_)};
}

TextInputRange TextEditSession::selectedRange() const {
  if (!editor_) return {};
  // During a composition the selection lies inside it: with the caret at index 2 and a marked
  // location of 1, the result starts at 3.
  if (hasMarkedText()) return {metrics_.caretJSIndex(editor_.get()) + markedSelLoc_, markedSelLen_};
  const std::size_t a = utf16IndexForGrapheme(std::min(editor_->anchor, editor_->caret));
  const std::size_t b = utf16IndexForGrapheme(std::max(editor_->anchor, editor_->caret));
  return {a, b - a};
}

// Gives a rectangle one unit wide at the caret, or at a place inside the composition if the range
// starts beyond the caret. Only the range's location is used, not its length.
bool TextEditSession::firstRectForCharacterRange(const TextInputRange& range, double* x, double* y, double* w,
                                                 double* h) const {
  if (!editor_ || !scene()) return false;
  double lx = metrics_.teFocusCaretLocalX(editor_.get());
  const std::size_t caret16 = metrics_.caretJSIndex(editor_.get());
  svgscene::TextEngine* e = engine();
  if (hasMarkedText() && e && e->ready() && range.location != TextInputRange::kNotFound && range.location > caret16) {
    std::size_t units = std::min(range.location - caret16, session_utf16_length(marked_));
    std::size_t bytes = 0;
    for (std::size_t i = 0; i < marked_.size() && units > 0;) {
      std::size_t len = 0;
      const char32_t cp = session_decode_at(marked_, i, &len);
      const std::size_t u = cp >= 0x10000 ? 2 : 1;
      // A surrogate pair isn't split. With one unit left before a four-byte character, the walk
      // stops in front of it; with two, all four bytes are taken.
      if (u > units) break;
      units -= u;
      i += len;
      bytes = i;
    }
    lx += e->advance(marked_.substr(0, bytes), metrics_.teFont);
  }
  const TextLineMetrics* line = metrics_.teFocusLineMetrics(editor_.get());
  // Without line metrics, the caret stands at local 0 and is as tall as the font size.
  const double top = line ? line->top : 0;
  const double height = line ? line->height : metrics_.teFont.size;
  const svgscene::Mat3 device = canvas_.view.worldToDevice() * abs_;
  // Division by the backing scale turns device pixels into view units, and a scale that isn't
  // positive counts as 1. Device y values of 100 and 140 at scale 2 give y = 50 and height 20. The
  // minimum and the absolute value cover a text that is flipped upside down.
  const double scale = canvas_.view.backingScale() > 0 ? canvas_.view.backingScale() : 1;
  const svgscene::Point p1 = device.apply({lx, top});
  const svgscene::Point p2 = device.apply({lx, top + height});
  *x = p1.x / scale;
  *y = std::min(p1.y, p2.y) / scale;
  *w = 1;
  *h = std::fabs(p2.y - p1.y) / scale;
  return true;
}

// ---- character styles ----

bool TextEditSession::hasCharRange() const { return editor_ && editor_->editable && editor_->anchor != editor_->caret; }

std::map<std::string, std::string> TextEditSession::charStyleReport() const {
  if (!hasCharRange()) return {};
  const svgscene::StyleMap style = editor_->char_style_report(std::min(editor_->anchor, editor_->caret),
                                                              std::max(editor_->anchor, editor_->caret));
  return {style.begin(), style.end()};
}

// The preview is undone and pending typing sealed before the style goes in, so the style lands on
// the real text and forms its own history step.
bool TextEditSession::applyCharStyle(const std::map<std::string, std::string>& style) {
  if (!scene() || !hasCharRange() || style.empty()) return false;
  clearCharStylePreview();
  sealBurst();
  const svgscene::StyleMap map(style.begin(), style.end());
  editor_->ensure_tx();
  editor_->apply_char_style(std::min(editor_->anchor, editor_->caret), std::max(editor_->anchor, editor_->caret), map);
  editor_->flush();
  rebuild();
  reportIfHistoryMoved();
  canvas_.view.sceneEdited();
  return true;
}

bool TextEditSession::previewCharStyle(const std::map<std::string, std::string>& style) {
  svgscene::Scene* s = scene();
  // Refused while typing is still in an open transaction, so a preview doesn't run beside it.
  if (!s || !hasCharRange() || style.empty() || editor_->tx) return false;
  if (charPreview_) {
    // Each preview starts from the unstyled state, so trying several values in turn doesn't pile
    // them up.
    charPreview_->rollback();
    charPreview_.reset();
  }
  svgscene::Transaction tx = s->begin("char-style-preview", true);
  const svgscene::StyleMap map(style.begin(), style.end());
  const bool changed = editor_->preview_char_style(std::min(editor_->anchor, editor_->caret),
                                                   std::max(editor_->anchor, editor_->caret), map, tx);
  if (!changed) {
    tx.rollback();
    return false;
  }
  // The transaction is kept uncommitted; clearCharStylePreview() or the next preview rolls it
  // back.
  charPreview_.emplace(std::move(tx));
  rebuild();
  canvas_.view.sceneEdited();
  return true;
}

// Cheap to call at any time, since it returns at once without a preview. The scene is restored
// first, then the editor's own preview state, then the metrics measured from both.
void TextEditSession::clearCharStylePreview() {
  if (!charPreview_) return;
  charPreview_->rollback();
  charPreview_.reset();
  if (editor_) {
    editor_->clear_char_style_preview();
    rebuild();
  }
  canvas_.view.sceneEdited();
}

bool TextEditSession::changeCase(const std::string& mode) {
  if (!scene() || !editor_ || !editor_->editable) return false;
  sealBurst();
  const bool changed = editor_->change_case(mode);
  editor_->flush();
  if (changed) {
    typed_ = true;
    rebuild();
    reportIfHistoryMoved();
    canvas_.view.sceneEdited();
  }
  // True says the command applied to the session, even if no letter changed; redraw and report
  // happen only on a change.
  return true;
}

std::map<std::string, std::string> TextEditSession::paraStyleReport() const {
  // Paragraph styles exist only for area text; other kinds report nothing, and applyParaStyle()
  // refuses them.
  if (!editor_ || !editor_->editable || !metrics_.teArea) return {};
  const svgscene::ParaStyleMap style = editor_->para_style_report(std::min(editor_->anchor, editor_->caret),
                                                                  std::max(editor_->anchor, editor_->caret));
  return {style.begin(), style.end()};
}

bool TextEditSession::applyParaStyle(const std::map<std::string, std::string>& style) {
  if (!scene() || !editor_ || !editor_->editable || style.empty() || !metrics_.teArea) return false;
  sealBurst();
  editor_->ensure_tx();
  const bool changed = editor_->apply_para_style(std::min(editor_->anchor, editor_->caret),
                                                 std::max(editor_->anchor, editor_->caret),
                                                 svgscene::ParaStyleMap(style.begin(), style.end()));
  editor_->flush();
  // The flush has already closed the transaction, so an unchanged text returns without a rebuild
  // or a report. applyCharStyle(), by contrast, doesn't look at whether anything changed.
  if (!changed) return false;
  rebuild();
  reportIfHistoryMoved();
  canvas_.view.sceneEdited();
  return true;
}

void TextEditSession::readElement(
    const std::function<void(const svgscene::Scene& scene, std::uint64_t text)>& read) const {
  svgscene::Scene* s = scene();
  // The callback is skipped if the node has left the scene, so it can rely on finding the text.
  if (s && editor_ && read && s->find(node_)) read(*s, node_);
}

// Lets a caller change the text node directly in the scene while the session stays open. Typing is
// sealed first so that the editor has nothing pending against the old node, and afterwards the
// editor reloads what the callback wrote.
bool TextEditSession::applyElementEdit(
    const std::function<void(svgscene::Scene& scene, svgscene::Transaction& tx, std::uint64_t text)>& edit) {
  svgscene::Scene* s = scene();
  if (!s || !editor_ || !editor_->editable || !edit) return false;
  clearCharStylePreview();
  sealBurst();
  const std::size_t anchor = editor_->anchor;
  const std::size_t caret = editor_->caret;
  svgscene::Transaction tx = s->begin("");
  edit(*s, tx, node_);
  // A callback that recorded no change leaves no empty step in the history.
  if (tx.changes.changes.empty()) {
    tx.rollback();
    return false;
  }
  s->commit(tx);
  editor_->reloadFromModel();
  // Reloading may shorten the text, so each end of the selection is capped by itself: a caret at 8
  // in a text now 5 long moves to 5, while an anchor at 2 stays.
  editor_->anchor = std::min(anchor, editor_->count());
  editor_->caret = std::min(caret, editor_->count());
  rebuild();
  reportIfHistoryMoved();
  canvas_.view.sceneEdited();
  return true;
}

}  // namespace skiabridge
