#pragma once
// A waterfall's water sheets as they are built, animated and drawn.
//
// The sheets are grid meshes with droplet streams and a bump texture; they
// belong to the rendering layer. The waterfall keeps them in an opaque
// WaterfallSheets and reaches them only through WaterfallBodyMaker, which
// the rendering layer registers at start-up (SetMaker<WaterfallBodyMaker>); tests
// register a fake. Without a registration a waterfall shows its model and
// never builds a sheet.
//
// Which corner parts make which sheet is decided in this layer
// (CollectWaterfallSheets); the maker reads the parts off the model and
// builds the meshes.

#include <QString>
#include <array>
#include <vector>

#include "core/makerregistry.h"
#include "geometry/box.h"
#include "geometry/point.h"

class LWScene;
class Model;
class RenderContext;
class Waterfall;
class WaterfallSheets;  // the render side's sheets of one waterfall

class WaterfallBodyMaker {
 public:
  virtual ~WaterfallBodyMaker();

  // An empty set of sheets holding the bump texture; DeleteSheets gives
  // everything back.
  virtual WaterfallSheets* CreateSheets() = 0;
  virtual void DeleteSheets(WaterfallSheets* sheets) = 0;
  // Deletes the sheets and their droplet streams.
  virtual void ClearSheets(WaterfallSheets& sheets) = 0;
  virtual int SheetCount(const WaterfallSheets& sheets) const = 0;

  // Builds a sheet for every complete set of corner parts of the model
  // (the corner parts are removed from it), with spray while effectsOn;
  // the walkthrough's running-water sound when a sheet was built. Returns
  // the box of the sheets (empty without one).
  virtual BoundingBox BuildSheets(Waterfall& waterfall, Model& model, WaterfallSheets& sheets,
                                  bool effectsOn) = 0;
  // Removes and deletes every part whose name begins "preview".
  virtual void RemovePreviewParts(Model& model) = 0;
  // The sheets ripple at the animation time (seconds).
  virtual void Animate(const Waterfall& waterfall, WaterfallSheets& sheets, float seconds) = 0;
  // Queues the sheets' drawing after the opaque objects (nothing without a
  // sheet or in the software device's first pass).
  virtual void QueueSheets(Waterfall& waterfall, WaterfallSheets& sheets,
                           RenderContext& context) = 0;
  // The walkthrough snapshot's export: a flowing-water copy of every
  // sheet, in sheet order, with the waves and speed the sheets ripple
  // with and the waterfall's transparency. Nothing by default.
  virtual void CollectAllResources(Waterfall& waterfall, WaterfallSheets& sheets,
                                   LWScene& record);
};

// A corner part of a waterfall model: a part whose name begins "fx_wfall"
// or "fx_wf" (any case), then the waterfall number n and optionally "_"
// and the corner number k. n is read right after the prefix, k after the
// first "_" that follows; either is 0 when absent or not a number. False
// for other names.
bool ParseWaterfallPartName(const QString& name, int& number, int& corner);

// One "fx_" part as the sheet collection reads it, in model order.
struct WaterfallCornerPart {
  QString name;
  // The part (with its descendants) has meshes; its position is the centre
  // of its first mesh's box in model space.
  bool hasMeshes = false;
  Point3 position;
};

// The corners of one sheet, already swapped for a mirrored waterfall:
// corners 0 and 1 end the top edge, 2 and 3 the bottom edge; the water
// runs from 0 towards 3 and from 1 towards 2.
struct WaterfallSheetCorners {
  int number = 0;
  std::array<Point3, 4> corners;
  // Top edge [c0, c1], bottom edge [c3, c2].
  std::vector<Point3> TopEdge() const { return {corners[0], corners[1]}; }
  std::vector<Point3> BottomEdge() const { return {corners[3], corners[2]}; }
};

// The sheets the parts make, in the order their sets complete: every time
// a waterfall number holds four set corners it makes a sheet and its entry
// empties, so that a further complete set with the same number makes
// another. Corner numbers of 4 and more and parts without meshes add
// nothing. Mirroring swaps corners 0 and 1, and 2 and 3.
std::vector<WaterfallSheetCorners> CollectWaterfallSheets(
    const std::vector<WaterfallCornerPart>& parts, bool mirrored);
