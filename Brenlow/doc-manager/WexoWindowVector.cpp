/*
 * Stores the window's shares of its vector engine, master model and selection queries. Each setter
 * moves the new pointer in and drops the window's share of the old one; nothing here keeps the
 * three in step.
 */
#include "Brenlow/doc-manager/WexoWindowVector.h"

#include "Brenlow/models/engine/WexoSkiaEngine.h"
#include "Brenlow/models/window-controller/WexoSelectionQueries.h"
#include "SkiaBridge/WexoSkiaModel.h"

namespace brenlow {

WexoWindowVector::WexoWindowVector() = default;
WexoWindowVector::~WexoWindowVector() = default;

void WexoWindowVector::set_skia_engine(std::shared_ptr<WexoSkiaEngine> engine) { skia_engine_ = std::move(engine); }

void WexoWindowVector::set_skia_model(std::shared_ptr<skiabridge::WexoSkiaModel> model) {
  skia_model_ = std::move(model);
}

void WexoWindowVector::set_current_skia_engine(std::shared_ptr<WexoSelectionQueries> queries) {
  current_skia_engine_ = std::move(queries);
}

}  // namespace brenlow
