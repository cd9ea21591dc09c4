// The planting-zone maps: one per region, the land coloured only in zone
// colours, and a legend that names exactly the zones the map shows, coldest
// first.
#include "content/zonemaps.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QSet>
#include <vector>

namespace {

// The zone of a colour, or 0.
int ZoneOf(QRgb colour) {
  for (int zone = 1; zone <= 11; ++zone) {
    if ((ZoneColour(zone) & 0xFFFFFFu) == (colour & 0xFFFFFFu)) return zone;
  }
  return 0;
}

TEST(ZoneMaps, EachRegionHasItsOwnMapWithAMatchingLegend) {
  const char* const files[] = {"plantzone_us_east.jpg",     "plantzone_us_west.jpg",
                               "plantzone_canada_east.jpg", "plantzone_canada_west.jpg",
                               "plantzone_alaska.jpg",      "plantzone_europe.jpg",
                               "plantzone_australia.jpg",   "plantzone_mexico.jpg",
                               "plantzone_hawaii.jpg"};
  std::vector<QImage> maps;
  for (int region = 0; region < kZoneMapCount; ++region) {
    SCOPED_TRACE(files[region]);
    EXPECT_EQ(ZoneMapFileName(region), QString::fromLatin1(files[region]));
    const QImage map = DrawZoneMap(region);
    ASSERT_EQ(map.size(), QSize(kZoneMapSide, kZoneMapSide));

    // The zones painted on the land (the legend lies below y = 410).
    QSet<int> onMap;
    for (int y = 0; y < 410; ++y) {
      for (int x = 0; x < map.width(); ++x) {
        if (const int zone = ZoneOf(map.pixel(x, y))) onMap.insert(zone);
      }
    }
    EXPECT_GE(onMap.size(), 2);

    // The legend's swatches, left to right along one row.
    std::vector<int> legend;
    for (int x = 0; x < map.width(); ++x) {
      const int zone = ZoneOf(map.pixel(x, 440));
      if (zone && (legend.empty() || legend.back() != zone)) legend.push_back(zone);
    }
    EXPECT_TRUE(std::is_sorted(legend.begin(), legend.end()));
    EXPECT_EQ(QSet<int>(legend.begin(), legend.end()), onMap);

    for (const QImage& other : maps) EXPECT_NE(map, other);
    maps.push_back(map);
  }
}

TEST(ZoneMaps, OutsideTheRegionsThereIsNothing) {
  for (int region : {-1, kZoneMapCount}) {
    EXPECT_TRUE(ZoneMapFileName(region).isEmpty());
    EXPECT_TRUE(DrawZoneMap(region).isNull());
  }
  EXPECT_EQ(ZoneColour(0), 0u);
  EXPECT_EQ(ZoneColour(12), 0u);
  // Every zone has a colour of its own.
  QSet<QRgb> colours;
  for (int zone = 1; zone <= 11; ++zone) colours.insert(ZoneColour(zone));
  EXPECT_EQ(colours.size(), 11);
}

}  // namespace
