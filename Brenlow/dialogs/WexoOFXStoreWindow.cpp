/*
 * Draws the plug-in store from two shared objects, the catalogue store and the store model, and
 * keeps no copy of their data. rebuild() drops every row and builds the list anew, so no row is
 * updated in place. A button calls into a model, the model's observer call leads to
 * schedule_rebuild(), and the next turn of the event loop redraws. Each rebuild ends by matching
 * the licence sheet to the model's prompt. The window comes from shared(), is hidden rather than
 * closed, and is never deleted.
 */
#include "Brenlow/dialogs/WexoOFXStoreWindow.h"

#include <QCloseEvent>
#include <QDir>
#include <QFile>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

#include "Brenlow/dialogs/WexoFloatingDialog.h"
#include "Brenlow/dialogs/WexoOFXLicenceSheet.h"
#include "Brenlow/models/ofx/WexoOFXCatalogStore.h"
#include "Brenlow/models/ofx/WexoOFXMenuPlugins.h"
#include "Brenlow/models/ofx/WexoOFXStoreModel.h"
#include "Brenlow/windowing/desktop_handlers.h"
#include "packages/utilities/logging/QiroLogger.h"

namespace fs = std::filesystem;

namespace brenlow {

namespace {

// The font is 85% of the label's own size, so 10 pt becomes 8.5 pt. The label has no parent until
// a layout takes it.
QLabel* caption(const QString& text, bool secondary = true) {
  auto* label = new QLabel(text);
  QFont f = label->font();
  f.setPointSizeF(f.pointSizeF() * 0.85);
  label->setFont(f);
  if (secondary) label->setStyleSheet("color: palette(placeholder-text);");
  return label;
}

QFrame* divider() {
  auto* line = new QFrame;
  line->setFrameShape(QFrame::HLine);
  line->setFrameShadow(QFrame::Plain);
  line->setStyleSheet("color: palette(mid);");
  return line;
}

// Asks caption() for no secondary colour because the style sheet set here would replace it anyway.
// The Maximum policy stops the badge from growing wider than its text when the row has room to
// spare.
QLabel* capsule(const QString& text, const char* fill) {
  QLabel* badge = caption(text, false);
  badge->setStyleSheet(QString("QLabel { background: %1; border-radius: 7px; padding: 1px 6px; }").arg(fill));
  badge->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
  return badge;
}

// Shortens only a whole path component: with home "/home/u", "/home/u/ofx" becomes "~/ofx", while
// "/home/user2" stays as it is because the test includes the slash. For display only; the result
// is not a path to open.
QString home_shortened(const fs::path& folder) {
  QString text = QString::fromStdString(folder.string());
  const QString home = QDir::homePath();
  if (!home.isEmpty() && (text == home || text.startsWith(home + "/"))) text = "~" + text.mid(home.size());
  return text;
}

// Removes every ".ofx.bundle" (11 characters), wherever it stands: "Blur.ofx.bundle" gives "Blur".
// Each pass shortens the name, so the loop ends. Use the untrimmed name for paths and for lookups
// in storeNames().
std::string without_bundle_suffix(std::string name) {
  for (std::size_t at; (at = name.find(".ofx.bundle")) != std::string::npos;) name.erase(at, 11);
  return name;
}

}  // namespace

// The static initialiser runs once, on the first call. The window is held by a pointer that is
// never deleted, so no widget destructor runs at exit after the application object is gone.
WexoOFXStoreWindow& WexoOFXStoreWindow::shared() {
  static WexoOFXStoreWindow* window = [] {
    // Gives the store model its way to the trash before the window exists, so no Uninstall button
    // can be pressed without it. The error text is written only on failure, and only if the caller
    // passed a string.
    WexoOFXStoreModel::set_move_to_trash([](const fs::path& path, std::string* error) {
      QFile file(QString::fromStdString(path.string()));
      if (file.moveToTrash()) return true;
      if (error) *error = file.errorString().toStdString();
      return false;
    });
    return new WexoOFXStoreWindow();
  }();
  return *window;
}

// Builds the lasting frame: header, scrolling list and footer. Later rebuilds change the header
// labels' text, the enabled state of the refresh button and the contents of list_, nothing else in
// the frame.
WexoOFXStoreWindow::WexoOFXStoreWindow() : QWidget(nullptr, Qt::Window) {
  setObjectName("WexoOFXStoreWindow");
  setWindowTitle("Get Plug-ins");
  setMinimumSize(560, 420);
  resize(660, 520);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);

  auto* header = new QVBoxLayout;
  header->setContentsMargins(20, 16, 20, 12);
  header->setSpacing(4);
  auto* lead = new QLabel("Open-source OpenFX plug-ins, installed into your plug-ins folder. Every download is checksum-verified.");
  lead->setWordWrap(true);
  lead->setStyleSheet("color: palette(placeholder-text);");
  header->addWidget(lead);
  auto* origin_row = new QHBoxLayout;
  origin_row->setSpacing(6);
  origin_ = caption("Bundled catalogue");
  origin_->setTextInteractionFlags(Qt::TextSelectableByMouse);
  spinner_ = caption("Refreshing…");
  origin_row->addWidget(origin_);
  origin_row->addWidget(spinner_);
  origin_row->addStretch(1);
  header->addLayout(origin_row);
  remote_note_ = caption({});
  remote_note_->setWordWrap(true);
  header->addWidget(remote_note_);
  column->addLayout(header);
  column->addWidget(divider());

  auto* scroll = new QScrollArea;
  // Lets the holder follow the viewport's width, so the wrapping summaries in the rows break to
  // fit the window.
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  list_holder_ = new QWidget;
  list_ = new QVBoxLayout(list_holder_);
  list_->setContentsMargins(0, 0, 0, 0);
  list_->setSpacing(0);
  scroll->setWidget(list_holder_);
  column->addWidget(scroll, 1);
  column->addWidget(divider());

  auto* footer = new QHBoxLayout;
  footer->setContentsMargins(20, 14, 20, 14);
  footer->setSpacing(10);
  auto* open_folder = new QPushButton("Open Plug-ins Folder");
  auto* rescan = new QPushButton("Rescan");
  refresh_ = new QPushButton("Refresh Catalogue");
  auto* done = new QPushButton("Done");
  done->setDefault(true);
  footer->addWidget(open_folder);
  footer->addWidget(rescan);
  footer->addWidget(refresh_);
  footer->addStretch(1);
  footer->addWidget(done);
  column->addLayout(footer);

  connect(open_folder, &QPushButton::clicked, this, [] {
    fs::path folder;
    std::string error;
    // The folder is asked for at each click, so a change in the install environment is picked up.
    // On failure the reason goes to the log and nothing opens.
    if (!WexoOFXInstaller::pluginFolderURL(WexoOFXStoreModel::shared().installEnvironment(), &folder, &error)) {
      utilities::QiroLogger::shared().log("OFX store: " + error, utilities::qirolog_level::Err);
      return;
    }
    open_with_desktop_handler(folder);
  });
  // Two places hold what is installed: the store model for this window, and the menu's plug-in
  // list. Both are told to look again, or they could disagree.
  connect(rescan, &QPushButton::clicked, this, [] {
    WexoOFXStoreModel::shared().refreshInstalledState();
    WexoOFXMenuPlugins::shared().startScan(true);
  });
  connect(refresh_, &QPushButton::clicked, this, [] { WexoOFXCatalogStore::shared().refresh(); });
  connect(done, &QPushButton::clicked, this, &QWidget::close);

  // Registered after the widgets are made, since a rebuild touches all of them. The observers hold
  // a bare this, which stays valid because shared() never deletes the window.
  WexoOFXStoreModel::shared().add_observer([this] { schedule_rebuild(); });
  WexoOFXCatalogStore::shared().add_observer([this] { schedule_rebuild(); });
  // Comes after resize(), so that the default 660 × 520 does not overwrite a restored frame.
  WexoFloatingDialog::restoreFrame(this, "WexoOFXStoreWindow");
  rebuild();
}

// The loaded flag belongs to the catalogue, not the window, and is set before loading so that a
// call made meanwhile does not load again. The shipped catalogue is read first, so there is
// something to list while the refresh runs. The installed state is re-read on every call, as
// bundles can come and go outside the store.
void WexoOFXStoreWindow::load_catalogue_once() {
  WexoOFXCatalogStore& catalogue = WexoOFXCatalogStore::shared();
  if (!catalogue.loadedOnce) {
    catalogue.loadedOnce = true;
    catalogue.loadShipped();
    catalogue.refresh();
  }
  WexoOFXStoreModel::shared().refreshInstalledState();
}

// Loads before drawing, so the first picture already has the data. showNormal() is needed because
// show() alone leaves a minimised window minimised.
void WexoOFXStoreWindow::show_store() {
  load_catalogue_once();
  if (isMinimized()) showNormal();
  rebuild();
  show();
  raise();
  activateWindow();
}

// Covers a window shown by some way other than show_store(). After show_store() the catalogue part
// does nothing and only the installed state is read again.
void WexoOFXStoreWindow::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  load_catalogue_once();
}

// Refuses the close and hides instead, so the one window kept by shared() is there for the next
// show_store().
void WexoOFXStoreWindow::closeEvent(QCloseEvent* event) {
  event->ignore();
  hide();
}

void WexoOFXStoreWindow::schedule_rebuild() {
  // Observers are told before a change: draw on the next turn, once.
  if (rebuild_pending_) return;
  // Several notices in one turn give one redraw. The flag is cleared by rebuild() itself; a direct
  // call in between also clears it, and the waiting timer then simply draws once more.
  rebuild_pending_ = true;
  QTimer::singleShot(0, this, [this] { rebuild(); });
}

// Looks the button up by the object name that make_row() gives a row's main command. Returns null
// for an unknown id and for a plug-in installed by hand, whose row has no command.
QPushButton* WexoOFXStoreWindow::command_button(const std::string& id) const {
  return list_holder_->findChild<QPushButton*>(QString::fromStdString("command:" + id));
}

// Clears the flag first, so a change reported during the drawing queues another rebuild instead of
// being lost.
void WexoOFXStoreWindow::rebuild() {
  rebuild_pending_ = false;
  const WexoOFXCatalogStore& catalogue = WexoOFXCatalogStore::shared();
  origin_->setText(catalogue.origin().bundled() ? QString("Bundled catalogue")
                                                : QString::fromStdString(catalogue.origin().remote));
  spinner_->setVisible(catalogue.refreshing());
  // A refresh needs a remote address and must not overlap one already running.
  refresh_->setEnabled(!catalogue.refreshing() && catalogue.remoteURL().has_value());
  remote_note_->setText(QString::fromStdString(catalogue.remoteNote().value_or("")));
  remote_note_->setVisible(catalogue.remoteNote().has_value());

  // takeAt() hands the layout item to the caller, so each is deleted here. Stretches have no
  // widget and need nothing more.
  while (QLayoutItem* item = list_->takeAt(0)) {
    if (QWidget* w = item->widget()) {
      // Out of the tree at once; deleted later, since a row's own button
      // may be what led here.
      w->hide();
      w->setParent(nullptr);
      w->deleteLater();
    }
    delete item;
  }
  // Three cases: nothing read and no entries shows only the message; a catalogue read but empty
  // says so and still lists the installed bundles; entries at hand are drawn even if
  // catalogueRead() is false.
  if (catalogue.entries().empty() && !catalogue.catalogueRead()) {
    list_->addStretch(1);
    auto* first = new QLabel("The plug-in catalogue could not be read.");
    QFont f = first->font();
    f.setWeight(QFont::Medium);
    first->setFont(f);
    first->setAlignment(Qt::AlignCenter);
    list_->addWidget(first);
    QLabel* second = caption("Korvi ships a copy of it; if this message stays, report it with Help ▸ Send Feedback.");
    second->setAlignment(Qt::AlignCenter);
    list_->addWidget(second);
    list_->addStretch(1);
  } else {
    if (catalogue.entries().empty()) {
      QLabel* none = caption("The catalogue lists no plug-ins.");
      none->setContentsMargins(20, 12, 20, 12);
      list_->addWidget(none);
    }
    for (const WexoOFXCatalogEntry& entry : catalogue.entries()) {
      list_->addWidget(make_row(entry));
      QFrame* line = divider();
      line->setContentsMargins(20, 0, 0, 0);
      list_->addWidget(line);
    }
    list_->addWidget(make_installed_section());
    list_->addStretch(1);
  }
  // The licence prompt has no signal of its own here: it is looked at after every redraw, which a
  // change in the store model brings about.
  sync_licence_sheet();
}

// Takes the entry's state once and builds the whole row from it. Progress too is shown by building
// a new row at the next rebuild, not by moving this bar.
QWidget* WexoOFXStoreWindow::make_row(const WexoOFXCatalogEntry& entry) {
  WexoOFXStoreModel& model = WexoOFXStoreModel::shared();
  const WexoOFXStoreState state = model.state(entry);
  const bool busy = model.busy().count(entry.id) > 0;
  auto* row = new QWidget;
  auto* line = new QHBoxLayout(row);
  line->setContentsMargins(20, 12, 20, 12);
  line->setSpacing(12);
  auto* left = new QVBoxLayout;
  left->setSpacing(1);
  auto* name_line = new QHBoxLayout;
  name_line->setSpacing(8);
  auto* name = new QLabel(QString::fromStdString(entry.name));
  QFont bold = name->font();
  bold.setWeight(QFont::DemiBold);
  name->setFont(bold);
  name->setToolTip(QString::fromStdString(entry.licence));
  name_line->addWidget(name);
  name_line->addWidget(caption(QString::fromStdString(entry.version)));
  const QString installed_text = QString("Installed %1").arg(QString::fromStdString(state.version));
  if (state.kind == WexoOFXStoreState::Kind::installed)
    name_line->addWidget(capsule(installed_text, state.outdated ? "rgba(255,149,0,0.2)" : "rgba(10,132,255,0.18)"));
  if (state.kind == WexoOFXStoreState::Kind::installedByHand) name_line->addWidget(caption("Installed outside Korvi"));
  if (std::optional<std::string> link = entry.link()) {
    auto* website = new QPushButton("Website");
    website->setFlat(true);
    website->setCursor(Qt::PointingHandCursor);
    website->setToolTip(QString::fromStdString(*link));
    // The button is the connection's context and the address is copied, so the handler goes away
    // with the row and never reads the entry.
    connect(website, &QPushButton::clicked, website, [address = *link] { open_web_address(address); });
    name_line->addWidget(website);
  }
  name_line->addStretch(1);
  left->addLayout(name_line);
  QLabel* summary = caption(QString::fromStdString(entry.summary));
  summary->setWordWrap(true);
  summary->setToolTip(QString::fromStdString(entry.notes.value_or(entry.summary)));
  left->addWidget(summary);
  auto note = model.note().find(entry.id);
  auto failure = model.failure().find(entry.id);
  // One status line at most, in this order: progress with its note while busy, then a failure,
  // then a note left from earlier. A failure therefore hides an older note, and a new attempt
  // hides the failure.
  if (busy) {
    auto* progress_line = new QHBoxLayout;
    progress_line->setSpacing(8);
    auto* bar = new QProgressBar;
    bar->setFixedWidth(160);
    bar->setRange(0, 1000);
    auto fraction = model.progress().find(entry.id);
    // The bar counts in thousandths: a fraction of 0.25 gives 250. An entry that is busy but has
    // no progress yet starts at 0.
    bar->setValue(static_cast<int>(1000 * (fraction == model.progress().end() ? 0.0 : fraction->second)));
    bar->setTextVisible(false);
    progress_line->addWidget(bar);
    progress_line->addWidget(caption(QString::fromStdString(note == model.note().end() ? "" : note->second)));
    progress_line->addStretch(1);
    left->addLayout(progress_line);
  } else if (failure != model.failure().end()) {
    QLabel* warning = caption(QString::fromStdString("⚠ " + failure->second), false);
    warning->setStyleSheet("color: #d97706;");
    warning->setWordWrap(true);
    warning->setTextInteractionFlags(Qt::TextSelectableByMouse);
    left->addWidget(warning);
  } else if (note != model.note().end()) {
    left->addWidget(caption(QString::fromStdString(note->second)));
  }
  line->addLayout(left, 1);

  auto* right = new QVBoxLayout;
  right->setSpacing(6);
  right->setAlignment(Qt::AlignTop | Qt::AlignRight);
  // Captures by reference, which holds because it is only called before make_row() returns; the
  // click handler keeps just the command moved into it. A busy entry has all its buttons disabled.
  // Pass main for one button per row, as command_button() finds it by that name.
  auto add_button = [&](const char* title, std::function<void()> command, bool main) {
    auto* button = new QPushButton(title);
    if (main) button->setObjectName(QString::fromStdString("command:" + entry.id));
    button->setEnabled(!busy);
    button->setMinimumWidth(90);
    connect(button, &QPushButton::clicked, button, std::move(command));
    right->addWidget(button, 0, Qt::AlignRight);
  };
  // The handlers run long after this call, when a refresh may have replaced the catalogue's
  // entries, so each keeps its own copy.
  const WexoOFXCatalogEntry copy = entry;
  switch (state.kind) {
    case WexoOFXStoreState::Kind::installed:
      // An outdated plug-in offers both commands with Update as the main one; an up-to-date one
      // offers Uninstall alone, which is then the main one.
      if (state.outdated) add_button("Update", [copy] { WexoOFXStoreModel::shared().install(copy, false); }, true);
      add_button("Uninstall", [copy] { WexoOFXStoreModel::shared().remove(copy); }, !state.outdated);
      break;
    // Nothing can be updated or removed from here for a plug-in the store did not install, so the
    // row gets text in place of a button.
    case WexoOFXStoreState::Kind::installedByHand:
      right->addWidget(caption("Installed by hand"), 0, Qt::AlignRight);
      break;
    case WexoOFXStoreState::Kind::notInstalled:
      add_button("Install", [copy] { WexoOFXStoreModel::shared().install(copy, false); }, true);
      break;
  }
  line->addLayout(right);
  return row;
}

// Lists every bundle the model reports, whether or not the catalogue knows it, and puts a badge on
// those whose name is among the store's own.
QWidget* WexoOFXStoreWindow::make_installed_section() {
  WexoOFXStoreModel& model = WexoOFXStoreModel::shared();
  auto* section = new QWidget;
  auto* column = new QVBoxLayout(section);
  column->setContentsMargins(0, 0, 0, 8);
  column->setSpacing(2);
  auto* heading = new QLabel("Installed on this computer");
  QFont bold = heading->font();
  bold.setWeight(QFont::DemiBold);
  heading->setFont(bold);
  heading->setContentsMargins(20, 10, 20, 0);
  column->addWidget(heading);
  const auto items = model.installedBundleItems();
  const std::set<std::string> ours = model.storeNames();
  if (items.empty()) {
    QLabel* none = caption("No .ofx.bundle in the plug-in folders.");
    none->setContentsMargins(20, 0, 20, 8);
    column->addWidget(none);
  }
  for (const auto& [name, folder] : items) {
    auto* row = new QHBoxLayout;
    row->setContentsMargins(20, 2, 20, 2);
    row->setSpacing(8);
    row->addWidget(new QLabel(QString::fromStdString(without_bundle_suffix(name))));
    // Compares the full bundle name with its suffix, not the shortened one shown in the label.
    if (ours.count(name)) row->addWidget(capsule("Korvi", "rgba(10,132,255,0.18)"));
    row->addStretch(1);
    row->addWidget(caption(home_shortened(folder)));
    auto* show_button = new QPushButton("Show");
    show_button->setFlat(true);
    const fs::path bundle = folder / name;
    connect(show_button, &QPushButton::clicked, show_button, [bundle] { show_in_file_manager(bundle); });
    row->addWidget(show_button);
    column->addLayout(row);
  }
  return section;
}

// Brings the sheet in line with the prompt: no prompt closes it, another entry replaces it, and
// the same entry leaves the open sheet alone, so redraws while the user reads do not disturb it.
void WexoOFXStoreWindow::sync_licence_sheet() {
  const std::optional<WexoOFXCatalogEntry>& prompt = WexoOFXStoreModel::shared().licencePrompt();
  if (sheet_ && (!prompt || sheet_->entry() != *prompt)) {
    WexoOFXLicenceSheet* old = sheet_;
    sheet_ = nullptr;
    // Disconnected before hiding, so this sheet's finished signal can no longer reach the handler
    // below and decline a prompt that is not its own. Deleted later, since one of its own events
    // may be what led here.
    old->disconnect(this);
    old->hide();
    old->deleteLater();
  }
  if (!prompt || sheet_) return;
  sheet_ = new WexoOFXLicenceSheet(*prompt, this);
  sheet_->setAttribute(Qt::WA_DeleteOnClose);
  // A copy, because the prompt belongs to the model and may have changed by the time the user
  // answers.
  const WexoOFXCatalogEntry entry = *prompt;
  connect(sheet_, &QDialog::finished, this, [this, entry](int result) {
    // Cleared before the model is told: the sheet deletes itself on closing, and a redraw that
    // follows the answer must not find the old pointer. Any result but Accepted, Escape included,
    // counts as declining.
    sheet_ = nullptr;
    if (result == QDialog::Accepted) {
      WexoOFXStoreModel::shared().agreeToLicence(entry);
    } else {
      WexoOFXStoreModel::shared().declineLicence();
    }
  });
  // open() returns at once and blocks only this window; the answer comes through finished.
  sheet_->open();
}

}  // namespace brenlow
