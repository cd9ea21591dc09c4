#pragma once
// CadSymbol: a ready-made drawing placed on the plan (a north arrow, a door
// swing, a plant symbol, a logo).
//
// The drawing comes from the file named by the symbol's path: a picture,
// drawn as a textured rectangle lying flat in the plan, or a symbol file
// (".sym"), whose plan objects the symbol loads, owns and draws as its
// contents. Either way the symbol has a centre, a plan size (width along x,
// length along z), an angle about the vertical axis, a mirror flag, a
// keep-proportions flag and a transparency.
//
// The contents are live controls of the control table but not members of
// the scene's object list: each has no owner link and lies on the symbol's
// layer. Each keeps its matrix relative to the symbol; the symbol's world
// matrix places them all.
//
// A symbol file is key=value text of the design-file kind, read without a
// file version: "Count" first, then per object a "[Class]" line naming its
// class and the object's own keys. Only the classes a symbol can be made of
// (IsSymbolPartClass) are created from it; a file that names itself, also
// through nested symbols, is not read again, and one file with all its
// nested files makes and reads only so much.

#include <QString>
#include <memory>
#include <vector>

#include "objects/plan/cadobject.h"
#include "objects/plan/planrender.h"
#include "geometry/shape.h"

class BlobList;
class PropRecordList;
template <class T>
class PropTable;

class CadSymbol : public CadObject {
 public:
  static constexpr int kClassId = kClassCadSymbol;

  // Property ids.
  static constexpr int kPropTitle = 2;
  static constexpr int kPropOptions = 3;
  static constexpr int kPropSymbol = 4;
  static constexpr int kPropAngle = 5;
  static constexpr int kPropAspect = 6;
  static constexpr int kPropWidth = 7;
  static constexpr int kPropLength = 8;
  static constexpr int kPropTransparency = 9;
  static constexpr int kPropBreak = 10;

  // The limits of each size value and the size a new picture comes in at.
  static constexpr float kMinSize = 1.0f;
  static constexpr float kMaxSize = 6000.0f;
  static constexpr float kDefaultSize = 120.0f;
  // The texture options of the picture: with alpha, padded to power-of-two
  // sizes.
  static constexpr int kPictureOptions = 9;
  // Drawn into the object-id buffer only below this transparency.
  static constexpr float kIdTransparencyLimit = 30.0f;

  CadSymbol(int id, uint32_t serial);
  // Queues the contents for deletion.
  ~CadSymbol() override;

  int GetClassId() const override { return kClassId; }

  // A symbol with nothing to draw deletes itself from the scene.
  void Update() override;
  // The plan object's keys, then "Path", "Pos", "Size", "Angle", "Aspect",
  // "Transp", "Mirror"; loading then loads the drawing and rebuilds.
  void Load(PersistStream& stream) override;
  void Save(PersistStream& stream) override;

  void DrawModel(RenderContext& context) override;
  // The screen rectangle as the selection frame; nothing while updating.
  void DrawPlanOutline(RenderContext& context) override;
  // The footprint, picked on the ground plane: only by the select pick of
  // the plan and top-down views.
  void HitTest(PickContext& context) override;
  // The footprint's screen rectangle; false in the perspective view.
  bool GetScreenRect(ScreenRect& out, int flag) override;
  // The contents' bounds and the picture's rectangle, worked out again
  // when they changed.
  BoundingBox GetBounds() const override;
  void SetLink(const Control* owner) override;
  void GetAssetName(QString& out) const override { out = path_; }
  void GetCenter(Point3& out) const override { out = pos_; }
  void GetScale(Point3& out) const override { out = Point3(size_.x, 1.0f, size_.y); }
  // Radians.
  float GetAngle() const override;
  // Centre = anchor + offset, at height 0.
  void Move(const Matrix4& start, const Point3& anchor, const Point3& offset, bool flag1,
            bool flag2) override;
  // The centre turned about the pivot by the turn; the angle is the start
  // angle less the turn.
  void Rotate(const Matrix4& start, const Point3& pivot, const Point3& anchor, float angle,
              float addedAngle) override;
  // The centre scaled about the pivot; width and length from the start
  // scale.
  void Scale(const Matrix4& start, const Point3& pivot, const Point3& anchor,
             const Point3& scale, const Point3& addedScale) override;
  Matrix4 GetMatrix() const override { return world_; }
  // Splits the matrix into centre, plan scale, angle and mirroring.
  void SetMatrix(const Matrix4& matrix) override;
  // The picture's corners, edge midpoints and edges (not for a picture
  // with alpha), then the contents' snap points; only near the bounds.
  void CollectSnapPoints(SnapQuery& query) override;
  void BakeTransform(const Matrix4& matrix) override;
  void SetProp(int propertyId, const QString& text, const BlobList* blocks = nullptr) override;
  void GetProp(int propertyId, QString& out, BlobList* blocks = nullptr) const override;
  void GetProps(PropRecordList& list) override;
  // The panel of its own kind.
  PanelRequest GetPanelRequest(const std::vector<Object*>& selection) const override {
    return PanelRequest::ForSelection(kClassId, selection);
  }

  // Draws the contents and the picture at the symbol's opacity times the
  // given one.
  void DrawPlan(RenderContext& context, float elevation, float opacity) override;
  // The contents and the picture into the object-id buffer, unless the
  // symbol is mostly transparent.
  void AddFillToBatch(IdBuffer& buffer, float elevation) override;
  // Size from the natural size when its width is 0, limited, the length
  // from the proportions when they are kept; then the world matrix.
  void Rebuild() override;

  // ---- Setting the symbol up.

  // Takes the placement and options; loads the drawing when forced or when
  // the path differs (without regard to case) from the current one; then
  // rebuilds. True when the drawing was loaded.
  bool SetSymbol(const QString& path, const Point3& position, const Point2& size, float angle,
                 float transparency, bool keepProportions, bool forceReload);
  // Centre, size and angle (the symbol turns by minus the angle); rebuilds.
  void SetPlacement(const Point3& position, const Point2& size, float angle);
  // The limits each size value is clamped to when the symbol rebuilds
  // (kMinSize and kMaxSize unless set).
  void SetSizeLimits(float minimum, float maximum) {
    minSize_ = minimum;
    maxSize_ = maximum;
  }
  // Stores the path's relative form and loads the symbol file or picture
  // it names.
  void SetPath(const QString& path);
  const QString& GetPath() const { return path_; }

  // Takes the objects over as the contents (the list is emptied), centred
  // on the symbol's origin; the natural size becomes their plan extent.
  // The caller rebuilds.
  void SetContents(std::vector<Object*>& objects);
  // Appends the content objects to the list.
  void GetContents(std::vector<Object*>& out) const;
  // Queues the contents for deletion and drops the picture.
  void ClearContents();

  // ---- The parts: the contents by index, in the order of the symbol file.

  int GetPartCount() const { return static_cast<int>(contents_.size()); }
  // The part of the index; null outside the list or when it is gone.
  Object* GetPart(int index) const;
  // Each part's placement relative to the symbol, by part index.
  const std::vector<Matrix4>& GetPartMatrices() const { return contentMatrices_; }
  // Replaces one part's placement (an index outside the parts changes
  // nothing). The parts move when the symbol next applies its matrix
  // (Rebuild, SetMatrix); the bounds are worked out again at the next
  // query.
  void SetPartMatrix(int index, const Matrix4& matrix);
  // Places the contents and the picture's rectangle by the matrix.
  void SetWorldMatrix(const Matrix4& matrix);

  // ---- State.

  const Point3& GetPosition() const { return pos_; }
  const Point2& GetSize() const { return size_; }
  const Point2& GetNaturalSize() const { return naturalSize_; }
  // Degrees.
  float GetAngleDegrees() const { return angle_; }
  float GetTransparency() const { return transparency_; }
  bool KeepsProportions() const { return aspect_; }
  bool IsMirrored() const { return mirror_; }
  bool HasPicture() const { return picture_ != nullptr; }
  const PlanPicture* GetPicture() const { return picture_.get(); }
  // The picture's rectangle (valid with a picture).
  const PlanQuad& GetQuad() const { return quad_; }
  const Polyline& GetFootprint() const { return footprint_; }
  int GetContentCount() const;

  // The default-property list of the symbol add tool, built on first use.
  static PropRecordList& ClassPropList();
  // The size, angle, transparency and switches.
  static const PropTable<CadSymbol>& Props();

 private:
  // The drawing of the path.
  void LoadPicture();
  void LoadSymbolFile();
  // The live content objects.
  std::vector<Object*> LiveContents() const;
  // Size.y from Size.x by the natural proportions, and the reverse.
  float Ratio() const;

  std::shared_ptr<PlanPicture> picture_;
  bool hasQuad_ = false;
  PlanQuad quad_;
  QString path_;
  std::vector<ControlRef> contents_;
  std::vector<Matrix4> contentMatrices_;
  Point3 pos_;
  Point2 size_{kDefaultSize, kDefaultSize};
  Point2 naturalSize_{kDefaultSize, kDefaultSize};
  float minSize_ = kMinSize;
  float maxSize_ = kMaxSize;
  float angle_ = 0.0f;         // degrees
  float transparency_ = 0.0f;  // percent
  bool aspect_ = true;
  Matrix4 world_;
  Polyline footprint_;
  bool mirror_ = false;
  mutable bool boundsDirty_ = true;
};

// True for the classes a symbol can be made of: kinds of CadShape, CadText,
// CadDim, CadLabel, CadPlantLabel and CadSymbol.
bool IsSymbolPartClass(const Object& object);
bool IsSymbolPartClassId(int classId);

using CreatorCadSymbol = ListedClassCreator<CadSymbol>;

ControlCreator* GetCreatorCadSymbol();
