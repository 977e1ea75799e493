/*
 * Merges the profiles into one list with a matching menu, picks the starting selection and runs
 * the conversion to the chosen profile. A menu tag is an index into that list, so the list must
 * keep its order once the menu is built. Converting stores the choice, switches the state and
 * starts an engine, whose completion callback marks the batch finished, notifies and then ends the
 * request.
 */
#include "quick-action/request/profile_chooser.h"

#include <algorithm>
#include <cctype>
#include <set>

namespace quickaction {

namespace {

// The lambda takes unsigned char because std::tolower is undefined for the negative values that
// bytes above 127 can have as plain char.
std::string lower(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
  return text;
}

}  // namespace

ProfileChooser::ProfileChooser(QuickActionDefaults& defaults, std::vector<KorviColorProfile> builtIns,
                               std::vector<KorviColorProfile> installed)
    : defaults_(defaults) {
  std::set<std::string> builtin_names;
  for (const KorviColorProfile& p : builtIns) builtin_names.insert(lower(p.name));
  // Taken before the move below; it is also the index of the first installed profile.
  const std::size_t builtin_count = builtIns.size();
  profiles_ = std::move(builtIns);
  for (KorviColorProfile& p : installed) {
    if (!builtin_names.count(lower(p.name))) profiles_.push_back(std::move(p));
  }
  for (std::size_t i = 0; i < profiles_.size(); ++i) {
    // With 8 built-ins the separator goes in just before index 8, so it appears only if an
    // installed profile follows. Without built-ins there is none.
    if (i == builtin_count && i > 0) menu_.push_back({{}, -1, true});
    menu_.push_back({profiles_[i].name, static_cast<int>(i), false});
  }
  selected_tag_ = profiles_.empty() ? -1 : 0;
  // A remembered name that matches no profile leaves the first one selected.
  if (const std::optional<std::string> last = defaults_.string(kLastProfileKey)) {
    for (std::size_t i = 0; i < profiles_.size(); ++i) {
      if (profiles_[i].name == *last) {
        selected_tag_ = static_cast<int>(i);
        break;
      }
    }
  }
}

std::optional<KorviColorProfile> ProfileChooser::selectedProfile() const {
  // selectTag stores whatever it is given, so the range is checked here.
  if (selected_tag_ < 0 || selected_tag_ >= static_cast<int>(profiles_.size())) return std::nullopt;
  return profiles_[static_cast<std::size_t>(selected_tag_)];
}

ProfileChooser::ConvertResult ProfileChooser::convert(const QuickActionRequest& request, RequestContext& context,
                                                      QuickActionUI& ui) {
  const std::optional<KorviColorProfile> profile = selectedProfile();
  if (!profile) return ConvertResult::beep;
  // Remembered before the images are looked at, so a failed request keeps it too.
  defaults_.setString(kLastProfileKey, profile->name);
  if (request.items.empty()) {
    context.cancelRequest(no_image_error());
    return ConvertResult::noImages;
  }
  state_ = State::converting;
  if (changed_) changed_();
  KorviQuickActionRequestHandler::makeEngine(KorviQuickActionKind::convertColorProfile, profile->space, ui)
      ->convert(
          request.items,
          [this, &context, &ui](BatchResult result) {
            // Runs after convert has returned, so the chooser, the context and the UI must live
            // until the batch ends.
            finished_ = true;
            if (changed_) changed_();
            KorviQuickActionRequestHandler::finish(context, kAlertTitle, result.errors, ui);
          },
          [&ui](std::function<void()> work) { ui.postToMain(std::move(work)); });
  return ConvertResult::started;
}

void ProfileChooser::cancel(RequestContext& context) { context.cancelRequest(user_cancelled_error()); }

}  // namespace quickaction
