#pragma once
// A picture card: an upright quad 10 high showing a picture (a picture
// plant, a cut-out person), as wide as the picture's aspect asks, standing
// on y = 0 centred on x = 0 in the plane z = 0. Its front faces -z; unless
// one-sided, a back face with the same picture faces +z.
//
// The faces are plain data here; the rendering layer turns them into the
// card's mesh with the picture's material.

#include <cstdint>
#include <vector>

#include "geometry/point.h"
#include "geometry/vertex.h"

// The texture coordinates of the card's edges. A padded texture (the image
// centred in a larger power-of-two texture) shows only its image.
struct PictureCardCoords {
  float uLeft = 0.0f;
  float uRight = 1.0f;
  float vTop = 0.0f;
  float vBottom = 1.0f;
};

// The coordinates for an image of iw x ih pixels held in a texture of
// tw x th (equal sizes: the whole texture); the flips swap left and right,
// top and bottom. Sizes that are not positive, or an image larger than its
// texture, show the whole texture.
PictureCardCoords MakePictureCardCoords(int imageWidth, int imageHeight, int textureWidth,
                                        int textureHeight, bool flipH, bool flipV);

// The card's triangles: the front face from x = -5a to 5a and y = 0 to 10
// (a the picture's width/height aspect), and the back face unless
// one-sided; three indices a triangle.
struct PictureCardFaces {
  std::vector<Vertex> vertices;
  std::vector<uint16_t> indices;
};
PictureCardFaces BuildPictureCardFaces(float aspect, const PictureCardCoords& coords,
                                       bool oneSided);

// The card's natural size (10a, 10, 10a), each side at least 0.01; an
// aspect that is not a positive finite number counts as 1.
Point3 PictureCardNaturalSize(float aspect);
