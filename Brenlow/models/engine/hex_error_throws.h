#pragma once

// The application's error values with their user texts, and the interface
// of what presents them.

#include <optional>
#include <string>

namespace brenlow {

struct hex_error_throws {
  enum class Kind {
    invalidCharacterFound,
    undeterminedError,
    noName,
    guardReturnNoFileProvider,
    no_data,
    no_url,
    load_url_fail,
    cannot_close_session,
    cannot_save_ace_file_session,
    no_multiple_session,
    no_webview,
    no_file_window,
    no_editor_window,
    no_doc_int_manager,
    update_service_failed,
    no_permission_no_data,
    no_compact_editor,
  };
  Kind kind = Kind::undeterminedError;
  // The character of invalidCharacterFound.
  std::string character;

  // The localised text; invalidCharacterFound shows its character.
  std::string description() const;
};

class HexErrorProtocol {
 public:
  virtual ~HexErrorProtocol() = default;
  // Nothing happens for none.
  virtual void present_hex_error(const std::optional<hex_error_throws>& error) = 0;
};

}  // namespace brenlow
