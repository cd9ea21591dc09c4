// What every leader label of the plan (the label, the plant label and the
// 3-D callout) does alike with its points: moving them (their transform)
// lays the label out again, and the curve type reshapes the leader, the
// points' own kinds coming back with the undo data the property handed
// out.

#include <gtest/gtest.h>

#include <QString>
#include <memory>
#include <vector>

#include "core/proprecord.h"
#include "core/sceneobjectlist.h"
#include "geometry/matrix4.h"
#include "objects/plan/cad3dlabel.h"
#include "objects/plan/cadlabel.h"
#include "objects/plants/cadplantlabel.h"
#include "plan/fakeplanrenderer.h"
#include "plan/plansupport.h"
#include "support/fakeapp.h"

namespace {

template <class Label>
class LeaderLabelsTest : public testing::Test {
 protected:
  // A label from the tool's defaults along four bent points of the kinds
  // given. The callout's leader runs through the first three (the third is
  // its box centre); the fourth is its camera.
  std::unique_ptr<Label> MakeLabel(const std::vector<int32_t>& kinds) {
    auto label = std::make_unique<Label>(1, 1);
    const std::vector<Point3> points = {{0, 0, 0}, {100, 0, 80}, {200, 0, 0}, {300, 0, 100}};
    label->ApplyDefaults(points, kinds, nullptr);
    return label;
  }

  FakeApp app_;
  FakePlanRenderer renderer_;
  StubObjectScene scene_;
  PlanMainView view_;
};

using LeaderLabels = testing::Types<CadLabel, CadPlantLabel, Cad3DLabel>;
TYPED_TEST_SUITE(LeaderLabelsTest, LeaderLabels);

TYPED_TEST(LeaderLabelsTest, MovingThePointsLaysTheLabelOutAgain) {
  auto label = this->MakeLabel(std::vector<int32_t>(4, kPointLine));
  const std::vector<Point3> before = label->GetDisplayedLeader();
  const BoundingBox bounds = label->GetBounds();
  ASSERT_GE(before.size(), 2u);

  const Point3 offset(30, 0, -20);
  const Matrix4 move = Matrix4::Translation(offset.x, offset.y, offset.z);
  label->SetMatrix(move);
  ExpectNear(label->GetMatrix().GetTranslation(), offset);
  const std::vector<Point3>& after = label->GetDisplayedLeader();
  ASSERT_EQ(after.size(), before.size());
  for (size_t i = 0; i < after.size(); ++i) {
    SCOPED_TRACE(i);
    ExpectNear(after[i], before[i] + offset);
  }
  ExpectNear(label->GetBounds().min, bounds.min + offset);
  ExpectNear(label->GetBounds().max, bounds.max + offset);
}

TYPED_TEST(LeaderLabelsTest, TheCurveTypeReshapesTheLeaderAndItsUndoDataRestoresIt) {
  using Label = TypeParam;
  // The second point bends the leader as a spline; the others are corners.
  auto label = this->MakeLabel({kPointLine, kPointSpline, kPointLine, kPointLine});
  const std::vector<Point3> mixed = label->GetDisplayedLeader();

  // Mixed kinds show no common kind; the undo data (block 0) holds each
  // point's own.
  QString kind;
  BlobList undo;
  label->GetProp(Label::kPropCurveType, kind, &undo);
  EXPECT_EQ(kind, QString());
  ASSERT_GT(undo.GetSize(0), 0u);

  // Lines straighten the bend.
  label->SetProp(Label::kPropCurveType, QString::number(kPointLine));
  label->GetProp(Label::kPropCurveType, kind);
  EXPECT_EQ(kind, QString::number(kPointLine));
  EXPECT_LT(label->GetDisplayedLeader().size(), mixed.size());

  // The panel shows the kind.
  PropRecordList records;
  label->GetProps(records);
  const PropRecord* record = records.Get(Label::kPropCurveType);
  ASSERT_NE(record, nullptr);
  EXPECT_EQ(record->value, QString::number(kPointLine));

  // Undoing gives every point its own kind back, and the leader its bend.
  label->SetProp(Label::kPropCurveType, QString(), &undo);
  label->GetProp(Label::kPropCurveType, kind);
  EXPECT_EQ(kind, QString());
  const std::vector<Point3>& restored = label->GetDisplayedLeader();
  ASSERT_EQ(restored.size(), mixed.size());
  for (size_t i = 0; i < mixed.size(); ++i) ExpectNear(restored[i], mixed[i]);
}

}  // namespace
