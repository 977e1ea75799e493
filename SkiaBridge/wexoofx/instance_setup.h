#pragma once

// Making an effect instance from a registered plug-in's in-context
// descriptor: the host's one-frame project properties, one RGBA float clip per
// declared clip, and parameters seeded from their declared defaults. Callers
// hold instance_mutex while they make, use and destroy an instance.

#include <memory>
#include <optional>
#include <string>

#include "SkiaBridge/wexoofx/effect.h"
#include "SkiaBridge/wexoofx/registry.h"

namespace wexoofx {

// Never fails; the plug-in is not called.
std::unique_ptr<Effect> make_instance(const FoundPlugin& found, int width, int height,
                                      const std::optional<RenderView>& view);
// Records that the handle belongs to the plug-in (the last owner wins).
void attribute_handle(const void* handle, const std::string& plugin_id);
// Asks GetClipPreferences; whatever the plug-in answers is discarded.
void ask_clip_preferences(const OfxPlugin* plugin, Effect* instance);

}  // namespace wexoofx
