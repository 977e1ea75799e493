/*
 * Carries the ICC profile, layers, image resources and private block between TIFF tags and the
 * document. Reading takes two steps: read_extra_payloads gathers the raw payloads, then
 * apply_extra_tags applies them in a fixed order, the private block last because it refines what
 * the others built. Layers, resources or a private block that cannot be used become a note, and
 * the file still opens. Writing goes through make_extra_values, where a layer plan that fails is
 * an error for the caller.
 */
#include "raster-formats/tiff/tiff_extra_tags.h"

#include <memory>

#include "raster-engine/compositor/set_error.h"
#include "raster-formats/psd/document_data_block.h"
#include "raster-formats/psd/image_resources.h"
#include "raster-formats/psd/layer_info_reader.h"
#include "raster-formats/psd/layer_info_writer.h"
#include "raster-formats/tiff/private_block.h"
#include "raster-formats/tiff/tiff_reader.h"
#include "raster-formats/tiff/tiff_tags.h"

namespace phototiff {

namespace {

void apply_layers(std::span<const std::uint8_t> payload, const TiffExtraPayloads& payloads,
                  photodoc::DivuzDocument& document, std::string& notes) {
  const bool big_endian = payloads.big_endian;
  std::span<const std::uint8_t> layer_bytes;
  std::string why;
  int depth = 8;
  // Nothing in the document has changed yet, so no restore is needed here. An empty `why` leaves
  // no note.
  if (!find_document_data_block(payload.data(), payload.size(), big_endian, layer_bytes, &why, &depth)) {
    if (!why.empty()) append_note(notes, "layers (37724) ignored: " + why);
    return;
  }
  // The old tree is moved out, not copied, so restore can put it back only once; each failing path
  // below calls it a single time.
  photodoc::LayerStack saved = std::move(document.layers);
  const std::uint64_t saved_active = document.active_layer;
  const std::int32_t saved_depth = document.depth;
  const auto restore = [&] {
    document.layers = std::move(saved);
    document.active_layer = saved_active;
    document.depth = saved_depth;
  };
  // A moved-from stack has no promised content, so reading starts from a fresh one.
  document.layers = photodoc::LayerStack{};
  std::uint64_t released = 0;
  // Gives back layer bytes the reader has passed, each range once: offsets 4096, 4096 and 10000
  // release 4096 bytes, nothing, then 5904. An offset that goes backwards is ignored.
  const auto read_up_to = [&](std::uint64_t offset) {
    if (!payloads.release || offset <= released) return;
    payloads.release(layer_bytes.data() + released, offset - released);
    released = offset;
  };
  if (!read_layer_info(layer_bytes.data(), layer_bytes.size(), document, &why, nullptr, big_endian, depth, false,
                       read_up_to)) {
    restore();
    append_note(notes, "layers (37724) ignored: " + why);
    return;
  }
  if (!document.validate(&why)) {
    restore();
    append_note(notes, "layers (37724) ignored: the tree is inconsistent (" + why + ")");
  }
}

}  // namespace

TiffExtraPayloads read_extra_payloads(const photodoc::TiffFile& file, std::span<const std::uint8_t> in_place_layers) {
  TiffExtraPayloads payloads;
  payloads.big_endian = file.directory().big_endian;
  const auto take = [&](std::uint16_t tag, std::optional<Bytes>& out) {
    Bytes bytes;
    if (file.tag_bytes(tag, &bytes)) out = std::move(bytes);
  };
  take(kTagIccProfile, payloads.icc_profile);
  // Layers already in memory are viewed, not copied, so that memory must outlive the payloads.
  if (!in_place_layers.empty()) {
    payloads.photoshop_layers = in_place_layers;
  } else if (file.tag_bytes(kTagPhotoshopLayers, &payloads.layers_copy)) {
    // This view points into layers_copy and holds only while that buffer stays in place.
    payloads.photoshop_layers = std::span<const std::uint8_t>(payloads.layers_copy);
  }
  take(kTagPhotoshopResources, payloads.image_resources);
  take(kTagPrivateBlock, payloads.private_block);
  return payloads;
}

void apply_extra_tags(const TiffExtraPayloads& payloads, photodoc::DivuzDocument& document, std::string* notes) {
  std::string collected;
  if (payloads.icc_profile && !payloads.icc_profile->empty()) {
    document.icc_profile = *payloads.icc_profile;
    // The old name belonged to the profile just replaced.
    document.icc_name.clear();
  }
  if (payloads.photoshop_layers && document.mode != photodoc::Mode::Bitmap &&
      document.mode != photodoc::Mode::Indexed) {
    apply_layers(*payloads.photoshop_layers, payloads, document, collected);
  }
  if (const std::optional<Bytes>& resources = payloads.image_resources) {
    ImageResources record;
    std::string why;
    if (parse_image_resources(resources->data(), resources->size(), record, document.height, document.width, &why)) {
      apply_image_resources(record, document);
    } else {
      append_note(collected, "image resources (34377) ignored: " + (why.empty() ? std::string("malformed 8BIM stream") : why));
    }
  }
  if (const std::optional<Bytes>& block = payloads.private_block) {
    // A refused block is taken back whole; the file still opens.
    std::string why;
    // The block is matched against the record order of the document's own tree, so the layers must
    // be in place before it.
    if (!apply_private_block(block->data(), block->size(), document, &why))
      append_note(collected, "BQPR (65001) ignored: " + (why.empty() ? std::string("malformed block") : why));
  }
  // When nothing was ignored, `notes` keeps whatever text it had.
  if (!collected.empty() && notes) *notes = collected;
}

bool make_extra_values(const photodoc::DivuzDocument& document, const TiffWriteOptions& options, int depth,
                       TiffExtraValues& values, std::string* error) {
  values = TiffExtraValues{};
  std::vector<std::uint64_t> record_ids;
  // The same two modes are passed over when reading. Without a layer block record_ids stays empty,
  // which is what encode_private_block expects then.
  if (options.write_layers && document.mode != photodoc::Mode::Bitmap && document.mode != photodoc::Mode::Indexed) {
    // Shared because the closure below keeps the plan after this call returns, and std::function
    // needs a copyable closure.
    auto plan = std::make_shared<LayerInfoPlan>();
    std::string why;
    LayerInfoCoding coding;
    coding.little_endian = options.little_endian;
    coding.zip = options.layer_compression == TiffLayerCompression::zip;
    if (!plan_layer_info(document, options.layer_raster ? &options.layer_raster : nullptr, *plan, &record_ids, &why,
                         depth, false, false, coding)) {
      photodoc::set_error(error, "layer info: " + why);
      return false;
    }
    const std::uint64_t payload = plan->size();
    auto head = std::make_shared<const Bytes>(document_data_block_head(payload, depth, options.little_endian));
    const std::uint64_t padding = document_data_block_padding(payload);
    // This size is fixed before any of the block is written, so it must equal what the closure
    // writes: head, layer info and padding, where the padding can be at most the 4 zeros held
    // there.
    values.layer_block_size = head->size() + payload + padding;
    values.write_layer_block = [plan, head, padding](ByteSink& sink) {
      const std::uint8_t zeros[4] = {0, 0, 0, 0};
      return sink.write(*head) && write_layer_info(*plan, sink) &&
             sink.write(zeros, static_cast<std::size_t>(padding));
    };
  }
  values.icc_profile = document.icc_profile;
  values.image_resources = encode_image_resources(collect_image_resources(document), document.height, document.width);
  // Must follow the planning above, which fills record_ids with the order the layer records are
  // written in.
  values.private_block = encode_private_block(document, record_ids, depth);
  return true;
}

}  // namespace phototiff
