/*
 * Asks which PDF pages to open, and at what resolution, in message boxes with extra widgets placed
 * inside them. The entry points that take a whole file skip the question when there are fewer than
 * two pages, and otherwise go through choosePDFPage. Each alert can be answered by the function in
 * pdf_prompt_runner instead of running modally. The picker counts pages from 0 while the results
 * count from 1, so indexes are shifted by one on the way out.
 */
#include "Brenlow/dialogs/pdf_page_prompts.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QWidget>

#include "Brenlow/dialogs/WexoPDFImportResolutionRow.h"
#include "Brenlow/dialogs/WexoPDFPagePicker.h"
#include "platform/user_defaults.h"
#include "raster-formats/import/pdf_page_raster.h"

namespace brenlow {

namespace {

// Between the texts and the buttons, where an alert's accessory view sits.
void put_accessory(QMessageBox& alert, QWidget* accessory) {
  auto* grid = qobject_cast<QGridLayout*>(alert.layout());
  if (!grid) return;
  QDialogButtonBox* buttons = alert.findChild<QDialogButtonBox*>();
  const int at = buttons ? grid->indexOf(buttons) : -1;
  // With no button box in the grid, the accessory goes in a new last row across all columns.
  if (at < 0) {
    grid->addWidget(accessory, grid->rowCount(), 0, 1, -1);
    return;
  }
  int row = 0, column = 0, rows = 1, columns = 1;
  grid->getItemPosition(at, &row, &column, &rows, &columns);
  // The buttons move down one row to free theirs: if they were in row 3, the accessory takes row 3
  // and the buttons go to row 4, keeping their column and spans.
  grid->removeWidget(buttons);
  grid->addWidget(accessory, row, 0, 1, -1);
  grid->addWidget(buttons, row + 1, column, rows, columns);
}

// 0 for "Open".
int run_prompt(QMessageBox& alert, QPushButton* open, WexoPDFPagePicker* picker, WexoPDFImportResolutionRow* row) {
  // An installed runner's answer is returned as it is. Otherwise anything but a click on the open
  // button, such as closing the box, gives 1.
  if (const WexoPDFPromptRunner& runner = pdf_prompt_runner()) return runner(alert, picker, row);
  alert.exec();
  return alert.clickedButton() == open ? 0 : 1;
}

void show_page_in_row(WexoPDFImportResolutionRow& row, const photodoc::PdfPages& pdf, std::int32_t index) {
  // The index counts from 0 and box from 1, so index 0 asks for page 1. Without a box the row
  // keeps the size it had, but the hint is still updated.
  if (const std::optional<photodoc::PdfPageBox> box = pdf.box(index + 1)) row.setPagePoints(box->width, box->height);
  row.updateHint();
}

std::shared_ptr<const photodoc::PdfPages> open_pdf(std::string_view data) {
  // The view does not own its bytes, so they are copied into a string that can be shared.
  return photodoc::PdfPages::open(std::make_shared<const std::string>(data));
}

}  // namespace

WexoPDFPromptRunner& pdf_prompt_runner() {
  // One runner for the whole process, empty until a caller assigns through the reference; an empty
  // one tests false.
  static WexoPDFPromptRunner runner;
  return runner;
}

std::optional<WexoPDFOpenOptions> pdfOpenOptionsPrompt(std::shared_ptr<const photodoc::PdfPages> pdf,
                                                       const std::string& title, QWidget* parent) {
  // A null PDF gives the same result as cancelling.
  if (!pdf) return std::nullopt;
  QMessageBox alert(parent ? parent : QApplication::activeWindow());
  alert.setText(QString::fromStdString(title));
  QPushButton* open = alert.addButton(QObject::tr("Open"), QMessageBox::AcceptRole);
  alert.addButton(QObject::tr("Cancel"), QMessageBox::RejectRole);
  alert.setDefaultButton(open);
  const std::int32_t count = pdf->page_count();
  if (count < 2) {
    alert.setInformativeText(QObject::tr("Choose the resolution to open the page at."));
  } else {
    alert.setInformativeText(
        QObject::tr("This PDF has %1 pages. Choose the pages \u2014 Shift-click selects a range, Ctrl-click adds or "
                    "removes a page \u2014 and the resolution to open them at; each page opens as its own document.")
            .arg(count));
  }
  // Declared after the alert, as is the picker, so both are destroyed before it.
  WexoPDFImportResolutionRow row(WexoPDFImportResolutionRowModel::storedDPI(platform::UserDefaults::shared()));
  std::unique_ptr<WexoPDFPagePicker> picker;
  std::int32_t index = 0;
  if (count < 2) {
    put_accessory(alert, row.view());
  } else {
    picker = std::make_unique<WexoPDFPagePicker>(pdf, true);
    // Clicking the button from code makes it the alert's clicked button, so run_prompt sees the
    // same answer as for a user's click.
    picker->onCommit = [open] { open->click(); };
    QPointer<QWidget> row_view = row.view();
    WexoPDFImportResolutionRow* row_ptr = &row;
    // Captures a guarded pointer to the row's view, so that a page change arriving after the view
    // is deleted does nothing.
    picker->onPageChange = [row_view, row_ptr, pdf](std::int32_t page_index) {
      if (row_view) show_page_in_row(*row_ptr, *pdf, page_index);
    };
    auto* accessory = new QWidget;
    const int picker_height = picker->container()->height();
    const int row_height = row.view()->height();
    // The picker sits on top with the row 10 below it: heights of 300 and 40 give an accessory 350
    // high, with the row at 310.
    accessory->setFixedSize(480, row_height + picker_height + 10);
    picker->container()->setParent(accessory);
    picker->container()->move(0, 0);
    row.view()->setParent(accessory);
    row.view()->move(0, picker_height + 10);
    put_accessory(alert, accessory);
    index = picker->selectedIndex();
  }
  // Gives the row the size of the starting page before the prompt appears; index is still 0 when
  // there is no picker.
  show_page_in_row(row, *pdf, index);
  if (run_prompt(alert, open, picker.get(), &row) != 0) return std::nullopt;
  WexoPDFOpenOptions options;
  // Stored only after the prompt is accepted, so cancelling leaves the remembered resolution
  // alone. The options take the value storeDPI returns.
  options.dpi = WexoPDFImportResolutionRowModel::storeDPI(platform::UserDefaults::shared(), row.dpi());
  // Selected indexes 0 and 2 become pages 1 and 3.
  if (picker)
    for (std::int32_t i : picker->selected()) options.pages.push_back(i + 1);
  // Covers both a PDF without a picker and an empty selection, so the list has at least one page.
  if (options.pages.empty()) options.pages = {1};
  return options;
}

std::optional<std::int32_t> choosePDFPage(std::shared_ptr<const photodoc::PdfPages> pdf, const std::string& title,
                                          QWidget* parent) {
  if (!pdf) return std::nullopt;
  QMessageBox alert(parent ? parent : QApplication::activeWindow());
  alert.setText(QString::fromStdString(title));
  const std::int32_t count = pdf->page_count();
  alert.setInformativeText(count < 2 ? QObject::tr("The page will open as a new raster document.")
                                     : QObject::tr("This PDF has %1 pages. Choose the page to open.").arg(count));
  QPushButton* open = alert.addButton(QObject::tr("Open"), QMessageBox::AcceptRole);
  alert.addButton(QObject::tr("Cancel"), QMessageBox::RejectRole);
  alert.setDefaultButton(open);
  // Built even for a single page; the false here, where the other prompt passes true, goes with
  // reading one selectedIndex instead of a selection.
  WexoPDFPagePicker picker(pdf, false);
  picker.onCommit = [open] { open->click(); };
  put_accessory(alert, picker.container());
  if (run_prompt(alert, open, &picker, nullptr) != 0) return std::nullopt;
  return picker.selectedIndex() + 1;
}

WexoPDFPageChoice pdfOpenPageChoice(std::string_view data, QWidget* parent) {
  return pdfOpenPageChoice(open_pdf(data), parent);
}

WexoPDFPageChoice pdfOpenPageChoice(std::shared_ptr<const photodoc::PdfPages> pdf, QWidget* parent) {
  // A null PDF or one with fewer than two pages yields the default choice, page 1 and not
  // cancelled, without asking.
  if (!pdf || pdf->page_count() < 2) return {};
  const std::optional<std::int32_t> page = choosePDFPage(pdf, QObject::tr("Open PDF").toStdString(), parent);
  // Cancelling also carries page 1, so callers must look at the flag to tell it from a real
  // choice.
  if (!page) return {1, true};
  return {*page, false};
}

std::int32_t pdfImportPageNumber(std::string_view data, std::int32_t preset, QWidget* parent) {
  // Tested before the bytes are copied, so a preset costs no copy.
  if (preset > 0) return preset;
  return pdfImportPageNumber(std::make_shared<const std::string>(data), preset, parent);
}

std::int32_t pdfImportPageNumber(std::shared_ptr<const std::string> data, std::int32_t preset, QWidget* parent) {
  if (preset > 0) return preset;
  if (!data) return 1;
  std::shared_ptr<const photodoc::PdfPages> pdf = photodoc::PdfPages::open(std::move(data));
  // An unreadable PDF and a single page both give 1 without a prompt, the same number that
  // cancelling gives.
  if (!pdf || pdf->page_count() < 2) return 1;
  return choosePDFPage(pdf, QObject::tr("Import PDF").toStdString(), parent).value_or(1);
}

void showCouldNotOpenAlert(QWidget* parent) {
  QMessageBox alert(parent ? parent : QApplication::activeWindow());
  alert.setIcon(QMessageBox::Warning);
  alert.setText(QObject::tr("Could not open this file"));
  alert.setInformativeText(
      QObject::tr("This PDF/.ai/.eps could not be read (it may be damaged, encrypted, or an unsupported PostScript "
                  "flavour). The document was opened empty."));
  QPushButton* ok = alert.addButton(QObject::tr("OK"), QMessageBox::AcceptRole);
  alert.setDefaultButton(ok);
  if (const WexoPDFPromptRunner& runner = pdf_prompt_runner()) {
    // There is one button, so the runner's answer is not used.
    runner(alert, nullptr, nullptr);
    return;
  }
  alert.exec();
}

}  // namespace brenlow
