/*
 * Shows the outside-control switch, the transport, the client and the configuration text to paste
 * into it, all driven by one model. Input goes one way, from a widget's signal to a model setter,
 * and comes back through the model's observer, which calls refresh() to rewrite the widgets.
 * Copying takes the same path: the button asks the model, and the model reaches the clipboard
 * through the callback it was given. The observer holds a plain pointer to the pane, so the
 * destructor has to remove it.
 */
#include "Brenlow/settings/MCPPane.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QClipboard>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include "Brenlow/models/mcp/WexoMCPTool.h"
#include "Brenlow/models/settings-panes/WexoMCPPaneModel.h"
#include "Brenlow/settings/settings_form.h"
#include "Brenlow/windowing/system_symbol_icons.h"

namespace brenlow {

namespace {

QString mcp_text(const std::string& s) { return QString::fromStdString(s); }

// A label on a faint blue rounded card, painted here rather than by a style
// sheet, which would be parsed and polished at every opening.
class WexoMCPBanner : public QLabel {
 public:
  using QLabel::QLabel;

 protected:
  // Paints the card first and lets QLabel draw its text on top. The inner scope ends this painter
  // before QLabel::paintEvent opens its own, since a widget takes only one active painter at a
  // time.
  void paintEvent(QPaintEvent* event) override {
    {
      QPainter painter(this);
      painter.setRenderHint(QPainter::Antialiasing);
      painter.setPen(Qt::NoPen);
      // An alpha of 26 out of 255 is about a tenth, so the window's own background shows through
      // in light and dark styles alike.
      painter.setBrush(QColor(64, 128, 255, 26));
      painter.drawRoundedRect(QRectF(rect()), 8, 8);
    }
    QLabel::paintEvent(event);
  }
};

// Looked up once, as the Settings sidebar's icons are: a new QIcon renders
// its theme image again at each opening.
const QIcon& copy_icon() {
  // The pointer is never deleted, so no QIcon destructor runs at exit, when the application object
  // may already be gone.
  static const QIcon* icon = new QIcon(system_symbol_icon("doc.on.doc"));
  return *icon;
}

}  // namespace

MCPPane::MCPPane(QWidget* parent)
    : QWidget(parent),
      model_(std::make_unique<WexoMCPPaneModel>(mcp_server_executable_path(), WexoMCPTool::catalog().size(),
                                                [](const std::string& text) {
                                                  // The model only sees a function taking text, which
                                                  // keeps the Qt clipboard out of it.
                                                  QGuiApplication::clipboard()->setText(mcp_text(text));
                                                })) {
  QVBoxLayout* column = settings_pane_column(this, "MCP Server");
  QVBoxLayout* control = nullptr;
  settings_section(column, QString(), &control);
  allow_ = settings_switch(control, "Allow external control (MCP / scripts)",
                           "MCP clients and outside scripts can drive the editor: drawing, brushes, gradients, "
                           "patterns, boolean path operations and the rest of the tool set.",
                           QString());
  control->addWidget(
      settings_caption("When off, every external call \u2014 the MCP server included \u2014 answers with an error "
                       "instead of running."));

  QVBoxLayout* connection = nullptr;
  settings_section(column, "Connection", &connection);
  transports_ = new QButtonGroup(this);
  // The enum values serve as button ids, which the click handler casts back and refresh() looks
  // up.
  connection->addWidget(settings_segments(transports_, {{"STDIO", static_cast<int>(WexoMCPConnection::stdio)},
                                               {"HTTP", static_cast<int>(WexoMCPConnection::http)}}));
  // The HTTP segment stays in the row even when the model reports that transport as unavailable;
  // it is disabled then rather than left out.
  QAbstractButton* http = transports_->button(static_cast<int>(WexoMCPConnection::http));
  http->setEnabled(WexoMCPPaneModel::connectionAvailable(WexoMCPConnection::http));
  http->setToolTip(WexoMCPPaneModel::kHTTPReason);
  transportFooter_ = settings_caption(QString());
  connection->addWidget(transportFooter_);

  QVBoxLayout* client = nullptr;
  settings_section(column, "Client", &client);
  clients_ = new QButtonGroup(this);
  std::vector<std::pair<QString, int>> kinds;
  // The segments follow the list of client kinds, so a new kind gets its button here with no other
  // change to the pane.
  for (WexoMCPClientKind kind : mcp_client_kind_all_cases())
    kinds.emplace_back(mcp_text(std::string(mcp_client_kind_title(kind))), static_cast<int>(kind));
  client->addWidget(settings_segments(clients_, kinds));
  auto* banner = new WexoMCPBanner(
      "Recommended. Your AI client starts Korvi's MCP process on its own \u2014 no Start button. Keep the app open "
      "with a document: the tools draw into the front window and you watch it happen.");
  banner->setWordWrap(true);
  banner->setContentsMargins(10, 10, 10, 10);
  client->addWidget(banner);

  QVBoxLayout* configuration = nullptr;
  settings_section(column, "Configuration", &configuration);
  copy_ = new QPushButton(copy_icon(), "Copy");
  auto* paste = new QLabel("Paste this into the client");
  auto* head = new QHBoxLayout();
  head->addWidget(paste);
  head->addStretch(1);
  head->addWidget(copy_);
  configuration->addLayout(head);
  box_ = new QPlainTextEdit();
  box_->setReadOnly(true);
  // Long lines scroll sideways instead of wrapping, so the text on screen keeps the line structure
  // of what gets pasted.
  box_->setLineWrapMode(QPlainTextEdit::NoWrap);
  QFont mono = QFontDatabase::systemFont(QFontDatabase::FixedFont);
  mono.setPointSize(11);
  box_->setFont(mono);
  box_->setMinimumHeight(150);
  box_->setAccessibleName("Client configuration");
  configuration->addWidget(box_);
  help_ = settings_caption(QString());
  // Lets the reader select part of the help with the mouse, which a plain label does not allow.
  help_->setTextInteractionFlags(Qt::TextSelectableByMouse);
  configuration->addWidget(help_);

  column->addWidget(settings_caption(mcp_text(model_->toolCountLine())));
  column->addStretch(1);

  // toggled also fires when code changes the box, which is why refresh() has to silence it.
  connect(allow_, &QCheckBox::toggled, this, [this](bool on) { model_->setAllowControl(on); });
  // idClicked comes from a press and not from setChecked(), so refresh() can set the two button
  // groups without calling the model back.
  connect(transports_, &QButtonGroup::idClicked, this,
          [this](int id) { model_->setConnection(static_cast<WexoMCPConnection>(id)); });
  connect(clients_, &QButtonGroup::idClicked, this,
          [this](int id) { model_->setSelectedClientKind(static_cast<WexoMCPClientKind>(id)); });
  connect(copy_, &QPushButton::clicked, this, [this] { model_->copySnippet(); });
  // Registering an observer does not fill the widgets by itself here; the direct refresh() below
  // gives them their first values.
  observer_ = model_->addObserver([this] { refresh(); });
  refresh();
}

// The body runs before the members are destroyed, so model_ is still alive to take the observer
// off.
MCPPane::~MCPPane() { model_->removeObserver(observer_); }

void MCPPane::refresh() {
  {
    // Without the blocker, copying the model's value into the box would emit toggled and send the
    // value back as if the user had set it. The blocker lasts for this scope only, so later
    // presses are heard again.
    const QSignalBlocker quiet(allow_);
    allow_->setChecked(model_->allowControl());
  }
  transports_->button(static_cast<int>(model_->connection()))->setChecked(true);
  transportFooter_->setText(mcp_text(model_->transportFooter()));
  clients_->button(static_cast<int>(model_->selectedClientKind()))->setChecked(true);
  copy_->setText(model_->copied() ? "Copied" : "Copy");
  const QString snippet = mcp_text(model_->snippet());
  // setPlainText() drops the selection and returns the view to the top. Comparing first keeps both
  // when a notice changes something else, such as the Copy button's label.
  if (box_->toPlainText() != snippet) box_->setPlainText(snippet);
  help_->setText(mcp_text(model_->helpText()));
}

}  // namespace brenlow
