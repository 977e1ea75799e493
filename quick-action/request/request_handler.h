#pragma once

// One use of the Quick Action: finds the conversion kind, hands the selected
// files to the engine and ends the request, completed, or after one alert
// listing every file that failed, cancelled with the combined error.

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "quick-action/engine/quick_action_engine.h"
#include "quick-action/foundation/quick_action_error.h"
#include "quick-action/foundation/quick_action_kind.h"

namespace quickaction {

// What the file manager asked for: the options that name the action and the
// selected items, paths or file URIs.
struct QuickActionRequest {
  std::optional<std::string> kind;  // --kind
  std::optional<std::string> name;  // --name
  std::vector<std::string> items;
};

// How a request ends; exactly one of the two is called, once.
class RequestContext {
 public:
  virtual ~RequestContext() = default;
  virtual void completeRequest() = 0;
  virtual void cancelRequest(const RequestError& error) = 0;
};

// What the program's front end offers the request: windows, or, without a
// display, standard error.
class QuickActionUI {
 public:
  virtual ~QuickActionUI() = default;
  // A warning with one OK button; returns once dismissed. Any thread: off the
  // main thread it waits for the main thread to show it.
  virtual void presentAlert(const std::string& title, const std::string& message) = 0;
  // The save dialog for a sibling the folder refused; any thread, as above.
  virtual std::optional<std::filesystem::path> askForDestination(const Plan& plan, const std::string& fileName) = 0;
  // Runs `work` on the main thread later.
  virtual void postToMain(std::function<void()> work) = 0;
};

class KorviQuickActionRequestHandler {
 public:
  // Returns at once; the request ends later through `context`. `context` and
  // `ui` must outlive the request.
  void beginRequest(const QuickActionRequest& request, RequestContext& context, QuickActionUI& ui);

  // Ends a request whose files were converted with `errors` left over;
  // `title` heads the alert.
  static void finish(RequestContext& context, const std::string& title,
                     const std::vector<KorviQuickActionError>& errors, QuickActionUI& ui);

  // An engine whose save dialogs go through `ui`.
  static std::shared_ptr<KorviQuickActionEngine> makeEngine(KorviQuickActionKind kind, ColorSpaceRef target,
                                                            QuickActionUI& ui);
};

// Quality given to the lossy writers.
inline constexpr double kLossyQuality = 0.9;

}  // namespace quickaction
