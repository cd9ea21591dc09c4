/*
 * Stores the scene's data on the system clipboard as raw bytes and answers where pasted copies
 * should land. Storing, testing and fetching all turn the format name into a MIME type through the
 * same function, so what one call stores the others find. The placement half reads the current
 * settings and view on each call and falls back to a fixed grid or the unchanged point when there
 * are none.
 */
#include "app/clipboardservice.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

#include "app/settings.h"
#include "app/view.h"
#include "render/snapquery.h"

namespace {

// The grid of a design without settings.
constexpr float kDefaultGridSize = 24.0f;

// Null when no application object exists or it is not a GUI one, since the clipboard needs a
// QGuiApplication. Each caller then reports failure.
QClipboard* Clipboard() {
  return qobject_cast<QGuiApplication*>(QCoreApplication::instance()) ? QGuiApplication::clipboard()
                                                                      : nullptr;
}

}  // namespace

QString SystemClipboard::MimeTypeOf(const QString& format) {
  QString type = QStringLiteral("application/x-quorvane-");
  // Lowercasing and hyphens can merge names: "Line_A" and "line a" both end in "line-a", so format
  // names must differ in more than case or punctuation.
  for (QChar c : format.toLower()) {
    // A MIME subtype takes letters, digits and a few marks; anything else
    // becomes a hyphen.
    type += (c.isLetterOrNumber() && c.unicode() < 128) || c == u'.' || c == u'+' ? c : QChar(u'-');
  }
  return type;
}

bool SystemClipboard::HasFormat(const QString& format) const {
  QClipboard* clipboard = Clipboard();
  const QMimeData* data = clipboard ? clipboard->mimeData() : nullptr;
  return data && data->hasFormat(MimeTypeOf(format));
}

bool SystemClipboard::SetData(const QString& format, const QByteArray& bytes) {
  QClipboard* clipboard = Clipboard();
  if (!clipboard) return false;
  // Each call builds a fresh object with one format, so storing a second format discards the
  // first.
  auto* data = new QMimeData;
  data->setData(MimeTypeOf(format), bytes);
  clipboard->setMimeData(data);  // the clipboard owns it and drops what it held
  return true;
}

bool SystemClipboard::GetData(const QString& format, QByteArray& out) const {
  QClipboard* clipboard = Clipboard();
  const QMimeData* data = clipboard ? clipboard->mimeData() : nullptr;
  const QString type = MimeTypeOf(format);
  // On failure out keeps what the caller had in it.
  if (!data || !data->hasFormat(type)) return false;
  out = data->data(type);
  return true;
}

// ---- Placing pasted copies.

float AppPastePlacement::GetGridSize() const {
  const Settings* settings = GetSettings();
  return settings ? settings->gridSize : kDefaultGridSize;
}

Point3 AppPastePlacement::PlaceInView(const Point3& point) const {
  View* view = GetView();
  return view ? view->PlaceInView(point, kViewMargin) : point;
}

Point3 AppPastePlacement::SnapToGrid(const Point3& point, float step) const {
  return SnapPointToGrid(point, step);
}

AppPastePlacement& AppPastePlacement::Instance() {
  static AppPastePlacement placement;
  return placement;
}
