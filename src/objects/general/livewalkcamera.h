#pragma once
// LivewalkCamera: a walkthrough camera path.
//
// The user draws the path point by point in the plan like any outline. Each
// point carries its own camera settings: viewing direction and tilt, eye
// height above the ground, hold time, speed and three switches (cut to the
// next point, slow down before it, speed up gradually after it); see
// objects/general/camerapathmotion.h for the parameter indices. During the
// walkthrough in camera-path mode the active path moves the view's eye and
// target every frame; the movie recorder counts the frames of the whole path
// first. In the editor a small camera model sits on the path at the
// "Preview" position (or at the single selected point while points are
// edited), and the selected path shows direction sprites in the plan.
//
// What the camera needs of the layers above (the option "MaxWalkthruSpeed",
// the view's camera, the camera model and the plan sprites, the walkthrough's
// warm-up) goes through LivewalkCameraHost, which the application registers
// at start-up. Without one the camera keeps its path and walks it, but has
// no model, draws nothing and moves no view.

#include <QString>
#include <cstdint>
#include <memory>
#include <vector>

#include "core/creator.h"
#include "core/object.h"
#include "geometry/box.h"
#include "geometry/point.h"
#include "geometry/shape.h"
#include "objects/general/camerapathmotion.h"

class PropRecordList;
class SceneObjectIterator;
template <class T>
class PropTable;

// The data files of the camera: its model and its three plan sprites.
inline constexpr const char16_t* kCameraModelPath = u"data\\ui\\camera.qvm";
inline constexpr const char16_t* kCameraArrowSprite = u"data\\ui\\lwcam_arrow.tga";
inline constexpr const char16_t* kCameraHoldSprite = u"data\\ui\\lwcam_arrow_stop.tga";
inline constexpr const char16_t* kCameraCutSprite = u"data\\ui\\lwcam_cut.tga";
// The texture options of the sprites.
inline constexpr int kCameraSpriteTextureOptions = 10;
// The render class of the sprites (the screen sprite shader).
inline constexpr int kCameraSpriteRenderClass = 62;

// The walkthrough modes of the settings.
inline constexpr int kWalkthroughModeStandard = 0;
inline constexpr int kWalkthroughModeCameraPath = 1;

// One direction sprite of the plan: what it shows, where (before the
// sideways shift), the sideways direction it is shifted against, its size
// and the shift in pixels, and its angle (radians, the plan heading of the
// span there).
struct CameraPathMarker {
  enum Kind { kArrow, kHold, kCut };
  Kind kind = kArrow;
  Point3 position;
  Point3 side;
  float angle = 0.0f;
  float sizePixels = 10.0f;
  float shiftPixels = 12.5f;
};

// The sprites of a path: one per span whose plan polyline is longer than
// 0.1, at the middle of the span. The curve is dropped to the ground plus
// Elevation like the walk's eye path.
std::vector<CameraPathMarker> BuildCameraPathMarkers(const Curve& curve, const Matrix4& xform);

class LivewalkCameraHost {
 public:
  virtual ~LivewalkCameraHost();
  // The option "MaxWalkthruSpeed" (feet per second).
  virtual float MaxWalkthroughSpeed() const { return 100.0f; }
  // The walkthrough is in its start-up warm-up: the path does not move.
  virtual bool IsWalkthroughWarmingUp() const { return false; }
  // Sets the view's camera: the eye (not applied yet), then the target
  // (applied).
  virtual void SetViewCamera(const Point3& eye, const Point3& target) {}

  // The camera model from the model cache, held for the caller until
  // ReleaseModel, with picking by screen rectangle on; null when none can
  // be had.
  virtual Model* TakeModel(const QString& path) { return nullptr; }
  virtual void ReleaseModel(Model* model) {}
  virtual void SetModelRootMatrix(Model& model, const Matrix4& matrix) {}
  virtual BoundingBox GetModelBounds(Model& model) { return BoundingBox(); }
  // The model's rectangle in the main view; false when it shows nowhere.
  virtual bool GetModelScreenRect(Model& model, ScreenRect& out) { return false; }
  // Model::Pick: the model's nearest hit goes into the pick context.
  virtual void PickModel(Model& model, PickContext& context) {}

  // The device renders into an off-screen target or a high-resolution
  // picture.
  virtual bool IsRenderingOffscreen(RenderContext& context) const { return false; }
  // RenderContext::FromPixels: a length of pixels in world units at the
  // position.
  virtual float FromPixels(RenderContext& context, const Point3& position, float pixels) const {
    return pixels;
  }
  // RenderContext::DrawBillboard of the sprite picture (loaded with
  // kCameraSpriteTextureOptions) at the position, width and height in
  // pixels, render class 62, opaque white, turned by the angle.
  virtual void DrawSprite(RenderContext& context, const QString& picture, const Point3& position,
                          float widthPixels, float heightPixels, float angle) {}
};

// The registered host, or null. SetLivewalkCameraHost returns the previous
// registration.
LivewalkCameraHost* GetLivewalkCameraHost();
LivewalkCameraHost* SetLivewalkCameraHost(LivewalkCameraHost* host);

class LivewalkCamera : public Object {
 public:
  static constexpr int kClassId = kClassLivewalkCamera;

  // Property ids.
  static constexpr int kPropTitle = 2;
  static constexpr int kPropGroup = 3;
  static constexpr int kPropName = 4;
  static constexpr int kPropClosed = 5;
  static constexpr int kPropReverse = 6;
  static constexpr int kPropEditPoints = 7;
  static constexpr int kPropShapeOptions = 8;
  static constexpr int kPropCurveType = 9;
  static constexpr int kPropElevation = 10;
  static constexpr int kPropDirection = 11;
  static constexpr int kPropAngle = 12;
  static constexpr int kPropHoldTime = 13;
  static constexpr int kPropSpeed = 14;
  static constexpr int kPropCut = 15;
  static constexpr int kPropDecelerate = 16;
  static constexpr int kPropAccelerate = 17;
  static constexpr int kPropCamera = 18;
  static constexpr int kPropPreview = 19;

  // The version written ("Version"); older files are converted on loading.
  static constexpr int kVersion = 302;

  // Ranges of the point settings.
  static constexpr float kMinElevation = 12.0f;
  static constexpr float kMaxElevation = 7200.0f;
  static constexpr float kMinAngle = -45.0f;
  static constexpr float kMaxAngle = 89.0f;
  static constexpr float kMaxHoldTime = 99.0f;
  // The settings of the points of a new path.
  static constexpr float kDefaultElevation = 72.0f;
  static constexpr float kDefaultSpeed = 4.0f;

  // Cleared from the object defaults: no shadows, no type capability.
  static constexpr uint32_t kFlagsCleared = 0x2 | 0x4 | 0x40000;

  // An empty path named from the class's defaults (see MakeDefaultName),
  // with the camera model from the host.
  LivewalkCamera(int id, uint32_t serial);
  // Gives the model back to the host.
  ~LivewalkCamera() override;

  // ---- Control and Object.

  int GetClassId() const override { return kClassId; }
  // The camera model; nothing while the walkthrough runs, while the device
  // renders off-screen, or in point editing with no single point selected.
  void Draw(RenderContext* context) override;
  // Converts the elevations of an old path, rebuilds when the grid index
  // asked for it; steps the walk while this path drives the walkthrough;
  // otherwise follows the single selected point with the model.
  void Update() override;
  // The Object keys, "Version", "Name", "Reverse", then the path.
  void Load(PersistStream& stream) override;
  void Save(PersistStream& stream) override;
  // The outline, and the direction sprites when selected outside the
  // perspective view.
  void DrawPlanOutline(RenderContext& context) override;
  // In the perspective view only: the camera model.
  void HitTest(PickContext& context) override;
  // The path's rectangle while its points are edited, else the model's.
  bool GetScreenRect(ScreenRect& out, int flag) override;
  // Takes the outline; a given defaults list (the add tool's) or a shape
  // of another class gets new point settings, looking at the middle of the
  // path; a path split off another camera path keeps its settings.
  void InitFromShape(const Shape& shape, int classId, PropRecordList* defaults) override;
  BoundingBox GetBounds() const override { return bounds_; }
  // Prepares the walk when this path is active in camera-path mode.
  void OnLivewalkStart() override;
  // Not active any more; the prepared segments go.
  void OnLivewalkEnd() override;
  PanelRequest GetPanelRequest(const std::vector<Object*>& selection) const override {
    return PanelRequest::ForSelection(kClassId, selection);
  }
  int EndUpdate() override;
  Matrix4 GetMatrix() const override;
  void SetMatrix(const Matrix4& matrix) override;
  bool ShowsScaleHandle() const override { return false; }
  bool ShowsRotateHandle() const override { return false; }
  // The curves take the matrix and every point's view direction turns
  // with it.
  void BakeTransform(const Matrix4& matrix) override;
  Shape* GetShape() const override { return path_.get(); }
  bool HasSubObjectHeights() const override { return true; }
  void SetProp(int propertyId, const QString& text, const BlobList* blocks = nullptr) override;
  void GetProp(int propertyId, QString& out, BlobList* blocks = nullptr) const override;
  void GetProps(PropRecordList& list) override;
  Model* GetModel() const override { return model_; }

  // ---- The camera's own.

  const QString& GetName() const { return name_; }
  void SetName(const QString& name) { name_ = name; }
  bool IsReversed() const { return reversed_; }
  float GetPreview() const { return preview_; }
  bool IsActive() const { return active_; }
  // Set by the walkthrough start on the one path chosen for camera-path
  // mode, cleared on all others.
  void SetActive(bool on) { active_ = on; }
  bool IsFinished() const { return walk_.finished; }
  const CameraWalkState& GetWalkState() const { return walk_; }
  const std::vector<CameraPathSegment>& GetSegments() const { return segments_; }
  // The selected-point field: while selected in point mode the only
  // selected point, -1 for none or several; 0 otherwise.
  int GetSelectedPointField() const { return selectedPoint_; }
  float GetMaxSpeed() const { return maxSpeed_; }

  // Re-derives everything that depends on the path: outline, model
  // placement, bounds, filing, the panel's values.
  void Refresh();
  // The panel's values, when the panel shows this class and the camera is
  // selected.
  void RefreshPanel();
  // -1 unless selected in point mode; then the index of the only selected
  // point, or -1 when none or several are.
  int GetSingleSelectedPoint() const;
  // Places the camera model at the pose of the point (-1: the preview).
  void PlaceModel(int point);
  // A new path through the drawn points (the add tool's), every point
  // looking at the middle of the path.
  void SetPathPoints(const std::vector<Point3>& points, const std::vector<int32_t>& kinds,
                     bool closed);

  // The walk.
  void BuildPathPolylines(CameraPathPolylines& out) const;
  // Starts the walk from the beginning: the segments are built anew.
  void PrepareWalk();
  // One frame on the frame clock; with apply, the view's camera follows.
  // Returns the pose; false when the path has nothing to walk.
  bool StepPath(bool apply, CameraPose* pose = nullptr);
  // The same with the clock's time and step given.
  bool StepPathAt(float time, float step, bool apply, CameraPose* pose = nullptr);
  // The frames the whole path takes at the step, plus one; nothing changes.
  int CountPathFrames(float step) const;
  // The eye at the point (-1: the "Preview" position), with the heading
  // and tilt in radians.
  Point3 GetCameraPose(int point, float* heading = nullptr, float* tilt = nullptr) const;

  // Plan sprites.
  void DrawPathMarkers(RenderContext& context);

  // The name a new path gets from the default name: a default that is
  // empty or begins with "camera " (any case) becomes "Camera N" with N one
  // more than the largest number after "camera " among the scene's cameras;
  // any other default is taken unchanged.
  static QString MakeDefaultName(const QString& defaultName);

  // The class's default-property list, built on first use.
  static PropRecordList& ClassPropList();
  // The path's own properties.
  static const PropTable<LivewalkCamera>& Props();

 private:
  void SetUpShape(Shape& shape) const;
  // New point settings for every point, looking at the centre.
  void AimPointsAt(const Point3& centre, bool skipCentre);
  void SetNewPointSettings();
  // Keeps the points' settings within what the walk and the panel take.
  void SanitizePoints();
  Curve* FirstCurve() const;

  QString name_;
  std::unique_ptr<Shape> path_;
  std::vector<CameraPathSegment> segments_;
  CameraWalkState walk_;
  bool active_ = false;
  bool convertElevations_ = false;
  int selectedPoint_ = 0;
  BoundingBox bounds_;
  float preview_ = 0.0f;
  bool reversed_ = false;
  Model* model_ = nullptr;
  float maxSpeed_ = 100.0f;
};

// The next camera path of the walk, or null.
LivewalkCamera* NextLivewalkCamera(SceneObjectIterator& it);

// True when both references name camera paths and a's name sorts before
// b's ignoring case.
bool CameraNameLess(const ControlRef& a, const ControlRef& b);

// The scene's camera paths for choosing one by name: in object-list order,
// the first of each name (ignoring case), then sorted by name ignoring case.
void ListCamerasByName(std::vector<ControlRef>& out);
// The index of the first listed camera with the name (ignoring case), or -1.
int FindCameraByName(const std::vector<ControlRef>& list, const QString& name);

using CreatorLivewalkCamera = ListedClassCreator<LivewalkCamera>;

ControlCreator* GetCreatorLivewalkCamera();
