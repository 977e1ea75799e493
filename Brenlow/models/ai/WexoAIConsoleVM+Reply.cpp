// A single reply applied to the document: a JSON action ("insert",
// "replace", anything else a plain answer) or bare SVG markup. Every reply's
// markup is read and made safe before the document is touched, and each
// reply changes the document in one undo step or not at all.

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "Brenlow/models/ai/WexoAIConsoleVM.h"
#include "Brenlow/models/ai/ai_prompt_fragments.h"
#include "Brenlow/models/ai/ai_raster_artwork.h"
#include "Brenlow/models/ai/ai_reply_svg.h"
#include "SkiaBridge/raster-facade/raster_session.h"
#include "SkiaBridge/raster-facade/paths_job.h"
#include "packages/utilities/foundation/extensions.h"
#include "packages/utilities/logging/WexoLogFile.h"
#include "platform/log.h"
#include "platform/numbers.h"
#include "vector-engine/geometry/number_format.h"

namespace brenlow::ai {

namespace {

// A page of a replaced document whose markup states no size.
constexpr double kDefaultPageWidth = 612;
constexpr double kDefaultPageHeight = 792;

constexpr const char* kNoOverlay = "This document has no paths overlay for the AI to draw on.";
constexpr const char* kNotImported = "The model's SVG could not be imported into the document.";

// The markup as it may enter the document; the sentence of why not.
std::string safe_markup(std::string_view svg) {
  std::string why;
  std::optional<std::string> safe = reply_svg_for_document(svg, &why);
  if (!safe) throw WexoAIError::api(why);
  return *safe;
}

// The SVG element of a reply that holds no JSON action: the text from the
// first "<svg" to the end of the last "</svg>".
std::optional<std::string> complete_svg(std::string_view reply) {
  const std::size_t first = reply.find("<svg");
  const std::size_t last = reply.rfind("</svg>");
  if (first == std::string_view::npos || last == std::string_view::npos || last < first) return std::nullopt;
  return std::string(reply.substr(first, last + 6 - first));
}

}  // namespace

bool WexoAIConsoleEngine::replace_document(std::string_view markup, double width, double height) {
  set_svg_string("<svg width=\"" + svgscene::format_number(width) + "\" height=\"" + svgscene::format_number(height) +
                 "\" xmlns=\"http://www.w3.org/2000/svg\"></svg>");
  return import_svg_step(markup);
}

WexoAIToolScriptRun WexoAIConsoleEngine::run_tool_script(const std::string& /*script*/, double /*seconds*/,
                                                          const std::string& /*label*/) {
  WexoAIToolScriptRun run;
  run.error = "no webview";
  return run;
}

std::string WexoAIConsoleVM::ai_layer_name() const { return ai_layer_name_for_request(last_request); }

std::string WexoAIConsoleVM::place_ai_svg(const std::string& svg, skiabridge::RasterSession& model) {
  return place_ai_svg_in(model, safe_markup(svg), ai_layer_name());
}

void WexoAIConsoleVM::note_added_layer(const std::string& name) {
  if (name.empty()) return;
  append_and_save(Line::Role::info, added_layer_note(name));
}

void WexoAIConsoleVM::apply_reply(const std::string& reply, WexoAIConsoleEngine& engine) {
  const std::shared_ptr<skiabridge::RasterSession> raster = active_divuz.lock();
  const auto said = [this](const std::optional<std::string>& message, const char* fallback) {
    append_and_save(Line::Role::assistant, message ? *message : utilities::localized(fallback));
  };
  const auto insert = [&](const std::string& svg, const std::optional<std::string>& message, const char* fallback) {
    if (raster) {
      const std::string layer = place_ai_svg(svg, *raster);
      said(message, fallback);
      note_added_layer(layer);
      return;
    }
    if (!engine.import_svg_step(safe_markup(svg))) throw WexoAIError::api(utilities::localized(kNotImported));
    said(message, fallback);
  };

  if (const std::optional<WexoAIAction> action = parseAIAction(reply)) {
    if (action->action != "insert" && action->action != "replace") {
      said(action->message, "Done.");
      return;
    }
    if (!action->svg || utilities::trimmed(*action->svg).empty()) throw WexoAIError::badResponse();
    const std::string svg = wrapSVGFragment(*action->svg);
    if (action->action == "insert") {
      insert(svg, action->message, "Inserted.");
      return;
    }
    if (raster) {
      if (isEmptyContextSVG(raster->pathsJob().aiContextSVG())) {
        insert(svg, action->message, "Document updated.");
        return;
      }
      if (!raster->pathsJob().applyAISVG(safe_markup(svg), true, "AI: Replace"))
        throw WexoAIError::api(utilities::localized(kNoOverlay));
      said(action->message, "Document updated.");
      return;
    }
    // The page size comes from the reply's root before anything changes.
    const std::string safe = safe_markup(svg);
    const std::optional<SVGPixelSize> size = svgPixelSize(safe);
    const double width = size ? static_cast<double>(size->width) : kDefaultPageWidth;
    const double height = size ? static_cast<double>(size->height) : kDefaultPageHeight;
    if (!engine.replace_document(safe, width, height)) throw WexoAIError::api(utilities::localized(kNotImported));
    said(action->message, "Document updated.");
    return;
  }

  if (const std::optional<std::string> svg = complete_svg(reply)) {
    insert(*svg, std::nullopt, "Inserted the generated artwork.");
    return;
  }
  const std::string trimmed = utilities::trimmed(reply);
  if (trimmed.starts_with("{") || trimmed.starts_with("```")) {
    throw WexoAIError::api(utilities::localized(
        "Incomplete reply: the model hit its output limit and the JSON is truncated. Try a simpler request or a "
        "smaller document."));
  }
  throw WexoAIError::api(utilities::localized("Unrecognized model reply: ") + utilities::first_characters(reply, 200));
}

void WexoAIConsoleVM::final_text_line(const std::string& text) {
  const std::string t = utilities::trimmed(text);
  append_and_save(Line::Role::assistant, t.empty() ? utilities::localized("Done.") : t);
  utilities::WexoLogFile::log("AI", "\u25c2 final: " + (t.empty() ? std::string("Done.") : utilities::first_characters(t, 600)));
}

void WexoAIConsoleVM::finish_agent_reply(const std::string& text, WexoAIConsoleEngine& engine) {
  const std::string t = utilities::trimmed(text);
  // A Stop pressed while the last request was on its way: the answer is
  // shown, and nothing more changes the document.
  if (stop_requested()) {
    final_text_line(t);
    return;
  }
  if (t.find("\"action\"") != std::string::npos) {
    try {
      apply_reply(t, engine);
      utilities::WexoLogFile::log("AI", "\u25c2 final: JSON fallback applied");
      return;
    } catch (const std::exception& error) {
      platform::log(platform::LogLevel::Warn, "", std::string("AI \u2717 final-message JSON apply failed: ") + error.what());
      utilities::WexoLogFile::log("AI", std::string("\u2717 final-message JSON apply failed: ") + error.what());
    }
  }
  if (const std::optional<std::string> svg = complete_svg(t)) {
    try {
      if (const std::shared_ptr<skiabridge::RasterSession> raster = active_divuz.lock()) {
        const std::string layer = place_ai_svg(*svg, *raster);
        append_and_save(Line::Role::assistant, utilities::localized("Inserted the generated artwork."));
        note_added_layer(layer);
      } else {
        if (!engine.import_svg_step(safe_markup(*svg))) throw WexoAIError::api(utilities::localized(kNotImported));
        append_and_save(Line::Role::assistant, utilities::localized("Inserted the generated artwork."));
      }
      utilities::WexoLogFile::log("AI", "\u25c2 final: <svg> fallback (" +
                                            std::to_string(utilities::user_character_count(*svg)) +
                                            " chars) imported into the canvas");
      return;
    } catch (const std::exception& error) {
      platform::log(platform::LogLevel::Warn, "", std::string("AI \u2717 final-message SVG import failed: ") + error.what());
      utilities::WexoLogFile::log("AI", std::string("\u2717 final-message SVG import failed: ") + error.what());
    }
  }
  final_text_line(t);
}

}  // namespace brenlow::ai
