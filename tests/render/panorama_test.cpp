/*
 * Runs RenderPanoramaSections against a fake view and a fake progress dialog, so the camera work
 * can be checked without a real renderer. The function sets the camera, asks the view for one
 * picture per cube side and saves the pictures as numbered JPG files. The fakes log these calls,
 * and the tests read the logs and the files in a temporary folder afterwards. The view must be
 * given back as it was, after a cancel too.
 */
#include "render/panorama.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <cmath>
#include <vector>

#include "support/fakeapp.h"

namespace {

// A view that renders a plain picture, except for the sections it is told
// to fail, and records the cameras it was given.
class FakeView : public PanoramaView {
 public:
  void SetSlotCamera(int slot, const Point3& eye, const Point3& target) override {
    slot_ = slot;
    eye_ = eye;
    targets.push_back(target);
    // PopViewHistory counts this down again, so 0 after a run means that pushes and pops were
    // balanced.
    ++pushed;
  }
  void SetCameraTarget(const Point3& target) override { targets.push_back(target); }
  QImage RenderHighRes(int width, int height, int mode) override {
    ++renders;
    // Packs both sides into one number: 64 by 64 is logged as 640064.
    sizes.push_back(width * 10000 + height);
    modes.push_back(mode);
    fovDuringRender.push_back(fov);
    // The count has already gone up, so renders - 1 is the zero-based number of this call:
    // failRender 2 fails the third picture, and the default -1 fails none.
    if (renders - 1 == failRender) return QImage();
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::darkGreen);
    return image;
  }
  void PopViewHistory() override { --pushed; }
  float GetPerspFov() const override { return fov; }
  void SetPerspFov(float degrees) override { fov = degrees; }
  int GetLwType() const override { return lwType; }
  void SetLwType(int type) override { lwType = type; }

  int slot_ = -1;
  Point3 eye_;
  std::vector<Point3> targets;
  std::vector<int> sizes, modes;
  std::vector<float> fovDuringRender;
  int renders = 0;
  int failRender = -1;
  int pushed = 0;
  float fov = 45.0f;
  int lwType = 1;
};

class FakeProgress : public PanoramaProgress {
 public:
  void SetRange(int low, int high) override { range = {low, high}; }
  void SetText(const QString& text) override { texts.push_back(text); }
  void SetPos(int pos) override { positions.push_back(pos); }
  void PumpMessages() override {}
  bool IsCanceled() const override {
    // The cancel depends on the last position reported, so a test can stop at a chosen section;
    // before the first SetPos nothing is cancelled.
    return cancelAtPos >= 0 && !positions.empty() && positions.back() >= cancelAtPos;
  }
  std::pair<int, int> range{-1, -1};
  std::vector<QString> texts;
  std::vector<int> positions;
  int cancelAtPos = -1;
};

class PanoramaTest : public ::testing::Test {
 protected:
  FakeApp app;
  QTemporaryDir dir;
  QString Base() const { return dir.filePath(QStringLiteral("pano")); }
};

TEST_F(PanoramaTest, WithoutDialogAllSixSectionsAreWrittenAndTheViewIsRestored) {
  FakeView view;
  QStringList files;
  const Point3 eye{100.0f, 60.0f, -20.0f};
  EXPECT_TRUE(RenderPanoramaSections(eye, files, Base(), 1, 64, view, nullptr));

  ASSERT_EQ(files.size(), 6);
  for (int i = 0; i < 6; ++i) {
    EXPECT_EQ(files[i], Base() + QStringLiteral("_%1.jpg").arg(i));
    EXPECT_TRUE(QFileInfo::exists(files[i]));
    EXPECT_EQ(QImage(files[i]).size(), QSize(64, 64));
  }
  EXPECT_EQ(view.slot_, kPerspectiveCameraSlot);
  EXPECT_EQ(view.pushed, 0);
  EXPECT_FLOAT_EQ(view.fov, 45.0f);
  EXPECT_EQ(view.lwType, 1);
  // Six square pictures of 90 degrees each close up into a full cube without gaps or overlap.
  for (float fov : view.fovDuringRender) EXPECT_FLOAT_EQ(fov, 90.0f);
  for (int mode : view.modes) EXPECT_EQ(mode, 1);
}

TEST_F(PanoramaTest, SectionsLookAlongTheSixCubeDirections) {
  FakeView view;
  QStringList files;
  const Point3 eye{10.0f, 5.0f, 3.0f};
  RenderPanoramaSections(eye, files, Base(), 2, 16, view, nullptr);

  // First the slot camera, then one target per section, 10 units from the eye.
  ASSERT_EQ(view.targets.size(), 7u);
  // The file numbers follow this order: +z, +x, -z, -x, then up and down.
  const Point3 expected[6] = {{0, 0, 10}, {10, 0, 0}, {0, 0, -10},
                              {-10, 0, 0}, {0, 10, 0}, {0, -10, 0}};
  for (int i = 0; i < 6; ++i) {
    const Point3 d = view.targets[i + 1] - eye;
    EXPECT_NEAR(d.x, expected[i].x, 0.02f) << i;
    EXPECT_NEAR(d.y, expected[i].y, 0.02f) << i;
    EXPECT_NEAR(d.z, expected[i].z, 0.02f) << i;
  }
  // The downward section is not exactly vertical.
  EXPECT_GT(std::fabs(view.targets[5].z - eye.z), 0.0f);
}

TEST_F(PanoramaTest, CancelDuringTheFourthSectionKeepsTheFirstThree) {
  FakeView view;
  FakeProgress progress;
  progress.cancelAtPos = 3;
  QStringList files;
  // The fourth text is set before the cancel is noticed, but the fourth picture is not rendered:
  // four texts, three renders. A cancel returns false, unlike a failed section.
  EXPECT_FALSE(RenderPanoramaSections({}, files, Base(), 1, 16, view, &progress));

  EXPECT_EQ(files.size(), 3);
  EXPECT_EQ(view.renders, 3);
  EXPECT_EQ(progress.range, std::make_pair(0, 6));
  ASSERT_EQ(progress.texts.size(), 4u);
  EXPECT_EQ(progress.texts[3], QStringLiteral("Rendering panorama section: 4 of 6"));
  EXPECT_EQ(view.pushed, 0);
  EXPECT_FLOAT_EQ(view.fov, 45.0f);
}

TEST_F(PanoramaTest, SectionsThatCannotBeRenderedOrSavedAreSkipped) {
  FakeView view;
  // The third section fails, and its number is left out rather than reused, so the list has no
  // _2.jpg.
  view.failRender = 2;
  QStringList files;
  EXPECT_TRUE(RenderPanoramaSections({}, files, Base(), 1, 16, view, nullptr));
  EXPECT_EQ(files.size(), 5);
  EXPECT_FALSE(files.contains(Base() + QStringLiteral("_2.jpg")));

  // A folder that does not exist: nothing can be written, nothing is listed.
  FakeView second;
  QStringList none;
  EXPECT_TRUE(RenderPanoramaSections({}, none, dir.filePath(QStringLiteral("missing/pano")), 1,
                                     16, second, nullptr));
  EXPECT_TRUE(none.isEmpty());
  EXPECT_EQ(second.renders, 6);
}

}  // namespace
