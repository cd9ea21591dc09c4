/*
 * Carries out what surfaces laid along an outline do alike: reading panel texts, dragging,
 * choosing part materials, and picking and flattening a slab's outline. The outline shape holds
 * the matrix while the height is kept apart as the elevation, so a drag changes one or the other.
 * Flattening yields point, flag and corner lists that run in parallel and have to be reordered
 * together.
 */
#include "objects/builders/laidsurface.h"

#include <algorithm>
#include <cmath>

#include "core/panelrequest.h"
#include "core/viewmaterial.h"
#include "geometry/box.h"
#include "geometry/curve.h"
#include "geometry/matrix4.h"
#include "geometry/pickcontext.h"
#include "geometry/plane.h"
#include "geometry/polyline.h"
#include "geometry/queries.h"
#include "geometry/shape.h"
#include "platform/cformat.h"

namespace {

float LaidNumber(const QString& text, float current) {
  // The check follows the cast because a number such as 1e39 is finite as a double but infinite as
  // a float.
  const float value = static_cast<float>(platform::ParseCDouble(text));
  return std::isfinite(value) ? value : current;
}
int32_t LaidInteger(const QString& text) {
  return static_cast<int32_t>(platform::ParseCInteger(text));
}
bool LaidFlag(const QString& text) { return platform::ParseCInteger(text) > 0; }

}  // namespace

const PropParsers LaidSurface::kParsers{
    .number = LaidNumber, .integer = LaidInteger, .flag = LaidFlag};

// The shape is made here because GetMatrix reads it without a null check.
LaidSurface::LaidSurface(int id, uint32_t serial, CopingKind coping)
    : Object(id, serial),
      outline_(std::make_unique<Shape>(0)),
      copingType_(static_cast<int32_t>(coping)) {}

// Defined here, where Shape is a complete type, as the unique_ptr needs to delete it.
LaidSurface::~LaidSurface() = default;

Matrix4 LaidSurface::GetMatrix() const { return outline_->xform; }

PanelRequest LaidSurface::GetPanelRequest(const std::vector<Object*>& selection) const {
  return PanelRequest::ForSelection(GetClassId(), selection);
}

void LaidSurface::GetAnchor(Point3& out) const {
  out = bounds_.Center();
  // Move adds a vertical offset to the anchor's height, so a drag from this anchor starts at the
  // current elevation.
  out.y = elevation_;
}

Matrix4 DraggedMatrix(const Matrix4& start, const Point3& anchor, const Point3& offset,
                      bool vertical, bool snap, float& elevation) {
  if (vertical) {
    elevation = anchor.y + offset.y;
    // An anchor at 10 dragged by -7 gives 3 and snaps to 0; exactly 6 stays, as the test is
    // strict.
    if (snap && std::fabs(elevation) < 6.0f) elevation = 0.0f;
    return start;
  }
  Matrix4 moved = start;
  moved.AddTranslation(offset);
  return moved;
}

void LaidSurface::Move(const Matrix4& start, const Point3& anchor, const Point3& offset,
                       bool vertical, bool snap) {
  // The elevation is written through the reference before SetMatrix runs, which is called even
  // when the matrix stays the same.
  SetMatrix(DraggedMatrix(start, anchor, offset, vertical, snap, elevation_));
}

void LaidSurface::BindPart(int partId, ShaderState& state, const RenderMaterial& material,
                           const PartMaterials& materials) {
  if ((partId == kCopingPart || partId == kRoughCopingPart) && materials.coping)
    materials.coping->Apply(state, material);
  else if (partId == kTilePart && materials.tile)
    materials.tile->Apply(state, material);
  else if (partId == kWallPart && materials.wall)
    materials.wall->Apply(state, material);
  else if (materials.other)
    materials.other->Apply(state, material);
}

void LaidTile::InitPoolEdge(ViewMaterial& coping, int copingId, ObjectMaterial& tile, int tileId,
                            intptr_t context) {
  const QString label = QStringLiteral("Material");
  coping.Init(copingId, QString::fromLatin1(kCopingTexture), QString::fromLatin1(kCopingFolders),
              label, QStringLiteral("Pool Coping"), context, kCopingOptionFlags);
  tile.Init(tileId, QString::fromLatin1(kTileTexture), QString::fromLatin1(kTileFolders), label,
            QStringLiteral("Pool Tile"), context, 0, kTileHideFlags);
}

uint8_t LaidSurface::CornerKindOf(float value) {
  // The finite test comes first because NaN fails both comparisons and would end as Square Left.
  // 1.9 gives Miter and 2.9 Square Left.
  if (!std::isfinite(value) || value < 2.0f) return kCornerMiter;
  if (value >= 3.0f) return kCornerSquareRight;
  return kCornerSquareLeft;
}

void LaidSurface::NormalizeCorners(Shape& shape, int cornerParam) {
  for (auto& curve : shape.curves)
    for (CurvePoint& p : curve->points) p.params[cornerParam] = CornerKindOf(p.params[cornerParam]);
}

bool LaidSlab::PickSlab(Object& owner, PickContext& context, const BoundingBox& bounds,
                        const Shape& outline, float top) {
  if (!context.Accepts(&owner)) return false;
  // Bounds with min above max are empty, so there is nothing to pick.
  if (bounds.min.x > bounds.max.x) return false;
  if (!IntersectRayBox(bounds, context.origin, context.direction, context.range)) return false;
  const Point3 up(0.0f, 1.0f, 0.0f);
  if (context.viewKind == 1) {
    Point3 onOutline;
    int segment = 0;
    // Within 8 pixels on screen.
    const float distance = outline.outline.PickDistance(context, onOutline, segment, 64.0f);
    if (distance < kFarValue) context.ReportHit(&owner, onOutline, up, distance, 0, 0);
  }
  if (context.IsPlanKind() && context.viewKind != 8) {
    Plane plane;
    plane.b = 1.0f;
    // With b at 1 this is the level plane y = top: a top of 5 gives d = -5.
    plane.d = -top;
    Point3 hit;
    if (IntersectSegmentPlane(context.origin, context.end, plane, &hit) &&
        outline.outline.closed && outline.outline.ContainsPoint(hit)) {
      // The height is set to top itself, so rounding in the intersection does not reach the
      // reported point.
      const Point3 at(hit.x, top, hit.z);
      context.ReportHit(&owner, at, up, (at - context.origin).Length(), -1, 0);
    }
    // Returned on a miss too, so in these views a point outside the outline does not fall through
    // to the model.
    return false;
  }
  return true;
}

void LaidSlab::FlattenOutline(const Shape& outline, float top, int flagParam, int cornerParam,
                              bool sharpOnly, std::vector<std::vector<Point3>>& paths,
                              std::vector<std::vector<uint8_t>>& flags,
                              std::vector<std::vector<uint8_t>>& corners) {
  for (size_t c = 0; c < outline.curves.size(); ++c) {
    const Curve& curve = *outline.curves[c];
    std::vector<Point3> points;
    std::vector<CurveSampleInfo> infos;
    curve.Flatten(points, false, &infos);
    outline.xform.TransformPoints(points.data(), static_cast<int>(points.size()));
    // Keeps infos[i] valid for each point, even if Flatten gave fewer infos than points.
    infos.resize(points.size());
    std::vector<uint8_t> laid(points.size(), 0);
    std::vector<uint8_t> kinds(points.size(), 0);
    for (size_t i = 0; i < points.size(); ++i) {
      const int32_t index = infos[i].tag;
      // A sample that names no control point keeps flag 0 and corner 0.
      if (index < 0 || static_cast<size_t>(index) >= curve.points.size()) continue;
      const CurvePoint& source = curve.points[static_cast<size_t>(index)];
      laid[i] = source.params[flagParam] > 0.0f ? 1 : 0;
      const int32_t kind = infos[i].kind;
      // The flag above goes to each sample of a segment, but a corner belongs only to the control
      // point itself, where t is 0.
      if (infos[i].t != 0.0f || (sharpOnly && kind != kPointLine && kind != kPointBezierCorner))
        continue;
      const float param = source.params[cornerParam];
      const int corner = std::isfinite(param) ? static_cast<int>(param) : 0;
      // Follows CornerKindOf: 0.5 gives 1, 2.9 gives 2 and 7 gives 3, so 0 is left to mean no
      // corner here.
      kinds[i] = static_cast<uint8_t>(corner <= 0 ? LaidSurface::kCornerMiter : std::min(corner, 3));
    }
    for (Point3& p : points) p.y = top;
    const bool wantUp = c == 0;
    if (points.size() >= 3 && IsPolygonFacingUp(points) != wantUp) {
      std::reverse(points.begin(), points.end());
      std::reverse(laid.begin(), laid.end());
      std::reverse(kinds.begin(), kinds.end());
      // Corners belong to points, so reversing is enough for them, but flags belong to segments.
      // For A B C D with only A-B laid, the flags 1 0 0 0 reverse to 0 0 0 1 beside D C B A;
      // rotating gives 0 0 1 0, which puts the 1 at B, where B-A now starts.
      std::rotate(laid.begin(), laid.begin() + 1, laid.end());
    }
    // The three lists are appended to, not cleared, so their indices match the curves only when
    // the caller passes them empty.
    paths.push_back(std::move(points));
    flags.push_back(std::move(laid));
    corners.push_back(std::move(kinds));
  }
}
