// The add tool's ramp when the ramp type's default list lacks its heights
// or holds no number there: a missing or damaged "Height 1" or "Height 2"
// gives the ramp a height of 0 there, while the width and length are taken
// as the tool passes them.

#include <gtest/gtest.h>

#include <vector>

#include "core/proprecord.h"
#include "core/ramp.h"
#include "support/fakeapp.h"

namespace {

TEST(RampSetupTest, MissingHeightRecordsGiveHeightZero) {
  FakeApp app;
  struct Case {
    const char* name;
    std::vector<int> removed;
    float height1, height2;
  };
  const Case cases[] = {
      {"both present", {}, 1.0f, 48.0f},
      {"no height 1", {Ramp::kPropHeight1}, 0.0f, 48.0f},
      {"no height 2", {Ramp::kPropHeight2}, 1.0f, 0.0f},
      {"neither", {Ramp::kPropHeight1, Ramp::kPropHeight2}, 0.0f, 0.0f},
  };
  PropRecordList& list = Ramp::ClassPropList();
  const PropRecordList saved = list;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    list.Clear();
    for (const PropRecord& record : saved.Records()) {
      bool drop = false;
      for (int id : c.removed) drop = drop || record.id == id;
      if (!drop) list.Add(record);
    }
    Ramp ramp(1, 1);
    ramp.SetupAt(Point3(10, 0, 20), 36.0f, 0.0f);
    EXPECT_FLOAT_EQ(ramp.GetSize().x, 36.0f);
    EXPECT_FLOAT_EQ(ramp.GetSize().y, c.height1);
    EXPECT_FLOAT_EQ(ramp.GetSize().z, 0.0f);
    EXPECT_FLOAT_EQ(ramp.GetHeight2(), c.height2);
  }
  list = saved;
}

// A height in the list that is no finite number gives 0 as well, whatever
// height a ramp starts with.
TEST(RampSetupTest, DamagedHeightRecordsGiveHeightZero) {
  FakeApp app;
  struct Case {
    const char* text;
    float height;
  };
  const Case cases[] = {
      {"nan", 0.0f}, {"-inf", 0.0f}, {"(NOSEL)", 0.0f}, {"tall", 0.0f}, {"12.5", 12.5f},
  };
  PropRecordList& list = Ramp::ClassPropList();
  const PropRecordList saved = list;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    list.SetValue(Ramp::kPropHeight1, QString::fromLatin1(c.text));
    list.SetValue(Ramp::kPropHeight2, QString::fromLatin1(c.text));
    Ramp ramp(1, 1);
    ramp.SetupAt(Point3(), 36.0f, 48.0f);
    EXPECT_FLOAT_EQ(ramp.GetSize().y, c.height);
    EXPECT_FLOAT_EQ(ramp.GetHeight2(), c.height);
  }
  list = saved;
}

}  // namespace
