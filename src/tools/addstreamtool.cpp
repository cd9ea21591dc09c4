/*
 * Draws a stream as a band around a clicked centre line. The constant row configures the drawing,
 * GetBandWidth supplies the width, and BuildBandObject receives the outline and makes the stream
 * from it. Width and properties both come from the stream's class list, so that list has to hold
 * the user's options before the object is built.
 */
#include "tools/addstreamtool.h"

#include "core/panelrequest.h"
#include "core/proprecord.h"
#include "objects/water/stream.h"
#include "tools/placement.h"

namespace {

constexpr uint32_t kPickTerrain = 0x10000;
constexpr int kStreamCommand = 1536;
constexpr int kStreamCursor = 40;

PropRecordList& StreamList() { return Stream::ClassPropList(); }

// The band lies on the terrain; the stream panel names its own help topic;
// new points take the options' curve type; two points make a stream.
const OutlineToolRow kStreamRow = {
    kClassAddStreamTool, kStreamCommand, kStreamCursor, kClassStream, &StreamList,
    &StreamList, kClassStream, PanelRequest::kOwnPanelId, kPickTerrain,
    OutlinePreview::kOwn, &StreamList, Region::kPropCurveType, 2,
    OutlineSetup::kOwn, true, false};

}  // namespace

AddStreamTool::AddStreamTool(int id, uint32_t serial) : BandTool(id, serial, kStreamRow) {}

// Reads the list at each call, so a changed width counts from the next call on; a list without the
// property gives 0.
float AddStreamTool::GetBandWidth() {
  return Stream::ClassPropList().GetFloat(Stream::kPropWidth, 0.0f);
}

// The last two parameters, the centre line and its curve types, stay unnamed because the stream is
// built from the outline alone.
Object* AddStreamTool::BuildBandObject(const std::vector<Point3>& outline,
                                       const std::vector<int>& outlineTypes,
                                       const std::vector<Point3>&, const std::vector<int>&) {
  auto* stream = CreateObjectOf<Stream>(kClassStream);
  if (stream == nullptr) return nullptr;
  stream->InitFromPoints(outline, std::vector<int32_t>(outlineTypes.begin(), outlineTypes.end()),
                         Stream::ClassPropList());
  return stream;
}

void AppendStreamToolCreators(std::vector<ControlCreator*>& out) {
  static CreatorAddStreamTool stream;
  out.push_back(&stream);
}
