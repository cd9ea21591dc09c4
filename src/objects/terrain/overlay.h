#pragma once
// Overlay: a picture laid flat on the ground (a scanned site plan, an aerial
// photograph, a compass) to trace the design over. A rectangle of Width x
// Length inches centred on Pos and turned about the vertical axis by Angle
// degrees; the terrain paints the picture like a ground area, the plan view
// draws it as a textured rectangle, the walkthrough shows it only when asked.
//
// It is a Region whose outline is always the rectangle made from position,
// size and angle: no terrain cut, no border, no editable outline, keys of
// its own. Angle is stored with the sense of the design (the placement turns
// by -Angle about y).

#include <QString>
#include <algorithm>
#include <cstdint>
#include <memory>
#include <vector>

#include "core/creator.h"
#include "geometry/matrix4.h"
#include "geometry/point.h"
#include "objects/terrain/region.h"

class PlanPicture;
class PropRecordList;
struct PropRecord;
template <class T>
class PropTable;

class Overlay : public Region {
 public:
  static constexpr int kClassId = kClassOverlay;
  static constexpr int32_t kVersion = 401;
  static constexpr const char* kDefaultPicture = "data\\overlay\\compass.tga";
  static constexpr const char* kPictureFolder = "data\\overlay\\";

  // Property ids (the region's picture record keeps id 4).
  static constexpr int kPropOverlayTitle = 35;
  static constexpr int kPropTransparency = 36;
  static constexpr int kPropWidth = 37;
  static constexpr int kPropLength = 38;
  static constexpr int kPropAngle = 39;
  static constexpr int kPropScaleEvenly = 40;
  static constexpr int kPropShowInLivewalk = 41;
  static constexpr int kPropResize = 42;

  // The sizes the transforms and the panel hold Width and Length to.
  static constexpr float kMinSize = 12.0f;
  static constexpr float kMaxSize = 18000.0f;
  // The advanced-flags bit of "Render in Perspective view".
  static constexpr uint32_t kAdvPerspective = 0x10;

  // What the terrain's ground pass does with an overlay: skip it, paint it,
  // or paint it grey (on a disabled layer).
  static constexpr int kGroundPassSkip = -1;
  static constexpr int kGroundPassPaint = 2;
  static constexpr int kGroundPassDisabled = 4;

  Overlay(int id, uint32_t serial);
  ~Overlay() override;

  // ---- Control and Object.

  int GetClassId() const override { return kClassId; }
  // The plan view's textured rectangle (nothing in the other views: there
  // the terrain paints the picture).
  void Draw(RenderContext* context) override;
  void Load(PersistStream& stream) override;
  void Save(PersistStream& stream) override;
  // Nothing while the walkthrough runs; otherwise as a region.
  void HitTest(PickContext& context) override;
  bool GetScreenRect(ScreenRect& out, int flag) override;
  PanelRequest GetPanelRequest(const std::vector<Object*>& selection) const override {
    return PanelRequest::ForSelection(GetClassId(), selection);
  }
  void GetCenter(Point3& out) const override { out = pos_; }
  void GetScale(Point3& out) const override { out = Point3(width_, 1.0f, length_); }
  // Radians.
  float GetAngle() const override;
  void Move(const Matrix4& start, const Point3& anchor, const Point3& offset, bool flag1,
            bool flag2) override;
  void Rotate(const Matrix4& start, const Point3& centre, const Point3& startPosition,
              float startAngle, float angle) override;
  void Scale(const Matrix4& start, const Point3& centre, const Point3& startPosition,
             const Point3& startScale, const Point3& addedScale) override;
  Matrix4 GetMatrix() const override { return matrix_; }
  // Transforms go through Move, Rotate and Scale.
  void SetMatrix(const Matrix4& matrix) override {}
  void CollectSnapPoints(SnapQuery& query) override {}
  bool HasNoShape() const override { return true; }
  // Mirroring: the placement takes the matrix and the picture flips.
  void BakeTransform(const Matrix4& matrix) override;
  void AddToMaterialsList() override;
  void SetProp(int propertyId, const QString& text, const BlobList* blocks = nullptr) override;
  void GetProp(int propertyId, QString& out, BlobList* blocks = nullptr) const override;
  void GetProps(PropRecordList& list) override;

  // ---- TerrainRegion: the ground shows through the picture's clear edge
  // and through its transparency.
  bool IsRegionTransparent() const override { return true; }

  // ---- The overlay's own.

  // Sets the overlay up at the position from a default list (the class's
  // when null): size, angle, options, transparency and picture, the next
  // render priority; with "Scale evenly" the length follows the picture.
  void InitAt(const Point3& position, const PropRecordList* defaults);
  // Matrix, outline and picture mapping from position, size and angle;
  // unless the overlay is updating also the bounds and (kind not 0) the
  // terrain painting under the old and new bounds. The region's own steps
  // (the end of an edit, a pending refresh) come here too.
  void Rebuild(int kind) override;

  // The picture stretched once over the rectangle in its own alpha pass,
  // at its opacity, with a transparent rim; not painted in the walkthrough
  // unless asked for there.
  GroundPaint GetGroundPaint(bool walkthrough) const override;
  // How the terrain's ground pass treats the overlay and the opacity it
  // paints with, (100 - Transp) / 100.
  int GroundPass(bool walkthrough) const;
  float GroundOpacity() const { return std::clamp((100.0f - transp_) / 100.0f, 0.0f, 1.0f); }
  // Ground positions to picture coordinates: 0 .. 1 across the rectangle,
  // v running down the picture (up it when mirrored).
  const Matrix4& GetOverlayTextureMatrix() const { return textureMatrix_; }
  // The rectangle's corners in world space, in outline order.
  std::vector<Point3> Corners() const;

  const Point3& GetPos() const { return pos_; }
  float GetWidth() const { return width_; }
  float GetLength() const { return length_; }
  float GetAngleDegrees() const { return angle_; }
  bool GetScaleEvenly() const { return aspect_; }
  bool GetShowInLivewalk() const { return showInLivewalk_; }
  bool GetMirror() const { return mirror_; }
  float GetTransparency() const { return transp_; }
  // The picture's width over its height (1 without a picture or renderer).
  float PictureAspect();
  QString TextureName() const;

  // The class's default-property list, built on first use.
  static PropRecordList& ClassPropList();
  // The overlay's own properties and keys (size, angle, options, mirror,
  // transparency).
  static const PropTable<Overlay>& Props();

 protected:
  // A type built on the overlay binds its materials to its own class.
  Overlay(int id, uint32_t serial, int classId);
  // The picture picker record of a class.
  static PropRecord PickerRecord(const QString& value, const char* folder, int flagsId,
                                 int classId);
  // The sizes in [kMinSize, kMaxSize].
  static float ClampSize(float value);

 private:
  void ApplyPictureAspect();
  // The rectangle's corners in its own frame, in outline order.
  std::vector<Point3> LocalCorners() const;
  // The picture of the name through the plan renderer (kept while the name
  // stays).
  PlanPicture* Picture(const QString& name);

  Matrix4 matrix_;
  Matrix4 textureMatrix_;
  Point3 pos_{0.0f, 0.0f, 0.0f};
  float width_ = 0.0f;
  float length_ = 0.0f;
  float angle_ = 0.0f;  // degrees
  bool aspect_ = true;
  bool showInLivewalk_ = false;
  bool mirror_ = false;
  float transp_ = 0.0f;
  std::shared_ptr<PlanPicture> picture_;
  QString loadedPicture_;
};

using CreatorOverlay = ListedClassCreator<Overlay>;

ControlCreator* GetCreatorOverlay();
