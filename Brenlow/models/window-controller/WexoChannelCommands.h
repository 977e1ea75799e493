#pragma once

// A raster window's channel commands that move pixels between documents or
// ask for values: Image ▸ Trap with its dialog, Split Channels, Merge
// Channels with its dialog, and Channel Options of the Channels palette.
// The window supplies the open documents, new untitled documents, closing
// and its floating dialog through Hooks. Split and Merge close a source only
// when it has no unsaved changes. Main thread only; dialog callbacks hold
// this weakly.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Brenlow/models/dialogs/WexoApplyImageDialog.h"
#include "Brenlow/models/dialogs/WexoCalculateDialog.h"
#include "Brenlow/models/dialogs/WexoChannelOptionsDialog.h"
#include "Brenlow/models/dialogs/WexoMergeChannelsDialog.h"
#include "Brenlow/models/dialogs/WexoTrapDialog.h"
#include "Brenlow/models/window-controller/WexoRasterCommand.h"
#include "Brenlow/models/window-controller/new_divuz_document.h"

namespace brenlow {

class WexoChannelCommands : public std::enable_shared_from_this<WexoChannelCommands> {
 public:
  // One open document as the window's controller sees it; `key` names it
  // for the hooks below and stays valid while the document is open.
  struct OpenDocument {
    const void* key = nullptr;
    std::shared_ptr<skiabridge::RasterSession> model;  // null: no raster facade
    std::string displayName;
  };

  struct Hooks {
    // The raster command frame's hooks (this window's facade, recorder, Errors window).
    WexoRasterCommand::Hooks frame;
    // The application's documents in the document controller's order.
    std::function<std::vector<OpenDocument>()> documents;
    // This window's document.
    std::function<const void*()> thisDocument;
    // Opens and shows a new untitled document described by `settings`; none
    // when it could not be made.
    std::function<std::optional<OpenDocument>(const WexoNewDocModel& settings)> openUntitled;
    std::function<void(const void* key, const std::string& name)> setDisplayName;
    std::function<void(const void* key)> markEdited;
    std::function<bool(const void* key)> hasUnsavedChanges;
    // Closes without asking; only for documents without unsaved changes.
    std::function<void(const void* key)> close;
    // The new document's window shows its size and refreshes its state.
    std::function<void(const void* key)> documentFilled;
    // The dialogs in the window's floating dialog; false when another
    // dialog is open (it is brought forward instead).
    std::function<bool(std::shared_ptr<WexoTrapDialog>)> presentTrap;
    std::function<bool(std::shared_ptr<WexoMergeChannelsDialog>)> presentMergeChannels;
    std::function<bool(std::shared_ptr<WexoChannelOptionsDialog>, const std::string& title)> presentChannelOptions;
    std::function<bool(std::shared_ptr<WexoCalculateDialog>)> presentCalculations;
    std::function<bool(std::shared_ptr<WexoApplyImageDialog>)> presentApplyImage;
    // A live preview came or went: the window's processing state follows.
    std::function<void(bool shown)> previewShown;
    // A step was made: Undo and Redo retitle.
    std::function<void()> undoTitlesChanged;
    // A warning with one OK button.
    std::function<void(const std::string& message, const std::string& informative)> alert;
    std::function<void()> closeDialog;
    // Runs `block` on the next turn of the main queue.
    std::function<void(std::function<void()> block)> post;
    // The Channels palette shows this window's channels again.
    std::function<void()> refreshChannels;
    // New-document settings from the user defaults (colour mode and the like).
    std::function<WexoNewDocModel(const std::string& name)> newDocumentSettings;
  };

  static std::shared_ptr<WexoChannelCommands> create(Hooks hooks);

  // Mode ▸ New Channel: an alpha channel named "Alpha <n>", targeted, in
  // one step "New Channel"; the reason goes to the Errors window.
  bool newChannel();
  // Mode ▸ Delete Channel: the targeted alpha channel (the Quick Mask one
  // while it is on), in one step "Delete Channel"; none targeted only warns.
  bool deleteChannel();

  // Image ▸ Trap… of a CMYK document: the dialog, then one step "Trap".
  void showTrap();
  bool trap(std::int64_t width);

  // The colour channels and alpha channels of a one-layer document, each
  // into a new Grayscale document ("Beach.Red"); 16-bit sources stay 16-bit.
  // Returns the number of documents made.
  std::int64_t splitChannels();

  // Candidates: the open Grayscale documents of this document's size.
  std::vector<OpenDocument> mergeCandidates() const;
  void showMergeChannels();
  // `closing` (may be null) receives the sources that close after the
  // merge; one with unsaved changes stays open.
  bool mergeChannels(const WexoMergeChannelsValues& values, const std::vector<OpenDocument>& candidates,
                     std::int64_t rows, std::int64_t cols, double dpi, std::vector<const void*>* closing = nullptr);

  // Image ▸ Calculate ▸ <kind>: the row id ("overlay", "soft-light"); an
  // unknown id only warns.
  void showCalculations(const std::string& rowId);
  // Every channel of every open document of `rows` × `cols` (its only
  // layer's colours, then its alpha channels), in the documents' order.
  std::pair<std::vector<OpenDocument>, std::vector<WexoCalculateDoc>> collectCalculationSources(std::int64_t rows,
                                                                                                std::int64_t cols) const;
  // The result as a new Grayscale document named after the kind; 16-bit
  // when every source document is (Constant: this document's depth).
  bool runCalculations(const WexoCalculateRequest& request, const std::vector<OpenDocument>& sources,
                       std::int64_t rows, std::int64_t cols, double dpi);

  // Image ▸ Apply Image… into the active layer (previewed) or the targeted
  // mask or channel.
  void showApplyImage();
  std::pair<std::vector<OpenDocument>, std::vector<WexoApplyImageDoc>> collectApplyImageSources(std::int64_t rows,
                                                                                                std::int64_t cols) const;
  // The last read source, kept between previews of the same source.
  struct ApplyImageSourceCache {
    std::string key;
    std::vector<std::vector<std::uint8_t>> planes;
    bool deep = false;
  };
  bool previewApplyImage(const WexoApplyImageRequest& request, const std::vector<OpenDocument>& sources,
                         ApplyImageSourceCache& cache);
  bool applyImage(const WexoApplyImageRequest& request, const std::vector<OpenDocument>& sources,
                  ApplyImageSourceCache& cache, const std::string& targetLabel);

  // The Channels palette's Channel Options… of an alpha row (the Quick Mask
  // row titles it "Quick Mask Options").
  void showChannelOptions(std::int64_t alphaIndex);
  bool applyChannelOptions(std::int64_t alphaIndex, const WexoChannelOptionsValues& values);

 private:
  explicit WexoChannelCommands(Hooks hooks) : hooks_(std::move(hooks)) {}
  std::shared_ptr<skiabridge::RasterSession> model() const;
  // Closes each source (once, never `made`) on the next turn, unless it has
  // unsaved changes; answers the sources without unsaved changes now.
  std::vector<const void*> closeSources(std::vector<const void*> sources, const void* made = nullptr);
  void report(const std::string& text) const;
  // The planes of the request's source (16-bit when both documents are), from the cache when it holds them.
  const ApplyImageSourceCache* applyImageSource(const WexoApplyImageRequest& request,
                                                const std::vector<OpenDocument>& sources, ApplyImageSourceCache& cache);

  Hooks hooks_;
};

}  // namespace brenlow
