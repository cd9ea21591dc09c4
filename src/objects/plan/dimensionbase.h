#pragma once
// DimensionBase: what the plan dimensions (CadDim, CadRadialDim) hold and
// answer alike. Each measures along the points of one open curve and shows
// the measure through a text template ("<>" stands for it) with arrows at
// the measured points, and draws through the render context's deferred
// list. It listens to the scene and rebuilds when the program settings
// change, so that a switch of units re-formats its text.
//
// The base answers for them: the drawing entry and the deferred drawing's
// queue, the selection outline, the pick, the screen rectangle, the
// points' transform (the points are moved, never added, removed or
// reshaped), the property list with its titles, and saving and loading
// (the CadObject keys, the table's keys, then the points).
//
// Dim is the class itself (class CadDim : public DimensionBase<CadDim>).
// It declares kClassId, kTitleName (what its titles name),
// kDefaultTemplate (the text of its tool's defaults), kPropHeight and
// kPropColour, its table (Props) and DrawDeferred, and befriends
// DimensionBase<Dim>.

#include <QString>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "core/proprecord.h"
#include "core/proptable.h"
#include "geometry/matrix4.h"
#include "geometry/shape.h"
#include "objects/plan/cadobject.h"
#include "objects/plan/dimshared.h"
#include "objects/plan/planfonts.h"
#include "objects/plan/planrender.h"
#include "platform/cformat.h"
#include "platform/stringtable.h"

namespace dimshared {
template <class T>
struct DimRows;
}  // namespace dimshared

template <class Dim>
class DimensionBase : public CadObject {
 public:
  // Property ids both dimensions open their lists with.
  static constexpr int kPropTitle = 2;
  static constexpr int kPropOptions = 3;
  static constexpr int kPropArrow = 4;
  static constexpr int kPropArrowSize = 5;
  static constexpr int kPropLineStyle = 6;
  static constexpr int kPropEditPoints = 7;
  static constexpr int kPropTextGroup = 8;
  static constexpr int kPropText = 9;
  static constexpr int kPropFont = 10;
  static constexpr int kPropAlign = 11;

  // DrawPlan at height 0, opacity 1.
  void Draw(RenderContext* context) override {
    if (context) DrawPlan(*context, 0.0f, 1.0f);
  }
  // Queues the deferred drawing when the bounds are visible; the height is
  // not used.
  void DrawPlan(RenderContext& context, float, float opacity) override {
    PlanRenderer* renderer = GetPlanRenderer();
    if (!renderer || !renderer->IsBoxVisible(context, GetBounds())) return;
    queuedOpacity_ = opacity;
    dimshared::QueueDeferredDraw(context, *this);
  }
  // The flush of the deferred list draws the dimension (DrawDeferred).
  void DrawOnTerrain(RenderContext& context, bool deferred) override {
    if (deferred) Self().DrawDeferred(context, queuedOpacity_);
  }
  // In point-edit mode the point handles; otherwise the screen rectangle
  // grown by 2 pixels.
  void DrawPlanOutline(RenderContext& context) override {
    dimshared::DrawDimensionOutline(*this, context, *shape_);
  }
  // Rebuilds when the program settings were accepted.
  void OnNotify(Control* sender, int code, void* data, int size) override {
    CadObject::OnNotify(sender, code, data, size);
    if (dimshared::IsSettingsChange(code)) Rebuild();
  }
  void HitTest(PickContext& context) override {
    dimshared::PickDimension(*this, context, GetBounds(), shape_->outline, textBox_);
  }
  bool GetScreenRect(ScreenRect& out, int) override { return PlanScreenRect(out); }

  // The point shape's transform; setting it rebuilds.
  Matrix4 GetMatrix() const override { return shape_->xform; }
  void SetMatrix(const Matrix4& matrix) override {
    shape_->xform = matrix;
    Rebuild();
  }
  // The points are transformed (Shape::TransformCurves), then rebuilt.
  void BakeTransform(const Matrix4& matrix) override {
    shape_->TransformCurves(matrix);
    Rebuild();
  }
  Shape* GetShape() const override { return shape_.get(); }
  bool CanEditShape() const override { return false; }
  bool CanSplitAt(int32_t) const override { return false; }
  bool CanJoin(int32_t, const Object&, int32_t) const override { return false; }
  bool CanFillet() const override { return false; }
  bool CanChamfer() const override { return false; }
  bool CanOffset() const override { return false; }
  bool CanDeleteSubObjects(const std::vector<std::pair<Object*, int32_t>>&) const override {
    return false;
  }
  // Points are moved, never added or removed.
  int32_t InsertSubObject(const Point3&, int32_t, std::vector<uint8_t>*) override { return -1; }
  void DeleteSubObjects(const std::vector<int32_t>&, std::vector<std::vector<uint8_t>>*) override {}
  // A dimension offers no snap points to other objects.
  void CollectSnapPoints(SnapQuery&) override {}

  void SetProp(int propertyId, const QString& text, const BlobList* = nullptr) override {
    Dim::Props().Set(Self(), propertyId, text);
  }
  void GetProp(int propertyId, QString& out, BlobList* = nullptr) const override {
    Dim::Props().Get(Self(), propertyId, out);
  }
  // The "Edit" title on an empty list, then the dimension's records.
  void GetProps(PropRecordList& list) override {
    if (list.IsEmpty()) list.Add(TitleRecord(kEditFormatId));
    AddRecords(list, &Self());
  }
  // The add tool's default list, built on first use (the creator registers
  // it as the class's defaults).
  static PropRecordList& ClassPropList() {
    static PropRecordList list;
    if (list.IsEmpty()) {
      list.Add(TitleRecord(kAddFormatId));
      AddRecords(list, nullptr);
    }
    return list;
  }

  // The CadObject keys, the table's keys, then the point shape; loading
  // ends with Rebuild.
  void Save(PersistStream& stream) override {
    CadObject::Save(stream);
    Dim::Props().Save(Self(), stream);
    shape_->Save(stream);
  }
  void Load(PersistStream& stream) override {
    CadObject::Load(stream);
    Dim::Props().Load(Self(), stream);
    // A damaged point shape is refused whole; the dimension keeps the one
    // it had.
    shape_->Load(stream);
    Rebuild();
  }

  // ---- The stored values and what the rebuild made of them.

  const QString& GetTemplate() const { return text_; }
  const QString& GetDisplayText() const { return displayText_; }
  float GetTextAngle() const { return textAngle_; }
  int GetArrow() const { return arrow_; }
  float GetArrowSize() const { return arrowSize_; }
  const PlanLineStyle& GetLineStyle() const { return lineStyle_; }
  int GetAlignment() const { return align_; }
  float GetTextHeight() const { return textHeight_; }
  uint32_t GetTextColour() const { return textColour_; }

 protected:
  // Arrow 1 of size 24, the default line style, an empty template in font
  // 0, 36 high, opaque black, at the alignment; no points. Clears the
  // object flag 0x40000 and registers the dimension as a listener of the
  // scene.
  DimensionBase(int id, uint32_t serial, int align)
      : CadObject(id, serial), shape_(std::make_unique<Shape>(0)), align_(align) {
    SetFlags(kObjectTypeCapability, false);
    // Only the first points count; a damaged file with fewer is shown as
    // nothing rather than refused.
    shape_->minPoints = 1;
    dimshared::ListenToScene(*this);
  }

  // The values of the class's default list; `align` where it has none.
  void ApplyClassDefaults(int align) {
    const PropRecordList& defaults = ClassPropList();
    arrow_ = defaults.GetInt(kPropArrow, 1);
    arrowSize_ = defaults.GetFloat(kPropArrowSize, 24.0f);
    text_ = defaults.GetString(kPropText, QString());
    font_ = FindPlanFont(defaults.GetString(kPropFont, QStringLiteral("Arial")),
                         QStringLiteral("Arial"));
    align_ = defaults.GetInt(kPropAlign, align);
    textHeight_ = defaults.GetFloat(Dim::kPropHeight, 36.0f);
    textColour_ = defaults.GetInt64(Dim::kPropColour, 0xFFFFFFFFu);
    ApplyLineStyleText(lineStyle_, defaults.GetString(kPropLineStyle, QString()));
  }

  std::unique_ptr<Shape> shape_;
  int arrow_ = 1;
  float arrowSize_ = 24.0f;
  QString text_;
  PlanLineStyle lineStyle_;
  int font_ = 0;
  int align_;
  float textHeight_ = 36.0f;
  uint32_t textColour_ = 0xFF000000u;

  // Derived by Rebuild.
  QString displayText_;
  float textAngle_ = 0.0f;
  // The box around the text (empty without text).
  std::vector<Point3> textBox_;

 private:
  friend struct dimshared::DimRows<Dim>;

  static constexpr int kAddFormatId = 6438;   // "Add %s"
  static constexpr int kEditFormatId = 6445;  // "Edit %s"

  Dim& Self() { return static_cast<Dim&>(*this); }
  const Dim& Self() const { return static_cast<const Dim&>(*this); }

  static PropRecord TitleRecord(int formatId) {
    return PropRecord(kPropTitle,
                      platform::FormatWithArg(platform::LoadString(formatId),
                                              QString::fromLatin1(Dim::kTitleName)),
                      kUITitle, QString(), QString());
  }

  // The leading records, then the table's: the dimension's values, or the
  // defaults when null.
  static void AddRecords(PropRecordList& list, const Dim* dim) {
    dimshared::AddLeadingRecords(list, ClassNameOf(Dim::kClassId),
                                 {kPropOptions, kPropArrow, kPropArrowSize, kPropLineStyle,
                                  kPropEditPoints, kPropTextGroup, kPropText, kPropFont},
                                 dim ? dim->arrow_ : 1, dim ? dim->arrowSize_ : 24.0f,
                                 dim ? dim->lineStyle_ : PlanLineStyle(),
                                 dim ? dim->text_ : QString::fromLatin1(Dim::kDefaultTemplate),
                                 dim ? GetPlanFontName(dim->font_) : QStringLiteral("Arial"));
    if (dim)
      Dim::Props().AddRecords(*dim, list);
    else
      Dim::Props().AddDefaultRecords(list);
  }

  // The opacity of the queued drawing.
  float queuedOpacity_ = 1.0f;
};
