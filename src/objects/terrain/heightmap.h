#pragma once
// HeightMap: raises (or, with a negative height, lowers) the ground inside
// a rectangle by the brightness of a picture: white by the full "Height",
// black not at all. The rectangle may be mirrored, which flips the picture
// along its local z. A height within 0.00001 of 0 makes the map inert.
//
// The picture's pixels come through a reader the rendering layer registers
// (it reads them from the texture cache, whose fallback stands in for a
// missing file); without a reader a map adds nothing.

#include <QString>
#include <cstdint>
#include <vector>

#include "core/creator.h"
#include "objects/terrain/terrainrect.h"

class PropRecordList;
template <class T>
class PropTable;

// A picture's pixels as a height map reads them: A8R8G8B8, row by row from
// the top.
struct HeightMapPixels {
  int width = 0;
  int height = 0;
  std::vector<uint32_t> argb;
};

// Reads the named picture; false when there is nothing to read.
using HeightMapPictureReader = bool (*)(const QString& name, HeightMapPixels& out);
// Registers the reader (null: none); returns the previous one.
HeightMapPictureReader SetHeightMapPictureReader(HeightMapPictureReader reader);

// The brightness of an A8R8G8B8 pixel, 0 to 1 (0.30 red + 0.59 green +
// 0.11 blue).
float HeightMapBrightness(uint32_t argb);

class HeightMap : public TerrainRect {
 public:
  static constexpr int kClassId = kClassHeightMap;

  static constexpr int kPropTitle = 2;
  static constexpr int kPropOptionsGroup = 3;
  static constexpr int kPropTexture = 4;
  static constexpr int kPropLineStyle = 5;
  static constexpr int kPropWidth = 6;
  static constexpr int kPropLength = 7;
  static constexpr int kPropHeight = 8;

  // Rebuild kind: picture, size or height changed.
  static constexpr int kRebuildPicture = 3;

  static constexpr float kMaxSize = 18000.0f;
  static constexpr float kMaxHeight = 1800.0f;
  static constexpr float kDefaultHeight = 48.0f;
  static constexpr float kDefaultSize = 120.0f;
  static constexpr const char* kFolder = "data\\heightmap\\";
  static constexpr const char* kDefaultPicture = "data\\heightmap\\sample1.bmp";

  HeightMap(int id, uint32_t serial);
  ~HeightMap() override;

  int GetClassId() const override { return kClassId; }
  void Update() override;
  void Load(PersistStream& stream) override;
  void Save(PersistStream& stream) override;
  // Over a photograph: queues the rectangle's outline in its line style;
  // nothing in the full edition.
  void Draw(RenderContext* context) override;
  void DrawPlanOutline(RenderContext& context) override;
  PanelRequest GetPanelRequest(const std::vector<Object*>& selection) const override {
    return PanelRequest::ForSelection(kClassId, selection);
  }
  void SetProp(int propertyId, const QString& text, const BlobList* blocks = nullptr) override;
  void GetProp(int propertyId, QString& out, BlobList* blocks = nullptr) const override;
  void GetProps(PropRecordList& list) override;

  // The rectangle between two corners in any order (sizes kept to
  // 60..18000), the height and picture of the class's default list.
  void InitFromCorners(const Point3& a, const Point3& b);
  void Rebuild(int kind) override;

  const QString& GetPicture() const { return picture_; }
  float GetTopologyHeight() const { return topologyHeight_; }
  bool GetMirror() const { return mirror_; }
  // Picture coordinates (u, v) of a world point: u from 0 at the local -x
  // side to 1 at +x, v from 0 at the +z side (the picture's top row) to 1
  // at -z.
  Point2 PictureCoords(const Point3& world) const;

  static PropRecordList& ClassPropList();
  // The map's own properties.
  static const PropTable<HeightMap>& Props();

 protected:
  bool BuildDeltas(int16_t* deltas, const ScreenRect& cells) override;
  bool IsInert() const override;
  bool IsMirrored() const override { return mirror_; }
  int ContentRebuildKind() const override { return kRebuildPicture; }
  // A mirrored map flips its picture along local z.
  void Mirrored(const Matrix4& matrix) override { mirror_ = matrix.IsMirrored(); }

 private:
  QString picture_;
  float topologyHeight_ = 0.0f;
  bool mirror_ = false;
  Matrix4 pictureMatrix_;
};

using CreatorHeightMap = ListedClassCreator<HeightMap>;

ControlCreator* GetCreatorHeightMap();
