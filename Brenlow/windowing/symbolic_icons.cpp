/*
 * Re-inks icons at paint time: an engine wraps a source icon, takes only the alpha of its pictures
 * and fills that shape with a colour looked up for each request. The lookup asks the innermost
 * live ink scope first, then the widget last seen receiving a paint event, then the application
 * palette. The widget step works only once the event filter has been installed on the application.
 * Finished pictures are cached per engine under the ink they were made with, so a palette change
 * leads to a new picture, not a stale one.
 */
#include "Brenlow/windowing/symbolic_icons.h"

#include <QApplication>
#include <QIconEngine>
#include <QPainter>
#include <QPointer>
#include <QWidget>

#include <algorithm>
#include <utility>
#include <vector>

namespace brenlow {

namespace {

// Top of this thread's stack of scopes, which are linked through outer_; null when none is alive.
thread_local const SymbolicInkScope* current_scope = nullptr;

// The widget whose paint event is being delivered; children are painted
// after their parent's event returns, so the latest one is the painter.
QPointer<QWidget>& painting_widget() {
  static QPointer<QWidget> widget;
  return widget;
}

class PaintTracker : public QObject {
 public:
  using QObject::QObject;
  bool eventFilter(QObject* watched, QEvent* event) override {
    // The QPointer clears itself when the widget dies, so a later lookup falls through to the
    // application palette. The filter returns false so that the event still reaches its widget.
    if (event->type() == QEvent::Paint && watched->isWidgetType()) painting_widget() = static_cast<QWidget*>(watched);
    return false;
  }
};

QColor ink_of(const QPalette& palette, QPalette::ColorRole role, QIcon::Mode mode) {
  switch (mode) {
    case QIcon::Selected: return palette.color(QPalette::Active, QPalette::HighlightedText);
    case QIcon::Disabled: return palette.color(QPalette::Disabled, role);
    default: return palette.color(QPalette::Active, role);
  }
}

class SymbolicIconEngine : public QIconEngine {
 public:
  explicit SymbolicIconEngine(QIcon source) : source_(std::move(source)) {}

  QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
    return scaledPixmap(size, mode, state, 1.0);
  }

  QPixmap scaledPixmap(const QSize& size, QIcon::Mode mode, QIcon::State state, qreal scale) override {
    const QColor ink = symbolic_ink(mode);
    const Key key{size, scale, state, ink.rgba()};
    for (const auto& [made, picture] : made_)
      if (made == key) return picture;
    QPixmap picture = inked(size, state, scale, ink);
    // Few inks and sizes meet one icon: the last handful are kept.
    if (made_.size() >= 8) made_.erase(made_.begin());
    made_.emplace_back(key, picture);
    return picture;
  }

  QPixmap inked(const QSize& size, QIcon::State state, qreal scale, const QColor& ink) const {
    // The picture's own colour is ignored: only its coverage is inked.
    QPixmap shape = source_.pixmap(size, scale, QIcon::Normal, state);
    if (shape.isNull()) return shape;
    QImage inked = shape.toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
    // Some small pictures are drawn all at a third of full opacity; those
    // are raised to full, or they vanish on any background.
    int strongest = 0;
    for (int y = 0; y < inked.height(); ++y) {
      const QRgb* row = reinterpret_cast<const QRgb*>(inked.constScanLine(y));
      for (int x = 0; x < inked.width(); ++x) strongest = std::max(strongest, qAlpha(row[x]));
    }
    // A picture whose strongest alpha is 85 gets gain 3, which lifts 85 to 255; at 160 or above
    // nothing changes, and a fully clear picture skips the division by zero.
    const double gain = strongest > 0 && strongest < 160 ? 255.0 / strongest : 1.0;
    for (int y = 0; y < inked.height(); ++y) {
      QRgb* row = reinterpret_cast<QRgb*>(inked.scanLine(y));
      for (int x = 0; x < inked.width(); ++x) {
        // The format is premultiplied, so each colour channel is scaled by the same coverage as
        // the alpha. The ink's own alpha counts too: half-clear ink halves every pixel.
        const double coverage = std::min(1.0, qAlpha(row[x]) * gain / 255.0) * ink.alphaF();
        row[x] = qRgba(qRound(ink.red() * coverage), qRound(ink.green() * coverage), qRound(ink.blue() * coverage),
                       qRound(255 * coverage));
      }
    }
    QPixmap result = QPixmap::fromImage(inked);
    result.setDevicePixelRatio(shape.devicePixelRatio());
    return result;
  }

  void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override {
    const qreal scale = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;
    const QPixmap picture = scaledPixmap(rect.size(), mode, state, scale);
    if (picture.isNull()) return;
    const QSizeF shown = picture.deviceIndependentSize();
    // The source may supply a smaller picture than asked for; it is centred, not stretched.
    const QPointF at(rect.x() + (rect.width() - shown.width()) / 2, rect.y() + (rect.height() - shown.height()) / 2);
    painter->drawPixmap(at, picture);
  }

  QSize actualSize(const QSize& size, QIcon::Mode, QIcon::State state) override {
    return source_.actualSize(size, QIcon::Normal, state);
  }
  QList<QSize> availableSizes(QIcon::Mode, QIcon::State state) override {
    return source_.availableSizes(QIcon::Normal, state);
  }
  QString iconName() override { return source_.name(); }
  bool isNull() override { return source_.isNull(); }
  QString key() const override { return QStringLiteral("WexoSymbolicIconEngine"); }
  QIconEngine* clone() const override { return new SymbolicIconEngine(source_); }

 private:
  // The mode is absent because it affects a picture only through the ink.
  struct Key {
    QSize size;
    qreal scale;
    QIcon::State state;
    QRgb ink;
    bool operator==(const Key&) const = default;
  };
  QIcon source_;
  std::vector<std::pair<Key, QPixmap>> made_;
};

}  // namespace

QIcon symbolic_icon(const QIcon& source) {
  if (source.isNull()) return source;
  return QIcon(new SymbolicIconEngine(source));
}

// Scopes must end in the reverse order of their creation, as local variables do, since the
// destructor simply restores outer_.
SymbolicInkScope::SymbolicInkScope(const QPalette& palette, QPalette::ColorRole role)
    : outer_(current_scope), palette_(palette), role_(role) {
  current_scope = this;
}

SymbolicInkScope::~SymbolicInkScope() { current_scope = outer_; }

QColor symbolic_ink(QIcon::Mode mode) {
  if (current_scope) return ink_of(current_scope->palette_, current_scope->role_, mode);
  if (QWidget* widget = painting_widget()) return ink_of(widget->palette(), widget->foregroundRole(), mode);
  return ink_of(QGuiApplication::palette(), QPalette::WindowText, mode);
}

void track_painting_widgets(QApplication* app) {
  static QPointer<PaintTracker> tracker;
  // The tracker is the application's child, so the pointer clears with it and a repeated call
  // installs no second filter.
  if (!app || tracker) return;
  tracker = new PaintTracker(app);
  app->installEventFilter(tracker);
}

}  // namespace brenlow
