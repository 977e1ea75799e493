/*
 * Keeps a combo box in step with a channel model and turns picks into calls on it. A pick reaches
 * model_->picked() in one of two ways: through the combo box's activated signal, or through a key
 * that the application-wide event filter sees and keyEquivalentPressed() answers. refresh() copies
 * titles, size, font and selection from the model's configuration, so it has to run after a change
 * to it, as reconfigure() does. channelMenuImage() stands apart and paints the striped swatches.
 */
#include "Brenlow/controls/WexoChannelPopupWidget.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QSignalBlocker>

#include <map>
#include <string>

namespace brenlow {

namespace {

WexoKeyModifiers key_modifiers(Qt::KeyboardModifiers mods) {
  return {mods.testFlag(Qt::ShiftModifier), mods.testFlag(Qt::MetaModifier), mods.testFlag(Qt::AltModifier),
          mods.testFlag(Qt::ControlModifier)};
}

// The characters of a key ignoring its modifiers.
std::string bare_characters(const QKeyEvent* key) {
  // Alt can turn a digit key's text into another character, so digits come from the key code:
  // Qt::Key_4 gives '0' + 4, the character 4.
  if (key->key() >= Qt::Key_0 && key->key() <= Qt::Key_9) return std::string(1, char('0' + (key->key() - Qt::Key_0)));
  return key->text().toStdString();
}

}  // namespace

WexoChannelPopupWidget::WexoChannelPopupWidget(WexoChannelPopup::Config config, QWidget* parent)
    : QComboBox(parent), model_(std::make_unique<WexoChannelPopup>(std::move(config))) {
  QObject::connect(this, &QComboBox::activated, this, [this](int index) { model_->picked(index); });
  // Keys go to the window's focused widget; this sees them on the way.
  qApp->installEventFilter(this);
  refresh();
}

void WexoChannelPopupWidget::reconfigure(WexoChannelPopup::Config config) {
  model_->reconfigure(std::move(config));
  refresh();
}

void WexoChannelPopupWidget::refresh() {
  const WexoChannelPopup::Config& config = model_->config();
  QSignalBlocker quiet(this);
  QStringList titles;
  for (const std::string& title : config.titles) titles << QString::fromStdString(title);
  QStringList shown;
  for (int i = 0; i < count(); ++i) shown << itemText(i);
  // clear() also drops the current entry, so an unchanged list is left alone and keeps its
  // selection.
  if (shown != titles) {
    clear();
    addItems(titles);
  }
  if (config.classicCell) {
    setFixedSize(static_cast<int>(config.classicCell->first), static_cast<int>(config.classicCell->second));
    QFont bold = font();
    bold.setBold(true);
    // Adding 0.5 before the cast rounds to the nearest pixel: 11.5 becomes 12, 11.4 becomes 11.
    bold.setPixelSize(static_cast<int>(config.classicFontSize + 0.5));
    setFont(bold);
  }
  if (std::optional<int> index = model_->indexToSelect(currentIndex())) setCurrentIndex(*index);
}

bool WexoChannelPopupWidget::eventFilter(QObject* watched, QEvent* event) {
  // Accepting the ShortcutOverride makes Qt deliver the stroke as a KeyPress instead of firing a
  // shortcut. Both events are answered, but only the KeyPress selects, or one stroke would pick
  // twice.
  if (event->type() != QEvent::ShortcutOverride && event->type() != QEvent::KeyPress)
    return QComboBox::eventFilter(watched, event);
  auto* target = qobject_cast<QWidget*>(watched);
  if (!target || target->window() != window() || !isVisible()) return false;
  auto* key = static_cast<QKeyEvent*>(event);
  const WexoChannelPopup::KeyAnswer answer = model_->keyEquivalentPressed(
      isEnabled() && window() != nullptr, key_modifiers(key->modifiers()), bare_characters(key), currentIndex());
  if (!answer.handled) return false;
  event->accept();
  if (event->type() == QEvent::KeyPress && answer.select) {
    setCurrentIndex(*answer.select);
    // setCurrentIndex() doesn't emit activated, so the model is told directly.
    model_->picked(*answer.select);
  }
  return true;
}

const QIcon* channelMenuImage(std::string_view title) {
  static std::map<std::string, QIcon> cache;
  const std::string key = channel_swatch_key(title);
  if (auto it = cache.find(key); it != cache.end()) return &it->second;
  const std::vector<WexoSwatchColor> colours = channelSwatchColors(title);
  if (colours.empty()) return nullptr;
  const double scale = qApp ? qApp->devicePixelRatio() : 1.0;
  // At a scale of 2 the pixmap has 28 × 28 pixels, while the painting below still counts in 14 ×
  // 14 points.
  QPixmap pixmap(QSize(14, 14) * scale);
  pixmap.setDevicePixelRatio(scale);
  pixmap.fill(Qt::transparent);
  {
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r(0, 0, 14, 14);
    QPainterPath outline;
    outline.addRoundedRect(r.adjusted(0.5, 0.5, -0.5, -0.5), 3.5, 3.5);
    p.save();
    p.setClipPath(outline);
    const double n = static_cast<double>(colours.size());
    for (std::size_t i = 0; i < colours.size(); ++i) {
      const WexoSwatchColor& c = colours[i];
      // The extra half point hides seams between stripes.
      p.fillRect(QRectF(r.left() + i * r.width() / n, r.top(), r.width() / n + 0.5, r.height()),
                 QColor::fromRgbF(float(c.r), float(c.g), float(c.b)));
    }
    p.restore();
    p.setPen(QPen(QColor::fromRgbF(0.45f, 0.45f, 0.45f, 0.9f), 1));
    p.drawPath(outline);
  }
  // Map nodes stay in place when others are added, so pointers handed out earlier remain valid.
  return &cache.emplace(key, QIcon(pixmap)).first->second;
}

}  // namespace brenlow
