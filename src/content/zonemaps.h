#pragma once
// The nine planting-zone maps of the plant dialogs ("data/ui/plantzone_*.jpg"):
// a stylised outline of each region drawn by hand in our own coordinates,
// filled with coloured hardiness-zone bands, with a legend of the region's
// zones. No text is drawn (the numbers are vector digits), so the pictures
// are the same on every machine.

#include <QImage>
#include <QString>

inline constexpr int kZoneMapCount = 9;
inline constexpr int kZoneMapSide = 512;

// The file name of a map ("plantzone_us_east.jpg" ...), in the order of the
// zone dialog's regions; empty outside 0-8.
QString ZoneMapFileName(int region);
// The region's map, kZoneMapSide square; a null picture outside 0-8.
QImage DrawZoneMap(int region);
// The colour of a hardiness zone (1-11) on the maps and their legends.
QRgb ZoneColour(int zone);
