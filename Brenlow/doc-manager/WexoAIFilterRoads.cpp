/*
 * Connects a window's menu rows and tool calls to the Nuvra filter runner. A menu row goes through
 * openAIFilter, which opens a runner and shows its dialog, while runTool works without a dialog on
 * a task thread and posts its answer back to the main queue. Both give the runner a host from
 * makeHost, whose callbacks reach the window through a weak pointer, so the work does not keep a
 * closed window alive. The owner hooks belong to no window and find theirs from the raster session
 * instead.
 */
#include "Brenlow/doc-manager/WexoAIFilterRoads.h"

#include <memory>
#include <optional>
#include <string>

#include "Brenlow/doc-manager/Document.h"
#include "Brenlow/doc-manager/WexoWindowSession.h"
#include "Brenlow/doc-manager/WexoWindowRaster.h"
#include "Brenlow/doc-manager/WexoWindowDialogs.h"
#include "Brenlow/doc-manager/WexoWindowDocument.h"
#include "Brenlow/doc-manager/WexoWindowPalettes.h"
#include "Brenlow/doc-manager/WexoWindowRoads.h"
#include <nlohmann/json.hpp>
#include "Brenlow/doc-manager/WexoDocWindowController.h"
#include "Brenlow/doc-manager/WexoNewDocumentController.h"
#include "Brenlow/dialogs/WexoAIFilterDialog.h"
#include "Brenlow/dialogs/WexoErrorWindow.h"
#include "Brenlow/dialogs/WexoFloatingDialog.h"
#include "Brenlow/models/actions/WexoActionsPlayer.h"
#include "Brenlow/models/actions/WexoActionsStore.h"
#include "Brenlow/models/nuvra/WexoAIFilterKind.h"
#include "Brenlow/models/nuvra/WexoAIFilterRunner.h"
#include "Brenlow/models/nuvra/WexoNuvraClient.h"
#include "Brenlow/models/nuvra/WexoNuvraDocument.h"
#include "Brenlow/models/nuvra/WexoNuvraTaskThreads.h"
#include "Brenlow/models/window-state/SVGInfoPanelVM.h"
#include "Brenlow/doc-manager/WexoUndoPosition.h"
#include "SkiaBridge/raster-facade/raster_session.h"
#include "packages/utilities/logging/WexoDebugLog.h"
#include "platform/log.h"
#include "platform/main_queue.h"
#include "Brenlow/models/menus/WexoMainMenuModel.h"
#include "Brenlow/doc-manager/WexoFilterRoads.h"

namespace brenlow {

// Nothing is cached here: the row's enabled state and its tip both ask the shared client again.
bool WexoAIFilterRoads::available() { return nuvra::WexoNuvraClient::shared().isConfigured(); }

namespace {

// The first open document whose window holds this very session; main thread.
Document* owner_of(const skiabridge::RasterSession& model) {
  WexoNewDocumentController* controller = WexoNewDocumentController::shared();
  if (controller == nullptr) return nullptr;
  for (Document* document : controller->documents()) {
    // Compares addresses, not contents, so two windows showing equal pictures are still told
    // apart. A document without doc_gui is skipped before its session() is dereferenced.
    if (document && document->doc_gui && document->session()->raster().divuz_model().get() == &model) return document;
  }
  // Both hooks accept null: the upload then has no name, and no window is refreshed.
  return nullptr;
}

}  // namespace

// The hooks keep no document between calls. Each call looks the owner up again, so a document
// closed in the meantime is simply not found.
void WexoAIFilterRoads::installOwnerHooks() {
  // Uploads are prepared on a command's task thread: the document list is
  // read on the main thread.
  nuvra::WexoNuvraDocument::setOwnerHooks(
      [](const skiabridge::RasterSession& model) -> std::optional<std::string> {
        // The result comes out of the lambda, so the calling thread waits for the main thread.
        // That wait also keeps the captured reference to model valid.
        return nuvra::WexoAIFilterRunner::onMain([&model]() -> std::optional<std::string> {
          Document* owner = owner_of(model);
          if (owner == nullptr || owner->fileURL().empty()) return std::nullopt;
          // Drops the folder and the last extension only: /art/cat.v2.png gives cat.v2.
          return owner->fileURL().stem().string();
        });
      },
      [](skiabridge::RasterSession& model) {
        nuvra::WexoAIFilterRunner::onMain([&model] {
          Document* owner = owner_of(model);
          if (owner && owner->doc_gui) owner->session()->raster().divuz_document_did_change();
        });
      });
}

const char* WexoAIFilterRoads::unavailableTip() {
  return "Nuvra is not set up yet — set the server address and key (WexoNuvraServerURL, WexoNuvraWebAPIKey) first.";
}

// Builds a new host for each run. Callbacks that touch the window lock the weak pointer for one
// call only and do nothing, or answer with an empty value, once the window is gone.
std::shared_ptr<nuvra::WexoAIFilterHost> WexoAIFilterRoads::makeHost() {
  std::weak_ptr<WexoWindowSession> weak = manager_.weak_session();
  auto host = std::make_shared<nuvra::WexoAIFilterHost>();
  // This answer is a snapshot, so the other callbacks still lock for themselves instead of relying
  // on it.
  host->alive = [weak] { return !weak.expired(); };
  host->closeDialog = [weak] {
    if (auto m = weak.lock()) m->dialogs().close_aux_dialog();
  };
  host->refreshUndoTitles = [weak] {
    if (auto m = weak.lock()) m->document().undo_position().refreshTitles();
  };
  host->documentDidChange = [weak] {
    if (auto m = weak.lock()) m->raster().divuz_document_did_change();
  };
  host->reportError = [](const std::string& text) { WexoErrorWindow::report(text); };
  host->debugLog = [](const std::string& area, const std::string& text) { utilities::WexoDebugLog::log(area, text); };
  host->openDocument = [](const std::string& path) {
    WexoNewDocumentController* documents = WexoNewDocumentController::shared();
    if (!documents) return;
    // A failed opening is only logged, since the callback holds no window to show it in.
    documents->openDocumentWithContentsOfURL(path, true, [](Document* document, bool, const std::string& failure) {
      if (!document) {
        platform::log(platform::LogLevel::Err, "", "[Nuvra] the upscaled document did not open: " + failure);
        return;
      }
      // The file lives in a temporary folder: Save asks where it goes.
      document->setFileURL({});
    });
  };
  host->documentBaseName = [weak]() -> std::optional<std::string> {
    auto m = weak.lock();
    // A closed window, a window without a document and a document with no file yet all give the
    // same answer: no name.
    if (!m || !m->document().xdoc() || m->document().xdoc()->fileURL().empty()) return std::nullopt;
    return m->document().xdoc()->fileURL().stem().string();
  };
  host->strokeHex = [weak]() -> std::string {
    auto m = weak.lock();
    return m ? m->palettes().svg_info_panel_sui_vm()->strokeHex() : std::string();
  };
  host->recordStep = [](const std::string& tool, const nlohmann::json& args, const std::string& label) {
    // Without the playback check, playing an action while recording would write its steps into the
    // recording a second time.
    if (WexoActionsStore::shared().isRecording() && !WexoActionsPlayer::shared().isPlaying())
      WexoActionsStore::shared().recordStepTool(tool, args, label, false);
  };
  return host;
}

// The checks run from cheapest to costliest, and a runner is opened only after the key, the
// document and the dialog slot have passed.
void WexoAIFilterRoads::openAIFilter(const std::string& featureKey) {
  const std::optional<nuvra::WexoAIFilterKind> kind = nuvra::aiFilterKindFromKey(featureKey);
  if (!kind) {
    platform::log(platform::LogLevel::Warn, "", "x_ai_filter: unknown row " + featureKey);
    return;
  }
  // A session can exist without a document in it, so both are tested.
  if (!manager_.raster().divuz_model() || !manager_.raster().divuz_model()->hasDocument()) return;
  const char* title = nuvra::info(*kind).title;
  // A dialog still open is not replaced: the call passes null with the requested title, and no
  // second runner is opened.
  if (manager_.dialogs().aux_dialog() && !manager_.dialogs().aux_dialog()->didClose()) {
    manager_.dialogs().present_aux_dialog(nullptr, title);
    return;
  }
  std::shared_ptr<nuvra::WexoAIFilterRunner> runner = nuvra::WexoAIFilterRunner::open(
      *kind, nuvra::WexoNuvraClient::shared(), manager_.raster().divuz_model(), makeHost());
  if (!runner) return;
  // Keeps the runner alive after this method returns, because the dialog's close callback holds it
  // weakly. Assigning here also releases this object's hold on the previous runner.
  runner_ = runner;
  std::weak_ptr<nuvra::WexoAIFilterRunner> weakRunner = runner;
  manager_.dialogs().present_aux_dialog(new WexoAIFilterDialog(runner->sharedVM(), runner->client()), title,
                                        [weakRunner] {
                                          if (auto r = weakRunner.lock()) r->dialogClosed();
                                        });
  // Runs last, so the dialog and its close callback are in place before the runner starts
  // preparing.
  runner->prepare();
}

// The window's session and host are fetched here on the calling thread, and the closure captures
// neither this nor manager_, so the task can outlast the window.
void WexoAIFilterRoads::runTool(const std::string& tool, const nlohmann::json& arguments,
                                std::function<void(nlohmann::json)> reply) {
  std::shared_ptr<skiabridge::RasterSession> model = manager_.raster().divuz_model();
  std::shared_ptr<nuvra::WexoAIFilterHost> host = makeHost();
  // The same task object goes to the thread pool and into the closure, so the runner works with
  // the very task that was registered.
  auto task = std::make_shared<nuvra::WexoNuvraTask>();
  nuvra::WexoNuvraTaskThreads::shared().start(task, model, [tool, arguments, model, host, task, reply = std::move(reply)] {
    nuvra::WexoNuvraClient& client = nuvra::WexoNuvraClient::shared();
    // Only the isolate name is tested; another name takes the remove-object branch, so callers
    // must pass one of the two.
    nlohmann::json answer =
        tool == "bq_ai_isolate_background"
            ? nuvra::WexoAIFilterRunner::runHeadlessIsolate(client, model, host, arguments, *task)
            : nuvra::WexoAIFilterRunner::runHeadlessRemoveObject(
                  client, model, host, nuvra::WexoAIRemoveObjectRequest::fromArguments(arguments), *task);
    // After the quit the reply has nobody to go to.
    if (!nuvra::WexoNuvraTaskThreads::shared().quitting())
      platform::main_queue_post([reply, answer] { reply(answer); });
  });
}

WexoMenuRowCommands WexoAIFilterRoads::menuCommands() {
  WexoMenuRowCommands t;
  // The filter rows share this one action, and the row's row_id carries the feature key that tells
  // them apart.
  t["x_ai_filter:"] = {[](WexoMenuBuilder&, const WexoMenuBarItem& item, QWidget* w) {
                         WexoWindowSession* c = document_controller(w);
                         if (c && c->has_raster_document())
                           c->roads().filter_roads().aiFilters().openAIFilter(item.row_id);
                       },
                       [](const auto&, QWidget* w) {
                         WexoWindowSession* c = document_controller(w);
                         return c && c->has_raster_document() && WexoAIFilterRoads::available();
                       },
                       [](QWidget*) -> std::optional<std::string> {
                         // No tip while the server is configured. A row disabled only for lack of
                         // a raster document therefore shows none.
                         if (WexoAIFilterRoads::available()) return std::nullopt;
                         return std::string(WexoAIFilterRoads::unavailableTip());
                       }};
  return t;
}

}  // namespace brenlow
