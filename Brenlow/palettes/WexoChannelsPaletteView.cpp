/*
 * Lays out the Channels palette as a scrolling channel list over a strip of four footer buttons,
 * and turns clicks, list callbacks and menu picks into calls on the shared WexoChannelsVM or on
 * the bound window's commands. The constructor builds the widgets and connections once. After that
 * rebuild() carries state the other way, from the view model's rows into the list and the footer's
 * enabled flags. The menu builders settle labels and enabled entries from the state at the time
 * they run, and the picks that need a document check for it again.
 */
#include "Brenlow/palettes/WexoChannelsPaletteView.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QMenu>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

#include "Brenlow/doc-manager/WexoWindowSession.h"
#include "Brenlow/doc-manager/WexoWindowRaster.h"
#include "Brenlow/doc-manager/WexoWindowRoads.h"
#include "Brenlow/doc-manager/WexoRasterCommandRoads.h"
#include "Brenlow/models/window-controller/WexoChannelCommands.h"
#include "Brenlow/models/window-controller/WexoDepthMapCommand.h"
#include "Brenlow/doc-manager/WexoChannelsVM.h"
#include "Brenlow/views/WexoDivuzChannelsListView.h"
#include "Brenlow/palettes/palette_strip.h"
#include "SkiaBridge/raster-facade/raster_session.h"
#include "SkiaBridge/raster-facade/selection_job.h"
#include "SkiaBridge/raster-facade/channels_and_masks.h"

namespace brenlow {

namespace {

// The channel commands of the window the palette follows; null without a
// raster document.
WexoChannelCommands* bound_channel_commands() {
  // The result is a raw pointer reached through a session that this function holds only until it
  // returns. The callers therefore use it on the spot, and the menu handlers ask for it anew at
  // each pick.
  std::shared_ptr<WexoWindowSession> doc = WexoChannelsVM::shared().boundDoc();
  if (!doc || !doc->raster().divuz_model() || !doc->raster().divuz_model()->hasDocument()) return nullptr;
  return &doc->roads().raster_command_roads().channelCommands();
}

// Adds the options entry to a row's context menu or to the palette's options menu, where the row
// is empty if no alpha channel is active. The entry is added even when it cannot be used, so the
// menu keeps its shape, but then it is greyed and has no handler.
void add_channel_options(QMenu& menu, const std::optional<WexoChannelsVM::Row>& row) {
  QAction* options = menu.addAction(row && row->isQuickMask ? "Quick Mask Options\u2026" : "Channel Options\u2026");
  options->setEnabled(row && row->isAlpha && bound_channel_commands() != nullptr);
  if (!options->isEnabled()) return;
  // Captured by value, because the row belongs to the caller and may be gone when the entry is
  // picked.
  const std::int64_t index = row->planeIndex;
  QObject::connect(options, &QAction::triggered, &menu, [index] {
    // The document may have been closed since the menu was filled; the pick then does nothing.
    if (WexoChannelCommands* commands = bound_channel_commands()) commands->showChannelOptions(index);
  });
}

}  // namespace

// The model callback ignores the session it is given: the host gets the one shared view model for
// any window.
WexoChannelsPaletteView::WexoChannelsPaletteView(WexoPaletteManager& manager, QWidget* parent)
    : WexoRasterPaletteHost(manager, [](WexoWindowSession*) { return sharedModel(WexoChannelsVM::shared()); },
                            parent) {
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  scroll_ = new QScrollArea(this);
  scroll_->setWidgetResizable(true);
  scroll_->setFrameShape(QFrame::NoFrame);
  // Made without a parent, since setWidget() below hands the list over to the scroll area, which
  // then owns it.
  list_ = new WexoDivuzChannelsListView();
  scroll_->setWidget(list_);
  column->addWidget(scroll_, 1);
  auto* footer = new QWidget(this);
  QHBoxLayout* row = paletteStrip(footer);
  row->setSpacing(10);
  WexoChannelsVM& vm = WexoChannelsVM::shared();
  load_ = footerButton(row, "edit-select", "⬚", "Load Channel as Selection", "wexo.channels.load");
  save_ = footerButton(row, "document-save", "▣", "Save Selection as Channel", "wexo.channels.save");
  new_ = footerButton(row, "list-add", "+", "New Channel", "wexo.channels.new");
  delete_ = footerButton(row, "user-trash", "✕", "Delete Channel", "wexo.channels.delete");
  row->addStretch(1);
  column->addWidget(footer);
  QObject::connect(load_, &QToolButton::clicked, this, [&vm] { vm.loadChannelAsSelection(); });
  QObject::connect(save_, &QToolButton::clicked, this, [&vm] { vm.saveSelectionAsChannel(); });
  QObject::connect(new_, &QToolButton::clicked, this, [&vm] { vm.newChannel(); });
  QObject::connect(delete_, &QToolButton::clicked, this, [&vm] { vm.deleteFooterTarget(); });

  WexoDivuzChannelsListDelegate delegate;
  delegate.selectRow = [&vm](std::int64_t r) { vm.selectRow(r); };
  delegate.setVisible = [&vm](bool visible, std::int64_t r) { vm.setVisible(visible, r); };
  delegate.contextMenuForRow = [this](std::int64_t r) { return contextMenuForRow(r); };
  list_->setDelegate(std::move(delegate));
  setMinimumSize(240, 180);
}

// Returns null when no row of the view model has this row number. Otherwise the palette owns the
// new menu and deletes it at the next call that finds a row, so a caller must not keep the pointer
// past that.
QMenu* WexoChannelsPaletteView::contextMenuForRow(std::int64_t r) {
  WexoChannelsVM& vm = WexoChannelsVM::shared();
  std::optional<WexoChannelsVM::Row> found;
  for (const WexoChannelsVM::Row& row : vm.rows()) {
    if (row.row == r) found = row;
  }
  if (!found) return nullptr;
  delete row_menu_;
  row_menu_ = new QMenu(this);
  // The handlers capture this copy, so they do not depend on the view model's row list once this
  // function has returned.
  const WexoChannelsVM::Row row = *found;
  QAction* duplicate = row_menu_->addAction("Duplicate Channel", this, [row] { WexoChannelsVM::shared().duplicateChannel(row); });
  QAction* remove = row_menu_->addAction("Delete Channel", this, [row] { WexoChannelsVM::shared().deleteChannel(row); });
  duplicate->setEnabled(row.isAlpha);
  remove->setEnabled(row.isAlpha);
  row_menu_->addSeparator();
  add_channel_options(*row_menu_, row);
  return row_menu_;
}

void WexoChannelsPaletteView::addOptionsMenuRows(QMenu& menu) {
  WexoChannelsVM& vm = WexoChannelsVM::shared();
  const std::optional<WexoChannelsVM::Row> alpha = vm.activeAlphaRow();
  QObject::connect(menu.addAction("New Channel"), &QAction::triggered, &menu,
                   [] { WexoChannelsVM::shared().newChannel(); });
  // The depth map entry acts on the window that was bound when the menu was filled. It holds that
  // session weakly, so an open menu does not keep the window's session alive.
  std::weak_ptr<WexoWindowSession> bound = vm.boundDoc();
  QAction* depth = menu.addAction("New Depth Map\u2026");
  depth->setEnabled(vm.boundDoc() && vm.boundDoc()->has_raster_document());
  QObject::connect(depth, &QAction::triggered, &menu, [bound] {
    // Alt is read from the keyboard at the moment of the pick, not from the last event handled.
    if (auto c = bound.lock(); c && c->has_raster_document())
      c->roads().raster_command_roads().depthMapCommand().x_ai_depth_map(QGuiApplication::queryKeyboardModifiers() &
                                                                         Qt::AltModifier);
  });
  QAction* duplicate = menu.addAction("Duplicate Channel");
  QAction* remove = menu.addAction("Delete Channel");
  duplicate->setEnabled(alpha.has_value());
  remove->setEnabled(alpha.has_value());
  // Without an active alpha row there is nothing to capture, so the two greyed entries stay
  // unconnected.
  if (alpha) {
    const WexoChannelsVM::Row row = *alpha;
    QObject::connect(duplicate, &QAction::triggered, &menu, [row] { WexoChannelsVM::shared().duplicateChannel(row); });
    QObject::connect(remove, &QAction::triggered, &menu, [row] { WexoChannelsVM::shared().deleteChannel(row); });
  }
  menu.addSeparator();
  add_channel_options(menu, alpha);
  menu.addSeparator();
  // Non-null commands imply a bound session with a loaded raster document, which is why testing
  // them is enough before doc is dereferenced below.
  WexoChannelCommands* commands = bound_channel_commands();
  std::shared_ptr<WexoWindowSession> doc = vm.boundDoc();
  QAction* split = menu.addAction("Split Channels");
  split->setEnabled(commands && doc->raster().divuz_model()->channelsAndMasks().splitChannelCount() >= 2);
  QObject::connect(split, &QAction::triggered, &menu, [] {
    if (WexoChannelCommands* c = bound_channel_commands()) c->splitChannels();
  });
  QAction* merge = menu.addAction("Merge Channels\u2026");
  merge->setEnabled(commands && commands->mergeCandidates().size() >= 2);
  QObject::connect(merge, &QAction::triggered, &menu, [] {
    if (WexoChannelCommands* c = bound_channel_commands()) c->showMergeChannels();
  });
}

void WexoChannelsPaletteView::rebuild() {
  WexoChannelsVM& vm = WexoChannelsVM::shared();
  std::shared_ptr<WexoWindowSession> doc = vm.boundDoc();
  skiabridge::RasterSession* m = doc && doc->raster().divuz_model() && doc->raster().divuz_model()->hasDocument()
                                     ? doc->raster().divuz_model().get()
                                     : nullptr;
  // Kept across rebuilds of the same document. A new source is made only when there is none yet or
  // when the present one serves another raster model.
  if (m && (!thumbs_ || !thumbs_->serves(doc->raster().divuz_model()))) {
    thumbs_ = std::make_shared<WexoDivuzThumbnailSource>(doc->raster().divuz_model());
    list_->setModel(thumbs_);
  }
  std::vector<WexoDivuzChannelsRowData> data;
  for (const WexoChannelsVM::Row& row : vm.rows()) {
    WexoDivuzChannelsRowData d;
    d.row = row.row;
    d.name = row.name;
    d.isComposite = row.isComposite;
    d.isAlpha = row.isAlpha;
    d.planeIndex = row.planeIndex;
    d.visible = row.visible;
    d.isActive = row.isActive;
    d.isQuickMask = row.isQuickMask;
    // Every pixel edit changes the composite and its channels.
    d.contentEpoch = m ? m->pixelContentEpoch() : 0;
    data.push_back(std::move(d));
  }
  list_->setRowData(std::move(data));
  // The scroll area sizes its widget from the minimum: the rows' height.
  list_->setMinimumHeight(static_cast<int>(list_->contentHeight()));
  load_->setEnabled(vm.hasAlphaRow());
  // With no document m is null and Save is greyed, whatever the rows say.
  save_->setEnabled(m && m->selection().hasSelection());
  delete_->setEnabled(vm.hasAlphaRow());
}

}  // namespace brenlow
