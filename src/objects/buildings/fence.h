#pragma once
// The board fence: posts, rails, boards and optional post caps along a line
// the user draws, following the ground (sloping with it, or stepping in
// level bays). Its proportions and parts come from a style file (".sty",
// key=value) and its look from one texture. Gates sit in it: each one cuts
// an opening into the fence and is placed across it.
//
// The parts are laid out here (fencegeometry.h); the models belong to the
// rendering layer and are reached through FenceBodyMaker (fencebody.h).
// Gates are reached through FenceGateLink (fencegatelink.h).

#include <QString>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "core/control.h"
#include "core/creator.h"
#include "core/object.h"
#include "geometry/box.h"
#include "geometry/matrix4.h"
#include "geometry/point.h"
#include "geometry/shape.h"
#include "objects/buildings/fencebody.h"
#include "objects/buildings/fencegeometry.h"
#include "objects/general/wallhost.h"

class FenceGateLink;
class PersistStream;
class PropRecordList;
template <class T>
class PropTable;

class Fence : public Object {
 public:
  static constexpr int kClassId = kClassFence;

  // Property ids.
  static constexpr int kPropTitle = 2;
  static constexpr int kPropOptionsGroup = 3;
  static constexpr int kPropStyle = 4;
  static constexpr int kPropStepped = 5;
  static constexpr int kPropShadowBox = 6;
  static constexpr int kPropSwitchSides = 7;
  static constexpr int kPropEditPoints = 8;
  static constexpr int kPropShapeOptions = 9;
  static constexpr int kPropCurveCommands = 10;
  static constexpr int kPropAdvancedGroup = 11;
  static constexpr int kPropTexture = 12;
  static constexpr int kPropRailStyle = 13;
  static constexpr int kPropPostHeight = 14;
  static constexpr int kPropPostSpacing = 15;
  static constexpr int kPropRailOffset = 16;
  static constexpr int kPropElevation = 17;
  static constexpr int kPropNumRails = 18;
  static constexpr int kPropCapStyle = 19;
  static constexpr int kPropBoardStyle = 20;
  static constexpr int kPropBoardWidth = 21;
  static constexpr int kPropBoardHeight = 22;
  static constexpr int kPropBoardSpacing = 23;
  static constexpr int kPropBoardOffset = 24;
  static constexpr int kPropSaveStyle = 25;
  static constexpr int kPropInfoGroup = 26;
  static constexpr int kPropLength = 27;

  static constexpr const char* kStyleFolder = "data\\deck_fence\\fence_style\\";
  static constexpr const char* kDefaultStyle = "data\\deck_fence\\fence_style\\fence style1.sty";
  static constexpr const char* kStyleTexture = "data\\deck_fence\\wood11.jpg";
  static constexpr const char* kDefaultTexture = "data\\default\\default_white.jpg";
  static constexpr const char* kTextureFolders = "#material,data\\deck_fence\\";
  static constexpr const char* kModelFolder = "data\\deck_fence\\fence_model\\";
  static constexpr const char* kPostModel = "data\\deck_fence\\fence_model\\fence_post.qvm";
  static constexpr const char* kRailModel = "data\\deck_fence\\fence_model\\fence_rail.qvm";
  // Where "Save Style..." writes, under the user's custom data folder.
  static constexpr const char* kCustomStyleSubfolder = "deck_fence\\fence_style\\Custom\\";
  static constexpr const char* kDefaultCapName = "Pyramid1";
  static constexpr uint32_t kUpdatePriority = 0x12000000;

  Fence(int id, uint32_t serial);
  ~Fence() override;

  // ---- Set-up.

  // One open line through the points (at least two), the add tool's
  // options applied (style, stepping, sides), the style file read with its
  // texture; then a rebuild.
  void InitFromPoints(const std::vector<Point3>& points, const PropRecordList& defaults);
  void InitFromShape(const Shape& shape, int classId, PropRecordList* defaults) override;
  static PropRecordList& ClassPropList();
  // The fence's own properties; the style and the cap style are set by
  // hand (SetProp).
  static const PropTable<Fence>& Props();

  // ---- Style files.

  // Reads the file named by the style; an error message naming it when it
  // does not open (the values stay). False then, and without a style.
  bool LoadStyle(bool takeTexture);
  // Asks for a file in the custom style folder (the dialog registered with
  // SetFenceStyleSaveDialog) and writes the style values there.
  void SaveStyle();
  // Writes "[Class]" and the style values; false (with a message) when the
  // file cannot be written.
  bool WriteStyleFile(const QString& path);
  void WriteStyleProps(PersistStream& stream) const;
  void ReadStyleProps(PersistStream& stream, bool takeTexture);
  static QString CustomStyleFolder();

  // ---- Gates.

  // Lists the gate once and requests a rebuild (unless either is inside an
  // update).
  void AddGate(Object& gate);
  void RemoveGate(Object& gate);
  // The frame of a gate of the width at the attachment: x along the fence
  // segment, at the ground, scaled to the post height. False when the
  // attachment's point is not on the line or is its last point. The
  // attachment's position may be moved away from the fence's ends.
  bool GetGateMatrix(Matrix4& out, OutlineAttachment& attachment, float gateWidth) const;
  // The distance from the point to the nearest point of the fence line,
  // snapped when snapKinds is not 0 and snapping is on; fills the
  // attachment (when given) and the nearest point (when given).
  float FindGatePoint(const Point3& point, OutlineAttachment* attachment, int snapKinds,
                      Point3* nearest);
  // Moves every gate to the nearest point of the edited line.
  void RefitGates();
  const std::vector<ControlRef>& GetGates() const { return gates_; }

  // ---- Object.

  int GetClassId() const override { return kClassId; }
  void Load(PersistStream& stream) override;
  void Save(PersistStream& stream) override;
  void Update() override;
  uint32_t GetUpdatePriority() const override { return kUpdatePriority; }
  BoundingBox GetBounds() const override { return bounds_; }
  Matrix4 GetMatrix() const override;
  void SetMatrix(const Matrix4& matrix) override;
  Shape* GetShape() const override { return outline_.get(); }
  void BakeTransform(const Matrix4& matrix) override;
  void BeginUpdate(int flags) override;
  int EndUpdate() override;
  void GetAssetName(QString& out) const override { out = texture_; }
  void GetAnchor(Point3& out) const override;
  void Move(const Matrix4& start, const Point3& anchor, const Point3& offset, bool vertical,
            bool snap) override;
  bool CanFillet() const override { return false; }
  int32_t InsertSubObject(const Point3& position, int32_t segmentId,
                          std::vector<uint8_t>* undo) override;
  void RestoreSubObject(const std::vector<uint8_t>& saved) override;
  void DeleteSubObjects(const std::vector<int32_t>& ids,
                        std::vector<std::vector<uint8_t>>* undo) override;
  void RestoreCurves(const std::vector<std::vector<uint8_t>>& saved) override;
  void TransferAttached(std::vector<Object*>& targets, int index) override;
  int CountConvertible() const override { return 1; }

  Model* GetModel() const override;
  void HitTest(PickContext& context) override;
  bool GetScreenRect(ScreenRect& out, int flag) override;
  void CollectResources(std::vector<Resource*>& list) override;
  void AddToLightmap(LMapMgr& builder) override;
  void ClearLightmaps() override;
  // "Fence" under "Building", as long as the built bays.
  void AddToMaterialsList() override;

  void GetProps(PropRecordList& list) override;
  void SetProp(int propertyId, const QString& text, const BlobList* blocks = nullptr) override;
  void GetProp(int propertyId, QString& out, BlobList* blocks = nullptr) const override;
  PanelRequest GetPanelRequest(const std::vector<Object*>& selection) const override;

  // ---- Building.

  // Straightens the line, sets it on the ground and, outside an update,
  // lays the parts out, builds the models and re-places the gates.
  void Rebuild();
  // What the next build is made from.
  FenceModelInput MakeModelInput() const;
  const FenceLayout& GetLayout() const { return layout_; }
  bool NeedsRebuild() const { return rebuild_; }
  int GetBuildCount() const { return buildCount_; }

  // ---- Fields.

  const QString& GetStyle() const { return style_; }
  const QString& GetTexture() const { return texture_; }
  const QString& GetStyleTexture() const { return styleTexture_; }
  float GetPostHeight() const { return postHeight_; }
  float GetElevation() const { return elevation_; }
  float GetBuiltElevation() const { return builtElevation_; }
  float GetBoardWidth() const { return boardWidth_; }
  float GetBoardHeight() const { return boardHeight_; }
  float GetBoardSpacing() const { return boardSpacing_; }
  float GetBoardOffset() const { return boardOffset_; }
  float GetPostSpacing() const { return postSpacing_; }
  float GetRailOffset() const { return railOffset_; }
  bool IsStepped() const { return stepped_; }
  int GetRailStyle() const { return railStyle_; }
  int GetBoardStyle() const { return boardStyle_; }
  int GetCapStyle() const { return capStyle_; }
  bool GetSwitchSides() const { return switchSides_; }
  bool GetShadowBox() const { return shadowBox_; }
  int GetNumRails() const { return numRails_; }
  float GetBuiltLength() const { return builtLength_; }
  QString GetModelName() const;
  QString GetPickModelName() const;

  // The board model file of a board style (outside 1 to 6: the square one).
  static QString BoardModelPath(int boardStyle);

 private:
  void ApplyDefaults(const PropRecordList& defaults);
  void PrepareOutline();
  void BuildGeometry();
  // The gate list's live fence gates.
  std::vector<FenceGateLink*> LiveGates() const;
  void RequestRebuildFrom(const Object& gate);

  std::unique_ptr<Shape> outline_;
  float postHeight_ = 72.0f;
  float elevation_ = 0.0f;
  float builtElevation_ = 0.0f;
  QString texture_;
  float boardWidth_ = 6.0f;
  float boardHeight_ = 72.0f;
  float boardSpacing_ = 1.0f;
  float boardOffset_ = 0.0f;
  float postSpacing_ = 96.0f;
  float railOffset_ = 8.0f;
  bool stepped_ = false;
  int railStyle_ = 0;
  int boardStyle_ = 0;
  int capStyle_ = 0;
  bool switchSides_ = false;
  bool shadowBox_ = false;
  int numRails_ = 2;
  QString style_;
  QString styleTexture_;
  bool rebuild_ = true;
  std::vector<ControlRef> gates_;
  float builtLength_ = 0.0f;

  FenceLayout layout_;
  BoundingBox bounds_;
  int buildCount_ = 0;
  uint32_t modelNumber_ = 0;
  uint32_t pickNumber_ = 0;
  Model* model_ = nullptr;
  Model* pickModel_ = nullptr;
  FenceBodyMaker* maker_ = nullptr;

  // The registered maker while the models came from it, else null.
  FenceBodyMaker* LiveMaker() const;
  // Takes both models from the registered maker when there are none from
  // it yet; false without a maker.
  bool SyncModels();
  void ReleaseModels();
};

using CreatorFence = ListedClassCreator<Fence>;

ControlCreator* GetCreatorFence();

// The dialog that asks where to save a fence style: given the start
// folder, it returns the chosen path, or an empty one when cancelled. The
// interface registers it; without one nothing is saved.
using FenceStyleSaveDialog = std::function<QString(const QString& startFolder)>;
FenceStyleSaveDialog SetFenceStyleSaveDialog(FenceStyleSaveDialog dialog);
