#pragma once

// The session as the roles its implementer takes on: each accessor answers
// the implementer itself in that role. Only the window's controller derives
// from it. Main thread only.

#include "Brenlow/doc-manager/WexoWindowDialogs.h"
#include "Brenlow/doc-manager/WexoWindowDocument.h"
#include "Brenlow/doc-manager/WexoWindowPalettes.h"
#include "Brenlow/doc-manager/WexoWindowRaster.h"
#include "Brenlow/doc-manager/WexoWindowSession.h"
#include "Brenlow/doc-manager/WexoWindowTools.h"
#include "Brenlow/doc-manager/WexoWindowVector.h"
#include "Brenlow/doc-manager/WexoWindowView.h"

namespace brenlow {

// The roles' members are destroyed in the reverse of this order: the
// dialogs first, the document last.
class WexoWindowRoles : public WexoWindowSession,
                        public WexoWindowDocument,
                        public WexoWindowVector,
                        public WexoWindowRaster,
                        public WexoWindowPalettes,
                        public WexoWindowTools,
                        public WexoWindowView,
                        public WexoWindowDialogs {
 public:
  WexoWindowDocument& document() final { return *this; }
  const WexoWindowDocument& document() const final { return *this; }
  WexoWindowRaster& raster() final { return *this; }
  const WexoWindowRaster& raster() const final { return *this; }
  WexoWindowVector& vector() final { return *this; }
  const WexoWindowVector& vector() const final { return *this; }
  WexoWindowDialogs& dialogs() final { return *this; }
  const WexoWindowDialogs& dialogs() const final { return *this; }
  WexoWindowTools& tools() final { return *this; }
  const WexoWindowTools& tools() const final { return *this; }
  WexoWindowView& view() final { return *this; }
  const WexoWindowView& view() const final { return *this; }
  WexoWindowPalettes& palettes() final { return *this; }
  const WexoWindowPalettes& palettes() const final { return *this; }
};

}  // namespace brenlow
