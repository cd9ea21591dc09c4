#pragma once
// The system clipboard as the scene's clipboard: each of the scene's
// formats (objects, materials, line styles, brightness, shapes) travels
// under a MIME type of its own made from the format's name, so that the two
// design programs and their versions keep their data apart.

#include <QString>

#include "core/clipboard.h"

class SystemClipboard : public ClipboardService {
 public:
  bool HasFormat(const QString& format) const override;
  bool SetData(const QString& format, const QByteArray& bytes) override;
  bool GetData(const QString& format, QByteArray& out) const override;

  // "Scene Hortane Pro 209" -> "application/x-quorvane-scene-hortane-pro-209".
  static QString MimeTypeOf(const QString& format);
};
