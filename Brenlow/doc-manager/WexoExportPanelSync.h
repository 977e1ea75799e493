#pragma once

// Companions of the raster export panels: each keeps the save panel's file
// type and the name's extension in step with the format chosen in its
// accessory, and writes every change of its controls to the user defaults
// at once, so the next export starts from the last choices. A companion
// refers to its panel weakly and does nothing once the panel is gone; it
// lives as long as the export that made it. Main thread only.

#include <QPointer>

#include <string>
#include <vector>

#include "Brenlow/doc-manager/WexoHistoricalFormatDesc.h"

class QCheckBox;
class QComboBox;
class QFileDialog;
class QLabel;
class QLineEdit;
class QSlider;
class QWidget;

namespace brenlow {

// The readout beside a quality slider: the position, two spaces and the
// stored quality in percent ("10  (83%)").
std::string quality_readout_text(int position, double quality);

class WexoIconExportPanelSync {
 public:
  explicit WexoIconExportPanelSync(QFileDialog* panel) : panel(panel) {}
  // The format pop-up's choice: 1 ICO, anything else ICNS; renames.
  void format_changed(int index);
  // The panel's type box selects that type (read back as its
  // "wexoContentType" property); with renaming the name takes its extension.
  void apply_icon_type(bool icns, bool rename_extension);
  // Binds the panel once it is made: the format pop-up and the type box
  // each choose for both, and the pop-up's choice applies without renaming.
  void attach(QFileDialog* panel, QComboBox* popup);

  QPointer<QFileDialog> panel;
};

class WexoHEICSExportPanelSync {
 public:
  // Builds its own view: "Quality:", the slider and its readout.
  WexoHEICSExportPanelSync();
  ~WexoHEICSExportPanelSync();
  WexoHEICSExportPanelSync(const WexoHEICSExportPanelSync&) = delete;
  WexoHEICSExportPanelSync& operator=(const WexoHEICSExportPanelSync&) = delete;
  void quality_changed();

  QPointer<QWidget> view;  // owned; handed to the panel as its accessory
  QSlider* slider = nullptr;
  QLabel* readout = nullptr;
};

class WexoAnimationExportPanelSync {
 public:
  WexoAnimationExportPanelSync(QFileDialog* panel, std::string baseName);
  ~WexoAnimationExportPanelSync();
  WexoAnimationExportPanelSync(const WexoAnimationExportPanelSync&) = delete;
  WexoAnimationExportPanelSync& operator=(const WexoAnimationExportPanelSync&) = delete;
  // Binds the panel once it is made (a companion made before its panel):
  // the format pop-up and the type box each choose for both, and the stored
  // format applies with renaming.
  void attach(QFileDialog* panel);
  void format_changed(int index);
  void timing_changed();
  void lossless_changed(bool on);
  void quality_changed();

  QPointer<QWidget> view;  // owned; handed to the panel as its accessory
  QPointer<QFileDialog> panel;
  std::string baseName;
  QComboBox* formatPopup = nullptr;
  QLineEdit* delayField = nullptr;
  QLineEdit* loopField = nullptr;
  QCheckBox* losslessBox = nullptr;
  QSlider* qualitySlider = nullptr;
  QLabel* qualityLabel = nullptr;
  QLabel* qualityReadout = nullptr;

 private:
  void apply_file_type(bool rename_extension);
  void refresh();
};

// Export Historical's companion: the type box lists the formats of `list`
// (each the type of its writer's save-format row, any file without one),
// the pop-up's choice selected; choosing in either renames to the entry's
// extension, while the choice the panel opens with does not.
class WexoHistoricalExportPanelSync {
 public:
  WexoHistoricalExportPanelSync(QFileDialog* panel, QComboBox* popup, std::vector<WexoHistoricalFormatDesc> list);
  WexoHistoricalExportPanelSync(const WexoHistoricalExportPanelSync&) = delete;
  WexoHistoricalExportPanelSync& operator=(const WexoHistoricalExportPanelSync&) = delete;
  void format_changed(int index);

  QPointer<QFileDialog> panel;
  QComboBox* popup = nullptr;
  std::vector<WexoHistoricalFormatDesc> list;

 private:
  void apply(int index, bool rename_extension);
};

}  // namespace brenlow
