/*
 * Works out a picture card's texture edges, triangles and size as plain values, with no state kept
 * between calls. The coordinates come first: MakePictureCardCoords finds which part of the texture
 * holds the image, and BuildPictureCardFaces writes those edges into the corners of one or two
 * quads. The builder and PictureCardNaturalSize pass the aspect through the same check, so a bad
 * aspect gives a square card in both.
 */
#include "objects/general/picturecard.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace {

float UsableAspect(float aspect) {
  // The finite test turns away NaN and infinity, which would otherwise spread into the vertex
  // positions.
  return std::isfinite(aspect) && aspect > 0.0f ? aspect : 1.0f;
}

}  // namespace

PictureCardCoords MakePictureCardCoords(int imageWidth, int imageHeight, int textureWidth,
                                        int textureHeight, bool flipH, bool flipV) {
  PictureCardCoords c;
  const bool padded = imageWidth > 0 && imageHeight > 0 && textureWidth > 0 &&
                      textureHeight > 0 && imageWidth <= textureWidth &&
                      imageHeight <= textureHeight &&
                      (imageWidth != textureWidth || imageHeight != textureHeight);
  if (padded) {
    // Half of the unused share lies on each side: an image 384 wide in a texture 512 wide leaves
    // 0.25, so uLeft is 0.125 and uRight 0.875.
    c.uLeft = (1.0f - static_cast<float>(imageWidth) / static_cast<float>(textureWidth)) / 2.0f;
    c.uRight = 1.0f - c.uLeft;
    c.vTop = (1.0f - static_cast<float>(imageHeight) / static_cast<float>(textureHeight)) / 2.0f;
    c.vBottom = 1.0f - c.vTop;
  }
  // Flipping after the inset keeps a mirrored picture inside the same image area.
  if (flipH) std::swap(c.uLeft, c.uRight);
  if (flipV) std::swap(c.vTop, c.vBottom);
  return c;
}

PictureCardFaces BuildPictureCardFaces(float aspect, const PictureCardCoords& c, bool oneSided) {
  // Half the width: an aspect of 1.5 gives w = 7.5, a card 15 wide and 10 high.
  const float w = 5.0f * UsableAspect(aspect);
  PictureCardFaces faces;
  // Front, facing -z: (-w, 10) (w, 10) (w, 0) and (w, 0) (-w, 0) (-w, 10).
  const Vertex front[6] = {
      {-w, 10, 0, 0, 0, -1, c.uLeft, c.vTop},    {w, 10, 0, 0, 0, -1, c.uRight, c.vTop},
      {w, 0, 0, 0, 0, -1, c.uRight, c.vBottom},  {w, 0, 0, 0, 0, -1, c.uRight, c.vBottom},
      {-w, 0, 0, 0, 0, -1, c.uLeft, c.vBottom},  {-w, 10, 0, 0, 0, -1, c.uLeft, c.vTop}};
  faces.vertices.assign(front, front + 6);
  if (!oneSided) {
    // Back, facing +z with the opposite winding and the same coordinates:
    // (w, 0) (w, 10) (-w, 10) and (-w, 10) (-w, 0) (w, 0).
    const Vertex back[6] = {
        {w, 0, 0, 0, 0, 1, c.uRight, c.vBottom}, {w, 10, 0, 0, 0, 1, c.uRight, c.vTop},
        {-w, 10, 0, 0, 0, 1, c.uLeft, c.vTop},   {-w, 10, 0, 0, 0, 1, c.uLeft, c.vTop},
        {-w, 0, 0, 0, 0, 1, c.uLeft, c.vBottom}, {w, 0, 0, 0, 0, 1, c.uRight, c.vBottom}};
    faces.vertices.insert(faces.vertices.end(), back, back + 6);
  }
  // Corners are repeated in the vertices, not shared, so the indices just count up, to 5 or to 11.
  for (size_t i = 0; i < faces.vertices.size(); ++i)
    faces.indices.push_back(static_cast<uint16_t>(i));
  return faces;
}

Point3 PictureCardNaturalSize(float aspect) {
  const float a = UsableAspect(aspect);
  // The depth equals the width although the card is flat. An aspect of 0.0005 would give 0.005 and
  // is raised to 0.01.
  return Point3(std::max(10.0f * a, 0.01f), 10.0f, std::max(10.0f * a, 0.01f));
}
