#pragma once

// Making an effect instance from a registered plug-in's in-context
// descriptor: the host's one-frame project properties, one RGBA float clip per
// declared clip, and parameters seeded from their declared defaults. Callers
// hold instance_mutex while they make, use and destroy an instance.

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "SkiaBridge/wexoofx/effect.h"
#include "SkiaBridge/wexoofx/registry.h"

namespace wexoofx {

// True for an input clip of `effect` the host hands the picture to:
// "Source", and every other input the plug-in does not declare optional. The
// picture is the one image this host has, so a second required input gets it
// too. A context whose inputs are all optional (a General context may declare
// them so) is still given the picture: every input then gets it but masks,
// which a picture would cut instead of feed.
bool fed_input(const Effect& effect, std::string_view name);

// Never fails; the plug-in is not called.
std::unique_ptr<Effect> make_instance(const FoundPlugin& found, int width, int height,
                                      const std::optional<RenderView>& view);
// Records that the handle belongs to the plug-in (the last owner wins).
void attribute_handle(const void* handle, const std::string& plugin_id);
// Asks GetClipPreferences; whatever the plug-in answers is discarded.
void ask_clip_preferences(const OfxPlugin* plugin, Effect* instance);

}  // namespace wexoofx
