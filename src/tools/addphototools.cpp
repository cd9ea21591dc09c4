/*
 * Defines how the photo design tools build and place their objects. An outline tool passes its
 * constant row to OutlineTool, and its BuildObject later turns the collected points into a new
 * object. A placement tool instead names a class and an option list and sets up the shared
 * preview_ at each point it receives. The text tool also makes its own preview, because it derives
 * from the plan text tool. The creators at the end are what makes these tools available by class.
 */
#include "tools/addphototools.h"

#include <initializer_list>

#include "app/view.h"
#include "core/object.h"
#include "core/panelrequest.h"
#include "core/proprecord.h"
#include "objects/photo/photoaccessory.h"
#include "objects/photo/photopicture.h"
#include "objects/photo/photoplant.h"
#include "objects/photo/photoregion.h"
#include "objects/photo/photoshape.h"
#include "objects/photo/photostrips.h"
#include "objects/photo/phototext.h"
#include "tools/placement.h"

namespace addphototools_detail {

// The photo objects lie in the photo plane: points are picked on the
// ground plane and the preview is drawn flat.
constexpr uint32_t kPickGroundPlane = 0;

// What a text set-up takes when the defaults lack a record.
constexpr float kDefaultTextHeight = 6.0f;
// An unsigned value: widened to 64 bits for the GetInt64 fallback it stays 4294967295 and does not
// become -1.
constexpr uint32_t kDefaultTextColour = 0xFFFFFFFFu;

// What a region takes when its defaults lack a record.
constexpr float kDefaultRegionPerspective = 50.0f;
constexpr float kDefaultRegionSize = 50.0f;

// The rows below store the addresses of these functions, not of the lists, so a list is fetched
// when a function is called and not while the rows are being initialised.
PropRecordList& RegionList() { return PhotoRegion::ClassPropList(); }
PropRecordList& MaskList() { return PhotoMask::ClassPropList(); }
PropRecordList& EdgingList() { return PhotoEdging::ClassPropList(); }
PropRecordList& RetWallList() { return PhotoRetWall::ClassPropList(); }

// Copies the curve types into the element type that the InitFromPoints calls take. Order and count
// are kept, and an empty input gives an empty result.
std::vector<int32_t> KindsOf(const std::vector<int>& curveTypes) {
  return std::vector<int32_t>(curveTypes.begin(), curveTypes.end());
}

// Every row: the type's own panel over its default list, two points at
// least, heights set to 0 before the set-up, the flat preview, new points
// taking the options' curve type.
const OutlineToolRow kRegionRow = {
    kClassAddPhotoRegionTool, 1549, 68, kClassPhotoRegion, &RegionList,
    &RegionList, kClassPhotoRegion, PanelRequest::kOwnPanelId, kPickGroundPlane,
    OutlinePreview::kFlat, &RegionList, PhotoShape::kPropCurveType, 2,
    OutlineSetup::kFlattened, true, false};
// Region and mask read their curve type under the PhotoShape property. The property in a row has
// to be one that the list in the same row uses.
const OutlineToolRow kMaskRow = {
    kClassAddPhotoMaskTool, 1553, 69, kClassPhotoMask, &MaskList,
    &MaskList, kClassPhotoMask, PanelRequest::kOwnPanelId, kPickGroundPlane,
    OutlinePreview::kFlat, &MaskList, PhotoShape::kPropCurveType, 2,
    OutlineSetup::kFlattened, true, false};
// Edging and wall are strips, so their curve type is looked up under the PhotoStrip property, not
// the PhotoShape one used above.
const OutlineToolRow kEdgingRow = {
    kClassAddPhotoEdgingTool, 1555, 35, kClassPhotoEdging, &EdgingList,
    &EdgingList, kClassPhotoEdging, PanelRequest::kOwnPanelId, kPickGroundPlane,
    OutlinePreview::kFlat, &EdgingList, PhotoStrip::kPropCurveType, 2,
    OutlineSetup::kFlattened, true, false};
const OutlineToolRow kRetWallRow = {
    kClassAddPhotoRetWallTool, 1557, 27, kClassPhotoRetWall, &RetWallList,
    &RetWallList, kClassPhotoRetWall, PanelRequest::kOwnPanelId, kPickGroundPlane,
    OutlinePreview::kFlat, &RetWallList, PhotoStrip::kPropCurveType, 2,
    OutlineSetup::kFlattened, true, false};

}  // namespace addphototools_detail

// ---- Outlines.

AddPhotoRegionTool::AddPhotoRegionTool(int id, uint32_t serial)
    : OutlineTool(id, serial, addphototools_detail::kRegionRow) {}

// Makes the region from the finished points and returns it without adding it to the scene here. A
// null result means that the object could not be created.
Object* AddPhotoRegionTool::BuildObject(const OutlineSetupPoints& setup) {
  auto* region = CreateObjectOf<PhotoRegion>(kClassPhotoRegion);
  if (region == nullptr) return nullptr;
  // A region's outline is always closed: the set-up makes one closed curve.
  const PropRecordList& defaults = addphototools_detail::RegionList();
  // The options are read when the outline is finished, so changes made while drawing still count.
  // Each record has its own fallback: a list without perspective, size and angle gives 50, 50 and
  // 0.
  region->InitFromPoints(
      setup.points, addphototools_detail::KindsOf(setup.curveTypes),
      defaults.GetString(PhotoShape::kPropTexture,
                         QString::fromLatin1(PhotoRegion::kDefaultRegionTexture)),
      defaults.GetBool(PhotoShape::kPropFlipHoriz, false),
      defaults.GetBool(PhotoShape::kPropFlipVert, false),
      defaults.GetFloat(PhotoRegion::kPropPerspective,
                        addphototools_detail::kDefaultRegionPerspective),
      defaults.GetFloat(PhotoRegion::kPropSize, addphototools_detail::kDefaultRegionSize),
      defaults.GetFloat(PhotoRegion::kPropAngle, 0.0f));
  return region;
}

AddPhotoMaskTool::AddPhotoMaskTool(int id, uint32_t serial)
    : OutlineTool(id, serial, addphototools_detail::kMaskRow) {}

// Needs the points and curve types alone: no option is read here, and setup.closed is not passed
// on because a mask has no open form.
Object* AddPhotoMaskTool::BuildObject(const OutlineSetupPoints& setup) {
  auto* mask = CreateObjectOf<PhotoMask>(kClassPhotoMask);
  if (mask == nullptr) return nullptr;
  mask->InitFromPoints(setup.points, addphototools_detail::KindsOf(setup.curveTypes));
  return mask;
}

AddPhotoEdgingTool::AddPhotoEdgingTool(int id, uint32_t serial)
    : OutlineTool(id, serial, addphototools_detail::kEdgingRow) {}

// Passes setup.closed on, since the same points can make an open strip or a closed ring and the
// points alone do not tell which.
Object* AddPhotoEdgingTool::BuildObject(const OutlineSetupPoints& setup) {
  auto* edging = CreateObjectOf<PhotoEdging>(kClassPhotoEdging);
  if (edging == nullptr) return nullptr;
  edging->InitFromPoints(setup.points, addphototools_detail::KindsOf(setup.curveTypes),
                         setup.closed);
  return edging;
}

AddPhotoRetWallTool::AddPhotoRetWallTool(int id, uint32_t serial)
    : OutlineTool(id, serial, addphototools_detail::kRetWallRow) {}

// Follows the edging's path with the wall class; the closed flag matters here for the same reason.
Object* AddPhotoRetWallTool::BuildObject(const OutlineSetupPoints& setup) {
  auto* wall = CreateObjectOf<PhotoRetWall>(kClassPhotoRetWall);
  if (wall == nullptr) return nullptr;
  wall->InitFromPoints(setup.points, addphototools_detail::KindsOf(setup.curveTypes), setup.closed);
  return wall;
}

// ---- The photo rectangle tools.

AddPhotoRectTool::AddPhotoRectTool(int id, uint32_t serial) : PreviewPlacementTool(id, serial) {}

AddPhotoPlantTool::AddPhotoPlantTool(int id, uint32_t serial) : ToolOfKind(id, serial) {}

int AddPhotoPlantTool::GetObjectClassId() const { return PhotoPlant::kClassId; }

// Returns the address of the class's own list, so the caller must not delete it.
PropRecordList* AddPhotoPlantTool::GetDefaultProps() { return &PhotoPlant::ClassPropList(); }

// The cast is unchecked, so the class named by GetObjectClassId and the one cast to here must be
// changed together.
void AddPhotoPlantTool::PlacePreview(const Point3& point) {
  if (preview_ == nullptr) return;
  // Read at every point: a picture chosen in the options while the preview
  // follows the cursor shows at the next move.
  static_cast<PhotoPlant*>(preview_)->InitAt(point, GetDefaultProps());
}

AddPhotoPictureTool::AddPhotoPictureTool(int id, uint32_t serial)
    : ToolOfKind(id, serial) {}

int AddPhotoPictureTool::GetObjectClassId() const { return PhotoPicture::kClassId; }

PropRecordList* AddPhotoPictureTool::GetDefaultProps() { return &PhotoPicture::ClassPropList(); }

// Reads the options at every point, as the plant tool does, so the picture's set-up is repeated in
// full with each move.
void AddPhotoPictureTool::PlacePreview(const Point3& point) {
  if (preview_ == nullptr) return;
  static_cast<PhotoPicture*>(preview_)->InitAt(point, GetDefaultProps());
}

// ---- Accessories and lights.

AddPhotoAccessoryTool::AddPhotoAccessoryTool(int id, uint32_t serial)
    : ToolOfKind(id, serial) {}

int AddPhotoAccessoryTool::GetObjectClassId() const { return PhotoAccessory::kClassId; }

PropRecordList* AddPhotoAccessoryTool::GetDefaultProps() {
  return &PhotoAccessory::ClassPropList();
}

// Runs the whole set-up again for each point instead of only moving the model, so an edited model
// or shadow option takes effect at the next placement. A list without a shadow record gives a
// model with its shadow on.
void AddPhotoAccessoryTool::PlacePreview(const Point3& point) {
  if (preview_ == nullptr) return;
  const PropRecordList& defaults = *GetDefaultProps();
  // Zero size and angles: the model's own size, no turn; field of view 0
  // takes the accessory's usual one.
  static_cast<PhotoAccessory*>(preview_)->Setup(
      defaults.GetString(PhotoAccessory::kPropModel, QString()), point, Point3(0.0f, 0.0f, 0.0f),
      Point3(0.0f, 0.0f, 0.0f), true, defaults.GetBool(PhotoAccessory::kPropShadow, true), 0.0f,
      Point2(0.0f, 0.0f));
}

AddPhotoLightTool::AddPhotoLightTool(int id, uint32_t serial)
    : ToolOfKind(id, serial) {}

int AddPhotoLightTool::GetObjectClassId() const { return PhotoLight::kClassId; }

PropRecordList* AddPhotoLightTool::GetDefaultProps() { return &PhotoLight::ClassPropList(); }

// Replaces the inherited accessory set-up instead of extending it: the light receives only the
// point, and the model and shadow options of the accessory list are not read.
void AddPhotoLightTool::PlacePreview(const Point3& point) {
  if (preview_ == nullptr) return;
  static_cast<PhotoLight*>(preview_)->Setup(point);
}

// ---- Text.

AddPhotoTextTool::AddPhotoTextTool(int id, uint32_t serial) : ToolOfKind(id, serial) {}

// Shows the same list that PlacePreview reads, so what the user edits in the panel reaches the
// text at its next placement.
void AddPhotoTextTool::ShowOptions() {
  ShowOptionsPanel(PanelRequest::ForList(PhotoText::kClassId, &PhotoText::ClassPropList(),
                                         PhotoText::kClassId));
}

// Keeps a single preview: when one exists the call returns at once, without moving it. If creation
// fails, preview_ stays null and the next call tries again.
void AddPhotoTextTool::CreatePreview(const Point3& point) {
  if (preview_ != nullptr) return;
  preview_ = CreateObjectOf<PhotoText>(PhotoText::kClassId);
  if (preview_ == nullptr) return;
  // The reference is set together with the pointer, so that both name the same object before
  // anything else uses the preview.
  previewRef_ = preview_->GetRef();
  PlacePreview(point);
  // The update opens only after the first placement, so the text already has its content and
  // position when it starts.
  preview_->BeginUpdate(kPreviewUpdateKind);
}

void AddPhotoTextTool::PlacePreview(const Point3& point) {
  if (preview_ == nullptr) return;
  // The property ids are those of CadText, but the values come from the PhotoText list, so the
  // plan text options do not affect photo texts. A list without height and angle gives a text 6
  // high at angle 0.
  const PropRecordList& defaults = PhotoText::ClassPropList();
  static_cast<PhotoText*>(preview_)->Setup(
      point, defaults.GetString(CadText::kPropText, QString()),
      defaults.GetString(CadText::kPropFont, QString()), defaults.GetInt(CadText::kPropStyle, 0),
      defaults.GetInt64(CadText::kPropColour, addphototools_detail::kDefaultTextColour),
      defaults.GetFloat(CadText::kPropHeight, addphototools_detail::kDefaultTextHeight),
      defaults.GetFloat(CadText::kPropAngle, 0.0f), defaults.GetInt(CadText::kPropAlign, 0));
}

// ---- Creators.

void AppendPhotoToolCreators(std::vector<ControlCreator*>& out) {
  // The creators are static because the vector keeps plain pointers to them, which must stay valid
  // after this function returns. A second call would append the same ten addresses again.
  static CreatorAddPhotoRegionTool region;
  static CreatorAddPhotoMaskTool mask;
  static CreatorAddPhotoEdgingTool edging;
  static CreatorAddPhotoRetWallTool wall;
  // This creator is built from a class id alone, without a tool type, because the rectangle tool
  // only serves as the base of the plant and picture tools.
  static CreatorAddPhotoRectTool rect;
  static CreatorAddPhotoPlantTool plant;
  static CreatorAddPhotoPictureTool picture;
  static CreatorAddPhotoAccessoryTool accessory;
  static CreatorAddPhotoLightTool light;
  static CreatorAddPhotoTextTool text;
  // The element type is spelled out because the ten addresses have different types, from which a
  // plain braced list could not deduce one. The written order is the order of appending.
  for (ControlCreator* creator : std::initializer_list<ControlCreator*>{
           &region, &mask, &edging, &wall, &rect, &plant, &picture, &accessory, &light, &text})
    out.push_back(creator);
}
