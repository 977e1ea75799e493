/*
 * Shows alerts and save dialogs on the thread that owns main_, whichever thread asks. A call from
 * that thread opens the dialog directly; a call from another is queued there and blocks until the
 * user has answered, which needs a running event loop. postToMain uses the same queue but does not
 * wait.
 */
#include "quick-action/app/qt_ui.h"

#include <QApplication>
#include <QFileDialog>
#include <QGridLayout>
#include <QLabel>
#include <QMessageBox>
#include <QThread>

#include "quick-action/codecs/image_formats.h"

namespace quickaction {

namespace {

// Must be asked before a blocking queued call: made from the receiver's own thread, such a call
// would deadlock.
bool on_main_thread(QObject* main) { return QThread::currentThread() == main->thread(); }

// "JPEG image (*.jpg *.jpeg *.jpe)" for the dialog's type filter.
QString name_filter(const ImageFormat& format) {
  QString patterns;
  for (const QString& ext : QString::fromUtf8(format.extensions).split(' ', Qt::SkipEmptyParts)) {
    if (!patterns.isEmpty()) patterns += ' ';
    // Only the star is added, so the extensions must carry their dots: ".jpg .jpeg" becomes "*.jpg
    // *.jpeg".
    patterns += '*' + ext;
  }
  return QString::fromUtf8(format.name) + " image (" + patterns + ")";
}

void show_alert(const std::string& title, const std::string& message) {
  QMessageBox box(QMessageBox::Warning, QString::fromUtf8(title), QString::fromUtf8(title), QMessageBox::Ok);
  box.setInformativeText(QString::fromStdString(message));
  box.raise();
  box.activateWindow();
  box.exec();
}

std::optional<std::filesystem::path> ask(const Plan& plan, const std::string& fileName) {
  QFileDialog dialog(nullptr, "Save Converted Image",
                     QString::fromStdString(plan.destination.parent_path().string()));
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  // The message below is part of the dialog, which the desktop's own dialogs cannot hold.
  dialog.setOption(QFileDialog::DontUseNativeDialog);
  dialog.selectFile(QString::fromStdString(plan.destination.filename().string()));
  if (const ImageFormat* format = format_for_type(plan.uti)) dialog.setNameFilter(name_filter(*format));
  auto* message = new QLabel(QString::fromStdString("Korvi is not allowed to write next to " + fileName +
                                                    ". Choose where to save the converted image."));
  message->setWordWrap(true);
  // Puts the message in a new row below the last one; the column span of -1 stretches it to the
  // right edge.
  if (auto* grid = qobject_cast<QGridLayout*>(dialog.layout())) grid->addWidget(message, grid->rowCount(), 0, 1, -1);
  dialog.raise();
  dialog.activateWindow();
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
  return std::filesystem::path(dialog.selectedFiles().first().toStdString());
}

}  // namespace

void QtUI::presentAlert(const std::string& title, const std::string& message) {
  if (on_main_thread(main_)) {
    show_alert(title, message);
    return;
  }
  // Capturing by reference works because the caller stays blocked, with its arguments alive, until
  // the lambda has returned.
  QMetaObject::invokeMethod(main_, [&] { show_alert(title, message); }, Qt::BlockingQueuedConnection);
}

std::optional<std::filesystem::path> QtUI::askForDestination(const Plan& plan, const std::string& fileName) {
  if (on_main_thread(main_)) return ask(plan, fileName);
  std::optional<std::filesystem::path> chosen;
  QMetaObject::invokeMethod(main_, [&] { chosen = ask(plan, fileName); }, Qt::BlockingQueuedConnection);
  return chosen;
}

void QtUI::postToMain(std::function<void()> work) {
  // Queued even when called on the main thread, so the work runs later from the event loop and not
  // inside this call.
  QMetaObject::invokeMethod(main_, std::move(work), Qt::QueuedConnection);
}

}  // namespace quickaction
