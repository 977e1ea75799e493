#pragma once

// Settings ▸ General: the canvas options, the Color Proof new documents
// start with and its look file, baking on save, opaque panels and the
// Feedback intro card, over the settings record (every write replaces the
// record, which saves it). It reacts to the stored values whoever changes
// them: a new real-time-zoom value re-applies every window's view
// preferences, a new bake rule drops the save panel's remembered choice
// ("WexoDivuzBakeLUTPreview"), a new opaque-panels value posts
// "WexoOpaquePanelsChanged". The proof broadcast follows the pane's own
// proof writes. Rows this build cannot honour are disabled with the reason.
// Main thread.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Brenlow/models/window-controller/WexoLUTPreset.h"
#include "platform/observer_list.h"

namespace platform {
class UserDefaults;
}
namespace utilities {
class CRPrefUIObj;
struct CRSettings;
}  // namespace utilities

namespace brenlow {

class WexoGeneralPaneModel {
 public:
  struct Hooks {
    // Every open window applies its view preferences again.
    std::function<void()> applyViewPreferences;
    // The Color Proof default changed: the menu and every window follow.
    std::function<void()> broadcastProof;
  };
  struct ProofChoice {
    std::string tag;  // a preset's storage id; "" is Off, "custom" the look file
    std::string label;
  };

  static constexpr const char* kRealtimeZoomReason =
      "Not available in this build: the canvas has no continuous zoom drag, so the Zoom tool clicks in steps and "
      "drags a marquee.";
  static constexpr const char* kEDRReason = "SDR only: this build draws the canvas in standard dynamic range.";

  WexoGeneralPaneModel(utilities::CRPrefUIObj& prefs, platform::UserDefaults& defaults, WexoLookFolders folders,
                       Hooks hooks);
  ~WexoGeneralPaneModel();
  WexoGeneralPaneModel(const WexoGeneralPaneModel&) = delete;
  WexoGeneralPaneModel& operator=(const WexoGeneralPaneModel&) = delete;

  bool realtimeZoom() const;
  void setRealtimeZoom(bool on);
  bool realtimeZoomAvailable() const { return false; }

  bool useEDR() const;
  bool edrAvailable() const { return false; }
  // "Monitor: <name> — EDR ×2.5 (potential ×4.0)" or the SDR-only line;
  // headrooms are clamped to 1 … 64, an empty name reads "display".
  static std::string edrStatusLine(const std::string& monitor, double now, double potential);

  std::vector<ProofChoice> proofChoices() const;
  std::string proofSelection() const;
  void selectProof(const std::string& tag);
  // The chooser stored a look file.
  void customLUTChosen(const std::string& path);
  bool hasCustomLUT() const;
  // The look file's name, or "No LUT selected"; the help shows the full path.
  std::string customLUTName() const;
  std::string customLUTHelp() const;
  void clearCustomLUT();

  bool bakeOnSave() const;
  void setBakeOnSave(bool on);
  bool opaquePanels() const;
  void setOpaquePanels(bool on);
  bool showFeedbackIntro() const;
  void setShowFeedbackIntro(bool on);

  std::uint64_t addObserver(std::function<void()> observer) { return observers_.add(std::move(observer)); }
  void removeObserver(std::uint64_t id) { observers_.remove(id); }

 private:
  void write(const std::function<void(utilities::CRSettings&)>& edit);
  void storedChanged(const utilities::CRSettings& next);

  utilities::CRPrefUIObj& prefs_;
  platform::UserDefaults& defaults_;
  WexoLookFolders folders_;
  Hooks hooks_;
  std::uint64_t prefs_observer_ = 0;
  platform::ObserverList<> observers_;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace brenlow
