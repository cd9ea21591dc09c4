#pragma once
// Cad3DLabel: the 3-D callout of the plan. It shows what a person would see
// standing at a chosen spot of the design: a camera point with an eye
// height, a heading and a pitch; a picture box on the plan (rectangle,
// rounded rectangle or ellipse) filled with a rendering of that view; a
// leader with an arrow from the box to a point of interest; and a caption
// beside the box.
//
// The points are those of one open curve:
//   0 ... n-3  the leader, starting at the arrow's tip,
//   n-2        the centre of the picture box (the leader's end),
//   n-1        the camera point; the eye stands above it at the ground's
//              height plus the elevation.
//
// On the screen the view is rendered at preview quality, and only while the
// callout is selected where annotations are edited; an unselected callout
// shows a light-blue box with the note "3D View (appears when printed)".
// Printing renders every shown callout at print quality first
// (RenderAllViews). The rendering belongs to the layers above the model,
// which register a CalloutRenderer; without one the box keeps its note.

#include <QString>
#include <memory>
#include <vector>

#include "core/creator.h"
#include "core/panelrequest.h"
#include "geometry/shape.h"
#include "objects/plan/labelbase.h"
#include "objects/plan/planrender.h"

class Model;
class ObjectMaterial;
class PlanFill;
class PlanPicture;

// One view a callout asks for.
struct CalloutView {
  Point3 eye;
  Point3 target;
  // Radians; the heading turns the view from +z towards -x, a positive
  // pitch looks down.
  float heading = 0.0f;
  float pitch = 0.0f;
  // The picture's size in pixels.
  int width = 0;
  int height = 0;
  bool printQuality = false;
  // 0 Normal ... 7 Watercolor.
  int printStyle = 0;
  // The box shape (0 rectangle, 1 rounded rectangle, 2 ellipse): the
  // picture is see-through outside it.
  int boxShape = 0;
};

// What the callouts need of the layers above: rendering their views, the
// print batch and the camera marker. Registered at start-up.
class CalloutRenderer {
 public:
  virtual ~CalloutRenderer();
  // The base side of a print-quality render: 1024 on the software device
  // or a card with plenty of texture memory, else 512.
  virtual int PrintBaseSize() const = 0;
  // A high-resolution picture (a print, a picture file) is being rendered.
  virtual bool IsRenderingHighRes() const = 0;
  // The view stretched onto a square picture whose side is the larger
  // pixel side; null when nothing could be rendered.
  virtual std::shared_ptr<PlanPicture> RenderView(const CalloutView& view) = 0;
  // A batch of print-quality renders: false when it cannot start. Cancelled
  // is asked after every callout; EndBatch answers whether the batch
  // succeeded (not cancelled, no failure).
  virtual bool BeginBatch(int count) = 0;
  virtual bool IsCancelled() = 0;
  virtual bool EndBatch() = 0;
  // The camera marker model ("data\ui\camera.qvm"), one reference per
  // take; null when there is none.
  virtual Model* TakeMarker() = 0;
  virtual void ReleaseMarker(Model* model) = 0;
};

CalloutRenderer* GetCalloutRenderer();
// Returns the previous registration.
CalloutRenderer* SetCalloutRenderer(CalloutRenderer* renderer);

class Cad3DLabel : public LabelBase<Cad3DLabel> {
 public:
  static constexpr int kClassId = kClassCad3DLabel;
  // The string line that names the callout command ("3D Label").
  static constexpr int kNameId = 1595;

  // Property ids.
  static constexpr int kPropTitle = 2;
  static constexpr int kPropOptions = 3;
  static constexpr int kPropShape = 4;
  static constexpr int kPropArrow = 5;
  static constexpr int kPropArrowSize = 6;
  static constexpr int kPropWidth = 7;
  static constexpr int kPropHeight = 8;
  static constexpr int kPropElevation = 9;
  static constexpr int kPropDirection = 10;
  static constexpr int kPropPitch = 11;
  static constexpr int kPropPrintStyle = 12;
  static constexpr int kPropLineStyle = 13;
  static constexpr int kPropPreview = 14;
  static constexpr int kPropEditPoints = 15;
  static constexpr int kPropCurveType = 16;
  static constexpr int kPropTextGroup = 17;
  static constexpr int kPropText = 18;
  static constexpr int kPropFont = 19;
  static constexpr int kPropTextStyle = 20;
  static constexpr int kPropPlacement = 21;
  static constexpr int kPropTextHeight = 22;
  static constexpr int kPropTextColour = 23;

  enum BoxShape : int { kRectangle = 0, kRoundedRectangle = 1, kEllipse = 2 };
  enum Placement : int { kLeft = 0, kRight = 1, kTop = 2, kBottom = 3, kAuto = 4 };

  // The note of a box without a rendered view, its colours and size.
  static constexpr const char* kNote = "3D View (appears when printed)";
  static constexpr uint32_t kPlaceholderColour = 0xFFBFD4ECu;
  static constexpr uint32_t kNoteColour = 0xFF787878u;
  static constexpr float kNoteHeight = 24.0f;
  // The default box height is not quite 180.
  static constexpr float kDefaultBoxHeight = 180.0045f;

  Cad3DLabel(int id, uint32_t serial);
  ~Cad3DLabel() override;

  int GetClassId() const override { return kClassId; }

  // The next print-quality render is due: a callout laid out during a
  // high-resolution render, or rendered long ago, lays out again.
  void Update() override;
  // The annotation's keys, "ShapeType", "ArrowName", "ArrowSize",
  // "LineStyle", "Size", "Angle", "Text", "Font", "TextStyle",
  // "TextAlign", "TextHeight", "TextColor", "Elevation", "Heading",
  // "Pitch", "PrintStyle", then the points' shape; loading lays out.
  void Load(PersistStream& stream) override;
  void Save(PersistStream& stream) override;
  // The leader within 8 pixels, the box and the caption as areas; a
  // selected callout by its screen rectangle and its camera marker, whose
  // nearer hit picks the whole callout.
  void HitTest(PickContext& context) override;
  // Only the leader part of the outline (before the box centre).
  void PickShape(PickContext& context) override;
  void PickSegments(PickContext& context) override;
  PanelRequest GetPanelRequest(const std::vector<Object*>& selection) const override {
    return PanelRequest::ForSelection(kClassId, selection);
  }
  // A change of the selection lays out again (the preview comes and goes).
  void Select(bool on) override;
  int EndUpdate() override;

  // The box angle in radians.
  float GetAngle() const override { return angle_; }
  void Rotate(const Matrix4& start, const Point3& pivot, const Point3& anchor, float startAngle,
              float turn) override;
  // A mirror swaps the placements Left and Right and turns the heading.
  void BakeTransform(const Matrix4& matrix) override;
  // Only pairs without the camera point.
  bool TestSubObjectPair(int32_t first, int32_t second) const override;
  // Only leader points go; the box centre and the camera point stay.
  void DeleteSubObjects(const std::vector<int32_t>& ids,
                        std::vector<std::vector<uint8_t>>* saved) override;

  void DrawPlan(RenderContext& context, float elevation, float opacity) override;
  // The box in plain white into the object-id buffer, whether it shows
  // the rendered view or the placeholder.
  void AddFillToBatch(IdBuffer& buffer, float elevation) override;
  // Layout takes its place.
  void Rebuild() override {}

  // Sets a new callout up from the drawn points and their curve types with
  // the values of the default list (the class list when null); lays out.
  void ApplyDefaults(const std::vector<Point3>& points, const std::vector<int32_t>& kinds,
                     const PropRecordList* defaults);
  // Recomputes everything derived; re-renders the preview of a selected
  // callout when its eye moved or, with refresh, in any case.
  void Layout(bool refresh);
  // Renders the view into the box.
  void RenderView(bool printQuality);
  // Print-quality renders of every callout of the list; false when the
  // batch could not start or was cancelled. An empty list succeeds.
  static bool RenderViews(const std::vector<Object*>& objects);
  // The scene's shown callouts through RenderViews.
  static bool RenderAllViews();

  // The pixel size of a render of a box of the size: the side that
  // decides gets the base size for boxes of 1200 inches and more, half of
  // it from 600, else the small size (half the base at print quality, a
  // quarter at preview quality, where the base is 512).
  static void PixelSize(float boxWidth, float boxHeight, bool printQuality, int printBase,
                        int& width, int& height);
  // The direction the eye looks in for the heading and pitch (degrees).
  static Point3 ViewDirection(float headingDegrees, float pitchDegrees);

  // ---- State.

  const QString& GetText() const { return text_; }
  // Sets the text and lays out.
  void SetText(const QString& text);
  int GetBoxShape() const { return boxShape_; }
  Point2 GetSize() const { return size_; }
  float GetElevation() const { return elevation_; }
  float GetHeading() const { return heading_; }
  float GetPitch() const { return pitch_; }
  int GetPlacement() const { return placement_; }

  // ---- Derived by Layout.

  const Point3& GetEye() const { return eye_; }
  const Point3& GetBoxCentre() const { return boxCentre_; }
  // The box outline as drawn (turned by the angle) and its size before
  // turning.
  const std::vector<Point3>& GetBoxLoop() const { return boxLoop_; }
  Point2 GetBoxSize() const { return boxSize_; }
  const Point3& GetCaptionAnchor() const { return captionAnchor_; }
  int GetCaptionAlignment() const { return lineAlign_; }
  // The placement in use (Auto resolved).
  int GetUsedPlacement() const { return usedPlacement_; }
  const std::vector<Point3>& GetCaptionBox() const { return captionBox_; }
  const Point3& GetNoteAnchor() const { return noteAnchor_; }
  float GetNoteHeight() const { return noteHeight_; }
  bool HasView() const { return view_ != nullptr; }
  bool NeedsLayout() const { return needsLayout_; }

  // The label's own properties.
  static const PropTable<Cad3DLabel>& Props();

 private:
  friend class LabelBase<Cad3DLabel>;

  // A change of the points lays out.
  void Reshape() { Layout(false); }
  // The panel records of the label, with the preview button, or of the
  // defaults when null.
  static void AddRecords(PropRecordList& list, const Cad3DLabel* label);
  // The box outline before turning.
  std::vector<Point3> BoxOutline(const Point3& centre) const;
  void ReleaseView();

  // The points without the camera: what picks and the leader use.
  std::unique_ptr<Shape> leaderShape_;
  int boxShape_ = kRectangle;
  Point2 size_{240.0f, kDefaultBoxHeight};
  float angle_ = 0.0f;  // radians
  int placement_ = kAuto;
  float elevation_ = 72.0f;
  float heading_ = 0.0f;  // degrees
  float pitch_ = 0.0f;    // degrees
  int printStyle_ = 1;

  Point3 eye_;
  bool hasEye_ = false;
  Point3 boxCentre_;
  Point2 boxSize_;
  std::vector<Point3> boxLoop_;
  std::vector<Point3> captionBox_;
  Polyline leaderOutline_;
  Polyline captionArea_;
  std::unique_ptr<PlanFill> boxFill_;
  // The plain white surface the box goes into the id buffer with; made on
  // the first id pass.
  std::unique_ptr<ObjectMaterial> idMaterial_;
  Point3 captionAnchor_;
  int lineAlign_ = 1;
  int usedPlacement_ = kAuto;
  Point3 noteAnchor_;
  float noteHeight_ = kNoteHeight;
  std::shared_ptr<PlanPicture> view_;
  int viewShape_ = -1;
  Model* marker_ = nullptr;
  int noteFont_ = 0;
  bool needsLayout_ = true;
  uint32_t lastPrintFrame_ = 0;
};

using CreatorCad3DLabel = ListedClassCreator<Cad3DLabel>;

ControlCreator* GetCreatorCad3DLabel();
