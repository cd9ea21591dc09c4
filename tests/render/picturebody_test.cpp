// Pictures on the real texture manager: a new picture is sized from its
// file's pixels and from the height its library information gives, and its
// model shows the picture on one quad (two without facing).


#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <memory>
#include <vector>

#include "core/filemgr.h"
#include "core/proprecord.h"
#include "core/resourceinfo.h"
#include "objects/general/picture.h"
#include "render/bodies/bodymakers.h"
#include "render/mesh.h"
#include "render/model.h"
#include "render/part.h"
#include "render/texture.h"
#include "support/fakeapp.h"
#include "support/stubobjectscene.h"

namespace {

// Runs Picture objects against real files: SetUp writes three PNGs and a picture.inf into the fake
// program folder, and the tests read them back through the installed file manager. Place turns a
// path into an initialised Picture, whose size and model the tests then inspect. The file manager,
// object scene, texture information and body maker are registered globally, so they must be in
// place before a Picture is initialised, and TearDown withdraws them while the fixture's members
// still exist.
class PictureBodyTest : public testing::Test {
 protected:
  void SetUp() override {
    files_ = std::make_unique<SuperFileMgr>();
    previousFiles_ = SetSuperFileMgr(files_.get());
    previousScene_ = SetObjectScene(&scene_);
    Write("data/picture/wide.png", 200, 100);
    Write("data/picture/tall.png", 100, 200);
    Write("data/picture/person.png", 50, 100);
    QFile inf(app_.programFolder + QStringLiteral("data/picture/picture.inf"));
    ASSERT_TRUE(inf.open(QIODevice::WriteOnly));
    inf.write("File\tCategory\tHeight\r\nperson.png\tPeople\t72\r\n");
    // Closed before LoadFile so that the buffered text is on disk when it is read. Only person.png
    // has a row; the other two pictures have no height on record.
    inf.close();
    ASSERT_TRUE(info_.LoadFile(QStringLiteral("data\\picture\\picture.inf")));
    SetTextureResourceInfo(&info_);
    RegisterBodyMaker<PictureBodyMaker>();
  }
  void TearDown() override {
    UnregisterBodyMaker<PictureBodyMaker>();
    SetTextureResourceInfo(nullptr);
    SetObjectScene(previousScene_);
    SetSuperFileMgr(previousFiles_);
  }

  // A failed ASSERT here leaves only this helper, not the calling test, which then runs on without
  // the picture.
  void Write(const char* relative, int width, int height) {
    const QString path = app_.programFolder + QString::fromLatin1(relative);
    QDir().mkpath(QFileInfo(path).path());
    QImage picture(width, height, QImage::Format_ARGB32);
    picture.fill(0xFF40A040u);
    ASSERT_TRUE(picture.save(path, "PNG"));
  }

  // Changes only the texture in a local property list; the other properties keep the class's
  // defaults, so the size the tests read follows from the picture file.
  void Place(Picture& picture, const char* path) {
    PropRecordList defaults = Picture::ClassPropList();
    defaults.SetValue(Picture::kPropTexture, QString::fromLatin1(path));
    picture.InitWithDefaults(Point3(0.0f, 0.0f, 0.0f), &defaults);
  }

  FakeApp app_;
  std::unique_ptr<SuperFileMgr> files_;
  SuperFileMgr* previousFiles_ = nullptr;
  StubObjectScene scene_;
  ObjectScene* previousScene_ = nullptr;
  ResourceInfo info_;
};

TEST_F(PictureBodyTest, NewPicturesAreSizedFromPixelsAndInformation) {
  struct Case {
    const char* path;
    float width;
    float height;
  } const cases[] = {
      {"data\\picture\\wide.png", 60.0f, 30.0f},
      {"data\\picture\\tall.png", 30.0f, 60.0f},
      {"data\\picture\\person.png", 36.0f, 72.0f},
  };
  // Without a recorded height the longer side becomes 60: 200 x 100 gives 60 x 30. With one, the
  // height is taken as given and the width follows the pixels: 72 x 50 / 100 = 36.
  for (const Case& c : cases) {
    Picture picture(1, 1);
    Place(picture, c.path);
    EXPECT_FLOAT_EQ(picture.GetWidth(), c.width) << c.path;
    EXPECT_FLOAT_EQ(picture.GetHeight(), c.height) << c.path;
  }
}

TEST_F(PictureBodyTest, ModelShowsThePictureOnEachVisibleSide) {
  Picture picture(1, 1);
  Place(picture, "data\\picture\\wide.png");
  Model* model = picture.GetModel();
  ASSERT_NE(model, nullptr);
  // The model pointer is fetched once, before the loop, so changing the facing has to update that
  // same model rather than leave it showing the old quads.
  for (const char* facing : {"1", "0"}) {
    picture.SetProp(Picture::kPropFacing, QString::fromLatin1(facing));
    std::vector<Mesh*> meshes;
    model->CollectMeshes(meshes);
    ASSERT_EQ(meshes.size(), 1u) << facing;
    const Texture* texture = meshes[0]->Material().GetTexture();
    ASSERT_NE(texture, nullptr);
    // The texture is flagged as padded, yet ImageWidth must still report the file's own 200
    // pixels.
    EXPECT_EQ(texture->ImageWidth(), 200);
    EXPECT_TRUE(texture->Flags() & Texture::kPadded);
    EXPECT_EQ(meshes[0]->IndexCount(), static_cast<int>(picture.GetIndices().size())) << facing;
  }
  // Placed: 60 wide, 30 high, standing on the ground.
  const BoundingBox box = model->GetBounds(true);
  EXPECT_NEAR(box.max.x - box.min.x, 60.0f, 0.01f);
  EXPECT_NEAR(box.min.y, 0.0f, 0.01f);
  EXPECT_NEAR(box.max.y, 30.0f, 0.01f);
}

}  // namespace
