#pragma once
// The deck's model: the decking surface, the fascia round every outline
// curve, the optional skirting with its corner trims, the framing under the
// decking and the railings.
//
// The framing is a picture of a real deck, not a structural design: member
// sizes and spacings are fixed. Joists (1.5 x 7.5) run square to the ledger
// edge (the edge along a house wall, else the longest edge) every 16 inches
// counted from the ledger's start corner, each end pulled in 3.5 from the
// outline; beams (3.5 x 7.5) run parallel to the ledger 36, 108, 180 ...
// inches from it, below the joists; posts (5.5 square) stand under the
// beams down to the ground, with concrete footings. Pieces shorter than 18
// are left out.
//
// DeckBuilder works from a DeckBuildInput, which the deck's maker fills from
// the deck (render/bodies/deck_maker.cpp) and tests fill directly. Every mesh but
// the decking surface goes to the part "Frame"; the decking surface to
// "top"; "body" stays empty. All lengths are inches, y is up.

#include <QString>
#include <cstdint>
#include <functional>
#include <vector>

#include "core/control.h"
#include "geometry/box.h"
#include "geometry/curve.h"
#include "geometry/point.h"

class Model;
class Part;
class RenderMaterial;

// A wall the ledger may lie against: its outline (closed), the height of
// its bottom and its height.
struct DeckLedgerWall {
  std::vector<Point3> points;
  float bottom = 0.0f;
  float height = 0.0f;
};

// One outline curve's railing line before the build lays it out: the
// points, and per point the railing flag of the edge that starts there and
// the post flag (on at the curve's own points).
struct DeckRailLine {
  std::vector<Point3> points;
  std::vector<uint8_t> railing;
  std::vector<uint8_t> posts;
};

// Cuts the opening of one stairs object into the outer railing line
// (facing up): inserts the opening's ends (and centre) into the points, the
// per-point railing flags repeating the entry before each new point and the
// post flags set for it, and appends the opening's start and end indices
// (earlier ones moving up past insertions). True when the opening is the
// whole outline (every flag then comes back clear).
using DeckRailOpening =
    std::function<bool(std::vector<Point3>& points, std::vector<int32_t>& railing,
                       std::vector<uint8_t>& posts, std::vector<int32_t>& starts,
                       std::vector<int32_t>& ends)>;

// The deck's values the build reads, the Default* options applied.
struct DeckBuildSettings {
  float elevation = 0.0f;
  // Degrees.
  float boardDirection = 0.0f;
  float fasciaHeight = 9.5f;
  bool autoSkirtingHeight = true;
  float skirtingHeight = 36.0f;
  bool addJoists = true;
  bool addPostsBeams = true;
  bool addFootings = true;
  bool hideDecking = false;
  bool addSkirting = false;
  bool addSkirtingTrim = true;
  bool defaultFrame = true;
  uint32_t skirtingTrimColor = 0xFFFFFFFFu;

  QString deckingTexture;
  QString frameTexture;
  QString fasciaTexture;
  QString skirtingTexture;
  QString railPostTexture;
  QString topRailTexture;
  QString bottomRailTexture;

  // The railing.
  float railPostSize = 3.5f;
  float railPostSpacing = 96.0f;
  bool railPostInside = false;
  bool railingFlush = false;
  float topRailHeight = 36.0f;
  int topRailIndex = 0;
  int bottomRailIndex = 0;
  bool supportBlocks = false;
  float balusterWidth = 1.5f;
  float balusterSpacing = 4.0f;
  float balusterDepth = 1.5f;
  // Not owned; null for none.
  Model* balusterModel = nullptr;
  Model* capModel = nullptr;
  Model* trimModel = nullptr;

  // The deck: the materials it binds itself carry it as their owner.
  ControlRef owner;
};

// Everything one build works from.
struct DeckBuildInput {
  DeckBuildSettings settings;
  // The outline polyline, draped on the ground: every curve in turn, with
  // one sample record per point (tag -1 marks the bridge between curves).
  std::vector<Point3> outline;
  std::vector<CurveSampleInfo> attributes;
  // Each curve flattened in world space (the first is the outer edge, the
  // others are holes), for the fascia and skirting of a deck with holes.
  std::vector<std::vector<Point3>> curves;
  // One railing line per curve, in curve order.
  std::vector<DeckRailLine> railLines;
  // The openings of the stairs on the outer curve.
  std::vector<DeckRailOpening> openings;
  // Walls of the scene's buildings.
  std::vector<DeckLedgerWall> walls;
  // The ground under a point (the terrain or paving straight below); the
  // scene's surface height when not set.
  std::function<float(const Point3&)> ground;
  // Called after the surface height is known, before the railings are
  // laid out (the deck rebuilds its stairs there).
  std::function<void(float surfaceHeight)> surfaceKnown;
};

// What a build made, for the deck and for checking it.
struct DeckBuildReport {
  float surfaceHeight = 0.0f;
  float skirtingHeight = 0.0f;
  float railingLength = 0.0f;
  float skirtingArea = 0.0f;

  // The ledger edge: its direction and end points.
  Point3 ledgerDirection;
  Point3 ledgerStart;
  Point3 ledgerEnd;
  // Members in plan: four corners each (two ends: corners 0-1 and 2-3).
  struct Member {
    Point3 corners[4];
  };
  std::vector<Member> joists;
  std::vector<Member> beams;
  // Framing posts: plan position, ground and top.
  struct Post {
    Point3 position;
    float bottom = 0.0f;
    float top = 0.0f;
  };
  std::vector<Post> posts;
  int footings = 0;
  // The railing line of each curve after it was laid out: its points, and
  // where posts stand; and the sections built (first and last point).
  struct RailSection {
    Point3 start;
    Point3 end;
    bool startFree = false;
    bool endFree = false;
  };
  std::vector<Point3> railPosts;
  std::vector<RailSection> railSections;
  // Skirting corner trims built.
  std::vector<Point3> skirtingTrims;
};

// How far the rails run past the post centre at a free end of a railing
// (negative: they stop short of it). A top rail at least as wide as the
// post covers it and runs half its width (and 0.1) past the centre; a
// narrower one stops at the post's face, or with the cap style "Flush with
// railing" runs just beyond it. A bottom rail narrower than the post stops
// at its face.
struct DeckRailExtensions {
  float top = 0.0f;
  float bottom = 0.0f;
};
DeckRailExtensions RailExtensionsFor(float postSize, float topWidth, float bottomWidth,
                                     bool flush);

class DeckBuilder {
 public:
  // Fixed sizes.
  static constexpr float kBoardThickness = 1.5f;
  static constexpr float kJoistWidth = 1.5f;
  static constexpr float kJoistHeight = 7.5f;
  static constexpr float kJoistSpacing = 16.0f;
  static constexpr float kJoistPullIn = 3.5f;
  static constexpr float kBeamWidth = 3.5f;
  static constexpr float kBeamHeight = 7.5f;
  static constexpr float kBeamSpacing = 72.0f;
  static constexpr float kBeamPullIn = 1.0f;
  static constexpr float kPostSize = 5.5f;
  static constexpr float kPostPullIn = 11.0f;
  static constexpr float kShortestMember = 18.0f;
  static constexpr float kFasciaDepth = 3.5f;
  static constexpr float kMemberTextureScale = 0.08f;
  static constexpr float kSurfaceTextureScale = 1.0f / 36.0f;
  // The part flag of "Frame": not pickable in the plan view.
  static constexpr uint32_t kFramePartFlag = 0x80;

  static const QString& FootingModelPath();
  static const QString& FootingTexture();

  // A full build replaces the model's part tree; a surface-only build
  // replaces only the meshes of "top" at the given surface height.
  DeckBuildReport Build(const DeckBuildInput& input, Model& model);
  DeckBuildReport BuildSurfaceOnly(const DeckBuildInput& input, float surfaceHeight,
                                   Model& model);

  // The overlap of segment R-S with segment P-Q: the length of the part of
  // P-Q between R and S projected onto it, when both lie nearer than the
  // distance to the line through P and Q; 0 otherwise.
  static float SegmentOverlap(const Point3& p, const Point3& q, const Point3& r,
                              const Point3& s, float distance);
  // Where the segment crosses the polygon's edges in plan (edges whose gap
  // flag is set skipped), sorted along the segment.
  static void SegmentPolygonCrossings(const Point3& start, const Point3& end,
                                      const std::vector<Point3>& polygon,
                                      const std::vector<uint8_t>& gaps,
                                      std::vector<Point3>& out);

 private:
  struct Materials;

  void AddSurfaceAndFrame(bool surfaceOnly);
  void FindLedgerEdge(const std::vector<Point3>& points, Point3& direction, Point3& start,
                      Point3& end);
  bool ClipBand(const Point3& lineStart, const Point3& lineEnd, const Point3& direction,
                float width, std::vector<Point3>& a, std::vector<Point3>& b);
  // A box over the plan quadrilateral (corners 0-1 and 2-3 are its ends)
  // from top - height to top.
  void AddMember(const Point3 corners[4], float textureOffset, float height, float top,
                 bool topFace, bool endFaces);
  void AddBeamWithPosts(const Point3 corners[4], float textureOffset);
  void AddPost(const Point3& top);
  void AddFascia(const std::vector<Point3>& points);
  float AddSkirting(const std::vector<Point3>& points);
  void AddSkirtingTrim(const std::vector<Point3>& points, const std::vector<uint8_t>& posts);
  float BuildRailing(size_t curve);

  const DeckBuildInput* input_ = nullptr;
  DeckBuildReport report_;
  Model* model_ = nullptr;
  Part* top_ = nullptr;
  Part* frame_ = nullptr;
  // Where the railing sections go while they are built.
  Part* rails_ = nullptr;
  Materials* materials_ = nullptr;
  // The outline points at the surface height, facing up, with their gap
  // flags (the clipping polygon of the framing).
  std::vector<Point3> points_;
  std::vector<uint8_t> gaps_;
  BoundingBox bounds_;
  float surfaceHeight_ = 0.0f;
  float lowest_ = 0.0f;
  float skirtingHeight_ = 0.0f;
  float fasciaHeight_ = 0.0f;
};
