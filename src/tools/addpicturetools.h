#pragma once
// The add tools of pictures and 3-D text: one click places one object,
// shown under the cursor before it is added (PreviewPlacementTool).
//
// A picture is set up from the picture defaults at every point and sized
// from its file. A text is built once from the text defaults when its
// preview is made, then only moved with the cursor: building the
// lettering again at every mouse move would cost far more than moving it.

#include <cstdint>
#include <vector>

#include "tools/placementtools.h"

class AddPictureTool : public ToolOfKind<PreviewPlacementTool, kClassAddPictureTool, 1524> {
 public:

  AddPictureTool(int id, uint32_t serial);

  int GetObjectClassId() const override;
  PropRecordList* GetDefaultProps() override;
  void PlacePreview(const Point3& point) override;
};

class AddText3DTool : public ToolOfKind<PreviewPlacementTool, kClassAddTextTool, 1537> {
 public:

  AddText3DTool(int id, uint32_t serial);

  int GetObjectClassId() const override;
  PropRecordList* GetDefaultProps() override;
  void PlacePreview(const Point3& point) override;

 private:
  // The serial of the preview that has its lettering built (serials are
  // never reused, unlike addresses).
  uint32_t builtSerial_ = 0;
};

using CreatorAddPictureTool = ClassCreator<AddPictureTool>;
using CreatorAddText3DTool = ClassCreator<AddText3DTool>;

void AppendPictureTextToolCreators(std::vector<ControlCreator*>& out);
