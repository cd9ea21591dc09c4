// The two maintenance commands that render style previews in bulk: each
// style of a folder is built (a fence along a fixed line) or opened as a
// design (deck styles) in an empty design and the whole scene is rendered
// at 1024 x 1024 into the style's preview file. The pictures are written
// full size.

#include <QImage>
#include <QStringList>

#include "app/app.h"
#include "app/progressdlg.h"
#include "app/settings.h"
#include "app/view.h"
#include "core/controltable.h"
#include "core/filemgr.h"
#include "core/proprecord.h"
#include "core/scene.h"
#include "objects/buildings/fence.h"
#include "platform/messagebox.h"
#include "render/texturefile.h"
#include "ui/previewmgr.h"
#include "util/appservices.h"
#include "util/paths.h"

namespace {

constexpr int kSceneSide = 1024;
constexpr int kSceneQuality = 2;
constexpr float kPreviewFov = 30.0f;
constexpr int kPerspectiveSlot = 2;
// The light bake of the scene picture: a soft light, the sun at 0.4 in an
// ambient light of 0.6.
const Point3 kSceneBakeSun(0.4f, 0.4f, 0.4f);
const Point3 kSceneBakeAmbient(0.6f, 0.6f, 0.6f);
const QString kBuildingLightmaps = QStringLiteral("Building Lightmaps...");
const QString kCanceled = QStringLiteral("Canceled");

Point3 Normalised(Point3 v) {
  v.Normalize();
  return v;
}

// What one style of the folder needs before its render: false skips it
// without a message.
using StyleSetup = std::function<bool(Scene& scene, const QString& styleFile)>;

struct SceneView {
  Point3 sun;
  Point3 eye;
  Point3 target;
};

}  // namespace

bool PreviewMgr::RenderSceneToFile(const QString& path, const Point3& sunDirection,
                                   const Point3& eye, const Point3& target) {
  View* view = GetView();
  Settings* settings = GetSettings();
  if (view == nullptr || settings == nullptr || path.isEmpty()) return false;
  const bool terrainDetail = settings->renderTerrainDetail;
  const Point3 lightDirection = settings->editLightDirection;
  settings->SetRenderTerrainDetail(false);
  // The field of view stays at 30 degrees afterwards.
  settings->perspFov = kPreviewFov;
  // Where the bake cannot run the sun lights the scene as the editing light.
  settings->editLightDirection = Normalised(sunDirection);
  view->SetSlotCamera(kPerspectiveSlot, eye, target, true);
  view->SetActiveSlot(kPerspectiveSlot, true);
  // The design's baked light; the picture is rendered whatever the bake's
  // result.
  BakePreviewLight(nullptr, Normalised(sunDirection), kSceneBakeSun, kSceneBakeAmbient,
                   kBuildingLightmaps);

  bool written = false;
  const QImage picture =
      view->RenderHighRes(kSceneSide, kSceneSide, kSceneQuality, nullptr, false, false, 0);
  if (!picture.isNull()) {
    CreateFolderPath(NormalizeDataPath(path));
    written = SaveBitmapFile(path, picture.convertToFormat(QImage::Format_RGB888), nullptr);
  }
  settings->editLightDirection = lightDirection;
  settings->SetRenderTerrainDetail(terrainDetail);
  return written;
}

namespace {

// The loop both commands share: asks to save the design, then for every
// style file of the folder sets the style up in a new design and renders
// the scene into the style's preview file, under a progress dialog whose
// Cancel stops after the current file. Ends with a new empty design.
void RebuildStylePreviews(PreviewMgr& previews, const QString& folder, const StyleSetup& setup,
                          const std::function<SceneView()>& viewpoint) {
  Scene* scene = GetScene();
  SuperFileMgr* files = GetSuperFileMgr();
  if (scene == nullptr || files == nullptr) return;
  if (!scene->Document().QuerySaveChanges(6205)) return;

  QStringList styles;
  files->ListFilesOfType(kFileStyle, folder, styles);
  App* app = App::Get();
  ProgressDlg progress(app ? app->MainWindow() : nullptr);
  bool cancelled = false;
  progress.Show(QStringLiteral("Creating previews..."), &cancelled);
  progress.SetRange(static_cast<int>(styles.size()));

  for (int i = 0; i < styles.size(); ++i) {
    const QString& style = styles[i];
    if (!setup(*scene, style)) continue;
    progress.SetMessage(QStringLiteral("Creating preview for %1").arg(FileBaseName(style)));
    progress.SetPos(i + 1);
    progress.PumpMessages();
    if (cancelled || progress.IsCanceled()) {
      platform::ShowMessageBox(kCanceled, kCanceled);
      break;
    }
    const QString preview = GetPreviewFileName(style);
    if (preview.isEmpty()) continue;
    const SceneView at = viewpoint();
    if (!previews.RenderSceneToFile(preview, at.sun, at.eye, at.target)) {
      if (app)
        app->WriteErrorMessage(preview);
      else
        AppLog("Error writing %s", preview.toUtf8().constData());
    }
  }
  scene->Document().NewDocument();
  progress.hide();
}

}  // namespace

void PreviewMgr::RebuildFenceStylePreviews(const QString& folder, const Point3& sunDirection,
                                           const Point3& eye, const Point3& target) {
  // Each style is shown by a fence built along a fixed line in an empty
  // design; the fence defaults keep the last style afterwards.
  const auto build = [](Scene& scene, const QString& style) {
    scene.Document().NewDocument();
    ControlTable* table = ControlTable::Current();
    auto* fence = table ? dynamic_cast<Fence*>(table->CreateControlByName(u"Fence")) : nullptr;
    if (fence == nullptr) return false;
    PropRecordList& defaults = Fence::ClassPropList();
    defaults.SetValue(Fence::kPropStyle, style);
    fence->InitFromPoints({Point3(960, 0, 1080), Point3(2160, 0, 1080)}, defaults);
    scene.QueueReorder(*fence);
    scene.FlushPendingObjects();
    return true;
  };
  const auto viewpoint = [&]() { return SceneView{Normalised(sunDirection), eye, target}; };
  RebuildStylePreviews(*this, folder, build, viewpoint);
}

void PreviewMgr::RebuildDesignPreviews(const QString& folder, const Point3* sunDirection,
                                       const Point3* eye, const Point3* target) {
  const auto open = [](Scene& scene, const QString& style) { return scene.Document().Open(style); };
  const auto viewpoint = [&]() {
    SceneView at;
    const Settings* settings = GetSettings();
    at.sun = Normalised(sunDirection ? *sunDirection
                                     : (settings ? settings->GetSunDirection() : Point3(0, -1, 0)));
    const View* view = GetView();
    const CameraSlot current = view ? view->GetSlot(view->GetMode()) : CameraSlot();
    at.eye = eye ? *eye : current.eye;
    at.target = target ? *target : current.target;
    return at;
  };
  RebuildStylePreviews(*this, folder, open, viewpoint);
}
