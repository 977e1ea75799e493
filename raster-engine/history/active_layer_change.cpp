/*
 * Switches the document's active layer id forward or back, storing the id without looking the
 * layer up.
 */
#include "raster-engine/history/active_layer_change.h"

#include "raster-engine/document/divuz_document.h"

namespace photodoc {

void ActiveLayerChange::apply(DivuzDocument& document) { document.active_layer = new_id; }

void ActiveLayerChange::unapply(DivuzDocument& document) { document.active_layer = old_id; }

}  // namespace photodoc
