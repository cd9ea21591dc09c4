#include "objects/terrain/curvetypeprop.h"

#include <gtest/gtest.h>

#include <QString>
#include <vector>

#include "core/proprecord.h"
#include "core/sceneobjectlist.h"
#include "geometry/curve.h"
#include "geometry/matrix4.h"
#include "geometry/point.h"
#include "geometry/shape.h"

namespace {

constexpr int kBlob = 2;
// The point parameter the cases edit besides the kind.
constexpr int kParam = 1;
// Stands for the points' kind among the cases' parameters.
constexpr int kKind = -1;

// Three points whose kinds and parameters all differ.
void MakeMixed(Shape& shape) {
  shape.SetFromPoints(kIdentityMatrix, {Point3(0, 0, 0), Point3(120, 0, 0), Point3(120, 0, 120)},
                      {kPointLine, kPointBezier, kPointBezierCorner}, false);
  float value = 1.0f;
  for (CurvePoint& point : shape.curves.front()->points) point.params[kParam] = value++;
}

std::vector<float> Values(const Shape& shape, int param) {
  std::vector<float> values;
  for (const CurvePoint& point : shape.curves.front()->points) {
    values.push_back(param == kKind ? static_cast<float>(point.kind) : point.params[param]);
  }
  return values;
}

void Get(const Shape& shape, int param, QString& out, BlobList* blocks) {
  if (param == kKind)
    GetCurveTypeProp(shape, out, blocks, kBlob);
  else
    GetPointParamProp(shape, param, out, blocks, kBlob);
}

bool Set(Shape& shape, int param, const QString& text, const BlobList* blocks) {
  return param == kKind ? SetCurveTypeProp(shape, text, blocks, kBlob)
                        : SetPointParamProp(shape, param, text, blocks, kBlob);
}

// A mixed value reads as no text with every point's own value in the undo
// block; a new text sets all points alike; the block (the undo) gives each
// point its own value back, and an empty block counts as none.
TEST(PointEditProps, MixedValuesComeBackFromTheUndoBlock) {
  struct Case {
    const char* what;
    int param;
    const char* text;
    float set;
  };
  const Case cases[] = {
      {"curve type", kKind, "1", static_cast<float>(kPointSpline)},
      {"parameter", kParam, "7.5", 7.5f},
  };
  for (const Case& c : cases) {
    Shape shape(0);
    MakeMixed(shape);
    const std::vector<float> before = Values(shape, c.param);
    QString text = QStringLiteral("unchanged");
    BlobList blocks;
    Get(shape, c.param, text, &blocks);
    EXPECT_TRUE(text.isEmpty()) << c.what;
    EXPECT_GT(blocks.GetSize(kBlob), 0u) << c.what;

    EXPECT_TRUE(Set(shape, c.param, QString::fromLatin1(c.text), nullptr)) << c.what;
    EXPECT_EQ(Values(shape, c.param), std::vector<float>(before.size(), c.set)) << c.what;
    // An empty block is no undo: the text applies.
    BlobList empty;
    empty.Set(nullptr, 0, kBlob);
    Shape other(0);
    MakeMixed(other);
    EXPECT_TRUE(Set(other, c.param, QString::fromLatin1(c.text), &empty)) << c.what;
    EXPECT_EQ(Values(other, c.param), std::vector<float>(before.size(), c.set)) << c.what;

    EXPECT_TRUE(Set(shape, c.param, text, &blocks)) << c.what;
    EXPECT_EQ(Values(shape, c.param), before) << c.what;

    // A common value reads as its text.
    Set(shape, c.param, QString::fromLatin1(c.text), nullptr);
    Get(shape, c.param, text, &blocks);
    EXPECT_EQ(ParsePropFloat(text), c.set) << c.what;
  }
}

}  // namespace
