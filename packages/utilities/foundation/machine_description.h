#pragma once

// What the running machine reports about itself.

#include <string>

namespace utilities {

// The machine model the firmware names ("ThinkPad X1 Carbon Gen 9"); empty
// when it names none.
std::string hardwareModel();
// The machine field of uname ("x86_64").
std::string machineIdentifier();
// The system's name and version ("Debian GNU/Linux 12 (bookworm), kernel 6.1.0-18-amd64").
std::string operating_system_version();
// The computer's name on the network; "unknown" when it has none.
std::string computer_name();

}  // namespace utilities
