/*
 * Stands in for the renderer and the environment that photo objects reach through global setters,
 * and turns objects into key lines and back. Each fake installs itself when constructed and puts
 * its predecessor back when destroyed, so nested fakes of one kind must go in reverse order of
 * creation. A test fills the public fields first, since the fakes answer from them at the moment
 * of the call, then runs the object and reads what was recorded. The line helpers work on plain
 * string lists, so the result of SaveLines can be searched for keys and values or handed to
 * LoadLines.
 */
#pragma once
// What the photo-object tests share: a recording photo renderer (textures
// described from a table, draws recorded with their material, matrix and
// depth comparison; projection one pixel per unit, world (x, z) at pixel
// (x, 200 - z)), a photo environment whose lighting, lot and backdrop a test
// sets, and helpers for saving and loading objects through key lines.

#include <QMap>
#include <QString>
#include <QStringList>
#include <vector>

#include "core/datastream.h"
#include "core/persist.h"
#include "objects/photo/photobackdrop.h"
#include "objects/photo/photoobject.h"
#include "objects/photo/photorenderer.h"

// A RenderContext is only passed through to the renderer.
inline RenderContext& AnyRenderContext() {
  // No RenderContext is ever constructed in these bytes. The reference serves as something to pass
  // along, and code that read a member through it would break.
  static char storage[8];
  return *reinterpret_cast<RenderContext*>(storage);
}

class RecordingPhotoRenderer : public PhotoRenderer {
 public:
  // One record type serves all calls, and kind tells which fields count. Strips and polygons fill
  // material, matrix and depth plus vertices or points; screen polygons fill material and screen;
  // shadows fill matrix and opacity; clears fill rect. Models and flushes carry the kind alone.
  // Fields that a call does not fill keep their defaults.
  struct Draw {
    enum Kind { kStrip, kPolygon, kScreen, kModel, kShadow, kClear, kFlush };
    Kind kind = kStrip;
    PhotoMaterial material;
    Matrix4 matrix;
    PhotoDepthTest depth = PhotoDepthTest::kLessEqual;
    std::vector<PhotoVertex> vertices;
    std::vector<Point3> points;
    std::vector<PhotoScreenVertex> screen;
    ScreenRect rect;
    float opacity = 0.0f;
  };

  RecordingPhotoRenderer() : previous_(SetPhotoRenderer(this)) {}
  ~RecordingPhotoRenderer() override { SetPhotoRenderer(previous_); }
  RecordingPhotoRenderer(const RecordingPhotoRenderer&) = delete;
  RecordingPhotoRenderer& operator=(const RecordingPhotoRenderer&) = delete;

  // Requests are logged before the lookup, so unknown paths are recorded too, and described and
  // describedFlags stay in step: entry i of both belongs to the same call. On a miss out is left
  // as the caller had it.
  bool DescribeTexture(const QString& path, uint32_t flags, PhotoTextureInfo& out) override {
    described.append(path);
    describedFlags.push_back(flags);
    if (!textures.contains(path)) return false;
    out = textures.value(path);
    return true;
  }
  int GetPassKind(RenderContext&) override { return passKind; }
  Point3 GetAmbientColour(RenderContext&) override { return ambient; }
  Point3 GetSunColour(RenderContext&) override { return sun; }
  Point2 GetViewportSize(RenderContext&) override {
    return Point2(static_cast<float>(viewport.Width()), static_cast<float>(viewport.Height()));
  }
  Point2 Project(RenderContext&, const Point3& point) override {
    // The y of the point, its distance from the photo plane, has no influence.
    return Point2(point.x, 200.0f - point.z);
  }
  // The 16-bit list is dropped, so a test can check the vertices of a strip but not that list.
  void DrawStrip(RenderContext&, const PhotoMaterial& material, const Matrix4& matrix,
                 const std::vector<PhotoVertex>& vertices, const std::vector<uint16_t>&,
                 PhotoDepthTest depth) override {
    Draw draw = Make(Draw::kStrip);
    draw.material = material;
    draw.matrix = matrix;
    draw.depth = depth;
    draw.vertices = vertices;
    draws.push_back(draw);
  }
  void DrawPolygon(RenderContext&, const PhotoMaterial& material,
                   const std::vector<Point3>& points, const Matrix4& textureMatrix,
                   PhotoDepthTest depth) override {
    Draw draw = Make(Draw::kPolygon);
    draw.material = material;
    // For a polygon this field holds the texture matrix; for a shadow it holds the shadow matrix.
    draw.matrix = textureMatrix;
    draw.depth = depth;
    draw.points = points;
    draws.push_back(draw);
  }
  void DrawScreenPolygon(RenderContext&, const PhotoMaterial& material,
                         const std::vector<PhotoScreenVertex>& vertices) override {
    Draw draw = Make(Draw::kScreen);
    draw.material = material;
    draw.screen = vertices;
    draws.push_back(draw);
  }
  BoundingBox GetModelBounds(Model&) override { return modelBounds; }
  void DrawModelShadow(RenderContext&, Model&, const Matrix4& shadow, float opacity) override {
    Draw draw = Make(Draw::kShadow);
    draw.matrix = shadow;
    draw.opacity = opacity;
    draws.push_back(draw);
  }
  // The box is ignored. A test moves a model off the screen or across its edge by setting
  // modelRect, not by changing modelBounds.
  ScreenRect ProjectBoxRect(RenderContext&, const BoundingBox&) override { return modelRect; }
  void DrawModel(RenderContext&, Model&) override { draws.push_back(Make(Draw::kModel)); }
  void FlushDeferred(RenderContext&) override { draws.push_back(Make(Draw::kFlush)); }
  ScreenRect GetViewport(RenderContext&) override { return viewport; }
  void ClearDepthRect(RenderContext&, const ScreenRect& rect) override {
    Draw draw = Make(Draw::kClear);
    draw.rect = rect;
    draws.push_back(draw);
  }
  int GetTriangleCount(Model&) override { return 12; }
  int GetVertexCount(Model&) override { return 8; }

  static Draw Make(Draw::Kind kind) {
    Draw draw;
    draw.kind = kind;
    return draw;
  }

  // Textures known by path.
  QMap<QString, PhotoTextureInfo> textures;
  QStringList described;
  std::vector<uint32_t> describedFlags;
  int passKind = 0;
  Point3 ambient{0.25f, 0.25f, 0.25f};
  Point3 sun{0.5f, 0.5f, 0.5f};
  ScreenRect viewport{0, 0, 400, 200};
  BoundingBox modelBounds{Point3(10, 0, 20), Point3(30, 10, 60)};
  // Agrees with modelBounds under Project: x stays 10 to 30, z = 60 gives the top 200 - 60 = 140
  // and z = 20 the bottom 200 - 20 = 180. Changing one of the two fields does not update the
  // other.
  ScreenRect modelRect{10, 140, 30, 180};
  std::vector<Draw> draws;

 private:
  PhotoRenderer* previous_ = nullptr;
};

class FakePhotoEnvironment : public PhotoEnvironment {
 public:
  FakePhotoEnvironment() : previous_(SetPhotoEnvironment(this)) {}
  ~FakePhotoEnvironment() override { SetPhotoEnvironment(previous_); }
  FakePhotoEnvironment(const FakePhotoEnvironment&) = delete;
  FakePhotoEnvironment& operator=(const FakePhotoEnvironment&) = delete;

  PhotoLighting GetLighting() const override { return lighting; }
  Point2 GetLotSize() const override { return lot; }
  // Filling backdrop is not enough: the answer stays null until hasBackdrop is set. The pointer
  // leads into this fake and is valid only while the fake lives.
  const PhotoBackdrop* GetBackdrop() const override { return hasBackdrop ? &backdrop : nullptr; }

  PhotoLighting lighting;
  Point2 lot{1200.0f, 1200.0f};
  PhotoBackdrop backdrop;
  bool hasBackdrop = false;

 private:
  PhotoEnvironment* previous_ = nullptr;
};

// The image size comes first, then the size of the texture holding it; a texture larger than its
// image means padding. Other fields of the info keep their defaults.
inline PhotoTextureInfo TextureOf(int imageWidth, int imageHeight, int textureWidth,
                                  int textureHeight) {
  PhotoTextureInfo info;
  info.imageWidth = imageWidth;
  info.imageHeight = imageHeight;
  info.textureWidth = textureWidth;
  info.textureHeight = textureHeight;
  return info;
}

// The key lines an object writes.
template <class T>
QStringList SaveLines(T& object) {
  DynMemStream memory;
  PersistStream writer(&memory, false, false);
  object.Save(writer);
  // The stream holds UTF-16 text, so its byte count is halved to get characters. QString copies
  // them, which lets the result outlive the local stream.
  QString text(reinterpret_cast<const QChar*>(memory.Data()),
               static_cast<qsizetype>(memory.Content().size() / 2));
  QStringList lines = text.split(QStringLiteral("\r\n"));
  // A closing line break makes split return one empty string too many: "A=1\r\n" gives "A=1" and
  // "". Just that last one is removed, so blank lines elsewhere survive. An object that writes
  // nothing gives an empty list.
  if (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();
  return lines;
}

template <class T>
void LoadLines(T& object, const QStringList& lines) {
  DynMemStream memory;
  for (const QString& line : lines) memory.WriteLine(line);
  // Writing leaves the stream at its end, so without going back to the start the reader would find
  // nothing.
  memory.Rewind();
  PersistStream reader(&memory, true, false);
  object.Load(reader);
}

inline QStringList KeysOfLines(const QStringList& lines) {
  QStringList keys;
  for (const QString& line : lines) {
    QString key = line.section(QLatin1Char('='), 0, 0);
    // A key may carry a prefix between two # signs, which is cut off: "#12#Name=5" first becomes
    // "#12#Name", then "Name". Order and duplicates are kept, so a test can compare the whole
    // sequence.
    if (key.startsWith(QLatin1Char('#'))) key = key.section(QLatin1Char('#'), 2);
    keys.append(key);
  }
  return keys;
}

// The value of the first line of the key ("" when none).
inline QString ValueOf(const QStringList& lines, const QString& key) {
  for (const QString& line : lines) {
    QString name = line.section(QLatin1Char('='), 0, 0);
    if (name.startsWith(QLatin1Char('#'))) name = name.section(QLatin1Char('#'), 2);
    // Everything after the first = is returned, so "A=b=c" gives "b=c". Letter case is ignored in
    // the key.
    if (name.compare(key, Qt::CaseInsensitive) == 0) return line.section(QLatin1Char('='), 1);
  }
  return QString();
}
