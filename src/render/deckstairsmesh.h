#pragma once
// The deck stairs' model: the treads (a board profile swept along each
// tread's nosing line), the risers, the two stringers, the skirting under
// the stringers and the two sloped railings.
//
// DeckStairsBuilder works from a DeckStairsBuildInput, which the stairs'
// maker fills from the stairs and their deck (DeckStairsInputOf) and tests
// fill directly. The model gets a new unnamed root with the part "Tread"
// (the treads) and under it the part "Frame" (risers, stringers, skirting,
// railings), which plan-view picks pass through.
//
// The covered edge runs along the deck's outer edge with the deck outside
// on the quarter-turn side (-dz, 0, dx) of its segments; the flight runs
// out that way. All lengths are inches, y is up.
//
// The application registers the maker with the other scene renderers
// (RegisterSceneRenderers); until then stairs have no model.

#include <QString>
#include <vector>

#include "core/control.h"
#include "geometry/point.h"

class Deck;
class DeckStairs;
class Model;

// The deck's railing values a stair railing takes.
struct DeckStairsRailing {
  float postSize = 3.5f;
  bool postsInside = false;
  int topRailIndex = 0;
  int bottomRailIndex = 0;
  float topRailHeight = 36.0f;
  bool flush = false;
  float balusterSpacing = 4.0f;
  float balusterWidth = 1.5f;
  float balusterDepth = 1.5f;
  // Not owned; null for plain baluster bars and no caps.
  Model* balusterModel = nullptr;
  Model* capModel = nullptr;
};

struct DeckStairsBuildInput {
  // The deck edge under the top step, at the decking's height; the closed
  // outline when the stairs run round the whole deck.
  std::vector<Point3> coveredEdge;
  bool wholeOutline = false;
  // The total height the flight comes down (the automatic height already
  // worked out), the largest riser and the tread run.
  float height = 36.0f;
  float rise = 7.0f;
  float run = 11.0f;
  bool roundNosing = true;
  bool leftRailing = true;
  bool rightRailing = true;
  // Skirting under the stringers (the deck's and the stairs' option).
  bool skirting = false;
  // The deck has skirting: the top filler riser stands off it.
  bool deckSkirting = false;
  float surfaceHeight = 0.0f;
  float fasciaHeight = 9.5f;
  DeckStairsRailing railing;

  QString deckingTexture;
  QString treadTexture;
  QString riserTexture;
  QString stringerTexture;
  QString railPostTexture;
  QString topRailTexture;
  QString bottomRailTexture;
  QString skirtingTexture;
  // The owners whose materials the meshes take at draw time.
  ControlRef deck;
  ControlRef stairs;
};

struct DeckStairsBuildResult {
  int risers = 0;
  float riserHeight = 0.0f;
  int treadCount = 0;
  float totalRun = 0.0f;
  float height = 0.0f;
  // The front edge of each tread, top tread first.
  std::vector<std::vector<Point3>> stepLines;
  float railingLength = 0.0f;
  float skirtingArea = 0.0f;
  // Where the railings start and end (open stairs only).
  Point3 bottomLeft;
  Point3 topLeft;
  Point3 bottomRight;
  Point3 topRight;
};

class DeckStairsBuilder {
 public:
  // The thickness of a tread and how far the nosing reaches over the riser.
  static constexpr float kTreadThickness = 1.0f;
  // Corners sharper than this (35 degrees) are mitred in the treads.
  static constexpr float kSharpCorner = 0.61086524f;
  // The treads' texture turns a quarter and moves along by this.
  static constexpr float kTreadTextureShift = 0.17f;
  // How far the filler riser stands off the deck's skirting.
  static constexpr float kSkirtingStandOff = 0.25f;
  // The stair railing stops this far from the post face.
  static constexpr float kRailingPostClearance = 1.5f;

  // Builds the model and returns what the stairs and the deck keep of it.
  DeckStairsBuildResult Build(const DeckStairsBuildInput& input, Model& model);
};

// The input from the stairs and their deck; the automatic height is found
// by picking the ground in front of the covered edge.
DeckStairsBuildInput DeckStairsInputOf(DeckStairs& stairs, Deck& deck);
