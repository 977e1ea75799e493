/*
 * Builds the callback that hands a layered writer one layer at a time as separate planes. Layers
 * other than smart objects go straight to layer_raster_of. A smart object is rasterized to
 * premultiplied RGBA, divided by its alpha, converted to the document's mode and stored in planes
 * the raster owns, with plain pointers to them beside it. If it is a type layer, its text goes
 * along in the writers' own words. A failure returns false and leaves its sentence in
 * raster.refusal.
 */
#include "SkiaBridge/raster-facade/layer_raster_provider.h"

#include <string>
#include <vector>

#include <algorithm>
#include <cmath>
#include <optional>

#include "SkiaBridge/raster-facade/type_layers_job.h"
#include "raster-colour/colour_arithmetic.h"
#include "raster-colour/premultiplied.h"
#include "raster-engine/document/smart_object_layer.h"
#include "raster-engine/compositor/raster_compositor.h"
#include "vector-engine/scene/colour_text.h"
#include "vector-engine/scene/number_text.h"

namespace skiabridge {

using photodoc::Mode;
using photodoc::Plane8;

namespace {

// A type layer's text in the words of the files' type blocks.
std::optional<phototiff::PsdTypeText> type_text_of(const photodoc::SmartObjectLayer& layer, double dpi) {
  const std::optional<WexoTypeLayerText> read = wexo_type_layer_text(layer, dpi);
  if (!read) return std::nullopt;
  phototiff::PsdTypeText out;
  out.text = read->text;
  out.x = read->x;
  out.y = read->y;
  // Stands when the layer carries no font-size attribute.
  out.size = 24;
  double spacing = 0;
  for (const auto& [name, value] : read->attributes) {
    if (name == "font-size") out.size = svgscene::leading_number(value);
    if (name == "font-family") out.font = value;
    if (name == "letter-spacing") spacing = svgscene::leading_number(value);
    if (name == "font-style") out.italic = value == "italic" || value == "oblique";
    // Numeric weights count as bold from 600 up, so "700" is bold and "500" is not.
    if (name == "font-weight") out.bold = value == "bold" || value == "bolder" || svgscene::leading_number(value) >= 600;
    if (name == "text-anchor") {
      out.justification = value == "middle" ? phototiff::PsdTypeText::Justification::center
                          : value == "end"  ? phototiff::PsdTypeText::Justification::right
                                            : phototiff::PsdTypeText::Justification::left;
    }
    // A fill that does not parse as a colour leaves out.rgb at its default. Channels are rounded,
    // limited to 0..255 and packed as 0xRRGGBB: 255, 128, 0 becomes 0xFF8000.
    if (name == "fill") {
      if (const std::optional<svgscene::RGB> c = svgscene::parse_color(value)) {
        const auto channel = [](double v) { return static_cast<std::uint32_t>(std::lround(std::clamp(v, 0.0, 255.0))); };
        out.rgb = channel(c->red) << 16 | channel(c->green) << 8 | channel(c->blue);
      }
    }
  }
  // The negated test also catches a size that is not a number, and keeps the division below away
  // from zero.
  if (!(out.size > 0)) out.size = 24;
  // Tracking is in thousandths of the type size: a spacing of 1.2 at size 24 gives 50. It is
  // worked out after the loop because letter-spacing may come before font-size among the
  // attributes.
  out.tracking = spacing / out.size * 1000;
  return out;
}

}  // namespace

phototiff::RasterProvider layer_raster_provider(const photodoc::DivuzDocument& document) {
  const double dpi = document.dpi;
  const Mode mode = document.mode;
  const photodoc::IRect canvas{0, 0, document.height, document.width};
  // Resolution, mode and canvas are captured by value, so the callback holds no reference to the
  // document and does not see later changes to these three.
  return [dpi, mode, canvas](const photodoc::Layer& layer, phototiff::LayerRaster& raster) {
    if (layer.kind() != photodoc::kSmartObjectLayer) return phototiff::layer_raster_of(layer, raster);
    const std::string named = "the smart object '" + layer.name + "'";
    if (mode == Mode::CMYK || mode == Mode::Multichannel) {
      raster.refusal = named + " cannot be rendered into a " + photodoc::mode_name(mode) + " document";
      return false;
    }
    std::vector<std::uint8_t> rgba;
    photodoc::IRect rect;
    // The buffer's length is checked against the rectangle because the loops below index it
    // without further tests.
    if (!photodoc::smart_object::rasterize(layer, dpi, canvas, &rgba, &rect) || rect.empty() ||
        rgba.size() < static_cast<std::size_t>(rect.width()) * static_cast<std::size_t>(rect.height()) * 4) {
      raster.refusal = named + " could not be rendered";
      return false;
    }
    const std::int32_t rows = rect.height(), cols = rect.width();
    const int colours = mode == Mode::RGB || mode == Mode::Lab ? 3 : 1;
    // One plane more than the colours: the last one, at index `colours`, holds the alpha. The
    // planes are addressed from index 0 later on, so raster.owned must be empty on entry.
    for (int c = 0; c <= colours; ++c) {
      raster.owned.push_back(Plane8::allocate(rows, cols, 0));
      if (!raster.owned.back().has_data()) {
        raster.refusal = named + " could not be rendered: out of memory";
        return false;
      }
    }
    for (std::int32_t y = 0; y < rows; ++y) {
      const std::uint8_t* in = rgba.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(cols) * 4;
      for (std::int32_t x = 0; x < cols; ++x, in += 4) {
        const std::uint32_t a = in[3];
        std::uint8_t straight[3];
        for (int k = 0; k < 3; ++k) {
          straight[k] = photodoc::unpremultiplied<std::uint8_t, 255>(in[k], a);
        }
        // The weights add up to 256, so the shift by 8 divides exactly and white stays white: 255
        // * 256 >> 8 is 255.
        if (colours == 1) {
          raster.owned[0].row(y)[x] = static_cast<std::uint8_t>((straight[0] * 77 + straight[1] * 150 + straight[2] * 29) >> 8);
        } else if (mode == Mode::Lab) {
          std::uint8_t lab[3];
          photodoc::color::srgb_bytes_to_lab_bytes(straight[0], straight[1], straight[2], lab);
          for (int k = 0; k < 3; ++k) raster.owned[static_cast<std::size_t>(k)].row(y)[x] = lab[k];
        } else {
          for (int k = 0; k < 3; ++k) raster.owned[static_cast<std::size_t>(k)].row(y)[x] = straight[k];
        }
        raster.owned[static_cast<std::size_t>(colours)].row(y)[x] = static_cast<std::uint8_t>(a);
      }
    }
    raster.rect = rect;
    raster.planes.clear();
    // Pointers into raster.owned are taken after its last push_back, since growing the vector
    // would move the planes and leave them dangling.
    for (int c = 0; c < colours; ++c) raster.planes.push_back(&raster.owned[static_cast<std::size_t>(c)]);
    raster.alpha = &raster.owned[static_cast<std::size_t>(colours)];
    raster.deep_planes.clear();
    raster.deep_alpha = nullptr;
    // The cast holds because other kinds of layer returned at the top. The text stays empty for a
    // smart object that is not a type layer.
    raster.type_text = type_text_of(static_cast<const photodoc::SmartObjectLayer&>(layer), dpi);
    return true;
  };
}

}  // namespace skiabridge
