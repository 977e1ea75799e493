#pragma once

// Paints the develop panel from the layout record and the develop values:
// header, section headers with their eyes and veils, slider rows, check
// rows, reset boxes, the scrollbar and the footer's Reset all. The element
// being pressed is known only by its button code.

#include <QFont>
#include <QString>

#include <string>
#include <vector>

#include "Brenlow/camera-raw/HeskDevelopControls.h"
#include "Brenlow/camera-raw/HeskOutputProfiles.h"
#include "Brenlow/camera-raw/HeskRawLayout.h"

class QPainter;

namespace brenlow {

struct HeskPanelPaintState {
  const HeskDevelopState* develop = nullptr;
  int pressedButton = 0;
  int dragIndex = -1;
  bool cropMode = false;
  // The aspect preset shown selected: the edited one in crop mode.
  int cropPreset = 2;
  // The sensor's aspect (long over short), 0 for a full frame.
  float cameraAspect = 0;
  // The lens profile as the profile row names it, empty for none found.
  std::string lensDisplay;
  // The profile is being looked up.
  bool lensBusy = false;
  // The Film section's separation view 0..7.
  int cmykDebug = 0;
  bool scopeEyeOpen = true;
  // "zoom", "crop" or "straighten".
  std::string activeTool = "zoom";
  // The HSL point being dragged (graph and index), -1 for none.
  int hslActiveMode = -1, hslActiveIndex = -1;
  std::string title, cameraLine;
  // The preset last applied or saved, empty for none.
  std::string presetName;
  // A save is running; a picture is shown (the save buttons need one).
  bool saving = false;
  bool displayImage = false;
  // The host takes Save Alias (the button acts only then).
  bool saveAliasAnswered = false;
  // The Output ▸ Profile list (entries, selection, open state) and, while
  // it is open, its rectangle over the panel.
  const HeskOutputProfiles* profiles = nullptr;
  QRectF profileList;
  // The Look section's plug-in: its identifier (empty for none), label,
  // whether a bake runs, its switch and how many parameters it carries.
  // The parameters row acts only where the host has an editor for them.
  struct OFX {
    std::string identifier, label;
    bool busy = false, enabled = true, paramsEditable = false;
    // Somebody offers plug-ins to choose from (the chooser acts then).
    bool choosable = false;
    int paramCount = 0;
  } ofx;
};

// The plug-in row's text: "None" (saying so where nobody offers plug-ins),
// else the label (the identifier when it has none), with "…" while a bake
// runs.
std::string HeskOFXRowText(const HeskPanelPaintState::OFX& ofx);
// "OFX parameters…" with the count of a chosen plug-in's parameters; where
// the host has no editor, says so.
std::string HeskOFXParamsRowText(const HeskPanelPaintState::OFX& ofx);

// A button of the footer as it is drawn: its label, button code, primary
// look and whether it acts.
struct HeskFooterButton {
  QRectF rect;
  const char* label = "";
  int code = 0;
  bool primary = false;
  bool enabled = true;
};
// The footer's buttons present in `layout`, in drawing order. Save TIFF
// reads "Saving…" while saving; it, Save HDR and Save Alias act only when
// not saving and a picture is shown, Save Alias only for a host that takes
// it; Reset all, Cancel and Save always.
std::vector<HeskFooterButton> HeskFooterButtons(const HeskRawLayout& layout, const HeskPanelPaintState& state);

// The header's preset label, "Preset: " and the applied preset's name (an
// em dash for none), and its rectangle at the header's right (button 20).
std::string HeskHeaderPresetLabel(const std::string& presetName);
QRectF HeskHeaderPresetRect(const HeskRawLayout& layout, const std::string& presetName, const QFont& base);

// "w:h" of the first known ratio within 0.4 % of `ratio`, else "%.2f:1";
// empty for 0 or less.
std::string HeskFormatAspect(float ratio);
// Names of the nine crop aspect presets and the eight separation views.
const char* HeskCropPresetName(int preset);
const char* HeskSeparationDebugName(int index);

// Whether a section's name and eye show as changed.
bool HeskSectionModified(const HeskDevelopState& state, int section);
// Whether a reset box is active (its control is off its default).
bool HeskControlModified(const HeskDevelopState& state, int code);

void HeskDrawDevelopPanel(QPainter& g, const HeskRawLayout& layout, const HeskPanelPaintState& state,
                          const QFont& base);

}  // namespace brenlow
