/*
 * Builds an OpenRaster archive in memory from a layered document; the file variant then hands the
 * bytes to an atomic write. A serial walk of the layer tree writes the XML for each layer with
 * pixels and queues an image job beside it, so entry names and stacking order are settled before
 * the parallel work. The flattened picture and its thumbnail join the same queue, the worker pool
 * encodes the jobs, and the zip is filled in queue order. The composite's jobs only point at its
 * rows, which must stay unchanged until the pool has finished.
 */
#include "raster-formats/openraster/ora_writer.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <memory>

#include "platform/worker_pool.h"
#include "raster-engine/compositor/set_error.h"
#include "raster-formats/bytes/byte_writing.h"
#include "raster-formats/encode/png_encoder.h"
#include "raster-formats/openraster/ora_format.h"
#include "raster-formats/zip/zip_writer.h"
#include "vector-engine/scene/svg_writer.h"

namespace photodoc {

namespace {

// One image of the archive, converted and encoded on the worker pool once
// the tree has been walked.
struct ImageJob {
  std::string entry;
  std::string layer_name;  // empty for the composite's images
  // Null for the composite's jobs. Otherwise it points into the caller's document, which must
  // outlive the job because the mask is read from it on the worker.
  const Layer* layer = nullptr;
  phototiff::LayerRaster raster;
  // The composite's jobs share its rows instead of converting planes.
  const std::vector<std::uint8_t>* rows = nullptr;
  std::int32_t height = 0, width = 0;
  int channels = 0;
  double resolution = 0;
  std::vector<std::uint8_t> png;
  std::string failure;
};

// The state of one write.
struct OraWriteContext {
  const DivuzDocument& document;
  const OraWriteOptions& options;
  const phototiff::RasterProvider& rasterise;
  std::vector<std::unique_ptr<ImageJob>> jobs;
  std::string layer_text;
  std::string error;
  std::uint32_t counter = 0;
};

RowConvertContext row_context(const DivuzDocument& document, const OraWriteOptions& options) {
  RowConvertContext c;
  c.mode = document.mode;
  c.color_table = &document.color_table;
  c.cmyk_to_rgb = options.cmyk_to_rgb;
  c.cmyk_context = options.cmyk_context;
  return c;
}

// Numbers are padded to three digits but not cut: 7 gives data/layer007.png and 1000 gives
// data/layer1000.png.
std::string layer_entry_name(std::uint32_t counter) {
  char name[32];
  std::snprintf(name, sizeof name, "data/layer%03u.png", counter);
  return name;
}

// Writes the value as it stands, so text that may hold quotes, ampersands or angle brackets has to
// be escaped by the caller.
void append_attribute(std::string& text, std::string_view name, std::string_view value) {
  text += ' ';
  text += name;
  text += "=\"";
  text += value;
  text += '"';
}

void append_ora_attributes(std::string& text, const Layer& layer) {
  append_attribute(text, "name", svgscene::xml_attribute_escape(layer.name));
  append_attribute(text, "opacity", format_decimal6(layer.opacity / 255.0));
  append_attribute(text, "visibility", layer.visible ? "visible" : "hidden");
  append_attribute(text, "composite-op", ora_composite_op_name(static_cast<int>(layer.blend)));
}

// Recurses through the groups and emits both the XML and the image jobs. OpenRaster lists the
// topmost layer first while the lists here run from the bottom up, hence the reverse iterators.
// False means a layer was refused and `context.error` says why; the text is then half built.
bool write_ora_stack(OraWriteContext& context, const LayerList& list, int indent) {
  for (auto it = list.rbegin(); it != list.rend(); ++it) {
    const Layer& layer = **it;
    if (layer.is_group()) {
      const auto& group = static_cast<const GroupLayer&>(layer);
      context.layer_text.append(static_cast<std::size_t>(indent), ' ');
      context.layer_text += "<stack";
      append_ora_attributes(context.layer_text, group);
      append_attribute(context.layer_text, "isolation", group.passThrough ? "auto" : "isolate");
      append_attribute(context.layer_text, "x", "0");
      append_attribute(context.layer_text, "y", "0");
      context.layer_text += ">\n";
      if (!write_ora_stack(context, group.children, indent + 1)) return false;
      context.layer_text.append(static_cast<std::size_t>(indent), ' ');
      context.layer_text += "</stack>\n";
      continue;
    }
    auto job = std::make_unique<ImageJob>();
    if (!context.rasterise(layer, job->raster)) {
      context.error = job->raster.refusal.empty() ? "the layer rasteriser refused layer '" + layer.name + "'"
                                                  : job->raster.refusal;
      return false;
    }
    const IRect& rect = job->raster.rect;
    // A layer without pixels leaves no XML and takes no number, so the entry names stay
    // consecutive and each src attribute has its image. The groups around it are still written.
    if (job->raster.skip || rect.empty() || job->raster.planes.empty()) continue;
    job->entry = layer_entry_name(context.counter++);
    job->layer_name = layer.name;
    job->layer = &layer;
    job->height = rect.height();
    job->width = rect.width();
    context.layer_text.append(static_cast<std::size_t>(indent), ' ');
    context.layer_text += "<layer";
    append_ora_attributes(context.layer_text, layer);
    append_attribute(context.layer_text, "src", job->entry);
    append_attribute(context.layer_text, "x", std::to_string(rect.left));
    append_attribute(context.layer_text, "y", std::to_string(rect.top));
    // The test for 0 keeps a layer without an id from matching an `active_layer` of 0.
    if (layer.id != 0 && layer.id == context.document.active_layer) {
      append_attribute(context.layer_text, "selected", "true");
    }
    context.layer_text += "/>\n";
    context.jobs.push_back(std::move(job));
  }
  return true;
}

// Converts a layer's planes and encodes the PNG; the failure names the layer.
void run_job(const DivuzDocument& document, const OraWriteOptions& options, ImageJob& job) {
  PngOptions png;
  png.resolution = job.resolution;
  png.level = options.png_level;
  std::string why;
  // Composite rows are already converted and interleaved, so they go straight to the encoder. This
  // branch has to come first because `layer` is null for these jobs.
  if (job.rows) {
    const auto stride = static_cast<std::uint64_t>(job.width) * static_cast<std::uint64_t>(job.channels);
    if (!encode_png(job.rows->data(), job.height, job.width, static_cast<std::uint32_t>(job.channels), stride, png,
                    &job.png, &why)) {
      job.failure = why;
    }
    return;
  }
  // Each job has its own conversion context and row buffer, but the CMYK callback and
  // `cmyk_context` are shared by all the jobs, so they must bear calls from several threads at
  // once.
  RowConvertContext convert = row_context(document, options);
  convert.planes = job.raster.planes;
  std::vector<std::uint8_t> rows;
  int channels = 0;
  const LayerMask* mask = job.layer->mask ? &*job.layer->mask : nullptr;
  if (!rows_from_planes(convert, job.raster.rect, job.raster.alpha, mask, &rows, &channels, &why) ||
      !encode_png(rows.data(), job.height, job.width, static_cast<std::uint32_t>(channels),
                  static_cast<std::uint64_t>(job.width) * static_cast<std::uint64_t>(channels), png, &job.png, &why)) {
    job.failure = "layer '" + job.layer_name + "': " + why;
  }
}

// Rounds to the nearest pixel and keeps the side within 1..limit. A 10000 by 10 picture with a
// limit of 256 has f = 0.0256, so the short side comes to 0.256, rounds to 0 and is raised to 1.
std::int32_t thumbnail_side(double side, double f, std::int32_t limit) {
  const double v = std::floor(side * f + 0.5);
  return static_cast<std::int32_t>(std::clamp(v, 1.0, static_cast<double>(limit)));
}

// Keeps the address of `rows`, not a copy, so the vector must outlive the job and must not be a
// temporary.
std::unique_ptr<ImageJob> composite_job(const std::string& entry, const std::vector<std::uint8_t>& rows,
                                        std::int32_t height, std::int32_t width, int channels, double resolution) {
  auto job = std::make_unique<ImageJob>();
  job->entry = entry;
  job->rows = &rows;
  job->height = height;
  job->width = width;
  job->channels = channels;
  job->resolution = resolution;
  return job;
}

}  // namespace

bool encode_ora(const DivuzDocument& document, std::vector<std::uint8_t>* archive, const OraWriteOptions& options,
                std::string* error) {
  if (document.height < 1 || document.width < 1) return refuse(error, "the document has no pixels");
  const phototiff::RasterProvider rasterise =
      options.rasterise ? options.rasterise : phototiff::RasterProvider(&phototiff::layer_raster_of);
  OraWriteContext context{document, options, rasterise, {}, {}, {}, 0};
  if (!write_ora_stack(context, document.layers.roots, 2)) {
    return refuse(error, context.error.empty() ? "the OpenRaster stack could not be built" : context.error);
  }

  std::vector<Plane8> planes;
  std::optional<Plane8> alpha;
  std::string why;
  const bool flattened = options.flatten ? options.flatten(document, planes, alpha, &why)
                                         : phototiff::flatten_to_planes(document, planes, alpha);
  if (!flattened || planes.empty()) return refuse(error, why.empty() ? std::string("flatten failed") : why);
  RowConvertContext convert = row_context(document, options);
  // These pointers go into `planes`, so it must not grow or be cleared before the rows are made.
  for (const Plane8& plane : planes) convert.planes.push_back(&plane);
  std::vector<std::uint8_t> composite;
  int channels = 0;
  const IRect canvas{0, 0, document.height, document.width};
  if (!rows_from_planes(convert, canvas, alpha ? &*alpha : nullptr, nullptr, &composite, &channels, error)) {
    return false;
  }
  planes.clear();
  alpha.reset();

  if (context.jobs.empty()) {
    // Nothing to write of the layers: the composite stands in for them.
    context.layer_text = "  <layer";
    append_attribute(context.layer_text, "name", "Background");
    append_attribute(context.layer_text, "opacity", "1");
    append_attribute(context.layer_text, "visibility", "visible");
    append_attribute(context.layer_text, "composite-op", "svg:src-over");
    append_attribute(context.layer_text, "src", layer_entry_name(0));
    append_attribute(context.layer_text, "x", "0");
    append_attribute(context.layer_text, "y", "0");
    context.layer_text += "/>\n";
    context.jobs.push_back(composite_job(layer_entry_name(0), composite, document.height, document.width, channels, 0));
  }
  const double resolution = document.dpi > 0 ? document.dpi : 72;
  context.jobs.push_back(
      composite_job("mergedimage.png", composite, document.height, document.width, channels, document.dpi));

  const std::int32_t side = options.thumbnail_size >= 1 ? options.thumbnail_size : 256;
  std::vector<std::uint8_t> thumbnail;
  std::int32_t th = document.height, tw = document.width;
  // Small pictures are not enlarged: `thumbnail` stays empty and the job below uses the composite
  // at full size. Otherwise one factor serves both sides, so 4000 by 3000 with a limit of 256
  // gives f = 0.064 and 256 by 192.
  if (tw > side || th > side) {
    const double f = static_cast<double>(side) / std::max(tw, th);
    th = thumbnail_side(document.height, f, side);
    tw = thumbnail_side(document.width, f, side);
    box_downscale(composite.data(), document.height, document.width, channels, th, tw, &thumbnail);
  }
  context.jobs.push_back(
      composite_job("Thumbnails/thumbnail.png", thumbnail.empty() ? composite : thumbnail, th, tw, channels, 0));

  platform::parallel_for(0, static_cast<int>(context.jobs.size()), [&](int begin, int end) {
    for (int i = begin; i < end; ++i) run_job(document, options, *context.jobs[static_cast<std::size_t>(i)]);
  });
  // Failures are stored in the jobs and read back in queue order, so with several of them the
  // reported one does not depend on thread timing.
  for (const auto& job : context.jobs) {
    if (!job->failure.empty()) return refuse(error, job->failure);
  }
  // Allowed only now: until the pool was done, jobs still read from these two vectors.
  composite = {};
  thumbnail = {};

  std::string stack = "<?xml version='1.0' encoding='UTF-8'?>\n<image";
  append_attribute(stack, "version", "0.0.3");
  append_attribute(stack, "w", std::to_string(document.width));
  append_attribute(stack, "h", std::to_string(document.height));
  append_attribute(stack, "xres", format_decimal6(resolution));
  append_attribute(stack, "yres", format_decimal6(resolution));
  stack += ">\n <stack>\n" + context.layer_text + " </stack>\n</image>\n";

  ZipWriter zip;
  zip.timestamp = options.timestamp;
  const auto bytes = [](std::string_view text) { return reinterpret_cast<const std::uint8_t*>(text.data()); };
  // OpenRaster wants the mimetype as the first entry and uncompressed, so that the type can be
  // read at a fixed place in the file; this call must stay ahead of the others.
  if (!zip.add_stored("mimetype", bytes(kOraMimetype), kOraMimetype.size(), error) ||
      !zip.add_deflated("stack.xml", bytes(stack), stack.size(), error)) {
    return false;
  }
  for (const auto& each : context.jobs) {
    ImageJob& job = *each;
    if (!zip.add_deflated(job.entry, job.png.data(), job.png.size(), error)) return false;
    job.png = {};
  }
  return zip.finish(archive, error);
}

// The archive is complete in memory before the path is touched, so a failed encode leaves an
// existing file alone.
bool write_ora_file(const DivuzDocument& document, const std::string& path, const OraWriteOptions& options,
                    std::string* error) {
  std::vector<std::uint8_t> archive;
  if (!encode_ora(document, &archive, options, error)) return false;
  if (path.empty()) return refuse(error, "no file to write was named");
  // The atomic write's own sentence names the file and the cause.
  return phototiff::write_bytes_to_file(path, archive, error);
}

}  // namespace photodoc
