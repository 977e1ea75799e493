#pragma once

// Image ▸ Adjust over a real facade for the command tests: a new document
// bound to a preview canvas, hooks whose present hook keeps the dialog and
// notes that it is open, and the commands made from them.

#include <functional>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "Brenlow/models/window-controller/WexoAdjustCommands.h"
#include "SkiaBridge/WexoDivuzModel.h"
#include "SkiaBridge/raster-facade/file_road.h"
#include "platform/main_queue.h"
#include "platform/user_defaults.h"
#include "testing/preview_canvas.h"
#include "testing/temp_dir.h"

namespace brenlow {

struct AdjustCommandsBench {
  korvi::testing::TempDir dir;
  platform::UserDefaults defaults{dir / "defaults.json"};
  std::shared_ptr<skiabridge::WexoDivuzModel> model = skiabridge::WexoDivuzModel::create();
  std::shared_ptr<skiabridge::PreviewCanvas> canvas = std::make_shared<skiabridge::PreviewCanvas>();
  WexoAdjustCommands::Hooks hooks;
  bool open = false;

  // A `width` × `height` document of `mode` filled with `fill`, not yet bound.
  AdjustCommandsBench(std::int64_t width, std::int64_t height, int mode, std::uint32_t fill) {
    platform::mark_main_thread();
    std::string error;
    EXPECT_TRUE(model->files().newDocumentWithWidth(width, height, 72, mode, 1, fill, &error)) << error;
    hooks.frame.model = [this] { return model; };
    hooks.closeDialog = [this] { open = false; };
    hooks.defaults = [this]() -> platform::UserDefaults& { return defaults; };
  }
  ~AdjustCommandsBench() { platform::drain_main_queue(); }

  // A present hook that keeps the dialog in `slot`.
  template <class Dialog>
  std::function<bool(std::shared_ptr<Dialog>, std::function<void()>)> keep(std::shared_ptr<Dialog>& slot) {
    return [this, &slot](std::shared_ptr<Dialog> dialog, std::function<void()>) {
      slot = std::move(dialog);
      open = true;
      return true;
    };
  }
  // Binds the canvas and makes the commands from the hooks as they stand.
  std::shared_ptr<WexoAdjustCommands> commands() {
    model->bindToSkiaView(canvas);
    return std::make_shared<WexoAdjustCommands>(hooks);
  }
};

}  // namespace brenlow
