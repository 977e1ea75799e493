#pragma once

// What a test of the controls stands on: the offscreen application and a
// settings owner over user defaults in a private folder.

#include "Brenlow/tests/qt_test_app.h"
#include "packages/utilities/settings/CRPrefUIObj.h"
#include "platform/user_defaults.h"
#include "testing/temp_dir.h"

namespace brenlow {

struct ControlsSandbox {
  struct App {
    App() { ensure_qt_test_application(); }
  } app;
  korvi::testing::TempDir dir;
  platform::UserDefaults defaults{dir / "defaults.json"};
  utilities::CRPrefUIObj pref{defaults};

  void set_units(const std::string& units) {
    utilities::CRSettings next = pref.settings();
    next.units = units;
    pref.set_settings(next);
  }
};

}  // namespace brenlow
