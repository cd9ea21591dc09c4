// Hortane Photo's day and night, run whole: Night darkens the photograph
// evenly and leaves what lies around it as it was; an accessory and a
// landscape light added with their Add menu items show in the picture that
// File > Export to File writes, the accessory by day, the light's glow at
// night brightening the photograph around its lamp.

#include <gtest/gtest.h>

#include <QFileInfo>
#include <QImage>
#include <QTimer>
#include <algorithm>
#include <cmath>
#include <string>

#include "programfixture.h"
#include "app/filedialogs.h"
#include "app/rendertofiledlg.h"
#include "app/settings.h"
#include "core/classes.h"
#include "core/scenebackpicture.h"
#include "objects/photo/photoaccessory.h"
#include "ui/combobox.h"

namespace {

constexpr int kPhotoNight = 1999;
constexpr int kPhotoExportToFile = 1049;
constexpr int kPhotoAddAccessory = 1550;
constexpr int kPhotoAddLight = 1552;
// The photograph is 200 units deep.
constexpr float kPhotoDepth = 200.0f;

// The mean red, green and blue of a rectangle of the picture.
struct Mean {
  double r = 0.0;
  double g = 0.0;
  double b = 0.0;
  double Sum() const { return r + g + b; }
};

Mean MeanOf(const QImage& picture, const QRect& area) {
  Mean mean;
  const QRect inside = area & picture.rect();
  if (inside.isEmpty()) return mean;
  for (int y = inside.top(); y <= inside.bottom(); ++y) {
    for (int x = inside.left(); x <= inside.right(); ++x) {
      const QRgb pixel = picture.pixel(x, y);
      mean.r += qRed(pixel);
      mean.g += qGreen(pixel);
      mean.b += qBlue(pixel);
    }
  }
  const double count = static_cast<double>(inside.width()) * inside.height();
  mean.r /= count;
  mean.g /= count;
  mean.b /= count;
  return mean;
}

// How many pixels of the rectangle differ between the two pictures by more
// than a little in any channel.
int ChangedPixels(const QImage& a, const QImage& b, const QRect& area) {
  int changed = 0;
  const QRect inside = area & a.rect() & b.rect();
  for (int y = inside.top(); y <= inside.bottom(); ++y) {
    for (int x = inside.left(); x <= inside.right(); ++x) {
      const QRgb p = a.pixel(x, y);
      const QRgb q = b.pixel(x, y);
      if (std::abs(qRed(p) - qRed(q)) > 24 || std::abs(qGreen(p) - qGreen(q)) > 24 ||
          std::abs(qBlue(p) - qBlue(q)) > 24) {
        ++changed;
      }
    }
  }
  return changed;
}

// File > Export to File, answered as the user answers it: the file, then
// the smallest resolution and the quickest quality. The picture written,
// or a null picture.
QImage ExportPicture(AppWin& frame, const QString& path) {
  QFile::remove(path);
  struct RunnerScope {
    FileDialogRunner previous;
    ~RunnerScope() { SetFileDialogRunner(previous); }
  } scope{SetFileDialogRunner([&path](const FileDialogRequest&) {
    return FileDialogAnswer{true, path, 1};
  })};
  auto* poll = new QTimer;
  poll->setInterval(50);
  QObject::connect(poll, &QTimer::timeout, [poll] {
    auto* dialog = dynamic_cast<RenderToFileDlg*>(QApplication::activeModalWidget());
    if (dialog == nullptr) return;
    poll->stop();
    poll->deleteLater();
    dialog->GetResolutionBox()->setCurrentIndex(0);
    dialog->OnResolutionChosen(0);
    dialog->GetQualityBox()->setCurrentIndex(0);
    dialog->accept();
  });
  poll->start();
  if (!Trigger(frame, kPhotoExportToFile, kSlowFrameMs)) return QImage();
  Frames(2);
  QImage picture(path);
  return picture.convertToFormat(QImage::Format_RGB32);
}

// The pixel of the exported picture (which shows the whole photograph)
// where a point of the photo plane lies.
QPoint PixelOf(const QImage& picture, const Point3& position, float photoWidth) {
  return QPoint(static_cast<int>(std::lround(position.x / photoWidth * picture.width())),
                static_cast<int>(std::lround((1.0f - position.z / kPhotoDepth) * picture.height())));
}

QRect Around(const QPoint& centre, int half) {
  return QRect(centre.x() - half, centre.y() - half, 2 * half + 1, 2 * half + 1);
}

void SetNight(AppWin& frame, bool night) {
  Settings* settings = GetSettings();
  if ((settings->photoTimeOfDay == 1) != night) {
    ASSERT_TRUE(Trigger(frame, kPhotoNight));
  }
  ASSERT_EQ(settings->photoTimeOfDay, night ? 1 : 0);
  ASSERT_TRUE(Frames(2));
}

// The view's own picture, drawn as it shows on the screen (wider than the
// photograph, with the grey around it).
QImage ViewPicture() {
  return GetView()->RenderHighRes(240, 120, 0, nullptr, false, false, 0)
      .convertToFormat(QImage::Format_RGB32);
}

void DriveNight(const QString& folder, bool& done) {
  AppWin& frame = *AppWin::Get();
  frame.activateWindow();
  ASSERT_TRUE(Frames(3)) << "the program draws no frames";
  Settings* settings = GetSettings();
  ASSERT_NE(settings, nullptr);
  ASSERT_NE(GetScene()->Document().GetBackPicture(), nullptr);
  const float photoWidth = GetScene()->Document().GetBackPicture()->GetSize().x;
  ASSERT_GT(photoWidth, 0.0f);

  // ---- The view: Night darkens the photograph and nothing around it.
  SetNight(frame, false);
  const QImage dayView = ViewPicture();
  SetNight(frame, true);
  const QImage nightView = ViewPicture();
  ASSERT_FALSE(dayView.isNull());
  ASSERT_EQ(dayView.size(), nightView.size());
  // The photograph fills the view's height in its middle; the sides are
  // what the frame was cleared to.
  const int h = dayView.height();
  const int w = dayView.width();
  const QRect middle(w / 2 - h / 4, h / 4, h / 2, h / 2);
  const QRect leftSide(0, 0, w / 20, h);
  const QRect rightSide(w - w / 20, 0, w / 20, h);
  const double ratio = MeanOf(nightView, middle).Sum() / MeanOf(dayView, middle).Sum();
  EXPECT_GT(ratio, 0.65) << "Night blacks the photograph out";
  EXPECT_LT(ratio, 0.9) << "Night leaves the photograph as bright as the day";
  for (const QRect& side : {leftSide, rightSide}) {
    EXPECT_EQ(ChangedPixels(dayView, nightView, side), 0) << "Night draws beside the photograph";
    EXPECT_GT(MeanOf(nightView, side).Sum(), 3 * 100.0) << "a dark rectangle beside the photograph";
  }

  // ---- The exported picture without objects, by day and at night.
  const QString path = folder + QStringLiteral("/yard.bmp");
  SetNight(frame, false);
  const QImage dayEmpty = ExportPicture(frame, path);
  ASSERT_FALSE(dayEmpty.isNull()) << "Export to File wrote no picture";
  SetNight(frame, true);
  const QImage nightEmpty = ExportPicture(frame, path);
  ASSERT_EQ(nightEmpty.size(), dayEmpty.size());
  const QRect whole = dayEmpty.rect().adjusted(4, 4, -4, -4);
  const double exportRatio = MeanOf(nightEmpty, whole).Sum() / MeanOf(dayEmpty, whole).Sum();
  EXPECT_GT(exportRatio, 0.65);
  EXPECT_LT(exportRatio, 0.9) << "the exported picture is not darkened at night";

  // ---- An accessory on the left, a light on the right, added by day.
  SetNight(frame, false);
  const QSize size = GetView()->ClientSize();
  ASSERT_TRUE(Trigger(frame, kPhotoAddAccessory));
  ClickInView(QPoint(size.width() * 35 / 100, size.height() * 65 / 100), Qt::LeftButton);
  ASSERT_TRUE(Trigger(frame, kPhotoAddLight));
  ClickInView(QPoint(size.width() * 65 / 100, size.height() * 65 / 100), Qt::LeftButton);
  // The move tool again, so that no preview follows the cursor.
  ASSERT_TRUE(Trigger(frame, 1701));
  ASSERT_TRUE(Frames(3));
  std::vector<PhotoAccessory*> accessories;
  PhotoLight* light = nullptr;
  for (PhotoAccessory* object : SceneObjectsOf<PhotoAccessory>()) {
    if (!object->TakesPartInLayers()) continue;
    if (object->GetClassId() == kClassPhotoLight) {
      light = static_cast<PhotoLight*>(object);
    } else {
      accessories.push_back(object);
    }
  }
  ASSERT_EQ(accessories.size(), 1u) << "the click added no accessory";
  ASSERT_NE(light, nullptr) << "the click added no light";
  PhotoAccessory& accessory = *accessories[0];
  ASSERT_NE(accessory.GetModel(), nullptr);
  ASSERT_NE(light->GetModel(), nullptr);
  ASSERT_EQ(light->GetGlowVertices().size(), 4u);

  // By day the accessory stands in the picture where it was put; far from
  // it and from the light the photograph is as it was.
  const QImage dayObjects = ExportPicture(frame, path);
  ASSERT_EQ(dayObjects.size(), dayEmpty.size());
  const QPoint accessoryAt = PixelOf(dayObjects, accessory.GetPosition(), photoWidth);
  EXPECT_GT(ChangedPixels(dayEmpty, dayObjects, Around(accessoryAt, 12)), 40)
      << "the accessory is not in the exported picture";
  const QRect farCorner(0, 0, dayObjects.width() / 5, dayObjects.height() / 5);
  EXPECT_EQ(ChangedPixels(dayEmpty, dayObjects, farCorner), 0);

  // At night the light's glow brightens the photograph around its lamp.
  SetNight(frame, true);
  const QImage nightObjects = ExportPicture(frame, path);
  ASSERT_EQ(nightObjects.size(), nightEmpty.size());
  const Point3 lamp = [&] {
    Point3 sum;
    for (const PhotoVertex& v : light->GetGlowVertices()) sum = sum + v.position;
    return Point3(sum.x / 4.0f, sum.y / 4.0f, sum.z / 4.0f);
  }();
  const QPoint lampAt = PixelOf(nightObjects, lamp, photoWidth);
  const QPoint glowSide(lampAt.x() + 8, lampAt.y() - 8);
  EXPECT_GT(MeanOf(nightObjects, Around(glowSide, 3)).Sum(),
            MeanOf(nightEmpty, Around(glowSide, 3)).Sum() + 30)
      << "no glow around the light's lamp at night";
  EXPECT_GT(ChangedPixels(nightEmpty, nightObjects, Around(accessoryAt, 12)), 40)
      << "the accessory is not in the exported picture at night";
  EXPECT_EQ(ChangedPixels(nightEmpty, nightObjects, farCorner), 0);
  done = true;
}

TEST(PhotoNightInTheProgram, NightDarkensThePhotographAndTheExportShowsAccessoriesAndLights) {
  TestHome home;
  ASSERT_TRUE(home.isValid());
  const QString folder = home.path();
  char name[] = "hortane-photo";
  char* argv[] = {name, nullptr};
  bool done = false;
  const int code = RunProgram(Edition::Photo, 1, argv, [&](QMainWindow* window) {
    QTimer::singleShot(200, window, [&, window] {
      DriveNight(folder, done);
      if (Scene* scene = GetScene()) scene->ClearModified();
      window->close();
    });
  });
  EXPECT_EQ(code, 0);
  EXPECT_TRUE(done);
}

}  // namespace
