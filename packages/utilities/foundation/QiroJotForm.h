#pragma once

// The link to the outside web form for long-form feedback. The build names
// the form's address (empty by default); without one there is no link.

#include <optional>
#include <string>

namespace utilities {

class QiroJotForm {
 public:
  // The form's https address with the one query item "appName": the
  // application name, " - ", the machine model, " - V: ", the version,
  // " (B: ", the build and ")".
  static std::optional<std::string> formURL();
};

}  // namespace utilities
