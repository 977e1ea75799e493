// File ▸ Print, Page Setup and the Halftone Screen and Transfer dialogs of a
// window; see WexoPrintRoads.h.

#include "Brenlow/doc-manager/WexoPrintRoads.h"

#include <QApplication>
#include <QFileDialog>
#include <QInputDialog>
#include <QPageLayout>
#include <QPageSetupDialog>
#include <QPageSize>
#include <QPrinter>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <system_error>

#include "Brenlow/doc-manager/Document.h"
#include "Brenlow/doc-manager/WexoWindowSession.h"
#include "Brenlow/doc-manager/WexoWindowRaster.h"
#include "Brenlow/doc-manager/WexoWindowDialogs.h"
#include "Brenlow/doc-manager/WexoWindowRoads.h"
#include "Brenlow/doc-manager/WexoDocWindowController.h"
#include "Brenlow/doc-manager/WexoNewDocumentController.h"
#include "Brenlow/dialogs/WexoErrorWindow.h"
#include "Brenlow/dialogs/WexoFloatingDialog.h"
#include "Brenlow/dialogs/modes/WexoHalftoneScreenDialogWidget.h"
#include "Brenlow/dialogs/modes/WexoTransferDialogWidget.h"
#include "Brenlow/dialogs/print/WexoPrintSettingsDialogWidget.h"
#include "Brenlow/doc-manager/cups_print_queue.h"
#include "Brenlow/models/dialogs/WexoHalftoneScreenDialog.h"
#include "Brenlow/models/dialogs/WexoPrintSettingsDialog.h"
#include "Brenlow/models/dialogs/WexoTransferDialog.h"
#include "Brenlow/models/dialogs/print_image.h"
#include "Brenlow/models/settings/print_settings.h"
#include "SkiaBridge/raster-facade/raster_session.h"
#include "SkiaBridge/raster-facade/file_road.h"
#include "SkiaBridge/raster-facade/print_composites.h"
#include "platform/atomic_file.h"
#include "platform/paths.h"
#include "platform/set_error.h"
#include "platform/user_defaults.h"
#include "platform/worker_pool.h"
#include "raster-formats/encode/print_page_pdf.h"
#include "Brenlow/models/menus/WexoMainMenuModel.h"

namespace brenlow {

namespace {

// The sender in use, set to sendPrintJob on first use. setJobSender replaces it for the whole
// process, and both sendJob and runPrintOperation go through it.
WexoPrintRoads::JobSender& job_sender() {
  static WexoPrintRoads::JobSender sender = sendPrintJob;
  return sender;
}

// Empty by default, in which case runPageSetup shows the Qt dialog; a function set here is called
// in its place.
std::function<int(WexoPrintInfo&)>& page_setup_runner() {
  static std::function<int(WexoPrintInfo&)> runner;
  return runner;
}

// The save panel of Save as PDF: the chosen file, nothing when cancelled.
std::optional<std::filesystem::path> ask_pdf_path(const std::string& proposed) {
  QFileDialog panel(QApplication::activeWindow(), "Save as PDF", QString::fromStdString(proposed),
                    "PDF document (*.pdf)");
  panel.setOption(QFileDialog::DontUseNativeDialog);
  panel.setAcceptMode(QFileDialog::AcceptSave);
  // A name typed without an extension gets one: "poster" comes back as "poster.pdf".
  panel.setDefaultSuffix("pdf");
  if (panel.exec() != QDialog::Accepted || panel.selectedFiles().isEmpty()) return std::nullopt;
  return std::filesystem::path(panel.selectedFiles().front().toStdString());
}

WexoPrintRoads::PDFPathAsker& pdf_path_asker() {
  static WexoPrintRoads::PDFPathAsker asker = ask_pdf_path;
  return asker;
}

// Takes a full sentence and puts the common prefix before it, so callers pass their text without
// "Print:".
void report(const std::string& sentence) { WexoErrorWindow::report("Print: " + sentence); }

// The picture's samples as the page's image holds them: CMYK ink as it is,
// RGBA laid over the white sheet.
std::vector<std::uint8_t> page_samples(const skiabridge::WexoPrintImage& image, int* components) {
  // CMYK samples pass through unblended. The RGBA branch drops the alpha byte, so `components`
  // must travel with the result: it tells the page writer whether a pixel has 4 bytes or 3.
  if (image.kind == skiabridge::WexoPrintImage::Kind::cmyk) {
    *components = 4;
    return image.pixels;
  }
  *components = 3;
  const std::size_t count = static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height);
  std::vector<std::uint8_t> rgb(count * 3);
  // The ranges are rows, and each pixel writes only its own three bytes, so the workers share
  // `rgb` without a lock.
  platform::parallel_for(0, image.height, [&](int first, int last) {
    for (std::size_t i = static_cast<std::size_t>(first) * image.width; i < static_cast<std::size_t>(last) * image.width;
         ++i) {
      const std::uint8_t* in = image.pixels.data() + i * 4;
      const unsigned a = in[3];
      // Straight alpha over white, where adding 127 rounds to the nearest value. Black at alpha
      // 128 gives (0 + 255 * 127 + 127) / 255 = 127; at alpha 0 the result is 255, at alpha 255
      // the colour itself. The sum stays below 256 * 255, so the cast loses nothing.
      for (int c = 0; c < 3; ++c) rgb[i * 3 + c] = static_cast<std::uint8_t>((in[c] * a + 255u * (255u - a) + 127u) / 255u);
    }
  }, 16);
  return rgb;
}

}  // namespace

bool WexoPrintRoads::sendJob(const std::string& printer, const std::filesystem::path& pdf, const std::string& title,
                             int copies, const WexoPrintSheet& sheet, std::string* error) {
  return job_sender()(printer, pdf, title, copies, sheet, error);
}

// The paper as it is turned for the job: orientedPaper is given the landscape flag, because
// paperWidth and paperHeight are themselves stored upright.
WexoPrintSheet WexoPrintRoads::sheetOf(const WexoPrintInfo& info) {
  const std::array<double, 2> paper = orientedPaper(info, info.landscape);
  return {paper[0], paper[1]};
}

// An empty sender restores sendPrintJob, so job_sender() can be called without a test for
// emptiness. setPDFPathAsker keeps the same rule.
void WexoPrintRoads::setJobSender(JobSender sender) { job_sender() = sender ? std::move(sender) : JobSender(sendPrintJob); }

void WexoPrintRoads::setPDFPathAsker(PDFPathAsker asker) {
  pdf_path_asker() = asker ? std::move(asker) : PDFPathAsker(ask_pdf_path);
}

void WexoPrintRoads::setPageSetupRunner(std::function<int(WexoPrintInfo&)> runner) {
  page_setup_runner() = std::move(runner);
}

// Starting values for a document that has no print info of its own. Without a default printer, or
// without media for it, the defaults of WexoPrintInfo stay in place.
WexoPrintInfo WexoPrintRoads::sharedPrintInfo() {
  WexoPrintInfo info;
  if (const std::optional<std::string> printer = defaultPrinter()) {
    info.printerName = *printer;
    if (const std::optional<WexoPrinterMedia> media = printerDefaultMedia(*printer)) {
      info.paperName = media->name;
      // Paper is stored upright, the shorter side as the width, whichever way the printer
      // describes it. Orientation is kept apart, in `landscape`.
      info.paperWidth = std::min(media->width, media->height);
      info.paperHeight = std::max(media->width, media->height);
      const bool turned = media->width > media->height;
      // The origin is the lower left corner, so `y` is the bottom margin. Media of 792 by 612 with
      // margins left 18, right 30, bottom 12 and top 24 gives {18, 12, 744, 576}; being wider than
      // high, it is stored with its axes swapped as {12, 18, 576, 744}, to match the upright
      // paper.
      const WexoPrintRect printable{media->left, media->bottom, media->width - media->left - media->right,
                                    media->height - media->bottom - media->top};
      info.imageable = turned ? WexoPrintRect{printable.y, printable.x, printable.height, printable.width} : printable;
    }
  }
  return info;
}

// Finds the document by the identity of its session. The result can be null, and callers then fall
// back to "Untitled" or skip storing the print info.
Document* WexoPrintRoads::printingDocument() const {
  WexoNewDocumentController* documents = WexoNewDocumentController::shared();
  if (documents == nullptr) return nullptr;
  for (Document* document : documents->documents())
    if (document && document->session().get() == &manager_) return document;
  return nullptr;
}

// Keeps the settings on the document without marking it as changed; pageLayout, by contrast, calls
// updateChangeCount as well.
void WexoPrintRoads::storePrintInfo(const WexoPrintInfo& info) {
  if (Document* document = printingDocument()) document->print_info = info;
}

// Builds the settings dialog and wires its hooks; no printing happens here. onPrint leads to
// runPrintOperation and onSaveAsPDF to savePrintPDF, and both start from a copy of the dialog's
// print info.
void WexoPrintRoads::printDocument() {
  std::shared_ptr<skiabridge::RasterSession> model = manager_.raster().divuz_model();
  if (!model || !model->hasDocument()) return;
  // The window has one slot for auxiliary dialogs. One that is still open, of whatever kind, is
  // brought forward and no print dialog is built.
  if (manager_.dialogs().aux_dialog() && !manager_.dialogs().aux_dialog()->didClose()) {
    if (QWidget* window = manager_.dialogs().aux_dialog()->window()) {
      window->raise();
      window->activateWindow();
    }
    return;
  }
  Document* document = printingDocument();
  WexoPrintInfo info = document && document->print_info ? *document->print_info : sharedPrintInfo();
  WexoPrintSettingsDialog::Inputs inputs;
  // An empty dimension is raised to 1 and a missing resolution becomes 72, so the dialog can
  // divide by these numbers.
  inputs.cols = std::max<std::int64_t>(model->cols(), 1);
  inputs.rows = std::max<std::int64_t>(model->rows(), 1);
  inputs.dpi = model->dpi() > 0 ? model->dpi() : 72;
  inputs.docIs16Bit = model->files().bitDepth() == 16;
  inputs.docName = document ? document->displayName() : "Untitled";

  std::weak_ptr<WexoWindowSession> weak = manager_.weak_session();
  // The hooks are made before the dialog exists, so they reach it through this shared slot, which
  // is filled once the dialog is built. The slot holds a weak pointer, because a strong one would
  // form a cycle from dialog to hooks to slot and back, and the dialog would never be freed.
  auto held = std::make_shared<std::weak_ptr<WexoPrintSettingsDialog>>();
  std::weak_ptr<skiabridge::RasterSession> weak_model = model;
  WexoPrintSettingsDialog::Hooks hooks;
  hooks.onPageSetup = [weak, held] {
    auto self = weak.lock();
    auto dialog = held->lock();
    if (!self || !dialog) return;
    // runPageSetup edits the dialog's own print info in place. Its return code is not needed:
    // after a cancelled Qt dialog the values are unchanged, and storing them again does no harm.
    self->roads().print_roads().runPageSetup(dialog->printInfo());
    self->roads().print_roads().storePrintInfo(dialog->printInfo());
  };
  hooks.onInfoEdited = [weak, held] {
    auto self = weak.lock();
    auto dialog = held->lock();
    if (self && dialog) self->roads().print_roads().storePrintInfo(dialog->printInfo());
  };
  hooks.onPrint = [weak, held, weak_model] {
    auto self = weak.lock();
    auto dialog = held->lock();
    if (!self || !dialog) return;
    // The settings are copied out before the dialog closes, and the job then works on that copy.
    const WexoPrintInfo copy = dialog->printInfo();
    self->dialogs().close_aux_dialog();
    if (auto model = weak_model.lock()) self->roads().print_roads().runPrintOperation(model, copy);
  };
  hooks.onSaveAsPDF = [weak, held, weak_model] {
    auto self = weak.lock();
    auto dialog = held->lock();
    if (!self || !dialog) return;
    const WexoPrintInfo copy = dialog->printInfo();
    // Beside the document's file, named after it.
    Document* document = self->roads().print_roads().printingDocument();
    // "poster.psd" is proposed as "poster.pdf". For a saved document the parent folder is put in
    // front, so /work/poster.psd leads to /work/poster.pdf.
    std::filesystem::path proposed = document ? document->displayName() : std::string("Untitled");
    proposed.replace_extension(".pdf");
    if (document && !document->fileURL().empty()) proposed = document->fileURL().parent_path() / proposed;
    const std::optional<std::filesystem::path> file = pdf_path_asker()(proposed.string());
    // The path is asked for while the settings dialog is still open, so cancelling the save panel
    // returns to it with nothing lost.
    if (!file) return;
    self->dialogs().close_aux_dialog();
    if (auto model = weak_model.lock()) self->roads().print_roads().savePrintPDF(model, copy, *file);
  };
  hooks.onClose = [weak] {
    if (auto self = weak.lock()) self->dialogs().close_aux_dialog();
  };
  hooks.printerNames = [] { return installedPrinterNames(); };
  hooks.printerExists = [](const std::string& name) { return printerExists(name); };
  hooks.previewImage = [weak_model](bool cmyk, std::int64_t plate,
                                    std::string* error) -> std::shared_ptr<const skiabridge::WexoPrintImage> {
    auto model = weak_model.lock();
    // The dialog holds the model weakly; once the model is gone the preview is null and `error` is
    // left as it was.
    if (!model) return nullptr;
    std::optional<skiabridge::WexoPrintImage> image =
        printPreviewImage(*model, platform::UserDefaults::shared(), cmyk, plate, error);
    if (!image) return nullptr;
    return std::make_shared<const skiabridge::WexoPrintImage>(std::move(*image));
  };
  hooks.askPresetName = [weak](const std::string& proposed) -> std::optional<std::string> {
    auto self = weak.lock();
    QWidget* parent = self && self->dialogs().aux_dialog() ? self->dialogs().aux_dialog()->window() : nullptr;
    QInputDialog prompt(parent);
    prompt.setWindowTitle("Save Print Preset");
    prompt.setLabelText("Save the current print settings as a named preset.");
    prompt.setTextValue(QString::fromStdString(proposed));
    prompt.setOkButtonText("Save");
    // Cancel gives none, while an accepted empty field gives an empty string; the dialog has to
    // tell the two apart.
    if (prompt.exec() != QDialog::Accepted) return std::nullopt;
    return prompt.textValue().toStdString();
  };
  hooks.reportError = report;

  auto dialog = std::make_shared<WexoPrintSettingsDialog>(platform::UserDefaults::shared(), inputs, std::move(info),
                                                          std::move(hooks));
  *held = dialog;
  manager_.dialogs().present_aux_dialog(new WexoPrintSettingsDialogWidget(dialog), "Print Settings");
}

// Lays one picture and its printer's marks out on a page and writes that page as PDF bytes into
// `pdf`. It is given everything it needs and does not read the window's state.
bool WexoPrintRoads::makePrintPage(const WexoPrintInfo& info, const skiabridge::WexoPrintImage& image,
                                   std::int64_t cols, std::int64_t rows, double dpi,
                                   const WexoStoredPrintSettings& settings, const std::string& label, std::string* pdf,
                                   std::string* error) {
  if (image.empty() || image.width < 1 || image.height < 1)
    return platform::refuse(error, "The image could not be prepared for printing.");
  // The printed size comes from the document's cols, rows and dpi, not from the prepared image. An
  // image with fewer or more pixels than the document therefore covers the same area on paper.
  const WexoPrintPagePlacement placement = printPagePlacement(info, cols, rows, dpi, settings);
  int components = 3;
  const std::vector<std::uint8_t> samples = page_samples(image, &components);
  photodoc::PrintPage page;
  page.paperWidth = placement.paper[0];
  page.paperHeight = placement.paper[1];
  page.printableX = placement.printable.x;
  page.printableY = placement.printable.y;
  // A printable area without extent is widened to 1, so the page never carries a zero or negative
  // size.
  page.printableWidth = std::max(placement.printable.width, 1.0);
  page.printableHeight = std::max(placement.printable.height, 1.0);
  page.imageLeft = placement.left;
  page.imageTop = placement.top;
  page.imageWidth = placement.printedWidth;
  page.imageHeight = placement.printedHeight;
  page.pixelWidth = image.width;
  page.pixelHeight = image.height;
  page.components = components;
  // Only a pointer is stored, so `samples` has to stay alive and unchanged until
  // make_print_page_pdf has returned.
  page.samples = samples.data();
  // The marks are placed around the picture's rectangle on the page. An empty label is announced
  // here, so that no room is planned for text that does not exist.
  const WexoPrintMarkShapes marks =
      printMarkShapes({placement.left, placement.top, placement.printedWidth, placement.printedHeight}, settings.marks,
                      !label.empty());
  for (const auto& s : marks.cropSegments) page.segments.push_back({s.x0, s.y0, s.x1, s.y1});
  // Only the first two numbers carry a position; the entry has four fields because it has the same
  // shape as a segment.
  for (const auto& c : marks.registrationCentres) page.registrationCentres.push_back({c[0], c[1], 0, 0});
  page.registrationRadius = kRegistrationRadius;
  page.registrationArm = kRegistrationArm;
  for (const auto& p : marks.colourBars)
    page.patches.push_back({p.rect.x, p.rect.y, p.rect.width, p.rect.height, p.red, p.green, p.blue});
  page.patchOutline = !marks.colourBars.empty();
  page.outline = {marks.colourBarsOutline.x, marks.colourBarsOutline.y, marks.colourBarsOutline.width,
                  marks.colourBarsOutline.height, 0, 0, 0};
  if (marks.label) {
    page.labelUtf8 = label;
    page.labelX = marks.labelX;
    page.labelBaselineY = marks.labelBaselineY;
    page.labelSize = kPrintLabelSize;
  }
  return photodoc::make_print_page_pdf(page, pdf, error);
}

// The common first half of printing and of saving a PDF. A failure is reported here and returned
// as none, so callers just stop without a second message.
std::optional<WexoPrintRoads::Page> WexoPrintRoads::preparePage(const std::shared_ptr<skiabridge::RasterSession>& model,
                                                                WexoPrintInfo& info) {
  platform::UserDefaults& defaults = platform::UserDefaults::shared();
  std::string error;
  if (!model) return report("The image could not be prepared for printing."), std::nullopt;
  const std::optional<skiabridge::WexoPrintImage> image = preparePrintImage(*model, defaults, &error);
  if (!image) return report(error.empty() ? "The image could not be prepared for printing." : error), std::nullopt;
  // One reading of the switches for the whole run.
  const WexoStoredPrintSettings settings = readStoredPrintSettings(defaults);
  // Written into the caller's info, which in both callers is their own copy; the document's stored
  // print info does not change.
  info.copies = settings.copies;
  Document* document = printingDocument();
  Page page;
  page.label = document ? document->displayName() : "Untitled";
  // At most 999 copies go to the queue: a stored 1500 is sent as 999, while info.copies keeps
  // 1500. The limit is applied in 64 bits, before the cast to int, so a huge value cannot wrap.
  page.copies = static_cast<int>(std::min<std::int64_t>(settings.copies, 999));
  if (!makePrintPage(info, *image, model->cols(), model->rows(), model->dpi(), settings, page.label, &page.pdf, &error))
    return report(error), std::nullopt;
  return page;
}

// Spools the page to a private temporary folder and hands the file to the job sender. Every
// failure is reported here, and the return value says whether the sender accepted the job.
bool WexoPrintRoads::runPrintOperation(const std::shared_ptr<skiabridge::RasterSession>& model, WexoPrintInfo info) {
  const std::optional<Page> page = preparePage(model, info);
  if (!page) return false;
  std::string error;
  std::filesystem::path folder;
  if (!platform::make_private_temp_dir("korvi-print", &folder, &error))
    return report("The page could not be spooled: " + error), false;
  const std::filesystem::path file = folder / "page.pdf";
  bool sent = false;
  {
    std::string write_error;
    if (!platform::write_file_atomically(file, page->pdf, &write_error)) {
      error = "The page could not be spooled: " + write_error;
    } else {
      // The sender must have finished with the file when it returns, because the folder is deleted
      // right afterwards.
      sent = job_sender()(info.printerName, file, page->label, page->copies, sheetOf(info), &error);
    }
  }
  std::error_code ignored;
  // Runs whether or not the job was sent. The error code is ignored, so a folder that cannot be
  // removed does not turn a sent job into a failure.
  std::filesystem::remove_all(folder, ignored);
  if (!sent) report(error.empty() ? std::string("The page could not be printed.") : error);
  return sent;
}

bool WexoPrintRoads::savePrintPDF(const std::shared_ptr<skiabridge::RasterSession>& model, WexoPrintInfo info,
                                  const std::filesystem::path& file) {
  const std::optional<Page> page = preparePage(model, info);
  if (!page) return false;
  std::string error;
  // The file appears under its name only when complete, so a failed write leaves no half-written
  // PDF there. The mode passed is the one for user files, which the spooled page does without.
  if (!platform::write_file_atomically(file, page->pdf, &error, platform::kUserFileMode))
    return report("The PDF file could not be written: " + (error.empty() ? std::string("the disk refused it.") : error)),
           false;
  return true;
}

// Returns 1 when accepted and 0 when cancelled. `info` is written only after acceptance, unless a
// runner is set, which receives `info` directly and whose code is passed on.
int WexoPrintRoads::runPageSetup(WexoPrintInfo& info) {
  if (page_setup_runner()) return page_setup_runner()(info);
  QPrinter printer(QPrinter::HighResolution);
  if (!info.printerName.empty()) printer.setPrinterName(QString::fromStdString(info.printerName));
  const QPageSize size(QSizeF(info.paperWidth, info.paperHeight), QPageSize::Point, QString(), QPageSize::FuzzyMatch);
  const WexoPrintRect r = info.imageable;
  // Turns the printable rectangle, measured from the bottom, into margins. On paper of 612 by 792,
  // {18, 12, 576, 744} gives left 18, top 792 - 756 = 36, right 612 - 594 = 18 and bottom 12.
  const QMarginsF margins(r.x, info.paperHeight - r.maxY(), info.paperWidth - r.maxX(), r.y);
  printer.setPageLayout(QPageLayout(size, QPageLayout::Portrait, margins, QPageLayout::Point));
  printer.setPageOrientation(info.landscape ? QPageLayout::Landscape : QPageLayout::Portrait);
  QWidget* parent =
      manager_.dialogs().aux_dialog() ? manager_.dialogs().aux_dialog()->window() : QApplication::activeWindow();
  QPageSetupDialog panel(&printer, parent);
  if (panel.exec() != QDialog::Accepted) return 0;
  const QPageLayout layout = printer.pageLayout();
  const QSizeF sheet = layout.pageSize().size(QPageSize::Point);
  // Back to the upright form that sharedPrintInfo uses, whatever orientation was chosen; the turn
  // itself goes into `landscape`.
  info.paperWidth = std::min(sheet.width(), sheet.height());
  info.paperHeight = std::max(sheet.width(), sheet.height());
  info.paperName = layout.pageSize().key().toStdString();
  info.landscape = layout.orientation() == QPageLayout::Landscape;
  const QMarginsF m = layout.margins(QPageLayout::Point);
  // Margins belong to the sheet as it is turned, so its width and height are needed in that
  // orientation. Upright 612 by 792 in landscape gives w = 792 and h = 612; margins left 20, right
  // 30, top 10 and bottom 15 then leave {20, 15, 742, 587}, which is stored with swapped axes as
  // {15, 20, 587, 742}. Margins wider than the sheet are cut to a size of 0.
  const double w = info.landscape ? info.paperHeight : info.paperWidth;
  const double h = info.landscape ? info.paperWidth : info.paperHeight;
  const WexoPrintRect printable{m.left(), m.bottom(), std::max(0.0, w - m.left() - m.right()),
                                std::max(0.0, h - m.top() - m.bottom())};
  info.imageable =
      info.landscape ? WexoPrintRect{printable.y, printable.x, printable.height, printable.width} : printable;
  // An empty name keeps the printer chosen earlier.
  if (!printer.printerName().isEmpty()) info.printerName = printer.printerName().toStdString();
  return 1;
}

// Works on a copy and stores it only after acceptance, so a cancelled setup neither alters the
// document nor marks it as changed.
void WexoPrintRoads::pageLayout() {
  Document* document = printingDocument();
  if (document == nullptr) return;
  WexoPrintInfo info = document->print_info ? *document->print_info : sharedPrintInfo();
  if (runPageSetup(info) != 1) return;
  document->print_info = info;
  document->updateChangeCount(WexoChangeKind::done);
}

void WexoPrintRoads::showHalftoneScreens() {
  std::weak_ptr<WexoWindowSession> weak = manager_.weak_session();
  // With a dialog still open no new widget is built; null content is passed on, so nothing has to
  // be freed when the slot is taken.
  if (manager_.dialogs().aux_dialog() && !manager_.dialogs().aux_dialog()->didClose()) {
    manager_.dialogs().present_aux_dialog(nullptr, "Halftone Screens");
    return;
  }
  // The close callback holds the session weakly, so an open dialog does not keep its window's
  // session alive.
  auto dialog = std::make_shared<WexoHalftoneScreenDialog>(platform::UserDefaults::shared(), [weak] {
    if (auto self = weak.lock()) self->dialogs().close_aux_dialog();
  });
  manager_.dialogs().present_aux_dialog(new WexoHalftoneScreenDialogWidget(std::move(dialog)), "Halftone Screens");
}

void WexoPrintRoads::showTransferFunctions() {
  std::weak_ptr<WexoWindowSession> weak = manager_.weak_session();
  if (manager_.dialogs().aux_dialog() && !manager_.dialogs().aux_dialog()->didClose()) {
    manager_.dialogs().present_aux_dialog(nullptr, "Transfer Functions");
    return;
  }
  // Built on the shared user defaults like the halftone dialog, not on the document, so the two
  // dialogs need no raster model.
  auto dialog = std::make_shared<WexoTransferDialog>(platform::UserDefaults::shared(), [weak] {
    if (auto self = weak.lock()) self->dialogs().close_aux_dialog();
  });
  manager_.dialogs().present_aux_dialog(new WexoTransferDialogWidget(std::move(dialog)), "Transfer Functions");
}

WexoMenuRowCommands WexoPrintRoads::menuCommands() {
  WexoMenuRowCommands t;
  const auto has_controller = menu_row_has_controller;
  // File ▸ Print of raster windows (vector windows print through their
  // export road); Page Setup of any document window; the two press dialogs.
  t["printDocument:"] = {[](WexoMenuBuilder&, const auto&, QWidget* w) {
                           // The row needs only a controller to be enabled; the last callback
                           // tells raster windows apart, and printDocument itself returns quietly
                           // when there is no raster document.
                           if (WexoWindowSession* c = document_controller(w)) c->roads().print_roads().printDocument();
                         },
                         [](const auto&, QWidget* w) { return document_controller(w) != nullptr; }, nullptr,
                         [](QWidget* w) {
                           WexoWindowSession* c = document_controller(w);
                           return c && c->has_raster_document();
                         }};
  t["runPageLayout:"] = {
      [](WexoMenuBuilder&, const auto&, QWidget* w) {
        if (WexoWindowSession* c = document_controller(w)) c->roads().print_roads().pageLayout();
      },
      [](const auto&, QWidget* w) { return window_document(w) != nullptr && document_controller(w) != nullptr; }};
  t["x_halftone_screen"] = {[](WexoMenuBuilder&, const auto&, QWidget* w) {
                              if (WexoWindowSession* c = document_controller(w))
                                c->roads().print_roads().showHalftoneScreens();
                            },
                            has_controller};
  t["x_transfer_functions"] = {[](WexoMenuBuilder&, const auto&, QWidget* w) {
                                 if (WexoWindowSession* c = document_controller(w))
                                   c->roads().print_roads().showTransferFunctions();
                               },
                               has_controller};
  return t;
}

}  // namespace brenlow
