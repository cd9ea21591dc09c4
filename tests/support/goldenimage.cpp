/*
 * Turns a drawn model into a pass or fail against a stored PNG. A test passes the picture from
 * RenderGoldenImage to MatchesGoldenImage, which either stores it as the new golden one or has
 * CompareGoldenImages count the differing pixels and judges their share. A frame that could not be
 * begun travels through as a null picture and ends as a failure there.
 */
#include "support/goldenimage.h"

#include <QDir>
#include <QFileInfo>
#include <algorithm>
#include <cstdlib>

#include "geometry/drawsink.h"
#include "geometry/matrix4.h"
#include "render/gldevice.h"
#include "render/model.h"
#include "render/rendercamera.h"
#include "render/rendercontext.h"

QImage RenderGoldenImage(HwDevice& device, Model& model, const GoldenView& view) {
  device.SetBackBufferSize(view.width, view.height);
  device.Settings().cameraMode = kViewModePerspective;
  device.SetClearColourFlag(true);
  const ScreenRect viewport(0, 0, view.width, view.height);
  device.SetViewport(viewport);
  device.SetDefaultStates();
  if (!device.BeginFrame(view.background)) return {};
  Camera camera;
  camera.LookAt(view.eye, view.target, Point3(0.0f, 1.0f, 0.0f));
  Matrix4 projection;
  // Divided as floats: 160 by 120 gives 1.33, where integers would give 1 and stretch the picture.
  const float aspect = static_cast<float>(view.width) / static_cast<float>(view.height);
  MakePerspectiveMatrix(projection, view.fovY, aspect, view.zNear, view.zFar);
  {
    RenderContext context(camera, projection, viewport, aspect, RenderContext::kPassView, nullptr);
    Point3 direction = view.lightDirection;
    direction.Normalize();
    device.SetLightDir(direction);
    device.SetLightAmbient(view.ambient.x, view.ambient.y, view.ambient.z);
    device.SetLightDiffuse(view.diffuse.x, view.diffuse.y, view.diffuse.z);
    model.Draw(context);
    // Deferred drawing has to come out while the frame is still open, so this precedes EndFrame;
    // the context itself ends with the block, before the read-back.
    context.FlushDeferred();
    device.EndFrame(&context);
  }
  return device.ReadBackBuffer();
}

GoldenDifference CompareGoldenImages(const QImage& actual, const QImage& expected,
                                     int channelTolerance) {
  GoldenDifference result;
  // Null pictures also leave sameSize false and total 0, so callers check sameSize before they
  // divide by total.
  if (actual.isNull() || expected.isNull() || actual.size() != expected.size()) return result;
  result.sameSize = true;
  // One common format lets the scan lines be read as QRgb, whatever format the PNG was loaded in.
  const QImage a = actual.convertToFormat(QImage::Format_ARGB32);
  const QImage e = expected.convertToFormat(QImage::Format_ARGB32);
  result.picture = QImage(a.size(), QImage::Format_ARGB32);
  result.total = a.width() * a.height();
  for (int y = 0; y < a.height(); ++y) {
    const auto* rowA = reinterpret_cast<const QRgb*>(a.constScanLine(y));
    const auto* rowE = reinterpret_cast<const QRgb*>(e.constScanLine(y));
    auto* out = reinterpret_cast<QRgb*>(result.picture.scanLine(y));
    for (int x = 0; x < a.width(); ++x) {
      const QRgb pa = rowA[x];
      const QRgb pe = rowE[x];
      // The worst channel decides, alpha included: differences of 10, 30, 5 and 0 give 30, which
      // counts as differing at a tolerance of 24. The largest value also takes in pixels within
      // the tolerance.
      const int worst =
          std::max({std::abs(qRed(pa) - qRed(pe)), std::abs(qGreen(pa) - qGreen(pe)),
                    std::abs(qBlue(pa) - qBlue(pe)), std::abs(qAlpha(pa) - qAlpha(pe))});
      result.largest = std::max(result.largest, worst);
      if (worst > channelTolerance) {
        ++result.differing;
        out[x] = qRgb(255, 0, 0);
      } else {
        // The expected picture faded towards white, so the red stands out.
        const int grey = (qRed(pe) + qGreen(pe) + qBlue(pe)) / 3;
        // Maps grey 0..255 to 170..255 (170 + 255 / 3 = 255), so it cannot overflow a channel.
        const int faded = 170 + grey / 3;
        out[x] = qRgb(faded, faded, faded);
      }
    }
  }
  return result;
}

QString GoldenFolder() {
  const QByteArray data = qgetenv("HORTANE_TEST_DATA");
  QString root;
  if (!data.isEmpty()) {
    root = QString::fromLocal8Bit(data);
  } else {
    root = QFileInfo(QStringLiteral(__FILE__)).absolutePath() + QStringLiteral("/../data");
  }
  // cleanPath drops a trailing slash, so the one callers rely on when appending a name is added
  // last.
  return QDir::cleanPath(root + QStringLiteral("/golden")) + u'/';
}

namespace {

bool UpdateRequested() { return qgetenv("HORTANE_UPDATE_GOLDEN") == "1"; }

// A folder for the pictures of failed checks, made on first use.
QString FailureFolder() {
  const QString folder = QDir::tempPath() + QStringLiteral("/hortane-golden/");
  QDir().mkpath(folder);
  return folder;
}

}  // namespace

::testing::AssertionResult MatchesGoldenImage(const QImage& image, const QString& name,
                                              const GoldenTolerance& tolerance) {
  const QString path = GoldenFolder() + name + QStringLiteral(".png");
  // Checked ahead of the update branch, so that a failed draw never replaces a golden picture.
  if (image.isNull()) {
    return ::testing::AssertionFailure() << "nothing was drawn for " << path.toStdString();
  }
  if (UpdateRequested()) {
    QDir().mkpath(GoldenFolder());
    if (!image.save(path, "PNG")) {
      return ::testing::AssertionFailure() << "cannot write " << path.toStdString();
    }
    return ::testing::AssertionSuccess() << "wrote " << path.toStdString();
  }
  // Null for a missing file and for one that cannot be decoded; both end in the hint below.
  const QImage expected(path);
  const QString actualPath = FailureFolder() + name + QStringLiteral("-actual.png");
  if (expected.isNull()) {
    image.save(actualPath, "PNG");
    return ::testing::AssertionFailure()
           << "no golden picture " << path.toStdString() << " (the drawn one is "
           << actualPath.toStdString() << "; run with HORTANE_UPDATE_GOLDEN=1 to write it)";
  }
  const GoldenDifference difference = CompareGoldenImages(image, expected, tolerance.channel);
  // Neither picture is null by now, so only a difference in size leads here.
  if (!difference.sameSize) {
    image.save(actualPath, "PNG");
    return ::testing::AssertionFailure()
           << "the picture is " << image.width() << " x " << image.height() << ", the golden "
           << path.toStdString() << " is " << expected.width() << " x " << expected.height()
           << " (drawn: " << actualPath.toStdString() << ")";
  }
  // At the default view and tolerance, 160 x 120 = 19200 pixels, 192 differing pixels still pass
  // and 193 fail. The total is at least 1, as neither picture is null.
  const double share =
      static_cast<double>(difference.differing) / static_cast<double>(difference.total);
  if (share <= tolerance.share) return ::testing::AssertionSuccess();
  const QString diffPath = FailureFolder() + name + QStringLiteral("-diff.png");
  difference.picture.save(diffPath, "PNG");
  image.save(actualPath, "PNG");
  return ::testing::AssertionFailure()
         << difference.differing << " of " << difference.total << " pixels differ from "
         << path.toStdString() << " by more than " << tolerance.channel << " (largest difference "
         << difference.largest << "); difference picture " << diffPath.toStdString()
         << ", drawn picture " << actualPath.toStdString();
}
