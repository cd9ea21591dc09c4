#pragma once
// PhotoPicture: a cut-out picture (a person, a car, an object) pinned over
// the photograph by its four corners. While the corners form a rectangle
// the picture is "simple": it keeps its picture's proportions and is drawn
// as one quad. A corner dragged freely makes it a distorted quad, drawn as
// a 10 x 10 grid whose positions and texture coordinates are interpolated
// bilinearly between the corners, so the picture bends smoothly instead of
// breaking along one diagonal.
//
// The outline is one closed curve of exactly four points, top-left,
// top-right, bottom-right, bottom-left of the picture. Points can be moved,
// never inserted or deleted.

#include <QString>
#include <cstdint>
#include <vector>

#include "objects/photo/photoshape.h"

class PhotoPicture : public PhotoShape {
 public:
  static constexpr int kClassId = kClassPhotoPicture;

  static constexpr const char* kDefaultPicture = "data\\picture\\dog6.tga";
  // The side of a new picture and the grid of a distorted one.
  static constexpr float kNewHeight = 40.0f;
  static constexpr int kDistortedGrid = 10;

  PhotoPicture(int id, uint32_t serial);
  ~PhotoPicture() override;

  int GetClassId() const override { return kClassId; }
  // "Simple" first, then everything PhotoShape writes. The value read is
  // worked out from the corners again by the rebuild that follows.
  void Load(PersistStream& stream) override;
  void Save(PersistStream& stream) override;
  // Never picked on its area in point editing.
  void PickShape(PickContext& context) override {}
  // The middle of the bottom edge of the bounds.
  void GetAnchorPoint(Point3& out) const override;
  // Pictures keep four corners: insertion is refused, deletion ignored.
  int32_t InsertSubObject(const Point3& position, int32_t segmentId,
                          std::vector<uint8_t>* saved) override {
    return -1;
  }
  void RestoreSubObject(const std::vector<uint8_t>& saved) override {}
  void DeleteSubObjects(const std::vector<int32_t>& ids,
                        std::vector<std::vector<uint8_t>>* saved) override {}
  void GetProps(PropRecordList& list) override;
  // One line: the picture's texture, quantity 1.
  void AddToMaterialsList() override;

  bool PicksByRectangle() const override { return true; }
  uint32_t GetTextureLoadFlags() const override { return kPhotoTexturePadded; }
  void Rebuild() override;
  void DrawShape(RenderContext& context) override;
  // Only a simple picture takes its new picture's proportions.
  void FitToTexture() override;

  // The add tool's set-up at a point: four corners 40 high and 40 x a wide
  // centred on it, with the picture, flips and shadow of the class's
  // default properties (or the given list), fitted to the picture.
  void InitAt(const Point3& point, const PropRecordList* defaults = nullptr);

  bool IsSimple() const { return simple_; }
  const std::vector<PhotoVertex>& GetVertices() const { return vertices_; }
  const std::vector<uint16_t>& GetIndices() const { return indices_; }

  // Right angles at p0 and p2 (within 0.00001 of the normalised edges' dot
  // products).
  static bool IsRectangle(const Point3 (&corners)[4]);

  static PropRecordList& ClassPropList();

 private:
  std::vector<PhotoVertex> vertices_;
  std::vector<uint16_t> indices_;
  bool simple_ = true;
};

using CreatorPhotoPicture = ListedClassCreator<PhotoPicture>;
ControlCreator* GetCreatorPhotoPicture();

// The texture-coordinate range of a picture's image: (uL, vT) and (uR, vB);
// the centred image part of a padded texture.
void PhotoImageRange(const PhotoTextureInfo& info, float& uLeft, float& vTop, float& uRight,
                     float& vBottom);

// A triangle strip over a grid of `columns` x `rows` vertices stored row by
// row: each pair of rows one strip, strips joined by two repeated indices
// (2 (rows (columns + 1) - columns) - 4 indices).
std::vector<uint16_t> BuildPhotoGridStrip(int columns, int rows);
