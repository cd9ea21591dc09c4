// The immediate drawing primitives of the render context: small vertex sets
// built on the stack or in short-lived arrays and drawn from user memory.
//
// Screen vertices carry window pixels on every device: the screen effects
// map pixels to the target from the viewport size, and OpenGL samples pixel
// centres at half-integer positions, so a quad from x to x + w covers
// exactly the pixels x ... x + w - 1 without any centring shift.

#include <algorithm>
#include <cmath>
#include <numbers>

#include <QString>

#include "geometry/angles.h"
#include "geometry/tessellator.h"
#include "render/rendercontext.h"
#include "render/rendermaterial.h"
#include "render/renderservices.h"
#include "render/texture.h"

// Turns points, rectangles and colours into small vertex arrays, sets the texture, diffuse colour
// and render kind they need on the shared device, and draws them at once. Line work ends in
// DrawLineVertices, which applies the grey mode; flat quads are built from MakeScreenVertex in
// window pixels, while arrow heads, particles and filled polygons go out as world-space fans.
// Polygons pass through a Triangulator first and are then drawn one triangle at a time. Device
// state set by one call stays for the next, so a method has to set what it depends on before it
// draws. Without a device nothing is drawn.
static_assert(sizeof(RenderContext::ColouredVertex) == 24, "coloured vertices are 24 bytes");

namespace {

constexpr uint32_t kGreyLine = 0xFF7F7F7Fu;
constexpr uint32_t kOpaqueWhite = 0xFFFFFFFFu;
constexpr int kKindLines = 64;
constexpr int kKindScreenQuad = 62;
constexpr int kKindArrowHead = 68;
constexpr const char* kWhiteAlphaTexture = "data\\default\\default_white_alpha.tga";

// The diffuse colour persists on the device, and DrawArrowHead and DrawFilledPolygon leave their
// own behind. Draws that carry their colour in the vertices set white first so that no earlier
// tint mixes in.
void WhiteMaterial(Device& device) { device.SetDiffuseColor(1.0f, 1.0f, 1.0f, 1.0f); }

// Gives null when there are no render services, so callers hand the result on without relying on a
// texture being there.
Texture* ServiceTexture(const char* name, bool alpha) {
  RenderServices* services = GetRenderServices();
  return services ? services->GetTexture(QString::fromLatin1(name), alpha) : nullptr;
}

// The texture rectangle of a whole picture: 0 ... 1, or the centred image
// part of a padded texture.
struct TexRect {
  float left = 0.0f, top = 0.0f, right = 1.0f, bottom = 1.0f;
};

// The returned texture is ignored: the call is made only so that the width and height read
// afterwards are filled in. The size can still be 0 after it, which is why the callers guard their
// divisions.
void EnsureSize(Texture* texture) {
  if (texture && texture->TextureWidth() <= 0) texture->GetD3DTexture();
}

// Half of the unused share lies on either side of the image. An image 192 wide in a texture 256
// wide gives left = (1 - 0.75) * 0.5 = 0.125 and right = 0.875. A null or unpadded texture gives 0
// ... 1, and so does an axis whose size is still 0.
TexRect FullTextureRect(Texture* texture) {
  TexRect r;
  if (!texture || (texture->Flags() & Texture::kPadded) == 0) return r;
  EnsureSize(texture);
  const float tw = static_cast<float>(texture->TextureWidth());
  const float th = static_cast<float>(texture->TextureHeight());
  if (tw > 0.0f) {
    r.left = (1.0f - static_cast<float>(texture->ImageWidth()) / tw) * 0.5f;
    r.right = 1.0f - r.left;
  }
  if (th > 0.0f) {
    r.top = (1.0f - static_cast<float>(texture->ImageHeight()) / th) * 0.5f;
    r.bottom = 1.0f - r.top;
  }
  return r;
}

// The position is already in pixels, so rhw is 1: there is no perspective division, and u and v
// run linearly across the quad.
ScreenVertex MakeScreenVertex(float x, float y, uint32_t colour, float u, float v) {
  ScreenVertex s;
  s.x = x;
  s.y = y;
  s.z = 1.0f;
  s.rhw = 1.0f;
  s.colour = colour;
  s.u = u;
  s.v = v;
  return s;
}

// Draws line vertices, grey while the device draws grey.
void DrawLineVertices(Device& device, const LineVertex* vertices, int count, int kind, bool strip) {
  device.SetRenderKind(kind);
  WhiteMaterial(device);
  const LineVertex* drawn = vertices;
  // Declared outside the branch because drawn may point into it until the draw call below has
  // returned. The caller's vertices are const and stay as they are; the copy loses its own colours
  // and alpha to the opaque grey.
  std::vector<LineVertex> grey;
  if (device.GetGreyFlag()) {
    grey.assign(vertices, vertices + count);
    for (LineVertex& v : grey) v.colour = kGreyLine;
    drawn = grey.data();
  }
  if (strip) {
    device.DrawLineStrip(drawn, count);
  } else {
    device.DrawLineList(drawn, count);
  }
}

}  // namespace

// ---- Lines.

void RenderContext::DrawLines(const Point3* points, int count, uint32_t colour, int kind) {
  Device* device = GetDevice();
  if (!device || !points || count < 2) return;
  // A fixed stack buffer, so long polylines go out in several strips. kLineBatch must be at least
  // 2, or the loop below would never advance.
  LineVertex batch[kLineBatch];
  int first = 0;
  int remaining = count;
  while (remaining > 1) {
    const int n = std::min(remaining, kLineBatch);
    for (int i = 0; i < n; ++i) {
      const Point3& p = points[first + i];
      batch[i] = LineVertex{p.x, p.y, p.z, colour};
    }
    DrawLineVertices(*device, batch, n, kind, true);
    // Step by one less than was drawn, so that the next strip starts on the last point of this one
    // and no gap opens between them. With a batch of 4 and 6 points, the strips are points 0 ... 3
    // and 3 ... 5; then remaining is 1 and the loop ends.
    first += n - 1;
    remaining -= n - 1;
  }
}

void RenderContext::DrawPolyline3D(const std::vector<Point3>& points, uint32_t colour, int kind,
                                   bool closed) {
  if (points.size() < 2) return;
  DrawLines(points.data(), static_cast<int>(points.size()), colour, kind);
  if (closed) {
    // The closing edge is a strip of its own, from the last point back to the first, so the points
    // need not repeat the first one at the end.
    const Point3 closing[2] = {points.back(), points.front()};
    DrawLines(closing, 2, colour, kind);
  }
}

// The vertices bring their own colours and are drawn as separate pairs in a single call, without
// the batching of DrawLines.
void RenderContext::DrawLineList(const LineVertex* vertices, int count, int kind) {
  Device* device = GetDevice();
  if (!device || !vertices || count < 2) return;
  DrawLineVertices(*device, vertices, count, kind, false);
}

void RenderContext::DrawLineStrip(const LineVertex* vertices, int count, int kind) {
  Device* device = GetDevice();
  if (!device || !vertices || count < 2) return;
  DrawLineVertices(*device, vertices, count, kind, true);
}

// ---- Arrows.

void RenderContext::DrawArrow3D(const Point3& tail, const Point3& tip, float size,
                                uint32_t colour, int /*curveOption*/) {
  // The outline in arrow space: x across, z along the arrow, tip at the
  // origin, the shaft reaching back to the tail (at least 20 x size).
  Point3 outline[7] = {{-2, 0, -20}, {-2, 0, -10}, {-5, 0, -11}, {0, 0, 0},
                       {5, 0, -11},  {2, 0, -10},  {2, 0, -20}};
  for (Point3& p : outline) {
    p.x *= size;
    p.z *= size;
  }
  // Only the two shaft ends move with the length; the head keeps its size. With size 2 and a tail
  // 100 away the shaft ends at z = -100 and the barbs sit at z = -22. With a tail 10 away it is
  // still 40 long and reaches past the tail.
  const float shaft = std::max((tip - tail).Length(), 20.0f * size);
  outline[0].z = -shaft;
  outline[6].z = -shaft;

  Matrix4 frame;
  // The frame sits at the tip and looks onward in the arrow's direction, so negative z in arrow
  // space runs back towards the tail.
  MakeFacingMatrix(frame, tip, tip + (tip - tail), Point3(0.0f, 1.0f, 0.0f));
  Point3 placed[8];
  for (int i = 0; i < 7; ++i) placed[i] = TransformCoord(outline[i], frame);
  // Repeating the first corner closes the outline, which DrawLines draws as an open strip.
  placed[7] = placed[0];
  DrawLines(placed, 8, colour, kKindLines);
}

void RenderContext::DrawArrowHead(const Point3& base, const Point3& tip, float widthRatio,
                                  uint32_t colour) {
  Device* device = GetDevice();
  if (!device) return;
  const float length = (tip - base).Length();
  // Half the width of the base: a head 10 long with a ratio of 0.6 gets h = 3, a base 6 wide.
  const float h = length * widthRatio * 0.5f;
  const Point3 up(0.0f, 1.0f, 0.0f);
  Matrix4 frame;
  MakeFacingMatrix(frame, base, tip, up);
  if (ViewMode() == 2) {
    // Turn the triangle about the arrow's axis so that it faces the eye.
    const Point3 eye = EyePosition();
    Matrix4 lookAt;
    MakeLookAtMatrix(lookAt, base, tip, up);
    // The eye is taken into the arrow's own space and its share along the axis dropped, because
    // only the direction across the axis decides how far to turn.
    Point3 local = TransformCoord(eye, lookAt);
    local.z = 0.0f;
    float angle = ElevationAngle(local) + std::numbers::pi_v<float> * 0.5f;
    if (local.x > 0.0f) angle = -angle;
    Matrix4 turn;
    turn.RotateZ(angle);
    // With row vectors the left factor acts first, so the triangle turns about its own z axis
    // before the frame places it in the world.
    frame = turn * frame;
  }
  // Grey mode is handled here because the head does not pass through DrawLineVertices. The colour
  // goes into the diffuse colour, split from 0xAARRGGBB into fractions, and the vertices stay
  // white.
  const uint32_t drawn = device->GetGreyFlag() ? kGreyLine : colour;
  device->SetTexture0(ServiceTexture(kWhiteAlphaTexture, true));
  device->SetDiffuseColor(((drawn >> 16) & 0xFF) / 255.0f, ((drawn >> 8) & 0xFF) / 255.0f,
                          (drawn & 0xFF) / 255.0f, ((drawn >> 24) & 0xFF) / 255.0f);
  device->SetRenderKind(kKindArrowHead);
  const Point3 corners[3] = {TransformCoord(Point3(-h, 0.0f, 0.0f), frame),
                             TransformCoord(Point3(h, 0.0f, 0.0f), frame),
                             TransformCoord(Point3(0.0f, 0.0f, length), frame)};
  ColouredVertex triangle[3];
  for (int i = 0; i < 3; ++i) {
    triangle[i] = ColouredVertex{corners[i].x, corners[i].y, corners[i].z, kOpaqueWhite, 0, 0};
  }
  device->DrawFan24(triangle, 3);
}

// ---- Fans and polygons.

void RenderContext::DrawPlainFan24(const std::vector<ColouredVertex>& vertices, int kind) {
  Device* device = GetDevice();
  if (!device || vertices.size() < 3) return;
  device->SetModelUV(Matrix4(), Matrix4());
  // The same white texture goes on both stages, replacing what an earlier draw bound there, so the
  // vertex colours alone give the fan its colour.
  Texture* white = ServiceTexture(kPlainWhiteTexture, false);
  device->SetTexture0(white);
  device->SetTexture3(white);
  WhiteMaterial(*device);
  device->SetRenderKind(kind);
  device->DrawFan24(vertices.data(), static_cast<int>(vertices.size()));
}

void RenderContext::DrawTexturedFan32(const std::vector<Vertex>& vertices, Texture* texture,
                                      int kind) {
  Device* device = GetDevice();
  if (!device || vertices.size() < 3) return;
  device->SetModelUV(Matrix4(), Matrix4());
  device->SetTexture0(texture);
  device->SetTexture3(ServiceTexture(kPlainWhiteTexture, false));
  WhiteMaterial(*device);
  device->SetRenderKind(kind);
  device->DrawFan32(vertices.data(), static_cast<int>(vertices.size()));
}

void RenderContext::DrawFilledPolygon(const RenderMaterial& material,
                                      const std::vector<Point3>& points,
                                      const Matrix4& textureMatrix, uint32_t colour) {
  Device* device = GetDevice();
  if (!device || points.size() < 3) return;
  Triangulator triangulator;
  // Returns before any device state is touched when the contour cannot be triangulated.
  if (!triangulator.TriangulateContour(points)) return;
  device->SetModelUV(Matrix4(), Matrix4());
  device->SetTexture0(material.GetTexture());
  const Color4& c = material.Colour();
  device->SetDiffuseColor(c.r, c.g, c.b, c.a);
  device->SetPhongSpecular(material.Specular());
  device->SetRenderKind(material.RenderKind());
  const std::vector<Point3>& vertices = triangulator.GetVertices();
  const std::vector<uint32_t>& indices = triangulator.GetIndices();
  // Written as t + 2 < size because size - 2 would wrap round for an empty, unsigned index count.
  for (size_t t = 0; t + 2 < indices.size(); t += 3) {
    ColouredVertex triangle[3];
    for (int k = 0; k < 3; ++k) {
      const Point3& p = vertices[indices[t + k]];
      // Texture coordinates come from the point's position through textureMatrix, not from its
      // place in the contour, so corners shared by two triangles get the same u and v.
      const Point3 uv = TransformCoord(p, textureMatrix);
      triangle[k] = ColouredVertex{p.x, p.y, p.z, colour, uv.x, uv.y};
    }
    device->DrawFan24(triangle, 3);
  }
}

void RenderContext::DrawScreenPolygon(Texture* texture, int kind,
                                      const std::vector<ScreenVertex>& vertices) {
  Device* device = GetDevice();
  if (!device || vertices.size() < 3) return;
  Triangulator triangulator;
  if (!triangulator.TriangulateVertices(vertices)) return;
  device->SetRenderKind(kind);
  WhiteMaterial(*device);
  device->SetTexture0(texture);
  const std::vector<ScreenVertex>& out = triangulator.GetScreenVertices();
  const std::vector<uint32_t>& indices = triangulator.GetIndices();
  for (size_t t = 0; t + 2 < indices.size(); t += 3) {
    ScreenVertex triangle[3] = {out[indices[t]], out[indices[t + 1]], out[indices[t + 2]]};
    // Clockwise on the screen (y down), like every screen quad, so that
    // back-face culling keeps it whatever the triangulation's winding.
    const float area = (triangle[1].x - triangle[0].x) * (triangle[2].y - triangle[0].y) -
                       (triangle[2].x - triangle[0].x) * (triangle[1].y - triangle[0].y);
    // The corners (0,0), (0,10), (10,0) give 0 - 100 = -100 and are swapped; (0,0), (10,0), (0,10)
    // give 100 and stay. Whole vertices change places, so colour and texture coordinates move
    // along.
    if (area < 0.0f) std::swap(triangle[1], triangle[2]);
    device->DrawFan28(triangle, 3);
  }
}

// ---- Sprites and screen quads.

void RenderContext::DrawSprite(float x, float y, Texture* texture, float halfWidth,
                               float halfHeight, int kind, uint32_t colour, float rotation,
                               bool crisp) {
  Device* device = GetDevice();
  if (!device) return;
  TexRect t = FullTextureRect(texture);
  // A negative half size mirrors the picture. Swapping the texture edges and making the size
  // positive keeps the corners in clockwise order; a negative size left in the positions would
  // reverse it.
  if (halfWidth < 0.0f) {
    std::swap(t.left, t.right);
    halfWidth = -halfWidth;
  }
  if (halfHeight < 0.0f) {
    std::swap(t.top, t.bottom);
    halfHeight = -halfHeight;
  }
  ScreenVertex quad[4] = {
      MakeScreenVertex(x - halfWidth, y - halfHeight, colour, t.left, t.top),
      MakeScreenVertex(x + halfWidth, y - halfHeight, colour, t.right, t.top),
      MakeScreenVertex(x + halfWidth, y + halfHeight, colour, t.right, t.bottom),
      MakeScreenVertex(x - halfWidth, y + halfHeight, colour, t.left, t.bottom)};
  if (rotation != 0.0f) {
    const float c = std::cos(rotation), s = std::sin(rotation);
    for (ScreenVertex& v : quad) {
      // Both offsets are taken before v.x is overwritten, since the new y needs the old x. With y
      // down a positive angle turns clockwise: a corner 10 to the right goes 10 below the centre
      // after a quarter turn.
      const float dx = v.x - x, dy = v.y - y;
      // Matrix4::RotateZ for row vectors: (x c - y s, x s + y c).
      v.x = x + dx * c - dy * s;
      v.y = y + dx * s + dy * c;
    }
  }
  device->SetTexture0(texture);
  device->SetRenderKind(kind);
  WhiteMaterial(*device);
  if (crisp) device->SetTextureFiltering(0, true);
  device->DrawFan28(quad, 4);
  // Filtering is reset to false, not to an earlier value, so a setting the caller made on stage 0
  // does not outlast a crisp draw.
  if (crisp) device->SetTextureFiltering(0, false);
}

void RenderContext::DrawBillboard(const Point3& world, Texture* texture, float halfWidth,
                                  float halfHeight, int kind, uint32_t colour, float rotation,
                                  bool crisp) {
  Device* device = GetDevice();
  if (!device) return;
  Point2 screen;
  const uint32_t flags = ::ProjectPointToScreen(world_, view_, projection_, worldViewProjection_,
                                                world, screen, ViewportRect());
  // A sprite's size in pixels cannot bring its point back between the near and far planes, unlike
  // the side planes tested below.
  if (flags & (kClipNear | kClipFar)) return;
  if (flags != 0) {
    // Partly outside: drawn while the sprite still reaches into the view.
    const PixelViewport& viewport = DeviceViewport();
    // Half sizes may be negative to mirror the sprite, so the reach is measured with their
    // absolute value. A point at x = -10 with a half width of 16 reaches to 6 and is still drawn.
    const float w = std::fabs(halfWidth);
    const bool reaches = ((flags & kClipLeft) && screen.x + w > 0.0f) ||
                         ((flags & kClipRight) && screen.x - w < viewport.width) ||
                         ((flags & kClipTop) && screen.y + w > 0.0f) ||
                         ((flags & kClipBottom) && screen.y - w < viewport.height);
    if (!reaches) return;
  }
  DrawSprite(screen.x, screen.y, texture, halfWidth, halfHeight, kind, colour, rotation, crisp);
}

// The corners are spread out in view space, where x and y run parallel to the screen, and taken
// back through the inverse, so the quad faces the viewer while being drawn as ordinary geometry.
// The render kind is not set here: the one last set on the device applies.
void RenderContext::DrawParticleSprite(const Point3& point, Texture* texture, float sx, float sy,
                                       float rotation, uint32_t colour) {
  Device* device = GetDevice();
  if (!device) return;
  const Point3 q = TransformCoord(point, worldView_);
  const TexRect t = FullTextureRect(texture);
  Point3 corners[4] = {{q.x - sx, q.y - sy, q.z},
                       {q.x - sx, q.y + sy, q.z},
                       {q.x + sx, q.y + sy, q.z},
                       {q.x + sx, q.y - sy, q.z}};
  const float u[4] = {t.left, t.left, t.right, t.right};
  // View space has y up, so the corners at q.y - sy take the bottom edge of the picture, the
  // reverse of the screen quads.
  const float v[4] = {t.bottom, t.top, t.top, t.bottom};
  if (rotation != 0.0f) {
    const float c = std::cos(rotation), s = std::sin(rotation);
    for (Point3& p : corners) {
      const float dx = p.x - q.x, dy = p.y - q.y;
      p.x = q.x + dx * c - dy * s;
      p.y = q.y + dx * s + dy * c;
    }
  }
  const Matrix4& inverse = GetInverseWorldView();
  ColouredVertex quad[4];
  for (int i = 0; i < 4; ++i) {
    const Point3 p = TransformCoord(corners[i], inverse);
    quad[i] = ColouredVertex{p.x, p.y, p.z, colour, u[i], v[i]};
  }
  WhiteMaterial(*device);
  device->SetTexture0(texture);
  device->DrawFan24(quad, 4);
}

void RenderContext::DrawImage(Texture* texture, const ScreenRect& source,
                              const ScreenRect& destination, int kind, uint32_t colour,
                              bool crisp) {
  Device* device = GetDevice();
  if (!device) return;
  TexRect t;
  if (texture && (texture->Flags() & Texture::kPadded) != 0) {
    // For a padded texture source is not read: the whole image part is shown.
    t = FullTextureRect(texture);
  } else if (texture) {
    EnsureSize(texture);
    const float tw = static_cast<float>(std::max(texture->TextureWidth(), 1));
    const float th = static_cast<float>(std::max(texture->TextureHeight(), 1));
    // source is in texels of the texture: columns 64 to 128 of a texture 256 wide become 0.25 to
    // 0.5. Without a texture t keeps 0 ... 1.
    t = TexRect{source.left / tw, source.top / th, source.right / tw, source.bottom / th};
  }
  const float l = static_cast<float>(destination.left), r = static_cast<float>(destination.right);
  const float top = static_cast<float>(destination.top);
  const float bottom = static_cast<float>(destination.bottom);
  const ScreenVertex quad[4] = {MakeScreenVertex(l, top, colour, t.left, t.top),
                                MakeScreenVertex(r, top, colour, t.right, t.top),
                                MakeScreenVertex(r, bottom, colour, t.right, t.bottom),
                                MakeScreenVertex(l, bottom, colour, t.left, t.bottom)};
  device->SetTexture0(texture);
  device->SetRenderKind(kind);
  WhiteMaterial(*device);
  if (crisp) device->SetTextureFiltering(0, true);
  device->DrawFan28(quad, 4);
  if (crisp) device->SetTextureFiltering(0, false);
}

void RenderContext::FillScreenRect(float x0, float y0, float x1, float y1, uint32_t colour) {
  Device* device = GetDevice();
  if (!device) return;
  // std::round rounds halves away from zero.
  const float l = std::round(x0), t = std::round(y0);
  // Each edge is rounded by itself rather than the width, so rectangles sharing an edge at 10.5
  // both put it at 11 and meet without gap or overlap. A rectangle from 10.1 to 10.4 shrinks to
  // nothing.
  const float r = std::round(x1), b = std::round(y1);
  const ScreenVertex quad[4] = {MakeScreenVertex(l, t, colour, 0, 0),
                                MakeScreenVertex(r, t, colour, 1, 0),
                                MakeScreenVertex(r, b, colour, 1, 1),
                                MakeScreenVertex(l, b, colour, 0, 1)};
  device->SetTexture0(nullptr);
  WhiteMaterial(*device);
  device->SetRenderKind(kKindScreenQuad);
  device->DrawFan28(quad, 4);
}

// Offscreen devices get no overlay text, and a device that reports no positive font height gets
// 12.
void RenderContext::DrawScreenTextAt(int x, int y, const QString& text, uint32_t colour) {
  Device* device = GetDevice();
  if (!device || device->IsOffscreen()) return;
  // The overlay font: the first face, regular, at the device's overlay
  // height, in the 100 x 20 pixel box at the point (not clipped to it).
  const int height = device->OverlayFontHeight() > 0 ? device->OverlayFontHeight() : 12;
  DrawText3D(static_cast<float>(x), static_cast<float>(y), text, 0, static_cast<float>(height), 0,
             0, colour, 0.0f);
}
