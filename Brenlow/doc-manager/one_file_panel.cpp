/*
 * Wraps a file dialog's asynchronous result in a callback that holds the dialog and the session
 * weakly, so neither is kept alive by an open panel.
 */
#include "Brenlow/doc-manager/one_file_panel.h"

#include <QFileDialog>
#include <QMainWindow>
#include <QPointer>
#include <QStringList>

#include <memory>
#include <utility>

#include "Brenlow/doc-manager/WexoWindowSession.h"
#include "Brenlow/doc-manager/WexoWindowDocument.h"
#include "Brenlow/windowing/palette_host.h"

namespace brenlow {

void run_one_file_panel(WexoWindowSession& manager, QFileDialog* panel,
                        std::function<void(WexoWindowSession&, const std::filesystem::path&)> chosen) {
  QPointer<QFileDialog> weak(panel);
  std::weak_ptr<WexoWindowSession> controller = manager.weak_session();
  WexoPaletteHost::shared().runFilePanel(panel, manager.document().current_vc().data(),
                                         [weak, controller, chosen = std::move(chosen)](int result) {
                                           // The dialog may have been destroyed before the result
                                           // arrives; then there is no selection to read.
                                           if (!weak) return;
                                           const QStringList files = weak->selectedFiles();
                                           // Runs before the result is judged, so a cancelled
                                           // panel is disposed of as well as an accepted one.
                                           weak->deleteLater();
                                           const std::shared_ptr<WexoWindowSession> owner = controller.lock();
                                           if (result != QDialog::Accepted || files.isEmpty() || !owner) return;
                                           // `owner` keeps the session alive until `chosen`
                                           // returns.
                                           chosen(*owner, std::filesystem::path(files.front().toStdString()));
                                         });
}

}  // namespace brenlow
