/*
 * Turns an error value into the sentence shown to the user. The kind selects a fixed English text,
 * that text is localised, and for the one kind that carries a character the placeholder is filled
 * in last.
 */
#include "Brenlow/models/engine/hex_error_throws.h"

#include <string_view>

#include "packages/utilities/foundation/extensions.h"

namespace brenlow {

namespace {

std::string_view english(hex_error_throws::Kind kind) {
  using K = hex_error_throws::Kind;
  // There is no default label, so a compiler that checks enum switches can report a kind added
  // without a text.
  switch (kind) {
    case K::invalidCharacterFound: return "Your username can't contain the character '%@'";
    case K::undeterminedError: return "Sorry. Something went wrong. Please try again";
    case K::noName: return "The folder name cannot be blank";
    case K::guardReturnNoFileProvider: return "The service provider could not be connected successfully";
    case K::no_data: return "No data was returned with that action";
    case K::no_url: return "No URL was provided";
    case K::load_url_fail: return "We cannot load that url at the moment";
    case K::cannot_close_session: return "We cannot close the current session";
    case K::cannot_save_ace_file_session: return "We cannot save the current file session.";
    case K::no_multiple_session: return "We cannot save the no_multiple_session.";
    case K::no_webview: return "We cannot find the connected editor window (WK View)";
    case K::no_file_window: return "We cannot find the connected server viewer window";
    case K::no_editor_window: return "We cannot find the connected editor window (EditorView)";
    case K::no_doc_int_manager: return "We cannot find the connected document manager";
    case K::update_service_failed: return "We service provider failed to update. Please try again...";
    case K::no_permission_no_data: return "No data was returned. Please check your login credentials...";
    case K::no_compact_editor: return "No compact editor was found.";
  }
  // Reached by a value outside the enumerators, which a cast can produce; it reads like
  // undeterminedError.
  return "Sorry. Something went wrong. Please try again";
}

}  // namespace

std::string hex_error_throws::description() const {
  // Localising comes before the insertion, so the text passed on is the same whatever the
  // character is.
  std::string text = utilities::localized(english(kind));
  if (kind == Kind::invalidCharacterFound) {
    // A translation without "%@" stays as it is; otherwise its first "%@" gives way to the whole
    // character, however many bytes that has.
    if (std::size_t at = text.find("%@"); at != std::string::npos) text.replace(at, 2, character);
  }
  return text;
}

}  // namespace brenlow
