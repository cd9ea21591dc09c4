// What the main frame hands to the view: the design file's view block and
// preview picture, and the camera requests of the scene.

#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <cmath>

#include "app/appwin.h"
#include "app/filedialogs.h"
#include "app/settings.h"
#include "app/view.h"
#include "app/viewport.h"
#include "core/object.h"
#include "core/persist.h"
#include "util/appservices.h"
#include "util/paths.h"

bool AppWin::SaveViews(PersistStream& stream) {
  View* view = GetView();
  if (!view) return false;
  view->WriteViews(stream);
  return true;
}

bool AppWin::LoadViews(PersistStream& stream) {
  View* view = GetView();
  if (!view) return false;
  view->ReadViews(stream);
  return true;
}

bool AppWin::SaveThumbnail(PersistStream& stream) {
  View* view = GetView();
  if (!view || !view->GetDevice()) return false;
  view->WriteThumbnail(stream);
  return true;
}

void AppWin::ResetCameras(Object* terrain) {
  View* view = GetView();
  if (!view || !view->GetDevice()) return;
  // The cameras frame the lot: the terrain's extent from the origin, else
  // the drawing extent. The saved views belonged to the design before.
  Point3 extent;
  if (terrain) {
    const BoundingBox box = terrain->GetBounds();
    extent = Point3(box.max.x, 0.0f, box.max.z);
  } else if (const Settings* settings = GetSettings()) {
    const Point2 drawing = settings->GetDrawingExtent();
    extent = Point3(drawing.x, 0.0f, drawing.y);
  }
  view->ResetCameras(extent, true);
}

void AppWin::PopViewHistory(int id) {
  if (View* view = GetView()) view->PopViewHistory(id);
}

void AppWin::ActivateViewCamera() {
  if (View* view = GetView(); view && view->GetDevice()) view->UpdateTransforms();
}

namespace {

// The design settings a picture of the viewport changes for its time: the
// grid is printed as it is shown, the terrain always, without gamma; the
// picture's size when asked. Everything goes back at the end.
class ViewportPictureSettings {
 public:
  // keepSize: the picture's size and quality are the user's choice (the
  // export dialog stores them) and stay; otherwise they are put back.
  explicit ViewportPictureSettings(Settings& settings, bool keepSize = false)
      : settings_(settings),
        keepSize_(keepSize),
        printGrid_(settings.printGrid),
        printTerrain_(settings.printTerrain),
        gamma_(settings.gamma),
        size_(settings.renderToFileRes),
        quality_(settings.renderToFileQuality) {
    settings.printGrid = settings.showGrid;
    settings.printTerrain = true;
    settings.gamma = false;
  }
  ~ViewportPictureSettings() {
    settings_.printGrid = printGrid_;
    settings_.printTerrain = printTerrain_;
    settings_.gamma = gamma_;
    if (keepSize_) return;
    settings_.renderToFileRes = size_;
    settings_.renderToFileQuality = quality_;
  }
  ViewportPictureSettings(const ViewportPictureSettings&) = delete;
  ViewportPictureSettings& operator=(const ViewportPictureSettings&) = delete;

 private:
  Settings& settings_;
  bool keepSize_;
  bool printGrid_;
  bool printTerrain_;
  bool gamma_;
  QSize size_;
  int quality_;
};

// The width of a printed viewport picture; its height keeps the view's
// shape.
constexpr int kPrintPictureWidth = 2048;

}  // namespace

void AppWin::PrintViewport() {
  View* view = GetView();
  Settings* settings = GetSettings();
  if (!view || !settings || !view->GetViewport()) return;
  const QString path = MakeTempFileName(QStringLiteral(".tmp"));
  {
    ViewportPictureSettings scope(*settings);
    const ScreenRect client = view->GetViewport()->GetClientRect();
    const double ratio = static_cast<double>(client.Width()) / std::max(client.Height(), 1);
    const int height = static_cast<int>(std::lround(kPrintPictureWidth / std::max(ratio, 0.01)));
    settings->renderToFileRes = QSize(kPrintPictureWidth, std::max(height, 1));
    settings->renderToFileQuality = 2;
    if (view->TakeScreenshot(path) && QFileInfo::exists(path)) view->PrintPicture(path);
  }
  QFile::remove(path);
}

bool AppWin::ExportViewport(const QString& path) {
  View* view = GetView();
  Settings* settings = GetSettings();
  if (!view || !settings) return false;
  ViewportPictureSettings scope(*settings, path.isEmpty());
  return view->TakeScreenshot(path);
}

void AppWin::PrintScreenShot() {
  View* view = GetView();
  if (!view) return;
  QString path;
  if (PromptOpenPicture(path, this)) view->PrintPicture(path);
}
