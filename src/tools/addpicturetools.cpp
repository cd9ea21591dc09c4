/*
 * Sets up picture and 3-D text previews at the points the placement base hands over. The picture
 * is set up afresh each time, while the text tool remembers which preview it has built and
 * afterwards only moves it.
 */
#include "tools/addpicturetools.h"

#include "objects/general/picture.h"
#include "objects/general/text3d.h"

// ---- Picture.

AddPictureTool::AddPictureTool(int id, uint32_t serial) : ToolOfKind(id, serial) {}

int AddPictureTool::GetObjectClassId() const { return Picture::kClassId; }

PropRecordList* AddPictureTool::GetDefaultProps() { return &Picture::ClassPropList(); }

void AddPictureTool::PlacePreview(const Point3& point) {
  if (preview_ == nullptr) return;
  // Read at every point: a picture chosen in the options while the
  // preview follows the cursor shows at the next move.
  static_cast<Picture*>(preview_)->InitWithDefaults(point, GetDefaultProps());
}

// ---- 3-D text.

AddText3DTool::AddText3DTool(int id, uint32_t serial) : ToolOfKind(id, serial) {}

int AddText3DTool::GetObjectClassId() const { return Text3D::kClassId; }

PropRecordList* AddText3DTool::GetDefaultProps() { return &Text3D::ClassPropList(); }

void AddText3DTool::PlacePreview(const Point3& point) {
  if (preview_ == nullptr) return;
  auto* text = static_cast<Text3D*>(preview_);
  const uint32_t serial = previewRef_.GetSerial();
  // builtSerial_ starts at 0. A first preview with serial 12 differs, so it is built and 12 is
  // stored; the next point finds 12 and only moves it. A later preview with serial 15 is built
  // again.
  if (serial != builtSerial_) {
    text->InitAt(point, GetDefaultProps());
    builtSerial_ = serial;
    return;
  }
  // No options are read on this path, so an edited option does not reach a text already built.
  text->MoveTo(point);
}

void AppendPictureTextToolCreators(std::vector<ControlCreator*>& out) {
  static CreatorAddPictureTool picture;
  static CreatorAddText3DTool text;
  out.push_back(&picture);
  out.push_back(&text);
}
