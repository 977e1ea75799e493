/*
 * Connects the AI console to a document window, whose state may be a vector engine, a raster
 * session or neither. Text reads, imports and replacements go to the vector engine, while a tool
 * script goes to the raster session's paths overlay when that session holds a document and to the
 * vector engine otherwise. Engine tools follow the same split and answer nothing for a raster
 * window. The overlay's selection is held here from one script run to the next, whereas a vector
 * selection is written back to the master scene and announced to the window. Saving a script over
 * an old one moves the old file away first.
 */
#include "Brenlow/models/engine/WexoSkiaAIConsoleEngine.h"

#include <system_error>

#include "Brenlow/models/ai/WexoAITool.h"
#include "Brenlow/models/engine/WexoAIEngineTools.h"
#include "Brenlow/models/engine/WexoSkiaEngine.h"
#include "Brenlow/models/scripts/WexoScriptsVM.h"
#include "SkiaBridge/WexoSkiaModel.h"
#include "SkiaBridge/WexoSkiaScripting.h"
#include "SkiaBridge/master/master_nodes.h"
#include "SkiaBridge/raster-facade/paths_job.h"
#include "SkiaBridge/raster-facade/raster_session.h"

namespace brenlow {

namespace {

ai::WexoAILibraryScript library_script(const WexoScript& script) {
  return ai::WexoAILibraryScript{script.url, script.displayName(), script.builtin};
}

}  // namespace

std::vector<ai::WexoAILibraryScript> WexoAIScriptsLibrary::entries() {
  // Reloading on each call means the answer does not depend on an earlier load; find() does the
  // same.
  scripts_.reload();
  std::vector<ai::WexoAILibraryScript> out;
  for (const WexoScript& s : scripts_.scripts) out.push_back(library_script(s));
  return out;
}

std::optional<ai::WexoAILibraryScript> WexoAIScriptsLibrary::find(const std::string& name) {
  scripts_.reload();
  std::optional<WexoScript> found = scripts_.find(name);
  if (!found) return std::nullopt;
  return library_script(*found);
}

bool WexoAIScriptsLibrary::save(const std::string& name, const std::string& source, bool overwrite,
                                std::filesystem::path* saved, std::string* error) {
  // A replaced script goes to the Trash first, so the model cannot destroy
  // the user's work.
  std::optional<std::string> clean = valid_script_name(name);
  std::optional<std::filesystem::path> folder = scripts_.userScriptsFolder();
  // When the name gives no clean form or there is no user folder, this step is skipped and the
  // save below decides the outcome.
  if (overwrite && clean && folder) {
    const std::filesystem::path old = *folder / (*clean + ".jsx");
    std::error_code ec;
    // The error_code form makes a failed exists() read as false instead of throwing. A missing
    // moveToTrash callback counts as a failed move, so an existing script is not overwritten
    // without it.
    if (std::filesystem::exists(old, ec) && (!scripts_.moveToTrash || !scripts_.moveToTrash(old))) {
      *error = "could not move the old " + old.filename().string() + " to the Trash, so it was left unchanged";
      return false;
    }
  }
  // Must come after the move, since the old file would otherwise still be in place. `error` is
  // written only on failure and `saved` only on success, and both have to be valid pointers.
  WexoScriptOutcome<std::filesystem::path> outcome = scripts_.save(name, source, overwrite);
  if (!outcome.value) {
    *error = outcome.error ? outcome.error->errorDescription() : std::string("the script could not be saved");
    return false;
  }
  *saved = *outcome.value;
  return true;
}

WexoSkiaAIConsoleEngine::WexoSkiaAIConsoleEngine(std::shared_ptr<WexoSkiaEngine> engine,
                                                 std::shared_ptr<skiabridge::RasterSession> raster)
    : engine_(std::move(engine)), raster_(std::move(raster)) {}

WexoSkiaAIConsoleEngine::~WexoSkiaAIConsoleEngine() = default;

// A raster window without a vector engine has nothing to read or change.

std::optional<std::string> WexoSkiaAIConsoleEngine::document_svg() {
  return engine_ ? engine_->js_get_svg_string_a() : std::nullopt;
}

void WexoSkiaAIConsoleEngine::import_svg(std::string_view markup) {
  if (engine_) engine_->js_import_svg_a(markup);
}

void WexoSkiaAIConsoleEngine::set_svg_string(std::string_view svg) {
  if (engine_) engine_->js_set_svgstring_a(svg, 0);
}

bool WexoSkiaAIConsoleEngine::import_svg_step(std::string_view markup) {
  // The same import as import_svg, but with the engine's answer; false also stands for a missing
  // engine.
  return engine_ && engine_->js_import_svg_a(markup);
}

bool WexoSkiaAIConsoleEngine::replace_document(std::string_view markup, double width, double height) {
  return engine_ && engine_->js_replace_document_a(markup, width, height, "AI: Replace");
}

ai::WexoAIToolScriptRun WexoSkiaAIConsoleEngine::run_tool_script(const std::string& script, double seconds,
                                                                 const std::string& label) {
  ai::WexoAIToolScriptRun out;
  // Has to exist before the script starts and stay alive until the end, because the selection and
  // the time-out are read from it after the run.
  svgscene::ToolRunScope scope(seconds);
  // The raster document is asked first, in line with window(): a window with both an engine and a
  // raster document runs the script on the overlay.
  if (raster_ && raster_->hasDocument()) {
    // The selection kept from the last overlay run goes in, so a second script starts with what
    // the first one chose.
    std::optional<skiabridge::WexoSkiaScriptResult> r = skiabridge::WexoSkiaScripting::runJSX(
        script, raster_->pathsJob().scene(), overlay_selection_, "", label, {}, {}, double(raster_->cols()),
        double(raster_->rows()));
    // No result at all differs from a failed run: it returns here, before the time-out is read,
    // with `ok` left at its default.
    if (!r) {
      out.error = "This document has no paths overlay for scripts to draw on.";
      return out;
    }
    // A script that chose nothing leaves the earlier overlay selection in place.
    if (scope.selection()) overlay_selection_ = *scope.selection();
    out.ok = r->ok;
    out.output = r->output;
    out.error = r->errorMessage;
    if (!r->value.empty()) out.value = r->value;
  } else if (engine_) {
    const WexoScriptResult r = engine_->js_run_jsx_a(script, label);
    out.ok = r.ok;
    out.output = r.output;
    out.error = r.error;
    out.value = r.value;
    // A missing native model or scene costs only the selection step; the script's result is still
    // returned.
    svgscene::Scene* master = engine_->native_model ? engine_->native_model->masterScene() : nullptr;
    if (scope.selection() && master) {
      // The scene keeps the selection in its own id form, so it is turned into nids before the
      // window's callback gets it.
      master->selection = *scope.selection();
      const std::vector<std::string> nids = skiabridge::nids_array(*master, master->selection);
      if (engine_->onApplySelectionNids) engine_->onApplySelectionNids(nids);
    }
  } else {
    out.error = "no webview";
    return out;
  }
  out.timed_out = scope.timed_out();
  return out;
}

ai::WexoAIWindow WexoSkiaAIConsoleEngine::window() {
  // Worked out anew on each call, so the answer changes as soon as the raster session gains or
  // loses its document.
  return raster_ && raster_->hasDocument() ? ai::WexoAIWindow::raster : ai::WexoAIWindow::vector;
}

std::optional<nlohmann::json> WexoSkiaAIConsoleEngine::run_engine_tool(const ai::WexoAITool& tool,
                                                                       const nlohmann::json& arguments,
                                                                       const std::string& label) {
  if (!engine_ || window() == ai::WexoAIWindow::raster) return std::nullopt;
  WexoAIEngineTools tools(*engine_, *this);
  return tools.run(tool, arguments, label);
}

ai::WexoAIScriptLibrary* WexoSkiaAIConsoleEngine::script_library() {
  // Created on first request and owned here; the returned pointer is borrowed and ends with this
  // object.
  if (!library_) library_ = std::make_unique<WexoAIScriptsLibrary>(WexoScriptsVM::shared());
  return library_.get();
}

}  // namespace brenlow
