#pragma once
// The system clipboard as the scene's clipboard: each of the scene's
// formats (objects, materials, line styles, brightness, shapes) travels
// under a MIME type of its own made from the format's name, so that the two
// design programs and their versions keep their data apart.
//
// Also the application's placement of pasted copies, which the application
// registers at start-up beside the clipboard.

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

// Where a paste with offset puts its copies: steps of the design's grid
// ("GridSize"), into the main view when their source is out of sight (the
// ground under the middle of the view, kept kViewMargin inside the
// drawing), on the grid as snapping counts it. Without settings the grid
// is 24 inches; without a view every point counts as shown.
class AppPastePlacement final : public PastePlacement {
 public:
  // How far inside the drawing's edges copies brought into view land
  // (inches), the margin the scene keeps objects it inserts from a stream.
  static constexpr float kViewMargin = 144.0f;

  float GetGridSize() const override;
  Point3 PlaceInView(const Point3& point) const override;
  Point3 SnapToGrid(const Point3& point, float step) const override;

  // The one the application registers.
  static AppPastePlacement& Instance();
};
