// The photo edition's help book numbers its topics differently: the topics
// the dialogs and tools ask for are renumbered on the way to it.

#include "app/helptopics.h"

#include <gtest/gtest.h>

namespace {

TEST(HelpTopics, ThePhotoEditionRenumbersTheTopicsOfItsBook) {
  const struct {
    const char* name;
    int asked;
    int pro;
    int photo;
  } cases[] = {
      {"pan tool", 563, 563, 230},
      {"zoom tool", 564, 564, 231},
      {"scale points tool", 645, 645, 277},
      {"orbit tool: no page of its own", 567, 567, 0},
      {"growth dialog", 795, 795, 285},
      {"angle and distance dialog", 835, 835, 0},
      {"program and graphics settings", 796, 796, 286},
      {"picture to file", 767, 767, 281},
      {"picture import wizard", 820, 820, 290},
      {"plant creation wizard", 821, 821, 293},
      {"house wizard: no page of its own", 815, 815, 0},
      // The photo edition's own numbers, and what it does not renumber.
      {"the photo edition's general topic", 412, 412, 412},
      {"the photo edition's back picture dialog", 291, 291, 291},
      {"the full edition's general topic", 1040, 1040, 1040},
      {"no topic", 0, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(EditionHelpTopic(c.asked, Edition::Pro), c.pro);
    EXPECT_EQ(EditionHelpTopic(c.asked, Edition::Photo), c.photo);
  }
}

}  // namespace
