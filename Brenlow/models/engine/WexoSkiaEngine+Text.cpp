// The engine's text commands: single attributes, steps, the in-place editing
// keys, whole character and paragraph sets, the font preview and the
// palette's text record. Each walks the same ladder: the canvas's session,
// the master's selection, the element being edited as a whole.

#include <cmath>
#include <string>

#include "Brenlow/models/engine/WexoSkiaEngine.h"
#include "Brenlow/models/engine/engine_host_services.h"
#include "Brenlow/models/engine/text_style_maps.h"
#include "SkiaBridge/WexoSkiaModel.h"
#include "SkiaBridge/vector-facade/text.h"
#include "packages/utilities/app-support/WexoErrorReporter.h"
#include "packages/utilities/logging/WexoDebugLog.h"
#include "platform/main_queue.h"
#include "platform/numbers.h"

namespace brenlow {

namespace {

// The leading space is part of the sentinel, so comparisons must use this constant and not a
// trimmed "mixed". The word "mixed" that editedTextFillPaint hands out is a separate spelling for
// its own callers.
constexpr const char* kMixedReport = " mixed";

// Spacing attributes go to the master as text with a unit, unlike font size and leading, which go
// through setTextAttrNum as bare numbers.
std::string px_text(double value) { return numberText(value) + "px"; }

// Rounding to two decimals keeps repeated steps from piling up binary residue: 12.1 + 0.1 is
// stored as 12.2, not 12.199999999999999. It also makes the "did anything change" comparisons
// after fontSizeStep meaningful.
double hundredths(double value) { return std::round(value * 100) / 100; }

// A number of the master's report; 0 when missing or not a number.
double report_number(const nlohmann::json& report, const char* key) {
  auto found = report.find(key);
  // Missing and zero look the same to callers. Flags such as "bold" or "isText" therefore read as
  // off when the master leaves them out, and fontSizeStep turns a missing size into 16.
  if (found == report.end() || !found->is_number()) return 0;
  return found->get<double>();
}

// The whole text as a number.
std::optional<double> decimal(const std::string& text) {
  double value = 0;
  if (!platform::parse_double(text, &value)) return std::nullopt;
  return value;
}

// A palette flag: as a loose Boolean, with "no" and "off" in any case false.
std::optional<bool> text_flag(const nlohmann::json& settings, const char* key) {
  auto found = settings.find(key);
  // An absent key must stay distinct from false: absent means "leave this attribute alone", false
  // means "take it off".
  if (found == settings.end()) return std::nullopt;
  if (found->is_string()) {
    std::string lowered = found->get<std::string>();
    // Only A to Z are lowered, by hand, so the result doesn't depend on the process locale.
    for (char& c : lowered) c = (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
    if (lowered == "no" || lowered == "off") return false;
  }
  return anyToBool(&*found);
}

// Folds absent and mixed into an empty string, so a mixed run counts as "not set" and a toggle
// turns the attribute on for the whole run. Code that must tell mixed from absent reads the report
// directly, as setEditedTextBaselineShift does.
std::string session_value(const WexoSkiaEngine::SessionStyle& report, const char* key) {
  auto found = report.find(key);
  if (found == report.end() || found->second == kMixedReport) return {};
  return found->second;
}

// Adding is idempotent and keeps the existing order, so switching on something already present
// leaves the joined string unchanged and no write follows. Removing takes out duplicates too.
void set_decoration_token(const std::string& token, bool on, std::vector<std::string>& tokens) {
  if (on) {
    if (std::find(tokens.begin(), tokens.end(), token) == tokens.end()) tokens.push_back(token);
  } else {
    tokens.erase(std::remove(tokens.begin(), tokens.end(), token), tokens.end());
  }
}

// A report's colour for the fill box: blanks trimmed; "none" in any case;
// "#" put in front of a colour written without one.
std::optional<std::string> normalized_hex_color(const std::string& value) {
  const std::size_t begin = value.find_first_not_of(" \t\n\r");
  if (begin == std::string::npos) return std::nullopt;
  // The last-character search can't fail here, because a non-blank was already found. For "
  // ff0000 " begin is 2 and the last non-blank is 7, giving a length of 6.
  const std::string body = value.substr(begin, value.find_last_not_of(" \t\n\r") - begin + 1);
  std::string lowered = body;
  for (char& c : lowered) c = (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
  if (lowered == "none") return std::string("none");
  if (body.front() == '#') return body;
  return "#" + body;
}

}  // namespace

// Steps a font size within 6 to 288 without ever moving a size against the direction asked. A
// current size of zero or less counts as 16, so 0 with step 1 gives 17. Callers compare the result
// with the same substituted size to learn whether anything changed.
double WexoSkiaEngine::fontSizeStep(double current, double step) {
  const double c = current <= 0 ? 16 : current;
  const double n = hundredths(c + step);
  // The upper limit only stops growth: 287.5 plus 1 lands on 288, and 300 plus 1 stays at 300
  // instead of dropping to 288. Going down from 300 by 5 still gives 295.
  if (n > 288 && step > 0) return c <= 288 ? 288 : c;
  // The mirror case: 6.5 minus 1 lands on 6, while 4 minus 1 stays at 4. Growing from 4 by 1 gives
  // 5, since a positive step skips this limit.
  if (n < 6 && step < 0) return c > 6 ? 6 : c;
  return n;
}

// ---- the edited-text road ----

bool WexoSkiaEngine::applyToEditedText(
    const std::function<bool(skiabridge::WexoSkiaModel&, const std::vector<std::string>&)>& edit) {
  // The last rung of the ladder: it treats the element under edit as if it were selected. An unset
  // hook, no value and an empty nid all mean no text is being edited, and the result is false.
  const std::optional<std::string> nid = textEditTargetNid ? textEditTargetNid() : std::nullopt;
  if (!nid || nid->empty()) return false;
  // Runs as soon as a target is known and before the master is touched, so it has happened even
  // when the edit is then refused.
  if (textEditSealBurst) textEditSealBurst();
  // Recovery is attempted once and the master checked again, because the edit callback receives a
  // dereferenced model and relies on the master being there.
  if (!native_model->hasMaster()) recoverMasterIfMissing();
  if (!native_model->hasMaster()) return false;
  const std::vector<std::string> element{*nid};
  // A refused edit leaves before the mirror and the repaint, so the page isn't touched for a
  // change that never took place.
  if (!edit(*native_model, element)) return false;
  mirrorMasterToPage(element);
  if (onTransformPreviewRepaint) onTransformPreviewRepaint();
  return true;
}

bool WexoSkiaEngine::applyFontFamilyToEditedText(std::string_view family) {
  return applyToEditedText([&](skiabridge::WexoSkiaModel& model, const std::vector<std::string>& nids) {
    // The preview goes first, as in the selection route of js_set_font_family_a, so a hovered
    // family can't linger over the committed one.
    model.text().clearTextPreview();
    return model.text().setTextAttr(nids, "font-family", family, false);
  });
}

bool WexoSkiaEngine::applyFontSizeToEditedText(double size) {
  return applyToEditedText([&](skiabridge::WexoSkiaModel& model, const std::vector<std::string>& nids) {
    return model.text().setTextAttrNum(nids, "font-size", size, false);
  });
}

bool WexoSkiaEngine::applyLetterSpacingToEditedText(double spacing) {
  return applyToEditedText([&](skiabridge::WexoSkiaModel&, const std::vector<std::string>& nids) {
    // The model parameter is unused because setTextAttrPx reaches native_model itself, which is
    // the same object applyToEditedText passes in.
    return setTextAttrPx(nids, "letter-spacing", spacing);
  });
}

bool WexoSkiaEngine::applyLeadingToEditedText(double leading) {
  return applyToEditedText([&](skiabridge::WexoSkiaModel& model, const std::vector<std::string>& nids) {
    return model.text().setTextAttrNum(nids, "data-wexo-leading", leading, true);
  });
}

bool WexoSkiaEngine::applyWordSpacingToEditedText(double spacing) {
  return applyToEditedText([&](skiabridge::WexoSkiaModel&, const std::vector<std::string>& nids) {
    return setTextAttrPx(nids, "word-spacing", spacing);
  });
}

bool WexoSkiaEngine::applyParaAlignToEditedText(std::string_view code) {
  return applyToEditedText([&](skiabridge::WexoSkiaModel& model, const std::vector<std::string>& nids) {
    return model.text().setTextParaAlign(nids, code);
  });
}

bool WexoSkiaEngine::applyFontVariationToEditedText(std::string_view settings) {
  return applyToEditedText([&](skiabridge::WexoSkiaModel& model, const std::vector<std::string>& nids) {
    // Empty settings become nullopt instead of an empty value. js_set_font_variation_settings_a
    // makes the same conversion on its selection route, and the two must stay alike.
    return model.text().setTextAttr(nids, "font-variation-settings",
                                    settings.empty() ? std::nullopt : std::optional<std::string_view>(settings), false);
  });
}

bool WexoSkiaEngine::applyCharSettingsToEditedText(const nlohmann::json& settings) {
  return applyToEditedText([&](skiabridge::WexoSkiaModel& model, const std::vector<std::string>& nids) {
    return model.text().setTextChar(nids, settings);
  });
}

bool WexoSkiaEngine::applyParaSettingsToEditedText(const nlohmann::json& settings) {
  return applyToEditedText([&](skiabridge::WexoSkiaModel& model, const std::vector<std::string>& nids) {
    return model.text().setTextPara(nids, settings);
  });
}

// ---- master operations ----

bool WexoSkiaEngine::setTextBold(const std::vector<std::string>& nids, bool bold) {
  // Writes an explicit "normal" when switching off, whereas the session's style call takes an
  // empty string for the same purpose. Like the other two operations here it only edits the
  // master; the caller mirrors to the page.
  return native_model->text().setTextAttr(nids, "font-weight", bold ? "bold" : "normal", true);
}

bool WexoSkiaEngine::setTextItalic(const std::vector<std::string>& nids, bool italic) {
  return native_model->text().setTextAttr(nids, "font-style", italic ? "italic" : "normal", true);
}

bool WexoSkiaEngine::setTextAttrPx(const std::vector<std::string>& nids, std::string_view attr, double value) {
  return native_model->text().setTextAttr(nids, attr, px_text(value), true);
}

// ---- single attributes ----

bool WexoSkiaEngine::js_set_font_family_a(std::string_view family) {
  // Remembered before any rung is tried, so the choice is kept even when there is neither a
  // session, a selection nor an edited element to take it.
  rememberTextFontFamily(family);
  // The open session gets the first say, since it can style a part of the text, while the later
  // rungs write to whole elements. An unset hook or a false answer moves on to the selection.
  if (textEditCharStyle && textEditCharStyle({{"ff", std::string(family)}})) return true;
  // A false result here covers a refused edit as well as no selection, so the edited element is
  // tried next in both cases.
  if (runSelectionCommand([&](skiabridge::WexoSkiaModel& model, const std::vector<std::string>& selection) {
        model.text().clearTextPreview();
        return model.text().setTextAttr(selection, "font-family", family, false);
      })) {
    return true;
  }
  return applyFontFamilyToEditedText(family);
}

bool WexoSkiaEngine::js_set_font_size_a(std::int64_t size) {
  const double value = static_cast<double>(size);
  rememberTextFontSize(value);
  // The session takes its values as text, so the number is formatted here; the master rungs below
  // get the number itself.
  if (textEditCharStyle && textEditCharStyle({{"fs", numberText(value)}})) return true;
  if (runSelectionCommand([&](skiabridge::WexoSkiaModel& model, const std::vector<std::string>& selection) {
        return model.text().setTextAttrNum(selection, "font-size", value, false);
      })) {
    return true;
  }
  return applyFontSizeToEditedText(value);
}

bool WexoSkiaEngine::js_set_font_bold_italic_a(bool bold, bool italic) {
  // Both keys travel in one call and both are always sent, so choosing plain Bold also clears
  // italic. Empty strings stand for off.
  if (textEditCharStyle && textEditCharStyle({{"fw", bold ? "bold" : ""}, {"fi", italic ? "italic" : ""}})) {
    return true;
  }
  // One step for both: undoing a Bold Italic click must not leave half of it.
  const auto both = [&](skiabridge::WexoSkiaModel& model, const std::vector<std::string>& nids) {
    return model.text().setTextAttrs(
        nids, {{"font-weight", bold ? "bold" : "normal"}, {"font-style", italic ? "italic" : "normal"}}, true);
  };
  // The same lambda serves both rungs, so the selection and the edited element can't drift apart
  // in what they write. The second runs only if the first returns false.
  return runSelectionCommand(both) || applyToEditedText(both);
}

bool WexoSkiaEngine::js_set_text_tracking_a(double spacing) {
  // Tracking set here has no session rung: it goes straight to the selection and then to the
  // edited element. js_text_set_char_a is the route that offers tracking to the session first.
  if (runSelectionCommand([&](skiabridge::WexoSkiaModel&, const std::vector<std::string>& selection) {
        return setTextAttrPx(selection, "letter-spacing", spacing);
      })) {
    return true;
  }
  return applyLetterSpacingToEditedText(spacing);
}

bool WexoSkiaEngine::js_set_text_anchor_a(std::string_view anchor) {
  // Values outside these three are refused before the master sees them. There is no fallback to
  // the edited element, so without a usable selection the result is false.
  if (anchor != "start" && anchor != "middle" && anchor != "end") return false;
  return runSelectionCommand([&](skiabridge::WexoSkiaModel& model, const std::vector<std::string>& selection) {
    return model.text().setTextAttr(selection, "text-anchor", anchor, true);
  });
}

bool WexoSkiaEngine::js_set_text_align_a(std::string_view code) {
  if (textEditParaStyle && textEditParaStyle({{"align", std::string(code)}})) return true;
  if (runSelectionCommand([&](skiabridge::WexoSkiaModel& model, const std::vector<std::string>& selection) {
        return model.text().setTextParaAlign(selection, code);
      })) {
    return true;
  }
  return applyParaAlignToEditedText(code);
}

bool WexoSkiaEngine::js_set_text_leading_a(double leading) {
  if (textEditParaStyle && textEditParaStyle({{"lead", numberText(leading)}})) return true;
  if (runSelectionCommand([&](skiabridge::WexoSkiaModel& model, const std::vector<std::string>& selection) {
        return model.text().setTextAttrNum(selection, "data-wexo-leading", leading, true);
      })) {
    return true;
  }
  return applyLeadingToEditedText(leading);
}

bool WexoSkiaEngine::js_set_text_word_spacing_a(double spacing) {
  if (runSelectionCommand([&](skiabridge::WexoSkiaModel&, const std::vector<std::string>& selection) {
        return setTextAttrPx(selection, "word-spacing", spacing);
      })) {
    return true;
  }
  return applyWordSpacingToEditedText(spacing);
}

bool WexoSkiaEngine::js_set_text_case_a(std::string_view mode) {
  // The mode is checked before either rung, so the session hook and the master only ever see these
  // four words.
  if (mode != "upper" && mode != "lower" && mode != "title" && mode != "sentence") return false;
  if (textEditChangeCase && textEditChangeCase(std::string(mode))) return true;
  return runSelectionCommand([&](skiabridge::WexoSkiaModel& model, const std::vector<std::string>& selection) {
    return model.text().setTextCase(selection, mode);
  });
}

// ---- steps ----

WexoTextEditResult WexoSkiaEngine::js_nudge_font_size_a(double step) {
  // A session that takes the step ends the command here, without rememberTextFontSize being called
  // from this method.
  if (editSessionNudgeFontSize(step)) return {true};
  if (!native_model->hasMaster()) recoverMasterIfMissing();
  if (!native_model->hasMaster()) return {};
  const std::vector<std::string> selection = native_model->masterSelectionNids();
  if (selection.empty()) return {};
  const double current = native_model->text().firstTextFontSize(selection);
  const double next = fontSizeStep(current, step);
  // At a limit nothing is written, yet the key counts as handled. With 288 and step 1 the next
  // size is 288 again, so no empty step is recorded.
  if (next == (current <= 0 ? 16 : current)) return {true};
  if (!native_model->text().setTextAttrNum(selection, "font-size", next, false)) return {};
  mirrorMasterToPage(selection);
  // Remembered only after the master accepted the size, unlike js_set_font_size_a, which remembers
  // the request up front.
  rememberTextFontSize(next);
  return {true};
}

WexoTextEditResult WexoSkiaEngine::js_text_metric_nudge_a(std::string_view key, double amount, bool absolute) {
  // Every exit returns this, so the key counts as consumed even with no master, no selection or an
  // object that isn't text.
  const WexoTextEditResult handled{true};
  if (!native_model->hasMaster()) recoverMasterIfMissing();
  if (!native_model->hasMaster()) return handled;
  std::vector<std::string> selection = native_model->masterSelectionNids();
  if (selection.empty()) return handled;
  const nlohmann::json attrs = native_model->text().textAttrs(selection);
  if (report_number(attrs, "isText") == 0) return handled;
  nlohmann::json options;
  if (key == "tracking") {
    // An absolute amount replaces the tracking and a relative one adds to the reported value: with
    // 20 reported and 10 given, the result is 10 or 30.
    options["tracking"] = absolute ? amount : report_number(attrs, "tracking") + amount;
  } else if (key == "leading") {
    // Starts from the computed leading, so a text without an explicit value steps from what it
    // shows. A computed 14.4 with 2 gives 16.4; a result of zero or less adds no option, and the
    // method then ends without an edit.
    const double leading = hundredths(report_number(attrs, "leadingComputed") + amount);
    if (leading > 0) options["leading"] = leading;
  }
  if (options.empty()) return handled;
  // The command supplies its own selection list, while the values in options were worked out from
  // the report read above. Its result is ignored because the key counts as handled anyway.
  runSelectionCommand([&](skiabridge::WexoSkiaModel& model, const std::vector<std::string>& current) {
    return model.text().setTextChar(current, options);
  });
  return handled;
}

// ---- in-place editing keys ----

void WexoSkiaEngine::js_text_edit_style_a(std::string_view nid, std::string_view key) {
  if (nid.empty()) return;
  if (!recoverMasterIfMissing()) return;
  // An empty report stands for "no open session" and sends the key to the element as a whole.
  const SessionStyle report = textEditCharReport ? textEditCharReport() : SessionStyle{};
  if (!report.empty() && textEditCharStyle) {
    if (key == "bold") {
      // Mixed reads as empty and so as not bold, which makes the first press turn bold on for
      // everything and the second turn it off.
      const bool bold_now = session_value(report, "fw") == "bold";
      if (textEditCharStyle({{"fw", bold_now ? "" : "bold"}})) return;
    } else if (key == "italic") {
      const bool italic_now = session_value(report, "fi") == "italic";
      if (textEditCharStyle({{"fi", italic_now ? "" : "italic"}})) return;
    }
  }
  const std::vector<std::string> element{std::string(nid)};
  // Reached when there is no session or it declined. The toggle now uses the master's report for
  // the whole element, where 0 or a missing flag means off.
  const nlohmann::json attrs = native_model->text().textAttrs(element);
  bool changed = false;
  if (key == "bold") {
    if (!recoverMasterIfMissing()) return;
    changed = setTextBold(element, report_number(attrs, "bold") == 0);
  } else if (key == "italic") {
    if (!recoverMasterIfMissing()) return;
    changed = setTextItalic(element, report_number(attrs, "italic") == 0);
  }
  if (!changed) return;
  mirrorMasterToPage(element);
  if (onTransformPreviewRepaint) onTransformPreviewRepaint();
}

void WexoSkiaEngine::js_text_edit_metric_a(std::string_view nid, std::string_view key, double step) {
  if (nid.empty()) return;
  if (!recoverMasterIfMissing()) return;
  const std::vector<std::string> element{std::string(nid)};
  // Shared tail for the master writes below. Session edits return before it, so the mirror and
  // repaint run only for a change made directly on the master.
  auto finish = [&](bool changed) {
    if (!changed) return;
    mirrorMasterToPage(element);
    if (onTransformPreviewRepaint) onTransformPreviewRepaint();
  };
  if (key == "size") {
    if (editSessionNudgeFontSize(step)) return;
    const double current = report_number(native_model->text().textAttrs(element), "size");
    const double next = fontSizeStep(current, step);
    // At a limit the next size equals the current one and the key ends without a write, by the
    // same comparison as in js_nudge_font_size_a.
    if (next == (current <= 0 ? 16 : current)) return;
    if (!recoverMasterIfMissing()) return;
    finish(native_model->text().setTextAttrNum(element, "font-size", next, false));
    return;
  }
  if (key == "leading") {
    const nlohmann::json attrs = native_model->text().textAttrs(element);
    const SessionStyle para = textEditParaReport ? textEditParaReport() : SessionStyle{};
    auto lead = para.find("lead");
    // A mixed leading has no single starting value, so it skips the session and uses the computed
    // leading of the element below.
    if (lead != para.end() && lead->second != kMixedReport) {
      // "auto" has no number of its own, so the step starts from the computed leading: 14.4 and a
      // step of 2 send 16.4 and turn auto into a fixed value. Text that doesn't parse starts from
      // 0.
      const double base =
          lead->second == "auto" ? report_number(attrs, "leadingComputed") : decimal(lead->second).value_or(0);
      const double next = hundredths(base + step);
      // Leading must stay above zero. Written as a negation so that NaN stops here as well. It
      // ends the key outright and doesn't fall through to the master.
      if (!(next > 0)) return;
      if (textEditParaStyle && textEditParaStyle({{"lead", numberText(next)}})) return;
    }
    const double next = hundredths(report_number(attrs, "leadingComputed") + step);
    if (!(next > 0)) return;
    if (!recoverMasterIfMissing()) return;
    finish(native_model->text().setTextAttrNum(element, "data-wexo-leading", next, true));
    return;
  }
  if (key == "tracking") {
    // Read before the session is asked, but used only if the session declines; then the element's
    // reported tracking plus the step is written as an absolute value.
    const nlohmann::json attrs = native_model->text().textAttrs(element);
    if (editSessionNudgeTracking(step)) return;
    if (!recoverMasterIfMissing()) return;
    finish(native_model->text().setTextChar(element, {{"tracking", report_number(attrs, "tracking") + step}}));
  }
}

void WexoSkiaEngine::js_text_edit_para_align_a(std::string_view nid, std::string_view code) {
  if (nid.empty() || code.empty()) return;
  if (!recoverMasterIfMissing()) return;
  // The session is offered the alignment first; the whole element is written only if it declines
  // or the hook is unset. The master is checked again before that write.
  if (textEditParaStyle && textEditParaStyle({{"align", std::string(code)}})) return;
  if (!recoverMasterIfMissing()) return;
  const std::vector<std::string> element{std::string(nid)};
  if (!native_model->text().setTextParaAlign(element, code)) return;
  mirrorMasterToPage(element);
  if (onTransformPreviewRepaint) onTransformPreviewRepaint();
}

void WexoSkiaEngine::js_text_edit_reset_tracking_a(std::string_view nid) {
  if (nid.empty()) return;
  if (!recoverMasterIfMissing()) return;
  // The session has no reset of its own here, so it is given tracking 0. The master route calls
  // resetTextTracking instead of writing a zero.
  if (editSessionSetTracking(0)) return;
  if (!recoverMasterIfMissing()) return;
  const std::vector<std::string> element{std::string(nid)};
  if (!native_model->text().resetTextTracking(element)) return;
  mirrorMasterToPage(element);
  if (onTransformPreviewRepaint) onTransformPreviewRepaint();
}

void WexoSkiaEngine::js_cycle_select_a(bool forward) {
  if (!recoverMasterIfMissing()) return;
  const std::optional<std::string> layer = native_model->masterCurrentLayerName();
  // The list holds views into layer, which therefore has to stay alive through this call. Without
  // a current layer the master is asked with nullopt.
  const std::vector<std::string> list =
      native_model->masterSelectAllNids(layer ? std::optional<std::string_view>(*layer) : std::nullopt);
  if (list.empty()) return;
  const std::vector<std::string> selection = native_model->masterSelectionNids();
  // The default when nothing is selected or the selected object isn't in the list: forward starts
  // at the first entry, backward at the last. The pointer refers into list, so list mustn't change
  // before the final call.
  const std::string* target = forward ? &list.front() : &list.back();
  if (!selection.empty()) {
    // Only the first selected nid counts, so a multiple selection collapses to the neighbour of
    // its first member.
    auto found = std::find(list.begin(), list.end(), selection.front());
    if (found != list.end()) {
      const std::ptrdiff_t count = static_cast<std::ptrdiff_t>(list.size());
      // Wraps at both ends. With three entries, forward from index 2 gives 3 and becomes 0;
      // backward from index 0 gives -1 and becomes 2. Signed arithmetic is needed for the -1.
      std::ptrdiff_t j = (found - list.begin()) + (forward ? 1 : -1);
      if (j == count) j = 0;
      if (j < 0) j = count - 1;
      target = &list[static_cast<std::size_t>(j)];
    }
  }
  if (onApplySelectionNids) onApplySelectionNids({*target});
}

// ---- whole sets ----

bool WexoSkiaEngine::setEditedTextBaselineShift(double value) {
  // Infinity and NaN are refused before they can be formatted into a style value.
  if (!std::isfinite(value)) return false;
  const SessionStyle report = textEditCharReport ? textEditCharReport() : SessionStyle{};
  if (report.empty()) return false;
  auto found = report.find("bs");
  // Read without session_value on purpose of the comparison below: mixed stays a non-empty string
  // that equals no number, so a mixed run is still written, even when the new value is 0.
  const std::string current = found == report.end() ? std::string() : found->second;
  std::string next;
  if (value != 0) {
    next = numberText(value);
    if (current == next) return true;
  } else {
    // No value and "0" are the same state, so nothing is written for them. True means the request
    // is already met; false would send the caller on to the master.
    if (current.empty() || current == "0") return true;
    next = "0";
  }
  return textEditCharStyle ? textEditCharStyle({{"bs", next}}) : false;
}

bool WexoSkiaEngine::setEditedTextDecorations(const nlohmann::json& settings) {
  const std::optional<bool> underline = text_flag(settings, "underline");
  const std::optional<bool> strike = text_flag(settings, "strike");
  const std::optional<bool> super = text_flag(settings, "super");
  const std::optional<bool> sub = text_flag(settings, "sub");
  std::optional<std::string> caps;
  if (auto found = settings.find("caps"); found != settings.end() && found->is_string()) caps = found->get<std::string>();
  // Returning false tells js_text_set_char_a that the session took nothing, so the keys stay in
  // its working set for the master.
  if (!underline && !strike && !super && !sub && !caps) return false;
  const SessionStyle report = textEditCharReport ? textEditCharReport() : SessionStyle{};
  if (report.empty()) return false;
  SessionStyle style;
  if (underline || strike) {
    const std::string old = session_value(report, "td");
    std::vector<std::string> tokens;
    std::size_t i = 0;
    // Splits on single spaces and drops empty pieces and "none", so "underline  line-through" with
    // two spaces still yields two tokens. Tokens this method doesn't manage are kept and written
    // back.
    while (i < old.size()) {
      std::size_t end = old.find(' ', i);
      if (end == std::string::npos) end = old.size();
      std::string token = old.substr(i, end - i);
      if (!token.empty() && token != "none") tokens.push_back(std::move(token));
      i = end + 1;
    }
    if (underline) set_decoration_token("underline", *underline, tokens);
    if (strike) set_decoration_token("line-through", *strike, tokens);
    std::string joined;
    for (const std::string& token : tokens) joined += (joined.empty() ? "" : " ") + token;
    if (joined.empty()) joined = "none";
    // Compares the rebuilt list with the old one. "underline line-through" with underline off
    // becomes "line-through" and is written; an empty old value with strike off becomes "none" and
    // is skipped, as nothing was there to remove.
    if (joined != old && (joined != "none" || !old.empty())) style["td"] = joined;
  }
  if (super || sub) {
    const std::string old = session_value(report, "bs");
    std::optional<std::string> target;
    // Super wins when both flags are true. When neither is true the shift goes back to "0" only if
    // it was "super" or "sub", so a numeric shift survives switching them off.
    if (super && *super) {
      target = "super";
    } else if (sub && *sub) {
      target = "sub";
    } else if (old == "super" || old == "sub") {
      target = "0";
    }
    if (target && *target != old) style["bs"] = *target;
  }
  if (caps) {
    // The two caps styles exclude each other, so both properties are worked out on each change.
    // Going from "all" to "small" writes "none" to the first and "small-caps" to the second; any
    // other string clears both.
    const std::string tt = *caps == "all" ? "uppercase" : "";
    const std::string fv = *caps == "small" ? "small-caps" : "";
    const std::string old_t = session_value(report, "tt");
    if (tt.empty()) {
      // The neutral value is written only over something actually set, so clearing caps on plain
      // text leaves the style map empty.
      if (!old_t.empty() && old_t != "none") style["tt"] = "none";
    } else if (old_t != tt) {
      style["tt"] = tt;
    }
    const std::string old_f = session_value(report, "fv");
    if (fv.empty()) {
      if (!old_f.empty() && old_f != "normal") style["fv"] = "normal";
    } else if (old_f != fv) {
      style["fv"] = fv;
    }
  }
  // Nothing to change counts as success; otherwise the caller would write the same settings to the
  // whole element.
  if (style.empty()) return true;
  return textEditCharStyle ? textEditCharStyle(style) : false;
}

bool WexoSkiaEngine::js_text_set_char_a(const nlohmann::json& settings, std::string* /*error*/) {
  // The part not yet taken by the session. Lookups below read the untouched settings, while the
  // master rungs receive only what is left here.
  nlohmann::json working = settings.is_object() ? settings : nlohmann::json::object();
  // Stands last in each condition below, so keys are erased only after the session accepted them.
  // It returns true once nothing is left. With family and tracking given, the first success leaves
  // tracking and goes on; the second empties the set and returns.
  auto done = [&](std::initializer_list<const char*> keys) {
    for (const char* key : keys) working.erase(key);
    return working.empty();
  };
  if (auto family = settings.find("family");
      family != settings.end() && family->is_string() && !family->get_ref<const std::string&>().empty()) {
    if (textEditCharStyle && textEditCharStyle({{"ff", family->get<std::string>()}}) && done({"family"})) {
      return true;
    }
  }
  if (auto found = settings.find("baseline"); found != settings.end()) {
    if (std::optional<double> v = anyToDouble(&*found); v && setEditedTextBaselineShift(*v) && done({"baseline"})) {
      return true;
    }
  }
  if (auto found = settings.find("tracking"); found != settings.end()) {
    if (std::optional<double> v = anyToDouble(&*found); v && editSessionSetTracking(*v) && done({"tracking"})) {
      return true;
    }
  }
  // The five keys are taken or left together, since setEditedTextDecorations makes a single
  // session call for them.
  if (setEditedTextDecorations(settings) && done({"underline", "strike", "super", "sub", "caps"})) return true;
  if (runSelectionCommand([&](skiabridge::WexoSkiaModel& model, const std::vector<std::string>& selection) {
        return model.text().setTextChar(selection, working);
      })) {
    return true;
  }
  if (applyCharSettingsToEditedText(working)) return true;
  // Only a missing master is reported. A selection that simply refuses the settings ends quietly,
  // and the result is true either way.
  if (!native_model->hasMaster()) {
    utilities::reportErrorToServer("js_text_set_char: no master model", std::nullopt,
                                   "WexoSkiaEngine.js_text_set_char_a", std::nullopt, "native-text");
  }
  return true;
}

void WexoSkiaEngine::js_text_set_para_a(const nlohmann::json& settings) {
  // Unlike the character set, paragraph settings aren't split by key: if the session accepts the
  // converted style, nothing goes to the master; if not, the complete settings do.
  const SessionStyle style = paragraphStyleForEditor(settings);
  if (!style.empty() && textEditParaStyle && textEditParaStyle(style)) return;
  if (runSelectionCommand([&](skiabridge::WexoSkiaModel& model, const std::vector<std::string>& selection) {
        return model.text().setTextPara(selection, settings);
      })) {
    return;
  }
  if (applyParaSettingsToEditedText(settings)) return;
  if (!native_model->hasMaster()) {
    utilities::reportErrorToServer("js_text_set_para: no master model", std::nullopt,
                                   "WexoSkiaEngine.js_text_set_para_a", std::nullopt, "native-text");
  }
}

// ---- the font preview ----

std::vector<std::string> WexoSkiaEngine::fontPreviewTargetNids() {
  std::vector<std::string> selection = native_model->masterSelectionNids();
  // The selection takes precedence over the edited element, the same order the commit uses after
  // the session, so preview and commit aim at the same objects.
  if (!selection.empty()) return selection;
  if (textEditTargetNid) {
    if (std::optional<std::string> nid = textEditTargetNid(); nid && !nid->empty()) return {*nid};
  }
  utilities::WexoDebugLog::log("FONTPREVIEW", "no target: empty selection and no live text edit");
  return {};
}

namespace {

void repaint_preview(WexoSkiaEngine& engine) {
  // The immediate hook is preferred and the general one is a fallback; only one of them runs. With
  // neither set the preview changes without a repaint from here.
  if (engine.onPreviewRepaintNow) {
    engine.onPreviewRepaintNow();
  } else if (engine.onTransformPreviewRepaint) {
    engine.onTransformPreviewRepaint();
  }
}

}  // namespace

void WexoSkiaEngine::js_font_preview_begin_now() {
  // Begin sets up no state; it only reports a missing master. Apply and end each look up their
  // targets again.
  if (!native_model->hasMaster()) utilities::reportDeadPath("skia:js_font_preview_begin_now()");
}

void WexoSkiaEngine::js_font_preview_apply_now(std::string_view family) {
  if (!native_model->hasMaster()) {
    utilities::reportDeadPath("skia:js_font_preview_apply_now(_:)");
    return;
  }
  // A session that takes the preview keeps it to itself: the master's preview stays untouched and
  // no repaint is requested here.
  if (textEditCharPreview && textEditCharPreview({{"ff", std::string(family)}})) return;
  native_model->text().setTextAttrPreview(fontPreviewTargetNids(), "font-family", family, false);
  repaint_preview(*this);
}

void WexoSkiaEngine::js_font_preview_end_now(const std::optional<std::string>& family) {
  if (!native_model->hasMaster()) {
    utilities::reportDeadPath("skia:js_font_preview_end_now(_:)");
    return;
  }
  // Cleared for cancel and commit alike, and before the master's preview is settled.
  if (textEditCharPreviewClear) textEditCharPreviewClear();
  // No family or an empty one means the preview was cancelled, so nothing is posted and the old
  // look is restored.
  if (!family || family->empty()) {
    native_model->text().clearTextPreview();
    repaint_preview(*this);
    return;
  }
  const std::optional<std::string> edited = textEditTargetNid ? textEditTargetNid() : std::nullopt;
  if (edited && !edited->empty()) {
    // With text under edit the commit may be taken by the session, and that route returns before
    // js_set_font_family_a clears the master's preview. So it is cleared here.
    native_model->text().clearTextPreview();
  } else {
    // The chosen family stays visible until its commit lands.
    native_model->text().setTextAttrPreview(fontPreviewTargetNids(), "font-family", *family, false);
  }
  repaint_preview(*this);
  std::weak_ptr<WexoSkiaEngine> weak = weak_from_this();
  // The commit runs later on the main queue. The family is copied because the caller's string may
  // be gone by then, and the weak pointer lets the commit lapse if the engine has been destroyed.
  platform::main_queue_post([weak, chosen = *family] {
    if (std::shared_ptr<WexoSkiaEngine> self = weak.lock()) self->js_set_font_family_a(chosen);
  });
}

void WexoSkiaEngine::js_font_variation_preview_apply_now(std::string_view settings) {
  if (!native_model->hasMaster()) return;
  // The variation preview has no session rung; it is written straight to the preview targets of
  // the master.
  native_model->text().setTextAttrPreview(fontPreviewTargetNids(), "font-variation-settings", settings, false);
  repaint_preview(*this);
}

void WexoSkiaEngine::js_font_variation_preview_end_now(const std::optional<std::string>& settings) {
  if (!native_model->hasMaster()) return;
  native_model->text().clearTextPreview();
  // Only an absent value cancels. An empty string is a real choice and still commits, where it
  // removes the variation settings; the family preview treats empty as a cancel.
  if (!settings) {
    repaint_preview(*this);
    return;
  }
  std::weak_ptr<WexoSkiaEngine> weak = weak_from_this();
  platform::main_queue_post([weak, chosen = *settings] {
    if (std::shared_ptr<WexoSkiaEngine> self = weak.lock()) self->js_set_font_variation_settings_a(chosen);
  });
}

bool WexoSkiaEngine::js_set_font_variation_settings_a(std::string_view settings) {
  // The session receives an empty string as it is, while the master rungs below get nullopt for
  // it.
  if (textEditCharStyle && textEditCharStyle({{"vf", std::string(settings)}})) return true;
  const std::optional<std::string_view> value =
      settings.empty() ? std::nullopt : std::optional<std::string_view>(settings);
  if (runSelectionCommand([&](skiabridge::WexoSkiaModel& model, const std::vector<std::string>& selection) {
        return model.text().setTextAttr(selection, "font-variation-settings", value, false);
      })) {
    return true;
  }
  return applyFontVariationToEditedText(settings);
}

bool WexoSkiaEngine::selectionIsText() {
  // Answers from the master as it stands and doesn't try to recover a missing one, unlike
  // selectionIsAreaText.
  if (!native_model->hasMaster()) return false;
  const std::vector<std::string> selection = native_model->masterSelectionNids();
  if (selection.empty()) return false;
  return report_number(native_model->text().textAttrs(selection), "isText") != 0;
}

bool WexoSkiaEngine::selectionIsAreaText() {
  if (!recoverMasterIfMissing()) return false;
  return native_model->text().selectionIsAreaText(native_model->masterSelectionNids());
}

bool WexoSkiaEngine::isAreaTextSelection() const {
  // Asks about the element under edit and not the selection, and only while the paint family is
  // "shape".
  if (gpu_paint_family != "shape" || !textEditTargetNid) return false;
  const std::optional<std::string> nid = textEditTargetNid();
  return nid && !nid->empty() && native_model->text().isAreaTextWithFrame(*nid);
}

// ---- the palette's text record ----

nlohmann::json WexoSkiaEngine::textAttributesForPalette() {
  std::string nid;
  if (textEditTargetNid) nid = textEditTargetNid().value_or("");
  std::vector<std::string> targets = native_model->hasMaster() ? native_model->masterSelectionNids()
                                                               : std::vector<std::string>{};
  // The selection leads; the edited element fills in only when nothing is selected.
  if (targets.empty() && !nid.empty()) targets = {nid};
  nlohmann::json record = native_model->text().textAttrs(targets);
  SessionStyle report = textEditCharReport ? textEditCharReport() : SessionStyle{};
  // The master's character report stands in only when no text is under edit. During an edit an
  // empty session report leaves the record as the master gave it.
  if (report.empty() && nid.empty() && !targets.empty()) report = native_model->text().textCharReport(targets);
  // The master's attributes form the base and the reports are merged into it afterwards,
  // characters first, then paragraphs.
  if (!report.empty()) mergeCharacterReport(report, record);
  const SessionStyle para = textEditParaReport ? textEditParaReport() : SessionStyle{};
  if (!para.empty()) mergeParagraphReport(para, record);
  if (textEditSampleText) {
    if (std::optional<std::string> sample = textEditSampleText(); sample && !sample->empty()) {
      record["sampleText"] = *sample;
    }
  }
  return record;
}

void WexoSkiaEngine::js_text_get_attrs(TextAttrsCompletion completion) {
  if (completion) completion(textAttributesForPalette());
}

std::optional<WexoSkiaEngine::FillDescription> WexoSkiaEngine::editedTextFillPaint() {
  const std::optional<std::string> nid = textEditTargetNid ? textEditTargetNid() : std::nullopt;
  if (!nid || nid->empty()) return std::nullopt;
  const SessionStyle report = textEditCharReport ? textEditCharReport() : SessionStyle{};
  if (auto fill = report.find("fill"); fill != report.end()) {
    // Mixed is decided before normalising, which would otherwise put "#" in front of it. Colours
    // from the session come without a paint object.
    if (fill->second == kMixedReport) return FillDescription{"mixed", std::nullopt};
    if (std::optional<std::string> colour = normalized_hex_color(fill->second)) {
      return FillDescription{*colour, std::nullopt};
    }
  }
  // Reached when the session reports no fill or a blank one. The panel description of the whole
  // element then supplies the colour, along with its paint.
  const std::optional<std::string> json = native_model->selectedPanelJSONForNids({*nid}, false);
  if (!json) return std::nullopt;
  std::optional<SVGSelectedPanel> panel = SVGSelectedPanel::from_json_text(*json);
  if (!panel) return std::nullopt;
  if (panel->fill_mixed) return FillDescription{"mixed", std::nullopt};
  const std::string hex = panel->fillHexString();
  if (hex.empty()) return std::nullopt;
  return FillDescription{hex, panel->fill_paint};
}

}  // namespace brenlow
