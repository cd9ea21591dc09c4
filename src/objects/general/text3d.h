#pragma once
// 3-D text: a block of extruded lettering placed in the scene; one or more
// lines in a system font, in one of four styles, aligned left, centred or
// right, of a chosen letter height and depth and one colour. By default it
// lies flat on the ground like lettering set into paving; tilted to 0
// degrees it stands upright like a sign. It is hidden during the
// walkthrough unless asked to show there.
//
// The lettering is built by the rendering layer's text meshes, reached
// through Text3DBodyMaker, which that layer registers at start-up; tests
// register a fake. Without a maker a text keeps its keys and placement and
// draws nothing.

#include <QString>
#include <cstdint>
#include <vector>

#include "core/creator.h"
#include "core/makerregistry.h"
#include "core/object.h"
#include "geometry/box.h"
#include "geometry/matrix4.h"
#include "geometry/point.h"
#include "objects/general/placing.h"

class BlobList;
class Model;
class PersistStream;
class PropRecordList;
template <class T>
class PropTable;
class Resource;

// What one build of the lettering gives.
struct Text3DBuild {
  // The tallest line's height and the line spacing, in the lettering's own
  // units; 0 when nothing was built.
  float tallest = 0.0f;
  float lineSpacing = 0.0f;
  // The lettering's box in its own frame (lying flat, tops toward +z, the
  // first line just below z = 0).
  BoundingBox local;
};

class Text3DBodyMaker {
 public:
  virtual ~Text3DBodyMaker();
  virtual Model* TakeModel(const QString& name) = 0;
  virtual void ReleaseModel(Model* model) = 0;
  // Replaces the model's lettering: one part per non-empty line.
  virtual Text3DBuild Build(Model& model, const QString& text, int font, int style, int align,
                            float depth, uint32_t colour) = 0;
  virtual void Place(Model& model, const Matrix4& root) = 0;
  virtual bool GetScreenRect(Model& model, ScreenRect& out) = 0;
  // The model's nearest hit goes into the pick context.
  virtual void Pick(Model& model, PickContext& context, Object& owner) = 0;
  // The model joins the resource list unless it is there already.
  virtual void CollectResources(Model& model, std::vector<Resource*>& list) = 0;
};

class Text3D : public Object {
 public:
  static constexpr int kClassId = kClassText;

  // Property ids.
  static constexpr int kPropTitle = 2;
  static constexpr int kPropOptionsGroup = 3;
  static constexpr int kPropText = 4;
  static constexpr int kPropFont = 5;
  static constexpr int kPropAlign = 6;
  static constexpr int kPropStyle = 7;
  static constexpr int kPropHeight = 8;
  static constexpr int kPropDepth = 9;
  static constexpr int kPropAngle = 10;
  static constexpr int kPropTilt = 11;
  static constexpr int kPropElevation = 12;
  static constexpr int kPropColor = 13;
  static constexpr int kPropShowLivewalk = 14;

  static constexpr float kMinHeight = 6.0f;
  static constexpr float kMaxHeight = 240.0f;
  // The version written with every text; texts read without one were
  // placed by their first line's top and are moved where they belong.
  static constexpr int kFileVersion = 100;

  Text3D(int id, uint32_t serial);
  ~Text3D() override;

  int GetClassId() const override { return kClassId; }
  // Rebuilds when a raised surface under the text changed (mark 0x4000).
  void Update() override;
  // The Object keys, then "FileVersion", "Pos", "Text", "Font", "Align",
  // "Style", "Height", "Depth", "Color", "Angle", "Tilt", "Elevation",
  // "ShowLivewalk".
  void Load(PersistStream& stream) override;
  void Save(PersistStream& stream) override;

  // None while the walkthrough runs, unless the text shows there.
  Model* GetModel() const override;
  void HitTest(PickContext& context) override;
  bool GetScreenRect(ScreenRect& out, int flag) override;
  BoundingBox GetBounds() const override;
  int CountConvertible() const override { return 1; }
  // The lettering's model, once.
  void CollectResources(std::vector<Resource*>& list) override;
  int EndUpdate() override;
  void GetCenter(Point3& out) const override;
  void GetAnchor(Point3& out) const override;
  // (Height, Height, Height).
  void GetScale(Point3& out) const override { out = Point3(height_, height_, height_); }
  float GetAngle() const override;
  void Move(const Matrix4& start, const Point3& anchor, const Point3& offset, bool vertical,
            bool snap) override;
  void Rotate(const Matrix4& start, const Point3& centre, const Point3& startPosition,
              float startAngle, float angle) override;
  // The letter height by the added x scale, kept within 6 to 240.
  void Scale(const Matrix4& start, const Point3& centre, const Point3& startPosition,
             const Point3& startScale, const Point3& addedScale) override;
  Matrix4 GetMatrix() const override { return root_; }
  void SetMatrix(const Matrix4&) override {}
  bool CanLift() const override { return true; }
  // Mirroring keeps the lettering readable: the text moves and turns, and
  // left and right alignment swap.
  void BakeTransform(const Matrix4& matrix) override;
  void SetProp(int propertyId, const QString& text, const BlobList* blocks = nullptr) override;
  void GetProp(int propertyId, QString& out, BlobList* blocks = nullptr) const override;
  void GetProps(PropRecordList& list) override;

  // Rebuilds the lettering, then places it.
  void Rebuild();
  // Places the built lettering: the ground under Pos, the tilt, the angle.
  void Place();
  // A new text at the position from the default list (none: the class
  // list).
  void InitAt(const Point3& position, const PropRecordList* defaults = nullptr);
  // The plan position moves to the point's; the lettering is placed there
  // as built.
  void MoveTo(const Point3& point);

  const QString& GetText() const { return text_; }
  QString GetFontName() const;
  const Point3& GetPos() const { return pos_; }
  float GetAngleDegrees() const { return angle_; }
  float GetTilt() const { return tilt_; }
  uint32_t GetColor() const { return color_; }
  int GetStyle() const { return style_; }
  int GetAlign() const { return align_; }
  float GetHeight() const { return height_; }
  float GetDepth() const { return depth_; }
  float GetElevation() const { return elevation_; }
  bool ShowsInLivewalk() const { return showLivewalk_; }
  // Height over the tallest line's height in the lettering's units.
  float GetLetterScale() const { return scale_; }
  QString GetModelName() const;
  // The lettering's box in its own frame (empty before a build).
  const BoundingBox& GetLocalBounds() const { return local_; }

  // The class's default-property list of the running edition.
  static PropRecordList& ClassPropList();
  // The lettering's own properties.
  static const PropTable<Text3D>& Props();
  // A new text's colour and walkthrough switch: white and hidden in Hortane
  // Pro, blue and shown in Hortane Photo.
  static constexpr uint32_t kProColor = 0xFFFFFFFFu;
  static constexpr uint32_t kPhotoColor = 0xFF0080FFu;
  static uint32_t DefaultColor();
  static bool DefaultShowLivewalk();

 private:
  uint32_t modelNumber_;
  int font_ = 0;
  Point3 pos_;
  float angle_ = 0.0f;  // degrees
  float tilt_ = 90.0f;  // degrees: 90 flat, 0 upright
  QString text_;
  uint32_t color_ = 0xFFFFFFFFu;
  int style_ = 0;
  float height_ = 48.0f;
  float depth_ = 12.0f;
  int align_ = 0;
  float scale_ = 1.0f;
  float elevation_ = 0.0f;
  int fileVersion_ = -1;
  bool showLivewalk_ = false;
  BoundingBox local_;
  Matrix4 root_;
  HeldModel<Text3DBodyMaker> held_;
  bool placingStored_ = false;

  Text3DBodyMaker* CurrentMaker();
};

using CreatorText3D = ListedClassCreator<Text3D>;

ControlCreator* GetCreatorText3D();
