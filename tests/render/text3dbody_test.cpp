// 3-D text on the real text meshes: the lettering the rendering layer
// builds for a text object, and where the text then stands.


#include <gtest/gtest.h>

#include <vector>

#include "objects/general/text3d.h"
#include "render/bodies/bodymakers.h"
#include "render/model.h"
#include "render/part.h"
#include "render/textmesh.h"
#include "support/fakeapp.h"
#include "support/stubobjectscene.h"

namespace {

class Text3DBodyTest : public testing::Test {
 protected:
  void SetUp() override {
    if (FindTextFontFile(QStringLiteral("Arial"), 0, nullptr).isEmpty())
      GTEST_SKIP() << "no scalable font installed";
    previousScene_ = SetObjectScene(&scene_);
    RegisterBodyMaker<Text3DBodyMaker>();
    registered_ = true;
  }
  void TearDown() override {
    if (!registered_) return;
    UnregisterBodyMaker<Text3DBodyMaker>();
    SetObjectScene(previousScene_);
  }

  // A text of the lettering at the tilt, 48 inches high, 10 inches up.
  void Make(Text3D& text, const QString& lettering, const char* tilt) {
    text.InitAt(Point3(0.0f, 0.0f, 0.0f));
    text.SetProp(Text3D::kPropText, lettering);
    text.SetProp(Text3D::kPropElevation, QStringLiteral("10"));
    text.SetProp(Text3D::kPropTilt, QString::fromLatin1(tilt));
  }

  FakeApp app_;
  StubObjectScene scene_;
  ObjectScene* previousScene_ = nullptr;
  bool registered_ = false;
};

TEST_F(Text3DBodyTest, EachLineIsAPartOfTheModel) {
  Text3D text(1, 1);
  Make(text, QStringLiteral("Rose\n\nGarden"), "90");
  Model* model = text.GetModel();
  ASSERT_NE(model, nullptr);
  EXPECT_NE(model->FindPart(QStringLiteral("Line 0")), nullptr);
  EXPECT_EQ(model->FindPart(QStringLiteral("Line 1")), nullptr);  // empty: no part
  EXPECT_NE(model->FindPart(QStringLiteral("Line 2")), nullptr);
  EXPECT_GT(text.GetLetterScale(), 0.0f);
}

TEST_F(Text3DBodyTest, FlatTextLiesAtTheGroundAndUprightTextStandsOnIt) {
  for (const char* tilt : {"90", "0"}) {
    Text3D text(1, 1);
    Make(text, QStringLiteral("Ag\nWWW"), tilt);
    const BoundingBox box = text.GetBounds();
    if (tilt[0] == '9') {
      // Set into the ground: its face at the elevation, its depth below.
      EXPECT_NEAR(box.max.y, 10.0f, 0.5f);
      EXPECT_NEAR(box.max.y - box.min.y, 12.0f, 0.5f);
    } else {
      // The lowest line rests at the elevation; two lines stand higher
      // than one letter.
      EXPECT_NEAR(box.min.y, 10.0f, 0.5f);
      EXPECT_GT(box.max.y - box.min.y, 48.0f * 1.5f);
    }
  }
}

TEST_F(Text3DBodyTest, TheModelIsListedOnceAmongTheResources) {
  Text3D text(1, 1);
  Make(text, QStringLiteral("Path"), "90");
  std::vector<Resource*> list;
  text.CollectResources(list);
  text.CollectResources(list);
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(list[0], text.GetModel());
}

}  // namespace
