// The Object menu rows that ask for their settings in a dialog first. Each
// opening makes its own sheet box; OK starts the work on a later turn and
// closes the dialog, Cancel only closes it.

#include <algorithm>
#include <memory>

#include "Brenlow/dialogs/vector/WexoAverageAxisDialogWidget.h"
#include "Brenlow/dialogs/vector/WexoBlendOptionsDialogWidget.h"
#include "Brenlow/dialogs/vector/WexoCreateGradientMeshDialogWidget.h"
#include "Brenlow/dialogs/vector/WexoExpandDialogWidget.h"
#include "Brenlow/dialogs/vector/WexoFlattenTransparencyDialogWidget.h"
#include "Brenlow/dialogs/vector/WexoObjectMosaicDialogWidget.h"
#include "Brenlow/dialogs/vector/WexoRasterizeDialogWidget.h"
#include "Brenlow/dialogs/vector/WexoRoundCornersDialogWidget.h"
#include "Brenlow/dialogs/vector/WexoSheetBox.h"
#include "Brenlow/doc-manager/WexoWindowSession.h"
#include "Brenlow/doc-manager/WexoWindowTools.h"
#include "Brenlow/doc-manager/WexoWindowDocument.h"
#include "Brenlow/doc-manager/WexoWindowRoads.h"
#include <nlohmann/json.hpp>
#include "Brenlow/doc-manager/WexoSelectionRefresh.h"
#include "Brenlow/doc-manager/WexoVectorObjectRoads.h"
#include "Brenlow/models/dialogs/mesh_colours.h"
#include "Brenlow/models/engine/WexoSkiaEngine.h"
#include "Brenlow/models/window-controller/WexoLastFilter.h"
#include "SkiaBridge/WexoSkiaModel.h"
#include "SkiaBridge/canvas-tools/path_edit_gesture.h"
#include "SkiaBridge/vector-facade/effects.h"
#include "packages/utilities/foundation/extensions.h"
#include "packages/utilities/settings/CRPrefUIObj.h"
#include "platform/main_queue.h"
#include "platform/user_defaults.h"

namespace brenlow {

namespace {

// These sentences reach the user through refuse, when the engine step run after OK reports that it
// made nothing.
constexpr const char* kExpandNothing = "Expand: nothing to expand — select a shape, path, or a group of them.";
constexpr const char* kFlattenNothing =
    "Flatten Transparency: nothing in the selection could be flattened. Gradients, patterns and placed images keep "
    "their transparency — use Object ▸ Rasterize… for those.";
constexpr const char* kMeshNothing =
    "Create Gradient Mesh: the selection could not be meshed — select a filled shape or closed path.";
constexpr const char* kMosaicNothing =
    "Object Mosaic: the selected image could not be read — its pixels could not be decoded, or it is fully "
    "transparent.";
constexpr const char* kBlendNothing = "Blend Options: the selected blend could not be rebuilt.";

// The returned callback holds the box by shared pointer, so the box lives at least as long as the
// dialog's Cancel handler.
std::function<void()> closer(const std::shared_ptr<WexoSheetBox>& box) {
  return [box] { box->closeDialog(); };
}

void present(const std::shared_ptr<WexoSheetBox>& box, QWidget* view, const char* title) {
  presentVectorDialog(box, view, utilities::localized(title));
}

}  // namespace

// Queues the work with a weak hold on the window, so a pending task neither keeps a closed window
// alive nor touches it. The roads object and its engine are looked up afresh when the task runs,
// because the document may have changed since OK. If the window or its vector engine is gone by
// then, the work is dropped silently. The callback must therefore use the two references it is
// given and capture copies of the dialog's values.
void WexoVectorObjectRoads::later(std::function<void(WexoVectorObjectRoads&, WexoSkiaEngine&)> work) {
  std::weak_ptr<WexoWindowSession> weak = manager_.weak_session();
  platform::main_queue_post([weak, work = std::move(work)] {
    std::shared_ptr<WexoWindowSession> manager = weak.lock();
    if (!manager) return;
    WexoVectorObjectRoads& roads = manager->roads().vector_object_roads();
    if (WexoSkiaEngine* e = roads.engine()) work(roads, *e);
  });
}

// Answers whether the action was one of the dialog rows and the window has a vector engine. True
// does not promise that a dialog appeared: the gradient mesh and mosaic openers return early when
// the selection refresh holds no seed or size for them.
bool WexoVectorObjectRoads::openDialog(std::string_view action) {
  if (!engine()) return false;
  if (action == "x_filter_round_corners") {
    openRoundCorners();
  } else if (action == "x_round_selected_corners") {
    openRoundSelectedCorners();
  } else if (action == "x_object_average") {
    openAverage();
  } else if (action == "x_rasterize") {
    openRasterize();
  } else if (action == "x_expand") {
    openExpand();
  } else if (action == "x_flatten_transparency") {
    openFlattenTransparency();
  } else if (action == "x_create_gradient_mesh") {
    openCreateGradientMesh();
  } else if (action == "x_filter_object_mosaic") {
    openObjectMosaic();
  } else if (action == "x_blend_options") {
    openBlendOptions();
  } else {
    return false;
  }
  return true;
}

// The radius is applied to the whole selection by the engine, unlike openRoundSelectedCorners,
// which works on the points being edited.
void WexoVectorObjectRoads::openRoundCorners() {
  auto box = std::make_shared<WexoSheetBox>();
  std::weak_ptr<WexoWindowSession> weak = manager_.weak_session();
  auto* view = new WexoRoundCornersDialogWidget(
      closer(box),
      [weak, box](double radius) {
        // Only the engine work depends on the window still existing. closeDialog stands outside
        // this test, so OK closes the dialog even when the window is gone.
        if (auto manager = weak.lock())
          manager->roads().vector_object_roads().later([radius](WexoVectorObjectRoads&, WexoSkiaEngine& e) {
            // Only a change is worth repeating from Apply Last Effect.
            const std::int64_t before = e.native_model->undoCursor();
            // The result of this call is not used, so the undo cursor before and after it tells
            // whether anything changed. If the cursor stays where it was, the previous last effect
            // is kept.
            e.js_round_corners_a(radius);
            if (e.native_model->undoCursor() != before) record_last_filter(WexoLastFilter::RoundCorners{radius});
          });
        box->closeDialog();
      },
      utilities::CRPrefUIObj::shared());
  present(box, view, "Round Corners");
}

// Shares the radius dialog with openRoundCorners but goes to the canvas point editor. The edit
// runs directly in the OK handler, before the dialog closes, rather than through later.
void WexoVectorObjectRoads::openRoundSelectedCorners() {
  auto box = std::make_shared<WexoSheetBox>();
  std::weak_ptr<WexoWindowSession> weak = manager_.weak_session();
  auto* view = new WexoRoundCornersDialogWidget(
      closer(box),
      [weak, box](double radius) {
        if (auto manager = weak.lock()) {
          // The gesture is fetched at OK and not captured when the dialog opens, since point
          // editing may have ended in between. A null result means there are no edited points, and
          // OK then just closes the dialog.
          skiabridge::PathEditGesture* edit = manager->roads().vector_object_roads().pathEdit();
          if (edit) edit->roundCorners(radius);
        }
        box->closeDialog();
      },
      utilities::CRPrefUIObj::shared());
  present(box, view, "Round Selected Corners");
}

// Like openRoundSelectedCorners, this acts on the active point edit within the OK handler and does
// nothing if that edit has ended. The axis string goes from the dialog to the gesture unchanged.
void WexoVectorObjectRoads::openAverage() {
  auto box = std::make_shared<WexoSheetBox>();
  std::weak_ptr<WexoWindowSession> weak = manager_.weak_session();
  auto* view = new WexoAverageAxisDialogWidget(closer(box), [weak, box](const std::string& axis) {
    if (auto manager = weak.lock()) {
      if (skiabridge::PathEditGesture* edit = manager->roads().vector_object_roads().pathEdit()) edit->average(axis);
    }
    box->closeDialog();
  });
  present(box, view, "Average");
}

void WexoVectorObjectRoads::openRasterize() {
  auto box = std::make_shared<WexoSheetBox>();
  std::weak_ptr<WexoWindowSession> weak = manager_.weak_session();
  // The dialog reports the resolution first and the white flag second, while the engine call takes
  // them the other way round. Both convert implicitly between double and bool, so a swapped pair
  // would compile without an error.
  auto* view = new WexoRasterizeDialogWidget(closer(box), [weak, box](double ppi, bool white) {
    if (auto manager = weak.lock())
      manager->roads().vector_object_roads().later(
          [ppi, white](WexoVectorObjectRoads&, WexoSkiaEngine& e) { e.js_rasterize_selection_a(white, ppi); });
    box->closeDialog();
  });
  present(box, view, "Rasterize");
}

void WexoVectorObjectRoads::openExpand() {
  auto box = std::make_shared<WexoSheetBox>();
  std::weak_ptr<WexoWindowSession> weak = manager_.weak_session();
  auto* view = new WexoExpandDialogWidget(closer(box), [weak, box](bool outline) {
    if (auto manager = weak.lock())
      manager->roads().vector_object_roads().later([outline](WexoVectorObjectRoads& roads, WexoSkiaEngine& e) {
        // Only a result of exactly 0 brings up the sentence; any other value is taken as handled.
        if (e.js_expand_selection_a(outline) == 0) roads.refuse(kExpandNothing);
      });
    box->closeDialog();
  });
  present(box, view, "Expand");
}

// Runs the flattening on a later turn and then brings the row's availability flag up to date,
// whether or not anything was flattened.
void WexoVectorObjectRoads::openFlattenTransparency() {
  auto box = std::make_shared<WexoSheetBox>();
  std::weak_ptr<WexoWindowSession> weak = manager_.weak_session();
  auto* view = new WexoFlattenTransparencyDialogWidget(closer(box), [weak, box](std::string colour) {
    if (auto manager = weak.lock())
      manager->roads().vector_object_roads().later([colour](WexoVectorObjectRoads& roads, WexoSkiaEngine& e) {
        if (!e.js_flatten_transparency_a(colour)) roads.refuse(kFlattenNothing);
        // canRun reads this flag instead of asking the engine, so it is renewed here. Otherwise
        // the row could stay enabled after the last flattenable object was dealt with.
        roads.manager_.tools().selection_refresh().availabilityAfterCommand().flatten_transparency_available =
            e.js_can_flatten_transparency_a();
      });
    box->closeDialog();
  });
  present(box, view, "Flatten Transparency");
}

// Needs the seed fill that the selection refresh keeps; an empty one means there is nothing to
// mesh, and no dialog opens. The seed is fixed at opening, so the dialog's starting colour and the
// colour grid built on OK come from the same fill even if the availability changes meanwhile.
void WexoVectorObjectRoads::openCreateGradientMesh() {
  const std::string& fill = manager_.tools().selection_refresh().availability().create_gradient_mesh_seed;
  if (fill.empty()) return;
  // A separate string is made because fill is only a reference into the availability record, which
  // may be updated before OK is pressed.
  const std::string seed = meshSeedHex(fill);
  auto box = std::make_shared<WexoSheetBox>();
  std::weak_ptr<WexoWindowSession> weak = manager_.weak_session();
  auto* view = new WexoCreateGradientMeshDialogWidget(
      seed, closer(box),
      [weak, box, seed](std::int64_t rows, std::int64_t cols, WexoCreateGradientMeshDialog::Appearance appearance,
                        double highlight) {
        if (auto manager = weak.lock()) {
          // The request is built completely at OK, including the colour grid for the chosen rows
          // and columns, and then moved into the task. The task thus needs nothing from the
          // dialog, which is closed by the time it runs.
          nlohmann::json request = {{"target", "fill"},
                                    {"rows", rows},
                                    {"cols", cols},
                                    {"colors", meshColorGrid(seed, rows, cols, appearance, highlight)}};
          manager->roads().vector_object_roads().later(
              [request = std::move(request)](WexoVectorObjectRoads& roads, WexoSkiaEngine& e) {
                // An empty answer counts as a refusal. The seed is read again below in either
                // case, because a successful mesh replaces the fill it was taken from.
                if (e.js_apply_mesh_gradient_a(request).empty()) roads.refuse(kMeshNothing);
                roads.manager_.tools().selection_refresh().availabilityAfterCommand().create_gradient_mesh_seed =
                    e.js_mesh_seed_fill_a();
              });
        }
        box->closeDialog();
      });
  present(box, view, "Create Gradient Mesh");
}

void WexoVectorObjectRoads::openObjectMosaic() {
  // This is a reference into the availability record, so the width and height are handed to the
  // dialog at once and the callback does not capture it. Without a size there is no image to
  // divide into tiles, and no dialog opens.
  const std::optional<WexoSize>& size = manager_.tools().selection_refresh().availability().object_mosaic_size;
  if (!size) return;
  auto box = std::make_shared<WexoSheetBox>();
  std::weak_ptr<WexoWindowSession> weak = manager_.weak_session();
  auto* view = new WexoObjectMosaicDialogWidget(size->width, size->height, closer(box),
                                                [weak, box](const WexoObjectMosaicValues& values) {
                                                  if (auto manager = weak.lock())
                                                    manager->roads().vector_object_roads().later(
                                                        [values](WexoVectorObjectRoads& roads, WexoSkiaEngine&) {
                                                          roads.runObjectMosaic(values);
                                                        });
                                                  box->closeDialog();
                                                });
  present(box, view, "Object Mosaic");
}

// Builds the tiles in the master, then brings the page, the selection, the links palette and the
// last effect into line with them. It dereferences the engine without a test, so it must be
// reached through later, which has already checked it.
void WexoVectorObjectRoads::runObjectMosaic(const WexoObjectMosaicValues& values) {
  WexoSkiaEngine& e = *engine();
  skiabridge::WexoSkiaModel& master = *e.native_model;
  // Recovery may fail, which is why hasMaster is asked again before the selection is read.
  if (!master.hasMaster()) e.recoverMasterIfMissing();
  std::vector<std::string> made;
  if (master.hasMaster()) {
    const std::vector<std::string> selection = master.masterSelectionNids();
    if (!selection.empty())
      made =
          master.effects().objectMosaic(selection, values.tilesWide, values.tilesHigh, values.spacingX, values.spacingY,
                                        values.grayscale, values.deleteRaster, manager_.document().document_folder());
  }
  // One sentence covers three cases: no master could be recovered, the selection was empty, or the
  // mosaic step produced no objects. None of them touches the page or the last effect.
  if (made.empty()) {
    refuse(kMosaicNothing);
  } else {
    // The new objects are mirrored to the page before they are selected, so that the selection
    // names objects the page already has.
    e.mirrorMasterToPage(made);
    if (e.onApplySelectionNids) e.onApplySelectionNids(made);
    if (values.deleteRaster) e.refreshLinksPalette();
    record_last_filter(WexoLastFilter::ObjectMosaic{values.tilesWide, values.tilesHigh, values.spacingX,
                                                    values.spacingY, values.grayscale, values.deleteRaster});
  }
  // Runs after success and failure alike, because the selection may now be the new tiles instead
  // of an image. With no target the size is cleared, which makes openObjectMosaic return early
  // until a refresh finds another image.
  std::optional<WexoSize> next;
  if (const std::optional<WexoSkiaEngine::MosaicTarget> target = e.js_mosaic_target_a())
    next = WexoSize{target->width, target->height};
  manager_.tools().selection_refresh().availabilityAfterCommand().object_mosaic_size = next;
}

// Serves two purposes: with a releasable blend selected it changes that blend, and otherwise it
// only sets the step count for the next Make Blend.
void WexoVectorObjectRoads::openBlendOptions() {
  const WexoMenuAvailability& a = manager_.tools().selection_refresh().availability();
  const bool applies = a.blend_release_available;
  // A selected blend shows its own count if that is at least 1. For example, a blend of 12 steps
  // opens at 12, while no blend, or one reporting 0, opens at the stored default from blendSteps.
  const std::int64_t initial = applies && a.blend_selected_steps >= 1 ? a.blend_selected_steps : blendSteps();
  auto box = std::make_shared<WexoSheetBox>();
  std::weak_ptr<WexoWindowSession> weak = manager_.weak_session();
  auto* view = new WexoBlendOptionsDialogWidget(applies, initial, closer(box), [weak, box, applies](std::int64_t n) {
    if (auto manager = weak.lock()) {
      // The count is held to 1 through 256, so 0 becomes 1 and 300 becomes 256. It is stored even
      // when no blend is selected, since run reads it back through blendSteps when a blend is
      // made.
      const std::int64_t steps = std::clamp<std::int64_t>(n, 1, 256);
      platform::UserDefaults::shared().set("wexo_blend_steps", steps);
      // Whether a blend applies was decided when the dialog opened. If the selection has changed
      // since, the engine may find no blend, and its 0 brings up the sentence.
      if (applies)
        manager->roads().vector_object_roads().later([steps](WexoVectorObjectRoads& roads, WexoSkiaEngine& e) {
          if (e.js_blend_set_steps_a(steps) == 0) roads.refuse(kBlendNothing);
        });
    }
    box->closeDialog();
  });
  present(box, view, "Blend Options");
}

}  // namespace brenlow
