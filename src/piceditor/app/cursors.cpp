#include "piceditor/app/cursors.h"

#include <QFileInfo>
#include <QPixmap>

#include "piceditor/app/app.h"

namespace dantrel {
namespace {

// Index -> resource number, the platform's closest shape, hot spot.
const CursorTable::Entry kCursorEntries[CursorTable::kCount] = {
    {0, Qt::ArrowCursor, 0, 0},             // 0 system arrow
    {0, Qt::WaitCursor, 0, 0},              // 1 system wait
    {0, Qt::CrossCursor, 0, 0},             // 2 system cross
    {3007, Qt::CrossCursor, 15, 15},        // 3
    {3006, Qt::CrossCursor, 15, 15},        // 4
    {3047, Qt::CrossCursor, 15, 15},        // 5 select, replace
    {3048, Qt::CrossCursor, 15, 15},        // 6 select, add
    {3049, Qt::CrossCursor, 15, 15},        // 7 select, subtract
    {2078, Qt::SizeAllCursor, 15, 15},      // 8 over the selection
    {3023, Qt::CrossCursor, 15, 15},        // 9 polygon, replace
    {3026, Qt::CrossCursor, 15, 15},        // 10 polygon, add
    {3025, Qt::CrossCursor, 15, 15},        // 11 polygon, subtract
    {3024, Qt::PointingHandCursor, 15, 15}, // 12 polygon, near the start point
    {3019, Qt::CrossCursor, 15, 15},        // 13 freehand, replace
    {3022, Qt::CrossCursor, 15, 15},        // 14 freehand, add
    {3021, Qt::CrossCursor, 15, 15},        // 15 freehand, subtract
    {3014, Qt::OpenHandCursor, 15, 15},     // 16 pan
    {3040, Qt::SizeVerCursor, 15, 15},      // 17 zoom
    {2075, Qt::SizeAllCursor, 15, 15},      // 18 move
    {2076, Qt::SizeVerCursor, 15, 15},      // 19 top or bottom edge
    {3041, Qt::SizeHorCursor, 15, 15},      // 20 left or right edge
    {3042, Qt::SizeFDiagCursor, 15, 15},    // 21 top-left or bottom-right corner
    {3043, Qt::SizeBDiagCursor, 15, 15},    // 22 top-right or bottom-left corner
    {3015, Qt::CrossCursor, 1, 30},         // 23 eyedropper
    {3044, Qt::CrossCursor, 15, 15},        // 24 magic wand, replace
    {3045, Qt::CrossCursor, 15, 15},        // 25 magic wand, add
    {3046, Qt::CrossCursor, 15, 15},        // 26 magic wand, subtract
    {3050, Qt::CrossCursor, 2, 29},         // 27 fill
};

}  // namespace

const CursorTable::Entry& CursorTable::Describe(int index) {
  return kCursorEntries[index >= 0 && index < kCount ? index : 0];
}

QString CursorTable::PicturePath(const QString& folder, int resource) {
  QString path = folder;
  if (!path.isEmpty() && !path.endsWith(u'/')) path += u'/';
  return path + QStringLiteral("cursor%1.png").arg(resource);
}

void CursorTable::Load(const QString& pictureFolder) {
  for (int i = 0; i < kCount; ++i) {
    const Entry& entry = kCursorEntries[i];
    fromPicture_[i] = false;
    if (entry.resource != 0 && !pictureFolder.isEmpty()) {
      const QString path = PicturePath(pictureFolder, entry.resource);
      if (QFileInfo::exists(path)) {
        QPixmap picture;
        if (picture.load(path)) {
          cursors_[i] = QCursor(picture, entry.hotX, entry.hotY);
          fromPicture_[i] = true;
          continue;
        }
        if (App* app = App::Instance()) app->Log("Error loading cursor %d", entry.resource);
      }
    }
    cursors_[i] = QCursor(entry.shape);
  }
}

void CursorTable::Clear() {
  for (auto& cursor : cursors_) cursor.reset();
  fromPicture_.fill(false);
}

bool CursorTable::IsLoaded(int index) const {
  return index >= 0 && index < kCount && cursors_[index].has_value();
}

QCursor CursorTable::Get(int index) const {
  return IsLoaded(index) ? *cursors_[index] : QCursor(Qt::ArrowCursor);
}

bool CursorTable::FromPicture(int index) const {
  return index >= 0 && index < kCount && fromPicture_[index];
}

}  // namespace dantrel
