#pragma once

// What the vector and raster faces of the Transparency palette share: their
// frame and the labels of their rows.

class QLabel;
class QVBoxLayout;
class QWidget;

namespace brenlow {

// 11-pixel text, 240 points wide, one column of rows from the top left.
QVBoxLayout* transparency_face_column(QWidget& face);
// A row's caption, in a 50-point column.
QLabel* transparency_caption(const char* text, QWidget* parent);
// The "%" after the opacity field, in the secondary text colour.
QLabel* transparency_percent_label(QWidget* parent);

}  // namespace brenlow
