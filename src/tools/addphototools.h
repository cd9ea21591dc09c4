#pragma once
// The add tools of the photo design objects.
//
// Outlines (OutlineTool): regions, masks, edging and retaining walls are
// drawn point by point over the photograph, a right click finishing them.
// Every point lies in the photo plane (height 0), whatever was picked, and
// two points are enough. The region and the mask always close their
// outline; the edging and the wall are open or closed as the user finished.
//
// Placements (PreviewPlacementTool): plants, pictures, accessories, lights
// and texts are shown under the cursor on the ground plane and added with
// one click. The plant and picture tools share AddPhotoRectTool, whose
// preview is made, placed and left open for changes at the first move.
// The text tool is the plan text tool creating photo texts: its start
// checks test the plan text type, while its options and its preview come
// from the photo text defaults.

#include <cstdint>
#include <vector>

#include "core/classes.h"
#include "core/creator.h"
#include "tools/addshapetools.h"
#include "tools/placementtools.h"

class ControlCreator;

// ---- Outlines.

class AddPhotoRegionTool : public OutlineTool {
 public:
  static constexpr int kClassId = kClassAddPhotoRegionTool;
  AddPhotoRegionTool(int id, uint32_t serial);
  // The region's texture, flips, perspective, size and angle come from the
  // options set before drawing.
  Object* BuildObject(const OutlineSetupPoints& setup) override;
};

class AddPhotoMaskTool : public OutlineTool {
 public:
  static constexpr int kClassId = kClassAddPhotoMaskTool;
  AddPhotoMaskTool(int id, uint32_t serial);
  Object* BuildObject(const OutlineSetupPoints& setup) override;
};

class AddPhotoEdgingTool : public OutlineTool {
 public:
  static constexpr int kClassId = kClassAddPhotoEdgingTool;
  AddPhotoEdgingTool(int id, uint32_t serial);
  Object* BuildObject(const OutlineSetupPoints& setup) override;
};

class AddPhotoRetWallTool : public OutlineTool {
 public:
  static constexpr int kClassId = kClassAddPhotoRetWallTool;
  AddPhotoRetWallTool(int id, uint32_t serial);
  Object* BuildObject(const OutlineSetupPoints& setup) override;
};

// ---- Placements.

// The base of the plant and picture tools; it adds no object of its own.
// While armed every move places the preview at the ground point under the
// cursor, making it (placed, its update begun) when there is none.
class AddPhotoRectTool : public PreviewPlacementTool {
 public:
  static constexpr int kClassId = kClassAddPhotoRectTool;
  AddPhotoRectTool(int id, uint32_t serial);
  int GetClassId() const override { return kClassId; }
  // Made, placed and left in its update; the click ends it.
  bool BuildsNewPreviewOnce() const override { return false; }
};

// A plant picture standing on the clicked point, from the plant defaults.
class AddPhotoPlantTool : public ToolOfKind<AddPhotoRectTool, kClassAddPhotoPlantTool, 1551> {
 public:
  AddPhotoPlantTool(int id, uint32_t serial);
  int GetObjectClassId() const override;
  PropRecordList* GetDefaultProps() override;
  void PlacePreview(const Point3& point) override;
};

// A picture 40 units deep and as wide as its picture's proportions ask,
// centred on the clicked point, from the picture defaults.
class AddPhotoPictureTool : public ToolOfKind<AddPhotoRectTool, kClassAddPhotoPictureTool, 1556> {
 public:
  AddPhotoPictureTool(int id, uint32_t serial);
  int GetObjectClassId() const override;
  PropRecordList* GetDefaultProps() override;
  void PlacePreview(const Point3& point) override;
};

// A model over the photograph at the clicked point: the model and shadow
// option of the defaults, the model's own size, no turn, proportions kept.
class AddPhotoAccessoryTool
    : public ToolOfKind<PreviewPlacementTool, kClassAddPhotoAccessoryTool, 1500> {
 public:
  AddPhotoAccessoryTool(int id, uint32_t serial);
  int GetObjectClassId() const override;
  PropRecordList* GetDefaultProps() override;
  void PlacePreview(const Point3& point) override;
};

// A landscape light over the photograph, set up from the light defaults.
class AddPhotoLightTool : public ToolOfKind<AddPhotoAccessoryTool, kClassAddPhotoLightTool, 1517> {
 public:
  AddPhotoLightTool(int id, uint32_t serial);
  int GetObjectClassId() const override;
  PropRecordList* GetDefaultProps() override;
  void PlacePreview(const Point3& point) override;
};

// A text over the photograph; after the click the text question offers
// the preview's text, as for a plan text.
class AddPhotoTextTool : public ToolOfKind<AddCadTextTool, kClassAddPhotoTextTool, 1554> {
 public:
  AddPhotoTextTool(int id, uint32_t serial);
  // The photo text options.
  void ShowOptions() override;
  // A photo text as the preview, set up from the photo text defaults.
  void CreatePreview(const Point3& point) override;
  void PlacePreview(const Point3& point) override;
};

class CreatorAddPhotoRegionTool final : public ClassCreator<AddPhotoRegionTool> {};
class CreatorAddPhotoMaskTool final : public ClassCreator<AddPhotoMaskTool> {};
class CreatorAddPhotoEdgingTool final : public ClassCreator<AddPhotoEdgingTool> {};
class CreatorAddPhotoRetWallTool final : public ClassCreator<AddPhotoRetWallTool> {};
class CreatorAddPhotoRectTool final : public AbstractClassCreator<kClassAddPhotoRectTool> {};
class CreatorAddPhotoPlantTool final : public ClassCreator<AddPhotoPlantTool> {};
class CreatorAddPhotoPictureTool final : public ClassCreator<AddPhotoPictureTool> {};
class CreatorAddPhotoAccessoryTool final : public ClassCreator<AddPhotoAccessoryTool> {};
class CreatorAddPhotoLightTool final : public ClassCreator<AddPhotoLightTool> {};
class CreatorAddPhotoTextTool final : public ClassCreator<AddPhotoTextTool> {};

void AppendPhotoToolCreators(std::vector<ControlCreator*>& out);
