#pragma once

// What only the interface knows about the machine, for the context of
// feedback reports: the keyboard's input language and the main screen.

#include <nlohmann/json.hpp>

namespace brenlow {

// {"keyboard": "en_US", "screen": "1512x982@2x"}; a fact the platform does
// not give is left out. Main thread.
nlohmann::json feedback_interface_facts();

}  // namespace brenlow
