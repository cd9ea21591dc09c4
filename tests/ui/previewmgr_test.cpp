#include "ui/previewmgr.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QString>
#include <algorithm>
#include <cstdlib>
#include <memory>
#include <optional>
#include <vector>

#include "app/frameloop.h"
#include "app/settings.h"
#include "app/view.h"
#include "platform/messagebox.h"
#include "sceneviewfixture.h"
#include "core/classes.h"
#include "core/controltable.h"
#include "core/creator.h"
#include "core/filemgr.h"
#include "core/proprecord.h"
#include "core/shapefile.h"
#include "geometry/matrix4.h"
#include "geometry/shape.h"
#include "objects/buildings/fence.h"
#include "objects/plan/cadsymbol.h"
#include "render/device.h"
#include "render/mesh.h"
#include "render/model.h"
#include "render/nulldevice.h"
#include "render/part.h"
#include "support/fakeapp.h"
#include "plan/fakeplanrenderer.h"
#include "util/paths.h"

namespace {

// Whether two colours agree within the rounding of the picture filters.
testing::AssertionResult Near(QRgb actual, QRgb expected) {
  const bool near = std::abs(qRed(actual) - qRed(expected)) <= 2 &&
                    std::abs(qGreen(actual) - qGreen(expected)) <= 2 &&
                    std::abs(qBlue(actual) - qBlue(expected)) <= 2;
  if (near) return testing::AssertionSuccess();
  return testing::AssertionFailure() << QString::number(actual & 0xFFFFFFu, 16).toStdString()
                                     << " is not near "
                                     << QString::number(expected & 0xFFFFFFu, 16).toStdString();
}

class PreviewMgrTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(QDir().mkpath(app_.CustomDataFolder()));
    previous_ = SetSuperFileMgr(&files_);
  }
  void TearDown() override {
    // Folders made read-only by a test are opened again so that the
    // temporary tree can go.
    for (const QString& folder : lockedFolders_)
      QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    SetSuperFileMgr(previous_);
  }

  QString Program(const QString& relative) const { return app_.programFolder + relative; }
  QString Custom(const QString& relative) const { return app_.CustomDataFolder() + relative; }

  // A picture file of one colour (the extension names the format).
  static void WritePicture(const QString& path, QRgb colour, QSize size = QSize(40, 20)) {
    ASSERT_TRUE(QDir().mkpath(QFileInfo(path).path()));
    QImage picture(size, QImage::Format_RGB32);
    picture.fill(colour);
    ASSERT_TRUE(picture.save(path));
  }

  void LockFolder(const QString& folder) {
    ASSERT_TRUE(QDir().mkpath(folder));
    ASSERT_TRUE(QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner |
                                                  QFile::ReadGroup | QFile::ExeGroup));
    lockedFolders_.push_back(folder);
  }

  static void SetFileTime(const QString& path, const QDateTime& time) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    ASSERT_TRUE(file.setFileTime(time, QFileDevice::FileModificationTime));
  }

  // A texture renderer that counts its calls and otherwise is the built-in
  // one.
  void CountTextureRenders(PreviewMgr& previews) {
    previews.SetRenderer(PreviewMgr::Kind::kTexture, [this](const QString& name, bool forced) {
      ++renders_;
      PreviewMgr plain;
      return plain.RenderTexturePreview(name, forced);
    });
  }

  static QRgb Centre(const QImage& picture) {
    return picture.pixel(picture.width() / 2, picture.height() / 2) & 0xFFFFFFu;
  }

  FakeApp app_;
  SuperFileMgr files_;
  SuperFileMgr* previous_ = nullptr;
  std::vector<QString> lockedFolders_;
  int renders_ = 0;
};

TEST_F(PreviewMgrTest, PreviewFilesLieBesideTheItemOrInTheCustomPreviewTree) {
  ASSERT_TRUE(QDir().mkpath(Program("data/plant")));
  ASSERT_TRUE(QDir().mkpath(Custom("Models")));
  struct Case {
    QString item;
    QString preview;
  };
  const std::vector<Case> cases = {
      {"data\\plant\\oak.qvm", "data\\plant\\preview\\preview_oak.bmp"},
      {Program("data/plant/Oak.qvm"), "data\\plant\\preview\\preview_Oak.bmp"},
      {"Custom Data\\Models\\chair.qvm", "Custom Data\\Preview\\Models\\preview_chair.bmp"},
      {Custom("Models/chair.qvm"), "Custom Data\\Preview\\Models\\preview_chair.bmp"},
      // Keyed texture names have no preview file.
      {"data\\plant\\bark.jpg*2*10*0*0*0", ""},
      {"*0*4278190335", ""},
      {"", ""},
  };
  for (const Case& c : cases)
    EXPECT_EQ(GetPreviewFileName(c.item), c.preview) << c.item.toStdString();
}

TEST_F(PreviewMgrTest, ReadOnlyFolderPreviewsGoToTheCustomDataFolder) {
  WritePicture(Program("data/locked/stone.png"), qRgb(200, 10, 10));
  WritePicture(Program("data/locked/kept.png"), qRgb(10, 200, 10));
  // A preview shipped beside an item stays in use, read-only or not.
  WritePicture(Program("data/locked/preview/preview_kept.bmp"), qRgb(1, 2, 3), QSize(112, 112));
  LockFolder(Program("data/locked/preview"));
  LockFolder(Program("data/locked"));

  EXPECT_EQ(GetPreviewFileName("data\\locked\\stone.png"),
            "Custom Data\\Preview\\ReadOnly\\data\\locked\\preview_stone.bmp");
  EXPECT_EQ(GetPreviewFileName("data\\locked\\kept.png"),
            "data\\locked\\preview\\preview_kept.bmp");

  {
    PreviewMgr previews;
    CountTextureRenders(previews);
    const PreviewBitmap stone = previews.GetTexturePreview("data\\locked\\stone.png");
    EXPECT_EQ(renders_, 1);
    EXPECT_TRUE(Near(Centre(stone.GetBitmap()), 0xC80A0Au));
    EXPECT_TRUE(QFile::exists(Custom("Preview/ReadOnly/data/locked/preview_stone.bmp")));
    EXPECT_FALSE(QFile::exists(Program("data/locked/preview/preview_stone.bmp")));
  }
  // A later session reads the kept preview instead of rendering again.
  PreviewMgr later;
  CountTextureRenders(later);
  renders_ = 0;
  const PreviewBitmap stone = later.GetTexturePreview("data\\locked\\stone.png");
  const PreviewBitmap kept = later.GetTexturePreview("data\\locked\\kept.png");
  EXPECT_EQ(renders_, 0);
  EXPECT_TRUE(Near(Centre(stone.GetBitmap()), 0xC80A0Au));
  EXPECT_TRUE(Near(Centre(kept.GetBitmap()), 0x010203u));
}

TEST_F(PreviewMgrTest, CacheHitsMissesAndPurge) {
  WritePicture(Program("data/tex/brick.png"), qRgb(90, 60, 30));
  PreviewMgr previews;
  CountTextureRenders(previews);

  // A miss renders the picture at preview size and writes its file.
  PreviewBitmap first = previews.GetTexturePreview("data\\tex\\brick.png");
  ASSERT_FALSE(first.IsNull());
  EXPECT_EQ(renders_, 1);
  EXPECT_EQ(first.GetBitmap().size(), QSize(kPreviewSide, kPreviewSide));
  EXPECT_TRUE(Near(Centre(first.GetBitmap()), 0x5A3C1Eu));
  EXPECT_EQ(first.GetName(), "data\\tex\\brick.png");
  const QImage written(Program("data/tex/preview/preview_brick.bmp"));
  EXPECT_EQ(written.size(), QSize(kPreviewSide, kPreviewSide));

  // Hits: the same entry, whatever the letter case or path form.
  PreviewBitmap second = previews.GetTexturePreview("DATA\\TEX\\BRICK.PNG");
  PreviewBitmap third = previews.GetTexturePreview(Program("data/tex/brick.png"));
  EXPECT_EQ(renders_, 1);
  EXPECT_EQ(second.Slot(), first.Slot());
  EXPECT_EQ(third.Slot(), first.Slot());
  EXPECT_EQ(previews.GetEntryUseCount(first.Slot()), 3);

  // Held entries survive the purge; the last handle gone, the entry goes.
  first.Reset();
  second = PreviewBitmap();
  previews.PurgeUnused(0, false);
  EXPECT_EQ(previews.FindEntry("data\\tex\\brick.png"), third.Slot());
  const int slot = third.Slot();
  third.Reset();
  previews.PurgeUnused(0, false);
  EXPECT_EQ(previews.FindEntry("data\\tex\\brick.png"), -1);
  EXPECT_EQ(previews.EntryCount(), 0);

  // The next request comes back from the file, in the freed slot.
  const PreviewBitmap again = previews.GetTexturePreview("data\\tex\\brick.png");
  EXPECT_EQ(renders_, 1);
  EXPECT_EQ(again.Slot(), slot);
  EXPECT_TRUE(Near(Centre(again.GetBitmap()), 0x5A3C1Eu));
}

TEST_F(PreviewMgrTest, HandlesCountCopiesAndMoves) {
  PreviewMgr previews;
  const int slot = previews.AddEntry("data\\x.png", QImage());
  {
    PreviewBitmap a(&previews, slot, 0);
    PreviewBitmap b = a;
    EXPECT_EQ(previews.GetEntryUseCount(slot), 2);
    PreviewBitmap c = std::move(b);
    EXPECT_TRUE(b.IsNull());
    EXPECT_EQ(previews.GetEntryUseCount(slot), 2);
    c = a;  // the same entry again: no change
    EXPECT_EQ(previews.GetEntryUseCount(slot), 2);
    a = PreviewBitmap();
    EXPECT_EQ(previews.GetEntryUseCount(slot), 1);
  }
  EXPECT_EQ(previews.GetEntryUseCount(slot), 0);

  // A handle that outlives its manager lets go of nothing.
  auto shortLived = std::make_unique<PreviewMgr>();
  PreviewBitmap orphan(shortLived.get(), shortLived->AddEntry("data\\y.png", QImage()), 0);
  shortLived.reset();
  EXPECT_TRUE(orphan.GetBitmap().isNull());
  EXPECT_TRUE(orphan.GetName().isEmpty());
  orphan.Reset();
}

TEST_F(PreviewMgrTest, StaleFilesAreRenderedAgainUnlessReadOnly) {
  WritePicture(Program("data/tex/moss.png"), qRgb(0, 120, 0));
  WritePicture(Program("data/tex/sand.png"), qRgb(220, 200, 150));
  const QString mossPreview = Program("data/tex/preview/preview_moss.bmp");
  const QString sandPreview = Program("data/tex/preview/preview_sand.bmp");
  WritePicture(mossPreview, qRgb(9, 9, 9), QSize(112, 112));
  WritePicture(sandPreview, qRgb(9, 9, 9), QSize(112, 112));
  const QDateTime old = QDateTime::currentDateTime().addDays(-2);
  SetFileTime(mossPreview, old);
  SetFileTime(sandPreview, old);
  ASSERT_TRUE(QFile::setPermissions(sandPreview, QFile::ReadOwner | QFile::ReadGroup));

  PreviewMgr previews;
  CountTextureRenders(previews);
  const PreviewBitmap moss = previews.GetTexturePreview("data\\tex\\moss.png");
  EXPECT_EQ(renders_, 1);
  EXPECT_TRUE(Near(Centre(moss.GetBitmap()), 0x007800u));
  EXPECT_TRUE(Near(Centre(QImage(mossPreview)), 0x007800u));

  const PreviewBitmap sand = previews.GetTexturePreview("data\\tex\\sand.png");
  EXPECT_EQ(renders_, 1);
  EXPECT_TRUE(Near(Centre(sand.GetBitmap()), 0x090909u));
}

TEST_F(PreviewMgrTest, FailedOrMissingPicturesGiveABlankEntryAndNoFatalError) {
  ASSERT_TRUE(QDir().mkpath(Program("data/tex")));
  QFile broken(Program("data/tex/broken.png"));
  ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
  broken.write("not a picture at all");
  broken.close();

  PreviewMgr previews;
  CountTextureRenders(previews);
  for (const QString name : {"data\\tex\\broken.png", "data\\tex\\missing.png"}) {
    const PreviewBitmap handle = previews.GetTexturePreview(name);
    ASSERT_FALSE(handle.IsNull()) << name.toStdString();
    EXPECT_TRUE(handle.GetBitmap().isNull());
    // The blank entry is kept: the item is not tried again while cached.
    const PreviewBitmap again = previews.GetTexturePreview(name);
    EXPECT_EQ(again.Slot(), handle.Slot());
  }
  EXPECT_EQ(renders_, 2);
  EXPECT_TRUE(app_.fatalErrors.isEmpty());
  EXPECT_FALSE(QFile::exists(Program("data/tex/preview/preview_broken.bmp")));
}

TEST_F(PreviewMgrTest, KeyedNamesAreRenderedPerEntryAndNeverWritten) {
  WritePicture(Program("data/tex/slate.png"), qRgb(100, 100, 100));
  PreviewMgr previews;
  CountTextureRenders(previews);
  const QString keyed = "data\\tex\\slate.png*2*50*0*0*0";
  PreviewBitmap handle = previews.GetTexturePreview(keyed);
  EXPECT_FALSE(handle.GetBitmap().isNull());
  handle.Reset();
  previews.PurgeUnused(0, false);
  handle = previews.GetTexturePreview(keyed);
  EXPECT_EQ(renders_, 2);
  EXPECT_FALSE(QDir(Program("data/tex/preview")).exists());

  // Colour keys are drawn in their colour.
  const PreviewBitmap red = previews.GetTexturePreview("*0*4294901760");
  EXPECT_TRUE(Near(Centre(red.GetBitmap()), 0xFF0000u));
}

TEST_F(PreviewMgrTest, RefreshReplacesTheHeldPictureOrOnlyTheFile) {
  const QString item = Program("data/tex/tile.png");
  WritePicture(item, qRgb(10, 20, 30));
  PreviewMgr previews;
  const PreviewBitmap held = previews.GetTexturePreview("data\\tex\\tile.png");
  EXPECT_TRUE(Near(Centre(held.GetBitmap()), 0x0A141Eu));

  WritePicture(item, qRgb(40, 50, 60));
  previews.RefreshPreview(item);
  EXPECT_TRUE(Near(Centre(held.GetBitmap()), 0x28323Cu));

  // Without an entry only the file is renewed.
  WritePicture(Program("data/tex/other.png"), qRgb(70, 80, 90));
  previews.RefreshPreview("data\\tex\\other.png");
  EXPECT_EQ(previews.FindEntry("data\\tex\\other.png"), -1);
  EXPECT_TRUE(Near(Centre(QImage(Program("data/tex/preview/preview_other.bmp"))), 0x46505Au));
}

TEST_F(PreviewMgrTest, StylesShowTheirFileOrTheDefaultPicture) {
  WritePicture(Program("data/default/default_style_preview.bmp"), qRgb(5, 5, 5), QSize(56, 56));
  WritePicture(Program("data/deck/preview/preview_cedar.bmp"), qRgb(150, 90, 40),
               QSize(224, 224));
  ASSERT_TRUE(QDir().mkpath(Program("data/deck")));
  for (const char* name : {"data/deck/cedar.sty", "data/deck/plain.sty"}) {
    QFile style(Program(name));
    ASSERT_TRUE(style.open(QIODevice::WriteOnly));
  }
  // The previews are older than their styles, yet styles are never
  // rendered.
  SetFileTime(Program("data/deck/preview/preview_cedar.bmp"),
              QDateTime::currentDateTime().addDays(-2));

  PreviewMgr previews;
  const PreviewBitmap cedar = previews.GetStylePreview("data\\deck\\cedar.sty");
  const PreviewBitmap plain = previews.GetStylePreview("data\\deck\\plain.sty");
  EXPECT_EQ(cedar.GetBitmap().size(), QSize(kPreviewSide, kPreviewSide));
  EXPECT_TRUE(Near(Centre(cedar.GetBitmap()), 0x965A28u));
  EXPECT_EQ(plain.GetBitmap().size(), QSize(kPreviewSide, kPreviewSide));
  EXPECT_TRUE(Near(Centre(plain.GetBitmap()), 0x050505u));
  EXPECT_EQ(plain.GetName(), "data\\deck\\plain.sty");
}

TEST_F(PreviewMgrTest, ShapePreviewCentresTheOutlineWithAMargin) {
  Shape shape;
  // A wide rectangle: it fills the width less the margins.
  shape.SetFromPoints(kIdentityMatrix,
                      {Point3(0, 0, 0), Point3(400, 0, 0), Point3(400, 0, 100), Point3(0, 0, 100)},
                      {}, true);
  ASSERT_TRUE(SaveShapeToFile(shape, Custom("Shape/bed.shp"), kClassRegion, false));

  PreviewMgr previews;
  const PreviewBitmap handle = previews.GetShapePreview("Custom Data\\Shape\\bed.shp");
  const QImage picture = handle.GetBitmap();
  ASSERT_EQ(picture.size(), QSize(kPreviewSide, kPreviewSide));
  EXPECT_TRUE(QFile::exists(Custom("Preview/Shape/preview_bed.bmp")));
  // Dark outline pixels only inside the margin band, none at the corners,
  // and the outline is centred vertically.
  int left = kPreviewSide, right = -1, top = kPreviewSide, bottom = -1;
  for (int y = 0; y < kPreviewSide; ++y) {
    for (int x = 0; x < kPreviewSide; ++x) {
      if (qGray(picture.pixel(x, y)) > 160) continue;
      left = std::min(left, x);
      right = std::max(right, x);
      top = std::min(top, y);
      bottom = std::max(bottom, y);
    }
  }
  ASSERT_GE(right, 0);
  EXPECT_NEAR(left, 20 * kPreviewSide / 256, 2);
  EXPECT_NEAR(right, kPreviewSide - 1 - 20 * kPreviewSide / 256, 2);
  EXPECT_NEAR((top + bottom) / 2.0, kPreviewSide / 2.0, 2);
  EXPECT_NEAR(bottom - top, (right - left) / 4.0, 3);
}

TEST_F(PreviewMgrTest, TheApplicationPurgeReachesThePreviewCache) {
  PreviewMgr previews;
  previews.AddEntry("data\\a.png", QImage());
  const int held = previews.AddEntry("data\\b.png", QImage());
  const PreviewBitmap handle(&previews, held, 0);
  uint32_t lastPurge = 0;
  PurgeResourceManagers({&previews}, nullptr, false, false, 5000, lastPurge);
  EXPECT_EQ(previews.FindEntry("data\\a.png"), -1);
  EXPECT_EQ(previews.FindEntry("data\\b.png"), held);
}

// The deck-style rebuild over designs saved as style files, on the null
// device (whose pictures are never made, so every render reports failure).
class StylePreviewTest : public SceneViewFixture<> {
 protected:
  StylePreviewTest() {
    previousFiles_ = SetSuperFileMgr(&files);
    previousBoxes_ = platform::SetMessageBoxHandler([this](const platform::MessageBoxRequest& r) {
      boxes.append(r.text);
      return answer;
    });
    previousFrame_ = SetSceneFrame(&frame);
    MakeScene(false);
    MakeView();
  }
  ~StylePreviewTest() override {
    SetSceneFrame(previousFrame_);
    platform::SetMessageBoxHandler(previousBoxes_);
    SetSuperFileMgr(previousFiles_);
  }

  QString Program(const QString& relative) const { return app.programFolder + relative; }

  // The current (empty) design saved under the name as a style.
  void SaveStyle(const QString& relative) {
    ASSERT_TRUE(QDir().mkpath(QFileInfo(Program(relative)).path()));
    ASSERT_TRUE(scene->Document().Save(Program(relative), false, false, true, false, false));
  }

  SuperFileMgr files;
  PreviewMgr previews;
  QStringList boxes;
  int answer = platform::kIdOk;
  PromptFrame frame;

 private:
  SuperFileMgr* previousFiles_ = nullptr;
  SceneFrame* previousFrame_ = nullptr;
  platform::MessageBoxHandler previousBoxes_;
};

TEST_F(StylePreviewTest, DesignStylesAreOpenedAndRenderedIntoTheirPreviewFiles) {
  SaveStyle("data/deck_fence/deck_style/cedar.sty");
  SaveStyle("data/deck_fence/deck_style/pine.sty");
  QFile broken(Program("data/deck_fence/deck_style/broken.sty"));
  ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
  broken.write("not a design");
  broken.close();

  const Point3 sun(-1, 0, 0), eye(100, 50, 100), target(0, 0, 0);
  previews.RebuildDesignPreviews("data\\deck_fence\\deck_style\\", &sun, &eye, &target);

  // Each design that opened was rendered from the given camera and its
  // failed render reported; the broken file was skipped silently.
  QStringList reported;
  for (const QString& line : app.logLines)
    if (line.startsWith("Error writing")) reported.append(line);
  EXPECT_EQ(reported,
            (QStringList{"Error writing data\\deck_fence\\deck_style\\preview\\preview_cedar.bmp",
                         "Error writing data\\deck_fence\\deck_style\\preview\\preview_pine.bmp"}));
  EXPECT_EQ(view->GetMode(), 2);
  EXPECT_EQ(view->GetSlot(2).eye, eye);
  EXPECT_EQ(settings.perspFov, 30.0f);
  EXPECT_TRUE(settings.renderTerrainDetail);
  // A new empty design is left behind.
  EXPECT_TRUE(scene->Document().GetDesignPath().isEmpty() || scene->Document().IsUntitled());
  EXPECT_FALSE(scene->IsModified());
  EXPECT_TRUE(boxes.isEmpty());
}

TEST_F(StylePreviewTest, FenceStylesAreBuiltAlongTheLineAndRenderedIntoTheirPreviewFiles) {
  registry.Register(GetCreatorFence());
  for (const char* name : {"picket", "privacy"}) {
    const QString path = Program(QStringLiteral("data/deck_fence/fence_style/%1.sty").arg(name));
    ASSERT_TRUE(QDir().mkpath(QFileInfo(path).path()));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("[Class]=Fence\nPostHeight=60\n");
  }
  const QString previousStyle = Fence::ClassPropList().GetString(Fence::kPropStyle, QString());

  const Point3 sun(0, 0, 1), eye(829, 44, 933), target(1163, 44, 1192);
  previews.RebuildFenceStylePreviews("data\\deck_fence\\fence_style\\", sun, eye, target);

  // A fence was built for each style and its render tried (the null device
  // makes no pictures, so each is reported); the view looks from the eye.
  QStringList reported;
  for (const QString& line : app.logLines)
    if (line.startsWith("Error writing")) reported.append(line);
  EXPECT_EQ(reported,
            (QStringList{"Error writing data\\deck_fence\\fence_style\\preview\\preview_picket.bmp",
                         "Error writing data\\deck_fence\\fence_style\\preview\\preview_privacy.bmp"}));
  EXPECT_EQ(view->GetSlot(2).eye, eye);
  EXPECT_EQ(settings.perspFov, 30.0f);
  // The fence defaults keep the last style; an empty design is left.
  EXPECT_TRUE(Fence::ClassPropList().GetString(Fence::kPropStyle, QString()).endsWith("privacy.sty",
                                                                          Qt::CaseInsensitive));
  EXPECT_FALSE(scene->IsModified());
  Fence::ClassPropList().SetValue(Fence::kPropStyle, previousStyle);
}

TEST_F(StylePreviewTest, CancellingTheSaveQuestionDoesNothing) {
  SaveStyle("data/deck_fence/deck_style/cedar.sty");
  scene->SetModified();
  frame.answer = kMessageIdCancel;
  previews.RebuildDesignPreviews("data\\deck_fence\\deck_style\\", nullptr, nullptr, nullptr);
  EXPECT_EQ(frame.prompts, std::vector<int>{6205});
  EXPECT_TRUE(scene->IsModified());
  EXPECT_EQ(settings.perspFov, 60.0f);
}

// ---- Model previews, rendered through a device that answers with a
// picture of one colour and notes what it was asked to draw.

// A square of ground under a previewed model, as rendered.
struct Ground {
  BoundingBox bounds;  // in the preview's space
  bool castsShadows = true;
  bool lightmapped = true;
  QString texture;
};

// The ground squares are the unnamed parts under the preview's root; the
// previewed model is everything else (the test models keep their meshes in
// named parts).
bool IsGroundPart(const Part* part) { return part->Name().isEmpty(); }

BoundingBox OwnBounds(Model& model) {
  Part* root = model.RootPart();
  Matrix4 rootWorld;
  model.GetPartWorldMatrix(root, rootWorld);
  BoundingBox box;
  for (const Part* child : root->Children()) {
    if (!IsGroundPart(child)) child->AccumulateBounds(box, true, &rootWorld);
  }
  return box;
}

std::vector<Ground> GroundsOf(Model& model) {
  std::vector<Ground> grounds;
  Part* root = model.RootPart();
  Matrix4 rootWorld;
  model.GetPartWorldMatrix(root, rootWorld);
  for (const Part* child : root->Children()) {
    if (!IsGroundPart(child)) continue;
    Ground ground;
    child->AccumulateBounds(ground.bounds, true, &rootWorld);
    ground.castsShadows = child->HasFlag(Part::kCastsShadows);
    ground.lightmapped = child->HasFlag(Part::kLightmapped);
    if (!child->Meshes().empty()) ground.texture = child->Meshes()[0]->Material().TextureName();
    grounds.push_back(ground);
  }
  return grounds;
}

class PreviewDevice : public NullDevice {
 public:
  QImage RenderOffscreen(const OffscreenRequest& request, DeviceTexturePtr* out) override {
    NullDevice::RenderOffscreen(request, out);
    requests.push_back(request);
    modelNames.push_back(request.model ? request.model->GetName() : QString());
    modelBounds.push_back(request.model ? OwnBounds(*request.model) : BoundingBox());
    grounds.push_back(request.model ? GroundsOf(*request.model) : std::vector<Ground>());
    if (const ::Settings* settings = GetSettings()) {
      timeOfDayDuring.push_back(settings->timeOfDay);
      ownLightDuring.push_back(settings->useEditLightColors);
    }
    if (!answer) return QImage();
    QImage picture(request.width, request.height, QImage::Format_RGB32);
    picture.fill(*answer);
    if (positions) {
      // Each pixel tells where it is: red = x / 2, green = y / 2.
      for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x) picture.setPixel(x, y, qRgb(x / 2, y / 2, 0));
    }
    return picture;
  }

  std::optional<QRgb> answer = 0xFF306090u;
  bool positions = false;
  std::vector<OffscreenRequest> requests;
  QStringList modelNames;
  std::vector<BoundingBox> modelBounds;
  std::vector<std::vector<Ground>> grounds;
  std::vector<int> timeOfDayDuring;
  std::vector<bool> ownLightDuring;
};

class ModelPreviewTest : public PreviewMgrTest {
 protected:
  ModelPreviewTest() { previousDevice_ = SetDevice(&device); }
  ~ModelPreviewTest() override { SetDevice(previousDevice_); }

  void SetUp() override {
    PreviewMgrTest::SetUp();
    // The pictures every data folder has: the default texture that a
    // material without one of its own falls back to, and the ground.
    WritePicture(Program("data/default/default.jpg"), qRgb(128, 128, 128), QSize(8, 8));
    WritePicture(Program("data/default/preview_background.bmp"), qRgb(90, 140, 60), QSize(8, 8));
  }

  // A model of one sloping quad: width x height x depth.
  static void Build(Model& model, float width, float height, float depth) {
    model.MakeEmpty();
    const Vertex vertices[4] = {{0, 0, 0, 0, 1, 0, 0, 0},
                                {width, 0, 0, 0, 1, 0, 1, 0},
                                {width, height, depth, 0, 1, 0, 1, 1},
                                {0, height, depth, 0, 1, 0, 0, 1}};
    const uint16_t indices[6] = {0, 1, 2, 0, 2, 3};
    auto* part = new Part(QStringLiteral("quad"), &model);
    part->AddMesh(new Mesh(vertices, indices, 0, 4, 6, RenderMaterial(), nullptr));
    model.RootPart()->AddChild(part);
  }

  Settings settings;
  PreviewDevice device;
  PreviewMgr previews;

 private:
  Device* previousDevice_ = nullptr;
};

TEST_F(ModelPreviewTest, ModelsAreScaledTurnedAndFramedForTheirPreview) {
  ASSERT_TRUE(QDir().mkpath(Program("data/models")));
  struct Case {
    const char* name;
    float height;
    bool flat;
  };
  // A low, wide model is seen from straight above, any other turned and
  // tilted.
  const std::vector<Case> cases = {{"mat", 5, true}, {"bench", 11, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    device.requests.clear();
    device.modelBounds.clear();
    device.modelNames.clear();
    device.timeOfDayDuring.clear();
    device.ownLightDuring.clear();
    settings.SetTimeOfDay(3);
    Model model(QString::fromLatin1(c.name));
    Build(model, 300, c.height, 300);
    const QString item = QStringLiteral("data\\models\\") + c.name + ".qvm";
    previews.RefreshModelPreview(item, &model);

    ASSERT_EQ(device.requests.size(), 1u);
    const OffscreenRequest& request = device.requests[0];
    EXPECT_EQ(request.width, 512);
    EXPECT_EQ(request.height, 512);
    EXPECT_EQ(request.clearColour, 0u);
    EXPECT_TRUE(device.modelNames[0].startsWith("$$$PreviewModel"));
    Matrix4 projection;
    MakePerspectiveMatrix(projection, 30.0f * 0.017453292f, 1.0f, View::kPerspNear,
                          View::kPerspFar);
    for (int i = 0; i < 16; ++i) EXPECT_FLOAT_EQ(request.projection.m[i], projection.m[i]) << i;
    // The largest side becomes 200; a flat model lies across the view.
    const Point3 size = device.modelBounds[0].max - device.modelBounds[0].min;
    if (c.flat) {
      EXPECT_NEAR(size.x, 200, 0.5);
      EXPECT_NEAR(size.y, 200, 0.5);
      EXPECT_NEAR(size.z, c.height * 200 / 300, 0.5);
    } else {
      EXPECT_GT(size.z, 100);
      EXPECT_GT(size.y, 100);
    }
    // Lit by the morning preset and the preview's own light, the user's
    // lighting back afterwards.
    EXPECT_EQ(device.timeOfDayDuring, std::vector<int>{1});
    EXPECT_EQ(device.ownLightDuring, std::vector<bool>{true});
    EXPECT_EQ(settings.timeOfDay, 3);
    EXPECT_FALSE(settings.useEditLightColors);
    // The source model is left as it was.
    const Point3 own = model.GetBounds(true).max - model.GetBounds(true).min;
    EXPECT_NEAR(own.x, 300, 0.01);

    const QImage written(Program("data/models/preview/preview_") + c.name + ".bmp");
    ASSERT_EQ(written.size(), QSize(kPreviewSide, kPreviewSide));
    EXPECT_EQ(Centre(written), 0x306090u);
  }
}

// The extents of a box, smallest first.
std::vector<float> Extents(const BoundingBox& box) {
  std::vector<float> sides = {box.max.x - box.min.x, box.max.y - box.min.y, box.max.z - box.min.z};
  std::sort(sides.begin(), sides.end());
  return sides;
}

TEST_F(ModelPreviewTest, TheModelStandsOnAGroundThatKeepsItsSize) {
  ASSERT_TRUE(QDir().mkpath(Program("data/models")));
  struct Case {
    const char* name;
    float width, height, depth;
    bool flat;
  };
  // Models of different sizes, none centred on the origin: the ground is
  // the same under each of one view.
  const std::vector<Case> cases = {{"rug", 300, 5, 300, true},
                                   {"mat", 900, 2, 600, true},
                                   {"bench", 300, 11, 300, false},
                                   {"stool", 40, 40, 40, false}};
  std::vector<Ground> flatGround, turnedGround;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    device.grounds.clear();
    device.modelBounds.clear();
    Model model(QString::fromLatin1(c.name));
    Build(model, c.width, c.height, c.depth);
    previews.RefreshModelPreview(QStringLiteral("data\\models\\") + c.name + ".qvm", &model);
    ASSERT_EQ(device.grounds.size(), 1u);
    const std::vector<Ground>& ground = device.grounds[0];
    ASSERT_EQ(ground.size(), 2u);
    // A near square 600 wide and a far one 2400 wide, neither casting
    // shadows, the far one without a lightmap, both showing the ground
    // picture.
    const float sides[2] = {600, 2400};
    for (int i = 0; i < 2; ++i) {
      SCOPED_TRACE(i);
      EXPECT_FALSE(ground[i].castsShadows);
      EXPECT_EQ(ground[i].lightmapped, i == 0);
      EXPECT_TRUE(ground[i].texture.endsWith("preview_background.bmp", Qt::CaseInsensitive))
          << ground[i].texture.toStdString();
      if (c.flat) {
        const std::vector<float> extents = Extents(ground[i].bounds);
        EXPECT_NEAR(extents[0], 0, 0.01);
        EXPECT_NEAR(extents[1], sides[i], 0.5);
        EXPECT_NEAR(extents[2], sides[i], 0.5);
      }
    }
    std::vector<Ground>& same = c.flat ? flatGround : turnedGround;
    if (same.empty()) same = ground;
    for (int i = 0; i < 2; ++i) {
      for (const auto& [seen, first] : {std::pair{ground[i].bounds.min, same[i].bounds.min},
                                        std::pair{ground[i].bounds.max, same[i].bounds.max}}) {
        EXPECT_NEAR(seen.x, first.x, 0.05);
        EXPECT_NEAR(seen.y, first.y, 0.05);
        EXPECT_NEAR(seen.z, first.z, 0.05);
      }
    }
    // Seen from above, the near square lies 1 below the model's base and
    // the far one 8 below it, across the view.
    if (c.flat) {
      const BoundingBox& own = device.modelBounds[0];
      for (const auto& [square, below] : {std::pair{ground[0], 1.0f}, std::pair{ground[1], 8.0f}}) {
        const float level = square.bounds.min.z;
        const float gap = std::min(std::abs(level - own.min.z), std::abs(level - own.max.z));
        EXPECT_NEAR(gap, below, 0.01);
        EXPECT_TRUE(level < own.min.z || level > own.max.z);
      }
    }
  }
}

TEST_F(ModelPreviewTest, AFailedRenderOrDisabledPreviewsLeaveThePreviewBlank) {
  ASSERT_TRUE(QDir().mkpath(Program("data/models")));
  Model model(QStringLiteral("chair"));
  Build(model, 40, 40, 40);
  device.answer.reset();
  previews.RefreshModelPreview("data\\models\\chair.qvm", &model);
  EXPECT_EQ(device.requests.size(), 1u);
  EXPECT_FALSE(QFile::exists(Program("data/models/preview/preview_chair.bmp")));
  EXPECT_TRUE(app_.fatalErrors.isEmpty()) << app_.fatalErrors.join(u'|').toStdString();

  device.answer = 0xFF102030u;
  settings.previewsEnabled = false;
  previews.RefreshModelPreview("data\\models\\chair.qvm", &model);
  EXPECT_EQ(device.requests.size(), 1u);
  EXPECT_FALSE(QFile::exists(Program("data/models/preview/preview_chair.bmp")));
}

// Symbols: placed alone in the plan and seen from above, or, where no
// symbol can be placed, shown by their picture.
class SymbolPreviewTest : public ModelPreviewTest {
 protected:
  SymbolPreviewTest() : table(registry) {
    ControlCreator* creators[] = {GetCreatorCadSymbol()};
    RegisterAllCreators(registry, creators);
  }
  ~SymbolPreviewTest() override { table.DestroyAll(); }

  CreatorRegistry registry;
  ControlTable table;
  FakePlanRenderer planRenderer;
};

TEST_F(SymbolPreviewTest, TheSymbolIsSeenFromAboveAndCroppedToASquare) {
  WritePicture(Program("data/symbol/arrow.png"), qRgb(255, 0, 0));
  planRenderer.pictureWidth = 64;
  planRenderer.pictureHeight = 32;
  ControlTable* previous = ControlTable::SetCurrent(&table);
  device.positions = true;
  const PreviewBitmap handle = previews.GetSymbolPreview("data\\symbol\\arrow.png");
  ControlTable::SetCurrent(previous);

  ASSERT_EQ(device.requests.size(), 1u);
  const OffscreenRequest& request = device.requests[0];
  EXPECT_EQ(request.width, 512);
  EXPECT_EQ(request.clearColour, 0xFFD5EAFFu);
  EXPECT_TRUE(static_cast<bool>(request.draw));
  // The picture comes in 120 wide: the view shows 240 from top to bottom.
  Matrix4 projection, view;
  MakeOrthoMatrix(projection, 120.0f, 1.0f, View::kOrthoNear, View::kOrthoFar);
  MakeLookAtMatrix(view, Point3(0, 120, 0), Point3(0, 0, 0), Point3(0, 0, 1));
  for (int i = 0; i < 16; ++i) {
    EXPECT_FLOAT_EQ(request.projection.m[i], projection.m[i]) << i;
    EXPECT_FLOAT_EQ(request.view.m[i], view.m[i]) << i;
  }
  // The symbol's square (256 pixels about the centre, no margin for a
  // picture) fills the preview.
  const QImage picture = handle.GetBitmap();
  ASSERT_EQ(picture.size(), QSize(kPreviewSide, kPreviewSide));
  EXPECT_NEAR(qRed(picture.pixel(0, 0)), 64, 2);
  EXPECT_NEAR(qGreen(picture.pixel(0, 0)), 64, 2);
  EXPECT_NEAR(qRed(picture.pixel(111, 111)), 191, 2);
  EXPECT_NEAR(qGreen(picture.pixel(111, 111)), 191, 2);
  EXPECT_TRUE(QFile::exists(Program("data/symbol/preview/preview_arrow.bmp")));
  // The symbol placed for the picture goes again.
  EXPECT_EQ(table.QueuedDeletionCount(), 1);
}

TEST_F(SymbolPreviewTest, WithoutAPlaceForTheSymbolItsPictureIsShown) {
  WritePicture(Program("data/symbol/door.png"), qRgb(255, 0, 0), QSize(40, 20));
  const PreviewBitmap handle = previews.GetSymbolPreview("data\\symbol\\door.png");
  EXPECT_TRUE(device.requests.empty());
  const QImage picture = handle.GetBitmap();
  ASSERT_EQ(picture.size(), QSize(kPreviewSide, kPreviewSide));
  EXPECT_TRUE(Near(Centre(picture), 0xFF0000u));
  EXPECT_TRUE(Near(picture.pixel(56, 10), 0xD5EAFFu));
}

}  // namespace
