#pragma once
// RoadDecal: a marking painted on a road or other paved ground (a
// wheelchair symbol, an arrow, a word). An overlay with a picture library,
// default list, panel and materials-list line of its own; a decal may be
// given sizes from 3 inches in its panel, while the transforms hold it to
// the overlay's limits.

#include <vector>

#include "core/creator.h"
#include "objects/terrain/overlay.h"

class RoadDecal : public Overlay {
 public:
  static constexpr int kClassId = kClassRoadDecal;
  static constexpr const char* kDefaultPicture = "data\\road\\decal\\Wheelchair2.jpg";
  static constexpr const char* kPictureFolder = "data\\road\\decal\\";
  static constexpr int kPropDecalTitle = 43;
  // The panel's limits of Width and Length and their sliders.
  static constexpr float kMinPanelSize = 3.0f;
  static constexpr float kSliderMin = 6.0f;
  static constexpr float kSliderMax = 600.0f;
  static constexpr float kDefaultSize = 48.0f;

  RoadDecal(int id, uint32_t serial);
  ~RoadDecal() override;

  int GetClassId() const override { return kClassId; }
  void GetProps(PropRecordList& list) override;
  void AddToMaterialsList() override;

  // Overlay::InitAt with the decal's default list.
  void InitAt(const Point3& position);

  static PropRecordList& ClassPropList();
};

using CreatorRoadDecal = ListedClassCreator<RoadDecal>;

ControlCreator* GetCreatorRoadDecal();
