#pragma once
// The road stripe: a painted line on the ground, a flat coloured partly
// transparent band of a given width along a drawn path, continuous or
// dashed. It lies one inch above the terrain (which it leaves alone) and is
// drawn with the decal shader so that it shows on roads and the ground.
//
// Its model is made by the rendering layer through RoadStripeBodyMaker
// (roadstripebody.h) from the triangles of roadstripegeometry.h.

#include <cstdint>
#include <memory>
#include <vector>

#include "core/creator.h"
#include "geometry/box.h"
#include "geometry/point.h"
#include "geometry/shape.h"
#include "objects/builders/pathstrip.h"
#include "objects/paving/roadstripebody.h"
#include "objects/paving/roadstripegeometry.h"

// Its edits and values go to its property table and its path (pathstrip.h).
class RoadStripe : public PathStrip<RoadStripe, RoadStripeBodyMaker> {
 public:
  static constexpr int kClassId = kClassRoadStripe;

  static constexpr uint32_t kDefaultColor = 0xFFFFFFFFu;
  static constexpr float kDefaultTransp = 10.0f;
  static constexpr float kDefaultWidth = 4.0f;
  static constexpr float kDefaultLength = 120.0f;
  static constexpr float kDefaultSpacing = 360.0f;

  // Property ids.
  static constexpr int kPropTitle = 2;
  static constexpr int kPropOptionsGroup = 3;
  static constexpr int kPropColor = 4;
  static constexpr int kPropTransp = 5;
  static constexpr int kPropWidth = 6;
  static constexpr int kPropLength = 7;
  static constexpr int kPropSpacing = 8;
  static constexpr int kPropClosed = 9;
  static constexpr int kPropEditPoints = 10;
  static constexpr int kPropShapeOptions = 11;
  static constexpr int kPropCurveType = 12;
  static constexpr int kPropInfoGroup = 13;
  static constexpr int kPropPathLength = 14;
  static constexpr PathKeys kPathKeys{kPropClosed, kPropEditPoints, kPropShapeOptions,
                                      kPropCurveType};

  RoadStripe(int id, uint32_t serial);

  void Load(PersistStream& stream) override;
  void Save(PersistStream& stream) override;
  void GetAssetName(QString& out) const override;

  // Line picks (kind 1) only: the path within 8 pixels, then the model.
  void HitTest(PickContext& context) override;
  // "Road Stripe" under "Road", as long as the path.
  void AddToMaterialsList() override;

  // One curve through the points with the add tool's options; a rebuild.
  void InitFromPoints(const std::vector<Point3>& points, const std::vector<int32_t>& kinds,
                      bool closed, const PropRecordList& defaults);
  // A copy of the shape as one curve; the options stay. A rebuild.
  void InitFromShape(const Shape& shape, int classId, PropRecordList* defaults) override;
  static PropRecordList& ClassPropList();
  // The stripe's own properties.
  static const PropTable<RoadStripe>& Props();

  void GetProps(PropRecordList& list) override;

  // The path's outline refreshed and, outside an update, the model rebuilt.
  void Rebuild() override;
  // The band's triangles for the path as it stands, on the ground given.
  StripeTriangles MakeTriangles(const StripeGround& ground) const;
  // The paint colour with the alpha of the transparency in the top byte.
  uint32_t DrawColor() const;
  // The alpha byte of a transparency in percent.
  static uint32_t AlphaOf(float transp);

  uint32_t GetColor() const { return color_; }
  float GetTransp() const { return transp_; }
  float GetWidth() const { return width_; }
  float GetLength() const { return length_; }
  float GetSpacing() const { return spacing_; }

 private:
  uint32_t color_ = kDefaultColor;
  float transp_ = kDefaultTransp;
  float width_ = kDefaultWidth;
  float length_ = kDefaultLength;
  float spacing_ = kDefaultSpacing;
};

using CreatorRoadStripe = ListedClassCreator<RoadStripe>;

ControlCreator* GetCreatorRoadStripe();
