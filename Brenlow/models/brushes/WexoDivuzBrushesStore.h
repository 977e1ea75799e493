#pragma once

// The raster brush presets: the 24 built-ins the brush service supplies, the
// user's presets with their groups, the selected preset and a thumbnail
// cache. The user's part lives in the user defaults and is written at every
// change. Choosing a preset writes its tip into the shared tool options; a
// hand edit of size or hardness there drops a shaped or sampled selection.
// Sampled tips are checked wherever they enter (sides 1…999, exactly rows ×
// cols bytes); a stored preset that does not read is set aside under a
// backup key rather than lost, and the others still load. Main thread only.

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "Brenlow/models/brushes/brush_requests.h"
#include "Brenlow/models/observable/WexoObservableObject.h"
#include "Brenlow/models/tool-options/WexoToolOptionsModel.h"
#include "platform/timer.h"

namespace platform {
class UserDefaults;
}

namespace brenlow {

// One preset.
struct WexoDivuzBrush {
  // "builtin-" and the shape number, or a UUID for a user preset.
  std::string id;
  std::string name;
  // 1…24: one of the built-in tip shapes; anything else: none.
  std::int64_t shapeId = 0;
  std::int64_t diameter = 13;
  std::int64_t hardness = 100;
  std::int64_t spacing = 25;
  // A sampled tip: tipRows × tipCols bytes as standard base64.
  std::int64_t tipRows = 0;
  std::int64_t tipCols = 0;
  std::string tipBase64;
  // None or empty: ungrouped.
  std::optional<std::string> group;

  bool has_shape() const { return shapeId >= 1 && shapeId <= 24; }
  bool has_tip() const { return tipRows > 0 && tipCols > 0 && !tipBase64.empty(); }
  // The tip's bytes when its sides are 1…999 and it decodes to rows × cols.
  std::optional<std::vector<std::uint8_t>> tipBytes() const;
  bool operator==(const WexoDivuzBrush&) const = default;
};

// The stored form: every key but "group" required, of its type; a tip that
// is present must be a whole one (see tipBytes). None for anything else.
std::optional<WexoDivuzBrush> brush_from_json(const nlohmann::json& object);
nlohmann::json brush_to_json(const WexoDivuzBrush& brush);

inline constexpr const char* kBrushesSelectedKey = "bq.brushes.selected";
inline constexpr const char* kBrushesCustomKey = "bq.brushes.custom";
inline constexpr const char* kBrushesGroupsKey = "bq.brushes.groups";
inline constexpr const char* kBrushesCollapsedKey = "bq.brushes.collapsed";
// Where stored presets that do not read are kept: a JSON array, each unread
// entry appended once.
inline constexpr const char* kBrushesUnreadableKey = "bq.brushes.custom.unreadable";
inline constexpr const char* kFallbackBrushId = "builtin-4";

class WexoDivuzBrushesStore : public WexoObservableObject, public WexoRoundTipListener {
 public:
  static WexoDivuzBrushesStore& shared();

  // Reads the user's part. `options` null: the process's shared tool options,
  // looked up at each use.
  explicit WexoDivuzBrushesStore(platform::UserDefaults& defaults, WexoToolOptionsModel* options = nullptr);
  WexoDivuzBrushesStore(const WexoDivuzBrushesStore&) = delete;
  WexoDivuzBrushesStore& operator=(const WexoDivuzBrushesStore&) = delete;

  std::vector<WexoDivuzBrush> builtIns;
  std::vector<WexoDivuzBrush> customs;
  std::vector<std::string> declaredGroups;
  std::set<std::string> collapsedGroups;
  std::string selectedId;
  // Raised after each change the grid redraws from.
  std::uint64_t tick = 0;
  // A transient line for the palette.
  std::optional<std::string> status;
  std::map<std::string, WexoTipImage> thumbs;
  // Set while a preset is written into the tool options.
  bool applying_preset = false;
  // The system beep of a refused deletion.
  std::function<void()> beep;

  std::vector<WexoDivuzBrush> allBrushes() const;
  std::vector<std::string> groups() const;
  std::vector<WexoDivuzBrush> ungroupedCustoms() const;
  std::vector<WexoDivuzBrush> customs_in_group(const std::string& name) const;
  std::set<std::string> brushIds(const std::string& group) const;
  std::optional<WexoDivuzBrush> selectedBrush() const;
  std::string nextGroupName() const;
  // The proposed name of a new defined brush: "Custom " and a number no
  // preset bears.
  std::string nextCustomName() const;

  std::optional<std::string> createGroup(const std::string& name);
  void toggleCollapsed(const std::string& name);
  void expandGroup(const std::string& name);
  void moveBrushes(const std::set<std::string>& ids, const std::optional<std::string>& group);
  void renameGroup(const std::string& from, const std::string& to);
  void deleteGroupKeepingBrushes(const std::string& name);
  void deleteGroupAndBrushes(const std::string& name);
  // Takes the presets in with new ids and names no preset bears; the count
  // added. Their tips' text is the readers' to check; a tip whose sides or
  // length do not fit is dropped.
  std::size_t addImportedBrushes(std::vector<WexoDivuzBrush> presets, const std::optional<std::string>& group);
  WexoDivuzBrush newBrushFromSliders();
  void deleteBrush(const WexoDivuzBrush& preset);

  // Selects the preset and writes it into the tool options: size, hardness
  // and spacing through their setters first, then its shape and tip.
  void applyRasterBrushPreset(const WexoDivuzBrush& preset);
  void applyRasterBrushPreset(const WexoDivuzBrush& preset, WexoToolOptionsModel& options);
  void slidersDidChange(std::optional<double> diameter, std::optional<double> hardness, std::optional<double> spacing);
  // After a hand-set diameter or hardness made the tool round: a shaped or
  // sampled selection no longer describes the brush and is dropped.
  void deselectUnlessRound() override;
  void noteBrushEditedByHand() { deselectUnlessRound(); }
  // Asks the brush service once for the built-ins, then reconciles the
  // selection with the tool options.
  void loadBuiltIns();
  std::optional<WexoTipImage> thumbnail(const WexoDivuzBrush& preset);
  // Shown for 6 seconds unless a newer line replaces it.
  void setStatus(const std::string& text);
  void saveCustoms();
  void saveGroups();

 private:
  WexoToolOptionsModel& options() const;
  const WexoDivuzBrush* find(const std::string& id) const;
  WexoDivuzBrush* findCustom(const std::string& id);
  void readCustoms();
  void setAside(const std::vector<nlohmann::json>& unread);
  void select(const std::string& id);
  void bump();
  void applyFallback();
  void reconcileSelection();

  platform::UserDefaults& defaults_;
  WexoToolOptionsModel* options_;
  // One per line set; each clears only its own text.
  std::vector<platform::Timer> status_timers_;
};

}  // namespace brenlow
