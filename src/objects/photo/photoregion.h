#pragma once
// PhotoRegion: a ground area painted over the photograph with a tiled
// texture in perspective (a lawn, a patio, a gravel bed). The texture is
// laid on an imaginary ground plane tilted away from the viewer by the
// "Perspective" value (0 to 60 degrees) and projected back into the photo
// plane, so tiles shrink with height in the picture; it is drawn with
// perspective-correct interpolation. The outline's height is normalised to
// 50 units before mapping, so a region of any height shows the same number
// of tiles from bottom to top. Advanced values offset, stretch and skew the
// pattern. A region casts no shadow.

#include <QString>
#include <cstdint>
#include <vector>

#include "objects/photo/photoshape.h"

template <class T>
class PropTable;

class PhotoRegion : public PhotoShape {
 public:
  static constexpr int kClassId = kClassPhotoRegion;

  // Property ids.
  static constexpr int kPropSize = 12;
  static constexpr int kPropAngle = 13;
  static constexpr int kPropPerspective = 14;
  static constexpr int kPropAdvancedGroup = 15;
  static constexpr int kPropOffsetX = 16;
  static constexpr int kPropOffsetY = 17;
  static constexpr int kPropStretchX = 18;
  static constexpr int kPropStretchY = 19;
  static constexpr int kPropSkew = 20;

  static constexpr const char* kDefaultRegionTexture = "data\\region\\grass13.jpg";
  // The file version written; below 301 the size is on the old scale.
  static constexpr int kVersion = 302;
  static constexpr int kSizeScaleVersion = 301;

  PhotoRegion(int id, uint32_t serial);
  ~PhotoRegion() override;

  int GetClassId() const override { return kClassId; }
  // "Persp", "PicSize", "PicAngle", "Version", then "Skew", "OffsetX",
  // "OffsetY", "StretchX", "StretchY" (tagged 302), then everything
  // PhotoShape writes. A missing key keeps the current value; values that
  // are not finite are refused and the ranged ones are kept in range.
  void Load(PersistStream& stream) override;
  void Save(PersistStream& stream) override;
  void SetProp(int propertyId, const QString& text, const BlobList* blocks = nullptr) override;
  void GetProp(int propertyId, QString& out, BlobList* blocks = nullptr) const override;
  void GetProps(PropRecordList& list) override;
  // One line: the region's texture, quantity 1.
  void AddToMaterialsList() override;

  bool WantsTextureAlpha() const override { return false; }
  void Rebuild() override;
  void DrawShape(RenderContext& context) override;
  void FitToTexture() override {}

  // The add tool's set-up: the three values, then the shape's set-up
  // without shadow.
  void InitFromPoints(const std::vector<Point3>& points, const std::vector<int32_t>& kinds,
                      const QString& texture, bool flipHoriz, bool flipVert, float perspective,
                      float size, float angle);
  using PhotoShape::InitFromPoints;

  float GetSize() const { return size_; }
  float GetAngleDegrees() const { return angle_; }
  float GetPerspective() const { return perspective_; }
  float GetSkew() const { return skew_; }
  float GetStretchX() const { return stretchX_; }
  float GetStretchY() const { return stretchY_; }
  float GetOffsetX() const { return offsetX_; }
  float GetOffsetY() const { return offsetY_; }
  // One vertex per outline point: the point, its depth on the tilted
  // ground in y, and its texture coordinates.
  const std::vector<PhotoVertex>& GetVertices() const { return vertices_; }

  // The texture matrix of the pattern for the normalised outline's centre
  // and the height factor k (see Rebuild).
  Matrix4 PatternMatrix(const Point3& centre, float heightFactor) const;

  // The size of a file older than version 301, on today's scale (1..100).
  static float ConvertOldSize(float oldSize);

  static PropRecordList& ClassPropList();

 private:
  // The region's properties, declared once.
  static const PropTable<PhotoRegion>& Props();

  float size_ = 50.0f;
  float angle_ = 0.0f;        // degrees
  float perspective_ = 50.0f;
  float skew_ = 0.0f;
  float stretchX_ = 0.0f;
  float stretchY_ = 0.0f;
  float offsetX_ = 0.0f;
  float offsetY_ = 0.0f;
  std::vector<PhotoVertex> vertices_;
};

using CreatorPhotoRegion = ListedClassCreator<PhotoRegion>;
ControlCreator* GetCreatorPhotoRegion();
