#pragma once
// Compass: the design's north arrow.
//
// A picture ("data\ui\compass2.tga") laid flat just above the ground beside
// the drawing area and turned by the design's north angle. Each scene has
// exactly one, made by the scene when it starts a design. It is never
// written with the scene objects: its position, size and angle are settings
// of the design ("CompassPos", "CompassSize", "CompassAngle"), which the
// same angle uses to turn the sun. The user picks it, moves, turns and
// scales it, and sets its size and angle in its panel.
//
// The settings belong to the application above the model; the compass
// reaches them through CompassSettings, which the application registers at
// start-up. The picture and its model go through the plan renderer.

#include <QString>
#include <memory>

#include "core/creator.h"
#include "core/object.h"
#include "geometry/shape.h"

class PlanPicture;
class PropRecordList;
template <class T>
class PropTable;

// What the compass needs of the design's settings.
class CompassSettings {
 public:
  virtual ~CompassSettings();
  // "CompassPos": the centre of the picture.
  virtual Point3 GetPosition() const = 0;
  virtual void SetPosition(const Point3& position) = 0;
  // "CompassSize": the picture's length along its north axis.
  virtual float GetSize() const = 0;
  virtual void SetSize(float size) = 0;
  // "CompassAngle": the north angle in degrees.
  virtual float GetAngle() const = 0;
  virtual void SetAngle(float degrees) = 0;
  // The plan drawing's width and depth (scene units).
  virtual Point2 GetDrawingExtent() const = 0;
  // The run flag is on; a high-resolution picture is being rendered.
  virtual bool IsRunFlagOn() const = 0;
  virtual bool IsRenderingHighRes() const = 0;
};

// The registered settings, or null (no design settings exist).
// SetCompassSettings returns the previous registration.
CompassSettings* GetCompassSettings();
CompassSettings* SetCompassSettings(CompassSettings* settings);

// The compass picture and the texture options it is loaded with
// (uncompressed, padded to power-of-two sizes).
inline constexpr const char16_t* kCompassPicture = u"data\\ui\\compass2.tga";
inline constexpr int kCompassTextureOptions = 10;

// Puts the compass beside the drawing: one sixth of the drawing's depth
// long, just right of it, centred on its depth. The angle stays; the
// compass itself is placed on the ground by its next update or change.
void ResetCompassPlacement(CompassSettings& settings);
// The same with the registered settings; nothing without them.
void ResetCompassPlacement();

class Compass : public Object {
 public:
  static constexpr int kClassId = kClassCompass;

  // Property ids.
  static constexpr int kPropTitle = 2;
  static constexpr int kPropOptions = 3;
  static constexpr int kPropSize = 4;
  static constexpr int kPropAngle = 5;

  // Limits of the size (scene units).
  static constexpr float kMinSize = 24.0f;
  static constexpr float kMaxSize = 1200.0f;
  // Height of the picture above the highest ground under its corners.
  static constexpr float kLift = 6.0f;
  // Depth key of its deferred drawing: near the end of the frame.
  static constexpr float kDepthKey = 0.1f;

  // A system object on no layer that is never written to the design (the
  // user-object flag clear); makes its model.
  Compass(int id, uint32_t serial);
  // Releases the model.
  ~Compass() override;

  int GetClassId() const override { return kClassId; }

  // Queues the model near the end of the frame; nothing during the
  // walkthrough, high-resolution and off-screen renders, or with the run
  // flag on.
  void Draw(RenderContext* context) override;
  // Follows the ground while the terrain is edited.
  void Update() override;

  Model* GetModel() const override { return model_; }
  BoundingBox GetBounds() const override;
  Matrix4 GetMatrix() const override { return matrix_; }
  // Takes position, size and north angle from the matrix, then places
  // itself.
  void SetMatrix(const Matrix4& matrix) override;
  // The model's nearest hit becomes the compass's, in every view.
  void HitTest(PickContext& context) override;
  // The footprint's screen rectangle, in every view.
  bool GetScreenRect(ScreenRect& out, int flag) override;
  uint32_t GetRenderPriority() const override { return kObjectUpdatePriority; }
  // Ends the update and places itself again.
  int EndUpdate() override;
  // Filing in the scene's index is the moment the scene takes the compass
  // in (the scene files each system object as it creates it): it attaches
  // itself first, so that it is filed where it stands.
  void AddToIndex() override;

  // "CompassPos"; ("CompassSize", 1, "CompassSize"); "CompassAngle" in
  // radians.
  void GetCenter(Point3& out) const override;
  void GetScale(Point3& out) const override;
  float GetAngle() const override;

  void Move(const Matrix4& start, const Point3& anchor, const Point3& offset, bool flag1,
            bool flag2) override;
  // The start point turned about the pivot; the angle is the start angle
  // plus the turn.
  void Rotate(const Matrix4& start, const Point3& pivot, const Point3& startPoint,
              float startAngle, float turn) override;
  // The position scales about the pivot; the size by the larger factor of
  // x and z (the picture keeps its proportions), within 24..1200.
  void Scale(const Matrix4& start, const Point3& pivot, const Point3& startPoint,
             const Point3& startScale, const Point3& change) override;

  // 4 size (within 24..1200), 5 angle; each places the compass again.
  void SetProp(int propertyId, const QString& text, const BlobList* blocks = nullptr) override;
  void GetProp(int propertyId, QString& out, BlobList* blocks = nullptr) const override;
  void GetProps(PropRecordList& list) override;

  // Makes the compass the scene's compass and places it.
  void AttachToScene();
  bool IsAttachedToScene() const { return attached_; }
  // Stands the picture 6 above the highest ground under its corners,
  // rebuilds its matrix and footprint and re-files it.
  void UpdatePlacement();

  const Polyline& GetFootprint() const { return footprint_; }

  // The creator's list: title "Add Compass", group "Options", size 600,
  // angle 0 (not registered as default properties).
  static PropRecordList& ClassPropList();
  // The compass's own properties: size and angle, both kept by the
  // design's settings.
  static const PropTable<Compass>& Props();

 private:
  void EnsureModel();
  // Picture width / height; 1 without a picture.
  float PictureAspect();

  Model* model_ = nullptr;
  std::shared_ptr<PlanPicture> picture_;
  Matrix4 matrix_;
  Polyline footprint_;
  bool attached_ = false;
};

class CreatorCompass final : public ClassCreator<Compass> {
 public:
  // Builds the creator's list.
  void BuildPropList() override;
};

ControlCreator* GetCreatorCompass();
