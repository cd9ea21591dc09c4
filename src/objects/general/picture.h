#pragma once
// Pictures: a flat rectangle carrying a picture file (a person, an animal, a
// cut-out tree, a sign) standing upright in the scene. It can be tilted
// back, lifted, flipped, scaled with or without the picture's proportions,
// and set to turn about its vertical axis so that it always faces the
// viewer. In plan views an untilted picture shows as a black bar the width
// of the picture; one tilted by more than 1 degree is drawn as itself.
//
// The picture keeps its geometry as plain data (one quad, two when it
// shows from both sides, in its own frame: width 1, height 1, base point in
// the middle of the bottom edge) and the root matrix that places it;
// bounds and picks come from that data. Textures and models belong to the
// rendering layer, reached through PictureBodyMaker, which that layer
// registers at start-up; tests register a fake. Without a maker a picture
// keeps its size and placement and draws nothing.

#include <QString>
#include <cstdint>
#include <vector>

#include "core/creator.h"
#include "core/makerregistry.h"
#include "core/object.h"
#include "geometry/box.h"
#include "geometry/matrix4.h"
#include "geometry/point.h"
#include "geometry/shape.h"
#include "geometry/vertex.h"
#include "objects/general/placing.h"

class BlobList;
class LMapMgr;
class Model;
class PersistStream;
class PropRecordList;
template <class T>
class PropTable;
class RenderContext;

// What the picture needs to know of its file.
struct PictureImage {
  int imageWidth = 0;     // pixels of the picture itself
  int imageHeight = 0;
  int textureWidth = 0;   // the texture holding it (larger when padded)
  int textureHeight = 0;
  // The first value of the file's resource information: the height in
  // inches the picture is made at; 0 when there is none.
  float infoHeight = 0.0f;
};

// How the picture's model is built.
struct PictureMeshOptions {
  bool castsShadows = true;
  bool lightmapped = true;
  // Lit per vertex colour (receives walkthrough shadows).
  bool vertexColourLighting = false;
};

class PictureBodyMaker {
 public:
  virtual ~PictureBodyMaker();
  // An empty model of the name, held for the picture until ReleaseModel;
  // null when none can be had.
  virtual Model* TakeModel(const QString& name) = 0;
  virtual void ReleaseModel(Model* model) = 0;
  // Takes the picture file as a texture with alpha, padded to its texture
  // size, and describes it; false when nothing can be had of it.
  virtual bool DescribePicture(const QString& path, PictureImage& out) = 0;
  // The model's root part holds one mesh of the vertices (three indices a
  // triangle) drawn white over the picture with the picture shader.
  virtual void Build(Model& model, const QString& path, const std::vector<Vertex>& vertices,
                     const std::vector<uint16_t>& indices, const PictureMeshOptions& options) = 0;
  virtual void Place(Model& model, const Matrix4& root) = 0;
  // The model's rectangle in the main view; false when it shows nowhere.
  virtual bool GetScreenRect(Model& model, ScreenRect& out) = 0;
  // The camera of the context (eye and target); false when it has none.
  virtual bool GetCamera(RenderContext& context, Point3& eye, Point3& target) = 0;
  // The plan bar: the closed outline filled opaque black, after the rest
  // of the plan (nothing while a high-resolution picture is rendered).
  virtual void QueueFootprint(RenderContext& context, const std::vector<Point3>& outline) = 0;
  virtual void AddToLightmap(Model& model, LMapMgr& builder) = 0;
  virtual void ClearLightmaps(Model& model) = 0;
};

// The size a picture takes from its file. aspect is the file's width over
// its height (anything not positive and finite counts as 1). With fit the
// size starts at 60 x 60: a resource-information height (clamped to 6 to
// 6000) sets the height and the width follows the aspect; without one the
// longer side stays 60. Whenever keepAspect is on the width then follows
// the height.
void FitPictureSize(float aspect, float infoHeight, bool fit, bool keepAspect, float& width,
                    float& height);

class Picture : public Object {
 public:
  static constexpr int kClassId = kClassPicture;

  // Property ids.
  static constexpr int kPropTitle = 2;
  static constexpr int kPropOptionsGroup = 3;
  static constexpr int kPropTexture = 4;
  static constexpr int kPropWidth = 5;
  static constexpr int kPropHeight = 6;
  static constexpr int kPropElevation = 7;
  static constexpr int kPropTilt = 8;
  static constexpr int kPropAspect = 9;
  static constexpr int kPropFlipHoriz = 10;
  static constexpr int kPropFlipVert = 11;
  static constexpr int kPropFacing = 12;
  static constexpr int kPropShadow = 13;
  static constexpr int kPropRecvShadow = 14;

  static constexpr float kMinSize = 6.0f;
  static constexpr float kMaxSize = 6000.0f;
  static constexpr const char* kDefaultTexture = "data\\picture\\dog6.tga";
  static constexpr const char* kPictureFolder = "data\\picture\\";

  Picture(int id, uint32_t serial);
  ~Picture() override;

  int GetClassId() const override { return kClassId; }
  // Rebuilds when a surface under the picture changed (mark 0x8000).
  void Update() override;
  // The Object keys, then "Texture", "Pos", "Width", "Height", "Angle",
  // "Elevation", "Aspect", "Facing", "Tilt", "Shadow", "RecvShadow",
  // "FlipHoriz", "FlipVert".
  void Load(PersistStream& stream) override;
  void Save(PersistStream& stream) override;

  // Perspective or tilted: turned toward the camera when facing, then the
  // model; otherwise the black plan bar after the rest of the plan.
  void Draw(RenderContext* context) override;
  Model* GetModel() const override { return held_.Get(); }
  // A facing picture joins the walkthrough's batch as a billboard, turning
  // toward the viewer there; any other as a model.
  void AddToRenderBatch(RenderBatch& batch) override;
  // Perspective or tilted: the quad's triangles; otherwise the plan bar,
  // hit on the ground plane.
  void HitTest(PickContext& context) override;
  // Where the plan bar shows, the bar's rectangle; else the model's.
  bool GetScreenRect(ScreenRect& out, int flag) override;
  BoundingBox GetBounds() const override { return bounds_; }
  void AddToLightmap(LMapMgr& builder) override;
  void ClearLightmaps() override;
  int EndUpdate() override;
  void GetAssetName(QString& out) const override { out = texture_; }
  void GetCenter(Point3& out) const override;
  void GetAnchor(Point3& out) const override;
  // (Width, 1, Height).
  void GetScale(Point3& out) const override { out = Point3(width_, 1.0f, height_); }
  float GetAngle() const override { return angle_; }
  void Move(const Matrix4& start, const Point3& anchor, const Point3& offset, bool vertical,
            bool snap) override;
  void Rotate(const Matrix4& start, const Point3& centre, const Point3& startPosition,
              float startAngle, float angle) override;
  // Width and height by the added scale, each kept within 6 to 6000.
  void Scale(const Matrix4& start, const Point3& centre, const Point3& startPosition,
             const Point3& startScale, const Point3& addedScale) override;
  Matrix4 GetMatrix() const override { return root_; }
  void SetMatrix(const Matrix4&) override {}
  void SetElevation(float inches) override;
  bool CanLift() const override { return true; }
  // A facing picture turns itself: no rotate handle.
  bool ShowsRotateHandle() const override { return !facing_; }
  // The plan position and angle of the placed picture under the matrix;
  // the image is flipped left-right.
  void BakeTransform(const Matrix4& matrix) override;
  // For 4, 5, 6 and 9 the blocks carry (Width, Height): reading stores
  // them, and writing with them restores both and fits nothing.
  void SetProp(int propertyId, const QString& text, const BlobList* blocks = nullptr) override;
  void GetProp(int propertyId, QString& out, BlobList* blocks = nullptr) const override;
  void GetProps(PropRecordList& list) override;
  // One line: the picture, its file, quantity 1.
  void AddToMaterialsList() override;

  // Regenerates the quad, finds the ground, places the model, the plan bar
  // and the bounds.
  void Rebuild();
  // A new picture at the position from the default list (none: the class
  // list), sized from its file.
  void InitWithDefaults(const Point3& position, const PropRecordList* defaults = nullptr);
  // Takes the picture file; with fitSize the size comes from the file.
  void SetTexture(const QString& path, bool fitSize);

  const QString& GetTexture() const { return texture_; }
  const Point3& GetPos() const { return pos_; }
  float GetWidth() const { return width_; }
  float GetHeight() const { return height_; }
  float GetElevation() const { return elevation_; }
  float GetTilt() const { return tilt_; }
  bool IsFacing() const { return facing_; }
  bool KeepsAspect() const { return aspect_; }
  float GetPictureAspect() const { return pictureAspect_; }
  bool CastsShadow() const { return shadow_; }
  bool ReceivesShadow() const { return recvShadow_; }
  bool IsFlippedHoriz() const { return flipHoriz_; }
  bool IsFlippedVert() const { return flipVert_; }
  const std::vector<Vertex>& GetVertices() const { return vertices_; }
  const std::vector<uint16_t>& GetIndices() const { return indices_; }
  const std::vector<Point3>& GetFootprint() const { return footprint_.points; }
  // Drawn and picked as a plan bar in plan views.
  bool ShowsPlanBar(int viewKind) const;
  QString GetModelName() const;

  // The placement: scaled to the size, tilted back, turned by the yaw and
  // moved to the base point at the ground height given.
  Matrix4 PlacementMatrix(float ground, float yaw) const;

  static PropRecordList& ClassPropList();
  // The picture's own properties.
  static const PropTable<Picture>& Props();

 private:
  QString texture_;
  Polyline footprint_;
  Point3 pos_;
  float width_ = 60.0f;
  float height_ = 60.0f;
  float angle_ = 0.0f;  // radians
  float tilt_ = 0.0f;   // degrees
  float elevation_ = 0.0f;
  bool facing_ = false;
  bool aspect_ = true;
  float pictureAspect_ = 1.0f;
  bool shadow_ = true;
  bool recvShadow_ = true;
  bool flipHoriz_ = false;
  bool flipVert_ = false;
  BoundingBox bounds_;
  Point3 cachedEye_;
  Point3 cachedTarget_;
  // The texture's image fills only this share of it (padded textures).
  float usedWidth_ = 1.0f;
  float usedHeight_ = 1.0f;

  uint32_t modelNumber_;
  std::vector<Vertex> vertices_;
  std::vector<uint16_t> indices_;
  Matrix4 root_;
  HeldModel<PictureBodyMaker> held_;
  // Loading: placed on the stored ground height.
  bool placingStored_ = false;

  void BuildMesh();
  float GroundHeight();
  void SetModelMatrix(const Matrix4& matrix);
  // Turns a facing picture toward the context's camera.
  void UpdateFacing(RenderContext& context, int viewKind);
  // The model from the maker registered now (none without one).
  PictureBodyMaker* CurrentMaker();
};

using CreatorPicture = ListedClassCreator<Picture>;

ControlCreator* GetCreatorPicture();
