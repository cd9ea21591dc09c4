#pragma once
// CadOle: a document of another program embedded in the plan as a turned,
// scaled rectangle.
//
// This system has no embedding: the embedded document (an OleItem of the
// document) keeps the bytes it was stored with and writes them back
// unchanged, so a design that carries embedded documents loses none of
// them. On the plan the item shows as a card with its name; it cannot be
// opened or edited here. Its rectangle can be placed, turned, scaled,
// flipped and framed like any annotation.
//
// Picking and the selection rectangle use the axis-aligned rectangle of
// the bounds, also for a turned item.

#include <QString>
#include <memory>
#include <vector>

#include "core/creator.h"
#include "core/panelrequest.h"
#include "geometry/matrix4.h"
#include "geometry/shape.h"
#include "objects/plan/cadobject.h"
#include "objects/plan/planrender.h"

class BlobList;
class OleItem;
class PropRecordList;
template <class T>
class PropTable;

class CadOle : public CadObject {
 public:
  static constexpr int kClassId = kClassCadOle;

  // Property ids.
  static constexpr int kPropTitle = 2;
  static constexpr int kPropOptions = 3;
  static constexpr int kPropWidth = 4;
  static constexpr int kPropHeight = 5;
  static constexpr int kPropAngle = 6;
  static constexpr int kPropTransparency = 7;
  static constexpr int kPropTransparentBack = 8;
  static constexpr int kPropFlipHoriz = 9;
  static constexpr int kPropFlipVert = 10;
  static constexpr int kPropScaleEvenly = 11;
  static constexpr int kPropLineStyle = 12;
  static constexpr int kPropOpen = 13;
  static constexpr int kPropEdit = 14;

  // The width a new object without a width gets.
  static constexpr float kDefaultWidth = 600.0f;
  // What the card shows of an item.
  static constexpr uint32_t kCardColour = 0xFFFFFFFFu;
  static constexpr uint32_t kCardTextColour = 0xFF404040u;

  CadOle(int id, uint32_t serial);
  // Gives the item up (not while the program shuts down).
  ~CadOle() override;

  int GetClassId() const override { return kClassId; }

  void Draw(RenderContext* context) override;
  // Without an item the object leaves the scene ("Deleting empty CadOle");
  // a changed item takes its new extent.
  void Update() override;
  // Kind 1: the item changed; the update runs at once.
  void OnPostedEvent(const PostedEvent& event) override;
  // The annotation's keys, "Pos", "Size", "Angle", "Aspect", "TranspBack",
  // "Transp", "LineStyle", "Extent", "FlipHoriz", "FlipVert", then the
  // item's bytes ("NumBytes", "Data%d"), written back as they were read.
  void Load(PersistStream& stream) override;
  void Save(PersistStream& stream) override;
  // The ground point inside the outline, as an area.
  void HitTest(PickContext& context) override;
  bool GetScreenRect(ScreenRect& out, int flag) override;
  PanelRequest GetPanelRequest(const std::vector<Object*>& selection) const override {
    return PanelRequest::ForSelection(kClassId, selection);
  }
  int EndUpdate() override;

  void GetCenter(Point3& out) const override { out = position_; }
  void GetAnchor(Point3& out) const override;
  void GetAnchorPoint(Point3& out) const override;
  void GetScale(Point3& out) const override;
  // Radians.
  float GetAngle() const override;
  void Move(const Matrix4& start, const Point3& anchor, const Point3& offset, bool flag1,
            bool flag2) override;
  void Rotate(const Matrix4& start, const Point3& centre, const Point3& anchor, float startAngle,
              float turn) override;
  void Scale(const Matrix4& start, const Point3& centre, const Point3& anchor,
             const Point3& scale, const Point3& addedScale) override;
  Matrix4 GetMatrix() const override { return matrix_; }
  void SetMatrix(const Matrix4& matrix) override;
  // A mirror flips the picture instead of turning it inside out; the size
  // stays.
  void BakeTransform(const Matrix4& matrix) override;

  void SetProp(int propertyId, const QString& text, const BlobList* blocks = nullptr) override;
  void GetProp(int propertyId, QString& out, BlobList* blocks = nullptr) const override;
  void GetProps(PropRecordList& list) override;

  void DrawPlan(RenderContext& context, float elevation, float opacity) override;

  // Places a new object at the position with the class defaults, above the
  // annotations that exist.
  void SetupAt(const Point3& position);
  // Size, matrix, bounds and outline from the position, size and angle.
  void UpdateGeometry(bool keepPicture);

  // The item (owned); null after a failed load.
  OleItem* GetItem() const { return item_.get(); }
  // Takes the item over and links it back to this object.
  void SetItem(std::unique_ptr<OleItem> item);
  // The name the card shows.
  QString GetCardName() const;
  // Runs a verb of the item (show, open): refused with a message here.
  void RunVerb(int verb);

  const Point3& GetPosition() const { return position_; }
  Point2 GetSize() const { return size_; }
  float GetAngleDegrees() const { return angle_; }
  float GetTransparency() const { return transparency_; }
  bool GetScaleEvenly() const { return scaleEvenly_; }
  bool GetTransparentBack() const { return transparentBack_; }
  bool GetFlipHoriz() const { return flipHoriz_; }
  bool GetFlipVert() const { return flipVert_; }
  float GetAspect() const { return aspect_; }
  const Polyline& GetOutline() const { return outline_; }
  const PlanLineStyle& GetLineStyle() const { return lineStyle_; }
  // The rectangle as turned and placed: the unit square through the matrix.
  std::vector<Point3> GetCorners() const;

  // The default list of the add tool, built on first use.
  static PropRecordList& ClassPropList();
  // The sizes, angle, transparency, switches and line style.
  static const PropTable<CadOle>& Props();

 private:
  // The object's records, or the defaults' without an object.
  static void AddRecords(PropRecordList& list, const CadOle* ole);

  Point3 position_;
  Point2 size_{kDefaultWidth, kDefaultWidth};
  float angle_ = 0.0f;  // degrees
  float transparency_ = 0.0f;
  bool scaleEvenly_ = true;
  bool transparentBack_ = true;
  float aspect_ = 1.0f;
  Polyline outline_;
  Matrix4 matrix_;
  std::unique_ptr<OleItem> item_;
  bool redrawPicture_ = true;
  PlanLineStyle lineStyle_;
  bool flipHoriz_ = false;
  bool flipVert_ = false;
};

using CreatorCadOle = ListedClassCreator<CadOle>;

ControlCreator* GetCreatorCadOle();
