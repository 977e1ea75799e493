/*
 * Implements the image effect suite as plain functions gathered into one table for plug-ins to
 * call. Handles are the addresses of the host's own records, so a call casts back to the effect or
 * clip and reads it directly. Clips are defined by name, looked up later, and answer image
 * requests from whatever pixels are bound to them at that moment. Failures return a status code,
 * and with tracing on, missing clips and images are noted as well.
 */
#include "SkiaBridge/wexoofx/image_effect_suite.h"

#include <cstdio>
#include <cstdlib>
#include <string>

#include "SkiaBridge/wexoofx/effect.h"
#include "SkiaBridge/wexoofx/render_driver.h"
#include "SkiaBridge/wexoofx/trace.h"
#include "platform/numbers.h"

namespace wexoofx {

namespace {

// Tells a name that was never set, shown as "?", from one set to empty text, which first_string
// alone can't separate.
std::string clip_name(const Clip& clip) {
  std::string name = first_string(clip.props, "OfxPropName");
  return clip.props.strings.count(std::string_view("OfxPropName")) ? name : "?";
}

// A null region stands for the full frame; otherwise the corners print as x1 y1 x2 y2 with one
// decimal.
std::string region_text(const OfxRectD* region) {
  if (!region) return "full frame";
  return "[" + platform::format_fixed(region->x1, 1) + " " + platform::format_fixed(region->y1, 1) + " " +
         platform::format_fixed(region->x2, 1) + " " + platform::format_fixed(region->y2, 1) + "]";
}

std::string joined(const Clip& clip, std::string_view name) {
  std::string text;
  for (const std::string& value : all_strings(clip.props, name)) text += (text.empty() ? "" : ",") + value;
  return text.empty() ? "(none declared)" : text;
}

// The cast holds because props is the first member of Effect. Moving another member in front of it
// would break this handle.
OfxStatus get_property_set(OfxImageEffectHandle effect, OfxPropertySetHandle* out) {
  if (!effect || !out) return kOfxStatErrBadHandle;
  *out = reinterpret_cast<OfxPropertySetHandle>(effect);
  return kOfxStatOK;
}

OfxStatus get_param_set(OfxImageEffectHandle effect, OfxParamSetHandle* out) {
  if (!effect || !out) return kOfxStatErrBadHandle;
  *out = Effect::from(effect)->param_set.handle();
  return kOfxStatOK;
}

// Defining a name again replaces the old clip and destroys it, so handles to the earlier one
// become invalid.
OfxStatus clip_define(OfxImageEffectHandle effect, const char* name, OfxPropertySetHandle* props) {
  if (!effect || !name) return kOfxStatErrBadHandle;
  if (trace_enabled) trace(std::string("clip define '") + name + "'");
  auto clip = std::make_unique<Clip>();
  put_string(clip->props, "OfxPropName", 0, name);
  // Taken before the move, yet it stays valid: moving the unique_ptr hands over ownership and
  // leaves the Clip at its address.
  if (props) *props = clip->props.handle();
  Effect::from(effect)->clips[name] = std::move(clip);
  return kOfxStatOK;
}

// Either output may be null if the caller wants just the other. On a miss neither is written, so
// the status must be checked first.
OfxStatus clip_get_handle(OfxImageEffectHandle effect, const char* name, OfxImageClipHandle* out,
                          OfxPropertySetHandle* props) {
  if (!effect || !name) return kOfxStatErrBadHandle;
  auto& clips = Effect::from(effect)->clips;
  // The map's transparent comparison lets a string_view search it without building a string.
  auto found = clips.find(std::string_view(name));
  if (found == clips.end()) {
    if (trace_enabled) {
      trace(std::string("clip MISS   clipGetHandle('") + name + "') → ErrUnknown — this effect defined no such clip");
      note_missing_feature("clip getHandle missed");
    }
    return kOfxStatErrUnknown;
  }
  if (out) *out = found->second->handle();
  if (props) *props = found->second->props.handle();
  return kOfxStatOK;
}

// Relies on props being first in Clip, as the effect's version does for Effect.
OfxStatus clip_get_property_set(OfxImageClipHandle clip, OfxPropertySetHandle* out) {
  if (!clip || !out) return kOfxStatErrBadHandle;
  *out = reinterpret_cast<OfxPropertySetHandle>(clip);
  return kOfxStatOK;
}

// The time is ignored and the region serves just the trace line; the caller gets the whole bound
// image. The handle is the clip's own image record, so repeated calls return the same one and
// binding other pixels changes what it describes.
OfxStatus clip_get_image(OfxImageClipHandle handle, OfxTime, const OfxRectD* region, OfxPropertySetHandle* out) {
  if (!handle || !out) return kOfxStatErrBadHandle;
  Clip* clip = Clip::from(handle);
  if (clip->has_image) {
    *out = clip->image.handle();
    if (trace_enabled)
      trace("clip image  '" + clip_name(*clip) + "' region " + region_text(region) + " — asked: components[" +
            joined(*clip, "OfxImageEffectPropSupportedComponents") + "] depths[" +
            joined(*clip, "OfxImageEffectPropSupportedPixelDepths") +
            "] · given: OfxImageComponentRGBA OfxBitDepthFloat bounds[0 0 " + std::to_string(clip->width) + " " +
            std::to_string(clip->height) + "] rowBytes " + std::to_string(static_cast<long long>(clip->width) * 16));
    return kOfxStatOK;
  }
  *out = nullptr;
  if (trace_enabled) {
    trace("clip FAIL   clipGetImage('" + clip_name(*clip) + "') region " + region_text(region) +
          " → NO IMAGE (kOfxStatFailed) — this host feeds Source and Output only");
    note_missing_feature("clip '" + clip_name(*clip) + "' has no image");
  }
  return kOfxStatFailed;
}

// Nothing to release, since clip_get_image neither allocates nor counts references. The pixels
// last until the clip is bound again or unbound.
OfxStatus clip_release_image(OfxPropertySetHandle) { return kOfxStatOK; }

// The region is the clip's pixel size from the origin, so for a windowed binding it covers the
// whole buffer and not just the window. An unbound clip has width 0: it gets a zeroed rectangle
// and a failure status.
OfxStatus clip_get_rod(OfxImageClipHandle handle, OfxTime, OfxRectD* bounds) {
  if (!handle || !bounds) return kOfxStatErrBadHandle;
  Clip* clip = Clip::from(handle);
  if (clip->width <= 0) {
    *bounds = {0, 0, 0, 0};
    if (trace_enabled) {
      trace("clip FAIL   clipGetRegionOfDefinition → kOfxStatFailed (no image on this clip)");
      note_missing_feature("clip rod unavailable");
    }
    return kOfxStatFailed;
  }
  *bounds = {0, 0, static_cast<double>(clip->width), static_cast<double>(clip->height)};
  if (trace_enabled)
    trace("clip rod    [0 0 " + std::to_string(clip->width) + " " + std::to_string(clip->height) + "]");
  return kOfxStatOK;
}

// 1 once the preview it renders is superseded or the user cancels the apply.
int abort_render(OfxImageEffectHandle) { return render_cancelled() ? 1 : 0; }

// The handle is the malloc pointer itself and isn't tied to the effect, so the plug-in has to free
// it.
OfxStatus image_memory_alloc(OfxImageEffectHandle, size_t bytes, OfxImageMemoryHandle* out) {
  if (!out) return kOfxStatErrBadHandle;
  *out = reinterpret_cast<OfxImageMemoryHandle>(std::malloc(bytes));
  // malloc may return null for zero bytes, which counts as success here and not as lack of memory.
  return *out || bytes == 0 ? kOfxStatOK : kOfxStatErrMemory;
}

// A null handle is fine, as free ignores it.
OfxStatus image_memory_free(OfxImageMemoryHandle handle) {
  std::free(handle);
  return kOfxStatOK;
}

// Blocks never move, so locking just hands the pointer back and needs no count or matching unlock.
OfxStatus image_memory_lock(OfxImageMemoryHandle handle, void** out) {
  if (out) *out = handle;
  return kOfxStatOK;
}

OfxStatus image_memory_unlock(OfxImageMemoryHandle) { return kOfxStatOK; }

}  // namespace

// Filled by position, so the order must follow the members of OfxImageEffectSuiteV1. Swapping
// image_memory_free and image_memory_unlock would still compile, as their signatures match.
const OfxImageEffectSuiteV1 image_effect_suite = {
    get_property_set, get_param_set,      clip_define,        clip_get_handle,   clip_get_property_set,
    clip_get_image,   clip_release_image, clip_get_rod,       abort_render,      image_memory_alloc,
    image_memory_free, image_memory_lock, image_memory_unlock};

}  // namespace wexoofx
