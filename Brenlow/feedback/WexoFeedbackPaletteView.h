#pragma once

// The Feedback palette: a hideable introduction card, the history of the
// messages sent from it as bubbles that follow their delivery (with Retry,
// Send text only and Put back on failed ones), and the composer. Over the
// shared chat model; works with no document open.

#include <QWidget>

#include "Brenlow/feedback/WexoFeedbackDropZone.h"

#include <cstdint>

class QFrame;
class QScrollArea;
class QVBoxLayout;

namespace brenlow {

class WexoFeedbackChatVM;
class WexoFeedbackComposerView;

class WexoFeedbackPaletteView : public WexoFeedbackDropZone {
 public:
  explicit WexoFeedbackPaletteView(WexoFeedbackChatVM& chat, QWidget* parent = nullptr);
  ~WexoFeedbackPaletteView() override;

  void refresh();
  QFrame* introCard() const { return intro_; }
  WexoFeedbackComposerView* composer() const { return composer_; }
  QSize sizeHint() const override { return {310, 440}; }

 private:
  void rebuild_history();

  WexoFeedbackChatVM& chat_;
  std::uint64_t observer_ = 0;
  std::uint64_t settings_observer_ = 0;
  std::size_t shown_entries_ = static_cast<std::size_t>(-1);
  QFrame* intro_ = nullptr;
  QScrollArea* list_ = nullptr;
  QWidget* rows_ = nullptr;
  QVBoxLayout* rows_layout_ = nullptr;
  WexoFeedbackComposerView* composer_ = nullptr;
};

}  // namespace brenlow
