#pragma once

// The state behind the colour-profile chooser: the profiles in the pop-up
// (built-ins, a separator, then installed ones under names no built-in
// has), the remembered choice, and Convert and Cancel.

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "quick-action/colour/color_profile_catalog.h"
#include "quick-action/request/request_handler.h"
#include "quick-action/settings/quick_action_defaults.h"

namespace quickaction {

class ProfileChooser {
 public:
  struct MenuItem {
    std::string title;
    int tag = -1;  // index into profiles(); -1 for the separator
    bool separator = false;
  };
  enum class State { choosing, converting };
  enum class ConvertResult { beep, noImages, started };

  ProfileChooser(QuickActionDefaults& defaults, std::vector<KorviColorProfile> builtIns,
                 std::vector<KorviColorProfile> installed);

  const std::vector<KorviColorProfile>& profiles() const { return profiles_; }
  const std::vector<MenuItem>& menu() const { return menu_; }

  int selectedTag() const { return selected_tag_; }
  // -1 selects nothing.
  void selectTag(int tag) { selected_tag_ = tag; }
  std::optional<KorviColorProfile> selectedProfile() const;

  State state() const { return state_; }
  // The batch has called back: the spinner stops, the controls stay off.
  bool finished() const { return finished_; }
  // Called on the main thread whenever state() changes.
  void onStateChanged(std::function<void()> changed) { changed_ = std::move(changed); }

  // Remembers the selected profile and converts the request's items to it;
  // the request ends through `context` when the batch is done. Beeps (and
  // nothing more) when nothing is selected; with no items the request is
  // cancelled with code 3 and the panel stays as it is.
  ConvertResult convert(const QuickActionRequest& request, RequestContext& context, QuickActionUI& ui);

  // The user's cancellation.
  void cancel(RequestContext& context);

  static constexpr const char* kAlertTitle = "Convert Color Profile could not convert every image";

 private:
  QuickActionDefaults& defaults_;
  std::vector<KorviColorProfile> profiles_;
  std::vector<MenuItem> menu_;
  int selected_tag_ = -1;
  State state_ = State::choosing;
  bool finished_ = false;
  std::function<void()> changed_;
};

}  // namespace quickaction
