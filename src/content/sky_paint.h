#pragma once
// Painting the sky of a time of day: one colour for every direction (a
// gradient from the horizon to the zenith, the sun's glow, light clouds, the
// stars and the moon's halo at night), and the pictures made from it: cube
// faces, an upper-hemisphere panorama and a small landscape preview.
//
// Directions: y up, left-handed (x to the right of z). A cube face is its
// axis and the directions of its picture's right and down edges; the texel
// (s, t), each -1..1, looks along axis + s * right + t * down.

#include <QImage>
#include <QRgb>
#include <cstdint>
#include <vector>

struct SkyDirection {
  double x, y, z;
};

struct FaceBasis {
  SkyDirection axis, right, down;
};

struct SkyFace {
  const char* suffix;  // the part name, and for the sky box the file suffix
  FaceBasis basis;
};

// The five faces of the sky box ("fr" +z, "bk" -z, "lf" -x, "rt" +x, "up"),
// each upright as seen from inside by an eye looking at it.
const std::vector<SkyFace>& SkyboxFaces();
// The six faces of the panorama cube ("zpos", "xpos", "zneg", "xneg", "ypos",
// "yneg"), each laid out as the panorama camera renders it.
const std::vector<SkyFace>& PanoramaFaces();
// The faces of a cube map in file order (+X, -X, +Y, -Y, +Z, -Z).
FaceBasis CubeFaceBasis(int face);

// What the sky of a time of day is made from.
struct SkyPreset {
  const char* name;
  const char* extension;  // of the sky-box faces
  double sunDegrees;      // above the +x horizon, through the zenith to -x
  bool daylight;
  bool night;
  double ambient[3];
  double sun[3];
  bool showSun;  // glow and clouds; off for the plain shared reflection
};

// The six times of day, in order: sunrise, morning, noon, afternoon,
// sunset, evening.
const std::vector<SkyPreset>& SkyPresets();
// A plain daylight sky without sun or clouds.
SkyPreset NeutralSkyPreset();

class SkyPainter {
 public:
  explicit SkyPainter(const SkyPreset& preset);

  // Where the sun stands (the moon at night): a unit direction.
  const SkyDirection& SunToward() const { return sunToward_; }
  // The colour seen along a direction (any length). With ground, what lies
  // below the horizon is the lit ground, else a darkening haze. Fine detail
  // (the stars) is left out for small pictures.
  QRgb Colour(const SkyDirection& direction, bool ground, bool fineDetail) const;

  // A square picture of a cube face; `ground` as above (the cube maps).
  QImage Face(const FaceBasis& basis, int size, bool ground) const;
  // The sky above the horizon: x runs once round from +x through +z, y from
  // the zenith (top) to the horizon (bottom).
  QImage Panorama(int width, int height) const;
  // A small landscape looking towards the sun (the moon at night), tilted a
  // little upwards: sky above a lit lawn.
  QImage Preview(int width, int height) const;

 private:
  double CloudDensity(const SkyDirection& unit) const;

  SkyPreset preset_;
  SkyDirection sunToward_;
  double zenith_[3], horizon_[3], warmHorizon_[3], glow_[3], cloud_[3], groundLight_[3];
  double warm_;
  double cloudCover_;
  std::vector<uint8_t> permutation_;
};

// The sun's glow sprite: a white-hot centre fading to black at the edge
// (drawn additively).
QImage SunGlowPicture(int size);
// The moon: a pale disc with darker seas on a clear background.
QImage MoonPicture(int size);
