#include "Brenlow/models/window-controller/WexoOFXCommands.h"

#include "SkiaBridge/WexoDivuzModel.h"
#include "SkiaBridge/WexoOFXMessage.h"
#include "SkiaBridge/raster-facade/ofx_job.h"
#include "packages/utilities/logging/WexoDebugLog.h"
#include "packages/utilities/logging/WexoLogFile.h"
#include "platform/log.h"

namespace brenlow {

namespace {

void install_host_log() {
  skiabridge::WexoDivuzModel::setOFXHostLog([](const std::string& line) { utilities::WexoLogFile::log("OFX", line); });
}

}  // namespace

bool WexoOFXCommands::canRunPlugin(const std::string& identifier) const {
  if (identifier.empty()) return false;
  auto model = hooks_.model ? hooks_.model() : nullptr;
  if (!model || !model->hasDocument()) return false;
  return !hooks_.editable || !hooks_.editable().count(identifier);
}

void WexoOFXCommands::runPlugin(const std::string& identifier) {
  if (!canRunPlugin(identifier)) return;
  if (skiabridge::WexoDivuzModel::ofxScanHasRun() || !hooks_.scanThen) {
    applyPlugin(identifier, nlohmann::json::object(), false);
    return;
  }
  std::weak_ptr<WexoOFXCommands> weak = weak_from_this();
  hooks_.scanThen([weak, identifier] {
    if (auto self = weak.lock()) self->applyPlugin(identifier, nlohmann::json::object(), false);
  });
}

bool WexoOFXCommands::applyPlugin(const std::string& identifier, const nlohmann::json& params, bool closeDialog) {
  auto model = hooks_.model ? hooks_.model() : nullptr;
  if (!model || !model->hasDocument()) {
    if (closeDialog && hooks_.closeDialog) hooks_.closeDialog();
    return false;
  }
  if (hooks_.endPreview) hooks_.endPreview();
  install_host_log();
  const std::uint64_t serial = skiabridge::WexoDivuzModel::ofxMessageSerial();
  std::string error;
  const bool ok = model->ofx().applyOFXPlugin(identifier, params, &error);
  const auto messages = skiabridge::WexoDivuzModel::ofxMessagesForPlugin(identifier, serial);
  const std::string where = model->activeLayerName() + " (" + model->modeName() + ")";
  utilities::WexoLogFile::log("OFX", "apply " + identifier + " with " + std::to_string(params.is_object() ? params.size() : 0) +
                              " parameter(s): " + (ok ? "applied to " + where : "FAILED — " + (error.empty() ? "?" : error)) +
                              "; the plug-in said " + std::to_string(messages.size()) + " message(s)");
  if (ok) {
    utilities::WexoDebugLog::log("filter", "OpenFX " + identifier + " — " + where);
    if (hooks_.documentDidChange) hooks_.documentDidChange();
    if (hooks_.refreshUndoTitles) hooks_.refreshUndoTitles();
  } else {
    platform::log(platform::LogLevel::Err, "ofx", "OpenFX " + identifier + " failed: " + (error.empty() ? "?" : error));
    if (hooks_.reportError)
      hooks_.reportError("OpenFX: " + (error.empty() ? std::string("the plug-in could not be applied") : error));
  }
  for (const auto& message : messages)
    utilities::WexoDebugLog::log("filter", "OpenFX " + identifier + " [" + message.type + "] " + message.text);
  if (ok && messages.empty() && closeDialog && hooks_.closeDialog) hooks_.closeDialog();
  return ok;
}

}  // namespace brenlow
