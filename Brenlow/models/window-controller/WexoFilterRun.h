#pragma once

// A raster window's road for catalogue filters: from a Filter menu row (or
// the Filters palette, or action playback) through the availability checks
// to an immediate apply or the parameter dialog with live previews, and from
// OK to one history step, a debug line, the palette's recents and, while
// recording, a recorded step; also Last Filter, the Displace filter's map
// picture and the retouch commands (Frequency Separation, Seamless Clone),
// which share the dialog but neither its previews nor its recording. The
// window supplies what lives above the models through Hooks. Main thread
// only.

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Brenlow/models/dialogs/WexoFilterParamDialog.h"
#include "Brenlow/models/window-controller/WexoRasterCommand.h"
#include "raster-engine/document/mode.h"

namespace skiabridge {
class RasterSession;
}

namespace brenlow {

class WexoFilterRun : public std::enable_shared_from_this<WexoFilterRun> {
 public:
  struct DocState {
    bool isDivuz = false;
    int layerKind = 0;  // 1: pixel layer
    bool isChannelTarget = false;
    photodoc::Mode mode = photodoc::Mode::RGB;
  };

  struct Hooks {
    std::function<std::shared_ptr<skiabridge::RasterSession>()> model;
    std::function<DocState()> docState;
    std::function<platform::UserDefaults&()> defaults;
    // Foreground and background as 0xRRGGBB, read for every preview and apply.
    std::function<std::uint32_t()> foregroundRGB;
    std::function<std::uint32_t()> backgroundRGB;
    // The visible part of the image in document pixels (x, y, width, height);
    // empty when nothing is known.
    std::function<std::optional<std::array<double, 4>>()> visibleImageRect;
    // Shows the dialog as the window's one floating dialog, titled `title`;
    // false when another floating dialog is open (it is brought forward).
    // `closed` runs once when the dialog's window closes by any road.
    std::function<bool(std::shared_ptr<WexoFilterParamDialog> dialog, const std::string& title,
                       std::function<void()> closed)>
        presentDialog;
    std::function<void()> closeDialog;
    // Liquify and Pin Warp have dialogs of their own; `hasOwnDialog` says
    // which of them is there (unset: both).
    std::function<void(const std::string& id)> openOwnDialog;
    std::function<bool(const std::string& id)> hasOwnDialog;
    std::function<void(const std::string& text)> reportError;
    std::function<void()> refreshUndoTitles;
    std::function<void(const std::string& id)> noteRecent;
    std::function<bool()> isRecording;
    std::function<bool()> isPlaying;
    std::function<void(const std::string& tool, const nlohmann::json& args, const std::string& label,
                       bool dialogCapable)>
        recordStep;
    std::function<bool()> altHeld;
    // A live preview came or went (menus re-evaluate).
    std::function<void(bool processing)> processingChanged;
    // An open panel for one picture file with `message` and the button
    // `prompt`; `chosen` gets the response (1: a file was chosen) and the
    // file's path. Without it Displace cannot run.
    std::function<void(const std::string& message, const std::string& prompt,
                       std::function<void(int response, const std::string& path)> chosen)>
        chooseMapFile;
  };

  // Fires at most once: true when the dialog's filter was applied, false on
  // cancel, a refusal or a closed window.
  using PlaybackGuard = std::function<void(bool applied)>;

  static std::shared_ptr<WexoFilterRun> create(Hooks hooks);

  // Whether the catalogue filter can run from its menu row: Liquify and Pin
  // Warp when their own dialog is there, Displace when a map can be chosen,
  // Seamless Clone over a pixel layer, Frequency Separation always, any
  // other when its kernel is built.
  bool canRun(const std::string& id) const;
  void runFilter(const std::string& id);
  void showFilterDialog(const photodoc::filters::FilterSpec& spec, std::optional<WexoFilterParamValues> values,
                        PlaybackGuard guard = {});
  void previewFilter(const photodoc::filters::FilterSpec& spec, const WexoFilterParamValues& values);
  // A retouch command's dialog, without previews; its OK and Cancel close it.
  void showRetouchDialog(const std::string& id);
  // The retouch command with the dialog's numbers as one history step; true
  // when it was applied.
  bool applyRetouch(const std::string& id, const photodoc::filters::FilterSpec& spec,
                    const std::map<std::string, double>& numbers);
  // The map panel, then (when a map was loaded) `then(true)`; `then(false)`
  // on a cancelled panel or a refused picture, which the Errors window shows.
  void chooseDisplacementMap(std::function<void(bool loaded)> then);
  // The panel's answer: loads the chosen picture; true when it was loaded.
  bool loadChosenDisplacementMap(int response, const std::string& path);
  // True when the filter was applied.
  bool commitFilter(const photodoc::filters::FilterSpec& spec, const WexoFilterParamValues& values,
                    bool closeDialog);
  bool applyFilter(const photodoc::filters::FilterSpec& spec, const WexoFilterParamValues& values, bool closeDialog);
  void cancelPreviewDialog();
  std::vector<std::string> depthChannelChoices() const;
  void applyLastFilter();

  bool processing() const { return processing_; }
  // The dialog shown now, if any.
  std::shared_ptr<WexoFilterParamDialog> dialog() const { return dialog_; }
  // OK of Liquify's or Pin Warp's own dialog: `operation` as one step,
  // logged as the filter's label, " — " and `describe`; false with the
  // facade's sentence in `error`, and the dialog stays open.
  struct OwnDialogCommit {
    std::string id;
    // The recorded step ("bq_filter", {"id": id, "args": args}); none for a
    // filter effect commit, which records nothing and is no recent filter.
    std::optional<nlohmann::json> recordedArgs;
    std::function<bool(skiabridge::RasterSession&, std::string*)> operation;
    // The text after the label; without it the layer's name and the mode.
    std::function<std::string(skiabridge::RasterSession&)> describe;
  };
  bool commitOwnDialog(const OwnDialogCommit& commit, std::string* error);
  // The recorded step's arguments for a run with `values`.
  static nlohmann::json recordedArguments(const std::string& id, const WexoFilterParamValues& values);

 private:
  explicit WexoFilterRun(Hooks hooks) : hooks_(std::move(hooks)) {}
  skiabridge::WexoFilterArgsDictionary arguments(const WexoFilterParamValues& values) const;
  void setProcessing(bool processing);
  // The shared command frame over this road's hooks.
  WexoRasterCommand commandFrame();
  void endDialog(bool closeDialog);
  void presentFilterDialog(const photodoc::filters::FilterSpec& spec, std::optional<WexoFilterParamValues> values,
                           PlaybackGuard guard);

  Hooks hooks_;
  bool processing_ = false;
  std::shared_ptr<WexoFilterParamDialog> dialog_;
};

}  // namespace brenlow
