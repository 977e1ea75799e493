#pragma once

// The plug-in dialog's box of messages: "The plug-in says:" over a rounded
// scrolling list, persistent messages first, each with its type's symbol
// and tint and its caption line.

#include <QWidget>

#include <vector>

#include "Brenlow/models/dialogs/WexoOFXMessage.h"

namespace brenlow {

class WexoOFXMessageListWidget : public QWidget {
 public:
  WexoOFXMessageListWidget(const std::vector<WexoOFXMessage>& messages, double maxHeight, QWidget* parent = nullptr);
};

}  // namespace brenlow
