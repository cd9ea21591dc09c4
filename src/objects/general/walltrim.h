#pragma once
// The trim of wall objects: what the rendering layer does to a wall
// object's model for the trim colour of its building.
//
// A wall object's model comes, like an accessory's, from the application's
// model cache through AccessoryModelMaker (objects/general/accessory.h). The
// building's trim colour is put into that model through WallTrimPainter,
// which the rendering layer registers at start-up (SetWallTrimPainter);
// tests register a fake. Without a registration the model keeps its own
// colours.

#include <cstdint>

class Model;

class WallTrimPainter {
 public:
  virtual ~WallTrimPainter();
  // Every mesh of every part whose name begins with "trim" (without regard
  // to case) takes the colour (0xAARRGGBB) as its material colour.
  virtual void ColourTrim(Model& model, uint32_t colour) = 0;
  // Every opaque mesh whose texture has coded alpha (texture flags 0x1 and
  // 0x2) draws a copy of that texture re-coloured in the colour
  // (TintWallTexturePixels), named "<texture file>|<colour as unsigned>" and
  // shared by every model that asks for the same name.
  virtual void TintTextures(Model& model, uint32_t colour) = 0;
};

// The registered painter, or null. SetWallTrimPainter returns the previous
// registration.
WallTrimPainter* GetWallTrimPainter();
WallTrimPainter* SetWallTrimPainter(WallTrimPainter* painter);

// The trim tint of a texture with coded alpha, on pixels 0xAARRGGBB, by each
// pixel's alpha a:
//   a < 0x66          see-through (alpha 0);
//   0x66 ... 0x80     alpha 180 (255 on the software renderer, `lowEnd`);
//   0x81 ... 0xC0     the colour shaded by the pixel's brightness
//                     (150 green + 76 red + 28 blue) / 65536, opaque;
//   above 0xC0        opaque, colour kept.
void TintWallTexturePixels(uint32_t* pixels, int count, uint32_t colour, bool lowEnd);
