#pragma once

// The text commands of the vector facade: attributes, character and
// paragraph option sets, alignment, case and tracking of the selected texts,
// each one undo step with area text reflowed in its frame; the options of
// text on a path; area text and threaded boxes; the reports the Character
// and Paragraph palettes show; and the live text preview, which never
// reaches the undo stack. Elements are named by their nids; option sets and
// reports are JSON objects with loosely typed values. Commands that take the
// "text scene" work on a raster document's type layer when the nids name
// elements only there. Main thread only.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

namespace svgscene {
class Scene;
}

namespace skiabridge {

class VectorSession;
struct WexoTextTargets;

class VectorText {
 public:
  explicit VectorText(VectorSession& session) : session_(session) {}
  VectorText(const VectorText&) = delete;
  VectorText& operator=(const VectorText&) = delete;

  // ---- attribute commands (text scene unless noted) ----

  // masterSetTextAttr:attr:value:textOnly: — no value removes the attribute.
  // With textOnly the attribute goes to the texts among the nids only, else
  // to every element; a text must be among them either way. Names outside
  // letters, digits, '-' and ':', and names of event handlers, are refused.
  bool setTextAttr(const std::vector<std::string>& nids, std::string_view attr,
                   std::optional<std::string_view> value, bool text_only);
  // masterSetTextAttrNum:attr:number:textOnly:
  bool setTextAttrNum(const std::vector<std::string>& nids, std::string_view attr, double number, bool text_only);
  // Several attributes as one step, named after the one that changed (or
  // all of them joined by " and ").
  bool setTextAttrs(const std::vector<std::string>& nids,
                    const std::vector<std::pair<std::string, std::optional<std::string>>>& values, bool text_only);
  // masterSetTextParaAlign:code: — true when a text was among the nids.
  bool setTextParaAlign(const std::vector<std::string>& nids, std::string_view code);
  // masterResetTextTracking: (master)
  bool resetTextTracking(const std::vector<std::string>& nids);
  // masterSetTextCase:mode: (master) — "upper", "lower", "title", "sentence".
  bool setTextCase(const std::vector<std::string>& nids, std::string_view mode);
  // masterFirstTextFontSize: — 0 without a text or a positive size.
  double firstTextFontSize(const std::vector<std::string>& nids) const;
  // masterSelectionIsAreaText: and masterSelectionIsTextOnPath: (master):
  // exactly one element, a text of that kind.
  bool selectionIsAreaText(const std::vector<std::string>& nids) const;
  bool selectionIsTextOnPath(const std::vector<std::string>& nids) const;

  // ---- option sets, one step each ("Text character", "Text paragraph") ----

  // masterSetTextChar:opts: — "family", "leading", "tracking" (thousandths
  // of an em), "kerning", "baseline", "hscale", "vscale", "underline",
  // "strike", "super", "sub", "caps", "direction", "digits", "liga", "dlig".
  bool setTextChar(const std::vector<std::string>& nids, const nlohmann::json& options);
  // masterSetTextPara:opts: — "align", the indents, the spaces, "hyphenate".
  bool setTextPara(const std::vector<std::string>& nids, const nlohmann::json& options);

  // ---- text on a path and area-text frames (master) ----

  // masterTextOnPathOptions: — none unless the nids are one text on a path.
  std::optional<nlohmann::json> textOnPathOptions(const std::vector<std::string>& nids) const;
  // masterSetTextOnPathOptions:opts:
  bool setTextOnPathOptions(const std::vector<std::string>& nids, const nlohmann::json& options);
  // masterIsAreaTextWithFrame:
  bool isAreaTextWithFrame(std::string_view nid) const;
  // masterAreaTextBox: — {"x","y","w","h","identity"} in document units.
  std::optional<std::string> areaTextBox(std::string_view nid) const;

  // ---- area text and threads (master) ----

  // masterCreateAreaTextAtX:y:w:h:paragraphEngine:currentLayer: — the new
  // text's nid; the frame and its text are one step "Create Area Text".
  std::optional<std::string> createAreaText(double x, double y, double w, double h, bool paragraph_engine,
                                            std::optional<std::string_view> layer);
  // masterThreadNewAreaBoxFromNid:x:y:w:h: — an empty box threaded after the
  // area text, one step "Link New Threaded Text".
  std::optional<std::string> threadNewAreaBox(std::string_view nid, double x, double y, double w, double h);
  // masterThreadLinkFromNid:toNid: — "Link Threaded Text".
  bool threadLink(std::string_view from_nid, std::string_view to_nid);

  // ---- Text Pencil (master) ----

  // masterTextPencilStroke:text:runTexts:runScales:runFills:fontFamily:
  // fontSize:letterSpacing:fill:currentLayer: — a carrying path from the
  // stroke's path data and a text on it, one step "Text Pencil"; the text's
  // nid. Runs that do not add up to the text become one plain run; a bad
  // scale counts as 1 and a blank fill as none of its own.
  std::optional<std::string> textPencilStroke(const std::string& stroke, const std::string& text,
                                              const std::vector<std::string>& run_texts,
                                              const std::vector<double>& run_scales,
                                              const std::vector<std::optional<std::string>>& run_fills,
                                              const std::string& font_family, double font_size,
                                              double letter_spacing, std::optional<std::string_view> fill,
                                              std::optional<std::string_view> layer);

  // ---- reports (no change) ----

  // masterTextAttrs: — the first text's attributes and which of family,
  // size, bold, italic, variations and fill differ across the texts.
  nlohmann::json textAttrs(const std::vector<std::string>& nids) const;
  // masterTextCharReport: (master) — the short-key character report merged
  // over the texts, " mixed" where they differ.
  std::map<std::string, std::string> textCharReport(const std::vector<std::string>& nids) const;
  // masterPaintTargetNids:family: (master) — a shape paint of an area text
  // goes to its frame, a text paint of a frame to its text.
  std::vector<std::string> paintTargetNids(const std::vector<std::string>& nids, std::string_view family) const;
  // The same with `nids` already resolved in the master, one id per nid as
  // wexo_resolve_nids gives them (a list of another length is resolved anew).
  std::vector<std::string> paintTargetNids(const std::vector<std::string>& nids, const std::vector<std::uint64_t>& ids,
                                           std::string_view family) const;

  // ---- the live preview (master) ----

  // masterSetTextAttrPreview:attr:value:textOnly: — replaces any open
  // preview; false (and none open) without a text among the nids.
  bool setTextAttrPreview(const std::vector<std::string>& nids, std::string_view attr, std::string_view value,
                          bool text_only);
  // masterClearTextPreview — ends whatever preview is open.
  void clearTextPreview();

 private:
  svgscene::Scene* master() const;
  svgscene::Scene* textScene(const std::vector<std::string>& nids) const;
  // The scene and texts an attribute command edits, after closing any
  // transform preview; null when it edits nothing.
  svgscene::Scene* attrTargets(const std::vector<std::string>& nids, std::string_view attr, WexoTextTargets* targets);

  VectorSession& session_;
};

}  // namespace skiabridge
