/*
 * Turns a plug-in's in-context descriptor into an independent instance: property sets are copied,
 * parameters receive starting values, and the clips and the instance itself are stamped with fixed
 * one-frame settings. make_instance does this without calling the plug-in, using seed_defaults for
 * parameters and fed_input to decide which clips count as connected. ask_clip_preferences is the
 * one function here that calls the plug-in, and it needs the clips already in place.
 * attribute_handle writes to the owner map shared with the message store, under message_mutex.
 */
#include "SkiaBridge/wexoofx/instance_setup.h"

#include <cmath>

#include "SkiaBridge/wexoofx/message_store.h"
#include "SkiaBridge/wexoofx/trace.h"

namespace wexoofx {

namespace {

// Each value array gets at least one slot, so element 0 exists even for a type that holds no
// values. Normalised defaults are turned into pixels before to_view_space runs, so that call sees
// one kind of coordinate.
void seed_defaults(Param& param, const RenderView& view, int width, int height) {
  ParamValueShape shape = param_value_shape(param.type);
  const size_t slots = static_cast<size_t>(std::max(1, shape.count));
  param.reals.assign(slots, 0.0);
  param.ints.assign(slots, 0);
  param.texts.assign(slots, std::string());
  const auto doubles = param.props.doubles.find(std::string_view("OfxParamPropDefault"));
  const auto ints = param.props.ints.find(std::string_view("OfxParamPropDefault"));
  const auto texts = param.props.strings.find(std::string_view("OfxParamPropDefault"));
  const bool has_doubles = doubles != param.props.doubles.end();
  for (size_t i = 0; i < static_cast<size_t>(shape.count); ++i) {
    if (has_doubles && i < doubles->second.size()) {
      param.reals[i] = doubles->second[i];
      param.ints[i] = round_to_int(doubles->second[i]);
    }
    if (ints != param.props.ints.end() && i < ints->second.size()) {
      param.ints[i] = ints->second[i];
      // Doubles take precedence for the real slot: defaults of 2.6 (double) and 4 (int) give real
      // 2.6 and int 4, while an int default of 4 alone gives 4 in both.
      if (!has_doubles) param.reals[i] = ints->second[i];
    }
    if (texts != param.props.strings.end() && i < texts->second.size()) param.texts[i] = texts->second[i];
  }
  SpatialAxes axes = spatial_axes(param);
  if ((axes.x_position || axes.y_position || axes.x_size || axes.y_size) &&
      first_string(param.props, "OfxParamPropDefaultCoordinateSystem") == "OfxParamCoordinatesNormalised") {
    // A normalised x of 0.5 in a view 1920 wide in full becomes 960. A full size that is zero or
    // less falls back to the instance's own size.
    const double fx = view.full_width > 0 ? view.full_width : width;
    const double fy = view.full_height > 0 ? view.full_height : height;
    if (param.type == "OfxParamTypeDouble2D" && param.reals.size() >= 2) {
      if (axes.x_position || axes.x_size) param.reals[0] *= fx;
      if (axes.y_position || axes.y_size) param.reals[1] *= fy;
    } else if (!param.reals.empty()) {
      // Slot 0 can follow only one axis here, so x wins when both are flagged.
      if (axes.x_position || axes.x_size) param.reals[0] *= fx;
      else if (axes.y_position || axes.y_size) param.reals[0] *= fy;
    }
  }
  to_view_space(param, view);
}

// A property that is absent or has no values reads as false.
bool int_flag(const Clip& clip, std::string_view name) {
  auto value = clip.props.ints.find(name);
  return value != clip.props.ints.end() && !value->second.empty() && value->second[0] != 0;
}

// "Source" counts as required even when the plug-in declares it optional.
bool required_input(std::string_view name, const Clip& clip) {
  return name == "Source" || !int_flag(clip, "OfxImageClipPropOptional");
}

}  // namespace

// With optional inputs A and B, B being a mask, A is fed and B is not. Add a required input C and
// only C is fed. "Output" and unknown names give false.
bool fed_input(const Effect& effect, std::string_view name) {
  auto clip = effect.clips.find(name);
  if (name == "Output" || clip == effect.clips.end()) return false;
  if (required_input(clip->first, *clip->second)) return true;
  for (const auto& [other, input] : effect.clips)
    if (other != "Output" && required_input(other, *input)) return false;
  return !int_flag(*clip->second, "OfxImageClipPropIsMask");
}

std::unique_ptr<Effect> make_instance(const FoundPlugin& found, int width, int height,
                                      const std::optional<RenderView>& view_in) {
  const RenderView view = view_in.value_or(RenderView{0, 0, 0, 0, 1});
  auto instance = std::make_unique<Effect>();
  const Effect& descriptor = *found.descriptor;
  instance->props = descriptor.props;
  instance->props.label = "instance";
  instance->param_set.props = descriptor.param_set.props;
  for (const auto& source : descriptor.param_set.params) {
    auto param = std::make_unique<Param>();
    param->name = source->name;
    param->type = source->type;
    param->props = source->props;
    param->props.label = "props";
    param->curves = source->curves;
    // Type and props must be copied before this call, which reads both.
    seed_defaults(*param, view, width, height);
    instance->param_set.params.push_back(std::move(param));
  }
  for (const auto& [name, source] : descriptor.clips) {
    auto clip = std::make_unique<Clip>();
    clip->props = source->props;
    clip->props.label = "clip";
    PropertySet& p = clip->props;
    // Written after the descriptor's properties are copied, so the host's fixed values replace
    // what the plug-in declared under the same names.
    put_string(p, "OfxImageEffectPropPixelDepth", 0, "OfxBitDepthFloat");
    put_string(p, "OfxImageEffectPropComponents", 0, "OfxImageComponentRGBA");
    put_string(p, "OfxImageClipPropUnmappedPixelDepth", 0, "OfxBitDepthFloat");
    put_string(p, "OfxImageClipPropUnmappedComponents", 0, "OfxImageComponentRGBA");
    put_string(p, "OfxImageEffectPropPreMultiplication", 0, "OfxImageOpaque");
    put_string(p, "OfxImageClipPropFieldOrder", 0, "OfxFieldNone");
    // The descriptor is asked, not the instance, whose clip map is still being filled: a required
    // input not yet added would be missed and an optional one wrongly connected.
    put_int(p, "OfxImageClipPropConnected", 0, name == "Output" || fed_input(descriptor, name) ? 1 : 0);
    put_int(p, "OfxImageClipPropContinuousSamples", 0, 0);
    put_double(p, "OfxImagePropPixelAspectRatio", 0, 1);
    put_double(p, "OfxImageEffectPropFrameRate", 0, 25);
    put_double(p, "OfxImageEffectPropFrameRange", 0, 0);
    put_double(p, "OfxImageEffectPropFrameRange", 1, 1);
    instance->clips.emplace(name, std::move(clip));
  }
  PropertySet& p = instance->props;
  put_string(p, "OfxPropType", 0, "OfxTypeImageEffectInstance");
  put_string(p, "OfxImageEffectPropContext", 0, found.context);
  put_int(p, "OfxPropIsInteractive", 0, 0);
  put_double(p, "OfxImageEffectPropProjectSize", 0, width);
  put_double(p, "OfxImageEffectPropProjectSize", 1, height);
  put_double(p, "OfxImageEffectPropProjectOffset", 0, 0);
  put_double(p, "OfxImageEffectPropProjectOffset", 1, 0);
  put_double(p, "OfxImageEffectPropProjectExtent", 0, width);
  put_double(p, "OfxImageEffectPropProjectExtent", 1, height);
  put_double(p, "OfxImageEffectPropPixelAspectRatio", 0, 1);
  put_double(p, "OfxImageEffectInstancePropEffectDuration", 0, 1);
  put_int(p, "OfxImageEffectInstancePropSequentialRender", 0, 0);
  put_double(p, "OfxImageEffectPropFrameRate", 0, 25);
  // The copied properties may carry a data pointer the plug-in stored on its descriptor; the
  // instance must start with none of its own.
  put_pointer(p, "OfxPropInstanceData", 0, nullptr);
  return instance;
}

void attribute_handle(const void* handle, const std::string& plugin_id) {
  if (!handle) return;
  std::lock_guard lock(message_mutex);
  // The entry outlives the handle unless HandleAttribution or clear_messages removes it, so a
  // reused address could otherwise name the wrong plug-in.
  handle_owners[handle] = plugin_id;
}

void ask_clip_preferences(const OfxPlugin* plugin, Effect* instance) {
  if (!plugin || !instance) return;
  // The set is filled with the host's own choices before the call and dies on return. Per-clip
  // keys join a prefix and the clip name, as in OfxImageClipPropDepth_Source.
  PropertySet out("outArgs");
  for (const auto& [name, clip] : instance->clips) {
    put_string(out, "OfxImageClipPropComponents_" + name, 0, "OfxImageComponentRGBA");
    put_string(out, "OfxImageClipPropDepth_" + name, 0, "OfxBitDepthFloat");
    put_double(out, "OfxImageClipPropPAR_" + name, 0, 1);
  }
  put_double(out, "OfxImageEffectPropFrameRate", 0, 25);
  put_string(out, "OfxImageClipPropFieldOrder", 0, "OfxFieldNone");
  put_string(out, "OfxImageEffectPropPreMultiplication", 0, "OfxImageOpaque");
  put_int(out, "OfxImageClipPropContinuousSamples", 0, 0);
  put_int(out, "OfxImageEffectFrameVarying", 0, 0);
  call_action(plugin, kOfxImageEffectActionGetClipPreferences, instance, nullptr, out.handle());
}

}  // namespace wexoofx
