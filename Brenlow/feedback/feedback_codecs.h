#pragma once

// The application's codecs as the feedback composer uses them: pictures
// through the system decoder, a PDF's first page through poppler, PNG and
// JPEG through the image encoders.

#include "Brenlow/models/feedback/feedback_image_encoding.h"

namespace brenlow {

WexoFeedbackCodecs feedback_application_codecs();

}  // namespace brenlow
