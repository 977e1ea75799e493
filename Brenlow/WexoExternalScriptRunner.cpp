/*
 * Takes a script from a caller, chooses the document it acts on, and hands back one text for the
 * outcome. run() makes its checks in the caller's turn, but both refusals and the script itself go
 * through the main queue, so the completion is called from a later task. The stop flag in force is
 * kept in one shared slot, which StopScope fills and restores. run() copies that slot while it is
 * being called, so a scope has to be alive then, not when the script starts.
 */
#include "Brenlow/WexoExternalScriptRunner.h"

#include <QPointer>

#include <memory>
#include <string_view>

#include "Brenlow/doc-manager/Document.h"
#include "Brenlow/doc-manager/WexoWindowSession.h"
#include "Brenlow/doc-manager/WexoWindowVector.h"
#include "Brenlow/doc-manager/WexoDocWindowController.h"
#include "Brenlow/doc-manager/WexoNewDocumentController.h"
#include "Brenlow/doc-manager/WexoSplashWindow.h"
#include "Brenlow/models/engine/WexoSkiaEngine.h"
#include "Brenlow/windowing/window_order.h"
#include "packages/utilities/foundation/extensions.h"
#include "packages/utilities/settings/preference_accessors.h"
#include "platform/main_queue.h"
#include "script-engine/run_jsx.h"

namespace brenlow {

namespace {

// The slot starts as a null pointer, which means that nobody can stop the run.
WexoExternalScriptRunner::Stop& current_stop() {
  static WexoExternalScriptRunner::Stop stop;
  return stop;
}

// Refusals are posted rather than called directly, so a caller sees the same order of events
// whether its script was refused or run.
void deliver(std::function<void(const std::string&)> completion, std::string text) {
  platform::main_queue_post([completion = std::move(completion), text = std::move(text)] { completion(text); });
}

}  // namespace

Document* frontDocument() {
  // Every call from outside asks: the window in front is found without
  // listing every menu and palette of the application.
  QWidget* front = wexo_front_window_where([](QWidget* window) {
    // A document window counts only while it has a document; an empty one is passed over and the
    // search goes on behind it.
    auto* controller = dynamic_cast<WexoDocWindowController*>(window);
    return controller && controller->document();
  });
  if (front) return dynamic_cast<WexoDocWindowController*>(front)->document();
  // With no such window in front, the first document in the controller's list is taken, which may
  // have no window yet.
  WexoNewDocumentController* documents = WexoNewDocumentController::shared();
  if (documents && !documents->documents().empty()) return documents->documents().front();
  return nullptr;
}

// The flag that was set before is kept in outer_ and put back by the destructor, so scopes nest
// and must end in the reverse order of their start.
WexoExternalScriptRunner::StopScope::StopScope(Stop stop) : outer_(std::move(current_stop())) {
  current_stop() = std::move(stop);
}

WexoExternalScriptRunner::StopScope::~StopScope() { current_stop() = std::move(outer_); }

// On success the value wins over the output: value "3" with output "log" gives "3", and both empty
// give "OK". On failure the output follows the error on a new line, so error "x" with output "log"
// gives "ERROR: x", then "log".
std::string WexoExternalScriptRunner::resultText(bool ok, const std::string& value, const std::string& output,
                                                 const std::string& error) {
  if (ok) {
    if (!value.empty()) return value;
    if (!output.empty()) return output;
    return "OK";
  }
  std::string text = "ERROR: " + (error.empty() ? std::string("unknown script error") : error);
  if (!output.empty()) text += "\n" + output;
  return text;
}

void WexoExternalScriptRunner::run(const std::string& script, std::function<void(const std::string&)> completion) {
  WexoSplashWindow::dismiss("external script");
  if (!utilities::mcpExternalControlEnabled()) {
    deliver(std::move(completion), "ERROR: external control is disabled in Settings \u25b8 MCP Server.");
    return;
  }
  // Only the test uses the trimmed text; the script is run exactly as it was given.
  if (utilities::trimmed(script).empty()) {
    deliver(std::move(completion), "ERROR: empty script.");
    return;
  }
  Document* document = frontDocument();
  if (!document) {
    deliver(std::move(completion), "ERROR: no active document.");
    return;
  }
  // A document that has no window controller gets its windows made and shown before the run is
  // posted.
  if (!document->windowController()) {
    document->makeWindowControllers();
    document->showWindows();
  }
  QPointer<Document> weak(document);
  // The run starts from the main queue, as a task of its own, so that the
  // caller's turn ends first; the engine's own time limit bounds it.
  platform::main_queue_post([weak, script, completion = std::move(completion), stop = current_stop()]() mutable {
    if (stop && stop->load()) {
      completion("ERROR: the caller that asked for the script has gone.");
      return;
    }
    if (!weak || !weak->doc_gui) {
      completion("ERROR: no engine for the active document.");
      return;
    }
    // This local share keeps the session alive until the script returns, even if the document lets
    // go of it meanwhile.
    std::shared_ptr<WexoWindowSession> controller = weak->session();
    const svgscene::RunStopScope stopping(stop.get());
    const WexoScriptResult result = controller->vector().native_engine().js_run_jsx_a(script, std::nullopt);
    completion(resultText(result.ok, result.value.value_or(""), result.output, result.error.value_or("")));
    // Callers from outside send runs one after another: the next one's
    // context is made while this answer is on its way.
    platform::main_queue_post([] { svgscene::prepare_next_run(); });
  });
}

}  // namespace brenlow
