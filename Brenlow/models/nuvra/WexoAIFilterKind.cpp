/*
 * Holds the fixed tables that describe the AI commands and their option values, and converts
 * between enum values and the words that stand for them. A table is built on the first call of its
 * function and then shared by reference, so its rows and their C strings stay valid while the
 * program runs. Going from an enum value to its row is a lookup by position, and going from a word
 * to its value is a search through the rows. The row order therefore has to match the order in
 * which the enum declares its values.
 */
#include "Brenlow/models/nuvra/WexoAIFilterKind.h"

namespace brenlow::nuvra {

namespace {

using K = WexoAIFilterKind;
using J = WexoNvrJobType;

}  // namespace

const std::vector<WexoAIFilterKindInfo>& aiFilterKinds() {
  // The three flags after the job type are needsSelection, usesPrompt and isGenerative. A row in
  // the wrong place still compiles, but info would then return another kind's texts. Select
  // Subject and Isolate Background have no job type: the first asks for segment candidates, and
  // the second chooses between those and a remove_background job depending on its source.
  static const std::vector<WexoAIFilterKindInfo> table = {
      {K::selectSubject, "ai_select_subject", "Select Subject", "Find", "Use Selection", std::nullopt, false, true,
       false, "what to select — “the dog”",
       "Describe what to select. Nuvra finds it and the result becomes the selection of this document."},
      {K::removeBackground, "ai_remove_background", "Remove Background", "Remove", "Add Layer", J::remove_background,
       false, false, false, "",
       "Nuvra cuts the subject out and adds it as a new layer; the layer it came from is hidden, not deleted."},
      {K::isolateBackground, "ai_isolate_background", "Isolate Background", "Isolate", "Isolate", std::nullopt, false,
       false, false, "what to isolate — “the red bicycle”",
       "Nuvra separates the subject from the background — automatically, from the current selection, or from a "
       "description — and the result becomes layers, a layer mask or the selection, in one History step."},
      {K::removeObject, "ai_remove_object", "Remove Object", "Remove", "Add Layer", J::erase, true, false, false, "",
       "What is selected is painted out. The patch arrives as a new layer “Remove Object” over the original — one "
       "History step, ⌘Z takes it back. Expand grows the area sent so the model sees a margin round the object; "
       "Feather softens the patch's edge."},
      {K::decompose, "ai_decompose", "Decompose to Layers", "Decompose", "Add Layer", J::decompose, false, false, false,
       "", "Nuvra finds the objects in the picture and adds one layer each, largest first, inside a group."},
      {K::upscale, "ai_upscale", "Upscale", "Upscale", "Add Layer", J::upscale, false, false, false, "",
       "The picture is enlarged two or four times. It arrives as a new document, so this one is left as it is."},
      {K::generativeFill, "ai_generative_fill", "Generative Fill", "Generate", "Add Layer", J::inpaint, true, true, true,
       "what to put there — “a red bicycle”",
       "What is selected is filled with what you describe. Each variant arrives as a new layer."},
      {K::editWithPrompt, "ai_edit_with_prompt", "Edit with Prompt", "Generate", "Add Layer", J::edit_global, false,
       true, true, "how to change the picture",
       "The whole picture is re-rendered from your description. Each variant arrives as a new layer."},
      {K::outpaint, "ai_outpaint", "Outpaint", "Generate", "Add Layer", J::outpaint, false, true, true,
       "what belongs around the picture",
       "The canvas grows by the margins below and Nuvra paints what belongs there, as a new layer."},
  };
  return table;
}

// The index isn't checked, so the kind must be a declared one: removeObject has ordinal 3 and
// takes the fourth row.
const WexoAIFilterKindInfo& info(WexoAIFilterKind kind) { return aiFilterKinds()[static_cast<std::size_t>(kind)]; }

std::optional<WexoAIFilterKind> aiFilterKindFromKey(std::string_view key) {
  for (const WexoAIFilterKindInfo& row : aiFilterKinds())
    if (key == row.featureKey) return row.kind;
  return std::nullopt;
}

const std::vector<WexoAIIsolateSourceInfo>& isolateSources() {
  static const std::vector<WexoAIIsolateSourceInfo> table = {
      {WexoAIIsolateSource::automatic, "automatic", "Automatic (the main subject)"},
      {WexoAIIsolateSource::selection, "selection", "From the current selection"},
      {WexoAIIsolateSource::text, "text", "From a description"},
  };
  return table;
}

const std::vector<WexoAIIsolateOutputInfo>& isolateOutputs() {
  // applyIsolatePlane passes these values on as plain numbers, so reordering the enum changes more
  // than this table.
  static const std::vector<WexoAIIsolateOutputInfo> table = {
      {WexoAIIsolateOutput::subjectAndBackground, "subject_and_background",
       "Subject layer + background layer (original hidden)"},
      {WexoAIIsolateOutput::subjectOnly, "subject_only", "Subject layer only"},
      {WexoAIIsolateOutput::layerMask, "layer_mask", "Layer mask on the current layer"},
      {WexoAIIsolateOutput::selection, "selection", "Selection only"},
  };
  return table;
}

const std::vector<WexoDivuzCombineInfo>& divuzCombines() {
  static const std::vector<WexoDivuzCombineInfo> table = {
      {WexoDivuzCombine::replace, "replace", "Replace Selection"},
      {WexoDivuzCombine::add, "add", "Add to Selection"},
      {WexoDivuzCombine::subtract, "subtract", "Subtract from Selection"},
      {WexoDivuzCombine::intersect, "intersect", "Intersect with Selection"},
  };
  return table;
}

// An unknown word gives none and no default, which leaves the choice of a fallback to the caller.
std::optional<WexoAIIsolateSource> isolateSourceFromRaw(std::string_view raw) {
  for (const auto& row : isolateSources())
    if (raw == row.raw) return row.source;
  return std::nullopt;
}

std::optional<WexoAIIsolateOutput> isolateOutputFromRaw(std::string_view raw) {
  for (const auto& row : isolateOutputs())
    if (raw == row.raw) return row.output;
  return std::nullopt;
}

// Uses the value as an index without a check, unlike the combine overload below.
const char* rawOf(WexoAIIsolateSource source) { return isolateSources()[static_cast<std::size_t>(source)].raw; }
const char* rawOf(WexoAIIsolateOutput output) { return isolateOutputs()[static_cast<std::size_t>(output)].raw; }
const char* rawOf(WexoDivuzCombine combine) {
  const auto index = static_cast<std::size_t>(combine);
  // An out-of-range value falls back to the first row: 7 gives "replace", and so does -1, which
  // turns into a huge index when made unsigned.
  return index < divuzCombines().size() ? divuzCombines()[index].raw : divuzCombines()[0].raw;
}

}  // namespace brenlow::nuvra
