#pragma once

// An open panel for one file, run as a sheet of the manager's window. The
// choice reaches `chosen` only while the manager still lives; a cancel or a
// closed window ends it quietly. Main thread only.

#include <filesystem>
#include <functional>

class QFileDialog;

namespace brenlow {

class WexoWindowSession;

void run_one_file_panel(WexoWindowSession& manager, QFileDialog* panel,
                        std::function<void(WexoWindowSession&, const std::filesystem::path&)> chosen);

}  // namespace brenlow
