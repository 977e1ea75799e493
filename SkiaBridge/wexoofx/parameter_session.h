#pragma once

// The parameter session: while the plug-in dialog is open the host keeps one
// live instance of its plug-in, edits reach it as instance-changed actions,
// and every call answers the records with the instance's current values. At
// most one session exists; all of it is guarded by instance_mutex.

#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "SkiaBridge/values/WexoOFXParam.h"
#include "SkiaBridge/wexoofx/effect.h"

namespace wexoofx {

extern std::unique_ptr<Effect> session_instance;
extern std::string session_plugin_id;
extern const OfxPlugin* session_plugin;
// The project size sessions are made at; 0 means 1920 × 1080.
extern double dialog_frame_width;
extern double dialog_frame_height;

void set_dialog_frame_size(double width, double height);
// Ends any session and starts one; the records of its parameters (the
// declared defaults when CreateInstance is refused, empty when the plug-in is
// not registered). Takes registry_mutex, then instance_mutex.
std::vector<skiabridge::WexoOFXParam> begin_session(const std::string& identifier);
// Empty when no session runs for `identifier`.
std::vector<skiabridge::WexoOFXParam> session_set_param(const std::string& name, const nlohmann::json& values,
                                                        const std::string& identifier);
// The caller holds instance_mutex.
void end_session();

}  // namespace wexoofx
