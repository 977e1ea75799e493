/*
 * Lays out the general settings and keeps them in step with a model that the pane owns. User input
 * is passed to the model's setters, and the model's observer calls refresh(), which copies the
 * state back into the widgets with their signals blocked, so an update does not loop round as new
 * input. The language and usage data boxes are added as widgets of their own and take no part in
 * that cycle.
 */
#include "Brenlow/settings/GeneralPane.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QFontDatabase>
#include <QApplication>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include "Brenlow/models/settings-panes/WexoGeneralPaneModel.h"
#include "Brenlow/settings/WexoLanguageSectionBox.h"
#include "Brenlow/settings/WexoUsageDataBox.h"
#include "Brenlow/settings/settings_form.h"
#include "Brenlow/settings/settings_roads.h"
#include "packages/utilities/settings/CRPrefUIObj.h"
#include "platform/user_defaults.h"

namespace brenlow {

namespace {

QString general_text(const std::string& s) { return QString::fromStdString(s); }

// The screen of the window in front, else the primary one.
QScreen* reported_screen() {
  // activeWindow() is null while no window of the application has the focus.
  if (QWidget* w = QApplication::activeWindow()) return w->screen();
  return QGuiApplication::primaryScreen();
}

}  // namespace

// The model is made before the body runs, so the connections below can rely on it. Its two hooks
// capture nothing and look their road up when they run, so they use whatever road is set at that
// moment.
GeneralPane::GeneralPane(QWidget* parent)
    : QWidget(parent),
      model_(std::make_unique<WexoGeneralPaneModel>(
          utilities::CRPrefUIObj::shared(), platform::UserDefaults::shared(), WexoLookFolders::standard(),
          WexoGeneralPaneModel::Hooks{[] { WexoSettingsRoads::run(WexoSettingsRoads::shared().applyViewPreferences); },
                                      [] { WexoSettingsRoads::run(WexoSettingsRoads::shared().broadcastProof); }})) {
  QVBoxLayout* column = settings_pane_column(this, "General");
  QVBoxLayout* canvas = nullptr;
  settings_section(column, "Canvas", &canvas);
  realtime_ = settings_switch(canvas, "Real-time zoom",
                              "The Zoom tool drags to zoom continuously; when off, it clicks in steps and drags a marquee.",
                              WexoGeneralPaneModel::kRealtimeZoomReason);
  edr_ = settings_switch(canvas, "Use HDR/EDR display", QString(), WexoGeneralPaneModel::kEDRReason);
  edrLine_ = settings_caption(QString());
  edrLine_->setContentsMargins(22, 0, 0, 2);
  // Fixed-width digits keep the status line from shifting as its numbers change. The caption's own
  // point size is put back, since the system font brings another.
  QFont digits = QFontDatabase::systemFont(QFontDatabase::FixedFont);
  digits.setPointSizeF(edrLine_->font().pointSizeF());
  edrLine_->setFont(digits);
  canvas->addWidget(edrLine_);

  proof_ = settings_combo();
  proof_->setAccessibleName("Default Color Proof for new documents");
  // Sizes the box for about ten characters instead of its longest entry, so a long look name
  // cannot widen the pane.
  proof_->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
  proof_->setMinimumContentsLength(10);
  settings_labelled_row(canvas, "Default Color Proof for new documents",
                        "New documents, and files that carry no proof of their own, open with this look.", proof_,
                        "View \u25b8 Color Proof belongs to the document: each window has its own, and a native TIFF "
                        "remembers it. This is only what a document starts on when it has never been given one.");
  auto* choose = new QPushButton("Choose LUT\u2026");
  clearLUT_ = new QPushButton("Clear");
  lutName_ = settings_labelled_row(canvas, "Color Proof LUT file", QString(), settings_row({choose, clearLUT_}));
  // Taken once the row is built, when the label has its parent. refresh() uses it to give the row
  // around the label the same tooltip.
  lutRow_ = lutName_->parentWidget();
  bake_ = settings_switch(canvas, "Save sRGB when a Color Proof is on",
                          "Saved and exported files carry the look you are seeing, converted to sRGB.",
                          "With a Color Proof armed, a saved or exported file is written with the look already applied "
                          "and tagged sRGB. Your document keeps its own pixels and its own profile; the layered formats "
                          "(TIFF, PSD, OpenRaster) are never baked.");

  QVBoxLayout* panels = nullptr;
  settings_section(column, "Panels", &panels);
  opaque_ = settings_switch(panels, "Opaque panels", "Palettes and dialogs stop showing the artwork behind them.",
                            "The palettes and the dialogs are translucent by default, so the canvas blurs through them. "
                            "Turn this on to give them a flat dark backdrop instead \u2014 bright or saturated artwork "
                            "underneath no longer tints the interface. It changes nothing in the document.");
  QVBoxLayout* feedback = nullptr;
  settings_section(column, "Feedback", &feedback);
  intro_ = settings_switch(feedback, "Show the intro message", "The card at the top of the Feedback palette.",
                           "The card explains what to report and which files you can attach. Hiding it with its \u00d7 "
                           "in the palette turns this off.");
  column->addWidget(new WexoLanguageSectionBox());
  column->addWidget(new WexoUsageDataBox());
  column->addStretch(1);

  connect(realtime_, &QCheckBox::toggled, this, [this](bool on) { model_->setRealtimeZoom(on); });
  // activated fires only when the user picks an entry, not when refresh() sets the index. The
  // entry's data is its tag, which is what the model expects, not the label on show.
  connect(proof_, &QComboBox::activated, this,
          [this](int index) { model_->selectProof(proof_->itemData(index).toString().toStdString()); });
  connect(choose, &QPushButton::clicked, this, [this] { chooseLUT(); });
  connect(clearLUT_, &QPushButton::clicked, this, [this] { model_->clearCustomLUT(); });
  connect(bake_, &QCheckBox::toggled, this, [this](bool on) { model_->setBakeOnSave(on); });
  connect(opaque_, &QCheckBox::toggled, this, [this](bool on) { model_->setOpaquePanels(on); });
  connect(intro_, &QCheckBox::toggled, this, [this](bool on) { model_->setShowFeedbackIntro(on); });
  // Registered after the widgets exist, because refresh() uses them without null checks.
  observer_ = model_->addObserver([this] { refresh(); });
  // Fills the widgets for the first time; the model is not asked to notify for that.
  refresh();
}

// The observer captures this, so it has to go before the pane does. The model is still alive here,
// as members are destroyed after this body.
GeneralPane::~GeneralPane() { model_->removeObserver(observer_); }

void GeneralPane::chooseLUT() {
  auto* panel = new QFileDialog();
  panel->setWindowTitle("Color Proof LUT file");
  panel->setLabelText(QFileDialog::Accept, "Choose");
  panel->setFileMode(QFileDialog::ExistingFile);
  // Both letter cases are listed because file name filters can be case-sensitive, as on Linux.
  panel->setNameFilters({"3D LUT files (*.cube *.3dl *.CUBE *.3DL)"});
  // The pane may be gone by the time a file is chosen. The QPointer becomes null when the pane is
  // destroyed, so it is tested before the captured this is used.
  run_settings_file_panel(panel, [this, alive = QPointer<GeneralPane>(this)](const QString& path) {
    if (alive) model_->customLUTChosen(path.toStdString());
  });
}

// Reads every value again, because the observer call does not say what changed.
void GeneralPane::refresh() {
  // Blocks the box's signals for the one call; otherwise setChecked would emit toggled and write
  // the value back to the model.
  auto set = [](QCheckBox* box, bool on) {
    const QSignalBlocker quiet(box);
    box->setChecked(on);
  };
  set(realtime_, model_->realtimeZoom());
  // Availability is separate from the value, so a greyed switch still shows its setting.
  realtime_->setEnabled(model_->realtimeZoomAvailable());
  set(edr_, model_->useEDR());
  edr_->setEnabled(model_->edrAvailable());
  // Can be null when there is neither an active window nor a primary screen; the status line then
  // gets an empty name.
  QScreen* screen = reported_screen();
  // The CPU canvas has no extended range: the headroom is 1 on every screen.
  edrLine_->setText(general_text(WexoGeneralPaneModel::edrStatusLine(screen ? screen->name().toStdString() : "", 1.0, 1.0)));
  {
    // Clearing and refilling the list moves the current index, which would otherwise send signals
    // for changes the user did not make.
    const QSignalBlocker quiet(proof_);
    proof_->clear();
    // The list is built anew from the model, so choices that have come or gone show at once. Each
    // entry shows its label and keeps its tag as data, which the lookup below goes by.
    for (const WexoGeneralPaneModel::ProofChoice& c : model_->proofChoices()) proof_->addItem(general_text(c.label), general_text(c.tag));
    const int at = proof_->findData(general_text(model_->proofSelection()));
    // findData returns -1 for a tag that is not in the list. The first entry is shown then, while
    // the model's own selection stays as it is.
    proof_->setCurrentIndex(at < 0 ? 0 : at);
  }
  lutName_->setText(general_text(model_->customLUTName()));
  lutName_->setToolTip(general_text(model_->customLUTHelp()));
  lutRow_->setToolTip(general_text(model_->customLUTHelp()));
  // Without a chosen file there is nothing to clear.
  clearLUT_->setEnabled(model_->hasCustomLUT());
  set(bake_, model_->bakeOnSave());
  set(opaque_, model_->opaquePanels());
  set(intro_, model_->showFeedbackIntro());
}

}  // namespace brenlow
