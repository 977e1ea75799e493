/*
 * Checks a request, starts an engine on its files and ends the request from the engine's
 * completion callback. A missing or unknown kind, or an empty item list, cancels it at once
 * without an engine. The engine's save questions and its main-thread work both go to the UI, which
 * is held by reference.
 */
#include "quick-action/request/request_handler.h"

namespace quickaction {

std::shared_ptr<KorviQuickActionEngine> KorviQuickActionRequestHandler::makeEngine(KorviQuickActionKind kind,
                                                                                  ColorSpaceRef target,
                                                                                  QuickActionUI& ui) {
  return std::make_shared<KorviQuickActionEngine>(
      kind, std::move(target), kLossyQuality,
      [&ui](const Plan& plan, const std::string& fileName) { return ui.askForDestination(plan, fileName); });
}

void KorviQuickActionRequestHandler::beginRequest(const QuickActionRequest& request, RequestContext& context,
                                                  QuickActionUI& ui) {
  const std::optional<KorviQuickActionKind> kind = kind_from_option(request.kind);
  // Converting to a profile needs a target space, and this path passes the engine a null one.
  if (!kind || *kind == KorviQuickActionKind::convertColorProfile) {
    context.cancelRequest(no_kind_error());
    return;
  }
  if (request.items.empty()) {
    context.cancelRequest(no_image_error());
    return;
  }
  const std::string title = display_name(*kind, request.name) + " could not convert every image";
  // The title is copied into the callback because the local string is gone once this function
  // returns.
  makeEngine(*kind, nullptr, ui)->convert(
      request.items,
      [&context, &ui, title](BatchResult result) { finish(context, title, result.errors, ui); },
      [&ui](std::function<void()> work) { ui.postToMain(std::move(work)); });
}

void KorviQuickActionRequestHandler::finish(RequestContext& context, const std::string& title,
                                            const std::vector<KorviQuickActionError>& errors, QuickActionUI& ui) {
  if (errors.empty()) {
    context.completeRequest();
    return;
  }
  const RequestError combined_error = combined(errors);
  // The alert returns once dismissed, so the request is cancelled only after the user has answered
  // it.
  ui.presentAlert(title, combined_error.description);
  context.cancelRequest(combined_error);
}

}  // namespace quickaction
