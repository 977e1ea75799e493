#pragma once

// Settings ▸ MCP Server: the widgets over WexoMCPPaneModel — the outside
// control switch, the transport, the client and its configuration text with
// Copy, and the size of the tool catalogue.

#include <QWidget>

#include <cstdint>
#include <memory>

class QButtonGroup;
class QCheckBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;

namespace brenlow {

class WexoMCPPaneModel;

class MCPPane : public QWidget {
 public:
  explicit MCPPane(QWidget* parent = nullptr);
  ~MCPPane() override;

  WexoMCPPaneModel& model() { return *model_; }

 private:
  void refresh();

  std::unique_ptr<WexoMCPPaneModel> model_;
  std::uint64_t observer_ = 0;
  QCheckBox* allow_ = nullptr;
  QButtonGroup* transports_ = nullptr;
  QLabel* transportFooter_ = nullptr;
  QButtonGroup* clients_ = nullptr;
  QPushButton* copy_ = nullptr;
  QPlainTextEdit* box_ = nullptr;
  QLabel* help_ = nullptr;
};

}  // namespace brenlow
