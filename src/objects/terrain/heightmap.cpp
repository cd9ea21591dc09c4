/*
 * Raises or lowers the ground under a rectangle by the brightness of a picture, scaled by
 * topologyHeight_. Rebuild keeps pictureMatrix_ as the inverse of the world matrix, and
 * BuildDeltas uses it to carry each terrain vertex back into the picture, which it gets from a
 * registered reader. Changes to size, height or picture end in Rebuild, which marks the ground and
 * drops the old deltas. A map whose height is practically 0 is inert and marks no ground there.
 */
#include "objects/terrain/heightmap.h"

#include <algorithm>
#include <cmath>

#include "core/persist.h"
#include "core/proprecord.h"
#include "core/proptable.h"
#include "core/sceneobjectlist.h"
#include "geometry/angles.h"
#include "objects/terrain/areagrader.h"
#include "objects/terrain/heightgrid.h"
#include "objects/terrain/terrain.h"
#include "objects/terrain/terrainoutline.h"
#include "objects/terrain/terrainrebuild.h"
#include "objects/terrain/terrainrecords.h"
#include "platform/cformat.h"
#include "platform/stringtable.h"
#include "util/edition.h"
#include "util/strings.h"

namespace {

constexpr int kNameId = 1515;        // "Height Map" (first line)
constexpr int kMaterialId = 6321;    // "Material"
constexpr int kWidthId = 6425;       // "Width"
constexpr int kLengthId = 6310;      // "Length"
constexpr int kHeightId = 6407;      // "Height"
constexpr int kCategoryId = 6634;    // "Height Maps"

constexpr float kSizeSliderMax = 6000.0f;
constexpr float kHeightSliderMax = 600.0f;
// Serves two tests: a height nearer to 0 than this makes the map inert, and a new height nearer
// than this to the current one is ignored by SetProp.
constexpr float kNear = 0.00001f;
// Each pass carries a value one cell further, so eight passes let a bright pixel reach cells up to
// 8 away.
constexpr int kSmoothPasses = 8;

// Null until a reader is registered; until then BuildDeltas returns false and maps add nothing.
HeightMapPictureReader gReader = nullptr;


// The picture picker: the map's picture, or a new map's.
PropRecord PictureRecord(const HeightMap* map) {
  const QString name = map ? map->GetPicture() : QString::fromLatin1(HeightMap::kDefaultPicture);
  return PropRecord::InitPicker(HeightMap::kPropTexture, name, kUITexture,
                                platform::LoadString(kMaterialId),
                                QString::fromLatin1(HeightMap::kFolder),
                                platform::LoadString(kCategoryId), kClassHeightMap, 0);
}

// Rounds half away from zero.
int RoundPixel(float value) { return static_cast<int>(std::lround(value)); }

}  // namespace

// Deltas that are already built are not dropped here; a map asks the new reader only when its
// deltas are built again.
HeightMapPictureReader SetHeightMapPictureReader(HeightMapPictureReader reader) {
  HeightMapPictureReader previous = gReader;
  gReader = reader;
  return previous;
}

// The weights add up to 1, so the result runs from 0 for black to 1 for white; pure green gives
// 0.59. The alpha byte is not read, so transparent pixels count by their colour.
float HeightMapBrightness(uint32_t argb) {
  const float red = static_cast<float>((argb >> 16) & 0xFFu);
  const float green = static_cast<float>((argb >> 8) & 0xFFu);
  const float blue = static_cast<float>(argb & 0xFFu);
  return (0.30f * red + 0.59f * green + 0.11f * blue) / 255.0f;
}

HeightMap::HeightMap(int id, uint32_t serial) : TerrainRect(id, serial) { maxSize_ = kMaxSize; }

HeightMap::~HeightMap() = default;

// Tests the size of the height, so a negative one, which digs into the ground, is not inert. The
// picture plays no part: a map whose picture cannot be read is not inert, yet BuildDeltas adds
// nothing for it.
bool HeightMap::IsInert() const { return std::fabs(topologyHeight_) < kNear; }

void HeightMap::Update() {
  if (HasFlags(kObjectTerrainChanged)) Rebuild(kRebuildRefresh);
}

// The table is saved in two pieces, each naming the same row as first and last, because the
// priority and style stand between the height and the mirror flag in the file. Load reads the
// pieces in this order.
void HeightMap::Save(PersistStream& stream) {
  Object::Save(stream);
  stream.WritePath("Texture", picture_);
  SaveRectangle(stream);
  Props().Save(*this, stream, "TopologyHeight", "TopologyHeight");
  SavePriorityAndStyle(stream);
  Props().Save(*this, stream, "Mirror", "Mirror");
}

void HeightMap::Load(PersistStream& stream) {
  Object::Load(stream);
  stream.ReadPath("Texture", picture_, QString::fromLatin1(kDefaultPicture));
  LoadRectangle(stream);
  Props().Load(*this, stream, "TopologyHeight", "TopologyHeight", 0);
  LoadPriorityAndStyle(stream);
  Props().Load(*this, stream, "Mirror", "Mirror", 0);
  // Rebuild inverts worldMatrix_ into pictureMatrix_, so the matrix has to be updated first.
  UpdateWorldMatrix();
  Rebuild(kRebuildGeometry);
}

// The sizes come from the corners: the defaults applied afterwards do not replace them, although
// the class list shows a width and a length.
void HeightMap::InitFromCorners(const Point3& a, const Point3& b) {
  SetRectangle(a, b, kMaxSize);
  // The picture, the height and (in the photo edition) the line style.
  Props().ApplyDefaults(*this, ClassPropList());
  updatePriority_ = AreaGrader::NextFreeIdInBlock(kPriorityGroup);
  UpdateWorldMatrix();
  Rebuild(kRebuildGeometry);
}

// Local coordinates are centred on the rectangle. With a width of 200, a local x of -100 gives u =
// 0 and 50 gives 0.75. v runs against z, so the picture's top row lies at z = +length / 2. A size
// of 0 gives -1, which BuildDeltas rejects as outside the picture.
Point2 HeightMap::PictureCoords(const Point3& world) const {
  const Point3 local = TransformCoord(world, pictureMatrix_);
  const float u = width_ > 0.0f ? local.x / width_ + 0.5f : -1.0f;
  const float v = length_ > 0.0f ? 0.5f - local.z / length_ : -1.0f;
  return Point2(u, v);
}

// A refresh needs only the corners, since the deltas do not depend on the ground below. For the
// other kinds the old bounds are marked before bounds_ is replaced and the new ones after it, so
// that ground the map has left is restored too.
void HeightMap::Rebuild(int kind) {
  UpdateCorners();
  if (kind == kRebuildRefresh) return;
  if (!IsInert()) InvalidateBounds();
  bounds_ = outline_.bounds;
  // A matrix without an inverse falls back to identity, so PictureCoords always has a defined
  // matrix to work with.
  if (!InvertMatrix(worldMatrix_, &pictureMatrix_)) pictureMatrix_.SetIdentity();
  if (!IsInert()) InvalidateBounds();
  // A move keeps the deltas, which spares reading the picture again, and while an update is
  // running it leaves the index alone as well.
  if (kind == kRebuildMove) {
    if (!IsUpdating()) UpdateIndex();
    return;
  }
  DropDeltas();
  UpdateIndex();
}

// Walks the terrain vertices and looks up a pixel for each, rather than the other way round, so a
// rotated or enlarged picture leaves no gaps. A missing reader, a failed read, an empty picture or
// too few pixels for its stated size returns false with the deltas untouched.
bool HeightMap::BuildDeltas(int16_t* deltas, const ScreenRect& cells) {
  HeightMapPixels pixels;
  if (!gReader || !gReader(picture_, pixels) || pixels.width < 1 || pixels.height < 1 ||
      pixels.argb.size() < static_cast<size_t>(pixels.width) * static_cast<size_t>(pixels.height)) {
    return false;
  }
  const int width = cells.Width();
  const int height = cells.Height();
  const float cellX = TerrainCellSizeX();
  const float cellZ = TerrainCellSizeZ();
  for (int r = 0; r < height; ++r) {
    for (int c = 0; c < width; ++c) {
      const Point3 world(static_cast<float>(cells.left + c) * cellX, 0.0f,
                         static_cast<float>(cells.top + r) * cellZ);
      const Point2 uv = PictureCoords(world);
      // Written as a negated test so that a coordinate that is not a number is skipped as well.
      if (!(uv.x >= 0.0f && uv.x <= 1.0f && uv.y >= 0.0f && uv.y <= 1.0f)) continue;
      // A u of 1 in a picture 256 wide rounds to 256, one past the last column, and is held at
      // 255. No lower limit is needed, since u is at least 0 here.
      const int px = std::min(RoundPixel(uv.x * static_cast<float>(pixels.width)), pixels.width - 1);
      const int py =
          std::min(RoundPixel(uv.y * static_cast<float>(pixels.height)), pixels.height - 1);
      const float brightness =
          HeightMapBrightness(pixels.argb[static_cast<size_t>(py) * pixels.width + px]);
      if (brightness <= 0.0f) continue;
      // A height beyond the range of the deltas holds at its end instead of
      // wrapping round to the other side.
      const float value = std::trunc(brightness * topologyHeight_ * 16.0f);
      // Deltas are in 1/16 units: brightness 0.5 with height 10 stores 80. Full brightness with
      // height 3000 would be 48000 and is held at 32767. That equals the empty mark, but
      // SmoothHeightDeltas treats it as a plain number.
      deltas[static_cast<size_t>(r) * width + c] =
          static_cast<int16_t>(std::clamp(value, -32767.0f, 32767.0f));
    }
  }
  SmoothHeightDeltas(deltas, HeightGridSize{width, height}, kSmoothPasses);
  return true;
}

void HeightMap::DrawPlanOutline(RenderContext& context) { DrawOutline(context); }

// The names "TopologyHeight" and "Mirror" also select the rows in Save and Load, so renaming one
// means changing it there too. The sizes are set through SetProp, not through their rows.
const PropTable<HeightMap>& HeightMap::Props() {
  using Row = PropRow<HeightMap>;
  using namespace terrainrecords;
  static const PropTable<HeightMap> table(
      {Row::Record(kPropOptionsGroup, Group<HeightMap, kPropOptionsGroup>),
       // Saved as a path; its panel record is the picture picker.
       Row::Field(kPropTexture, nullptr, &HeightMap::picture_)
           .RecordBy(PictureRecord)
           .Changed([](HeightMap& map) { map.Rebuild(kRebuildPicture); }),
       // Saved with the priority; shown in the photo edition only.
       Row::Field(kPropLineStyle, nullptr, &HeightMap::lineStyle_)
           .RecordBy(PhotoLineStyle<HeightMap, kPropLineStyle, &HeightMap::lineStyle_,
                                    &HeightMap::DefaultLineStyle>),
       // The rectangle's sizes are saved with it and set by hand.
       Row::Number(
           kPropWidth, [](const HeightMap& map) { return map.width_; }, nullptr, kDefaultSize)
           .Limits(PropShown(kTerrainRectMinSize, kMaxSize))
           .Panel(PropPanel::Number(kWidthId, ValueKind::Length)
                      .Sliders(kTerrainRectMinSize, kSizeSliderMax)),
       Row::Number(
           kPropLength, [](const HeightMap& map) { return map.length_; }, nullptr, kDefaultSize)
           .Limits(PropShown(kTerrainRectMinSize, kMaxSize))
           .Panel(PropPanel::Number(kLengthId, ValueKind::Length)
                      .Sliders(kTerrainRectMinSize, kSizeSliderMax)),
       // Set by hand: a change too small to matter rebuilds nothing.
       Row::Field(kPropHeight, "TopologyHeight", &HeightMap::topologyHeight_, kDefaultHeight)
           .Limits(PropFinite(-kMaxHeight, kMaxHeight))
           .Panel(PropPanel::Number(kHeightId, ValueKind::Length)
                      .Sliders(-kHeightSliderMax, kHeightSliderMax))
           .Missing(PropMissing::kZero),
       Row::Field(kPropFileOnly, "Mirror", &HeightMap::mirror_).Missing(PropMissing::kZero)});
  return table;
}

// Sizes and height are handled here because they need a test for real change before the rebuild;
// the picture goes through the table, whose hook rebuilds.
void HeightMap::SetProp(int propertyId, const QString& text, const BlobList*) {
  switch (propertyId) {
    case kPropWidth:
    case kPropLength:
      if (SetSize(propertyId == kPropWidth ? width_ : length_, text)) Rebuild(kRebuildPicture);
      return;
    case kPropHeight: {
      const float value = ParsePropFloat(text);
      if (std::fabs(value - topologyHeight_) < kNear) return;
      topologyHeight_ = value;
      // An inert map no longer marks its ground: mark it here.
      if (IsInert()) InvalidateBounds();
      Rebuild(kRebuildPicture);
      return;
    }
    default:
      Props().Set(*this, propertyId, text);
      return;
  }
}

void HeightMap::GetProp(int propertyId, QString& out, BlobList*) const {
  Props().Get(*this, propertyId, out);
}

void HeightMap::Draw(RenderContext* context) {
  DrawTerrainOutline(context, {TerrainOutlineKind::kHeightMap, this, &outline_, &lineStyle_});
}

void HeightMap::GetProps(PropRecordList& list) {
  if (list.IsEmpty()) {
    list.Add(PropRecord(kPropTitle, TitleText(false, kNameId), kUITitle, QString(), QString()));
  }
  Props().AddRecords(*this, list);
}

PropRecordList& HeightMap::ClassPropList() {
  // One list per edition: the photo edition's shows the line style that a
  // new map starts with.
  static PropRecordList lists[2];
  // The list is filled once per edition and handed out by reference, so values changed in it
  // become the defaults of the next new map.
  PropRecordList& list = lists[IsPhotoEdition() ? 1 : 0];
  if (list.IsEmpty()) {
    list.Add(PropRecord(kPropTitle, TitleText(true, kNameId), kUITitle, QString(), QString()));
    Props().AddDefaultRecords(list);
  }
  return list;
}

ControlCreator* GetCreatorHeightMap() {
  static CreatorHeightMap creator;
  return &creator;
}
