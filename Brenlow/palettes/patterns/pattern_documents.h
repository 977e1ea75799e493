#pragma once

// The user pattern store's roads into the interface: the document window
// as the store sees it, its dialogs, and Edit ▸ Define Pattern… of vector
// windows (raster windows answer the row themselves).

#include <memory>
#include <optional>

#include "Brenlow/doc-manager/WexoMenuRowCommand.h"
#include "Brenlow/models/patterns/WexoUserPatternStore.h"

namespace brenlow {

class WexoWindowSession;

std::optional<WexoPatternDocument> patternDocument(const std::shared_ptr<WexoWindowSession>& doc);
// Gives the shared store its hooks; the store outlives managers, so each
// hook looks the manager up when it runs. Idempotent.
void bindUserPatternStore();
WexoMenuRowCommands pattern_menu_commands();

}  // namespace brenlow
