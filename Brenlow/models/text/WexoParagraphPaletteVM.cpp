/*
 * Keeps a local copy of the paragraph attributes for the palette's controls and passes their
 * changes to the engine. Sends go through sendOptions(), which raises the pick count and posts the
 * command. Records come back from there or from refresh() into loadUnlessPicked(), which shows one
 * only if the count has not moved since it was asked for. Callbacks reach the object through a
 * weak pointer to alive_, so they may arrive after its destruction.
 */
#include "Brenlow/models/text/WexoParagraphPaletteVM.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

#include "Brenlow/models/palettes/WexoTextEditState.h"
#include "Brenlow/models/window-state/WexoEditorEngine.h"
#include "platform/main_queue.h"

namespace brenlow {

namespace {

constexpr double kLimit = WexoCharacterPaletteVM::kPointsLimit;

// Points into the record it is given, so one lookup serves both attrs and loaded_. Each key in
// numericItems() needs a branch here, because send() dereferences the result unchecked.
double* field_of(WexoTextAttrs& attrs, const std::string& key) {
  if (key == "indentLeft") return &attrs.indentLeft;
  if (key == "indentRight") return &attrs.indentRight;
  if (key == "indentFirst") return &attrs.indentFirst;
  if (key == "spaceBefore") return &attrs.spaceBefore;
  if (key == "spaceAfter") return &attrs.spaceAfter;
  return nullptr;
}

const WexoParagraphPaletteVM::NumericItem* item_of(const std::string& key) {
  for (const WexoParagraphPaletteVM::NumericItem& item : WexoParagraphPaletteVM::numericItems()) {
    if (key == item.key) return &item;
  }
  return nullptr;
}

}  // namespace

// The entries "jc" and "ja" share symbol and glyph, so only the code tells them apart.
const std::vector<WexoParagraphPaletteVM::AlignEntry>& WexoParagraphPaletteVM::aligns() {
  static const std::vector<AlignEntry> entries = {
      {"l", "text.alignleft", "Align left", "\u2261L"},
      {"c", "text.aligncenter", "Align center", "\u2261C"},
      {"r", "text.alignright", "Align right", "\u2261R"},
      {"jl", "text.justify.left",
       "Justify with last line left \u2014 the last line is flush left; the lines above it are not stretched between "
       "the margins yet",
       "\u2630L"},
      {"jc", "text.justify",
       "Justify with last line centered \u2014 the last line is centered; the lines above it are not stretched "
       "between the margins yet",
       "\u2630"},
      {"jr", "text.justify.right",
       "Justify with last line right \u2014 the last line is flush right; the lines above it are not stretched "
       "between the margins yet",
       "\u2630R"},
      {"ja", "text.justify", "Justify all lines \u2014 the lines are not stretched between the margins yet", "\u2630"},
  };
  return entries;
}

// Typed values stay within ±10,000 pt, spaces from 0.
const std::vector<WexoParagraphPaletteVM::NumericItem>& WexoParagraphPaletteVM::numericItems() {
  static const std::vector<NumericItem> items = {
      {"Left indent", "increase.indent", "indentLeft", -kLimit, kLimit},
      {"Right indent", "decrease.indent", "indentRight", -kLimit, kLimit},
      {"First-line indent", "arrow.right.to.line", "indentFirst", -kLimit, kLimit},
      {"Space before", "arrow.up.to.line", "spaceBefore", 0, kLimit},
      {"Space after", "arrow.down.to.line", "spaceAfter", 0, kLimit},
  };
  return items;
}

WexoParagraphPaletteVM::WexoParagraphPaletteVM(WexoTextPaletteEnvironment environment)
    : env_(std::move(environment)), alive_(std::make_shared<WexoParagraphPaletteVM*>(this)) {
  // isActive() dereferences this pointer without a check, so it must be filled in here.
  if (!env_.textEditState) env_.textEditState = &sharedTextEditState();
}

// A callback that has locked alive_ can keep it past this object's life; the null pointer tells it
// that the object is gone.
WexoParagraphPaletteVM::~WexoParagraphPaletteVM() { *alive_ = nullptr; }

// Asks the environment last, and takes both a missing callback and an empty answer as no text.
bool WexoParagraphPaletteVM::isActive() const {
  if (attrs.isText) return true;
  if (env_.textEditState->is_text_editing()) return true;
  if (!env_.selectionHasText) return false;
  return env_.selectionHasText().value_or(false);
}

// The cast only lets field_of() be reused; the field is read, not written.
double WexoParagraphPaletteVM::value(const std::string& key) const {
  double* field = field_of(const_cast<WexoTextAttrs&>(attrs), key);
  return field ? *field : 0;
}

// Changes the local copy and notifies, but sends nothing; send() does that. A space of -5 becomes
// 0. NaN must be refused first, since a clamp would let it through.
void WexoParagraphPaletteVM::setValue(const std::string& key, double value) {
  double* field = field_of(attrs, key);
  const NumericItem* item = item_of(key);
  if (!field || !item || !std::isfinite(value)) return;
  *field = std::clamp(value, item->minValue, item->maxValue);
  changed();
}

void WexoParagraphPaletteVM::refresh() {
  std::shared_ptr<WexoEditorEngine> engine = env_.engine ? env_.engine() : nullptr;
  if (!engine) return;
  std::weak_ptr<WexoParagraphPaletteVM*> alive = alive_;
  // The count is captured at the time of asking, so a pick made before the answer shows as a
  // difference.
  readTextAttrs(engine, [alive, asked = picks_](const WexoTextAttrs& record) {
    if (std::shared_ptr<WexoParagraphPaletteVM*> self = alive.lock(); self && *self) {
      (*self)->loadUnlessPicked(record, asked);
    }
  });
}

void WexoParagraphPaletteVM::loadUnlessPicked(const WexoTextAttrs& record, std::uint64_t asked) {
  // Read before the user's latest pick: showing it would take the pick back.
  if (picks_ != asked) {
    // Asks again with the current count: a record asked for at 3 and arriving at 4 leads to a read
    // at 4. This repeats until no pick falls between asking and answer.
    refresh();
    return;
  }
  load(record);
}

void WexoParagraphPaletteVM::load(const WexoTextAttrs& record) {
  // Both syncing and loaded_ must be in place before changed(), as observers may refill controls
  // that write the value straight back.
  syncing = true;
  attrs = record;
  loaded_ = record;
  changed();
  std::weak_ptr<WexoParagraphPaletteVM*> alive = alive_;
  // Lowering the flag waits for a later turn, so echoes raised while observers handle the load
  // still find it up.
  platform::main_queue_post([alive] {
    if (std::shared_ptr<WexoParagraphPaletteVM*> self = alive.lock(); self && *self) {
      (*self)->syncing = false;
      (*self)->changed();
    }
  });
}

void WexoParagraphPaletteVM::setAlign(const std::string& code) {
  attrs.align = code;
  // Otherwise alignSelected() would stay false for the picked code until the next record came.
  attrs.alignMixed = false;
  changed();
  sendOptions({{"align", code}});
}

// Uses the same clamp as setValue(), so box and engine agree. While syncing with 12 loaded, 12
// sends nothing but 13 is sent.
void WexoParagraphPaletteVM::send(const std::string& key, double value) {
  const NumericItem* item = item_of(key);
  if (!item || !std::isfinite(value)) return;
  const double clamped = std::clamp(value, item->minValue, item->maxValue);
  // The value a load just put in the box is its echo, not a pick.
  if (syncing && clamped == *field_of(loaded_, key)) return;
  sendOptions({{key, clamped}});
}

void WexoParagraphPaletteVM::setHyphenate(bool on) {
  attrs.hyphenate = on;
  changed();
  if (syncing && on == loaded_.hyphenate) return;
  sendOptions({{"hyphenate", on ? 1 : 0}});
}

void WexoParagraphPaletteVM::sendOptions(nlohmann::json options) {
  std::shared_ptr<WexoEditorEngine> engine = env_.engine ? env_.engine() : nullptr;
  // Leaves before counting, so a pick that cannot be sent does not make pending records stale.
  if (!engine) return;
  // Must precede the capture of picks_ below, or this send's own record would look stale. After a
  // second send, the first one's record is the stale one and leads to a new read.
  picked();
  std::weak_ptr<WexoParagraphPaletteVM*> alive = alive_;
  std::weak_ptr<WexoEditorEngine> weak_engine = engine;
  platform::main_queue_post([alive, weak_engine, asked = picks_, options = std::move(options)] {
    std::shared_ptr<WexoEditorEngine> engine = weak_engine.lock();
    if (!engine) return;
    sendTextParaOptions(options, *engine, [alive, asked](const WexoTextAttrs& record) {
      if (std::shared_ptr<WexoParagraphPaletteVM*> self = alive.lock(); self && *self) {
        (*self)->loadUnlessPicked(record, asked);
      }
    });
  });
}

}  // namespace brenlow
