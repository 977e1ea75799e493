/*
 * Reads and styles the text being edited on the canvas of whichever window `window_` returns at
 * that moment. Character setters meet in `applyChar`, which widens a bare caret to the whole text;
 * alignment goes straight to the session. Without an active session the setters do nothing and
 * `attributes` returns no record.
 */
#include "Brenlow/doc-manager/WexoTypeRowRoad.h"

#include <utility>

#include "Brenlow/doc-manager/WexoWindowSession.h"
#include <nlohmann/json.hpp>
#include "Brenlow/models/engine/text_style_maps.h"
#include "Brenlow/models/text/WexoTextAttrs.h"
#include "SkiaBridge/WexoSkiaView.h"
#include "SkiaBridge/canvas-tools/text_tool.h"

namespace brenlow {

namespace {

// Runs `work` over the selected characters, or over all of them while only
// a caret is set, and puts the caret back after.
template <typename Work>
auto over_selection(skiabridge::TextEditSession& session, Work work) {
  // Marked text of an input method is left alone.
  if (session.hasCharRange() || session.hasMarkedText()) return work();
  // Both ends are saved first because `selectAll` moves them. They fit afterwards only if `work`
  // leaves the text itself unchanged.
  const std::size_t anchor = session.anchor();
  const std::size_t focus = session.focus();
  session.selectAll();
  // The result is held while the caret is put back, so `work` must return a value.
  auto result = work();
  session.setCaret(anchor, false);
  // A caret at 5 is restored by `setCaret(5, false)` alone; this second call extends to `focus`
  // only where the two ends differ.
  if (focus != anchor) session.setCaret(focus, true);
  return result;
}

}  // namespace

WexoTypeRowRoad::WexoTypeRowRoad(std::function<std::shared_ptr<WexoWindowSession>()> window)
    : window_(std::move(window)) {}

skiabridge::TextEditSession* WexoTypeRowRoad::session() const {
  std::shared_ptr<WexoWindowSession> window = window_ ? window_() : nullptr;
  skiabridge::WexoSkiaView* canvas = window ? window->canvas() : nullptr;
  skiabridge::TextTool* tool = canvas ? canvas->toolAs<skiabridge::TextTool>() : nullptr;
  return tool && tool->session().active() ? &tool->session() : nullptr;
}

std::optional<nlohmann::json> WexoTypeRowRoad::attributes() {
  skiabridge::TextEditSession* s = session();
  if (!s) return std::nullopt;
  nlohmann::json record = {{"isText", 1}};
  // At a bare caret this reports on the whole text. The caret is back before the paragraph report
  // below is read, so that one is taken at the user's own position.
  mergeCharacterReport(over_selection(*s, [s] { return s->charStyleReport(); }), record);
  mergeParagraphReport(s->paraStyleReport(), record);
  if (std::string sample = s->sampleText(); !sample.empty()) record["sampleText"] = std::move(sample);
  return record;
}

void WexoTypeRowRoad::applyChar(const std::map<std::string, std::string>& style) {
  if (skiabridge::TextEditSession* s = session()) over_selection(*s, [&] { return s->applyCharStyle(style); });
}

void WexoTypeRowRoad::setFamily(const std::string& family) { applyChar({{"ff", family}}); }

void WexoTypeRowRoad::setSize(std::int64_t points) { applyChar({{"fs", std::to_string(points)}}); }

void WexoTypeRowRoad::setBoldItalic(bool bold, bool italic) {
  // Both keys are always sent, with an empty value for off: bold without italic gives fw "bold"
  // and fi "".
  applyChar({{"fw", bold ? "bold" : ""}, {"fi", italic ? "italic" : ""}});
}

// Uses the same key as `setFamily`, so a face and a family replace each other.
void WexoTypeRowRoad::setFace(const std::string& psName) { applyChar({{"ff", psName}}); }

// "fsw" is emptied in the same call, so one style change covers both keys.
void WexoTypeRowRoad::setFill(const std::string& hex) { applyChar({{"fill", hex}, {"fsw", ""}}); }

void WexoTypeRowRoad::setAlignment(const std::string& code) {
  if (skiabridge::TextEditSession* s = session()) s->applyParaStyle({{"align", code}});
}

}  // namespace brenlow
