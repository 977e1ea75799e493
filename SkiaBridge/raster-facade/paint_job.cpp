#include "SkiaBridge/raster-facade/paint_job.h"

#include "SkiaBridge/WexoDivuzModel.h"
#include "SkiaBridge/raster-facade/channels_and_masks.h"
#include "platform/set_error.h"
#include "raster-engine/painting/brush_spec.h"

namespace skiabridge {

PaintJob::PaintJob(WexoDivuzModel& facade) : facade_(facade) {}

std::unique_ptr<photodoc::PaintSession> PaintJob::openSession(photodoc::PaintOptions options, std::string* error) {
  if (!facade_.requireDocument(error)) return nullptr;
  photodoc::DivuzDocument& doc = *facade_.divuzDocument();
  switch (facade_.channelsAndMasks().activePaintTarget()) {
    case 1:
      options.target = photodoc::PaintTargetKind::layer_mask;
      options.erase_to_transparency = false;
      break;
    case 2:
      options.target = photodoc::PaintTargetKind::alpha_channel;
      options.alpha_channel = static_cast<std::int32_t>(facade_.channelsAndMasks().activeAlphaChannelIndex());
      options.erase_to_transparency = false;
      break;
    default:
      options.target = photodoc::PaintTargetKind::layer;
      break;
  }
  return photodoc::PaintSession::open(doc, facade_.history(), doc.active_layer, options, error);
}

std::vector<photodoc::BrushSpec> PaintJob::builtinBrushes() const { return photodoc::builtin_brush_names(); }

bool PaintJob::defineBrush(photodoc::BrushSpec& spec, std::string* error) const {
  if (!facade_.requireDocument(error)) return false;
  return photodoc::define_brush(*facade_.divuzDocument(), spec, error);
}

}  // namespace skiabridge
