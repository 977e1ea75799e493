#pragma once

// A raster window's Image ▸ Mode conversions: the flatten prompt for targets
// that need one layer, the refusal alert, the Grayscale discard prompt, the
// conversion through the raster command frame (one "Convert Mode" step,
// recorded as `bq_mode` while recording) and what the window refreshes
// afterwards. The window supplies prompts and refreshes through Hooks. Main
// thread only; prompt callbacks hold this weakly.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "Brenlow/models/dialogs/WexoBitmapConversionDialog.h"
#include "Brenlow/models/dialogs/WexoIndexedColorDialog.h"
#include "Brenlow/models/dialogs/WexoModePrompt.h"
#include "Brenlow/models/window-controller/WexoRasterCommand.h"
#include "SkiaBridge/values/WexoDivuzChannelInfo.h"
#include "SkiaBridge/values/WexoDivuzConvertOptions.h"

namespace brenlow {

class WexoColorTableDialog;

class WexoModeCommands : public std::enable_shared_from_this<WexoModeCommands> {
 public:
  struct Hooks {
    // The raster command frame's hooks (facade, recorder, Errors window).
    WexoRasterCommand::Hooks frame;
    // A question with a confirm button; `confirmed` runs only on confirm,
    // after the question closed. False when another dialog is open (it is
    // brought forward instead).
    std::function<bool(const WexoModePrompt& prompt, std::function<void()> confirmed)> ask;
    // A warning with one OK button.
    std::function<void(const std::string& message, const std::string& informative)> alert;
    // The target's dialog in the window's floating dialog; `apply` runs
    // after the dialog closed. False when another dialog is open (it is
    // brought forward instead).
    std::function<bool(double documentDpi, bool hasPattern,
                       std::function<void(const WexoBitmapConversionValues&)> apply)>
        bitmapDialog;
    std::function<bool(std::int64_t maximumSizeRatio, std::function<void(std::int64_t ratio)> apply)>
        bitmapToGrayDialog;
    std::function<bool(std::int64_t exactColorCount, std::int64_t defaultExactDepth,
                       std::function<void(const WexoIndexedColorValues&)> apply)>
        indexedDialog;
    // Runs `block` on the next turn of the main queue.
    std::function<void(std::function<void()> block)> post;
    // Separation Setup's stored press values over the defaults.
    std::function<void(skiabridge::WexoDivuzConvertOptions& options)> separationSettings;
    // Status-bar size, titles, the Channels palette and the window's state.
    std::function<void()> documentConverted;
    // The Color Table dialog as the window's floating dialog; false when
    // another dialog is open (it is brought forward instead).
    std::function<bool(std::shared_ptr<WexoColorTableDialog>)> presentColorTable;
    // Closes the floating dialog unless it closed already.
    std::function<void()> closeDialog;
    // Application-modal file panels; none when cancelled.
    std::function<std::optional<std::filesystem::path>(const std::string& title)> chooseColorTableToLoad;
    std::function<std::optional<std::filesystem::path>(const std::string& title, const std::string& proposedName)>
        chooseColorTableToSave;
  };

  static std::shared_ptr<WexoModeCommands> create(Hooks hooks);

  // Titles ("Bitmap" ... "Multichannel", "RGB Color" for unknown numbers)
  // and recorded target words ("bitmap" ... "multichannel", else "rgb").
  static std::string modeTitle(std::int64_t mode);
  static std::string modeWord(std::int64_t mode);
  // The recorded arguments of a conversion.
  static nlohmann::json modeConversionArgs(std::int64_t mode, const skiabridge::WexoDivuzConvertOptions& options);
  // The flatten prompt, and its lines as one text.
  static WexoModePrompt flattenPrompt(std::int64_t mode, std::int64_t layerCount, bool discardsAlphaChannels);
  static std::string flattenPromptText(std::int64_t mode, std::int64_t layerCount, bool discardsAlphaChannels) {
    return flattenPrompt(mode, layerCount, discardsAlphaChannels).text();
  }

  // The menu row's id ("bitmap" ... "lab-color", "multichannel"); unknown
  // ids do nothing.
  void setModeRow(const std::string& row);
  // Pre-checks and the flatten prompt, then convertMode.
  void setMode(std::int64_t mode);
  // The refusal check and the target's prompt, then runModeConversion.
  void convertMode(std::int64_t mode);
  bool runModeConversion(std::int64_t mode, const skiabridge::WexoDivuzConvertOptions& options);
  // "depth-16" is 16 bits per channel, any other row 8.
  void setDepthRow(const std::string& row);
  // One facade call; never recorded.
  void setBitDepth(std::int64_t depth);

  // Image ▸ Color Table: the built-in table a row applies at once ("Black
  // Body", "Gray Scale", "Spectrum"), empty for any other row.
  static std::string colorTableNameForRow(const std::string& row);
  // Replaces an Indexed document's table by the row's built-in table as one
  // "Color Table" step; other rows do nothing.
  void applyColorTableRow(const std::string& row);
  // `x_color_table`: "color-table-edit" opens the dialog, a built-in row
  // applies its table, any other row does nothing.
  void colorTableCommand(const std::string& row);
  void showColorTable();
  // One "Color Table" step (none for an equal table); a refusal goes to the
  // Errors window as "Color Table: …".
  bool applyColorTable(const std::vector<std::uint8_t>& table, const std::string& name);
  // ACT files are read only when they are regular files of at most this
  // many bytes (a table and its 4-byte trailer).
  static constexpr std::size_t kMaxColorTableFileBytes = 772;
  // The dialog's Load… and Save…: the panel, then the file. A file that
  // cannot be read is told in the dialog ("… could not be read."); a failed
  // save in the Errors window ("Save Color Table: …").
  void loadColorTableFile(std::function<void(const std::vector<std::uint8_t>&)> loaded,
                          std::function<void(const std::string&)> unreadable);
  void saveColorTableFile(const std::vector<std::uint8_t>& table);

  // One item of Image ▸ Channel.
  struct ChannelMenuItem {
    std::string title;
    std::int64_t row = 0;
    bool checked = false;
    bool separatorBefore = false;
  };
  // The channels in the model's order, a separator before an alpha channel
  // that follows a colour channel.
  static std::vector<ChannelMenuItem> channelMenuItems(const std::vector<skiabridge::WexoDivuzChannelInfo>& channels);
  // Makes the channel of that row the target.
  void selectChannel(std::int64_t row);

 private:
  explicit WexoModeCommands(Hooks hooks) : hooks_(std::move(hooks)) {}
  std::shared_ptr<skiabridge::RasterSession> documentModel() const;
  void refuse(std::int64_t mode, const std::string& reason) const;
  void block(std::int64_t mode, const std::string& blocker) const;
  void runLater(std::function<void()> block) const;
  void flattenThenConvert(std::int64_t mode);

  Hooks hooks_;
};

}  // namespace brenlow
