#include "render/panorama.h"

#include <QDir>
#include <QFileInfo>

#include "geometry/matrix4.h"
#include "platform/stringtable.h"
#include "render/devicetexture.h"
#include "render/renderstates.h"
#include "render/texturefile.h"

PanoramaView::~PanoramaView() = default;
PanoramaProgress::~PanoramaProgress() = default;

namespace {

struct SectionTurn {
  float turn;  // about y
  float tilt;  // about x
};

// The fifth section looks up, 0.1 degree short of a right angle (the view's
// camera keeps a usable up vector); the sixth looks straight down.
constexpr SectionTurn kSections[6] = {
    {0.0f, 0.0f},         {1.5707963f, 0.0f}, {-3.14159265f, 0.0f},
    {-1.5707963f, 0.0f},  {0.0f, -1.569051f}, {0.0f, 1.5707963f},
};

}  // namespace

bool RenderPanoramaSections(const Point3& eye, QStringList& files, const QString& basePath,
                            int renderMode, int size, PanoramaView& view,
                            PanoramaProgress* progress) {
  if (progress) progress->SetRange(0, 6);

  const float oldFov = view.GetPerspFov();
  const int oldLwType = view.GetLwType();
  view.SetPerspFov(90.0f);
  view.SetLwType(3);

  const Point3 ahead{0.0f, 0.0f, 10.0f};
  view.SetSlotCamera(kPerspectiveCameraSlot, eye, eye + ahead);

  bool cancelled = false;
  for (int i = 0; i < 6; ++i) {
    Matrix4 m;
    m.SetIdentity();
    m.RotateX(kSections[i].tilt);
    m.RotateY(kSections[i].turn);
    m.AddTranslation(eye);
    view.SetCameraTarget(TransformCoord(ahead, m));

    if (progress) {
      progress->SetText(
          platform::LoadString(7159).replace(QLatin1String("%d"), QString::number(i + 1)));
      progress->SetPos(i);
      progress->PumpMessages();
      if (progress->IsCanceled()) {
        cancelled = true;
        break;
      }
    }

    const QString name = QStringLiteral("%1_%2.jpg").arg(basePath).arg(i);
    const QImage picture = view.RenderHighRes(size, size, renderMode);
    // A file that could not be written is not reported as made.
    // Sections go only into a folder that exists (the saving would make
    // missing folders).
    if (picture.isNull() || !QFileInfo(name).dir().exists()) continue;
    const DeviceTexturePtr surface = DeviceTexture::FromImage(picture, false, kPoolScratch);
    if (surface && SaveImageFile(name, *surface, 0, 0, 0)) files.append(name);
  }

  view.SetPerspFov(oldFov);
  view.SetLwType(oldLwType);
  view.PopViewHistory();
  return !cancelled;
}
