/*
 * Runs path effects on the selection of a vector window and replays the last recorded effect. A
 * menu row opens a dialog, whose OK packs the values into an EffectRun: a name for the log, a step
 * that works on the engine, and for some effects a record to remember. The run is posted to the
 * main queue, where the window and engine are looked up again, and the number the step returns
 * decides between recording, a logged warning and silence. Replay builds the same kind of run from
 * the record, or calls the engine directly for effects that have no dialog here.
 */
#include "Brenlow/doc-manager/WexoVectorEffectRoads.h"

#include <utility>
#include <variant>

#include "Brenlow/dialogs/vector/WexoPathEffectDialogWidgets.h"
#include "Brenlow/dialogs/vector/WexoSheetBox.h"
#include "Brenlow/doc-manager/WexoWindowSession.h"
#include "Brenlow/doc-manager/WexoWindowVector.h"
#include "Brenlow/doc-manager/WexoWindowDialogs.h"
#include "Brenlow/doc-manager/WexoWindowDocument.h"
#include "Brenlow/doc-manager/WexoWindowRoads.h"
#include "Brenlow/doc-manager/WexoWindowTools.h"
#include "Brenlow/doc-manager/WexoVectorObjectRoads.h"
#include "Brenlow/models/dialogs/WexoPathEffectDialogs.h"
#include "Brenlow/models/engine/WexoSkiaEngine.h"
#include "Brenlow/models/menus/WexoMainMenuModel.h"
#include "Brenlow/windowing/menu_host.h"
#include "SkiaBridge/WexoSkiaModel.h"
#include "SkiaBridge/vector-facade/effects.h"
#include "SkiaBridge/vector-facade/path_edits.h"
#include "packages/utilities/foundation/extensions.h"
#include "packages/utilities/logging/QiroLogger.h"
#include "packages/utilities/units/WexoSetupUnits.h"
#include "platform/main_queue.h"
#include "Brenlow/doc-manager/WexoWindowView.h"

namespace brenlow {

namespace {

using L = WexoLastFilter;

// The effects this job answers, with their window titles.
struct EffectRow {
  // The view points at a string literal, so copies of it stay valid in the menu handlers and
  // dialog callbacks that keep them.
  std::string_view action;
  const char* title;
};
// This table drives both the menu rows and the dialog titles. A new effect needs a row here and
// also a branch in open(), or choosing it shows nothing.
constexpr EffectRow kEffects[] = {
    {"x_roughen_path", "Roughen"},  {"x_filter_punk_bloat", "Punk & Bloat"},  {"x_filter_twirl", "Twirl"},
    {"x_filter_zigzag", "Zig Zag"}, {"x_filter_tweak", "Scribble and Tweak"}, {"x_filter_free_distort", "Free Distort"},
    {"x_trim_path", "Trim Path"},   {"x_hatch_fill", "Hatch Fill"},           {"x_pattern_along_path", "Pattern Along Path"},
};

// Callers look the engine up through this each time, since a window can lose its vector document
// or gain a raster one between a dialog's OK and the posted work.
WexoSkiaEngine* vector_engine_of(WexoWindowSession& manager) {
  return manager.has_vector_document() && !manager.has_raster_document() ? &manager.vector().native_engine() : nullptr;
}

// Goes to the log only and shows the user no dialog. Hatch Fill has its own wording; other names
// share the general one.
void warn_nothing_eligible(const std::string& who) {
  const char* what = who == "x_hatch_fill" ? ": nothing hatchable in the selection" : ": nothing eligible in the selection";
  utilities::QiroLogger::shared().log(who + what, utilities::qirolog_level::Warn);
}

constexpr const char* kTooManyLines =
    "Hatch Fill: Spacing is too small for the selection \u2014 a path would get more than a million lines.";
constexpr const char* kTooManyStamps =
    "Pattern Along Path: Spacing is too small for the selection \u2014 a path would get more than a million stamps.";

// The longest outline of one shape of the selection; 0 without a master.
double longest_outline(WexoSkiaEngine& engine) {
  skiabridge::WexoSkiaModel& model = *engine.native_model;
  // The master may be absent until it is recovered, so it is tested again afterwards. Using the
  // model without one is avoided by answering 0, which passes the limit checks.
  if (!model.hasMaster()) engine.recoverMasterIfMissing();
  if (!model.hasMaster()) return 0;
  return model.pathEdits().longestOutline(model.masterSelectionNids());
}

// A hatch line runs across the shape, at most half its outline long, one
// spacing from the next.
bool too_many_hatch_lines(WexoSkiaEngine& engine, double spacing) {
  // An outline of 4000 with a spacing of 0.001 gives 4000 / 2 / 0.001 = 2,000,000 lines, over the
  // million the message names. A spacing of 1 gives 2000. Zero spacing on a real outline divides
  // to infinity and is refused too.
  return longest_outline(engine) / 2 / spacing > WexoVectorEffectRoads::kMostLinesOrStamps;
}

// The values are copied into the step because it runs later, after the dialog that supplied them
// has closed. Having no record keeps Trim Path out of Last Filter.
WexoVectorEffectRoads::EffectRun trim_run(double start, double stop, bool outside) {
  return {"x_trim_path",
          [=](WexoWindowSession&, WexoSkiaEngine& s) { return s.js_trim_path_a(start, stop, outside); }, std::nullopt};
}

WexoVectorEffectRoads::EffectRun hatch_run(double angle, double spacing, double width) {
  return {"x_hatch_fill",
          [=](WexoWindowSession& window, WexoSkiaEngine& s) -> std::int64_t {
            // The limit is checked when the step runs, against the selection of that moment, and
            // before the engine starts on the hatching.
            if (too_many_hatch_lines(s, spacing)) {
              window.dialogs().present_error(utilities::localized(kTooManyLines));
              // A negative result tells startEffect() that the user has already been told, so it
              // adds no warning about an ineligible selection.
              return -1;
            }
            return s.js_hatch_fill_a(angle, spacing, width);
          },
          std::nullopt};
}

// Runs on the master itself: the engine has no operation of its own for it.
WexoVectorEffectRoads::EffectRun pattern_run(int stamp, double size, double spacing, double phase, int style) {
  return {"x_pattern_along_path",
          [=](WexoWindowSession& window, WexoSkiaEngine& s) -> std::int64_t {
            skiabridge::WexoSkiaModel& model = *s.native_model;
            // The same recovery as in longest_outline(), done here because this step goes on to
            // use the model directly.
            if (!model.hasMaster()) s.recoverMasterIfMissing();
            if (!model.hasMaster()) return 0;
            const std::vector<std::string> selection = model.masterSelectionNids();
            if (selection.empty()) return 0;
            // Stamps follow the whole outline, so it is not halved as for hatching: a length of
            // 4000 at a spacing of 0.001 means 4,000,000 stamps and is refused.
            if (model.pathEdits().longestOutline(selection) / spacing > WexoVectorEffectRoads::kMostLinesOrStamps) {
              window.dialogs().present_error(utilities::localized(kTooManyStamps));
              return -1;
            }
            const std::vector<std::string> made =
                model.pathEdits().patternAlongPath(selection, stamp, size, spacing, phase, style);
            if (made.empty()) return 0;
            // The page receives the new elements before they are made the selection. The selection
            // callback is optional and is tested before the call.
            s.mirrorMasterToPage(made);
            if (s.onApplySelectionNids) s.onApplySelectionNids(made);
            // The count of new elements serves as the changed count, so startEffect() treats the
            // run as successful.
            return static_cast<std::int64_t>(made.size());
          },
          std::nullopt};
}

constexpr const char* kTooManyPoints =
    "Roughen: Detail is too small for the selection \u2014 a path would get more than a million points.";

// The most points a roughened shape of the selection would get.
double roughen_points(WexoSkiaEngine& engine, double segment_length) {
  skiabridge::WexoSkiaModel& model = *engine.native_model;
  if (!model.hasMaster()) engine.recoverMasterIfMissing();
  if (!model.hasMaster()) return 0;
  // The count depends on the segment length as well as the selection, so a small Detail value
  // alone can push it over the limit.
  return model.pathEdits().roughenPointCount(model.masterSelectionNids(), segment_length);
}

// The tiles become the selection, whose refresh also renews the size
// Object Mosaic would work on.
void replay_object_mosaic(WexoWindowSession& window, WexoSkiaEngine& engine, const L::ObjectMosaic& m) {
  skiabridge::WexoSkiaModel& model = *engine.native_model;
  if (!model.hasMaster()) engine.recoverMasterIfMissing();
  // The list stays empty when there is no master or no selection, which leads to the same early
  // return as a mosaic that produced nothing.
  std::vector<std::string> tiles;
  if (model.hasMaster()) {
    const std::vector<std::string> selection = model.masterSelectionNids();
    if (!selection.empty())
      tiles = model.effects().objectMosaic(selection, m.wide, m.high, m.spacingX, m.spacingY, m.grayscale,
                                           m.deleteRaster, window.document().document_folder());
  }
  if (tiles.empty()) {
    window.dialogs().present_error(utilities::localized(
        "Object Mosaic: the selected image could not be read \u2014 its pixels could not be decoded, or it is fully "
        "transparent."));
    return;
  }
  engine.mirrorMasterToPage(tiles);
  if (engine.onApplySelectionNids) engine.onApplySelectionNids(tiles);
  // Deleting the raster can remove a linked image from the document, so the links are refreshed
  // only in that case.
  if (m.deleteRaster) window.tools().links_document_changed();
}

// The engine step of a recorded path effect, with its record's own values.
std::optional<WexoVectorEffectRoads::EffectRun> path_effect_run(const L& effect, std::string who) {
  using Run = WexoVectorEffectRoads::EffectRun;
  // At most one of the branches below matches, so moving the name inside each of them is sound. A
  // kind that none of them knows gives no run.
  const L::Case& c = effect.value;
  if (const auto* e = std::get_if<L::Roughen>(&c))
    return Run{std::move(who),
               [e = *e](WexoWindowSession& window, WexoSkiaEngine& s) -> std::int64_t {
                 // Each step holds its own copy of the record's values, because the effect passed
                 // in may be gone by the time the queue runs it. The point limit is tested before
                 // any shape is altered.
                 if (roughen_points(s, e.segLength) > WexoVectorEffectRoads::kMostRoughenPoints) {
                   window.dialogs().present_error(utilities::localized(kTooManyPoints));
                   return -1;
                 }
                 // The seed comes from the record, so a replay hands the engine the same one the
                 // dialog chose instead of drawing another.
                 return s.js_roughen_a(e.segLength, e.deviation, e.seed);
               },
               std::nullopt};
  if (const auto* e = std::get_if<L::PunkBloat>(&c))
    return Run{std::move(who), [e = *e](WexoWindowSession&, WexoSkiaEngine& s) { return s.js_punk_bloat_a(e.amount); },
               std::nullopt};
  if (const auto* e = std::get_if<L::Twirl>(&c))
    return Run{std::move(who), [e = *e](WexoWindowSession&, WexoSkiaEngine& s) { return s.js_twirl_a(e.angle); },
               std::nullopt};
  if (const auto* e = std::get_if<L::ZigZag>(&c))
    return Run{std::move(who),
               [e = *e](WexoWindowSession&, WexoSkiaEngine& s) { return s.js_zig_zag_a(e.size, e.ridges, e.smooth); },
               std::nullopt};
  if (const auto* e = std::get_if<L::Tweak>(&c))
    return Run{std::move(who),
               [e = *e](WexoWindowSession&, WexoSkiaEngine& s) {
                 return s.js_tweak_a(e.h, e.v, e.anchors, e.inCtrl, e.outCtrl, e.seed);
               },
               std::nullopt};
  if (const auto* e = std::get_if<L::FreeDistort>(&c))
    return Run{std::move(who), [e = *e](WexoWindowSession&, WexoSkiaEngine& s) { return s.js_free_distort_a(e.offsets); },
               std::nullopt};
  // Not an error: replay_last_vector_effect() takes this as the sign to use its own branches for
  // the remaining kinds.
  return std::nullopt;
}

// A dialog's OK: the effect runs after the dialog has closed, and records
// what it handed the engine.
std::function<void(L)> ok_for(const std::weak_ptr<WexoWindowSession>& window, const std::shared_ptr<WexoSheetBox>& box,
                              std::string_view action) {
  // The action is kept as a view, not a copy, so its text must outlive the dialog. The menu rows
  // pass views of string literals.
  return [window, box, action](L effect) {
    if (!window.expired()) {
      // The dialogs wired to this callback supply only kinds that path_effect_run() handles, which
      // is why the result is used without a test. Connecting another kind here would need that
      // function extended first.
      std::optional<WexoVectorEffectRoads::EffectRun> run = path_effect_run(effect, std::string(action));
      // The record is moved in only after the run has been built, since building it reads the same
      // effect.
      run->record = std::move(effect);
      WexoVectorEffectRoads::startEffect(window, std::move(*run));
    }
    // Closing happens even when the window has gone. The effect was merely posted above, so it
    // starts once this callback has finished.
    box->closeDialog();
  };
}

}  // namespace

WexoSkiaEngine* WexoVectorEffectRoads::engine() const { return vector_engine_of(manager_); }

// The action is ignored: the effects share one condition, a vector document with something
// selected. Finer limits are found only when the step runs.
bool WexoVectorEffectRoads::canRun(std::string_view) const {
  return applies() && manager_.roads().vector_object_roads().hasSelection();
}

void WexoVectorEffectRoads::startEffect(const std::weak_ptr<WexoWindowSession>& window, EffectRun run) {
  // The posted job keeps a weak reference, so waiting in the queue does not hold a closed window
  // alive. Once locked, the strong pointer keeps the window for the length of the step.
  platform::main_queue_post([window, run = std::move(run)] {
    const std::shared_ptr<WexoWindowSession> self = window.lock();
    WexoSkiaEngine* engine = self ? vector_engine_of(*self) : nullptr;
    if (!engine) {
      warn_nothing_eligible(run.who);
      return;
    }
    const std::int64_t changed = run.step(*self, *engine);
    // Below zero means refused and already reported, zero means nothing was eligible, and above
    // zero means something changed. A new step has to keep to these three meanings.
    if (changed < 0) return;
    if (changed == 0) {
      warn_nothing_eligible(run.who);
      return;
    }
    // Only a run that changed something replaces the remembered effect, so a refused or fruitless
    // one leaves Last Filter as it was.
    if (run.record && !window.expired()) record_last_filter(*run.record);
  });
}

// Nothing handed to the dialogs refers to this object, only to the weak window and the shared box,
// so a short-lived instance may open a dialog that outlasts it.
void WexoVectorEffectRoads::open(std::string_view action) {
  if (!applies()) return;
  const std::weak_ptr<WexoWindowSession> window = manager_.weak_session();
  auto box = std::make_shared<WexoSheetBox>();
  // Each callback shares ownership of the box, so it still exists when Cancel or OK asks it to
  // close.
  const std::function<void()> cancel = [box] { box->closeDialog(); };
  const std::function<void(L)> ok = ok_for(window, box, action);
  // The window's unit setting goes to the dialogs that take lengths; those for a percentage, an
  // angle or offsets are built without it.
  const utilities::WexoSetupUnits units = utilities::unitIndex(manager_.view().settings().units);
  QWidget* view = nullptr;
  // Not remembered as the last effect: they run once from their dialog.
  const auto start = [window, box](EffectRun run) {
    if (!window.expired()) startEffect(window, std::move(run));
    box->closeDialog();
  };
  if (action == "x_trim_path") {
    view = makeTrimPathDialogWidget(std::make_shared<WexoTrimPathDialog>(
        cancel, [start](double from, double to, bool outside) { start(trim_run(from, to, outside)); }));
  } else if (action == "x_hatch_fill") {
    view = makeHatchFillDialogWidget(std::make_shared<WexoHatchFillDialog>(
        cancel, [start](double angle, double spacing, double width) { start(hatch_run(angle, spacing, width)); },
        units));
  } else if (action == "x_pattern_along_path") {
    view = makePatternAlongPathDialogWidget(std::make_shared<WexoPatternAlongPathDialog>(
        cancel,
        [start](int stamp, double size, double spacing, double phase, int style) {
          start(pattern_run(stamp, size, spacing, phase, style));
        },
        units));
  } else if (action == "x_roughen_path") {
    // From here on the dialogs use ok, which records the effect, instead of start, which runs it
    // without a record.
    view = makeRoughenDialogWidget(std::make_shared<WexoRoughenDialog>(
        cancel,
        [ok](double seg, double dev, std::uint32_t seed) {
          ok(L::Roughen{seg, dev, seed});
        },
        units));
  } else if (action == "x_filter_punk_bloat") {
    // Punk & Bloat and Twirl share one dialog class, told apart by the preset passed first. Each
    // callback wraps its number in the matching record kind.
    view = makePunkBloatDialogWidget(std::make_shared<WexoOneValueEffectDialog>(
        WexoOneValueEffectDialog::kPunkBloat, cancel, [ok](double amount) { ok(L::PunkBloat{amount}); }));
  } else if (action == "x_filter_twirl") {
    view = makeTwirlDialogWidget(std::make_shared<WexoOneValueEffectDialog>(
        WexoOneValueEffectDialog::kTwirl, cancel, [ok](double angle) { ok(L::Twirl{angle}); }));
  } else if (action == "x_filter_zigzag") {
    view = makeZigZagDialogWidget(std::make_shared<WexoZigZagDialog>(
        cancel,
        [ok](double size, std::int64_t ridges, bool smooth) {
          ok(L::ZigZag{size, ridges, smooth});
        },
        units));
  } else if (action == "x_filter_tweak") {
    view = makeTweakDialogWidget(std::make_shared<WexoTweakDialog>(
        cancel,
        [ok](double h, double v, bool anchors, bool in, bool out, std::uint32_t seed) {
          ok(L::Tweak{h, v, anchors, in, out, seed});
        },
        units));
  } else if (action == "x_filter_free_distort") {
    // The offsets are moved into the record, and the step built from it later takes its own copy.
    view = makeFreeDistortDialogWidget(std::make_shared<WexoFreeDistortDialog>(
        cancel, [ok](std::vector<double> offsets) { ok(L::FreeDistort{std::move(offsets)}); }));
  }
  // An action that no branch above knows leaves the view null, and no sheet is shown.
  if (!view) return;
  for (const EffectRow& row : kEffects) {
    if (row.action == action) presentVectorDialog(box, view, utilities::localized(row.title));
  }
}

std::string WexoVectorEffectRoads::lastFilterTitle() {
  // The record belongs to no single window, so the title can be asked for without one.
  const std::optional<WexoLastFilter>& last = last_filter_record();
  return last ? last->applyTitle() : utilities::localized("Last Filter");
}

bool WexoVectorEffectRoads::canApplyLastFilter(const RowCheck& canRunRecorded) {
  const std::optional<WexoLastFilter>& last = last_filter_record();
  // The caller supplies the check of the recorded row. Without a record, or with an empty check,
  // the answer is no.
  return last && canRunRecorded && canRunRecorded(last->action(), last->actionVariant());
}

void WexoVectorEffectRoads::applyLastFilter() {
  // The record is passed by value, so the queued replay works on its own copy even if another
  // effect is recorded meanwhile.
  if (const std::optional<WexoLastFilter>& last = last_filter_record()) replay_last_vector_effect(*last);
}

void WexoVectorEffectRoads::replay_last_vector_effect(WexoLastFilter effect) {
  const std::weak_ptr<WexoWindowSession> window = manager_.weak_session();
  // The name differs from the plain action so that a warning in the log shows it came from a
  // replay. The run carries no record, and the remembered effect therefore stays as it is.
  if (std::optional<EffectRun> run =
          path_effect_run(effect, "x_last_filter (" + std::string(effect.englishLabel()) + ")")) {
    startEffect(window, std::move(*run));
    return;
  }
  // Moving the effect is possible here because path_effect_run() only read it and gave nothing
  // back.
  platform::main_queue_post([window, effect = std::move(effect)] {
    const std::shared_ptr<WexoWindowSession> self = window.lock();
    WexoSkiaEngine* e = self ? vector_engine_of(*self) : nullptr;
    if (!e) return;
    const L::Case& c = effect.value;
    if (const auto* v = std::get_if<L::AdjustColors>(&c)) {
      e->js_adjust_colors_a(v->h, v->s, v->b);
    } else if (const auto* v = std::get_if<L::ColorsKind>(&c)) {
      e->js_filter_colors_a(v->kind);
    } else if (const auto* v = std::get_if<L::BlendColors>(&c)) {
      // Blend Colors is the one engine call in this chain whose refusal is shown to the user;
      // Object Mosaic reports its own failure inside its helper.
      if (!e->js_blend_colors_a(v->axis))
        self->dialogs().present_error(
            utilities::localized("Blend Colors: select at least three objects with a solid fill or stroke colour."));
    } else if (const auto* v = std::get_if<L::Arrowheads>(&c)) {
      e->js_set_marker_a("start", v->start);
      // The window may have gone while the start marker was set.
      const std::shared_ptr<WexoWindowSession> again = window.lock();
      if (WexoSkiaEngine* later = again ? vector_engine_of(*again) : nullptr) later->js_set_marker_a("end", v->end);
    } else if (const auto* v = std::get_if<L::RoundCorners>(&c)) {
      e->js_round_corners_a(v->radius);
    } else if (const auto* v = std::get_if<L::ImageEffects>(&c)) {
      e->js_set_image_filter_a(v->spec);
    } else if (const auto* v = std::get_if<L::ObjectMosaic>(&c)) {
      replay_object_mosaic(*self, *e, *v);
    } else if (const auto* v = std::get_if<L::DropShadow>(&c)) {
      // A replay always adds the shadow, since the record is used with the remove flag off.
      applyDropShadow(*e, *v, false);
    }
  });
}

bool WexoVectorEffectRoads::applyDropShadow(WexoSkiaEngine& engine, const WexoLastFilter::DropShadow& shadow,
                                            bool remove) {
  // Works on the master directly, so it must recover a missing one itself. False covers no master,
  // no selection and a refusal by the model; in these cases the page is left untouched.
  skiabridge::WexoSkiaModel& model = *engine.native_model;
  if (!model.hasMaster()) engine.recoverMasterIfMissing();
  if (!model.hasMaster()) return false;
  const std::vector<std::string> selection = model.masterSelectionNids();
  // Without a page there is no fallback for a refusal.
  if (selection.empty() ||
      !model.effects().dropShadow(selection, shadow.dx, shadow.dy, shadow.blur, shadow.color, shadow.opacity, remove))
    return false;
  // The shadow alters the selected elements and makes no new ones, so the same ids are mirrored
  // and the selection needs no update.
  engine.mirrorMasterToPage(selection);
  return true;
}

WexoMenuRowCommands WexoVectorEffectRoads::menuCommands() {
  WexoMenuRowCommands t;
  // A roads object is built for the length of one call. The handlers keep no window pointer but
  // resolve the widget again each time.
  const auto vector = [](QWidget* w) -> WexoWindowSession* {
    WexoWindowSession* c = document_controller(w);
    return c && WexoVectorEffectRoads(*c).applies() ? c : nullptr;
  };
  for (const EffectRow& row : kEffects) {
    const std::string_view action = row.action;
    t[action] = {[vector, action](WexoMenuBuilder&, const WexoMenuBarItem&, QWidget* w) {
                   if (WexoWindowSession* c = vector(w)) WexoVectorEffectRoads(*c).open(action);
                 },
                 [vector, action](const WexoMenuBarItem&, QWidget* w) {
                   WexoWindowSession* c = vector(w);
                   // Enabling needs a selection, while the claim below needs only the vector
                   // document, so a row with nothing selected stays with this job but is disabled.
                   return c && WexoVectorEffectRoads(*c).canRun(action);
                 },
                 nullptr, [vector](QWidget* w) { return vector(w) != nullptr; }};
  }
  // A vector window's Last Filter is Apply Last Effect; raster windows keep
  // the raster Last Filter's own command.
  WexoMenuRowCommand last;
  last.perform = [vector](WexoMenuBuilder&, const WexoMenuBarItem&, QWidget* w) {
    if (WexoWindowSession* c = vector(w)) WexoVectorEffectRoads(*c).applyLastFilter();
  };
  last.validate = [vector](const WexoMenuBarItem&, QWidget* w) {
    if (!vector(w)) return false;
    // The recorded effect may belong to another job, so its own menu row is asked whether it could
    // run now, through the menu host.
    return canApplyLastFilter([w](std::string_view action, const std::string& variant) {
      WexoMenuHost* host = WexoMenuHost::current();
      // Asking the host about Last Filter itself would lead back into this check without end, so
      // that action is refused. Without a host there is nobody to ask.
      if (!host || action == "x_last_filter") return false;
      WexoMenuBarItem recorded;
      recorded.title = lastFilterTitle();
      recorded.action = std::string(action);
      // The variant goes in as the row id, which lets the host tell apart rows that share one
      // action.
      recorded.row_id = variant;
      return host->isEnabled(recorded, w);
    });
  };
  last.claims = [vector](QWidget* w) { return vector(w) != nullptr; };
  // The title is worked out at each request, so the row follows the latest record without the
  // table being rebuilt.
  last.title = [](const WexoMenuBarItem&, QWidget*) { return lastFilterTitle(); };
  t["x_last_filter"] = std::move(last);
  return t;
}

}  // namespace brenlow
