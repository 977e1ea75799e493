/*
 * Puts the questions of saving, reverting and closing to the user in Qt dialogs, and holds the
 * replaceable hooks that lead to them. Two builders make the save panel and the loss alert without
 * showing them; the functions behind the hooks show a dialog and, where there is a choice, turn
 * the way it closed into an answer. The Save Changes review returns nothing and answers through
 * its callbacks. The panel code relies on name filters and requested types standing in the same
 * order.
 */
#include "Brenlow/doc-manager/WexoSaveRoadUI.h"

#include <QDialogButtonBox>
#include <QFileDialog>
#include <QGridLayout>
#include <QMessageBox>
#include <QMimeDatabase>
#include <QMimeType>
#include <QPushButton>

#include "Brenlow/doc-manager/Document.h"
#include "Brenlow/doc-manager/WexoWindowSession.h"
#include "Brenlow/doc-manager/WexoWindowRaster.h"
#include "Brenlow/doc-manager/WexoWindowDialogs.h"
#include "Brenlow/doc-manager/WexoDocWindowController.h"
#include "Brenlow/dialogs/WexoSaveChangesDialogView.h"
#include "Brenlow/dialogs/WexoTIFFOptionsDialog.h"
#include "Brenlow/views/WexoDivuzSavePreviewView.h"
#include "Brenlow/windowing/WexoTextPredictions.h"
#include "SkiaBridge/WexoDivuzSaveFormat.h"

namespace brenlow {

namespace {

// A type the raster formats' table lacks (a vector document's), as the
// system's MIME database describes it; empty when it does not know it.
QString system_filter_of(const std::string& type) {
  // The database is searched by MIME name, so the type identifiers need this table first.
  static const std::pair<std::string_view, const char*> kMimeOf[] = {
      {"public.svg-image", "image/svg+xml"},
      {"public.tiff", "image/tiff"},
      {"com.adobe.illustrator.ai-image", "application/illustrator"},
      {"com.adobe.photoshop-image", "image/vnd.adobe.photoshop"}};
  for (const auto& [id, name] : kMimeOf) {
    if (id != type) continue;
    const QMimeType mime = QMimeDatabase().mimeTypeForName(QString::fromLatin1(name));
    // A name the database does not know, or one without patterns, ends in the empty result, and
    // filter_of then falls back to the identifier. Patterns in parentheses are the form
    // QFileDialog parses, as in "SVG image (*.svg *.svgz)".
    if (mime.isValid() && !mime.globPatterns().isEmpty())
      return mime.comment() + " (" + mime.globPatterns().join(' ') + ")";
  }
  return {};
}

QString filter_of(const std::string& type) {
  const skiabridge::WexoDivuzSaveFormat* row = skiabridge::WexoDivuzSaveFormat::lookup(type);
  if (!row) {
    const QString known = system_filter_of(type);
    return known.isEmpty() ? QString::fromStdString(type) + " (*)" : known;
  }
  QString patterns = "*." + QString::fromStdString(row->ext);
  for (const std::string& alt : row->altExts) patterns += " *." + QString::fromStdString(alt);
  return QString::fromStdString(row->title) + " (" + patterns + ")";
}

// Runs the panel modally and returns the path with the type that belongs to the chosen filter. The
// panel lives only for this call, so the result is copied out of it.
std::optional<WexoSavePanelChoice> qt_save_panel(Document& document, const WexoSavePanelRequest& request) {
  std::unique_ptr<QFileDialog> panel = make_save_panel(document.windowController(), request);
  QFileDialog& dialog = *panel;
  // Read after make_save_panel, so a list that `bindPanel` put in place is the one searched below.
  const QStringList filters = dialog.nameFilters();
  const bool accepted = dialog.exec() == QDialog::Accepted;
  // The road owns its accessory: the panel must not delete it.
  if (request.accessory != nullptr && request.accessory->parent() == &dialog) request.accessory->setParent(nullptr);
  if (!accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
  WexoSavePanelChoice choice;
  choice.url = dialog.selectedFiles().front().toStdString();
  // A companion may list its own filters, not one per requested type.
  const int index = static_cast<int>(filters.indexOf(dialog.selectedNameFilter()));
  // With three types and the second filter chosen, the index is 1 and types[1] is taken. A filter
  // missing from the list gives -1, and a request with its own filter but no types gives 0 against
  // a size of 0; both fall back to initialType.
  choice.type = index >= 0 && static_cast<std::size_t>(index) < request.types.size()
                    ? request.types[static_cast<std::size_t>(index)]
                    : request.initialType;
  return choice;
}

WexoSaveLossAnswer qt_save_loss(Document& document, const std::string& title, const std::string& message,
                                bool transparentFormat) {
  // Without doc_gui no session is asked, the model stays null and the alert comes without a
  // picture.
  std::shared_ptr<skiabridge::RasterSession> model =
      document.doc_gui ? document.session()->raster().divuz_model() : std::shared_ptr<skiabridge::RasterSession>();
  std::unique_ptr<QMessageBox> alert = make_save_loss_alert(document.windowController(), title, message, model,
                                                            transparentFormat, document.fileURL());
  QMessageBox& box = *alert;
  // The buttons are found by the object names that make_save_loss_alert gives them. A name changed
  // there must change here too, or its click no longer matches.
  QPushButton* save = box.findChild<QPushButton*>("save");
  QPushButton* copy = box.findChild<QPushButton*>("saveACopy");
  box.exec();
  if (box.clickedButton() == save) return WexoSaveLossAnswer::save;
  if (box.clickedButton() == copy) return WexoSaveLossAnswer::saveACopy;
  return WexoSaveLossAnswer::cancel;
}

WexoExtensionAnswer qt_foreign_extension(Document& document, const std::string& name, const std::string& format,
                                         const std::string& extension) {
  // extension() keeps the dot, while `extension` comes without one and gets it in the text:
  // "poster.xyz" with "png" shows ".xyz" and ".png".
  const std::string typed = std::filesystem::path(name).extension().string();
  QMessageBox box(QMessageBox::Warning, QStringLiteral("Save"),
                  QString::fromStdString("\u201C" + typed + "\u201D is not an extension of " + format + " files."),
                  QMessageBox::NoButton, document.windowController());
  box.setInformativeText(QString::fromStdString("The file is saved as " + format + ". Use \u201C." + extension +
                                                "\u201D in place of \u201C" + typed + "\u201D, or add it after?"));
  QPushButton* use = box.addButton(QString::fromStdString("Use ." + extension), QMessageBox::AcceptRole);
  QPushButton* both = box.addButton(QStringLiteral("Use Both"), QMessageBox::ActionRole);
  QPushButton* cancel = box.addButton(QStringLiteral("Cancel"), QMessageBox::RejectRole);
  // Return takes the format's extension and Escape goes back. A result that is neither of the
  // first two buttons counts as cancel.
  box.setDefaultButton(use);
  box.setEscapeButton(cancel);
  box.exec();
  if (box.clickedButton() == use) return WexoExtensionAnswer::useFormatExtension;
  if (box.clickedButton() == both) return WexoExtensionAnswer::useBoth;
  return WexoExtensionAnswer::cancel;
}

std::optional<WexoTIFFOptions> qt_tiff_options(Document& document, bool hasLayers, bool hasTransparency) {
  // Without a dialog to ask, the answer is none, the same as Cancel.
  return WexoTIFFOptionsDialog::ask ? WexoTIFFOptionsDialog::ask(document.windowController(), hasLayers, hasTransparency)
                                    : std::nullopt;
}

// Blocks until dismissed. The headline names the document, and the cause goes into the smaller
// text below it.
void qt_save_error(Document& document, const std::string& sentence) {
  QMessageBox box(QMessageBox::Critical, QStringLiteral("Save"),
                  QString::fromStdString("The document \u201C" + document.displayName() + "\u201D could not be saved."),
                  QMessageBox::Ok, document.windowController());
  box.setInformativeText(QString::fromStdString(sentence));
  box.exec();
}

bool qt_confirm_revert(Document& document) {
  QMessageBox box(QMessageBox::Warning, QStringLiteral("Revert"),
                  QString::fromStdString("Do you want to revert to the most recently saved version of \u201C" +
                                         document.displayName() + "\u201D?"),
                  QMessageBox::NoButton, document.windowController());
  box.setInformativeText(QStringLiteral("Your current changes will be lost."));
  QPushButton* revert = box.addButton(QStringLiteral("Revert"), QMessageBox::DestructiveRole);
  QPushButton* cancel = box.addButton(QStringLiteral("Cancel"), QMessageBox::RejectRole);
  // With Cancel as the default, a stray Return keeps the user's changes. It is also the one
  // RejectRole button, which QMessageBox takes for Escape when no escape button is set.
  box.setDefaultButton(cancel);
  box.exec();
  return box.clickedButton() == revert;
}

bool qt_confirm_overwrite(Document& document, const std::string& note) {
  QMessageBox box(QMessageBox::Warning, QStringLiteral("Save"),
                  QString::fromStdString("\u201C" + document.displayName() +
                                         "\u201D was opened without some of its parts."),
                  QMessageBox::NoButton, document.windowController());
  box.setInformativeText(QString::fromStdString(
      note + "\n\nSaving replaces the file without them. Use Save As… to keep the original file."));
  QPushButton* save = box.addButton(QStringLiteral("Save Anyway"), QMessageBox::DestructiveRole);
  QPushButton* cancel = box.addButton(QStringLiteral("Cancel"), QMessageBox::RejectRole);
  // As in qt_confirm_revert, Return and Escape both decline, and only a press of Save Anyway gives
  // true.
  box.setDefaultButton(cancel);
  box.exec();
  return box.clickedButton() == save;
}

// Gives no answer of its own; the outcome arrives through one of the three actions. `cancel` goes
// to the view and also to the dialog's host, so either can end the review that way.
void qt_save_changes(Document& document, const std::string& name, const WexoSaveRoadUI::SaveChangesActions& actions) {
  auto* content = new WexoSaveChangesDialogView(name, actions.save, actions.dontSave, actions.cancel);
  document.session()->dialogs().present_aux_dialog(content, "Save Changes", actions.cancel);
}

}  // namespace

// The box is returned unshown, so the caller can look up its buttons before running it and read
// the clicked one afterwards.
std::unique_ptr<QMessageBox> make_save_loss_alert(QWidget* parent, const std::string& title, const std::string& message,
                                                 std::shared_ptr<skiabridge::RasterSession> model,
                                                 bool transparentFormat, const std::filesystem::path& file) {
  auto box = std::make_unique<QMessageBox>(QMessageBox::Warning, QStringLiteral("Save"), QString::fromStdString(title),
                                           QMessageBox::NoButton, parent);
  box->setInformativeText(QString::fromStdString(message));
  // The picture as it will be saved, between the message and the buttons.
  if (model) {
    // That QMessageBox uses a grid is an inner detail of Qt. If the cast fails, the alert still
    // works, only without the picture.
    if (auto* grid = qobject_cast<QGridLayout*>(box->layout())) {
      QWidget* preview = divuz_save_preview_stack(std::move(model), transparentFormat, file, box.get());
      preview->setObjectName("saveLossPreview");
      auto* buttons = box->findChild<QDialogButtonBox*>();
      // The button box is taken out and put back so that the picture lands above it. rowCount does
      // not shrink on removal: in a grid of 4 rows the preview goes to row 4 and the buttons to
      // row 5, both across all columns.
      if (buttons) grid->removeWidget(buttons);
      const int row = grid->rowCount();
      grid->addWidget(preview, row, 0, 1, grid->columnCount(), Qt::AlignHCenter);
      if (buttons) grid->addWidget(buttons, row + 1, 0, 1, grid->columnCount());
    }
  }
  QPushButton* save = box->addButton(QStringLiteral("Save"), QMessageBox::AcceptRole);
  save->setObjectName("save");
  box->addButton(QStringLiteral("Save a Copy…"), QMessageBox::ActionRole)->setObjectName("saveACopy");
  QPushButton* cancel = box->addButton(QStringLiteral("Cancel"), QMessageBox::RejectRole);
  box->setDefaultButton(save);
  box->setEscapeButton(cancel);
  return box;
}

// The order of the steps matters: the filters must be set before the initial one can be selected,
// and the companion binds to a panel that is otherwise complete.
std::unique_ptr<QFileDialog> make_save_panel(QWidget* parent, const WexoSavePanelRequest& request) {
  auto panel = std::make_unique<QFileDialog>(parent, request.operation == WexoSaveOperation::saveTo
                                                         ? QStringLiteral("Save a Copy")
                                                         : QStringLiteral("Save As"));
  QFileDialog& dialog = *panel;
  if (!request.message.empty()) dialog.setWindowTitle(QString::fromStdString(request.message));
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  dialog.setFileMode(QFileDialog::AnyFile);
  QStringList filters;
  // One filter per type, in the same order, because the initial selection, the suffix handler and
  // qt_save_panel use a filter's position as an index into the types.
  for (const std::string& type : request.types)
    filters << (request.filter.empty() ? filter_of(type) : QString::fromStdString(request.filter));
  if (filters.isEmpty() && !request.filter.empty()) filters << QString::fromStdString(request.filter);
  dialog.setNameFilters(filters);
  auto initial = std::find(request.types.begin(), request.types.end(), request.initialType);
  // An initialType that is not among the types selects nothing here and sets no suffix below.
  if (initial != request.types.end()) dialog.selectNameFilter(filters[static_cast<int>(initial - request.types.begin())]);
  if (!request.directory.empty()) dialog.setDirectory(QString::fromStdString(request.directory.string()));
  dialog.selectFile(QString::fromStdString(request.name));
  // The file name follows the chosen format's extension.
  QObject::connect(&dialog, &QFileDialog::filterSelected, &dialog, [&dialog, types = request.types, filters](const QString& f) {
    // The handler runs after this function has returned, so it holds copies of the types and
    // filters. The dialog is its context object, and the connection ends with it.
    const int index = static_cast<int>(filters.indexOf(f));
    // A filter that is not in the copied list, or has no type at its position, leaves the suffix
    // as it was.
    if (index < 0 || static_cast<std::size_t>(index) >= types.size()) return;
    const skiabridge::WexoDivuzSaveFormat* row =
        skiabridge::WexoDivuzSaveFormat::lookup(types[static_cast<std::size_t>(index)]);
    // Qt adds the default suffix only to a name without one: with "png", "poster" becomes
    // "poster.png".
    if (row) dialog.setDefaultSuffix(QString::fromStdString(row->ext));
  });
  // The handler was connected after the initial filter was selected, so the first suffix has to be
  // set directly.
  if (initial != request.types.end()) {
    if (const auto* row = skiabridge::WexoDivuzSaveFormat::lookup(*initial)) {
      dialog.setDefaultSuffix(QString::fromStdString(row->ext));
    }
  }
  // A native panel cannot hold a Qt widget, so Qt's own dialog is forced before the view is
  // installed.
  if (request.accessory != nullptr) {
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    installSavePanelAccessory(request.accessory, &dialog);
  }
  if (request.bindPanel) request.bindPanel(dialog);
  return panel;
}

// The hooks start out with the Qt dialogs, so callers need no setup; assigning another function
// replaces one for the whole process.
std::function<std::optional<WexoSavePanelChoice>(Document&, const WexoSavePanelRequest&)>
    WexoSaveRoadUI::run_save_panel = qt_save_panel;
std::function<WexoSaveLossAnswer(Document&, const std::string&, const std::string&, bool)> WexoSaveRoadUI::ask_save_loss =
    qt_save_loss;
std::function<WexoExtensionAnswer(Document&, const std::string&, const std::string&, const std::string&)>
    WexoSaveRoadUI::ask_foreign_extension = qt_foreign_extension;
std::function<std::optional<WexoTIFFOptions>(Document&, bool, bool)> WexoSaveRoadUI::ask_tiff_options =
    qt_tiff_options;
std::function<void(Document&, const std::string&)> WexoSaveRoadUI::present_save_error = qt_save_error;
std::function<bool(Document&)> WexoSaveRoadUI::confirm_revert = qt_confirm_revert;
std::function<bool(Document&, const std::string&)> WexoSaveRoadUI::confirm_overwrite_dropped_parts =
    qt_confirm_overwrite;
std::function<void(Document&, const std::string&, const WexoSaveRoadUI::SaveChangesActions&)>
    WexoSaveRoadUI::present_save_changes = qt_save_changes;

// Repeats the initial values above. A hook added there but not here would keep a test's fake after
// the reset.
void WexoSaveRoadUI::reset() {
  run_save_panel = qt_save_panel;
  ask_save_loss = qt_save_loss;
  ask_foreign_extension = qt_foreign_extension;
  ask_tiff_options = qt_tiff_options;
  present_save_error = qt_save_error;
  confirm_revert = qt_confirm_revert;
  confirm_overwrite_dropped_parts = qt_confirm_overwrite;
  present_save_changes = qt_save_changes;
}

}  // namespace brenlow
