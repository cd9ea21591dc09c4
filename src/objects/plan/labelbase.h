#pragma once
// LabelBase: what the leader labels of the plan (CadLabel, CadPlantLabel and
// Cad3DLabel) hold and answer alike. Each runs a leader through the points
// of one shape, from an arrow at the first point, and shows a text in a
// plan font, style, height and colour; its rebuild works out the leader as
// drawn and the arrow's placement.
//
// The base answers for them: the drawing entry (DrawPlan where the label
// lies, fully opaque), the selection outline, the screen rectangle, the
// points' transform and shape, the curve-type property next to the class's
// property table, the property list with its "Edit" title and the tool's
// default list with its "Add" title.
//
// Label is the class itself (class CadLabel : public LabelBase<CadLabel>).
// It declares kNameId (the string line that names its command),
// kPropTitle, kPropArrow, kPropArrowSize, kPropLineStyle, kPropEditPoints
// and kPropCurveType, its table (Props) and its panel records
// (AddRecords(list, label), the defaults' when the label is null), and
// befriends LabelBase<Label>. A change of the points rebuilds (Rebuild)
// unless the class declares its own Reshape.

#include <QString>
#include <cstdint>
#include <memory>
#include <vector>

#include "core/proprecord.h"
#include "core/proptable.h"
#include "geometry/matrix4.h"
#include "geometry/pickcontext.h"
#include "geometry/shape.h"
#include "objects/plan/cadobject.h"
#include "objects/plan/leaderlabel.h"
#include "objects/plan/planrender.h"
#include "objects/terrain/curvetypeprop.h"
#include "platform/cformat.h"
#include "platform/stringtable.h"
#include "util/strings.h"

namespace leaderlabel {
template <class T>
struct LeaderRows;
}  // namespace leaderlabel

template <class Label>
class LabelBase : public CadObject {
 public:
  // DrawPlan where the label lies, fully opaque.
  void Draw(RenderContext* context) override {
    if (context) DrawPlan(*context, kPlanNoElevation, 1.0f);
  }
  // In point-edit mode the points and their handles; otherwise the screen
  // rectangle grown by 2 pixels.
  void DrawPlanOutline(RenderContext& context) override {
    if (!leaderlabel::DrawSelectionFrame(*this, context)) Object::DrawPlanOutline(context);
  }
  // The bounds projected; false in the perspective view.
  bool GetScreenRect(ScreenRect& out, int) override { return PlanScreenRect(out); }
  // The points' transform; setting it rebuilds.
  Matrix4 GetMatrix() const override { return shape_->xform; }
  void SetMatrix(const Matrix4& matrix) override {
    shape_->xform = matrix;
    Self().Reshape();
  }
  Shape* GetShape() const override { return shape_.get(); }
  // The reshaping outline tools (fillet, join, boolean) do not apply; the
  // points stay editable.
  bool CanEditShape() const override { return false; }
  bool CanEditSubObjects() const override { return shape_->CountPoints() > 0; }
  // Nothing here: the id buffer takes only textured fills, and the label
  // is picked by its own hit test.
  void AddFillToBatch(IdBuffer&, float) override {}

  // The curve type goes to the points (its undo data in block 0); every
  // other property to the class's table.
  void SetProp(int propertyId, const QString& text, const BlobList* blocks = nullptr) override {
    if (propertyId == Label::kPropCurveType) {
      if (SetCurveTypeProp(*shape_, text, blocks, kUndoBlob)) Self().Reshape();
      return;
    }
    Label::Props().Set(Self(), propertyId, text);
  }
  void GetProp(int propertyId, QString& out, BlobList* blocks = nullptr) const override {
    if (propertyId == Label::kPropCurveType)
      GetCurveTypeProp(*shape_, out, blocks, kUndoBlob);
    else
      Label::Props().Get(Self(), propertyId, out);
  }
  // The "Edit" title on an empty list, then the label's records.
  void GetProps(PropRecordList& list) override {
    if (list.IsEmpty()) list.Add(TitleRecord(kEditFormatId));
    Label::AddRecords(list, &Self());
  }

  // The add tool's default list, built on first use; the arrow list's items
  // are brought up to date on every call.
  static PropRecordList& ClassPropList() {
    static PropRecordList list;
    if (list.IsEmpty()) {
      list.Add(TitleRecord(kAddFormatId));
      Label::AddRecords(list, nullptr);
    }
    leaderlabel::RefreshArrowRecord(list, Label::kPropArrow);
    return list;
  }

  // ---- State.

  int GetArrow() const { return arrow_; }
  float GetArrowSize() const { return arrowSize_; }
  const PlanLineStyle& GetLineStyle() const { return lineStyle_; }
  int GetFont() const { return font_; }
  uint32_t GetTextColour() const { return textColour_; }
  int GetTextStyle() const { return textStyle_; }
  float GetTextHeight() const { return textHeight_; }

  // ---- Derived by the rebuild.

  // The leader as drawn (cut at the frame and at a closed arrow).
  const std::vector<Point3>& GetDisplayedLeader() const { return leader_; }
  const Matrix4& GetArrowMatrix() const { return arrowMatrix_; }

 protected:
  // Arrow 1 of size 24, the default line style, the text in font 0, regular,
  // 36 high, opaque black; no points.
  LabelBase(int id, uint32_t serial, const char* text)
      : CadObject(id, serial),
        shape_(std::make_unique<Shape>(0)),
        text_(QString::fromLatin1(text)) {}

  // What a change of the points does.
  void Reshape() { Rebuild(); }

  // The pick of the select tool (kind 1) and of the plan views
  // (leaderlabel::HitTest); false where the label takes no part in it.
  bool PickLabel(PickContext& context, const Polyline& leaderOutline,
                 const std::vector<Point3>& frameLoop, const Polyline* extraArea) {
    if (!context.Accepts(this) || !InPlanCamera()) return false;
    if (context.viewKind != 1 && !context.IsPlanKind()) return false;
    leaderlabel::HitTest(*this, context, GetBounds(), leaderOutline, frameLoop, extraArea);
    return true;
  }

  // A mirroring matrix (one that turns +x round to -x) swaps left and
  // right.
  static bool SwapsSides(const Matrix4& matrix) {
    const Point3 origin = TransformCoord(Point3(0.0f, 0.0f, 0.0f), matrix);
    const Point3 xAxis = TransformCoord(Point3(1.0f, 0.0f, 0.0f), matrix) - origin;
    return xAxis.x < 0.0f;
  }

  // The leader's records of the panel (leaderlabel::AddLeaderRecords), of
  // a new label when null.
  static void AddLeaderRecordsOf(PropRecordList& list, const LabelBase* label) {
    const leaderlabel::LeaderRecordIds ids{Label::kPropArrow, Label::kPropArrowSize,
                                           Label::kPropLineStyle, Label::kPropEditPoints,
                                           Label::kPropCurveType};
    if (label) {
      leaderlabel::AddLeaderRecords(list, ids, label->arrow_, label->arrowSize_, label->lineStyle_,
                                    label->shape_->GetCommonPointKind());
    } else {
      leaderlabel::AddLeaderRecords(list, ids, 1, 24.0f, PlanLineStyle(), 0);
    }
  }
  // The table's records from the row of id `first` to that of `last`: the
  // label's values, or the defaults when null.
  static void AddTableRecords(PropRecordList& list, const Label* label, int32_t first,
                              int32_t last) {
    if (label)
      Label::Props().AddRecords(*label, list, first, last);
    else
      Label::Props().AddDefaultRecords(list, first, last);
  }

  std::unique_ptr<Shape> shape_;
  int arrow_ = 1;
  float arrowSize_ = 24.0f;
  PlanLineStyle lineStyle_;
  QString text_;
  int font_ = 0;
  int textStyle_ = 0;
  float textHeight_ = 36.0f;
  uint32_t textColour_ = 0xFF000000u;

  // Derived by the rebuild.
  Matrix4 arrowMatrix_;
  std::vector<Point3> leader_;

 private:
  friend struct leaderlabel::LeaderRows<Label>;

  static constexpr int kAddFormatId = 6438;   // "Add %s"
  static constexpr int kEditFormatId = 6445;  // "Edit %s"
  // The block that carries the curve type's undo data.
  static constexpr int kUndoBlob = 0;

  Label& Self() { return static_cast<Label&>(*this); }
  const Label& Self() const { return static_cast<const Label&>(*this); }

  // The title record: the format with the command's name.
  static PropRecord TitleRecord(int formatId) {
    return PropRecord(Label::kPropTitle,
                      platform::FormatWithArg(platform::LoadString(formatId),
                                              GetResourceStringLine(0, Label::kNameId)),
                      kUITitle, QString(), QString());
  }
};
