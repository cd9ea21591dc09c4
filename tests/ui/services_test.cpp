// The service set: starts in order, stops in the reverse of the starts, a
// failed start stops what had started, and a service stopped on its own is
// passed over afterwards.

#include "app/services.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Services that write "+name" when they start and "-name" when they stop
// into one journal; a name in `failing` fails its start.
class Journal {
 public:
  std::vector<ServiceSet::Service> Make(const std::vector<std::string>& names,
                                        const std::string& failing = std::string()) {
    std::vector<ServiceSet::Service> services;
    for (const std::string& name : names) {
      services.push_back({name,
                          [this, name, failing] {
                            entries.push_back("+" + name);
                            return name != failing;
                          },
                          [this, name] { entries.push_back("-" + name); }});
    }
    return services;
  }

  std::vector<std::string> entries;
};

using Entries = std::vector<std::string>;

TEST(ServiceSet, StopsInTheReverseOfTheStartsAcrossBatches) {
  Journal journal;
  ServiceSet set;
  ASSERT_TRUE(set.Start(journal.Make({"log", "files"})));
  // A later batch starts after the first and stops before it.
  ASSERT_TRUE(set.Start(journal.Make({"window", "scene"})));
  set.StopAll();
  EXPECT_EQ(journal.entries, (Entries{"+log", "+files", "+window", "+scene", "-scene", "-window",
                                      "-files", "-log"}));
  // Nothing runs any more: a second StopAll stops nothing.
  set.StopAll();
  EXPECT_EQ(journal.entries.size(), 8u);
}

TEST(ServiceSet, AFailedStartStopsWhatStartedAndStartsNothingAfterIt) {
  struct Case {
    const char* failing;
    Entries expected;
  };
  const Case cases[] = {
      {"a", {"+a"}},
      {"b", {"+a", "+b", "-a"}},
      {"c", {"+a", "+b", "+c", "-b", "-a"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.failing);
    Journal journal;
    ServiceSet set;
    EXPECT_FALSE(set.Start(journal.Make({"a", "b", "c", "d"}, c.failing)));
    EXPECT_EQ(journal.entries, c.expected);
    // The set holds nothing that a later shutdown would stop again.
    set.StopAll();
    EXPECT_EQ(journal.entries, c.expected);
  }
}

TEST(ServiceSet, AFailureInALaterBatchStopsTheEarlierBatchesToo) {
  Journal journal;
  ServiceSet set;
  ASSERT_TRUE(set.Start(journal.Make({"log"})));
  EXPECT_FALSE(set.Start(journal.Make({"window", "scene"}, "scene")));
  EXPECT_EQ(journal.entries, (Entries{"+log", "+window", "+scene", "-window", "-log"}));
}

TEST(ServiceSet, AServiceStoppedOnItsOwnIsPassedOverByTheRest) {
  Journal journal;
  ServiceSet set;
  ASSERT_TRUE(set.Start(journal.Make({"log", "frame", "scene"})));
  EXPECT_TRUE(set.Stop("frame"));
  // Only a running service stops: not again, nor one never started.
  EXPECT_FALSE(set.Stop("frame"));
  EXPECT_FALSE(set.Stop("printer"));
  set.StopAll();
  EXPECT_EQ(journal.entries, (Entries{"+log", "+frame", "+scene", "-frame", "-scene", "-log"}));
}

TEST(ServiceSet, ServicesWithoutAStartOrAStopTakeTheirPlace) {
  Entries entries;
  ServiceSet set;
  ASSERT_TRUE(set.Start({{"resources", nullptr, [&entries] { entries.push_back("-resources"); }},
                         {"fonts",
                          [&entries] {
                            entries.push_back("+fonts");
                            return true;
                          },
                          nullptr},
                         {"window",
                          [&entries] {
                            entries.push_back("+window");
                            return true;
                          },
                          [&entries] { entries.push_back("-window"); }}}));
  set.StopAll();
  EXPECT_EQ(entries, (Entries{"+fonts", "+window", "-window", "-resources"}));
}

TEST(ServiceSet, TheSetStopsWhatRunsWhenItGoes) {
  Journal journal;
  {
    ServiceSet set;
    ASSERT_TRUE(set.Start(journal.Make({"a", "b"})));
  }
  EXPECT_EQ(journal.entries, (Entries{"+a", "+b", "-b", "-a"}));
}

}  // namespace
