#pragma once

// The character and paragraph attributes of the selected (or edited) text,
// as the text palettes hold them. Built from the editor engine's attribute
// dictionary; a value that differs across the selection carries the engine's
// sent value in its field and the difference in the field ending in Mixed.
// A plain value: copied on assignment, no identity.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

namespace brenlow {

struct WexoTextAttrs {
  std::string family = "Helvetica";
  double size = 12;
  bool leadingAuto = true;
  // Points: the explicit value, or the engine's computed automatic leading.
  double leading = 14.4;
  double leadingComputed = 14.4;
  std::int64_t tracking = 0;
  bool kerningAuto = true;
  double baseline = 0;
  // "l", "c", "r", "jl", "jc", "jr" or "ja".
  std::string align = "l";
  double indentLeft = 0;
  double indentRight = 0;
  double indentFirst = 0;
  double spaceBefore = 0;
  double spaceAfter = 0;
  bool hyphenate = false;
  // Percent.
  int hscale = 100;
  int vscale = 100;
  bool underline = false;
  bool strike = false;
  bool superscript = false;
  // Read from the key "subscript".
  bool subscript_ = false;
  // "none", "all" or "small".
  std::string caps = "none";
  bool underlineMixed = false;
  bool strikeMixed = false;
  // Superscript, subscript and normal position share one mark.
  bool scriptMixed = false;
  bool capsMixed = false;
  bool baselineMixed = false;
  bool trackingMixed = false;
  bool familyMixed = false;
  bool sizeMixed = false;
  bool alignMixed = false;
  bool bold = false;
  bool italic = false;
  bool boldMixed = false;
  bool italicMixed = false;
  // Font variation settings in the text's own notation.
  std::string variations;
  bool variationsMixed = false;
  std::string direction = "ltr";
  std::string digits = "default";
  bool liga = true;
  bool dlig = false;
  bool isText = false;
  std::string fill;
  bool fillMixed = false;
  // A sample of the selected characters, for font previews.
  std::string sampleText;

  WexoTextAttrs() = default;
  // Never fails: an absent key, a value of another kind or an unreadable
  // number gives the field's default. Numbers may come as texts in the C
  // locale; integer fields round halves away from zero and keep their
  // default for a value with no integer (not finite, out of range).
  explicit WexoTextAttrs(const nlohmann::json& dictionary);
};

// Builds the record now and hands it to `receiver` on a later turn of the
// main queue, never before this returns.
void deliverTextAttrs(const nlohmann::json& dictionary, std::function<void(const WexoTextAttrs&)> receiver);

class WexoEditorEngine;

// A palette's read of the selection's attributes: on a later main-queue
// turn asks the engine and hands the record over through deliverTextAttrs;
// nothing when the engine is gone by then.
void readTextAttrs(std::weak_ptr<WexoEditorEngine> engine, std::function<void(const WexoTextAttrs&)> receiver);

// The palettes' sends of an options dictionary, passed on unchanged. The
// character send reports the command's failure and raises nothing; the
// paragraph sends swallow failures and raise the shared text selection tick
// after the command, so that every text palette reads the text again. Main
// thread.
bool sendTextCharOptions(const nlohmann::json& options, WexoEditorEngine& engine, std::string* error = nullptr);
void sendTextParaOptions(const nlohmann::json& options, WexoEditorEngine& engine);
// Also reads the attributes back from the same engine into `receiver`
// (through deliverTextAttrs); the tick is raised without waiting for them.
void sendTextParaOptions(const nlohmann::json& options, WexoEditorEngine& engine,
                         std::function<void(const WexoTextAttrs&)> receiver);

}  // namespace brenlow
