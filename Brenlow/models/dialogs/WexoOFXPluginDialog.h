#pragma once

// The state and rules of the OpenFX plug-in dialog, free of Qt: the plug-in
// list, the selected plug-in's live parameter session, the edited values
// (only edits are kept; everything else shows its default), the sections
// with their collapse, bypass and mix state, the parameter dictionary that
// Apply and every preview hand over, and the preview schedule (a draft pass
// 80 ms after the last change, a viewport pass 400 ms after the draft). The
// widget (WexoOFXPluginDialogWidget) draws it and calls `changed` hooks.
// Main thread only; host calls that can take long run through Host.

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "Brenlow/models/dialogs/WexoOFXMessage.h"
#include "SkiaBridge/values/WexoOFXParam.h"
#include "SkiaBridge/values/WexoOFXPlugin.h"
#include "platform/timer.h"

namespace platform {
class UserDefaults;
}

namespace brenlow {

// One component of a parameter's value: a number, or a text for strings
// and string choices.
struct WexoOFXValue {
  enum class Kind { number, text };
  Kind kind = Kind::number;
  double number = 0;
  std::string text;

  static WexoOFXValue num(double value) { return {Kind::number, value, {}}; }
  static WexoOFXValue str(std::string value) { return {Kind::text, 0, std::move(value)}; }
  bool isText() const { return kind == Kind::text; }
  // Exact: the same kind and the same number or text.
  bool operator==(const WexoOFXValue& other) const {
    return kind == other.kind && (kind == Kind::text ? text == other.text : number == other.number);
  }
};

using WexoOFXValueList = std::vector<WexoOFXValue>;

class WexoOFXPluginDialog : public std::enable_shared_from_this<WexoOFXPluginDialog> {
 public:
  using Param = skiabridge::WexoOFXParam;

  // A run of consecutive visible parameters with one group path.
  struct ParamSection {
    int id = 0;
    std::string title;  // the path's last group name; empty outside any group
    std::string key;    // the path joined by " ▸ "
    std::vector<Param> params;
  };

  struct PanelItem {
    enum class Kind { numeric, popups, check, color, text };
    int id = 0;
    Kind kind = Kind::numeric;
    std::vector<Param> params;    // one, or the run of choices of `popups`
    std::optional<Param> toggle;  // `numeric` only: the switch folded into it
  };

  enum PreviewQuality { kDraft = 0, kViewport = 1 };

  // What the dialog reaches outside itself; tests run it inline.
  struct Host {
    // Runs work off the main thread; its answer comes back through `main`.
    std::function<void(std::function<void()>)> background;
    std::function<void(std::function<void()>)> main;
    std::function<bool()> scanHasRun;
    // Runs a scan; the folders' fingerprint taken before it.
    std::function<std::optional<std::string>()> scan;
    std::function<std::vector<skiabridge::WexoOFXPlugin>()> plugins;
    std::function<std::vector<Param>(const std::string& identifier)> beginSession;
    std::function<std::vector<Param>(const std::string& name, const nlohmann::json& values,
                                     const std::string& identifier)>
        setParam;
    std::function<void()> endSession;
    std::function<std::vector<WexoOFXMessage>(const std::string& identifier)> messages;
    // The menus' plug-in list: told a scan starts, then handed its result.
    std::function<void()> menusScanStarting;
    std::function<void(std::vector<skiabridge::WexoOFXPlugin>, std::optional<std::string>)> adoptScan;
    // A line of the debug log file under "OFX".
    std::function<void(const std::string&)> log;
    // The window that holds the dialog fits itself to the new content.
    std::function<void()> refit;
  };

  struct Config {
    std::function<void(const std::string& identifier, const nlohmann::json& params)> onApply;
    std::function<void()> onCancel;
    // Optional; `done` is called once the preview is armed, refused or dropped.
    std::function<void(const std::string& identifier, const nlohmann::json& params, int quality,
                       std::function<void()> done)>
        onPreview;
    std::function<void()> onResetPreview;
    std::optional<std::string> initialSelection;
    bool lockedToPlugin = false;
  };

  static constexpr int kDraftDelayMs = 80;
  static constexpr int kViewportDelayMs = 400;

  static std::shared_ptr<WexoOFXPluginDialog> create(Config config, Host host, platform::UserDefaults& defaults);
  WexoOFXPluginDialog(Config config, Host host, platform::UserDefaults& defaults);
  ~WexoOFXPluginDialog();

  // The view redraws: `structure` when rows come or go (new parameters,
  // sections folded, the typed field moved), else values only.
  std::function<void(bool structure)> changed;

  // ---- Pure rules ----
  static int componentCount(const std::string& type);
  static bool isIntegerType(const std::string& type);
  static bool isLiveEditType(const std::string& type);
  static WexoOFXValueList defaultValues(const Param& param);
  static bool valuesMatch(const WexoOFXValue& a, const WexoOFXValue& b, bool integer);
  static std::vector<Param> visibleParamsOf(const std::vector<Param>& params);
  static std::vector<ParamSection> sectionsOf(const std::vector<Param>& visible);
  static std::optional<std::string> enableBaseName(const std::string& label);
  static std::optional<Param> enableTarget(const std::string& base, const std::vector<Param>& params,
                                           const std::set<std::string>& claimed);
  static std::optional<Param> groupToggle(const std::string& title, const std::vector<Param>& params);
  static std::vector<PanelItem> panelItems(const std::vector<Param>& params, const std::optional<Param>& excluding);
  static std::string componentLabel(const Param& param, int index);
  static std::optional<std::pair<double, double>> sliderRange(const Param& param, int index);
  static std::pair<double, double> fieldRange(const Param& param, int index);
  static double sliderStep(const Param& param, int index);
  static std::string messageDetail(const WexoOFXMessage& message);
  static bool previewEnabledDefault(const platform::UserDefaults& defaults);
  static std::set<std::string> loadCollapsedGroups(const platform::UserDefaults& defaults, const std::string& pluginId);
  static void saveCollapsedGroups(platform::UserDefaults& defaults, const std::set<std::string>& groups,
                                  const std::string& pluginId);

  // ---- State ----
  const Config& config() const { return config_; }
  const std::vector<skiabridge::WexoOFXPlugin>& plugins() const { return plugins_; }
  bool scanning() const { return scanning_; }
  const std::optional<std::string>& selected() const { return selected_; }
  const std::vector<Param>& params() const { return params_; }
  const std::map<std::string, WexoOFXValueList>& values() const { return values_; }
  const std::map<std::string, WexoOFXValueList>& baseline() const { return baseline_; }
  bool loadingParams() const { return loadingParams_; }
  bool optionHeld() const { return optionHeld_; }
  void setOptionHeld(bool held) { optionHeld_ = held; }
  const std::vector<WexoOFXMessage>& messages() const { return messages_; }
  const std::set<std::string>& collapsedGroups() const { return collapsedGroups_; }
  const std::set<std::string>& bypassedGroups() const { return bypassedGroups_; }
  bool previewOn() const { return previewOn_; }
  double mix() const { return mix_; }
  const std::map<std::string, double>& sectionMixes() const { return sectionMix_; }
  int renderingCount() const { return renderingCount_; }
  bool previewPending() const { return previewTimer_.active() || previewStage_ != 0; }
  int revertEpoch() const { return revertEpoch_; }
  const std::optional<std::string>& editingKey() const { return editingKey_; }
  void setEditingKey(std::optional<std::string> key);
  // Losing focus: cleared only if no other component took it meanwhile.
  void endEditing(const std::string& key);

  std::vector<Param> visibleParams() const { return visibleParamsOf(params_); }
  std::vector<ParamSection> sections() const { return sectionsOf(visibleParams()); }
  bool isModified() const;
  // The dictionary Apply and the previews hand over.
  nlohmann::json parameterDictionary() const;
  // (height, maximum height) of the parameter list in points.
  std::pair<double, double> estimatedListHeight() const;

  // ---- Values ----
  WexoOFXValueList currentValues(const Param& param) const;
  WexoOFXValueList revertTarget(const Param& param) const;
  void setComponent(const Param& param, int index, const WexoOFXValue& value);
  bool componentDiffers(const Param& param, int index) const;
  bool paramDiffers(const Param& param) const { return differsFromBaseline({param}); }
  bool differsFromBaseline(const std::vector<Param>& params) const;
  void revertComponent(const Param& param, int index, const std::optional<Param>& toggle);
  void revertParam(const Param& param);
  void revertSection(const std::string& key, const std::vector<Param>& params);
  // Component bindings of the rows.
  double componentNumber(const Param& param, int index) const;
  void setComponentNumber(const Param& param, int index, double value);
  std::string componentText(const Param& param, int index) const;
  bool toggleOn(const Param& param) const;
  void setToggle(const Param& param, bool on);
  int choiceIndex(const Param& param) const;
  void setChoiceIndex(const Param& param, int index);
  std::string textOf(const Param& param) const;
  void setText(const Param& param, const std::string& text);
  // sRGB 0…1, clamped for display.
  std::array<double, 3> colourShown(const Param& param) const;
  void setColour(const Param& param, double red, double green, double blue);
  int opacityShown(const Param& param) const;
  void setOpacity(const Param& param, double percent);

  // ---- Sections ----
  double sectionMix(const std::string& key) const;
  void setSectionMix(const std::string& key, double percent);
  void setExpanded(const std::string& key, bool expanded);
  void setAllGroups(bool expanded);
  // Sends a section at its baseline; an edit of one of its parameters
  // switches it back on.
  void setBypassed(const std::string& key, bool bypassed);

  // ---- Footer and mix ----
  void setPreviewOn(bool on);
  void setMix(double value);
  void resetMix();
  void apply();
  void cancelOrRevert();
  void revertAll();
  void scanAgain() { loadPlugins(true); }
  bool applyDisabled() const { return scanning_ || !selected_; }

  // ---- Life ----
  // The dialog appeared: the first plug-in listing starts.
  void appeared() { loadPlugins(false); }
  void select(std::optional<std::string> identifier);
  void loadPlugins(bool force);
  void refreshMessages();
  void dialogDisappeared();
  void schedulePreview();
  // The text the preview's log line carries for the section mixes.
  std::string sectionMixSummary() const;

 private:
  void reloadParameters();
  void loadSessionParams(const std::string& identifier);
  void pushToLiveSession(const Param& param);
  void sendEdit(const std::string& name, const nlohmann::json& values, const std::string& identifier);
  void adoptRefreshedParams(std::vector<Param> params);
  void reenableSection(const Param& edited);
  void cancelPreview();
  void runPreviewStage(std::uint64_t generation, int quality, const std::string& identifier,
                       const nlohmann::json& dictionary);
  void log(const std::string& line) const;
  void notify(bool structure) const;
  void storeCollapsed();
  std::string selectedOrMark() const { return selected_ ? *selected_ : std::string("?"); }

  Config config_;
  Host host_;
  platform::UserDefaults& defaults_;
  std::vector<skiabridge::WexoOFXPlugin> plugins_;
  bool scanning_ = true;
  std::optional<std::string> selected_;
  std::vector<Param> params_;
  std::map<std::string, WexoOFXValueList> values_;
  std::map<std::string, WexoOFXValueList> baseline_;
  bool loadingParams_ = false;
  bool optionHeld_ = false;
  std::vector<WexoOFXMessage> messages_;
  std::set<std::string> collapsedGroups_;
  std::set<std::string> bypassedGroups_;
  bool previewOn_ = true;
  double mix_ = 100;
  std::map<std::string, double> sectionMix_;
  int renderingCount_ = 0;
  int revertEpoch_ = 0;
  std::optional<std::string> editingKey_;
  // The preview task: a generation that every cancel moves on, its timer,
  // and which pass it is in (0 none, 1 waiting for or rendering the draft,
  // 2 for the viewport pass).
  std::uint64_t previewGeneration_ = 0;
  platform::Timer previewTimer_;
  int previewStage_ = 0;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace brenlow
