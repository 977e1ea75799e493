#pragma once

// The experimental tools, off until the user switches them on in the Beta
// Tools palette: their table, and the shared state that reads and writes
// their switches (each a Boolean user default named after the tool; other
// code reads the user default itself). Main thread only.

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "Brenlow/models/observable/WexoObservableObject.h"

namespace platform {
class UserDefaults;
}

namespace brenlow {

enum class WexoBetaToolPanel { hatch_fill };

struct WexoBetaTool {
  std::string key;  // the switch's user default
  std::string title;
  std::string blurb;
  bool needs_relaunch = false;  // the switch takes effect at the next launch
  std::optional<WexoBetaToolPanel> panel;  // shown under the row while on
  bool toggle = false;                     // the row has a checkbox

  static const std::vector<WexoBetaTool>& all();
};

inline constexpr const char* kBetaRelaunchNote = " Takes effect at the next launch of the app.";

class WexoBetaToolsState : public WexoObservableObject {
 public:
  static WexoBetaToolsState& shared();
  explicit WexoBetaToolsState(platform::UserDefaults& defaults, const std::vector<WexoBetaTool>& tools = WexoBetaTool::all());

  WexoPublished<std::map<std::string, bool>> values{*this, {}};

  void reload();
  bool isOn(const std::string& key) const;
  void setOn(const std::string& key, bool on);
  bool needsRelaunch() const;
  // Each time the Beta Tools or the Hatch palette is shown.
  void snapshotAtOpen();
  const std::vector<WexoBetaTool>& tools() const { return tools_; }

 private:
  platform::UserDefaults& defaults_;
  std::vector<WexoBetaTool> tools_;
  std::map<std::string, bool> at_open_;
};

}  // namespace brenlow
