#pragma once

// Points the app-support settings of the process's user defaults at a
// loopback server for one test and removes them afterwards.

#include <string>

#include "platform/main_queue.h"
#include "platform/user_defaults.h"

namespace korvi::testing {

class AppSupportSettings {
 public:
  AppSupportSettings(const std::string& endpoint, const std::string& key = "0123456789abcdef0123456789abcdef") {
    platform::mark_main_thread();
    set(endpoint, key);
  }
  ~AppSupportSettings() {
    for (const char* k : {"WexoFeedbackEndpoint", "WexoFeedbackIngestKey", "WexoSendDiagnosticLogs"})
      platform::UserDefaults::shared().remove(k);
  }
  AppSupportSettings(const AppSupportSettings&) = delete;
  AppSupportSettings& operator=(const AppSupportSettings&) = delete;

  void set(const std::string& endpoint, const std::string& key) {
    platform::UserDefaults::shared().set("WexoFeedbackEndpoint", endpoint);
    platform::UserDefaults::shared().set("WexoFeedbackIngestKey", key);
  }
};

}  // namespace korvi::testing
