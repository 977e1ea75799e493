#pragma once

// The editing session of one text element: its characters as one UTF-8
// string with a table of character boundaries, the line starts, a style map
// per character, a caret with a selection, and one open transaction that
// gathers a burst of edits into one undo step "Text". It reads the element's
// children into this model and writes the model back as children and
// attributes. Four kinds of text are edited: point text on one line or on
// several, area text ("data-wexo-area") and text on a path (one textPath
// child).
//
// Main thread only, like the scene. The editor must not outlive its scene.

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "vector-engine/scene/node.h"
#include "vector-engine/scene/transaction.h"
#include "vector-engine/text/area_attrs.h"
#include "vector-engine/text/area_reflow.h"
#include "vector-engine/text/area_type_options.h"
#include "vector-engine/text/char_styles.h"
#include "vector-engine/text/text_codecs.h"
#include "vector-engine/text/text_rects.h"

namespace svgscene {

class Scene;

// Paragraph settings by the Paragraph palette's keys: "align", "il", "ir",
// "ifi", "sb", "sa", "hy" and "lead".
using ParaStyleMap = std::map<std::string, std::string>;

class TextEditor {
 public:
  // Reads the element at once; `editable` then tells whether it can be edited.
  TextEditor(Scene& scene, std::uint64_t node_id);
  // Commits an open transaction as flush does.
  ~TextEditor();
  TextEditor(const TextEditor&) = delete;
  TextEditor& operator=(const TextEditor&) = delete;

  // ---- model ----

  // Rebuilds the text, boundaries, lines, styles and kind flags from the
  // element; the transaction, the measuring callback and goal x stay.
  void reloadFromModel();
  // Commits the open transaction, ending the burst.
  void flush();
  // Opens the burst's transaction "Text" when none is open.
  void ensure_tx();
  // Writes the text and styles into the element through the open transaction
  // (nothing without one): one text child, or text and style spans, for one
  // line; "data-wexo-text" and a positioned tspan per line for several; the
  // children of the textPath for text on a path; the laid-out frames for area
  // text.
  void write_back();

  // ---- boundaries and lines (character indices) ----

  struct LineSpan {
    std::size_t start = 0;
    std::size_t length = 0;
  };

  std::size_t count() const { return boundaries.empty() ? 0 : boundaries.size() - 1; }
  // Boundaries from the UTF-8 step rule (utf8_char_length); clamps the
  // selection and rebuilds the lines.
  void rebuild_boundaries();
  void rebuild_lines();
  LineSpan line_range(std::size_t line) const;
  std::size_t focus_line(std::size_t pos) const;
  std::size_t caret_x(std::size_t pos) const;
  std::size_t byte_offset(std::size_t i) const;
  std::size_t index_at_byte(std::size_t b) const;
  // UTF-16 code units before character i: the positions of "data-wexo-charstyles".
  std::size_t utf16_offset(std::size_t i) const;
  // Line feeds before character i.
  std::size_t paragraph_of(std::size_t i) const;
  // Adopts the canvas's grapheme boundaries when they are a valid table for
  // the text; character styles follow (each cluster takes the style of its
  // first character). Any other table is ignored.
  void metrics_forward(const std::vector<std::size_t>& table);
  // Distance between the lines of point text.
  double line_leading() const;

  // ---- character styles ----

  void load_char_styles();
  bool adopt_area_span_styles();
  bool has_runs() const;
  StyleMap char_style_at(std::size_t i) const;
  void splice_char_styles(std::size_t index, std::size_t removed, std::size_t inserted);
  std::string encode_char_styles() const;
  // The style of the characters between a and b, a key whose values differ
  // reading kMixedValue; a collapsed range reports the character after it
  // (before it at the end).
  StyleMap char_style_report(std::size_t a, std::size_t b) const;
  // Sets the non-empty values and removes the keys given empty, on [a, b).
  void apply_char_style(std::size_t a, std::size_t b, const StyleMap& style);
  // Shows a style on [a, b) through the caller's transaction, which the caller
  // rolls back; false, unchanged, while an edit is open or nothing applies.
  bool preview_char_style(std::size_t a, std::size_t b, const StyleMap& style, Transaction& txn);
  void clear_char_style_preview();

  // ---- area text ----

  // The records of any area-text element of the scene (a frame of a thread
  // need not be the edited one); defaults for unknown ids.
  AreaAttrs area_attrs(std::uint64_t id) const;
  AreaFrame area_frame(std::uint64_t id) const;
  // The boxes of the wrap targets in the text's coordinates, grown by the
  // wrap offset.
  std::vector<AreaFrame> wrap_exclusions(std::uint64_t id) const;
  // As resolve_id_ref over the editor's scene.
  std::uint64_t findByAttrId(const std::string& ref) const;

  // Hooks that measure the story with its character styles; empty without a
  // measuring callback or styles. They refer to this editor.
  AreaStyleHooks areaStyleHooks() const;
  // Width of the story's bytes [begin, end) with their styles applied to the font.
  double measure_range(std::size_t begin, std::size_t end, const AreaFont& font) const;
  // Largest font size in the story's bytes [begin, end), at least the font's.
  double max_font_size(std::size_t begin, std::size_t end, const AreaFont& font) const;
  // Lays the story out across the thread of frames starting at this text and
  // rewrites each frame's lines and stored story in the open transaction.
  void write_area_layout();
  // The line's tspan with one child per run of equally styled characters;
  // `story_offset` is where the text the line was laid out from starts in
  // the story.
  Node styled_line_tspan(const AreaLine& line, std::size_t story_offset) const;

  // ---- editing (each opens the "Text" step and writes the text back) ----

  // Replaces the selection, or inserts at the caret; the new characters take
  // the style of the character before them.
  void insert_text(const std::string& text);
  void delete_selection();
  void delete_backward();
  void delete_forward();
  // Changes the case of the selection, or of the whole text when nothing is
  // selected, in the open step or a new "Change Case" step. False when the
  // mode is unknown or nothing changes.
  bool change_case(const std::string& mode);
  // Reads the element again after an outside change, keeping the caret
  // where it still fits. True when the text changed; false, untouched, while
  // a step is open.
  bool resync();

  // ---- caret and selection (character indices) ----

  void set_caret(std::size_t index);
  void set_selection(std::size_t anchor_index, std::size_t caret_index);
  void select_all();
  // kind: 0 left, 1 right, 2 line start, 3 line end; flags: bit 0 extends
  // the selection, bit 1 moves by word.
  void move_horizontal(int kind, unsigned flags);
  // One line up or down at the x remembered from the first of a series of
  // vertical moves; `lines` holds one record per line of the text.
  void move_vertical(bool down, bool extend, const std::vector<CanvasTextLine>& lines);
  std::size_t hit_grapheme(const CanvasTextLine& line, double x) const;
  CaretRect line_caret_rect(const CanvasTextLine& line) const;
  std::optional<TextRect> line_selection_rect(const CanvasTextLine& line) const;
  std::size_t line_index_at(const std::vector<CanvasTextLine>& lines, double y) const;
  std::size_t hit_caret(const std::vector<CanvasTextLine>& lines, double x, double y) const;
  CaretRect caret_geometry(const std::vector<CanvasTextLine>& lines) const;
  std::vector<TextRect> multiline_selection_rects(const std::vector<CanvasTextLine>& lines) const;

  // ---- caret and selection of area text (laid out afresh per call) ----

  std::optional<CaretRect> area_caret_rect() const;
  // The character index nearest x on a laid-out line of this text.
  std::size_t area_caret_at_x(const AreaLine& line, const AreaAttrs& attrs, double x) const;
  std::size_t area_hit_caret(double x, double y) const;
  void area_move_vertical(bool down, bool extend);
  std::vector<TextRect> area_selection_rects() const;

  // ---- paragraph styles of area text ----

  // The settings of the paragraphs from the one holding a to the one holding
  // b; a key whose paragraphs differ reads kMixedValue.
  ParaStyleMap para_style_report(std::size_t a, std::size_t b) const;
  // Stores the settings as those paragraphs' overrides (an empty value
  // removes one) and lays the text out again. False when it cannot apply.
  bool apply_para_style(std::size_t a, std::size_t b, const ParaStyleMap& style);

  // ---- frames and fitting of area text ----

  // Moves and sizes the frame (at least 1 × 1) and its frame rectangle, half
  // a unit inside, and lays the text out again.
  void set_area_box(double x, double y, double w, double h);
  // set_area_box recorded into the caller's open transaction, which stays
  // the caller's to commit or roll back; false while an edit is open.
  bool preview_area_resize(Transaction& preview, double x, double y, double w, double h);
  bool area_overflow();
  // False for frames of a thread and for frames with rows.
  bool area_can_fit() const;
  // The frame height the text needs, or -1.
  double content_height();
  bool fit_area_to_content();
  bool can_fit_headline();
  // The font size at which the one-line story fills the frame's width, or -1.
  double headline_font_size();
  bool fit_headline();
  AreaTypeValues area_type_options();
  bool set_area_type_options(const AreaTypeOptions& options);

  // ---- threads ----

  // Lays the story stored in `start` out over the frames linked from it and
  // records every change in `into`.
  void reflow_thread(std::uint64_t start, Transaction& into);
  // reflow_thread into the open edit step; nothing without one.
  void relayout_thread_in_edit(std::uint64_t frame_id);

  // ---- members ----

  Scene& scene;
  std::uint64_t node_id = 0;
  bool editable = false;
  bool multiline = false;
  bool is_area = false;
  bool on_path = false;
  std::uint64_t text_path_id = 0;
  AreaMeasureFn area_measure;  // set by the owner; area operations need it
  std::string content;         // references decoded, lines separated by line feeds
  std::vector<std::size_t> boundaries;  // character starts, then the byte length
  std::vector<std::size_t> line_starts;  // character index of each line's first character
  std::vector<StyleMap> char_styles;     // empty, or one map per character
  std::vector<StyleMap> saved_char_styles;
  bool previewing = false;
  std::size_t anchor = 0;  // fixed end of the selection
  std::size_t caret = 0;   // moving end
  double goal_x = 0;
  bool has_goal_x = false;
  std::optional<Transaction> tx;
  // A later frame of a thread: its head, and the head's story before this
  // frame's first character, so that an edit here rewrites the one story.
  std::uint64_t thread_head_id = 0;
  std::string thread_prefix;
  // Point text: the placing attributes ("x", "y", "dx", "dy", as read) of
  // each line the file placed by its own offset or without a "y", by line
  // index; empty for a line the editor places at y + i × leading.
  std::vector<std::vector<std::pair<std::string, std::string>>> own_line_places;

 private:
  const Node* element() const;
  // The frames a story flows through from `start`: each an element with
  // "data-wexo-area", following "data-wexo-thread-next" until a link is
  // missing or dangling or a frame comes round again.
  struct FrameChain {
    std::vector<std::uint64_t> ids;
    std::vector<AreaFrame> frames;
    std::vector<AreaAttrs> attrs;
  };
  FrameChain frame_chain(std::uint64_t start) const;
  // The edited frame laid out with this editor's story; none unless this is
  // area text with a measuring callback and its element exists.
  std::optional<AreaReflow> lay_out_own_frame() const;
  // Replaces content bytes [p, q) and keeps boundaries, styles and lines in
  // step; `styles` gives the new characters' styles (else they take the
  // style of the character before). Returns the index after the new text.
  std::size_t replace_bytes(std::size_t p, std::size_t q, std::string_view with,
                            const std::vector<StyleMap>* styles = nullptr);
  // replace_bytes over characters [from, to) in the open "Text" step, the
  // selection collapsed after the new text, and the text written back.
  void replace_characters(std::size_t from, std::size_t to, std::string_view with);
  // Moves the boundary table from grapheme clusters back to characters of
  // the UTF-8 step rule, carrying the selection and the styles along.
  void use_character_boundaries();
  // The element's "font-size" when above 0, else 16.
  double base_font_size() const;
  // The character holding byte b, clamped to the last one.
  std::size_t char_at_byte(std::size_t b) const;
  // Character i's map without copying it; an empty map past the end.
  const StyleMap& style_ref(std::size_t i) const;
  void clear_styles_when_plain();
  // Sets and removes the style's keys on characters [a, end).
  void put_style(std::size_t a, std::size_t end, const StyleMap& style);
  void read_point_text(const Node& text);
  void read_path_text(const Node& path);
  // Inserts the runs of characters [first, end) under the parent from `index` on.
  std::size_t insert_runs(std::uint64_t parent_id, std::size_t index, std::size_t first, std::size_t end);
  // Appends to the line the runs of characters [first, end), in the edit order.
  void append_runs(Node& line, std::size_t first, std::size_t end) const;
  // Styles that name a swatch write "se:fill-swatch": declare the prefix.
  void bind_prefix_for_swatches();
};

// The tspan of one laid-out line: "x", "y", "xml:space", then "text-anchor"
// when set and "textLength"/"lengthAdjust" when the line is stretched, with
// one text child holding `escaped_text` unless it is empty.
Node line_tspan(const AreaLine& line, const std::string& escaped_text);

}  // namespace svgscene
