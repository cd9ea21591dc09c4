#pragma once
// WallObject: a library model set into the wall of a building (a window, a
// door, a wall light).
//
// A wall object does not stand on the ground. It is attached to one wall
// segment of its building (objects/general/wallhost.h) at a fraction of the
// segment's length and at an elevation above the wall's foot, and follows
// the building whenever the building changes. The model's "trim" parts take
// the building's trim colour, and textures with coded alpha are re-coloured
// in that colour too.
//
// The class is the abstract base of Window, Door and BuildingLight. Its
// base (objects/builders/gatebase.h) holds the model with its per-part
// material overrides and the attachment; the class keeps the placement
// (elevation, size, three flip flags), the cached bounds and the plan
// height. A wall object without a building is invalid and is dropped
// after loading.
//
// The model and the overrides live in the rendering layer: the model comes
// from the application's model cache through the accessories' model maker
// (objects/general/accessory.h), the trim colour goes in through
// WallTrimPainter (objects/general/walltrim.h).
//
// Hortane Photo gives every wall object a plan symbol as well: a CadSymbol
// it owns (a live control outside the scene's object list) loaded from a
// symbol file ("Symbol"), fitted to the opening and the host's plan wall
// line. In the plan view, while the host building's plan appearance is
// custom, the symbol is drawn, picked and framed in place of the model.

#include <QString>
#include <cstdint>
#include <memory>
#include <vector>

#include "core/creator.h"
#include "geometry/box.h"
#include "geometry/matrix4.h"
#include "geometry/point.h"
#include "objects/builders/gatebase.h"
#include "objects/general/wallhost.h"

class CadSymbol;
class PropRecordList;
template <class T>
class PropTable;

class WallObject : public GateBase {
 public:
  static constexpr int kClassId = kClassWallObject;

  // Property ids.
  static constexpr int kPropTitle = 2;
  static constexpr int kPropGroup = 3;
  static constexpr int kPropModel = 4;
  static constexpr int kPropWidth = 5;
  static constexpr int kPropHeight = 6;
  static constexpr int kPropElevation = 7;
  static constexpr int kPropSymbol = 9;  // Hortane Photo
  static constexpr int kPropEnableBump = 10;

  // The default-property list's record ids that InitAt reads.
  static constexpr int kDefaultModelRecord = 4;
  static constexpr int kDefaultElevationRecord = 7;
  static constexpr int kDefaultSymbolRecord = 9;

  // The block of a model value's blob list that carries the plan symbol,
  // so that undoing a model change brings its symbol back.
  static constexpr int kSymbolBlock = 2;
  // Plan symbols: their folder, the generic one and the fitting limits.
  static constexpr const char* kSymbolFolder = "data\\symbol\\other\\";
  static constexpr const char* kDefaultSymbol = "data\\symbol\\other\\Window1.sym";
  static constexpr float kMinSymbolWidth = 1.0f;
  static constexpr float kMinPlanLineWidth = 0.1f;

  static constexpr uint32_t kUpdatePriority = 0x0D000000;
  static constexpr float kMinSize = 12.0f;
  static constexpr float kMaxSize = 120.0f;
  // How far a wall object may reach below the wall's foot and above its
  // top, and the wall height assumed at a tall outline point.
  static constexpr float kElevationMargin = 120.0f;
  static constexpr float kTallWallHeight = 1800.0f;
  // A vertical move that ends this close to elevation 0 snaps onto it.
  static constexpr float kElevationSnap = 6.0f;
  // A model less deep than this is set further back into the wall.
  static constexpr float kThinModel = 0.25f;
  static constexpr float kThinModelSetBack = 1.5f;

  // No model, no host, elevation and size 0, natural size (1, 1, 1), size
  // limits 12 and 120, flips off, enhanced surface detail on; the object may
  // receive and cast shadows.
  WallObject(int id, uint32_t serial);
  // Leaves its building's list and drops the plan symbol.
  ~WallObject() override;

  int GetClassId() const override { return kClassId; }
  // The Object keys, then "Version" (101), "Path", "Xform", "Elevation",
  // "Width", "Height", "FlipHoriz", "FlipVert", "Mirrored", the attachment
  // ("Index", "Magic", "ID", "Dist"), "EnableBump" and "CustMats" with the
  // overrides. Loading takes the model, the size and the overrides, then
  // registers with the stored building, or attaches to the nearest wall of
  // any building when the stored one is gone.
  void Load(PersistStream& stream) override;
  void Save(PersistStream& stream) override;
  // A building stored after its wall objects is found here, once the whole
  // block has been read.
  void RemapRefs(PersistStream& stream) override;

  // The symbol's outline while it stands in for the model, else the base
  // outline; nothing while updating.
  void DrawPlanOutline(RenderContext& context) override;
  // The model; while the symbol stands in for it, the symbol from the
  // deferred list at the plan height.
  void DrawModel(RenderContext& context) override;
  // Only the symbol, while it stands in for the model, goes into the id
  // buffer.
  void DrawIds(IdBuffer& buffer) override;
  // The plan height: the building's drape offset + 1, 0 without a building.
  float GetDrapeOffset() const override { return planHeight_; }
  Model* GetModel() const override { return model_; }
  // The model, in the top-down and perspective picks; while the symbol
  // stands in for it, the symbol's plan outline on the ground plane.
  void HitTest(PickContext& context) override;
  // The symbol's rectangle while it stands in for the model, else the
  // model's.
  bool GetScreenRect(ScreenRect& out, int flag) override;
  uint32_t GetUpdatePriority() const override { return kUpdatePriority; }
  // The model's bounds at the last placement, grown by the plan symbol's
  // plan extent (whether or not it is shown).
  BoundingBox GetBounds() const override { return bounds_; }
  // The building when the stored reference resolves to one.
  Object* GetHost() const override;
  // A model replaced in the library: when it is the source of this
  // object's instance, the new file is taken with the current placement.
  void ReplaceModel(Model* model, const QString& newPath) override;
  // The base decrement, then placed again.
  int EndUpdate() override;
  void GetCenter(Point3& out) const override { out = root_.GetTranslation(); }
  // (x of the placement, Elevation, z of the placement).
  void GetAnchor(Point3& out) const override;
  // Size / natural size.
  void GetScale(Point3& out) const override;
  // Vertical: a new elevation (clamped to the wall, snapping onto 0);
  // horizontal: along the wall to the nearest wall point. Nothing while
  // the building itself is selected and in the scene: the object moves
  // with it.
  void Move(const Matrix4& start, const Point3& anchor, const Point3& offset, bool vertical,
            bool snap) override;
  // Resizing with the scale tool: width and height kept within the size
  // limits.
  void Scale(const Matrix4& start, const Point3& pivot, const Point3& anchor,
             const Point3& startScale, const Point3& factor) override;
  // Places the model: with a building (not being edited), on the nearest
  // point of its wall.
  void SetMatrix(const Matrix4& matrix) override;
  void SetElevation(float inches) override;
  bool CanLift() const override { return true; }
  // The nearest wall point of the building in the snap mode.
  bool SnapPoint(Point3& out, const Point3& point, int mode) override;
  // Mirrored through the matrix: FlipHoriz and Mirrored toggle.
  void BakeTransform(const Matrix4& matrix) override;
  // FlipHoriz and Mirrored toggle and the position along the segment turns
  // round; the building re-places its wall objects afterwards.
  void Flip() override;
  void SetProp(int propertyId, const QString& text, const BlobList* blocks = nullptr) override;
  void GetProp(int propertyId, QString& out, BlobList* blocks = nullptr) const override;
  void GetProps(PropRecordList& list) override;
  void SetPartMaterials(const MaterialOverrides& list) override;
  void GetPartMaterials(MaterialOverrides& out) const override;

  // ---- The wall object's own operations.

  // A new object at the position: the model path (record 4) and elevation
  // (record 7, default 0) of the default-property list.
  virtual void InitAt(const Point3& position, const PropRecordList& defaults);
  // Takes the model file and places it with the matrix: the trim colour,
  // the overrides (dropped when the file changed), the natural size (the
  // size too when it is zero), the placement and the tinted textures.
  virtual void SetModel(const QString& path, const Matrix4& matrix);

  // The elevation, the model at its natural size and the position.
  void Setup(const QString& path, const Point3& position, float elevation);
  // Elevation kept within reach of the building's wall (unchanged without
  // a building); Elevation itself is left as it is.
  float ClampElevationToWall() const;
  // The placement in the wall of the attachment's building; false when the
  // attachment names no building or a point the outline does not have.
  bool ComputeWallMatrix(const OutlineAttachment& attachment, Matrix4& matrix,
                         Matrix4* frame = nullptr) const;
  // Attaches to the attachment's building and takes its place in the wall;
  // false (nothing changed) when it cannot be placed there.
  bool AttachToWall(const OutlineAttachment& attachment);
  // Placed again after the building changed: a new trim colour re-colours
  // the model.
  void FollowHost();

  // ---- The plan symbol (Hortane Photo; no symbol in Hortane Pro).

  // The symbol file for the current model, given the one asked for: the
  // base keeps it; the kinds choose their own (Door, Window, BuildingLight).
  virtual QString GetDefaultSymbol(const QString& current) const { return current; }
  // Whether the symbol stands in for the model now: the main view shows
  // the plan and the host is a building whose plan appearance is custom.
  bool UsesPlanSymbol() const;
  // Loads the symbol file (an empty name, or one whose file is missing,
  // goes through GetDefaultSymbol first), sorts a newly loaded symbol's
  // parts into the opening and the swing, then places the object again,
  // which fits the symbol.
  void LoadSymbol(const QString& name);
  // Fits the symbol's parts to the width and the host's plan wall line and
  // places the symbol by the wall frame (the model's placement before its
  // own centring and mirroring, with the size's scaling in it).
  void FitSymbol(const Matrix4& frame);
  // The companion symbol, or null (Hortane Pro).
  CadSymbol* GetPlanSymbol() const;
  // The symbol's file; empty without a symbol.
  QString GetSymbolPath() const;
  // The part indices the last load sorted into the opening and the swing.
  const std::vector<int>& GetOpeningParts() const { return openingParts_; }
  const std::vector<int>& GetSwingParts() const { return swingParts_; }

  // ---- Fields.

  float GetElevation() const { return elevation_; }
  const Point3& GetSize() const { return size_; }
  const Point3& GetNaturalSize() const { return naturalSize_; }
  float GetMinSize() const { return minSize_; }
  float GetMaxSize() const { return maxSize_; }
  uint32_t GetTrimColour() const { return trimColour_; }
  bool IsFlippedHorizontally() const { return flipHoriz_; }
  bool IsFlippedVertically() const { return flipVert_; }
  bool IsMirrored() const { return mirrored_; }
  bool IsBumpEnabled() const { return enableBump_; }

  // The class's default-property list: an empty title, the options group,
  // the model picture picker with the default model, the elevation 0.
  static PropRecordList& ClassPropList();
  // The wall object's own properties: the size and the elevation; the
  // flips and the surface detail switch, which the kinds offer.
  static const PropTable<WallObject>& Props();

 protected:
  void SetSizeLimits(float minimum, float maximum) {
    minSize_ = minimum;
    maxSize_ = maximum;
  }
  void SetMirrored(bool on) { mirrored_ = on; }
  void SetFlippedHorizontally(bool on) { flipHoriz_ = on; }
  void SetFlippedVertically(bool on) { flipVert_ = on; }
  // The building of the stored attachment, or null.
  WallHost* Host() const;
  // The model's box with its root matrix set to identity (restored after);
  // the natural box (0 to 1 in each axis) without a model.
  BoundingBox LocalBounds() const;
  // The panel's options group and the records after it (4 to 7).
  void AddRecords(PropRecordList& list);
  // The surface detail switch's record, which the kinds show.
  void AddBumpRecord(PropRecordList& list);

  // ---- The host: the buildings of the scene. A wall's point scores its
  // distance plus 0.01 x the building's elevation.

  bool FindHostPoint(Object& candidate, const Point3& point, int snapMode, OutlineAttachment& found,
                     float& score) override;
  bool AttachToHost(const OutlineAttachment& attachment) override {
    return AttachToWall(attachment);
  }
  void LeaveHost() override;

 private:
  // Loading: the stored building when it was not read yet, and the
  // position to look for a wall from.
  bool pendingAttach_ = false;
  ControlRef pendingHost_;
  Point3 pendingPoint_;
  float elevation_ = 0.0f;
  float planHeight_ = 0.0f;
  uint32_t trimColour_ = 0;
  Point3 size_;
  Point3 naturalSize_{1.0f, 1.0f, 1.0f};
  float minSize_ = kMinSize;
  float maxSize_ = kMaxSize;
  BoundingBox bounds_;
  bool flipHoriz_ = false;
  bool flipVert_ = false;
  bool mirrored_ = false;
  bool enableBump_ = true;
  // Hortane Photo: the plan symbol, its parts' placements as loaded and
  // the parts sorted into the opening band and the swing.
  ControlRef symbol_;
  std::vector<Matrix4> symbolPartMatrices_;
  std::vector<int> openingParts_;
  std::vector<int> swingParts_;

  void RefreshBounds();
  // The point of the wall a placement matrix stands for: its origin, or for
  // a mirrored placement the model's point mirrored onto the origin.
  Point3 WallPointOf(const Matrix4& matrix) const;
  void AttachToNearestWall(const Point3& point);
  // Placed again where it is: in the wall by the attachment, else by the
  // current matrix.
  void PlaceAgain();
  // The symbol's share of the bounds.
  void AddSymbolBounds();
  // The symbol pass of a move: the matrix and wall frame of the placement.
  void PlaceModelAndSymbol(const Matrix4& placed, const Matrix4& frame);
};

// The creator of WallObject: abstract, it makes nothing; it registers the
// default-property list the derived types build on.
class CreatorWallObject final : public AbstractClassCreator<kClassWallObject> {
 public:
  void BuildPropList() override;
};

ControlCreator* GetCreatorWallObject();
