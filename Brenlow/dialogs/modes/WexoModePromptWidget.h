#pragma once

// An Image ▸ Mode question in the window's floating dialog: the message,
// its secondary notes and caption, and the footer with Cancel and the
// confirm button (Flatten Image, Grayscale).

#include <QWidget>

#include <functional>

#include "Brenlow/models/dialogs/WexoModePrompt.h"

namespace brenlow {

class WexoModePromptWidget : public QWidget {
 public:
  WexoModePromptWidget(const WexoModePrompt& prompt, std::function<void()> onConfirm, std::function<void()> onCancel,
                       QWidget* parent = nullptr);
};

}  // namespace brenlow
