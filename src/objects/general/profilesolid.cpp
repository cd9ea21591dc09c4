/*
 * Keeps a drawn profile and the solid built from it in step. Edits, moves and scales change the
 * profile or its transform and then call BuildMesh, which the concrete solid supplies; StartBuild
 * readies the outline for such a build. Elevation and the properties not handled here go on to
 * GeomObj. The panel rows, default lists and saved data are put together in a fixed order around
 * what the concrete class adds.
 */
#include "objects/general/profilesolid.h"

#include <algorithm>
#include <cmath>

#include "core/panelrequest.h"
#include "core/persist.h"
#include "core/proprecord.h"
#include "core/scenequeries.h"
#include "core/sceneobjectlist.h"
#include "core/transformobj.h"
#include "geometry/matrix4.h"
#include "geometry/pickcontext.h"
#include "geometry/polyline.h"
#include "geometry/shape.h"
#include "objects/general/outlineprimitive.h"
#include "platform/stringtable.h"

namespace {

constexpr int kClosedId = 6265;
// Picks of the profile: the square of 8 pixels.
constexpr float kOutlinePickPixels = 64.0f;

}  // namespace

// The name pointer and the record ids are kept, not copied, so both must outlive the solid.
ProfileSolid::ProfileSolid(int id, uint32_t serial, int classId, const char* name,
                           const RecordIds& ids)
    : GeomObj(id, serial), profile_(std::make_unique<Shape>(0)), name_(name), ids_(ids) {
  profile_->SetMultiCurve(true);
  SetFlags(kObjectCanListMaterials, false);
  GetMaterial().SetContext(classId);
}

// Defined here because the header only declares Shape, and the unique_ptr needs the full type to
// delete it.
ProfileSolid::~ProfileSolid() = default;

bool ProfileSolid::IsClosed() const {
  // The first curve decides for the whole profile; a profile without curves counts as open.
  return !profile_->curves.empty() && profile_->curves[0]->closed;
}

int ProfileSolid::GetTriangleCount() const {
  return static_cast<int>(GetMesh().indices.size() / 3);
}

bool ProfileSolid::AllFinite(const std::vector<Point3>& points) {
  // An empty list passes, so a caller that needs points has to check the count itself.
  return std::all_of(points.begin(), points.end(), [](const Point3& p) {
    return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z);
  });
}

PropParsers ProfileSolid::Parsers() {
  return {.number = outlineprim::ParseFloat, .integer = outlineprim::ParseInt};
}

void ProfileSolid::RegisterClassList(int classId, PropRecordList& list) {
  RegisterDefaultProps(classId, &list);
}

// ---- Set-up.

void ProfileSolid::InitProfile(const std::vector<Point3>& points,
                               const std::vector<int32_t>& kinds, bool closed,
                               const PropRecordList& defaults) {
  profile_->SetFromPoints(Matrix4(), points, kinds, closed);
  GeomObj::InitAt(Point3(), &defaults);
}

void ProfileSolid::InitFromShape(const Shape& shape, int, PropRecordList* defaults) {
  profile_->CopyFrom(shape, 0);
  // Set again after the copy, so that the solid can hold holes whatever setting the source shape
  // had.
  profile_->SetMultiCurve(true);
  if (defaults != nullptr) GetMaterial().ApplyDefaultProps(*defaults);
  BuildMesh();
}

Shape& ProfileSolid::StartBuild() {
  const Point3& angles = GetAngles();
  // The call names GeomObj on purpose: this class's own SetProp ignores the angles, so going
  // through it would leave them as they were. A leftover angle would turn the solid on top of the
  // turn already in the profile's transform.
  if (angles.x != 0.0f) GeomObj::SetProp(kPropAngleX, QStringLiteral("0"));
  if (angles.y != 0.0f) GeomObj::SetProp(kPropAngleY, QStringLiteral("0"));
  if (angles.z != 0.0f) GeomObj::SetProp(kPropAngleZ, QStringLiteral("0"));
  profile_->UpdateOutline(kSurfaceOwnHeight, 0.0f, kFarValue, false, kFarValue);
  // The profile stays owned by the solid; the reference is for the build in hand.
  return *profile_;
}

// ---- Placement.

Matrix4 ProfileSolid::GetMatrix() const { return profile_->xform; }

void ProfileSolid::Move(const Matrix4& start, const Point3& anchor, const Point3& offset,
                        bool vertical, bool snap) {
  // Height belongs to the primitive, so a vertical move leaves the profile's transform alone.
  if (vertical) {
    GeomObj::Move(start, anchor, offset, true, snap);
    return;
  }
  // The offset is added to the start matrix, not to the current transform, so repeated calls
  // during one drag do not add up.
  Matrix4 matrix = start;
  matrix.AddTranslation(offset);
  profile_->xform = matrix;
  BuildMesh();
}

void ProfileSolid::Scale(const Matrix4& start, const Point3& centre, const Point3&,
                         const Point3& startSize, const Point3& added) {
  // The sum is used directly as a factor: a start size of 1 with 0.5 added scales by 1.5. With the
  // centre at x = 2, a point at x = 4 then lands at 2 + 2 * 1.5 = 5.
  const Point3 factor = startSize + added;
  // The order matters: the start transform places the profile, then the centre is brought to the
  // origin, scaled about and put back. The scaling therefore runs along the axes the placed
  // profile lies in, not along its own.
  profile_->xform = start * Matrix4::Translation(-centre.x, -centre.y, -centre.z) *
                    Matrix4::Scaling(factor.x, factor.y, factor.z) *
                    Matrix4::Translation(centre.x, centre.y, centre.z);
  BuildMesh();
}

void ProfileSolid::ApplyTranslatorMatrix(TransformObj& record) {
  // Names Object's version directly, passing by GeomObj, because the matrix here is the profile's
  // transform.
  Object::ApplyTranslatorMatrix(record);
}

void ProfileSolid::HitTest(PickContext& context) {
  if (!context.Accepts(this)) return;
  if (context.viewKind == 1 || context.viewKind == 5) {
    Point3 onProfile;
    int segment = 0;
    const float distance =
        profile_->outline.PickDistance(context, onProfile, segment, kOutlinePickPixels);
    // A distance of kFarValue or more counts as a miss of the profile.
    if (distance < kFarValue)
      context.ReportHit(this, onProfile, Point3(0.0f, 1.0f, 0.0f), distance, 0, 0);
  }
  // Runs even after a profile hit, so one pick can report both the outline and the solid.
  GeomObj::HitTest(context);
}

PanelRequest ProfileSolid::GetPanelRequest(const std::vector<Object*>& selection) const {
  return PanelRequest::ForSelection(GetClassId(), selection);
}

// ---- Properties.

void ProfileSolid::SetProp(int propertyId, const QString& text, const BlobList* blocks) {
  if (propertyId == ids_.closed) {
    outlineprim::SetClosedProp(*profile_, text, blocks);
  } else if (propertyId == ids_.curveType) {
    // A curve type that is not taken leaves the mesh as it is.
    if (!outlineprim::SetCurveTypeProp(*profile_, text, blocks)) return;
  } else if (propertyId == kPropAngleX || propertyId == kPropAngleY ||
             propertyId == kPropAngleZ) {
    // The turn lives in the profile.
    return;
  } else {
    // Returns without a build here; what a change to one of these properties needs is left to
    // GeomObj.
    GeomObj::SetProp(propertyId, text, blocks);
    return;
  }
  // Reached by the closed flag and an accepted curve type, both of which alter the outline the
  // mesh is made from.
  BuildMesh();
}

void ProfileSolid::GetProp(int propertyId, QString& out, BlobList* blocks) const {
  // Angles are not caught here as they are in SetProp: they read from the primitive, where
  // StartBuild keeps them at zero.
  if (propertyId == ids_.closed)
    outlineprim::GetClosedProp(*profile_, out, blocks);
  else if (propertyId == ids_.curveType)
    outlineprim::GetCurveTypeProp(*profile_, out, blocks);
  else
    GeomObj::GetProp(propertyId, out, blocks);
}

void ProfileSolid::AddTitleRecord(PropRecordList& list) {
  list.Add(PropRecord(ids_.title, outlineprim::TitleText(false, Name()), kUITitle, QString(),
                      QString()));
}

void ProfileSolid::AddClosedRecord(PropRecordList& list) const {
  list.Add(
      outlineprim::CheckboxRecord(ids_.closed, IsClosed(), platform::LoadString(kClosedId)));
}

void ProfileSolid::GetProps(PropRecordList& list) {
  // A list that already holds records keeps its own heading.
  if (list.IsEmpty()) AddTitleRecord(list);
  // Marks where this solid's records begin, so that the removal below spares rows already in the
  // list.
  const int start = list.Count();
  GeomObj::GetProps(list);
  // The turn lives in the profile: no rotation rows.
  outlineprim::RemoveRange(list, start, kPropAngleX, kPropAngleZ);
  // The concrete class adds its rows here, between the primitive's and the editing rows.
  AddSolidRecords(list);
  list.Add(outlineprim::EditPointsRecord(ids_.editPoints));
  list.Add(outlineprim::ShapeOptionsRecord(ids_.shapeOptions));
  list.Add(outlineprim::CurveTypeRecord(ids_.curveType, profile_->GetCommonPointKind()));
  list.Add(outlineprim::InfoGroupRecord(ids_.infoGroup, GetClassName()));
  list.Add(outlineprim::TrianglesRecord(ids_.triangles, GetTriangleCount()));
}

void ProfileSolid::AddClassListHead(PropRecordList& list, const char* name,
                                    const RecordIds& ids) {
  list.Add(PropRecord(ids.title, outlineprim::TitleText(true, QString::fromLatin1(name)),
                      kUITitle, QString(), QString()));
  for (const PropRecord& record : GeomObj::ClassPropList().Records()) {
    // The class's own title is already in the list, so the primitive's would be a second one.
    if (record.type == kUITitle || record.id == kPropElevation) continue;
    list.Add(record);
  }
}

void ProfileSolid::AddClassListTail(PropRecordList& list, const RecordIds& ids) {
  list.Add(outlineprim::EditPointsRecord(ids.editPoints));
  list.Add(outlineprim::ShapeOptionsRecord(ids.shapeOptions));
  // A default list has no profile to ask for its point kind, so the row starts from a fixed 1.
  list.Add(outlineprim::CurveTypeRecord(ids.curveType, 1));
}

// ---- Persistence.

void ProfileSolid::Save(PersistStream& stream) {
  // Load reads in this same order, profile before primitive; change the two together.
  profile_->Save(stream);
  GeomObj::Save(stream);
}

void ProfileSolid::Load(PersistStream& stream) {
  profile_->Load(stream);
  // Set again after loading, as after a copy, so that the profile may still hold holes.
  profile_->SetMultiCurve(true);
  GeomObj::Load(stream);
}
