/*
 * Shows the bound raster document's channels in the Channels palette and carries the palette's
 * commands out on its model. The rows are a copy: commands change the model and then call
 * refreshNow, so the list is read back and not patched here. Without a model, refresh empties the
 * palette and the commands do nothing. When the model refuses a command, its error text goes to
 * the error window and the rows are still read again.
 */
#include "Brenlow/doc-manager/WexoChannelsVM.h"

#include <string>

#include "Brenlow/dialogs/WexoErrorWindow.h"
#include "SkiaBridge/raster-facade/raster_session.h"
#include "SkiaBridge/raster-facade/selection_job.h"
#include "SkiaBridge/raster-facade/channels_and_masks.h"

namespace brenlow {

namespace {

// Decides whether refresh publishes the rows again, so a field left out here would keep its old
// value on screen.
bool same_channel_row(const skiabridge::WexoDivuzChannelInfo& a, const skiabridge::WexoDivuzChannelInfo& b) {
  return a.row == b.row && a.name == b.name && a.isComposite == b.isComposite && a.isAlpha == b.isAlpha &&
         a.planeIndex == b.planeIndex && a.visible == b.visible && a.isActive == b.isActive &&
         a.overlayRGBA == b.overlayRGBA && a.overlayOpacity == b.overlayOpacity && a.isQuickMask == b.isQuickMask;
}

// Position counts: the same channels in another order are a change.
bool same_channel_rows(const std::vector<skiabridge::WexoDivuzChannelInfo>& a,
                       const std::vector<skiabridge::WexoDivuzChannelInfo>& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (!same_channel_row(a[i], b[i])) return false;
  }
  return true;
}

}  // namespace

WexoChannelsVM& WexoChannelsVM::shared() {
  // Allocated once and not deleted, so no destructor runs for it when the process exits.
  static WexoChannelsVM* vm = new WexoChannelsVM();
  return *vm;
}

void WexoChannelsVM::refresh() {
  skiabridge::RasterSession* m = model();
  if (!m) {
    if (isDivuz()) isDivuz.set(false);
    if (!rows().empty()) rows.set({});
    contentTick.set(contentTick() + 1);
    return;
  }
  if (!isDivuz()) isDivuz.set(true);
  std::vector<Row> next = m->channelsAndMasks().channels();
  // Equal rows are not published again, which spares observers a rebuild. The tick below rises
  // either way, so a change that no row field shows can still be noticed.
  if (!same_channel_rows(next, rows())) rows.set(std::move(next));
  contentTick.set(contentTick() + 1);
}

std::optional<WexoChannelsVM::Row> WexoChannelsVM::activeAlphaRow() const {
  for (const Row& row : rows()) {
    if (row.isAlpha && row.isActive) return row;
  }
  return std::nullopt;
}

bool WexoChannelsVM::hasAlphaRow() const {
  for (const Row& row : rows()) {
    if (row.isAlpha) return true;
  }
  return false;
}

void WexoChannelsVM::selectRow(std::int64_t row) {
  skiabridge::RasterSession* m = model();
  if (!m) return;
  for (const Row& r : rows()) {
    // The model takes -1 for the composite, so a caller may pass the composite's own row number:
    // if that is row 0, 0 becomes -1 here.
    if (r.row == row && r.isComposite) row = -1;
  }
  m->channelsAndMasks().setActiveChannel(row);
  refreshNow();
}

void WexoChannelsVM::setVisible(bool visible, std::int64_t row) {
  skiabridge::RasterSession* m = model();
  if (!m) return;
  m->channelsAndMasks().setChannelVisible(row, visible);
  refreshNow();
}

void WexoChannelsVM::newChannel() {
  skiabridge::RasterSession* m = model();
  if (!m) return;
  std::string error;
  if (!m->channelsAndMasks().newAlphaChannel("", &error)) {
    WexoErrorWindow::report(palette_failure_text("New Channel", error, "the channel could not be made"));
  }
  refreshNow();
}

void WexoChannelsVM::duplicateChannel(const Row& row) {
  skiabridge::RasterSession* m = model();
  // planeIndex is handed over as an alpha channel's index, so other rows are turned away before it
  // is used.
  if (!m || !row.isAlpha) return;
  std::string error;
  if (!m->channelsAndMasks().duplicateAlphaChannel(row.planeIndex, &error)) {
    WexoErrorWindow::report(palette_failure_text("Duplicate Channel", error, "the channel could not be copied"));
  }
  refreshNow();
}

void WexoChannelsVM::deleteChannel(const Row& row) {
  skiabridge::RasterSession* m = model();
  if (!m || !row.isAlpha) return;
  std::string error;
  if (!m->channelsAndMasks().deleteAlphaChannel(row.planeIndex, &error)) {
    WexoErrorWindow::report(palette_failure_text("Delete Channel", error, "the channel could not be deleted"));
  }
  refreshNow();
}

void WexoChannelsVM::deleteFooterTarget() {
  if (std::optional<Row> active = activeAlphaRow()) {
    deleteChannel(*active);
    return;
  }
  const std::vector<Row>& list = rows();
  for (auto it = list.rbegin(); it != list.rend(); ++it) {
    if (it->isAlpha) {
      // Copied because deleteChannel refreshes the rows, and replacing them would leave a
      // reference into the old list dangling.
      const Row target = *it;
      deleteChannel(target);
      return;
    }
  }
}

void WexoChannelsVM::saveSelectionAsChannel() {
  skiabridge::RasterSession* m = model();
  if (!m) return;
  std::string error;
  if (!m->selection().selectionToAlphaChannel("", &error)) {
    WexoErrorWindow::report(palette_failure_text("Save Selection", error, "the selection could not be saved"));
  }
  refreshNow();
}

void WexoChannelsVM::loadChannelAsSelection() {
  skiabridge::RasterSession* m = model();
  if (!m) return;
  std::int64_t index = m->channelsAndMasks().activeAlphaChannelIndex();
  // A negative index means that no alpha channel is active. The first alpha row is then loaded,
  // whereas deleteFooterTarget falls back to the last one.
  if (index < 0) {
    for (const Row& row : rows()) {
      if (row.isAlpha) {
        index = row.planeIndex;
        break;
      }
    }
  }
  if (index < 0) return;
  std::string error;
  if (!m->selection().alphaChannelToSelection(index, 0, &error)) {
    WexoErrorWindow::report(palette_failure_text("Load Selection", error, "the channel could not be loaded"));
  }
  refreshNow();
}

}  // namespace brenlow
