// The records of fixed texts that the rows of the pool's, deck's and
// fences' tables share: which panels show them, and where their texts go.

#include <gtest/gtest.h>

#include "objects/builders/panelrecords.h"

namespace {

struct Owner {};

constexpr int kId = 7;

TEST(FixedRecord, ShowsInThePanelsItNames) {
  struct Case {
    const char* name;
    PropRecord (*make)(const Owner*);
    bool object;
    bool defaults;
  };
  const Case cases[] = {
      {"both", FixedRecord<Owner, kId, kUIToggle, "Edit Points">, true, true},
      {"object", FixedRecord<Owner, kId, kUIToggle, "Edit Points", "", RecordShown::kObject>,
       true, false},
      {"defaults", FixedRecord<Owner, kId, kUIToggle, "Edit Points", "", RecordShown::kDefaults>,
       false, true},
  };
  const Owner owner;
  for (const Case& c : cases) {
    // A record of id 0 is left out of the list.
    EXPECT_EQ(c.make(&owner).id, c.object ? kId : 0) << c.name;
    EXPECT_EQ(c.make(nullptr).id, c.defaults ? kId : 0) << c.name;
  }
}

TEST(FixedRecord, ValueAndLabelInTheirPlacesAnEmptyTextNull) {
  const PropRecord toggle = FixedRecord<Owner, kId, kUIToggle, "Toggle Railing", "0,2">(nullptr);
  EXPECT_EQ(toggle.type, kUIToggle);
  EXPECT_EQ(toggle.value, QStringLiteral("Toggle Railing"));
  EXPECT_EQ(toggle.label, QStringLiteral("0,2"));
  EXPECT_TRUE(toggle.extra.isNull());

  // As the shape options' record has always been made: no text at all.
  const PropRecord options = FixedRecord<Owner, kId, kUIShapeOptions, "">(nullptr);
  EXPECT_TRUE(options.value.isNull());
  EXPECT_TRUE(options.label.isNull());
}

}  // namespace
