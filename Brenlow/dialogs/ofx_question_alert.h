#pragma once

// The alert that asks the user an OpenFX plug-in's yes/no question on the
// main thread: the question as the message, the plug-in named below it, and
// "Yes" then "No".

#include <functional>
#include <string>

class QMessageBox;

namespace brenlow {

// Installs the alert as the OpenFX host's question hook.
void install_ofx_question_alert();
// True for Yes. `shown` (tests) sees the alert before it runs.
bool ask_ofx_question(const std::string& text, const std::string& detail,
                      const std::function<void(QMessageBox&)>& shown = nullptr);

}  // namespace brenlow
