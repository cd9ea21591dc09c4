// Property records and the box panel's data: the record constructors'
// value texts, the list's lookups and replacement, the default-property
// store round trip, and the two panels with their ids and merged values.

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "core/boxobj.h"
#include "core/boxpanel.h"
#include "core/datastream.h"
#include "core/persist.h"
#include "support/fakeapp.h"

namespace {

// Sentinel numbers become text, and each kind of record has its own pair. The float constructor
// takes kPropNoValue and kPropNoSelection, the integer one plus and minus 2147483647, the index
// one -2 and -1. The first of a pair is stored as empty text, the second as "(NOSEL)". An ordinary
// float is printed with six decimals, so 1.5 becomes "1.500000".
TEST(PropRecordTest, ConstructorsWriteTheSentinelsAndFormats) {
  struct Case {
    PropRecord record;
    const char* value;
  };
  const Case cases[] = {
      {PropRecord::InitFloat(1, 1, kPropNoValue, 0, 0, 10, QString(), 0, 10, 1, 0), ""},
      {PropRecord::InitFloat(1, 1, kPropNoSelection, 0, 0, 10, QString(), 0, 10, 1, 0), "(NOSEL)"},
      {PropRecord::InitFloat(1, 1, 1.5f, 0, 0, 10, QString(), 0, 10, 1, 0), "1.500000"},
      {PropRecord::InitInt(1, 2147483647, QString(), kUICheckbox, QString(), 0), ""},
      {PropRecord::InitInt(1, -2147483647, QString(), kUICheckbox, QString(), 0), "(NOSEL)"},
      {PropRecord::InitInt(1, 1, QString(), kUICheckbox, QString(), 0), "1"},
      {PropRecord::InitIndex(1, -2, kUIListBox, QString(), QString(), 0), ""},
      {PropRecord::InitIndex(1, -1, kUIListBox, QString(), QString(), 0), "(NOSEL)"},
      {PropRecord::InitIndex(1, 3, kUIListBox, QString(), QString(), 0), "3"},
  };
  for (const Case& c : cases) EXPECT_EQ(c.record.value, QString::fromLatin1(c.value));

  // Open slider limits take the range.
  const PropRecord open = PropRecord::InitFloat(7, 3, 0, 0, -359, 359, QStringLiteral("Turn"),
                                                kPropNoSelection, kPropNoValue, 1, 1);
  EXPECT_EQ(open.type, kUIFloat);
  // The label packs the numbers and the caption into one comma-separated text. After 3 and 0 come
  // the range, -359 to 359, and the slider limits, which repeat that range because both were
  // passed as sentinels. The id 7 is not part of it.
  EXPECT_EQ(open.label,
            QStringLiteral("3,0,-359.000000,359.000000,-359.000000,359.000000,Turn"));
  EXPECT_EQ(open.extra, QStringLiteral("1"));
  EXPECT_EQ(open.flags, QStringLiteral("1"));
}

TEST(PropRecordTest, ListAddsReplacesInPlaceAndReadsValues) {
  PropRecordList list;
  list.Add(PropRecord(1, QStringLiteral("2"), kUIString, QString(), QString()));
  list.Add(PropRecord(2, QStringLiteral("(NOSEL)"), kUIString, QString(), QString()));
  list.Add(PropRecord(3, QString(), kUIString, QString(), QString()));
  list.Add(PropRecord(1, QStringLiteral("2.75"), kUIFloat, QStringLiteral("x"), QString()));
  // Four calls leave three records because the last one reuses id 1. It takes over slot 0 rather
  // than going to the end, so id 3 stays at index 2.
  ASSERT_EQ(list.Count(), 3);
  EXPECT_EQ(list.At(0).type, kUIFloat);
  EXPECT_EQ(list.Find(3), 2);
  EXPECT_EQ(list.Find(9), -1);

  bool found = false;
  EXPECT_FLOAT_EQ(list.GetFloat(1, 0, &found), 2.75f);
  EXPECT_TRUE(found);
  // Read as a whole number, the text "2.75" loses its fraction and gives 2, not 3.
  EXPECT_EQ(list.GetInt(1, 0), 2);
  EXPECT_TRUE(list.GetBool(1, false));
  // The default covers a missing record, not an unreadable value. Ids 2 and 3 exist with "(NOSEL)"
  // and empty text, so both answer false although true was offered.
  EXPECT_FALSE(list.GetBool(2, true));
  EXPECT_FALSE(list.GetBool(3, true));
  // The flag is still true from the lookup of id 1, so this also proves that a miss clears it.
  EXPECT_EQ(list.GetInt(9, 42, &found), 42);
  EXPECT_FALSE(found);
  list.SetValue(3, QStringLiteral("new"));
  list.SetValue(9, QStringLiteral("ignored"));
  EXPECT_EQ(list.GetString(3, QString()), QStringLiteral("new"));
}

TEST(PropRecordTest, ValuesTravelThroughTheStoreFormat) {
  FakeApp app;
  PropRecordList list = BoxObj::ClassPropList();
  list.SetValue(GeomObj::kPropElevation, QStringLiteral("12.000000"));
  DynMemStream memory;
  {
    // The writer's life ends with this inner block, so whatever it does on destruction is over
    // before the stream is rewound.
    PersistStream writer(&memory, false, false);
    SavePropValues(list, writer);
  }
  memory.Rewind();
  // A fresh list from the class does not carry the 12 set above, so that value has to arrive
  // through the stream.
  PropRecordList copy = BoxObj::ClassPropList();
  PersistStream reader(&memory, true, false);
  ASSERT_TRUE(LoadPropValues(copy, reader));
  EXPECT_EQ(copy.GetFloat(GeomObj::kPropElevation, 0), 12.0f);
}

class BoxPanelTest : public ::testing::Test {
 protected:
  // Lives around the whole test body, so boxes made there are gone before the fake application is.
  FakeApp app_;
};

TEST_F(BoxPanelTest, TheToolPanelIs699AndTheSelectionPanel700) {
  const BoxPanelData tool = BoxPanelData::ForTool();
  EXPECT_EQ(tool.GetTemplateId(), 699);
  EXPECT_EQ(tool.GetCreatorClassId(), kClassBoxObj);
  EXPECT_EQ(tool.GetProps().Count(), BoxObj::ClassPropList().Count());
  EXPECT_EQ(BoxPanelData::kDisplayParams[1], 4);

  // Selected boxes ask for the box panel by its kind, with id 700.
  BoxObj box(1, 1);
  const PanelRequest request = box.GetPanelRequest({&box});
  EXPECT_EQ(request.form, PanelRequest::Form::kSelection);
  EXPECT_EQ(request.kind, kClassBoxObj);
  EXPECT_EQ(request.panelId, 700);
  EXPECT_EQ(request.objects, std::vector<Object*>{&box});
  EXPECT_EQ(BoxPanelData::ForSelection({&box}).GetTemplateId(), 700);
}

TEST_F(BoxPanelTest, SelectionPanelKeepsOnlySharedValues) {
  BoxObj a(1, 1);
  BoxObj b(2, 1);
  a.SetProp(BoxObj::kPropWidth, QStringLiteral("10"));
  b.SetProp(BoxObj::kPropWidth, QStringLiteral("20"));
  a.SetProp(BoxObj::kPropHeight, QStringLiteral("5"));
  b.SetProp(BoxObj::kPropHeight, QStringLiteral("5"));
  const BoxPanelData data = BoxPanelData::ForSelection({&a, &b});
  EXPECT_EQ(data.GetSelection().size(), 2u);
  // The "?" default tells two outcomes apart: a dropped record would return it, while a merged
  // record with differing widths, 10 and 20, returns empty text.
  EXPECT_EQ(data.GetProps().GetString(BoxObj::kPropWidth, QStringLiteral("?")), QString());
  // Both heights were set as "5" but come back in the six-decimal form of a float record.
  EXPECT_EQ(data.GetProps().GetString(BoxObj::kPropHeight, QString()),
            QStringLiteral("5.000000"));
  // Titles and groups keep their captions.
  EXPECT_EQ(data.GetProps().Find(BoxObj::kPropBoxTitle), 0);
}

}  // namespace
