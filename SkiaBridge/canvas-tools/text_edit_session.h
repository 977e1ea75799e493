#pragma once

// Editing one text node of the master scene in place: caret, selection,
// typing gathered into one "Text" step a burst, word and paragraph clicks,
// the edit keys, marked text of an input method, plain-text copy and paste,
// character styles on the selected characters, and the chrome that shows
// all of it. The session works on the scene the canvas shows through its
// its roles. Main thread only.

#include <cairo.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "SkiaBridge/canvas-tools/text_metrics.h"
#include "SkiaBridge/canvas-tools/tool_roles.h"
#include "SkiaBridge/canvas-tools/vector_keys.h"
#include "SkiaBridge/values/WexoPoint.h"
#include "SkiaBridge/canvas-tools/tool_roles.h"
#include "SkiaBridge/canvas-tools/tool_text_host.h"
#include "platform/timer.h"
#include "vector-engine/geometry/mat3.h"
#include "vector-engine/scene/transaction.h"

namespace svgscene {
struct Node;
class Scene;
class TextEditor;
}  // namespace svgscene

namespace skiabridge {


// A range in UTF-16 code units, as input methods count; `location` is
// kNotFound for none.
struct TextInputRange {
  static constexpr std::size_t kNotFound = static_cast<std::size_t>(INT64_MAX);
  std::size_t location = kNotFound;
  std::size_t length = 0;
  bool operator==(const TextInputRange&) const = default;
};

// The word-selection class of the character starting at a byte offset:
// 0 past the end, 1 word, 2 space, 3 other, 4 line break (equal to no
// other class of a neighbour).
int te_char_class(const std::string& content, std::size_t byte);

// The colour marked text is drawn in: the node's own fill as #rgb or
// #rrggbb, opaque black for anything else (ARGB).
std::uint32_t te_resolved_fill_colour(const svgscene::Node* node);

class TextEditSession {
 public:
  explicit TextEditSession(ToolRoles canvas);
  ~TextEditSession();
  TextEditSession(const TextEditSession&) = delete;
  TextEditSession& operator=(const TextEditSession&) = delete;

  // ---- begin and end ----

  // Starts editing a text node of the shown master scene; with `hasPoint`
  // the caret goes where the world point falls, else to the start. False
  // (nothing changed) for a missing, non-text or uneditable node.
  bool begin(std::uint64_t node, WexoPoint world, bool hasPoint);
  // The text tool just made the node: an end without typing removes it.
  // Selects all of it, so typing replaces the sample.
  void adoptCreated(std::uint64_t node);
  // Ends the session: seals the burst, keeps the text selected, or removes
  // a text that was abandoned (one "Delete text" step).
  void end();
  bool active() const { return editor_ != nullptr; }
  std::uint64_t node() const { return node_; }
  // The edited node's "data-wexo-nid"; empty when none or not editing.
  std::string nid() const;
  bool typed() const { return typed_; }
  // Follows undo, redo and outside edits of the master: the editor reads
  // the node again, or the session stops when the node is gone.
  void resync();
  // Seals the open typing burst (one "Text" step) and reports it.
  void sealBurst();
  // Tells the canvas of the edited text's selection and length when they
  // differ from what it was told last; the canvas asks before each frame.
  void reportSelectionIfChanged();
  // The canvas shows another scene now (the master was replaced): the
  // session is dropped without touching the old one, which may be gone.
  // Every road into a running session calls it first.
  void followScene();
  // The canvas lets go of its scene: a live one gets the burst sealed, a
  // dead one is not touched; the session ends either way.
  void leaveScene(bool sceneAlive);

  // ---- caret, selection, clicks ----

  // True when the world point lies on the edited text (4 units of slack).
  bool worldOnEditedText(WexoPoint world) const;
  // The caret index under a world point.
  std::size_t caretAtWorld(WexoPoint world) const;
  void setCaret(std::size_t index, bool extend);
  void selectWordAt(WexoPoint world);
  void selectParagraphAt(WexoPoint world);
  void selectAll();
  std::size_t anchor() const;
  std::size_t focus() const;
  std::size_t graphemeCount() const;
  const std::string& content() const;
  // The selected characters; empty with a collapsed caret.
  std::string selectedString() const;
  // The selection, else the start of the text, at most 512 bytes.
  std::string sampleText() const;

  // ---- keys, typing and the clipboard ----

  // The edit keys; true when the key was taken.
  bool keyDown(const VectorKeyEvent& event);
  bool takesKey(const VectorKeyEvent& event) const;
  // Typed characters: control characters dropped, a line feed kept.
  void insertTyped(const std::string& utf8);
  bool clipboardCopyCut(bool cut);
  bool clipboardPaste();
  // The Edit menu's "copy", "cut", "paste", "delete" and "selectall" act on
  // the edited text; true when the session is open (it took the command,
  // even when there was nothing to do).
  bool editCommand(std::string_view action);
  // Whether that menu row does something: copy, cut and delete want
  // selected characters, paste plain text and none of the window's own
  // copied artwork.
  bool editCommandEnabled(std::string_view action) const;

  // ---- the input method (UTF-16 indexes) ----

  void setMarkedText(const std::string& utf8, std::size_t selLoc, std::size_t selLen);
  void insertText(const std::string& utf8);
  void commitPendingMarkedText();
  bool hasMarkedText() const { return !marked_.empty(); }
  const std::string& markedText() const { return marked_; }
  TextInputRange markedRange() const;
  TextInputRange selectedRange() const;
  std::size_t utf16IndexForGrapheme(std::size_t g) const;
  // The caret in UTF-16 units, as the window's notices count it.
  std::int64_t caretUtf16() const;
  // The caret's line at the start of the range, view points: x, top, 1
  // wide and the line's height.
  bool firstRectForCharacterRange(const TextInputRange& range, double* x, double* y, double* w, double* h) const;
  // The committed text as the input method's surrounding text.
  const std::string& committedText() const { return content(); }

  // ---- character styles and case ----

  bool hasCharRange() const;
  std::map<std::string, std::string> charStyleReport() const;
  bool applyCharStyle(const std::map<std::string, std::string>& style);
  bool previewCharStyle(const std::map<std::string, std::string>& style);
  void clearCharStylePreview();
  bool changeCase(const std::string& mode);
  // Paragraph settings of area text, over the paragraphs the selection
  // touches (a collapsed caret included); empty for other text.
  std::map<std::string, std::string> paraStyleReport() const;
  bool applyParaStyle(const std::map<std::string, std::string>& style);
  // An edit of the whole text element beyond its characters' styles
  // (leading, scales, ligatures, …) as one step, which the editor then reads
  // back; the caret stays. False, with no step, when nothing changed.
  // Shows `read` the edited element in its scene; nothing without one.
  void readElement(const std::function<void(const svgscene::Scene& scene, std::uint64_t text)>& read) const;
  bool applyElementEdit(
      const std::function<void(svgscene::Scene& scene, svgscene::Transaction& tx, std::uint64_t text)>& edit);

  // ---- drawing ----

  // Caret, selection and marked text over the frame, device pixels.
  void draw(cairo_t* cr, const cairo_matrix_t& camera) const;
  bool caretVisible() const { return caretVisible_; }
  // One blink step, as the timer makes it.
  void blinkTick();
  const TextEditMetrics& metrics() const { return metrics_; }
  const svgscene::TextEditor* editor() const { return editor_.get(); }

 private:
  svgscene::Scene* scene() const;
  // Drops the editor and every open transaction without touching the scene.
  void abandon();
  svgscene::TextEngine* engine() const;
  void rebuild();
  // After the caret moved or the selection changed.
  void afterCaretMove();
  // After the content changed: redrawn, the burst stays open.
  void afterContentEdit();
  void reportIfHistoryMoved();
  void startBlink();
  void stopBlink();
  svgscene::Point toLocal(WexoPoint world) const;
  std::size_t byteOfGrapheme(std::size_t g) const;
  bool metricKey(const VectorKeyEvent& event, const std::string& nid);
  void moveHorizontal(int kind, unsigned flags);
  void moveVertical(bool down, bool extend);

  ToolRoles canvas_;
  std::unique_ptr<svgscene::TextEditor> editor_;
  svgscene::Scene* editedScene_ = nullptr;
  std::uint64_t node_ = 0;
  std::uint64_t created_ = 0;
  bool typed_ = false;
  std::size_t syncedPosition_ = 0;
  svgscene::Mat3 abs_;
  svgscene::Mat3 inv_;
  TextEditMetrics metrics_;
  bool caretVisible_ = true;
  platform::Timer blink_;
  std::optional<svgscene::Transaction> charPreview_;
  std::string marked_;
  std::size_t markedSelLoc_ = 0;
  std::size_t markedSelLen_ = 0;
  // What the canvas was told last; none before this session's first report.
  std::optional<TextSelectionReport> reportedSelection_;
};

}  // namespace skiabridge
