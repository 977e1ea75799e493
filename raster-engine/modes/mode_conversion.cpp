/*
 * Converts the pixel layers of a document from one colour mode to another, then brings the rest of
 * the document into line, all inside one step run by run_geometry_step. convert_mode refuses what
 * transition_blocker rejects, looks the mode pair up in kConversions and runs the function found
 * there on each layer. The driver leaves the source mode, profile and resolution in place until
 * that loop ends, because layer functions may read them; settle_document replaces them afterwards.
 * A shared Conversion carries the new resolution across, and a flag per layer tells whether its
 * 16-bit twins are already converted.
 */
#include "raster-engine/modes/mode_conversion.h"

#include <array>
#include <memory>
#include <new>
#include <vector>

#include "raster-colour/builtin_cmyk_profile.h"
#include "raster-engine/compositor/set_error.h"
#include "raster-engine/geometry/geometry_frame.h"
#include "raster-engine/history/icc_profile_change.h"
#include "raster-engine/modes/alpha_channels_drop_change.h"
#include "raster-engine/modes/bitmap_indexed_steps.h"
#include "raster-engine/modes/layer_mode_conversions.h"
#include "raster-engine/modes/mode_rules.h"

namespace photodoc::mode_ops {

namespace {

// What one layer's conversion may read and hand back to the driver.
struct Conversion {
  DivuzDocument& doc;
  const ConvertOptions& options;
  // Starts as the document's own resolution. Only the Grayscale to Bitmap and Bitmap to Grayscale
  // entries pass its address on, so for other pairs settle_document writes the old value back.
  double new_dpi;
};

using LayerWork = bool (*)(Conversion& run, PixelLayer& layer, bool* deep, std::string* error);

// The planes stay; only the mode changes. Twins in order stay too, so a
// 16-bit document keeps its precision.
bool keep_planes(Conversion& run, PixelLayer& layer, bool* deep, std::string*) {
  *deep = run.doc.depth == 16 && layer.deep_planes_consistent() && layer.plane_cache_valid();
  // If deep is false here in a 16-bit document, settle_document rebuilds the twins from the 8-bit
  // planes.
  return true;
}

// The lambdas in the table capture nothing, which lets them convert to the plain LayerWork
// pointer; what they need reaches them through Conversion.
struct PairWork {
  Mode from;
  Mode to;
  LayerWork work;
};

// The work per pixel layer of every pair the mode rules let through.
const std::array<PairWork, 25> kConversions = {{
    {Mode::Grayscale, Mode::Bitmap,
     [](Conversion& run, PixelLayer& layer, bool*, std::string* error) {
       return gray_layer_to_bitmap(run.doc, layer, run.options, &run.new_dpi, error);
     }},
    {Mode::Bitmap, Mode::Grayscale,
     [](Conversion& run, PixelLayer& layer, bool*, std::string* error) {
       // With a size_ratio of 4, a 1200 x 800 layer at 300 dpi becomes 300 x 200 at 75 dpi;
       // settle_document then moves the canvas and resolution to match.
       return bitmap_to_gray(run.doc, layer, run.options.size_ratio, &run.new_dpi, error);
     }},
    {Mode::Indexed, Mode::Grayscale,
     [](Conversion& run, PixelLayer& layer, bool*, std::string* error) {
       return indexed_to_gray(run.doc.color_table, layer, error);
     }},
    {Mode::RGB, Mode::Grayscale,
     [](Conversion& run, PixelLayer& layer, bool* deep, std::string* error) {
       return rgb_to_gray_deep(run.doc, layer, deep, error);
     }},
    {Mode::CMYK, Mode::Grayscale,
     [](Conversion& run, PixelLayer& layer, bool* deep, std::string* error) {
       return cmyk_to_gray_new(run.doc, layer, deep, error);
     }},
    {Mode::Lab, Mode::Grayscale,
     [](Conversion&, PixelLayer& layer, bool*, std::string* error) { return lab_to_gray(layer, error); }},
    {Mode::Grayscale, Mode::Indexed,
     [](Conversion& run, PixelLayer& layer, bool*, std::string* error) {
       return gray_layer_to_indexed(run.doc, layer, error);
     }},
    {Mode::RGB, Mode::Indexed,
     [](Conversion& run, PixelLayer& layer, bool*, std::string* error) {
       return rgb_layer_to_indexed(run.doc, layer, run.options, error);
     }},
    {Mode::Grayscale, Mode::RGB,
     [](Conversion& run, PixelLayer& layer, bool* deep, std::string* error) {
       return gray_to_rgb(run.doc, layer, deep, error);
     }},
    {Mode::Indexed, Mode::RGB,
     [](Conversion& run, PixelLayer& layer, bool*, std::string* error) {
       return indexed_to_rgb(run.doc.color_table, layer, error);
     }},
    {Mode::CMYK, Mode::RGB,
     [](Conversion& run, PixelLayer& layer, bool* deep, std::string* error) {
       return cmyk_to_rgb_new(run.doc, layer, deep, error);
     }},
    {Mode::Lab, Mode::RGB,
     [](Conversion&, PixelLayer& layer, bool*, std::string* error) { return lab_to_rgb(layer, error); }},
    {Mode::RGB, Mode::CMYK,
     [](Conversion& run, PixelLayer& layer, bool* deep, std::string* error) {
       return rgb_to_cmyk_new(run.doc, layer, run.options.separation, deep, error);
     }},
    // Through RGB at 8 bits: the twins are rebuilt from the result.
    {Mode::Grayscale, Mode::CMYK,
     [](Conversion& run, PixelLayer& layer, bool*, std::string* error) {
       // Neither flag reaches the caller, so deep stays false and settle_document drops and
       // rebuilds the twins whichever path the two conversions took.
       bool ignored = false;
       return gray_to_rgb(run.doc, layer, &ignored, error) &&
              rgb_to_cmyk_new(run.doc, layer, run.options.separation, &ignored, error);
     }},
    {Mode::Lab, Mode::CMYK,
     [](Conversion& run, PixelLayer& layer, bool*, std::string* error) {
       bool ignored = false;
       if (!lab_to_rgb(layer, error)) return false;
       // The Lab twins must not pass for RGB ones.
       layer.drop_deep_planes();
       return rgb_to_cmyk_new(run.doc, layer, run.options.separation, &ignored, error);
     }},
    {Mode::Grayscale, Mode::Lab,
     [](Conversion&, PixelLayer& layer, bool*, std::string* error) { return gray_to_lab(layer, error); }},
    {Mode::RGB, Mode::Lab,
     [](Conversion&, PixelLayer& layer, bool*, std::string*) {
       // Reports no failure, so this entry succeeds every time; the plane count check in
       // convert_mode has to come first.
       rgb_to_lab(layer);
       return true;
     }},
    {Mode::CMYK, Mode::Lab,
     [](Conversion& run, PixelLayer& layer, bool*, std::string* error) {
       return cmyk_to_lab_new(run.doc, layer, error);
     }},
    {Mode::Multichannel, Mode::Grayscale, keep_planes},
    {Mode::Multichannel, Mode::RGB, keep_planes},
    {Mode::Multichannel, Mode::CMYK, keep_planes},
    {Mode::Grayscale, Mode::Multichannel, keep_planes},
    {Mode::RGB, Mode::Multichannel, keep_planes},
    {Mode::CMYK, Mode::Multichannel, keep_planes},
    {Mode::Lab, Mode::Multichannel, keep_planes},
}};

// Linear search by the exact pair. A null result means the pair has no work, which convert_mode
// reports instead of calling it.
LayerWork work_for(Mode from, Mode to) {
  for (const PairWork& pair : kConversions)
    if (pair.from == from && pair.to == to) return pair.work;
  return nullptr;
}

// The pointers are borrowed from the document. Their order fixes the index that convert_mode and
// settle_document share for the deep flags.
std::vector<PixelLayer*> pixel_layers(DivuzDocument& doc) {
  std::vector<PixelLayer*> layers;
  doc.layers.for_each([&](Layer& layer) {
    if (layer.is_pixel()) layers.push_back(static_cast<PixelLayer*>(&layer));
  });
  return layers;
}

// The profile, mode and colour table after the layers are converted.
void settle_mode(DivuzDocument& doc, Mode from, Mode to, std::vector<std::uint8_t>& profile, std::string& name) {
  // Only a conversion to Indexed leaves the colour table as it stands. Other pairs reset it to
  // identity, which must wait until the layers are done because indexed_to_gray and indexed_to_rgb
  // read it.
  const bool keeps_table = (from == Mode::RGB && to == Mode::Indexed) || (from == Mode::Grayscale && to == Mode::Indexed);
  const bool keeps_profile = (from == Mode::RGB && to == Mode::Indexed) ||
                             (from == Mode::Grayscale && to == Mode::Bitmap) ||
                             (from == Mode::Bitmap && to == Mode::Grayscale);
  // A CMYK target takes the built-in profile whatever was there before. Otherwise the profile
  // survives only for the three pairs in keeps_profile; Grayscale to Indexed, for example, clears
  // it.
  if (to == Mode::CMYK) {
    profile = color::builtin_profile_bytes();
    name = color::builtin_profile_name();
  } else if (!keeps_profile) {
    profile.clear();
    name.clear();
  }
  doc.mode = to;
  if (!keeps_table) ColorTable::identity(&doc.color_table);
}

// Steps after every layer converted; false with a sentence in `message`.
bool settle_document(Conversion& run, Mode from, Mode to, const std::vector<PixelLayer*>& layers,
                     const std::vector<bool>& deep, geometry_ops::ExtraChanges& extra, std::string& message) {
  DivuzDocument& doc = run.doc;
  // Work on copies: doc must still hold the old profile when IccProfileChange::make records the
  // before and after values below.
  std::vector<std::uint8_t> profile = doc.icc_profile;
  std::string name = doc.icc_name;
  settle_mode(doc, from, to, profile, name);

  const std::int32_t old_rows = doc.height, old_cols = doc.width;
  // The background layer defines the canvas, so a conversion that resized it resizes the document
  // too. Without a background the canvas keeps its size.
  if (PixelLayer* background = doc.background_layer()) {
    doc.height = background->bounds.height();
    doc.width = background->bounds.width();
  }
  // The selection was made for the old canvas, so it is emptied when either side changes.
  if (doc.height != old_rows || doc.width != old_cols) {
    doc.selection.bounds = IRect{};
    doc.selection.mask.reset();
  }
  // Written only now because bitmap_to_gray derives its result from doc.dpi. Updating it between
  // layers would divide twice: 300 at ratio 4 gives 75, and a second layer would then get 18.75.
  doc.dpi = run.new_dpi;

  if ((to == Mode::Bitmap || to == Mode::Indexed) && !doc.alpha_channels.empty()) {
    // The channels move into the change object rather than being destroyed, so the History step
    // owns them. The clear makes the moved-from vector definitely empty.
    std::vector<AlphaChannel> dropped = std::move(doc.alpha_channels);
    doc.alpha_channels.clear();
    extra.push_back(std::make_unique<AlphaChannelsDropChange>(std::move(dropped)));
  }

  if (doc.depth == 16) {
    for (std::size_t i = 0; i < layers.size(); ++i) {
      PixelLayer& layer = *layers[i];
      // Twins already converted with the layer keep their 16-bit precision, and a layer without
      // planes has nothing to promote. The others still hold twins of the source mode, or none,
      // and get new ones from the 8-bit planes.
      if (deep[i] || layer.planes.empty()) continue;
      layer.drop_deep_planes();
      if (!layer.promote_to_deep()) {
        message = "could not allocate the 16-bit planes of layer '" + layer.name + "'";
        return false;
      }
    }
  }

  // An unchanged profile adds no entry to the step. A changed one is applied here and kept in
  // extra.
  if (profile != doc.icc_profile || name != doc.icc_name) {
    auto change = IccProfileChange::make(doc.icc_profile, doc.icc_name, profile, name);
    change->apply(doc);
    extra.push_back(std::move(change));
  }
  // Must stay last: mode, canvas, planes and profile agree with each other only at this point.
  return doc.validate(&message);
}

}  // namespace

bool convert_mode(DivuzDocument& doc, History& history, Mode target, const ConvertOptions& options,
                  std::string* error) {
  // Comes before the blocker check, so asking for the current mode succeeds even while a History
  // step is open.
  if (target == doc.mode) return true;
  const std::string blocker = transition_blocker(doc, history, target);
  if (!blocker.empty()) return refuse(error, blocker);
  const std::vector<PixelLayer*> layers = pixel_layers(doc);
  if (layers.empty()) return refuse(error, "the document has no pixel layer");
  const Mode source = doc.mode;
  const LayerWork work = work_for(source, target);
  if (!work)
    return refuse(error, std::string(mode_name(source)) + " → " + mode_name(target) + " is not a supported conversion");

  Conversion run{doc, options, doc.dpi};
  geometry_ops::ExtraChanges extra;
  // Does all the changing of the document. Returning false with a sentence makes the whole step
  // fail, even after some layers have been converted.
  const auto mutate = [&](std::string& message) {
    try {
      std::vector<bool> deep(layers.size(), false);
      const std::int32_t planes = mode_plane_count(source);
      for (std::size_t i = 0; i < layers.size(); ++i) {
        PixelLayer& layer = *layers[i];
        // Guards the conversions, which rely on the source mode's number of planes. A mode whose
        // plane count is not positive skips the check.
        if (planes > 0 && static_cast<std::int32_t>(layer.planes.size()) != planes) {
          message = "layer '" + layer.name + "' does not have the plane count of " + mode_name(source);
          return false;
        }
        // A separate bool is needed because an element of std::vector<bool> is a proxy whose
        // address cannot be passed as bool*.
        bool layer_deep = false;
        if (!work(run, layer, &layer_deep, &message)) return false;
        deep[i] = layer_deep;
      }
      return settle_document(run, source, target, layers, deep, extra, message);
    } catch (const std::bad_alloc&) {
      // Strings, vectors and make_unique throw when memory runs out, while the plane functions
      // return false; this turns the first kind into the second so both end the step alike.
      message = "there is not enough memory for the conversion";
      return false;
    }
  };
  std::string message;
  if (geometry_ops::run_geometry_step(doc, history, "Convert Mode", mutate, &message, &extra)) return true;
  // An empty message or the step's generic one says nothing about the cause, so both become one
  // plain sentence.
  return refuse(error, message.empty() || message == "Convert Mode failed" ? "conversion failed" : message);
}

}  // namespace photodoc::mode_ops
