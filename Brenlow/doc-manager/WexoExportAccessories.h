#pragma once

// The option views the export roads put below their save panels (the
// resolution, and the resolution with the layer mode of a TIFF) and the TIFF
// layers dialog of the document's TIFF save, with the mappings the roads use
// to read the answers back. The views belong to the caller, who hands them
// to the save panel through `WexoSavePanelRequest::accessory` and reads
// them after the panel closed. Main thread only.

#include <array>
#include <functional>
#include <memory>

class QComboBox;
class QDialog;
class QWidget;

namespace brenlow {

// A layer mode of a TIFF export: what the layers dialog and the TIFF
// accessory answer.
enum class WexoTiffLayersMode : int { flattened = 0, perObject = 1, perLayer = 2, cancelled = 3 };

struct WexoExportAccessories {
  // The resolutions offered, in the pop-ups' order.
  static constexpr std::array<int, 4> kDpiChoices{72, 150, 300, 600};

  struct DpiAccessory {
    std::unique_ptr<QWidget> view;
    QComboBox* dpi = nullptr;  // owned by `view`
  };
  struct TiffAccessory {
    std::unique_ptr<QWidget> view;
    QComboBox* dpi = nullptr;     // owned by `view`
    QComboBox* layers = nullptr;  // owned by `view`
  };

  // "Resolution:" and the four resolutions, 150 chosen.
  static DpiAccessory dpi_accessory();
  // The resolution and "Layers:" with Flatten, One layer per layer and One
  // layer per object, the last chosen.
  static TiffAccessory tiff_export_accessory();

  // A resolution pop-up's choice as dots per inch; an index out of range
  // counts as the nearest end.
  static int dpi_for_index(int index);
  // The TIFF accessory's layers pop-up as a mode: its order differs from
  // the dialog's.
  static WexoTiffLayersMode tiff_accessory_mode(int index);

  // The TIFF layers dialog, modal; replaceable so that a road runs headless
  // in tests. The default shows `make_tiff_layers_dialog`.
  static std::function<WexoTiffLayersMode(QWidget* parent)> ask_tiff_layers_mode;
  // The dialog itself, not yet shown: "Export TIFF", the layers pop-up
  // (Flatten, One layer per object, One layer per layer; the second chosen),
  // buttons Export then Cancel.
  static std::unique_ptr<QDialog> make_tiff_layers_dialog(QWidget* parent);
  // The PSD export's alert: "Export PSD", the same pop-up and buttons;
  // tiff_layers_answer reads it too.
  static std::unique_ptr<QDialog> make_psd_layers_dialog(QWidget* parent);
  // What a closed dialog answered: its pop-up's mode when Export was
  // pressed, cancelled otherwise (Cancel, Escape, closed).
  static WexoTiffLayersMode tiff_layers_answer(const QDialog& dialog);
  // Puts the Qt dialog back.
  static void reset();
};

}  // namespace brenlow
