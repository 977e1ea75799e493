#pragma once

// The tab strip heading a document window's content: one tab per member of
// its document's tab group, rebuilt once per main-queue turn whenever
// documents, windows, titles or edited states change, and the strip's
// gestures turned into tab-group and document operations, each run on a
// later turn. The first strip made lets the groups hide their background
// windows, since a tab can now bring them back. Main thread only.

#include <QObject>
#include <QPointer>

#include <optional>
#include <string>

#include "platform/notification_center.h"

namespace brenlow {

class Document;
class WexoDocumentTabBarView;
struct WexoDocumentTabItem;

class WexoDocumentTabBarController : public QObject {
 public:
  // The strip is a child of `parent`; the controller lives with it.
  WexoDocumentTabBarController(Document* owner, QWidget* parent);
  ~WexoDocumentTabBarController() override;

  WexoDocumentTabBarView* bar() const { return bar_; }
  Document* owner() const;

  void schedule_refresh();
  void refresh();
  WexoDocumentTabItem make_item(Document* document) const;
  // The decimal text of the document's address, unique while it lives.
  static std::string tab_identifier(const Document* document);
  static Document* tab_document(const std::string& identifier);
  bool can_consolidate_all() const;
  int refresh_count() const { return refresh_count_; }

 private:
  void activate(Document* document);

  WexoDocumentTabBarView* bar_ = nullptr;
  QPointer<Document> owner_;
  bool refresh_scheduled_ = false;
  int refresh_count_ = 0;
  platform::ObserverToken tabs_observer_;
  QMetaObject::Connection focus_connection_;
};

}  // namespace brenlow
