/*
 * Builds the common frame and row labels of a face: transparency_face_column sets the face's font
 * and width and returns the layout for the caller to fill.
 */
#include "Brenlow/palettes/transparency_face_frame.h"

#include <QLabel>
#include <QVBoxLayout>
#include <QWidget>

namespace brenlow {

QVBoxLayout* transparency_face_column(QWidget& face) {
  QFont small = face.font();
  small.setPixelSize(11);
  // Set on the face itself, so that child widgets inherit the size.
  face.setFont(small);
  face.setFixedWidth(240);
  auto* column = new QVBoxLayout(&face);
  column->setContentsMargins(12, 12, 12, 12);
  column->setSpacing(10);
  column->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  return column;
}

QLabel* transparency_caption(const char* text, QWidget* parent) {
  auto* label = new QLabel(QString::fromUtf8(text), parent);
  label->setFixedWidth(50);
  label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  return label;
}

QLabel* transparency_percent_label(QWidget* parent) {
  auto* label = new QLabel("%", parent);
  QPalette secondary = label->palette();
  QColor text = secondary.color(QPalette::WindowText);
  // Only the alpha changes, so the label keeps the palette's text colour at 60 percent.
  text.setAlphaF(0.6);
  secondary.setColor(QPalette::WindowText, text);
  label->setPalette(secondary);
  return label;
}

}  // namespace brenlow
