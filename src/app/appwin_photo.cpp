// The main frame's commands where the photo edition differs: the full
// edition's features that it lacks keep their command ids with handlers
// that do nothing (and states that are never updated), the Night switch of
// the photo lighting, and the plan exported to a picture file.

#include <QAction>
#include <algorithm>
#include <cmath>

#include "app/app.h"
#include "app/appwin.h"
#include "app/backpicturedlg.h"
#include "app/photoenvironmentdlg.h"
#include "app/photoprintdlg.h"
#include "app/rendertofiledlg.h"
#include "app/settings.h"
#include "app/view.h"
#include "core/object.h"
#include "core/scene.h"
#include "geometry/box.h"
#include "ui/toolbar.h"
#include "util/edition.h"

namespace appwin_photo_detail {

// Auto dimensions, snaps, snap and terrain settings, grid, advanced object
// properties, rulers, orbit, round and bevel corners, offset, mirror, ruler
// origin, the deck wizard, the navigation wheel, field of view, the three
// view tabs, the accent wizard, page setup, and the plan printing of the
// full edition.
constexpr int kInertCommands[] = {1001, 1016, 1037, 1038, 1042, 1062, 1242, 1702,
                                  1710, 1711, 1714, 1715, 1804, 1914, 1944, 4082,
                                  5101, 5102, 5103, 9194, 57605, 1043, 1045};

constexpr int kIdNight = 1999;
constexpr int kIdExportToFile = 1049;
constexpr int kDayPreset = 0;
constexpr int kNightPreset = 1;

int gDesignerIcon = 0;

bool WalkthroughRunning() {
  const Scene* scene = GetScene();
  return scene != nullptr && scene->IsWalkthroughRunning();
}

}  // namespace appwin_photo_detail

bool AppWin::IsPhotoInertCommand(int commandId) {
  using appwin_photo_detail::kInertCommands;
  return std::find(std::begin(kInertCommands), std::end(kInertCommands), commandId) !=
         std::end(kInertCommands);
}

int AppWin::DesignerIcon() { return appwin_photo_detail::gDesignerIcon; }

void AppWin::SetDesignerIcon(int icon) { appwin_photo_detail::gDesignerIcon = icon; }

bool AppWin::PhotoCommandAvailability(int commandId, bool& available) const {
  if (!IsPhotoEdition()) return false;
  namespace d = appwin_photo_detail;
  if (IsPhotoInertCommand(commandId)) {
    // The handler exists and does nothing.
    available = true;
    return true;
  }
  switch (commandId) {
    case d::kIdNight:
      available = GetSettings() != nullptr;
      return true;
    case d::kIdExportToFile:
      available = GetScene() != nullptr && GetView() != nullptr;
      return true;
    case BackPictureDlg::kCommand:
    case PhotoEnvironmentSettings::kCommand:
      available = GetSettings() != nullptr && GetScene() != nullptr;
      return true;
    case PhotoPrint::kCommand:
      available = PhotoPrint::IsAvailable();
      return true;
    default:
      return false;
  }
}

bool AppWin::RunPhotoCommand(int commandId, bool& handled) {
  if (!IsPhotoEdition()) return false;
  namespace d = appwin_photo_detail;
  if (IsPhotoInertCommand(commandId)) {
    // The plan printing commands look for a view and no walkthrough first;
    // none of them has anything to do.
    handled = true;
    return true;
  }
  switch (commandId) {
    case d::kIdNight:
      OnNight();
      handled = true;
      return true;
    case d::kIdExportToFile:
      OnExportPlan();
      handled = true;
      return true;
    case BackPictureDlg::kCommand:
      OnBackPicture();
      handled = true;
      return true;
    case PhotoEnvironmentSettings::kCommand:
      OnPhotoEnvironment();
      handled = true;
      return true;
    case PhotoPrint::kCommand:
      PhotoPrint::Run(*this);
      handled = true;
      return true;
    default:
      return false;
  }
}

void AppWin::OnNight() {
  Settings* settings = GetSettings();
  if (settings == nullptr) return;
  namespace d = appwin_photo_detail;
  settings->SetPhotoTimeOfDay(settings->photoTimeOfDay == d::kDayPreset ? d::kNightPreset
                                                                         : d::kDayPreset);
  UpdateTitleAndMenus();
  if (View* view = GetView()) view->SetRedraw();
}

void AppWin::OnExportPlan() {
  View* view = GetView();
  const Scene* scene = GetScene();
  if (view == nullptr || scene == nullptr) return;
  // The dialog offers sizes of the lot's shape.
  float aspect = 1.0f;
  if (const Object* terrain = scene->GetTerrain()) {
    const Point3 size = terrain->GetBounds().Size();
    if (size.x > 0.0f && size.z > 0.0f && std::isfinite(size.x / size.z)) aspect = size.x / size.z;
  }
  RenderToFileDlg dialog(this, aspect, QString());
  if (dialog.exec() != QDialog::Accepted) return;
  const QString path = dialog.GetFileName();
  if (path.isEmpty()) return;
  view->ExportPlanToFile(path, View::kSlotPlan);
}

void AppWin::OnBackPicture() {
  if (GetSettings() == nullptr || GetScene() == nullptr) return;
  BackPictureDlg dialog(this);
  dialog.exec();
  UpdateTitleAndMenus();
  if (View* view = GetView()) view->SetRedraw();
}

void AppWin::OnPhotoEnvironment() {
  if (GetSettings() == nullptr || GetScene() == nullptr) return;
  PhotoEnvironmentSettings dialog(this);
  dialog.exec();
  // Cancel may have put the other time of day back: the Night marks follow
  // whichever way the dialog closed.
  UpdateTitleAndMenus();
}

void AppWin::UpdatePhotoStates() {
  const Settings* settings = GetSettings();
  const bool night =
      settings != nullptr && settings->photoTimeOfDay == appwin_photo_detail::kNightPreset;
  CheckItem(appwin_photo_detail::kIdNight, night);
  SetButtonState(appwin_photo_detail::kIdNight,
                 night ? ToolBar::kStateChecked : ToolBar::kStateNormal);
}
