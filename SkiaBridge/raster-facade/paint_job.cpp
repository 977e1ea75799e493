/*
 * Opens paint sessions on the raster document and passes brush listing and definition on to the
 * engine. Opening works on its own copy of the caller's options, points it at the target
 * ChannelsAndMasks reports as active, and gives it to PaintSession::open with the session's
 * history. No state is kept here beyond the session reference.
 */
#include "SkiaBridge/raster-facade/paint_job.h"

#include "SkiaBridge/raster-facade/raster_session.h"
#include "SkiaBridge/raster-facade/channels_and_masks.h"
#include "platform/set_error.h"
#include "raster-engine/painting/brush_spec.h"

namespace skiabridge {

PaintJob::PaintJob(RasterSession& session) : session_(session) {}

std::unique_ptr<photodoc::PaintSession> PaintJob::openSession(photodoc::PaintOptions options, std::string* error) {
  if (!session_.requireDocument(error)) return nullptr;
  photodoc::DivuzDocument& doc = *session_.divuzDocument();
  switch (session_.channelsAndMasks().activePaintTarget()) {
    case 1:
      options.target = photodoc::PaintTargetKind::layer_mask;
      options.erase_to_transparency = false;
      break;
    case 2:
      options.target = photodoc::PaintTargetKind::alpha_channel;
      options.alpha_channel = static_cast<std::int32_t>(session_.channelsAndMasks().activeAlphaChannelIndex());
      options.erase_to_transparency = false;
      break;
    default:
      // Any other target number paints on the layer's pixels, and only here does the caller's
      // erase_to_transparency survive.
      options.target = photodoc::PaintTargetKind::layer;
      break;
  }
  return photodoc::PaintSession::open(doc, session_.history(), doc.active_layer, options, error);
}

std::vector<photodoc::BrushSpec> PaintJob::builtinBrushes() const { return photodoc::builtin_brush_names(); }

bool PaintJob::defineBrush(photodoc::BrushSpec& spec, std::string* error) const {
  if (!session_.requireDocument(error)) return false;
  return photodoc::define_brush(*session_.divuzDocument(), spec, error);
}

}  // namespace skiabridge
