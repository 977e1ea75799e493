#pragma once

// Text wrap: an area text's lines flow around other objects of the drawing.
// The text lists its wrap objects in "data-wexo-wrap-targets" (ids separated
// by spaces) with the gap kept around them in "data-wexo-wrap-offset"; each
// object names the text back in "data-wexo-wrap-text", so that selecting an
// object finds its text.

#include <cstdint>
#include <vector>

#include "vector-engine/text/area_reflow.h"

namespace svgscene {

class Scene;
class TextEditor;
class Transaction;

struct TextWrapCaps {
  bool make = false;
  bool release = false;

  bool operator==(const TextWrapCaps&) const = default;
};

// An area text without character styles that is not laid out by the
// paragraph engine.
bool text_wrap_eligible(const Scene& scene, std::uint64_t id);

// Make applies to one eligible area text with at least one other object and
// no other text; Release to a selection holding a wrapping text or an object
// it wraps around.
TextWrapCaps text_wrap_caps(const Scene& scene, const std::vector<std::uint64_t>& ids);

// The wrapping area text among the ids, or the one that an object among them
// names back; 0 when none.
std::uint64_t wrapped_text_of(const Scene& scene, const std::vector<std::uint64_t>& ids);

// "Make Text Wrap": the editor's text wraps around exactly these objects
// (ids are given where missing); objects it wrapped around before and no
// longer does lose their back link. The step stays open in the editor.
bool text_wrap_make(TextEditor& editor, const std::vector<std::uint64_t>& objects);

// "Release Text Wrap": the text stops wrapping around the objects, or around
// all of them when none are given. The step stays open in the editor.
bool text_wrap_release(TextEditor& editor, const std::vector<std::uint64_t>& objects);

// Lays the editor's area text out again at its frame, around its wrap
// objects as they are now, recording into the caller's transaction.
bool area_wrap_reflow_fn(TextEditor& editor, Transaction& tx);

// Installs the scene's area-text reflow hook: on each commit that moves a
// wrap object, its text is laid out again in the same step, measured with
// `measure`. Main thread, once at start-up.
void install_area_wrap_reflow(AreaMeasureFn measure);

}  // namespace svgscene
