/*
 * Applies a list of filter effects to a pixel layer in two passes. The first resolves the enabled
 * effects against the catalogue, builds their arguments and drops those that would change nothing,
 * all before a transaction is open. The second opens one transaction and runs the kept steps in
 * order, committing only after the last has succeeded. A refusal in the first pass therefore
 * leaves nothing to undo.
 */
#include "raster-engine/filters/filter_chain.h"

#include <list>

#include "raster-engine/adjustments/edit_scope.h"
#include "raster-engine/compositor/set_error.h"
#include "raster-engine/filters/apply_filter.h"
#include "raster-engine/filters/driver_rules.h"
#include "raster-engine/filters/kernel_request.h"

namespace photodoc::filters {

namespace {

struct ChainStep {
  const FilterSpec* spec = nullptr;
  FilterArgs args;
};

}  // namespace

bool is_host_effect(const std::string& id) { return id.size() >= 5 && id.compare(0, 5, "host:") == 0; }

bool apply_filter_chain(DivuzDocument& doc, History& history, std::uint64_t layer_id,
                        const std::vector<FilterEffect>& chain, const std::string& label, std::string* error) {
  if (!mode_supports_filters(doc.mode))
    return refuse(error, "the Filter Gallery needs a Grayscale, RGB, CMYK, Lab or Multichannel document");
  PixelLayer* layer = pixel_ops::resolve_pixel_layer(doc, layer_id, error);
  if (layer == nullptr || !pixel_ops::history_is_free(history, error)) return false;
  if (chain.empty()) return true;

  // A list keeps each step's arguments at one address: requests hold them.
  std::list<ChainStep> steps;
  // One step without a 16-bit kernel turns this false for the whole chain, so the loop must finish
  // before the first step runs. Skipped effects have no say in it.
  bool all_16bit = true;
  for (const FilterEffect& effect : chain) {
    if (!effect.on || effect.id.empty()) continue;
    if (is_host_effect(effect.id))
      return refuse(error, "the Filter Gallery cannot apply the effect \"" + effect.id + "\" to pixels");
    const FilterSpec* spec = find_filter(effect.id);
    if (spec == nullptr) return refuse(error, "the Filter Gallery has no filter \"" + effect.id + "\"");
    // Catalogue defaults go in first and the effect's own values overwrite them by key, so an
    // effect stored without some parameter still runs with that parameter's default.
    ChainStep step{spec, default_args(*spec)};
    for (const auto& [key, value] : effect.params) step.args.values[key] = value;
    // Text arguments (Liquify's mesh) travel with the numbers.
    for (const auto& [key, value] : effect.blobs) step.args.strings[key] = value;
    KernelRequest request;
    make_request(*spec, step.args, request);
    if (spec->id == "offset" && request.horizontal_shift == 0 && request.vertical_shift == 0) continue;
    if (!doc.selection.bounds.empty() && filter_target(doc, *layer).empty()) continue;
    if (!has_kernel16(request)) all_16bit = false;
    steps.push_back(std::move(step));
  }
  if (steps.empty()) return true;

  PixelTx tx(history, doc, label.empty() ? std::string("Filter Gallery") : label, error);
  if (!tx.is_open()) return false;
  for (const ChainStep& step : steps) {
    // Returning before commit() abandons the steps already applied along with this one.
    if (!apply_in_tx(doc, tx, layer, *step.spec, step.args, all_16bit, error)) return false;
  }
  tx.commit();
  return true;
}

}  // namespace photodoc::filters
