#pragma once

// Settings ▸ Workspace (documents as tabs or windows) and Settings ▸ Tools
// (the Shift tool switch, wheel zoom, pinch): each control bound to its
// WexoStoredSwitch, read back when the pane is built.

#include <QWidget>

namespace brenlow {

class WorkspacePane : public QWidget {
 public:
  explicit WorkspacePane(QWidget* parent = nullptr);
};

class ToolsPane : public QWidget {
 public:
  explicit ToolsPane(QWidget* parent = nullptr);
};

}  // namespace brenlow
