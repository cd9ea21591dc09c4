#pragma once
// PhotoShape: the base of the flat photo objects, an outline lying in the
// photo plane covered with a picture or texture (pictures, regions, plants
// and masks). It owns the outline, the texture, the two mirror flags and
// the shadow flag, their keys and properties, picking, the plan outline,
// the fitting of a rectangle to its texture's proportions and the textured
// drawing with a projected shadow that pictures and plants share.
//
// PhotoMask: a closed outline that repaints the photograph itself over
// everything drawn before it, so that part of the photograph (a trunk, a
// railing, a wall) comes back in front of photo objects placed behind it.
//
// Flat photo shapes draw with the depth comparison set to always pass: of
// two overlapping shapes the later (higher render priority) one is seen.

#include <QString>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <vector>

#include "geometry/box.h"
#include "geometry/shape.h"
#include "objects/photo/photoobject.h"
#include "objects/photo/photorenderer.h"

class BlobList;
class PersistStream;
class PropRecordList;
template <class T>
class PropTable;

class PhotoShape : public PhotoObject {
 public:
  static constexpr int kClassId = kClassPhotoShape;

  // Property ids.
  static constexpr int kPropPictureGroup = 3;
  static constexpr int kPropTexture = 4;
  static constexpr int kPropShadow = 5;
  static constexpr int kPropFlipHoriz = 6;
  static constexpr int kPropFlipVert = 7;
  static constexpr int kPropShapeGroup = 8;
  static constexpr int kPropEditPoints = 9;
  static constexpr int kPropCurveType = 10;
  // The kinds' own title.
  static constexpr int kPropKindTitle = 11;

  // The texture read when a file names none.
  static constexpr const char* kDefaultTexture = "data\\picture\\tree12.tga";
  // The geometry block of the texture property's undo copy: the outline's
  // transform (16 floats) and its four points (x, y, z each).
  static constexpr uint32_t kGeometryBlockSize = 112;

  // Empty outline, no texture, flips off, shadow on; clears the same
  // Object flags as PhotoObject.
  PhotoShape(int id, uint32_t serial);
  ~PhotoShape() override;

  int GetClassId() const override { return kClassId; }
  // DrawShape and nothing else (no frustum test, no deferral).
  void Draw(RenderContext* context) override;
  // After the Object keys: the outline ("Xform", "NumCurves", the curves),
  // "RenderPriority" (pulled into the photo group), "Texture", "FlipHoriz",
  // "FlipVert", "Shadow". Loading takes the texture (without fitting) and
  // rebuilds.
  void Load(PersistStream& stream) override;
  void Save(PersistStream& stream) override;
  // Pictures and plants outside point editing: the screen rectangle;
  // otherwise the outline (with its handles when selected in point
  // editing).
  void DrawPlanOutline(RenderContext& context) override;
  // In the plan camera, for object picks: a pick that meets the photo plane
  // within the bounds (inside the outline unless the kind picks by
  // rectangle) hits there.
  void HitTest(PickContext& context) override;
  bool GetScreenRect(ScreenRect& out, int flag) override;
  BoundingBox GetBounds() const override { return bounds_; }
  // The Object behaviour, then a rebuild, whether or not the count reached
  // zero.
  int EndUpdate() override;
  void GetAssetName(QString& out) const override { out = texture_; }
  Matrix4 GetMatrix() const override { return shape_->xform; }
  // Copies the matrix into the outline's transform and rebuilds.
  void SetMatrix(const Matrix4& matrix) override;
  Shape* GetShape() const override { return shape_.get(); }
  void SetProp(int propertyId, const QString& text, const BlobList* blocks = nullptr) override;
  void GetProp(int propertyId, QString& out, BlobList* blocks = nullptr) const override;
  void GetProps(PropRecordList& list) override;

  // ---- Added operations, in slot order.

  // The set-up of a new shape by an add tool: the top render priority, the
  // flags, one closed curve through the points (identity transform), then
  // the texture.
  virtual void InitFromPoints(const std::vector<Point3>& points, const std::vector<int32_t>& kinds,
                              const QString& texture, bool flipHoriz, bool flipVert, bool shadow);
  // Picked over its whole rectangle (pictures and plants) rather than
  // inside its outline.
  virtual bool PicksByRectangle() const { return false; }
  // Takes the texture with the class's load options, then fits and
  // rebuilds.
  virtual void SetTexture(const QString& path);
  virtual bool WantsTextureAlpha() const { return true; }
  virtual void Rebuild() = 0;
  virtual uint32_t GetTextureLoadFlags() const { return 0; }
  virtual void DrawShape(RenderContext& context) = 0;
  // A four-point outline takes the texture's proportions, keeping its
  // centre, height and orientation; other outlines stay.
  virtual void FitToTexture();

  // ---- Shared.

  // The strip with its cast shadow (when the shadow flag and the preset
  // allow) and then over everything before it; nothing without both
  // buffers or with two vertices or fewer.
  void DrawTexturedWithShadow(RenderContext& context, const std::vector<PhotoVertex>& vertices,
                              const std::vector<uint16_t>& indices);

  const QString& GetTexture() const { return texture_; }
  const PhotoTextureInfo& GetTextureInfo() const { return textureInfo_; }
  bool IsFlippedHoriz() const { return flipHoriz_; }
  bool IsFlippedVert() const { return flipVert_; }
  bool CastsShadow() const { return shadow_; }
  // The texture load options: the class's, with alpha when wanted.
  uint32_t TextureOptions() const;

  // The shape's class list from its second record on, as the kinds build
  // theirs: records 3, 4, 6, 7, 5, 8 and 10.
  static PropRecordList& ClassPropList();

 protected:
  // Looks the texture up and keeps it (no fitting, no rebuild).
  void TakeTexture(const QString& path);
  void SetBounds(const BoundingBox& bounds) { bounds_ = bounds; }
  // Re-evaluates the outline; the bounds become its bounds.
  void UpdateOutlineAndBounds();
  // Replaces the outline by one closed curve through the points with zero
  // curve values and the transform.
  void SetOutline(const Matrix4& matrix, const std::vector<Point3>& points);
  // The photo shape's records after the title, in order.
  void AddShapeRecords(PropRecordList& list) const;
  // The same of a shape, or of the defaults (no shape), but those of the
  // ids given.
  static void AddShapeRecordsBut(const PhotoShape* shape, PropRecordList& list,
                                 std::initializer_list<int> without);

  // What a new picture-like shape takes from its default list: picture,
  // flips and shadow, and the picture's width over height (1 when the
  // picture cannot be described).
  struct NewLook {
    QString picture;
    bool flipHoriz = false;
    bool flipVert = false;
    bool shadow = true;
    float aspect = 1.0f;
  };
  static NewLook ReadNewLook(const PropRecordList& defaults, const char* defaultPicture);

  std::unique_ptr<Shape> shape_;

 private:
  // The flips and the shadow, declared once.
  static const PropTable<PhotoShape>& Props();

  BoundingBox bounds_;
  QString texture_;
  PhotoTextureInfo textureInfo_;
  bool flipHoriz_ = false;
  bool flipVert_ = false;
  bool shadow_ = true;
};

// The abstract class's creator: it makes nothing.
class CreatorPhotoShape final : public AbstractClassCreator<kClassPhotoShape> {
 public:
  void BuildPropList() override;
};
ControlCreator* GetCreatorPhotoShape();

class PhotoMask : public PhotoShape {
 public:
  static constexpr int kClassId = kClassPhotoMask;

  PhotoMask(int id, uint32_t serial);
  ~PhotoMask() override;

  int GetClassId() const override { return kClassId; }
  // A mask names no main asset.
  void GetAssetName(QString& out) const override { out.clear(); }
  // The "Shape" group only.
  void GetProps(PropRecordList& list) override;

  bool WantsTextureAlpha() const override { return false; }
  // The outline, facing up, clipped to the lot rectangle.
  void Rebuild() override;
  // The photograph through the backdrop's mapping, tinted by the preset's
  // and the time of day's ambient colours, over everything before it.
  void DrawShape(RenderContext& context) override;
  void FitToTexture() override {}

  // The add tool's set-up: no texture, no flips, no shadow.
  void InitFromPoints(const std::vector<Point3>& points, const std::vector<int32_t>& kinds);
  using PhotoShape::InitFromPoints;

  // The outline as drawn: facing up and clipped; empty when fewer than
  // three points remain.
  const std::vector<Point3>& GetPoints() const { return points_; }

  static PropRecordList& ClassPropList();

 private:
  std::vector<Point3> points_;
};

using CreatorPhotoMask = ListedClassCreator<PhotoMask>;
ControlCreator* GetCreatorPhotoMask();
