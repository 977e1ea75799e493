/*
 * Carries out the channel commands of one raster window: making and deleting alpha channels,
 * trapping, splitting and merging, calculations, applying an image and channel options. The
 * commands with a dialog take a snapshot of the matching open documents or of the channel's
 * settings, hand it to the dialog, and let the OK callback pass the values to a second method that
 * does the work. Document ids in a request are indexes into that snapshot, so the same list has to
 * travel with the request. Split, merge and calculate put their result in a new untitled document,
 * which is filled and then marked edited, while trap and channel options run as a
 * WexoRasterCommand on the window's own document. Hooks are optional and are tested before each
 * call.
 */
#include "Brenlow/models/window-controller/WexoChannelCommands.h"

#include <algorithm>
#include <cstdio>

#include "Brenlow/models/dialogs/mode_dialog_text.h"
#include "Brenlow/models/menus/menu_localisation.h"
#include "Brenlow/models/window-controller/failure_reporting.h"
#include "SkiaBridge/raster-facade/raster_session.h"
#include "SkiaBridge/raster-facade/tonal_previews.h"
#include "SkiaBridge/raster-facade/layer_commands.h"
#include "SkiaBridge/raster-facade/file_road.h"
#include "SkiaBridge/raster-facade/channels_and_masks.h"
#include "SkiaBridge/raster-facade/layer_transforms_job.h"
#include "packages/utilities/logging/QiroLogger.h"
#include "packages/utilities/logging/WexoDebugLog.h"

namespace brenlow {

namespace {

// Cuts at the last dot only, so "Photo.final.psd" gives "Photo.final". A name without a dot, or
// whose only dot is the first character, comes back whole, so the result is empty only for an
// empty name.
std::string without_extension(const std::string& name) {
  const std::size_t dot = name.rfind('.');
  return dot == std::string::npos || dot == 0 ? name : name.substr(0, dot);
}

// The new document a channel command describes in advance.
WexoNewDocModel channel_document(WexoNewDocModel settings, const std::string& name, std::int64_t rows,
                                 std::int64_t cols, double dpi, int mode) {
  // The settings arrive by value, and fields not assigned below keep what the newDocumentSettings
  // hook put in them.
  settings.name = name;
  settings.pageWidth = 612;
  settings.pageHeight = 792;
  settings.isDivuz = true;
  // Columns become the width and rows the height; the parameters come in the opposite order, rows
  // first.
  settings.pixelWidth = cols;
  settings.pixelHeight = rows;
  settings.resolution = dpi;
  settings.divuzMode = mode;
  settings.contents = 0;
  return settings;
}

// Expects red in the top byte, then green and blue; the lowest byte is dropped. 0xFF8000FF passes
// 1.0, 128/255 and 0 on. applyChannelOptions packs its colour in the same order.
std::string hex_of_rgba(std::uint32_t rgba) {
  return hexString((rgba >> 24) / 255.0, ((rgba >> 16) & 0xFF) / 255.0, ((rgba >> 8) & 0xFF) / 255.0);
}

}  // namespace

// The object has to be owned by a shared_ptr: the dialogs' callbacks and the posted close take
// weak_from_this(), which would be empty without such an owner and turn every OK into a no-op.
std::shared_ptr<WexoChannelCommands> WexoChannelCommands::create(Hooks hooks) {
  return std::shared_ptr<WexoChannelCommands>(new WexoChannelCommands(std::move(hooks)));
}

// A session without a document counts as no session, so callers test one pointer for both cases.
// The returned shared_ptr keeps the session alive while the command runs.
std::shared_ptr<skiabridge::RasterSession> WexoChannelCommands::model() const {
  std::shared_ptr<skiabridge::RasterSession> m = hooks_.frame.model ? hooks_.frame.model() : nullptr;
  return m && m->hasDocument() ? m : nullptr;
}

void WexoChannelCommands::report(const std::string& text) const {
  if (hooks_.frame.reportError) hooks_.frame.reportError(text);
}

// ---- New and Delete Channel (not recorded) ----

bool WexoChannelCommands::newChannel() {
  std::shared_ptr<skiabridge::RasterSession> m = model();
  if (!m) return false;
  std::string error;
  if (!m->channelsAndMasks().newAlphaChannel("", &error)) {
    report("New Channel: " + (error.empty() ? std::string("the channel could not be created") : error));
    return false;
  }
  // The count is read after the channel was made and plane indexes start at 0, so the new channel
  // is the alpha row with index count - 1: with three alpha channels now present, plane 2. The
  // search runs from the end of the list, where it is likely to match sooner.
  const std::int64_t count = m->alphaChannelCount();
  const std::vector<skiabridge::WexoDivuzChannelInfo> rows = m->channelsAndMasks().channels();
  const auto made = std::find_if(rows.rbegin(), rows.rend(),
                                 [count](const auto& c) { return c.isAlpha && c.planeIndex + 1 == count; });
  // setActiveChannel takes the row in the channel list, not the plane index used for the search.
  // If no row matches, the new channel stays and the active channel is left alone; the command
  // still succeeds.
  if (made != rows.rend()) m->channelsAndMasks().setActiveChannel(made->row);
  if (hooks_.undoTitlesChanged) hooks_.undoTitlesChanged();
  if (hooks_.refreshChannels) hooks_.refreshChannels();
  return true;
}

bool WexoChannelCommands::deleteChannel() {
  std::shared_ptr<skiabridge::RasterSession> m = model();
  if (!m) return false;
  // A negative index means that the active channel is not an alpha channel. That is only logged as
  // a warning, whereas a failed deletion is also reported to the user.
  const std::int64_t index = m->channelsAndMasks().activeAlphaChannelIndex();
  if (index < 0) {
    utilities::QiroLogger::shared().log("Delete Channel: only an alpha channel can be deleted",
                                        utilities::qirolog_level::Warn);
    return false;
  }
  std::string error;
  if (!m->channelsAndMasks().deleteAlphaChannel(index, &error)) {
    report("Delete Channel: " + (error.empty() ? std::string("the channel could not be deleted") : error));
    return false;
  }
  if (hooks_.undoTitlesChanged) hooks_.undoTitlesChanged();
  // The list is refreshed only after a successful deletion, since rows and plane indexes read
  // before it may no longer fit.
  if (hooks_.refreshChannels) hooks_.refreshChannels();
  return true;
}

// ---- Trap ----

void WexoChannelCommands::showTrap() {
  // Only opens the dialog; the work is done by trap() when OK is pressed. Without a presenter
  // nothing is built.
  std::shared_ptr<skiabridge::RasterSession> m = model();
  if (!m || !hooks_.presentTrap) return;
  if (m->mode() != 4) {
    utilities::QiroLogger::shared().log("Trap: only a CMYK document can be trapped", utilities::qirolog_level::Warn);
    return;
  }
  // The dialog must not keep this object alive, so both callbacks hold it weakly and do nothing
  // once the window's commands are gone.
  std::weak_ptr<WexoChannelCommands> weak = weak_from_this();
  auto dialog = std::make_shared<WexoTrapDialog>(
      [weak](const WexoTrapValues& values) {
        auto self = weak.lock();
        if (!self) return;
        // The dialog closes before the operation starts, so an error is reported with the dialog
        // already out of the way.
        if (self->hooks_.closeDialog) self->hooks_.closeDialog();
        self->trap(values.width);
      },
      [weak] {
        auto self = weak.lock();
        if (self && self->hooks_.closeDialog) self->hooks_.closeDialog();
      });
  hooks_.presentTrap(std::move(dialog));
}

// Can be called without the dialog. The width is copied into both closures, and the mode test of
// showTrap is not repeated here.
bool WexoChannelCommands::trap(std::int64_t width) {
  WexoRasterCommand::Command command;
  command.name = "Trap";
  command.area = "image";
  command.operation = [width](skiabridge::RasterSession& m, std::string* error) {
    return m.transforms().trapWithWidth(width, error);
  };
  command.describe = [width](skiabridge::RasterSession&) { return std::to_string(width) + " px"; };
  return WexoRasterCommand(hooks_.frame).runAndLog(command);
}

// ---- Split and Merge ----

std::vector<const void*> WexoChannelCommands::closeSources(std::vector<const void*> sources, const void* made) {
  // Works on its own copy of the keys. One document may have supplied several planes of a merge,
  // so duplicates are removed first; std::unique only drops neighbours, hence the sort.
  std::sort(sources.begin(), sources.end());
  sources.erase(std::unique(sources.begin(), sources.end()), sources.end());
  // The newly made document must not be closed along with its sources. Split passes no such key,
  // because there the source is never one of the new documents.
  sources.erase(std::remove(sources.begin(), sources.end(), made), sources.end());
  std::vector<const void*> closing;
  // The returned list is a forecast made now: the sources without unsaved changes. Without a
  // hasUnsavedChanges hook every source counts as closing.
  for (const void* key : sources)
    if (!hooks_.hasUnsavedChanges || !hooks_.hasUnsavedChanges(key)) closing.push_back(key);
  std::weak_ptr<WexoChannelCommands> weak = weak_from_this();
  // Captures the full list of sources, not the forecast, and asks again when it runs. A source
  // saved in the meantime is then closed, and one edited in the meantime stays open.
  auto closeAll = [weak, sources] {
    auto self = weak.lock();
    if (!self || !self->hooks_.documents) return;
    // The open documents are fetched afresh because a source may have been closed before this
    // runs. Keys are only compared with that list, so one that is no longer in it is skipped and
    // not passed to close.
    const std::vector<OpenDocument> open = self->hooks_.documents();
    for (const void* key : sources) {
      const bool stillOpen =
          std::any_of(open.begin(), open.end(), [key](const OpenDocument& d) { return d.key == key; });
      // A source with unsaved work stays open rather than losing it.
      if (!stillOpen || (self->hooks_.hasUnsavedChanges && self->hooks_.hasUnsavedChanges(key))) continue;
      if (self->hooks_.close) self->hooks_.close(key);
    }
  };
  // Closing may take down the window this command belongs to, so it is handed to post when there
  // is one and the caller can finish first. Without post it happens before this method returns.
  if (hooks_.post)
    hooks_.post(closeAll);
  else
    closeAll();
  return closing;
}

// Makes one Grayscale document for each channel of the flattened source and returns how many were
// filled. A channel that fails is passed over and the rest are still tried.
std::int64_t WexoChannelCommands::splitChannels() {
  std::shared_ptr<skiabridge::RasterSession> m = model();
  if (!m) return 0;
  skiabridge::ChannelsAndMasks& channels = m->channelsAndMasks();
  const std::int64_t n = channels.splitChannelCount();
  if (n < 2) {
    utilities::QiroLogger::shared().log("Split Channels: the document must be a single flattened layer",
                                        utilities::qirolog_level::Warn);
    report("Split Channels: the document must be a single flattened layer.");
    return 0;
  }
  // The key serves twice: to find the display name for the titles, and to close the source at the
  // end. Without it the titles begin with "Untitled" and nothing is closed.
  const void* source = hooks_.thisDocument ? hooks_.thisDocument() : nullptr;
  std::string base = "Untitled";
  if (hooks_.documents)
    for (const OpenDocument& d : hooks_.documents())
      if (d.key == source && !d.displayName.empty()) base = without_extension(d.displayName);
  const std::int64_t rows = m->rows(), cols = m->cols();
  const double dpi = m->dpi();
  const bool deep = m->files().bitDepth() == 16;
  std::int64_t made = 0;
  for (std::int64_t i = 0; i < n; ++i) {
    std::string name;
    // The 8-bit plane is read even for a 16-bit document: it delivers the channel's name and is
    // the fallback when the deep plane can't be read. Without it the channel is skipped.
    std::optional<skiabridge::ChannelsAndMasks::ChannelBuffer> plane = channels.splitChannelData(i, &name);
    if (!plane) continue;
    std::optional<skiabridge::ChannelsAndMasks::ChannelBuffer> deepPlane;
    if (deep) deepPlane = channels.splitChannelDeepData(i, nullptr);
    if (name.empty()) name = "Channel";
    // The extension was cut from the base, so "Photo.psd" with a channel named Red becomes
    // "Photo.Red".
    const std::string title = base + "." + name;
    WexoNewDocModel settings = hooks_.newDocumentSettings ? hooks_.newDocumentSettings(title) : WexoNewDocModel{};
    std::optional<OpenDocument> doc =
        hooks_.openUntitled ? hooks_.openUntitled(channel_document(settings, title, rows, cols, dpi, 1)) : std::nullopt;
    if (!doc) continue;
    if (hooks_.setDisplayName) hooks_.setDisplayName(doc->key, title);
    std::string error;
    // The setter follows the plane that was actually read, not the source's depth: a 16-bit source
    // whose deep plane is missing fills this document from the 8-bit plane.
    const bool filled = doc->model && (deepPlane ? doc->model->channelsAndMasks().setGrayBackgroundDeepData(*deepPlane, &error)
                                                 : doc->model->channelsAndMasks().setGrayBackgroundData(*plane, &error));
    if (!filled) {
      utilities::QiroLogger::shared().log("Split Channels: " + (error.empty() ? std::string("?") : error),
                                          utilities::qirolog_level::Err);
      continue;
    }
    // Reached only after the pixels are in place, so neither hook hears of a document that could
    // not be filled.
    if (hooks_.markEdited) hooks_.markEdited(doc->key);
    if (hooks_.documentFilled) hooks_.documentFilled(doc->key);
    ++made;
  }
  utilities::WexoDebugLog::log("mode", "Split Channels \u2014 " + std::to_string(made) + " Gray" + (deep ? "/16" : "") +
                                           " documents from " + m->modeName());
  // The source goes only when each channel has its own document. With three of four made it stays
  // open, as it still holds the one that is missing.
  if (made == n && source != nullptr) closeSources({source});
  return made;
}

// Lists the open Grayscale documents (mode 1) with the row and column counts of this window's
// document, since planes of different sizes can't be combined pixel by pixel. This window's own
// document is listed too when it qualifies.
std::vector<WexoChannelCommands::OpenDocument> WexoChannelCommands::mergeCandidates() const {
  std::vector<OpenDocument> out;
  std::shared_ptr<skiabridge::RasterSession> m = model();
  if (!m || m->rows() < 1 || m->cols() < 1 || !hooks_.documents) return out;
  for (const OpenDocument& d : hooks_.documents())
    if (d.model && d.model->hasDocument() && d.model->mode() == 1 && d.model->rows() == m->rows() &&
        d.model->cols() == m->cols())
      out.push_back(d);
  return out;
}

void WexoChannelCommands::showMergeChannels() {
  std::shared_ptr<skiabridge::RasterSession> m = model();
  if (!m) return;
  const std::vector<OpenDocument> candidates = mergeCandidates();
  if (candidates.size() < 2) {
    report("Merge Channels: at least two open Grayscale documents of the same size are needed.");
    return;
  }
  std::vector<WexoMergeChannelSource> sources;
  // The id offered to the dialog is the index in candidates. mergeChannels uses it to look the
  // document up again, so the vector must reach it in the same order.
  for (std::size_t i = 0; i < candidates.size(); ++i)
    sources.push_back({static_cast<std::int64_t>(i), candidates[i].displayName.empty()
                                                         ? "Untitled " + std::to_string(i + 1)
                                                         : candidates[i].displayName});
  // Size and resolution are fixed when the dialog opens, because they are the ones the candidates
  // were matched against.
  const std::int64_t rows = m->rows(), cols = m->cols();
  const double dpi = m->dpi();
  std::weak_ptr<WexoChannelCommands> weak = weak_from_this();
  // The callback owns a copy of the candidates, whose shared sessions can outlive their windows.
  // That is why mergeChannels checks that a candidate is still open instead of relying on its
  // session pointer.
  auto dialog = std::make_shared<WexoMergeChannelsDialog>(
      std::move(sources),
      [weak, candidates, rows, cols, dpi](const WexoMergeChannelsValues& values) {
        if (auto self = weak.lock()) self->mergeChannels(values, candidates, rows, cols, dpi);
      },
      [weak] {
        auto self = weak.lock();
        if (self && self->hooks_.closeDialog) self->hooks_.closeDialog();
      });
  dialog->appear();
  if (hooks_.presentMergeChannels) hooks_.presentMergeChannels(std::move(dialog));
}

// Reads plane 0 of each chosen document and joins the planes in a new document of the chosen mode.
// The planes keep the order of values.sources, which decides the channel each one becomes. If
// closing is given, it receives the sources expected to close, and it is left untouched on
// failure.
bool WexoChannelCommands::mergeChannels(const WexoMergeChannelsValues& values,
                                        const std::vector<OpenDocument>& candidates, std::int64_t rows,
                                        std::int64_t cols, double dpi, std::vector<const void*>* closing) {
  if (hooks_.closeDialog) hooks_.closeDialog();
  // The candidates were taken when the dialog opened; a document closed
  // since then no longer counts.
  std::vector<OpenDocument> open = hooks_.documents ? hooks_.documents() : std::vector<OpenDocument>{};
  // Key and session must both match, so a key that now belongs to a different document doesn't
  // pass as the old one.
  auto still_open = [&open](const OpenDocument& d) {
    return std::any_of(open.begin(), open.end(), [&d](const OpenDocument& o) { return o.key == d.key && o.model == d.model; });
  };
  // The merge is 16-bit only if each source is: one 8-bit document among three makes the whole
  // result 8-bit. The id is range-checked before it is used as an index.
  bool deep = true;
  for (std::int64_t id : values.sources)
    deep = deep && id >= 0 && id < static_cast<std::int64_t>(candidates.size()) &&
           candidates[static_cast<std::size_t>(id)].model && candidates[static_cast<std::size_t>(id)].model->files().bitDepth() == 16;
  std::vector<skiabridge::ChannelsAndMasks::ChannelBuffer> planes, deepPlanes;
  std::vector<const void*> used;
  for (std::int64_t id : values.sources) {
    const OpenDocument* d = id >= 0 && id < static_cast<std::int64_t>(candidates.size())
                                ? &candidates[static_cast<std::size_t>(id)]
                                : nullptr;
    std::optional<skiabridge::ChannelsAndMasks::ChannelBuffer> plane, deepPlane;
    if (d && d->model && still_open(*d)) {
      plane = d->model->channelsAndMasks().splitChannelData(0, nullptr);
      if (deep) deepPlane = d->model->channelsAndMasks().splitChannelDeepData(0, nullptr);
    }
    // All sources are read before the new document is opened, so a source that can't be read ends
    // the command without leaving an empty document behind.
    if (!plane || (deep && !deepPlane)) {
      report("Merge Channels: a source document could not be read.");
      return false;
    }
    planes.push_back(std::move(*plane));
    if (deep) deepPlanes.push_back(std::move(*deepPlane));
    // The same document may be entered more than once here; closeSources removes the repeats.
    used.push_back(d->key);
  }
  const std::string merged = localized_menu_title("Merged");
  WexoNewDocModel settings = hooks_.newDocumentSettings ? hooks_.newDocumentSettings(merged) : WexoNewDocModel{};
  std::optional<OpenDocument> doc =
      hooks_.openUntitled
          ? hooks_.openUntitled(channel_document(settings, merged, rows, cols, dpi, static_cast<int>(values.mode)))
          : std::nullopt;
  if (!doc) {
    report("Merge Channels: the merged document could not be created.");
    return false;
  }
  std::string error;
  // The deep planes are passed beside the 8-bit ones, not in their place, and a null pointer
  // stands for an 8-bit merge.
  if (!doc->model || !doc->model->channelsAndMasks().mergeChannelsFromData(planes, deep ? &deepPlanes : nullptr,
                                                                            values.mode, rows, cols, dpi, &error)) {
    report("Merge Channels: " + (error.empty() ? std::string("the channels could not be merged") : error));
    return false;
  }
  if (hooks_.markEdited) hooks_.markEdited(doc->key);
  if (hooks_.documentFilled) hooks_.documentFilled(doc->key);
  utilities::WexoDebugLog::log("mode", "Merge Channels \u2192 " + doc->model->modeName() + " " +
                                           std::to_string(doc->model->cols()) + "\u00d7" +
                                           std::to_string(doc->model->rows()));
  // The sources are released only after the merge has succeeded; each failure above returns before
  // this point and leaves them open.
  std::vector<const void*> closed = closeSources(used, doc->key);
  if (closing) *closing = std::move(closed);
  return true;
}

// ---- Calculations ----

std::pair<std::vector<WexoChannelCommands::OpenDocument>, std::vector<WexoCalculateDoc>>
WexoChannelCommands::collectCalculationSources(std::int64_t rows, std::int64_t cols) const {
  // Builds two parallel lists: the documents for reading pixels later, and their descriptions for
  // the dialog. Entry i of one belongs to entry i of the other.
  std::pair<std::vector<OpenDocument>, std::vector<WexoCalculateDoc>> out;
  if (rows < 1 || cols < 1 || !hooks_.documents) return out;
  for (const OpenDocument& d : hooks_.documents()) {
    // Operands are combined pixel by pixel, so only documents with exactly these dimensions can
    // take part.
    if (!d.model || !d.model->hasDocument() || d.model->rows() != rows || d.model->cols() != cols) continue;
    skiabridge::ChannelsAndMasks& channels = d.model->channelsAndMasks();
    const std::int64_t count = channels.calculateChannelCount();
    if (count < 1) continue;
    WexoCalculateDoc doc;
    // The id counts accepted documents, not open ones. If the first open document has another size
    // and the second fits, the second gets id 0 and, when unnamed, the title "Untitled 1".
    doc.id = static_cast<std::int64_t>(out.second.size());
    doc.title = d.displayName.empty() ? "Untitled " + std::to_string(doc.id + 1) : d.displayName;
    for (std::int64_t i = 0; i < count; ++i)
      doc.channels.push_back(channels.calculateChannelName(i).value_or("Channel " + std::to_string(i + 1)));
    out.first.push_back(d);
    out.second.push_back(std::move(doc));
  }
  return out;
}

// The menu row's id is turned into the code of an operation, which is later cast to
// WexoCalculateKind. A code at or beyond kCalculateKindCount has no operation and is refused
// before any document is looked at.
void WexoChannelCommands::showCalculations(const std::string& rowId) {
  const std::int32_t code = blendingIndex(rowId);
  if (code >= kCalculateKindCount) {
    utilities::QiroLogger::shared().log("x_image_calculate: unknown row " + rowId, utilities::qirolog_level::Warn);
    return;
  }
  std::shared_ptr<skiabridge::RasterSession> m = model();
  if (!m || !hooks_.presentCalculations) return;
  const std::int64_t rows = m->rows(), cols = m->cols();
  const double dpi = m->dpi();
  auto [sources, docs] = collectCalculationSources(rows, cols);
  if (docs.empty()) {
    report("Calculate: no open document channels of this size are available.");
    if (hooks_.alert)
      hooks_.alert(localized_menu_title("Calculate"),
                   localized_menu_title("No open document channels of this size are available."));
    return;
  }
  // Starts on the first document and its first channel, then moves to this window's own document
  // if it is in the list. This must come before docs is moved into the dialog.
  WexoCalculateSource start{docs.front().id, 0};
  for (std::size_t i = 0; i < sources.size(); ++i)
    if (sources[i].model == m) start.doc = docs[i].id;
  std::weak_ptr<WexoChannelCommands> weak = weak_from_this();
  // The descriptions move into the dialog while the documents are copied into its OK callback. The
  // capture is written "sources = sources" because a structured binding can't be captured by plain
  // name in C++17.
  auto dialog = std::make_shared<WexoCalculateDialog>(
      static_cast<WexoCalculateKind>(code), std::move(docs), start,
      [weak, sources = sources, rows, cols, dpi](const WexoCalculateRequest& request) {
        auto self = weak.lock();
        if (!self) return;
        if (self->hooks_.closeDialog) self->hooks_.closeDialog();
        self->runCalculations(request, sources, rows, cols, dpi);
      },
      [weak] {
        auto self = weak.lock();
        if (self && self->hooks_.closeDialog) self->hooks_.closeDialog();
      });
  hooks_.presentCalculations(std::move(dialog));
}

// Reads the channels that the kind of operation needs, computes one grey plane from them and puts
// it in a new document. Returns true only when that document was filled.
bool WexoChannelCommands::runCalculations(const WexoCalculateRequest& request, const std::vector<OpenDocument>& sources,
                                          std::int64_t rows, std::int64_t cols, double dpi) {
  using Buffer = skiabridge::ChannelsAndMasks::ChannelBuffer;
  using Channels = skiabridge::ChannelsAndMasks;
  const std::int64_t count = rows * cols;
  // The order set here is the order of the buffers below: for composite, data[0] is the
  // foreground, data[1] the mask and data[2] the background. Constant reads no channel, duplicate
  // reads one and the other kinds read two.
  std::vector<WexoCalculateSource> used;
  switch (request.kind) {
    case WexoCalculateKind::composite: used = {request.fore, request.mask, request.back}; break;
    case WexoCalculateKind::constant: break;
    case WexoCalculateKind::duplicate: used = {request.source1}; break;
    default: used = {request.source1, request.source2}; break;
  }
  // Gives null for an id outside the snapshot and for an entry without a session, so the callers
  // below need a single test.
  auto document_of = [&sources](const WexoCalculateSource& s) -> const OpenDocument* {
    return s.doc >= 0 && s.doc < static_cast<std::int64_t>(sources.size()) && sources[static_cast<std::size_t>(s.doc)].model
               ? &sources[static_cast<std::size_t>(s.doc)]
               : nullptr;
  };
  bool deep;
  // Without sources there is no depth to take over, so a constant plane follows the depth of this
  // window's document.
  if (used.empty()) {
    std::shared_ptr<skiabridge::RasterSession> m = model();
    deep = m && m->files().bitDepth() == 16;
  } else {
    // All operands must have the same sample size. One 8-bit source is enough to have every
    // channel read as 8-bit; 16-bit is used only when all sources have it.
    deep = std::all_of(used.begin(), used.end(), [&](const WexoCalculateSource& s) {
      const OpenDocument* d = document_of(s);
      return d && d->model->files().bitDepth() == 16;
    });
  }
  std::vector<Buffer> data;
  for (const WexoCalculateSource& s : used) {
    const OpenDocument* d = document_of(s);
    std::optional<Buffer> channel;
    if (d) channel = deep ? d->model->channelsAndMasks().calculateChannelDeepData(s.channel, nullptr)
                          : d->model->channelsAndMasks().calculateChannelData(s.channel, nullptr);
    // Ends the command at the first unreadable source, before anything is computed or opened.
    // After the loop, data has as many entries as used, which the fixed indexes below depend on.
    if (!channel) {
      report("Calculate: a source channel could not be read.");
      return false;
    }
    data.push_back(std::move(*channel));
  }
  std::string error;
  std::optional<Buffer> result;
  // Only the default branch reads this entry, for the engine operation of a kind with two sources.
  // The three named kinds have functions of their own.
  const WexoChannelOperation* op = operationOfKind(static_cast<std::int32_t>(request.kind));
  switch (request.kind) {
    case WexoCalculateKind::composite:
      result = deep ? Channels::calculateCompositeFore16(data[0], data[1], data[2], count, &error)
                    : Channels::calculateCompositeFore(data[0], data[1], data[2], count, &error);
      break;
    case WexoCalculateKind::duplicate:
      result = deep ? Channels::calculateDuplicateSource16(data[0], count, request.invert, &error)
                    : Channels::calculateDuplicateSource(data[0], count, request.invert, &error);
      break;
    case WexoCalculateKind::constant:
      result = deep ? Channels::calculateConstant16(count, request.level, &error)
                    : Channels::calculateConstant(count, request.level, &error);
      break;
    default:
      result = deep ? Channels::calculateBinaryOp16(op->engineOp, data[0], data[1], count, request.scale,
                                                    request.offset, request.percent, &error)
                    : Channels::calculateBinaryOp(op->engineOp, data[0], data[1], count, request.scale, request.offset,
                                                  request.percent, &error);
      break;
  }
  // The engine's sentences already begin with "Calculate: ".
  if (!result) {
    report(composeFailureMessage("Calculate", error.empty() ? "the operation could not be completed" : error));
    return false;
  }
  const std::string title = blendingTitle(request.kind);
  WexoNewDocModel settings = hooks_.newDocumentSettings ? hooks_.newDocumentSettings(title) : WexoNewDocModel{};
  std::optional<OpenDocument> doc =
      hooks_.openUntitled ? hooks_.openUntitled(channel_document(settings, title, rows, cols, dpi, 1)) : std::nullopt;
  if (!doc) {
    report("Calculate: the result document could not be created.");
    return false;
  }
  if (hooks_.setDisplayName) hooks_.setDisplayName(doc->key, title);
  // The result has the depth of the operands, so the setter is chosen by the same flag as the
  // calculation.
  const bool filled = doc->model && (deep ? doc->model->channelsAndMasks().setGrayBackgroundDeepData(*result, &error)
                                          : doc->model->channelsAndMasks().setGrayBackgroundData(*result, &error));
  // A failure to fill the document goes to the log and to the return value; the hooks that
  // announce an edited, filled document are not called.
  if (filled) {
    if (hooks_.markEdited) hooks_.markEdited(doc->key);
    if (hooks_.documentFilled) hooks_.documentFilled(doc->key);
  } else {
    utilities::QiroLogger::shared().log(composeFailureMessage("Calculate", error.empty() ? "?" : error),
                                        utilities::qirolog_level::Err);
  }
  utilities::WexoDebugLog::log("image", "Calculate \u25b8 " + title + " \u2192 new Gray" + (deep ? "/16" : "") +
                                            " document " + std::to_string(cols) + "\u00d7" + std::to_string(rows));
  return filled;
}

// ---- Apply Image ----

std::pair<std::vector<WexoChannelCommands::OpenDocument>, std::vector<WexoApplyImageDoc>>
WexoChannelCommands::collectApplyImageSources(std::int64_t rows, std::int64_t cols) const {
  // Builds parallel lists in the same way as collectCalculationSources, with the layers and
  // channel codes that the dialog offers for each document. Modes 0 and 2 are left out, and
  // showApplyImage refuses them as a target as well.
  std::pair<std::vector<OpenDocument>, std::vector<WexoApplyImageDoc>> out;
  if (rows < 1 || cols < 1 || !hooks_.documents) return out;
  for (const OpenDocument& d : hooks_.documents()) {
    if (!d.model || !d.model->hasDocument() || d.model->rows() != rows || d.model->cols() != cols ||
        d.model->mode() == 0 || d.model->mode() == 2)
      continue;
    std::vector<std::int64_t> codes;
    std::vector<std::string> names = d.model->channelsAndMasks().applyImageChannelRows(&codes);
    // Names and codes are matched by position, so a document whose two lists differ in length
    // can't be offered.
    if (names.empty() || names.size() != codes.size()) continue;
    WexoApplyImageDoc doc;
    doc.id = static_cast<std::int64_t>(out.second.size());
    doc.title = d.displayName.empty() ? localized_menu_title("Untitled") + " " + std::to_string(doc.id + 1)
                                      : d.displayName;
    // Layer id 0 stands for the merged image and comes first in the list; the layers of kind 1
    // follow in the order of the tree.
    doc.layers.push_back({0, localized_menu_title("Merged")});
    for (const skiabridge::WexoDivuzLayerInfo& layer : d.model->layers().layerTree())
      if (layer.kind == 1) doc.layers.push_back({layer.layerId, layer.name});
    doc.channelNames = std::move(names);
    doc.channelCodes = std::move(codes);
    out.first.push_back(d);
    out.second.push_back(std::move(doc));
  }
  return out;
}

// Checks the target, collects the possible sources and connects the dialog to previewApplyImage
// and applyImage. The target is whatever is active: the layer's pixels (0), its mask (1) or a
// channel (2).
void WexoChannelCommands::showApplyImage() {
  std::shared_ptr<skiabridge::RasterSession> m = model();
  if (!m || !hooks_.presentApplyImage) return;
  const int target = m->channelsAndMasks().activePaintTarget();
  // Zero means that there is no active pixel layer. That only rules the command out when the
  // pixels themselves are the target; a mask or a channel can be written without one.
  const bool pixelLayer = m->activePixelLayerIdOrError(nullptr) != 0;
  if (m->mode() == 0 || m->mode() == 2 || (target == 0 && !pixelLayer)) {
    utilities::QiroLogger::shared().log("Apply Image: not available for this document (" + m->modeName() + ")",
                                        utilities::qirolog_level::Warn);
    return;
  }
  auto [sources, docs] = collectApplyImageSources(m->rows(), m->cols());
  if (docs.empty()) {
    report("Apply Image: no open document channels of this size are available.");
    return;
  }
  // Starts on the first source, or on this window's own document when it is listed. It is read
  // before docs is moved into the dialog.
  std::int64_t start = docs.front().id;
  for (std::size_t i = 0; i < sources.size(); ++i)
    if (sources[i].model == m) start = docs[i].id;
  const std::string label =
      m->activeLayerName() + (target == 1 ? " (layer mask)" : target == 2 ? " (channel)" : "");
  // One cache is shared by the preview and OK callbacks, so pressing OK after a preview of the
  // same source does not read its planes a second time. It lives as long as the dialog's callbacks
  // do.
  auto cache = std::make_shared<ApplyImageSourceCache>();
  std::weak_ptr<WexoChannelCommands> weak = weak_from_this();
  // Used both for resetting the preview and for Cancel. The session is looked up when it runs, so
  // a document closed in the meantime is simply not touched, while the preview flag is still set
  // back.
  auto endPreview = [weak] {
    auto self = weak.lock();
    if (!self) return;
    if (std::shared_ptr<skiabridge::RasterSession> model = self->model()) model->tonal().clearPreview();
    if (self->hooks_.previewShown) self->hooks_.previewShown(false);
  };
  WexoApplyImageDialog::Closures closures;
  closures.onPreview = [weak, sources = sources, cache](const WexoApplyImageRequest& request) {
    if (auto self = weak.lock()) self->previewApplyImage(request, sources, *cache);
  };
  closures.onResetPreview = endPreview;
  closures.onApply = [weak, sources = sources, cache, label](const WexoApplyImageRequest& request) {
    if (auto self = weak.lock()) self->applyImage(request, sources, *cache, label);
  };
  closures.onCancel = [weak, endPreview] {
    // The preview has to end before the dialog closes, or the window would go on showing a result
    // that was never applied.
    endPreview();
    auto self = weak.lock();
    if (self && self->hooks_.closeDialog) self->hooks_.closeDialog();
  };
  auto dialog = std::make_shared<WexoApplyImageDialog>(std::move(docs), label, target == 0, start, std::move(closures));
  // The dialog is shared with the presenter instead of moved, because it is needed here
  // afterwards: appear() is called only if the presenter took it.
  if (hooks_.presentApplyImage(dialog)) dialog->appear();
}

// Returns the planes of the requested source, from the cache if the last successful read had the
// same choice, and null if they can't be read. The pointer leads into the caller's cache and its
// contents change with the next read of another source.
const WexoChannelCommands::ApplyImageSourceCache* WexoChannelCommands::applyImageSource(
    const WexoApplyImageRequest& request, const std::vector<OpenDocument>& sources, ApplyImageSourceCache& cache) {
  if (request.doc < 0 || request.doc >= static_cast<std::int64_t>(sources.size())) return nullptr;
  const OpenDocument& source = sources[static_cast<std::size_t>(request.doc)];
  std::shared_ptr<skiabridge::RasterSession> target = model();
  // The sources were collected when the dialog opened, so the document is tested again on each
  // use.
  if (!source.model || !source.model->hasDocument() || !target) return nullptr;
  // 16-bit sources into a 16-bit target keep their precision.
  const bool deep = source.model->files().bitDepth() == 16 && target->files().bitDepth() == 16;
  // Depth is part of the key because the same choice yields different buffers in 8 and 16 bits.
  // Document 2, layer 0 and channel code 1 give "2|0|1", or "2|0|1|16" when both sides are deep.
  const std::string key = std::to_string(request.doc) + "|" + std::to_string(request.layerId) + "|" +
                          std::to_string(request.channel) + (deep ? "|16" : "");
  if (cache.key == key && !cache.planes.empty()) return &cache;
  skiabridge::ChannelsAndMasks& channels = source.model->channelsAndMasks();
  auto planes = deep ? channels.applyImageSourceDeepPlanes(request.layerId, request.channel)
                     : channels.applyImageSourcePlanes(request.layerId, request.channel);
  if (!planes || planes->empty()) return nullptr;
  // The cache is changed only after a successful read. A failed one leaves the earlier key and
  // planes together, and they still match each other.
  cache.key = key;
  cache.planes = std::move(*planes);
  cache.deep = deep;
  return &cache;
}

// Called for each change in the dialog. Returns whether a preview is really on screen and tells
// the previewShown hook the same, also when there is no document.
bool WexoChannelCommands::previewApplyImage(const WexoApplyImageRequest& request,
                                            const std::vector<OpenDocument>& sources, ApplyImageSourceCache& cache) {
  std::shared_ptr<skiabridge::RasterSession> m = model();
  const ApplyImageSourceCache* planes = m ? applyImageSource(request, sources, cache) : nullptr;
  bool shown = false;
  if (planes) {
    // It is not enough that the call succeeds; the session must also have a preview armed.
    // Blending, scale, offset and opacity are applied to the cached planes, so changing them needs
    // no new read of the source.
    shown = m->channelsAndMasks().previewApplyImagePlanes(planes->planes, request.blendingCode(), request.invert,
                                                          request.opacity, request.scale, request.offset,
                                                          request.percent, planes->deep) &&
            m->tonal().previewArmed();
  } else if (m) {
    // Without a readable source the last preview is removed, as it would show a choice that is no
    // longer set.
    m->tonal().clearPreview();
  }
  if (hooks_.previewShown) hooks_.previewShown(shown);
  return shown;
}

// The preview ends first on every path, whether or not the operation succeeds. The dialog closes
// on success or when the document is gone; after a failed read or a failed operation it stays open
// so that another source can be chosen.
bool WexoChannelCommands::applyImage(const WexoApplyImageRequest& request, const std::vector<OpenDocument>& sources,
                                     ApplyImageSourceCache& cache, const std::string& targetLabel) {
  std::shared_ptr<skiabridge::RasterSession> m = model();
  if (m) m->tonal().clearPreview();
  if (hooks_.previewShown) hooks_.previewShown(false);
  if (!m) {
    if (hooks_.closeDialog) hooks_.closeDialog();
    return false;
  }
  const ApplyImageSourceCache* planes = applyImageSource(request, sources, cache);
  if (!planes) {
    report("Apply Image: the source channel could not be read.");
    return false;
  }
  std::string error;
  if (!m->channelsAndMasks().applyImagePlanes(planes->planes, request.blendingCode(), request.invert, request.opacity,
                                              request.scale, request.offset, request.percent, &error, planes->deep)) {
    utilities::QiroLogger::shared().log("Apply Image failed: " + (error.empty() ? std::string("?") : error),
                                        utilities::qirolog_level::Err);
    report(composeFailureMessage("Apply Image",
                                 error.empty() ? std::string("the operation could not be completed") : error));
    return false;
  }
  // Looked up only for the log line; without an entry the title there is empty and the result is
  // unaffected.
  const WexoChannelOperation* op = operationOfBlendingPosition(request.blending);
  utilities::WexoDebugLog::log("image", "Apply Image \u25b8 " + (op ? localized_menu_title(op->title) : std::string()) +
                                            " \u2192 " + targetLabel);
  if (hooks_.undoTitlesChanged) hooks_.undoTitlesChanged();
  if (hooks_.closeDialog) hooks_.closeDialog();
  return true;
}

// ---- Channel Options ----

void WexoChannelCommands::showChannelOptions(std::int64_t alphaIndex) {
  // Finds the channel, turns its stored values into the dialog's units and opens the dialog on
  // them. applyChannelOptions does the reverse conversion on OK.
  std::shared_ptr<skiabridge::RasterSession> m = model();
  if (!m || !hooks_.presentChannelOptions) return;
  bool quickMask = false;
  std::string name;
  bool found = false;
  // The argument is a plane index among the alpha channels, not a row of the list, so the row is
  // searched for. If none matches, no dialog opens.
  for (const skiabridge::WexoDivuzChannelInfo& row : m->channelsAndMasks().channels()) {
    if (row.isAlpha && row.planeIndex == alphaIndex) {
      name = row.name;
      quickMask = row.isQuickMask;
      found = true;
    }
  }
  if (!found) return;
  skiabridge::ChannelsAndMasks& channels = m->channelsAndMasks();
  // The dialog works with a hex colour and a percentage, while the session stores a packed colour
  // and an opacity of 0 to 255.
  WexoChannelOptionsValues initial{name, hex_of_rgba(channels.alphaChannelOverlayRGBA(alphaIndex)),
                                   WexoChannelOptionsDialog::percentOfOpacity(
                                       channels.alphaChannelOverlayOpacity(alphaIndex))};
  std::weak_ptr<WexoChannelCommands> weak = weak_from_this();
  auto dialog = std::make_shared<WexoChannelOptionsDialog>(
      std::move(initial),
      [weak, alphaIndex](const WexoChannelOptionsValues& values) {
        auto self = weak.lock();
        if (!self) return;
        if (self->hooks_.closeDialog) self->hooks_.closeDialog();
        self->applyChannelOptions(alphaIndex, values);
      },
      [weak] {
        auto self = weak.lock();
        if (self && self->hooks_.closeDialog) self->hooks_.closeDialog();
      });
  hooks_.presentChannelOptions(std::move(dialog), quickMask ? "Quick Mask Options" : "Channel Options");
}

// Converts the dialog's values back and stores them as one command. Opacity is rounded, not cut
// off: 50 percent gives (50 * 255 + 50) / 100 = 128, and values outside 0 to 100 are clamped
// first.
bool WexoChannelCommands::applyChannelOptions(std::int64_t alphaIndex, const WexoChannelOptionsValues& values) {
  const WexoRgb rgb = rgbFromHex(values.colorHex);
  // Adding 0.5 rounds to the nearest step: 0.5 gives 127.5 + 0.5 = 128. For 1.0 the sum is 255.5,
  // which the clamp brings back to 255 so that it can't spill into the next byte.
  auto byte = [](double v) { return static_cast<std::uint32_t>(std::clamp(v * 255.0 + 0.5, 0.0, 255.0)); };
  // The low byte is always 0xFF; the overlay's opacity is passed as a value of its own.
  const std::uint32_t rgba = byte(rgb.r) << 24 | byte(rgb.g) << 16 | byte(rgb.b) << 8 | 0xFF;
  // Percent back to the channel's 0…255.
  const std::int64_t opacity = (std::clamp<std::int64_t>(values.opacity, 0, 100) * 255 + 50) / 100;
  WexoRasterCommand::Command command;
  command.name = "Channel Options";
  command.area = "mode";
  // Captures by value, so the command does not depend on the dialog's values staying alive.
  command.operation = [=](skiabridge::RasterSession& m, std::string* error) {
    return m.channelsAndMasks().setAlphaChannelOptions(alphaIndex, values.name, rgba, opacity, error);
  };
  command.describe = [values](skiabridge::RasterSession&) { return values.name; };
  const bool ok = WexoRasterCommand(hooks_.frame).runAndLog(command);
  // The list shows the channel's name, so it is refreshed once the change has gone through; a
  // failed command leaves it as it is.
  if (ok && hooks_.refreshChannels) hooks_.refreshChannels();
  return ok;
}

}  // namespace brenlow
