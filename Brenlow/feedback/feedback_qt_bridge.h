#pragma once

// Between Qt's clipboard, drags and images and the feedback models' plain
// records.

#include <QColor>
#include <QImage>
#include <QString>

#include <vector>

#include "Brenlow/models/feedback/WexoFeedbackComposerVM.h"

class QMimeData;

namespace brenlow {

QImage feedback_qimage(const FeedbackPicture& picture);
// The palette's accent colour at an opacity.
QColor feedback_accent(double opacity);
FeedbackPictureRef feedback_picture(const QImage& image);

// A clipboard or drag as the models read it: types in Qt's order with their
// bytes, local files, other addresses and the picture Qt itself reads.
WexoFeedbackPasteboard feedback_pasteboard(const QMimeData& data);
// Dragged items, one per file, address or picture, in the palette's order
// (SVG, files, pictures, addresses).
std::vector<WexoFeedbackDropItem> feedback_drop_items(const QMimeData& data);
// Whether a drag holds anything the composer takes.
bool feedback_drop_acceptable(const QMimeData& data);

}  // namespace brenlow
