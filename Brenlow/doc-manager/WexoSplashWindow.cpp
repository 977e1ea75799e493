/*
 * Runs the welcome panel, from building it to sending the command of a clicked tool card. Each
 * showing refreshes the cards and recent rows and puts an event filter on the whole application;
 * keys, opened menus, arriving documents and the panel's own buttons all lead to one dismissal
 * routine. Button actions run a turn of the event loop after the panel is hidden. A flag for being
 * presented, a flag for being hidden along with the application and a dismissal counter keep
 * showing, hiding and fading apart. A tool command needs a raster document in front, so one is
 * opened if necessary and the command is retried until it is ready.
 */
#include "Brenlow/doc-manager/WexoSplashWindow.h"

#include <QApplication>
#include <QFileDialog>
#include <QGraphicsOpacityEffect>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QMainWindow>
#include <QMenuBar>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

#include <sys/utsname.h>

#include <fstream>
#include <sstream>

#include "Brenlow/doc-manager/Document.h"
#include "Brenlow/doc-manager/WexoWindowSession.h"
#include "Brenlow/doc-manager/WexoDocWindowController.h"
#include "Brenlow/windowing/menu_host.h"
#include "Brenlow/doc-manager/WexoNewDocumentController.h"
#include "Brenlow/doc-manager/document_imports.h"
#include "Brenlow/doc-manager/WexoSplashThumbnails.h"
#include "Brenlow/models/menus/WexoMainMenuModel.h"
#include "Brenlow/models/menus/WexoSplashContent.h"
#include "Brenlow/windowing/window_order.h"
#include "Brenlow/windowing/system_symbol_icons.h"
#include "packages/utilities/logging/QiroLogger.h"
#include "platform/main_queue.h"
#include "platform/paths.h"

namespace brenlow {

namespace {

constexpr int kWidth = 720;
constexpr int kHeight = 504;
constexpr int kBannerHeight = 124;
// A row is 4 taller than its tile, which is exactly its top and bottom margins of 2.
constexpr int kRowSide = 34;
constexpr int kFadeMs = 180;
constexpr int kToolRetryMs = 200;
// Thirty waits of 200 ms give a document about 6 seconds to become ready before the command is
// dropped.
constexpr int kToolAttempts = 30;
constexpr const char* kReleaseName = "Linux";

WexoSplashWindow* g_shared = nullptr;

void log_debug(const std::string& line) { utilities::QiroLogger::shared().debug(line); }

// Lightness runs from 0 to 255, so 128 splits the range in half.
bool is_dark(const QPalette& palette) { return palette.color(QPalette::Window).lightness() < 128; }

QString q(const std::string& text) { return QString::fromStdString(text); }

// Scale multiplies the label's default point size. The colour is looked up under the given role
// but written to WindowText, the role a QLabel draws its text with; alpha runs from 0 to 255.
QLabel* text_label(const std::string& text, double scale, QFont::Weight weight, QPalette::ColorRole role,
                   QWidget* parent, int alpha = 255) {
  auto* label = new QLabel(q(text), parent);
  QFont font = label->font();
  font.setPointSizeF(font.pointSizeF() * scale);
  font.setWeight(weight);
  label->setFont(font);
  QPalette palette = label->palette();
  QColor colour = palette.color(role);
  colour.setAlpha(alpha);
  palette.setColor(QPalette::WindowText, colour);
  label->setPalette(palette);
  return label;
}

// The icon tile of a tool card: the symbol in white on the accent colour.
QPixmap icon_tile(const std::string& icon, const std::string& title, const QColor& accent) {
  const qreal ratio = qApp->devicePixelRatio();
  // The pixmap is allocated in device pixels, 48 by 48 at a ratio of 2. With the ratio set on it,
  // the painter below keeps working in 24 by 24 units.
  QPixmap tile(QSize(24, 24) * ratio);
  tile.setDevicePixelRatio(ratio);
  tile.fill(Qt::transparent);
  QPainter painter(&tile);
  painter.setRenderHint(QPainter::Antialiasing);
  QPainterPath rounded;
  rounded.addRoundedRect(QRectF(0, 0, 24, 24), 6, 6);
  painter.fillPath(rounded, accent);
  QPixmap symbol = QIcon::fromTheme(q(icon), QIcon::fromTheme("applications-graphics")).pixmap(QSize(14, 14) * ratio);
  if (!symbol.isNull()) {
    QPainter tint(&symbol);
    // SourceIn keeps the symbol's own alpha and replaces its colour, so the white fill takes the
    // symbol's shape.
    tint.setCompositionMode(QPainter::CompositionMode_SourceIn);
    tint.fillRect(symbol.rect(), Qt::white);
    // The painter has to let go of the pixmap before the pixmap is changed and drawn.
    tint.end();
    symbol.setDevicePixelRatio(ratio);
    painter.drawPixmap(QPointF(5, 5), symbol);
  } else {
    // No such symbol in the icon theme: the title's first letter.
    QFont font = painter.font();
    font.setBold(true);
    font.setPixelSize(12);
    painter.setFont(font);
    painter.setPen(Qt::white);
    painter.drawText(QRectF(0, 0, 24, 24), Qt::AlignCenter, QString::fromStdString(title).left(1));
  }
  return tile;
}

// The panel: a frameless rounded window whose background takes no drags.
class SplashPanel : public QWidget {
 public:
  SplashPanel() : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint) {
    // Lets the corners outside the rounded path show what lies behind the window instead of a
    // filled rectangle.
    setAttribute(Qt::WA_TranslucentBackground);
    setFixedSize(kWidth, kHeight);
    setWindowTitle("Welcome to Korvi");
    setObjectName("wexo.splash");
  }
  // May be empty; the key handler tests it before calling.
  std::function<void()> on_escape;

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath rounded;
    rounded.addRoundedRect(QRectF(rect()), 12, 12);
    painter.fillPath(rounded, palette().color(QPalette::Window));
    // Without the clip the banner's square top corners would stick out past the rounded panel.
    painter.setClipPath(rounded);
    if (!banner_.isNull()) {
      // The fill goes under the image, so transparent parts of the banner show its edge colour.
      // The image is stretched to the full band, 720 by 124.
      painter.fillRect(QRect(0, 0, width(), kBannerHeight), banner_fill_);
      painter.drawImage(QRect(0, 0, width(), kBannerHeight), banner_);
    }
  }
  void keyPressEvent(QKeyEvent* event) override {
    if (event->key() == Qt::Key_Escape && on_escape) on_escape();
  }

 public:
  void set_banner(QImage banner) {
    banner_ = std::move(banner);
    // Takes the colour at the left edge, halfway down. A null image has no pixel to read, so the
    // old fill stays and painting skips the band.
    if (!banner_.isNull()) banner_fill_ = banner_.pixelColor(0, banner_.height() / 2);
  }

 private:
  QImage banner_;
  QColor banner_fill_;
};

class CardButton : public QPushButton {
 public:
  explicit CardButton(QWidget* parent) : QPushButton(parent) {
    setFlat(true);
    // Cards refuse the focus so that a click on one does not take the keys from the panel.
    setFocusPolicy(Qt::NoFocus);
    setCursor(Qt::PointingHandCursor);
  }

 protected:
  // Draws the whole button itself without calling the base class, so the hover fill comes from
  // underMouse and a disabled card gets none.
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath rounded;
    rounded.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
    QColor fill = palette().color(QPalette::Base);
    if (isEnabled() && underMouse()) fill = palette().color(QPalette::AlternateBase);
    painter.fillPath(rounded, fill);
    QColor line = palette().color(QPalette::WindowText);
    line.setAlphaF(0.15);
    painter.setPen(QPen(line, 1));
    painter.drawPath(rounded);
  }
};

// One recent image: thumbnail tile, name and detail, opening on click.
class RecentRow : public QPushButton {
 public:
  // Starts with a generic icon, the file name and its folder, so the row is readable at once.
  // show_info later replaces the folder with the loaded detail.
  RecentRow(const std::string& path, QWidget* parent) : QPushButton(parent), path_(path) {
    setFlat(true);
    setFocusPolicy(Qt::NoFocus);
    setFixedHeight(kRowSide + 4);
    setToolTip(q(path));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(4, 2, 4, 2);
    row->setSpacing(7);
    tile_ = new QLabel(this);
    tile_->setFixedSize(kRowSide, kRowSide);
    tile_->setAlignment(Qt::AlignCenter);
    tile_->setPixmap(QIcon::fromTheme("image-x-generic").pixmap(16, 16));
    row->addWidget(tile_);
    auto* text = new QVBoxLayout();
    text->setSpacing(0);
    const std::filesystem::path file(path);
    name_ = text_label(file.filename().string(), 0.95, QFont::Normal, QPalette::WindowText, this);
    detail_ = text_label(file.parent_path().string(), 0.8, QFont::Normal, QPalette::WindowText, this, 150);
    for (QLabel* label : {name_, detail_}) {
      label->setMinimumWidth(1);
      // With the Ignored policy a long name or path cannot widen the row; elide shortens the text
      // to the width there is.
      label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
      text->addWidget(label);
    }
    // The complete texts are kept apart because elide overwrites what the labels hold, and a later
    // widening needs the originals.
    full_name_ = name_->text();
    full_detail_ = detail_->text();
    row->addLayout(text, 1);
  }
  const std::string& path() const { return path_; }

  void show_info(const WexoSplashRecentInfo& info) {
    full_detail_ = q(info.detail);
    if (!info.image.isNull()) {
      // A picture gets 34 - 2 = 32 units of the tile, a type icon 34 - 6 = 28. Both are multiplied
      // by the device ratio, so a picture is fitted to 64 pixels at a ratio of 2.
      const int margin = info.isIconFallback ? 3 : 1;
      QPixmap picture = QPixmap::fromImage(info.image);
      picture.setDevicePixelRatio(devicePixelRatioF());
      tile_->setPixmap(picture.scaled(QSize(kRowSide - 2 * margin, kRowSide - 2 * margin) * devicePixelRatioF(),
                                      Qt::KeepAspectRatio, Qt::SmoothTransformation));
    } else if (!info.available) {
      tile_->setPixmap(QIcon::fromTheme("dialog-question").pixmap(16, 16));
    }
    if (!info.available) {
      // A missing file can no longer be clicked, and the tooltip adds the reason below the path.
      setEnabled(false);
      setToolTip(q(path_) + "\n" + q(info.detail));
    }
    elide();
  }

 protected:
  void resizeEvent(QResizeEvent* event) override {
    QPushButton::resizeEvent(event);
    elide();
  }

 private:
  void elide() {
    // Takes off the tile and 20 more for margins, spacing and a little slack: a row 216 wide
    // leaves 162 for text. The floor of 20 covers a row that has not been laid out yet.
    const int width = std::max(20, this->width() - kRowSide - 20);
    name_->setText(name_->fontMetrics().elidedText(full_name_, Qt::ElideMiddle, width));
    detail_->setText(detail_->fontMetrics().elidedText(full_detail_, Qt::ElideMiddle, width));
  }

  std::string path_;
  QLabel* tile_ = nullptr;
  QLabel* name_ = nullptr;
  QLabel* detail_ = nullptr;
  QString full_name_;
  QString full_detail_;
};

std::string machine_name() {
  utsname name{};
  // When uname fails the name is empty, and the architecture line is built from that.
  return uname(&name) == 0 ? std::string(name.machine) : std::string();
}

// The front document window when it holds a raster document.
QWidget* raster_window() {
  WexoNewDocumentController* documents = WexoNewDocumentController::shared();
  if (!documents) return nullptr;
  QWidget* front = wexo_main_window();
  for (Document* document : documents->documents()) {
    // The document must own the front window, have its doc_gui set and hold a raster document in
    // its session. While one of these is lacking the result is null, which send_tool_command takes
    // as not ready yet.
    if (document && document->windowController() == front && document->doc_gui &&
        document->session()->has_raster_document()) {
      return front;
    }
  }
  return nullptr;
}

// The window whose menu bar the menu chords belong to: the front main
// window, else a shown window carrying the menus, else the hidden one that
// carries them while the welcome window stands in for it.
QMainWindow* menu_host() {
  if (auto* main = qobject_cast<QMainWindow*>(wexo_main_window())) return main;
  QMainWindow* hidden = nullptr;
  for (QWidget* top : QApplication::topLevelWidgets()) {
    auto* main = qobject_cast<QMainWindow*>(top);
    // Asks for menuWidget because menuBar would create an empty bar on a window that has none.
    if (!main || !main->menuWidget()) continue;
    if (main->isVisible()) return main;
    // Remembers only the first hidden candidate and keeps looking, since a visible window later in
    // the list still wins.
    if (!hidden) hidden = main;
  }
  return hidden;
}

// Searches depth first. An action that opens a submenu is only searched through, and a disabled
// item is passed over, so a later enabled one with the same chord can still be found. Only an
// exact match counts, not the first part of a longer sequence.
QAction* enabled_action_for(const QList<QAction*>& actions, const QKeySequence& chord) {
  for (QAction* action : actions) {
    if (QMenu* menu = action->menu()) {
      if (QAction* found = enabled_action_for(menu->actions(), chord)) return found;
    } else if (action->isEnabled() && !action->shortcut().isEmpty() &&
               action->shortcut().matches(chord) == QKeySequence::ExactMatch) {
      return action;
    }
  }
  return nullptr;
}

bool is_modifier_key(int key) {
  switch (key) {
    case Qt::Key_Shift:
    case Qt::Key_Control:
    case Qt::Key_Alt:
    case Qt::Key_AltGr:
    case Qt::Key_Meta:
    case Qt::Key_Super_L:
    case Qt::Key_Super_R:
    case Qt::Key_CapsLock:
      return true;
    default:
      return false;
  }
}

// The welcome window is a frameless panel with no menu bar of its own, so Qt
// matches no menu shortcut while it has the keys: a chord typed there runs
// the menu item it names (Ctrl+Q quits, Ctrl+O opens) once the panel is gone.
bool forward_menu_chord(const QKeyEvent& key) {
  // Shift alone does not make a chord, so a typed capital letter triggers nothing.
  if (!(key.modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))) return false;
  QMainWindow* host = menu_host();
  if (!host || !host->menuBar()) return false;
  // The enabled flags are brought up to date first, because the search below skips disabled items.
  if (WexoMenuHost* menus = WexoMenuHost::current()) menus->refreshEnabledStates(host);
  QAction* action = enabled_action_for(host->menuBar()->actions(), QKeySequence(key.keyCombination()));
  if (!action) return false;
  // Deferred so that the item runs after the key event has been handled. With the action as
  // context, the call is dropped if the action is destroyed first.
  QTimer::singleShot(0, action, [action] { action->trigger(); });
  return true;
}

}  // namespace

QColor splash_accent(bool dark) { return dark ? QColor::fromRgbF(0.36f, 0.62f, 1.0f) : QColor::fromRgbF(0.05f, 0.32f, 0.85f); }

// Creates only the bare panel; its content is built the first time it is presented.
WexoSplashWindow::WexoSplashWindow() {
  auto* panel = new SplashPanel();
  panel->on_escape = [this] { dismissPanel("Esc / cancel on the splash", false); };
  panel_ = panel;
  connect(qApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
    if (!panel_) return;
    // Only a panel that is on screen is hidden and marked. presented_ stays true meanwhile, which
    // is how the return of the application knows to show it again.
    if (state != Qt::ApplicationActive && presented_ && panel_->isVisible()) {
      panel_->hide();
      hidden_for_deactivate_ = true;
      log_debug("splash: hidden — another application is frontmost");
    } else if (state == Qt::ApplicationActive && hidden_for_deactivate_) {
      hidden_for_deactivate_ = false;
      if (presented_) panel_->show();
      log_debug("splash: restored with the app");
    }
  });
}

WexoSplashWindow& WexoSplashWindow::shared() {
  if (!g_shared) g_shared = new WexoSplashWindow();
  return *g_shared;
}

// Lets a caller ask without creating the window, as shared() would.
bool WexoSplashWindow::exists() { return g_shared != nullptr; }

void WexoSplashWindow::build_content() {
  ui_built_ = true;
  // The cast holds because the constructor puts nothing but a SplashPanel into panel_.
  auto* panel = static_cast<SplashPanel*>(panel_.data());
  const bool dark = is_dark(panel->palette());
  const QColor accent = splash_accent(dark);
  panel->set_banner(QImage(QString::fromStdString((platform::resources_dir() / "SplashArtwork.png").string())));

  auto* outer = new QVBoxLayout(panel);
  // The top margin leaves the banner's height free of widgets; paintEvent fills that band.
  outer->setContentsMargins(0, kBannerHeight, 0, 0);
  outer->setSpacing(0);
  auto* divider = new QFrame(panel);
  divider->setFrameShape(QFrame::HLine);
  outer->addWidget(divider);
  auto* body = new QHBoxLayout();
  body->setSpacing(0);
  outer->addLayout(body, 1);

  auto* left = new QWidget(panel);
  left->setFixedWidth(244);
  auto* column = new QVBoxLayout(left);
  column->setContentsMargins(14, 14, 14, 14);
  column->setSpacing(4);
  const std::string version = KORVI_BUILD_VERSION;
  auto* title_row = new QHBoxLayout();
  title_row->setSpacing(6);
  title_row->addWidget(text_label("Korvi", 1.6, QFont::DemiBold, QPalette::WindowText, left), 0, Qt::AlignBaseline);
  QLabel* short_version = text_label(version, 1.3, QFont::Medium, QPalette::WindowText, left);
  QPalette tinted = short_version->palette();
  tinted.setColor(QPalette::WindowText, accent);
  short_version->setPalette(tinted);
  title_row->addWidget(short_version, 0, Qt::AlignBaseline);
  title_row->addStretch(1);
  column->addLayout(title_row);
  column->addWidget(text_label(splash_version_line(version, ""), 0.95, QFont::Normal, QPalette::WindowText, left, 170));
  column->addWidget(text_label(std::string(kReleaseName) + " · " + splash_architecture_line(machine_name()), 0.8,
                               QFont::Normal, QPalette::WindowText, left, 170));
  column->addSpacing(5);
  auto* buttons = new QHBoxLayout();
  buttons->setSpacing(6);
  auto* new_button = new QPushButton(freedesktop_icon("document-new"), "New…", left);
  auto* open_button = new QPushButton(freedesktop_icon("document-open"), "Open…", left);
  new_button->setObjectName("wexo.splash.new");
  open_button->setObjectName("wexo.splash.open");
  for (QPushButton* button : {new_button, open_button}) {
    // Like the cards, these buttons leave the keyboard focus alone.
    button->setFocusPolicy(Qt::NoFocus);
    buttons->addWidget(button);
  }
  buttons->addStretch(1);
  connect(new_button, &QPushButton::clicked, this, [this] {
    after_dismiss("New… on the splash", [this] {
      // The callback is looked up when the action runs, not when the button is built, so it may be
      // set at any time before the click.
      if (on_new) on_new();
    });
  });
  connect(open_button, &QPushButton::clicked, this, [this] {
    after_dismiss("Open… on the splash", [this] {
      if (on_open) on_open();
    });
  });
  column->addLayout(buttons);
  column->addSpacing(7);
  column->addWidget(text_label("Recent Files", 0.95, QFont::DemiBold, QPalette::WindowText, left, 170));
  no_recents_ = text_label("No recent files.", 0.95, QFont::Normal, QPalette::WindowText, left, 110);
  column->addWidget(no_recents_);
  auto* recent_scroll = new QScrollArea(left);
  recent_scroll->setFrameShape(QFrame::NoFrame);
  recent_scroll->setWidgetResizable(true);
  // Rows shorten their text to fit, so there is nothing to scroll sideways.
  recent_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  auto* recent_host = new QWidget(recent_scroll);
  recent_list_ = new QVBoxLayout(recent_host);
  recent_list_->setContentsMargins(0, 1, 0, 0);
  recent_list_->setSpacing(3);
  // This stretch must stay the last item: rows are inserted before it, and fill_recents clears the
  // list down to one item.
  recent_list_->addStretch(1);
  recent_scroll->setWidget(recent_host);
  column->addWidget(recent_scroll, 1);
  body->addWidget(left);

  auto* separator = new QFrame(panel);
  separator->setFrameShape(QFrame::VLine);
  body->addWidget(separator);

  auto* tools_scroll = new QScrollArea(panel);
  tools_scroll->setFrameShape(QFrame::NoFrame);
  tools_scroll->setWidgetResizable(true);
  tools_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  auto* tools = new QWidget(tools_scroll);
  auto* tools_column = new QVBoxLayout(tools);
  tools_column->setContentsMargins(14, 14, 14, 14);
  tools_column->setSpacing(8);
  tools_column->addSpacing(10);
  tools_column->addWidget(text_label("Divuz tools to get started", 1.05, QFont::DemiBold, QPalette::WindowText, tools));
  // Cards are kept in one flat list across the sections. refresh_tool_cards walks the sections in
  // the same order and pairs them by position, so the two loops have to agree.
  tool_cards_.clear();
  for (const WexoSplashSection& section : tool_sections()) {
    tools_column->addSpacing(2);
    tools_column->addWidget(text_label(section.name, 0.95, QFont::DemiBold, QPalette::WindowText, tools, 170));
    auto* grid = new QGridLayout();
    grid->setHorizontalSpacing(8);
    grid->setVerticalSpacing(8);
    for (std::size_t i = 0; i < section.tools.size(); ++i) {
      const WexoSplashTool& tool = section.tools[i];
      auto* card = new CardButton(tools);
      card->setObjectName(q("wexo.splash.tool." + tool.title));
      auto* label = new QHBoxLayout(card);
      label->setContentsMargins(7, 7, 7, 7);
      label->setSpacing(8);
      auto* icon = new QLabel(card);
      icon->setPixmap(icon_tile(tool.icon, tool.title, accent));
      icon->setFixedSize(24, 24);
      label->addWidget(icon, 0, Qt::AlignTop);
      auto* words = new QVBoxLayout();
      words->setSpacing(1);
      words->addWidget(text_label(tool.title, 0.95, QFont::DemiBold, QPalette::WindowText, card));
      QLabel* subtitle = text_label(tool.subtitle, 0.8, QFont::Normal, QPalette::WindowText, card, 170);
      subtitle->setWordWrap(true);
      words->addWidget(subtitle);
      label->addLayout(words, 1);
      card->setMinimumHeight(card->sizeHint().height());
      card->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Minimum);
      tool_cards_.push_back(card);
      // Copied because the tool belongs to a temporary list that is gone after the loop, while the
      // click handler lives on.
      const std::string selector = tool.selector;
      const std::optional<std::string> adjust = tool.adjustID;
      connect(card, &QPushButton::clicked, this, [this, selector, adjust] {
        after_dismiss("tool card on the splash", [this, selector, adjust] { runTool(selector, adjust); });
      });
      // Two cards to a row, so index 5 lands in row 2, column 1, counting from 0.
      grid->addWidget(card, static_cast<int>(i / 2), static_cast<int>(i % 2));
    }
    grid->setColumnStretch(0, 1);
    grid->setColumnStretch(1, 1);
    tools_column->addLayout(grid);
  }
  tools_column->addStretch(1);
  tools_scroll->setWidget(tools);
  body->addWidget(tools_scroll, 1);
}

void WexoSplashWindow::fill_recents() {
  // The list exists only once the content has been built.
  if (!recent_list_) return;
  while (recent_list_->count() > 1) {
    QLayoutItem* item = recent_list_->takeAt(0);
    // Taking an item out of the layout does not delete its widget, so the row and its layout item
    // are freed separately.
    delete item->widget();
    delete item;
  }
  WexoRecentImages& images = WexoRecentImages::shared();
  // With no callback set, the list is refreshed from no paths at all.
  images.refresh(open_recent_paths ? open_recent_paths() : std::vector<std::string>());
  const std::vector<std::string> paths = images.visibleURLs();
  no_recents_->setVisible(paths.empty());
  int at = 0;
  for (const std::string& path : paths) {
    auto* row = new RecentRow(path, recent_list_->parentWidget());
    recent_list_->insertWidget(at++, row);
    connect(row, &QPushButton::clicked, this, [this, path] {
      after_dismiss("recent file on the splash", [this, path] {
        if (on_open_recent) on_open_recent(path);
      });
    });
    // The reply comes later, and by then another refill may have deleted the row. The guarded
    // pointer is null in that case and the reply is ignored.
    QPointer<RecentRow> weak(row);
    WexoSplashThumbnails::shared().loadInfo(path, kRowSide, row->devicePixelRatioF(),
                                            [weak](const WexoSplashRecentInfo& info) {
                                              if (weak) weak->show_info(info);
                                            });
  }
}

std::vector<WexoSplashSection> WexoSplashWindow::tool_sections() {
  // Each selector is checked against the current menu host. Without a host the answer is no for
  // every one of them.
  return splash_tool_sections([](std::string_view selector) {
    const WexoMenuHost* menus = WexoMenuHost::current();
    return menus && menus->hasCommand(selector);
  });
}

// Cards are enabled as the menu's commands stand when the window shows.
void WexoSplashWindow::refresh_tool_cards() {
  std::size_t k = 0;
  for (const WexoSplashSection& section : tool_sections()) {
    for (const WexoSplashTool& tool : section.tools) {
      if (k >= tool_cards_.size()) return;
      // The index moves on even when the card is gone, so the cards after it still meet their own
      // tools.
      QPushButton* card = tool_cards_[k++];
      if (!card) continue;
      card->setToolTip(q(tool.available ? tool.subtitle : tool.reason));
      card->setEnabled(tool.available);
      if (tool.available) {
        // Setting a null effect removes and deletes the dimming one, which brings the card back to
        // full opacity.
        card->setGraphicsEffect(nullptr);
      } else if (!card->graphicsEffect()) {
        auto* dim = new QGraphicsOpacityEffect(card);
        dim->setOpacity(0.5);
        card->setGraphicsEffect(dim);
      }
    }
  }
}

void WexoSplashWindow::present() {
  if (!panel_) return;
  if (!ui_built_) build_content();
  refresh_tool_cards();
  // If an earlier dismissal is still fading, its finish handler now finds another number and does
  // not hide the panel that is being shown again.
  ++dismiss_generation_;
  panel_->setWindowOpacity(1);
  presented_ = true;
  hidden_for_deactivate_ = false;
  fill_recents();
  if (QScreen* screen = QGuiApplication::primaryScreen()) {
    QRect frame = panel_->frameGeometry();
    // Centres within the area left free by desktop bars. With 1920 by 1080 available from the
    // origin, the panel goes to 600, 288.
    frame.moveCenter(screen->availableGeometry().center());
    panel_->move(frame.topLeft());
  }
  panel_->show();
  panel_->raise();
  panel_->activateWindow();
  // The panel can be presented again while it is up; the flag keeps installing and removing the
  // filter in step.
  if (!filter_installed_) {
    qApp->installEventFilter(this);
    filter_installed_ = true;
  }
  log_debug("splash: shown");
}

void WexoSplashWindow::showAtLaunchIfNeeded() {
  // Without a callback the launch counts as having no documents.
  if (has_documents && has_documents()) return;
  // A modal window up (a camera file's develop) is a document on its way.
  if (QApplication::activeModalWidget()) return;
  // At launch, a document window becoming active closes the panel.
  auto_dismiss_on_document_ = true;
  present();
}

void WexoSplashWindow::showFromMenu() {
  // Opened from the menu, the panel stays when a document window is merely activated, as one may
  // well be open already.
  auto_dismiss_on_document_ = false;
  present();
}

void WexoSplashWindow::dismiss(const std::string& reason) {
  if (!platform::is_main_thread()) {
    // g_shared and the panel are touched on the main thread only, so a call from another thread is
    // posted there with its own copy of the reason. If no window was ever created, nothing
    // happens.
    platform::main_queue_post([reason] { dismiss(reason); });
    return;
  }
  if (g_shared) g_shared->dismissPanel(reason, false);
}

void WexoSplashWindow::documentArrived(const std::string& display_name) {
  if (!platform::is_main_thread()) {
    // The posted reason leaves out the document's name; only the main-thread path logs it.
    platform::main_queue_post([] { dismiss("document arrived"); });
    return;
  }
  dismiss("document arrived: " + (display_name.empty() ? std::string("?") : display_name));
}

void WexoSplashWindow::dismissPanel(const std::string& reason, bool immediate) {
  if (!panel_) return;
  // Does nothing when the panel is neither presented, visible nor waiting for the application to
  // return. During a fade it is still visible, so another call gets past this and takes over under
  // a new number.
  if (!presented_ && !panel_->isVisible() && !hidden_for_deactivate_) return;
  presented_ = false;
  auto_dismiss_on_document_ = false;
  // Cleared here so that the application becoming active again does not bring back a dismissed
  // panel.
  hidden_for_deactivate_ = false;
  if (filter_installed_) {
    qApp->removeEventFilter(this);
    filter_installed_ = false;
  }
  const std::uint64_t generation = ++dismiss_generation_;
  last_reason_ = reason;
  log_debug("splash: dismissed — " + reason);
  // A hidden panel has nothing to fade. The opacity goes back to 1 so that the next showing does
  // not start out transparent.
  if (!panel_->isVisible() || immediate) {
    panel_->hide();
    panel_->setWindowOpacity(1);
    return;
  }
  auto* fade = new QPropertyAnimation(panel_, "windowOpacity", panel_);
  fade->setDuration(kFadeMs);
  fade->setEasingCurve(QEasingCurve::OutCubic);
  fade->setStartValue(1.0);
  fade->setEndValue(0.0);
  connect(fade, &QPropertyAnimation::finished, this, [this, generation] {
    // Acts only if nothing was shown or dismissed since this fade began; otherwise the number has
    // moved on.
    if (generation != dismiss_generation_ || !panel_) return;
    panel_->hide();
    panel_->setWindowOpacity(1);
  });
  fade->start(QAbstractAnimation::DeleteWhenStopped);
}

void WexoSplashWindow::after_dismiss(const char* reason, std::function<void()> action) {
  // Hides at once instead of fading, so the panel is off the screen before the action opens a
  // window or dialog.
  dismissPanel(reason, true);
  QPointer<WexoSplashWindow> weak(this);
  // Waits for the next turn of the event loop, by which time the click handler has returned. The
  // action is dropped if this object is destroyed before that.
  QTimer::singleShot(0, this, [weak, action = std::move(action)] {
    if (weak) action();
  });
}

// Sits on the application, so it sees events bound for other windows too. Returning true swallows
// the event, which happens only for a key chord passed on to the menu; the rest go on to their
// targets.
bool WexoSplashWindow::eventFilter(QObject* watched, QEvent* event) {
  if (!presented_ || !panel_) return false;
  switch (event->type()) {
    case QEvent::KeyPress: {
      auto* key = static_cast<QKeyEvent*>(event);
      // A modifier alone is no key yet: Ctrl on its way to Ctrl+Q.
      if (is_modifier_key(key->key())) break;
      const std::string text = key->text().isEmpty() ? std::string("?") : key->text().toStdString();
      dismissPanel("key " + text + " mods=" + std::to_string(static_cast<unsigned>(key->modifiers())), false);
      // A key press that reaches here matched no shortcut: while the welcome
      // window stands in for the hidden menu window, a chord is the menu's.
      if (forward_menu_chord(*key)) return true;
      break;
    }
    case QEvent::MouseButtonPress: {
      auto* widget = qobject_cast<QWidget*>(watched);
      if (!widget || widget->window() != panel_) dismissPanel("mouse down outside the splash", false);
      break;
    }
    case QEvent::Show:
      // Show events arrive for all kinds of widgets; the cast picks out menus.
      if (auto* menu = qobject_cast<QMenu*>(watched)) {
        dismissPanel("menu opened '" + (menu->title().isEmpty() ? std::string("?") : menu->title().toStdString()) + "'",
                     false);
      }
      break;
    case QEvent::WindowActivate:
      // Applies only after a showing at launch, and only to document windows, not to dialogs or
      // other windows.
      if (auto_dismiss_on_document_ && dynamic_cast<WexoDocWindowController*>(watched)) {
        dismissPanel("a document window opened", false);
      }
      break;
    default:
      break;
  }
  return false;
}

void WexoSplashWindow::runTool(const std::string& selector, const std::optional<std::string>& adjust_id) {
  // A raster document already in front takes the command directly. Otherwise the bundled sample is
  // imported, and if that fails the user is asked for a photo.
  if (raster_window()) {
    send_tool_command(selector, adjust_id, 0);
    return;
  }
  WexoNewDocumentController* documents = WexoNewDocumentController::shared();
  if (!documents) return;
  const std::filesystem::path sample = platform::resources_dir() / "resourcex" / "sample" / "Sample Mountains.jpg";
  std::ifstream in(sample, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  // The stream is false when the sample could not be opened. That, an empty file or a refused
  // import all lead on to the file dialog.
  if (in && !bytes.str().empty() && rasterizeImportIntoNewDocument(bytes.str(), "Sample Mountains", "jpg")) {
    // Goes through the retrying sender, since the new document may not be the front raster window
    // yet.
    send_tool_command(selector, adjust_id, 0);
    return;
  }
  auto* panel = new QFileDialog(nullptr, "Choose a photo to work on", QString(), image_files_filter());
  panel->setOption(QFileDialog::DontUseNativeDialog);
  panel->setFileMode(QFileDialog::ExistingFile);
  // The dialog is opened without blocking and outlives this call, so it deletes itself on closing.
  // Cancelling selects no file and sends no command.
  panel->setAttribute(Qt::WA_DeleteOnClose);
  QPointer<WexoSplashWindow> weak(this);
  connect(panel, &QFileDialog::fileSelected, this, [weak, selector, adjust_id](const QString& file) {
    WexoNewDocumentController* controller = WexoNewDocumentController::shared();
    if (!weak || !controller) return;
    controller->openDocumentWithContentsOfURL(file.toStdString(), true,
                                              [weak, selector, adjust_id](Document* opened, bool, const std::string&) {
                                                // A null document means the opening failed, and the
                                                // command is dropped.
                                                if (weak && opened) weak->send_tool_command(selector, adjust_id, 0);
                                              });
  });
  panel->open();
}

void WexoSplashWindow::send_tool_command(const std::string& selector, const std::optional<std::string>& adjust_id,
                                         int attempt) {
  // Looked up afresh at each attempt, so the command goes to whichever raster window is in front
  // at that moment.
  if (QWidget* window = raster_window()) {
    WexoMenuBarItem item;
    item.action = selector;
    // A tool without an adjust ID sends an empty row ID.
    item.row_id = adjust_id.value_or("");
    if (WexoMenuHost* menus = WexoMenuHost::current()) menus->performIfEnabled(item, window);
    return;
  }
  // Tested after the window lookup, so the last wait is still followed by one more look before
  // giving up.
  if (attempt >= kToolAttempts) {
    utilities::QiroLogger::shared().warning("welcome: the document never became ready — command not sent");
    return;
  }
  QPointer<WexoSplashWindow> weak(this);
  QTimer::singleShot(kToolRetryMs, this, [weak, selector, adjust_id, attempt] {
    // Each retry carries the count one higher, and the chain ends early if the welcome window is
    // gone.
    if (weak) weak->send_tool_command(selector, adjust_id, attempt + 1);
  });
}

}  // namespace brenlow
