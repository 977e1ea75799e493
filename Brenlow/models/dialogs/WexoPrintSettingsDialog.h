#pragma once

// File ▸ Print of a raster window: the Print Settings dialog's state and
// rules. It edits a copy of the document's print info and the print
// settings, shows the paper, the printable box and the image where it will
// land (with its marks), and offers named presets. It never prints: Print
// stores the settings and calls onPrint, and the print run reads them back.
// WexoPrintSettingsDialogWidget shows it. Main thread only.

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Brenlow/models/geometry/print_page_layout.h"
#include "Brenlow/models/settings/WexoPrintPreset.h"
#include "Brenlow/models/settings/print_settings.h"
#include "SkiaBridge/raster-facade/print_composites.h"

namespace platform {
class UserDefaults;
}

namespace brenlow {

class WexoPrintSettingsDialog {
 public:
  // Fixed for the dialog's life.
  struct Inputs {
    std::int64_t cols = 1;
    std::int64_t rows = 1;
    double dpi = 72;
    bool docIs16Bit = false;
    std::string docName = "Untitled";
  };
  struct Hooks {
    std::function<void()> onPageSetup;   // edits printInfo() and stores it
    std::function<void()> onInfoEdited;  // stores printInfo()
    std::function<void()> onPrint;
    // Without a printer the page can go to a PDF file instead.
    std::function<void()> onSaveAsPDF;
    std::function<void()> onClose;
    std::function<std::vector<std::string>()> printerNames;
    std::function<bool(const std::string&)> printerExists;
    // The preview picture for Convert to CMYK and the plate (-1 full);
    // null with a sentence when there is none.
    std::function<std::shared_ptr<const skiabridge::WexoPrintImage>(bool cmyk, std::int64_t plate, std::string* error)>
        previewImage;
    // The Save Print Preset prompt: the typed name, nothing when cancelled.
    std::function<std::optional<std::string>(const std::string& proposed)> askPresetName;
    std::function<void(const std::string&)> reportError;
  };

  // The settings as the dialog holds them.
  struct Settings {
    std::int64_t copies = 1;
    bool scaleToFit = false;
    double scalePercent = 100;
    bool centered = true;
    double topInches = 0;
    double leftInches = 0;
    WexoPrintUnit unit = WexoPrintUnit::inches;
    bool landscape = false;
    std::string printerName;
    bool cornerCrop = false;
    bool registration = false;
    bool labels = false;
    bool convert16To8 = false;
    bool convertToCMYK = false;
  };

  // Seeded from the stored settings, the stored presets and `info`.
  WexoPrintSettingsDialog(platform::UserDefaults& defaults, Inputs inputs, WexoPrintInfo info, Hooks hooks);

  const Inputs& inputs() const { return inputs_; }
  const Settings& settings() const { return s_; }
  // The installed queues, asked once when the dialog opens.
  const std::vector<std::string>& printerNames() const { return printer_names_; }
  bool hasPrinter() const { return !printer_names_.empty(); }
  WexoPrintInfo& printInfo() { return info_; }
  const WexoPrintInfo& printInfo() const { return info_; }

  // Derived values (points).
  std::array<double, 2> paperPoints() const;
  WexoPrintRect imageableRect() const;
  WexoPrintRect printableBox() const;  // top-left origin
  std::array<double, 2> naturalSize() const;
  // Crop, registration, labels, or the colour bars the print run adds.
  bool marksEnabled() const;
  WexoPrintMarks previewMarks() const;
  double effectiveScale() const;
  std::array<double, 2> imageOffset() const;
  // The image on the sheet (top-left origin).
  WexoPrintRect imageRect() const;
  bool imageIsClipped() const;
  std::string sizeLabel() const;
  std::string resolutionCaption() const;
  // Which fields and boxes take input.
  bool positionEditable() const { return !s_.centered; }
  bool sizeEditable() const { return !s_.scaleToFit; }
  // Every print picture has 8 bits per sample already.
  bool convert16To8Enabled() const { return false; }
  int decimals() const { return s_.unit == WexoPrintUnit::points ? 1 : 2; }

  // The number fields in the display unit.
  double topField() const;
  double leftField() const;
  double scaleField() const;
  double heightField() const;
  double widthField() const;
  void enterTop(double value);
  void enterLeft(double value);
  void enterScale(double value);
  void enterHeight(double value);
  void enterWidth(double value);
  void enterCopies(double value);

  void setScaleToFit(bool on);
  void setCentered(bool on);
  void setUnit(WexoPrintUnit unit);
  void setLandscape(bool landscape);
  void setPrinterName(const std::string& name);
  void setCornerCrop(bool on);
  void setRegistration(bool on);
  void setLabels(bool on);
  void setConvert16To8(bool on);
  void setConvertToCMYK(bool on);

  // The preview.
  std::int64_t previewPlate() const { return preview_plate_; }
  const std::shared_ptr<const skiabridge::WexoPrintImage>& preview() const { return preview_; }
  std::uint64_t previewSerial() const { return preview_serial_; }
  void togglePreviewPlate(std::int64_t plate);
  void refreshPreview();
  // A drag in the preview, in paper points since it began.
  void dragImage(bool ended, double dx, double dy);
  bool dragging() const { return drag_anchor_.has_value(); }
  std::uint64_t geomTick() const { return geom_tick_; }

  // Buttons.
  void pageSetup();
  void cancel();
  void done();
  void print();
  void saveAsPDF();
  void persistSettings();

  // Presets.
  const std::vector<std::string>& presetNames() const { return preset_names_; }
  const std::string& presetSelection() const { return preset_selection_; }
  WexoPrintPreset currentSettings() const;
  // The menu chose "custom", "p:" + name, "save" or "delete".
  void choosePreset(const std::string& value);
  void applyPreset(const WexoPrintPreset& preset);

  std::function<void()> changed;

 private:
  void presetSelectionChanged(const std::string& from, const std::string& to);
  void promptSavePreset(const std::string& previous);
  void settingsDidChange();
  void centerChanged();
  void printerChanged();
  void reloadPresetNames();
  void report(const std::string& sentence);
  // Runs `edit`, then the reactions of a settings change.
  template <class Edit>
  void edit(Edit&& edit);
  void notify();

  platform::UserDefaults& defaults_;
  Inputs inputs_;
  WexoPrintInfo info_;
  Hooks hooks_;
  Settings s_;
  bool colour_bars_ = false;
  std::int64_t preview_plate_ = -1;
  std::shared_ptr<const skiabridge::WexoPrintImage> preview_;
  std::uint64_t preview_serial_ = 0;
  std::optional<std::array<double, 2>> drag_anchor_;
  std::uint64_t geom_tick_ = 0;
  std::vector<std::string> preset_names_;
  std::vector<std::string> printer_names_;
  std::string preset_selection_ = "custom";
  bool suppress_center_side_effect_ = false;
  bool applying_preset_ = false;
};

}  // namespace brenlow
