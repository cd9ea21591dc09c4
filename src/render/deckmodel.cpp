/*
 * Builds the meshes of a deck into a Model: decking, fascia, skirting, joists, beams, posts and
 * railings. Build sets up the parts and heights, then AddSurfaceAndFrame lays the outline into
 * points_, gaps_ and bounds_, which FindLedgerEdge and ClipBand go on to read, and BuildRailing
 * follows for each railing line. Geometry gathers in the builders of a Materials object local to
 * the build and becomes meshes near the end, while fascia and skirting add theirs as they go.
 * BuildSurfaceOnly replaces the meshes of the top part in a model that already has one.
 */
#include "render/deckmodel.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "core/scenequeries.h"
#include "geometry/angles.h"
#include "geometry/clipflags.h"
#include "geometry/color.h"
#include "geometry/matrix4.h"
#include "geometry/offsetter.h"
#include "geometry/plane.h"
#include "geometry/polyline.h"
#include "geometry/queries.h"
#include "geometry/shape.h"
#include "render/deckrailing.h"
#include "render/mesh.h"
#include "render/meshbuilder.h"
#include "render/model.h"
#include "render/modelsource.h"
#include "render/part.h"
#include "render/profileset.h"
#include "render/rendermaterial.h"
#include "util/appservices.h"

namespace {

constexpr float kFar = 9999999.0f;
// Beams sit below the decking and the joists; posts below the beams.
constexpr float kBeamDrop = DeckBuilder::kBoardThickness + DeckBuilder::kJoistHeight;
constexpr float kPostDrop = kBeamDrop + DeckBuilder::kBeamHeight;
// Skirting trims: legs 1 long, standing 0.2 proud of the skirting.
constexpr float kTrimProud = 0.2f;
// A railing line loses points this close to their neighbour (the outline's
// own points stay).
constexpr float kRailSimplify = 1.0f;
constexpr float kSectionSimplify = 0.1f;
// The shortest post spacing a railing is laid out with: a smaller value
// (a damaged style, say) would halve runs without end.
constexpr float kMinimumPostSpacing = 6.0f;
// The most post intervals one railing line is laid out with: a damaged
// outline miles long would otherwise be halved into posts without bound.
constexpr float kMostRailIntervals = 4096.0f;

Point3 PlanOf(const Point3& p) { return {p.x, 0.0f, p.z}; }

float PlanDistanceSquared(const Point3& a, const Point3& b) {
  const float dx = a.x - b.x;
  const float dz = a.z - b.z;
  return dx * dx + dz * dz;
}

Point3 PlanUnit(const Point3& d) {
  Point3 u(d.x, 0.0f, d.z);
  const float length = u.Length();
  return length > 0.00001f ? u * (1.0f / length) : Point3();
}

// A quarter turn in the ground plane: outward for an outline facing up.
Point3 Sideways(const Point3& d) { return {-d.z, 0.0f, d.x}; }

// Half away from zero, as the framing counts round.
float RoundHalfAway(float value) { return std::round(value); }

bool FacesUp(const std::vector<Point3>& points) {
  Plane plane;
  PolygonPlane(plane, points.data(), static_cast<int>(points.size()));
  return plane.b >= 0.0f;
}

// A negative drop raises the points, which AddSkirtingTrim uses to lift a plan at height 0 to its
// real height.
std::vector<Point3> Lowered(const std::vector<Point3>& points, float drop) {
  std::vector<Point3> out = points;
  for (Point3& p : out) p.y -= drop;
  return out;
}

// Per-segment flags follow their segments when the points are reversed:
// reversed, then the first moved to the end.
void ReverseSegmentFlags(std::vector<uint8_t>& flags) {
  // For points A B C D the flags stand for AB, BC, CD, DA. Reversed to D C B A, the edges run DC,
  // CB, BA, AD, but plain reversal gives DA, CD, BC, AB, one place late; the rotation puts that
  // right.
  if (flags.empty()) return;
  std::reverse(flags.begin(), flags.end());
  std::rotate(flags.begin(), flags.begin() + 1, flags.end());
}

// Each index counts in the list as already shortened by the ones before it: removing 1 and then 1
// again from a, b, c, d leaves a, d. Indices out of range are skipped.
template <class T>
void EraseInOrder(std::vector<T>& list, const std::vector<int32_t>& removed) {
  for (int32_t index : removed)
    if (index >= 0 && static_cast<size_t>(index) < list.size()) list.erase(list.begin() + index);
}

RenderMaterial MakeMaterial(const QString& texture, int id, const ControlRef* owner) {
  RenderMaterial material(Color4(1.0f, 1.0f, 1.0f, 1.0f), texture, 0, id, false);
  if (owner) material.SetOwner(*owner);
  return material;
}

// Plan mapping of horizontal faces: one repeat per 36 inches.
Matrix4 PlanTextureMatrix(const Point3& centre, float degrees) {
  Matrix4 matrix;
  matrix.SetTranslation(centre.Negate());
  matrix.RotateX(-kHalfPi);
  matrix.Scale(DeckBuilder::kSurfaceTextureScale, DeckBuilder::kSurfaceTextureScale, 1.0f);
  matrix.RotateZ(degrees * kDegreesToRadians);
  return matrix;
}

// A quad facing the `outward` side: the corners are taken in the order
// that gives MeshBuilder::AddQuad a normal that way.
void AddFacingQuad(MeshBuilder& builder, const Point3& a, const Point3& b, const Point3& c,
                   const Point3& d, const Point3& outward, float textureOffset) {
  // Only the sign of the product with the outward direction counts, so that vector need not have
  // unit length. Exchanging b and d turns the winding round while a stays the first corner.
  const Point3 normal = (c - a).Cross(a - b);
  if (normal.Dot(outward) >= 0.0f)
    builder.AddQuad(a, b, c, d, DeckBuilder::kMemberTextureScale, textureOffset, nullptr);
  else
    builder.AddQuad(a, d, c, b, DeckBuilder::kMemberTextureScale, textureOffset, nullptr);
}

}  // namespace

// Negative values pull a rail end back by half a post, positive ones carry it past the post's
// side. A post of 4 with a top rail of 5.5 gives 2.75 + 0.1 = 2.85; a top rail of 3.5 gives -2, or
// 2.1 when flush. The bottom rail has no flush case: at width 3.5 it gives -2.
DeckRailExtensions RailExtensionsFor(float postSize, float topWidth, float bottomWidth,
                                     bool flush) {
  DeckRailExtensions out;
  out.top = -postSize * 0.5f;
  if (topWidth - 0.1f >= postSize)
    out.top = topWidth * 0.5f + 0.1f;
  else if (flush)
    out.top = postSize * 0.5f + 0.1f;
  out.bottom = postSize > bottomWidth - 0.1f ? -postSize * 0.5f : bottomWidth * 0.5f + 0.1f;
  return out;
}

// ---- Materials of one build.

struct DeckBuilder::Materials {
  RenderMaterial surface;
  RenderMaterial frame;
  RenderMaterial decking;
  RenderMaterial footings;
  RenderMaterial posts;
  RenderMaterial topRail;
  RenderMaterial bottomRail;
  RenderMaterial fascia;
  RenderMaterial skirting;
  RenderMaterial trim;

  // The welding builders of the build.
  MeshBuilder surfaceBuilder{true};
  MeshBuilder frameBuilder{true};
  MeshBuilder footingBuilder{true};
  MeshBuilder trimBuilder{true};

  // May stay empty when no model source is at hand; AddPost then still counts its footings but
  // adds no mesh for them.
  ResRef<Model> footingModel;
};

const QString& DeckBuilder::FootingModelPath() {
  static const QString path = QStringLiteral("data\\deck_fence\\deck_model\\cement_pad.qvm");
  return path;
}

const QString& DeckBuilder::FootingTexture() {
  static const QString path = QStringLiteral("data\\region\\concrete4.jpg");
  return path;
}

// ---- Measures.

float DeckBuilder::SegmentOverlap(const Point3& p, const Point3& q, const Point3& r,
                                  const Point3& s, float distance) {
  // Measures in plan how much of p-q is covered by r-s. With p at x 0, q at x 120, and r and s at
  // x 30 and 200, both 5 to the side, the shares 0.25 and 1.67 clamp to 0.25 and 1, which gives
  // 90. The order of r and s makes no difference.
  const Point3 d = PlanOf(q - p);
  const float lengthSquared = d.Dot(d);
  if (lengthSquared < 0.00001f) return 0.0f;
  const float length = std::sqrt(lengthSquared);
  const Point3 unit = d * (1.0f / length);
  const Point3 across = Sideways(unit);
  const Point3 pr = PlanOf(r - p);
  const Point3 ps = PlanOf(s - p);
  if (std::fabs(pr.Dot(across)) >= distance || std::fabs(ps.Dot(across)) >= distance) return 0.0f;
  float t0 = pr.Dot(unit) / length;
  float t1 = ps.Dot(unit) / length;
  if (t0 > t1) std::swap(t0, t1);
  t0 = std::clamp(t0, 0.0f, 1.0f);
  t1 = std::clamp(t1, 0.0f, 1.0f);
  return t1 > t0 ? (t1 - t0) * length : 0.0f;
}

void DeckBuilder::SegmentPolygonCrossings(const Point3& start, const Point3& end,
                                          const std::vector<Point3>& polygon,
                                          const std::vector<uint8_t>& gaps,
                                          std::vector<Point3>& out) {
  // Lists where the segment cuts the polygon's edges in plan, in order from start to end. For a
  // closed outline the entries pair up as way in and way out, and the framing walks them two at a
  // time; ClipBand turns down an odd count.
  out.clear();
  const size_t n = polygon.size();
  if (n < 2) return;
  std::vector<std::pair<float, Point3>> found;
  const float dx = end.x - start.x;
  const float dz = end.z - start.z;
  for (size_t i = 0; i < n; ++i) {
    // A gap joins two curves of the outline and is no real border, so a cut there would split a
    // member where the deck goes on.
    if (i < gaps.size() && gaps[i] != 0) continue;
    const Point3& a = polygon[i];
    const Point3& b = polygon[(i + 1) % n];
    const float ex = b.x - a.x;
    const float ez = b.z - a.z;
    const float denominator = dx * ez - dz * ex;
    if (std::fabs(denominator) < 1e-9f) continue;
    const float wx = a.x - start.x;
    const float wz = a.z - start.z;
    // s runs along the segment and t along the edge. In x and z, a segment from (0, 0) to (10, 0)
    // against an edge from (4, -2) to (4, 6) has denominator 80, s = 32 / 80 = 0.4 and t = 20 / 80
    // = 0.25, so the cut lies at x 4.
    const float s = (wx * ez - wz * ex) / denominator;
    const float t = (wx * dz - wz * dx) / denominator;
    // An edge owns its start and not its end, so that a line through a
    // corner crosses once.
    if (s < 0.0f || s > 1.0f || t < 0.0f || t >= 1.0f) continue;
    found.emplace_back(s, Point3(start.x + dx * s, start.y + (end.y - start.y) * s,
                                 start.z + dz * s));
  }
  std::stable_sort(found.begin(), found.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  out.reserve(found.size());
  for (const auto& entry : found) out.push_back(entry.second);
}

// ---- The build.

DeckBuildReport DeckBuilder::Build(const DeckBuildInput& input, Model& model) {
  input_ = &input;
  report_ = DeckBuildReport();
  model_ = &model;
  const DeckBuildSettings& settings = input.settings;

  // The parts exist before the outline is checked, so a model whose outline is refused still has
  // its root, and BuildSurfaceOnly can find the top part by name.
  auto* root = new Part(QString(), &model);
  top_ = new Part(QStringLiteral("top"), &model);
  auto* body = new Part(QStringLiteral("body"), &model);
  frame_ = new Part(QStringLiteral("Frame"), &model);
  frame_->SetFlag(kFramePartFlag, true);
  root->AddChild(top_);
  root->AddChild(body);
  root->AddChild(frame_);
  model.SetRootPart(root);

  // Heights: the elevation is measured from the highest ground point under
  // the outline.
  float lowest = kFar;
  float highest = -kFar;
  for (const Point3& p : input.outline) {
    lowest = std::min(lowest, p.y);
    highest = std::max(highest, p.y);
  }
  if (input.outline.size() < 3) {
    AppLog("Deck: cannot build an outline of %d points", static_cast<int>(input.outline.size()));
    report_.surfaceHeight = settings.elevation;
    return report_;
  }
  surfaceHeight_ = settings.elevation + highest;
  lowest_ = lowest;
  fasciaHeight_ = settings.fasciaHeight;
  // The automatic height reaches down to the lowest ground point. With ground between 10 and 22,
  // an elevation of 36 and a fascia of 8, the surface lies at 58 and the skirting is 58 - 10 - 8 =
  // 40 high.
  skirtingHeight_ = settings.autoSkirtingHeight ? (surfaceHeight_ - lowest) - fasciaHeight_
                                                : settings.skirtingHeight;
  report_.surfaceHeight = surfaceHeight_;
  report_.skirtingHeight = skirtingHeight_;

  Materials materials;
  materials_ = &materials;
  const ControlRef& owner = settings.owner;
  materials.surface = MakeMaterial(settings.deckingTexture, 7, &owner);
  materials.frame = settings.defaultFrame ? MakeMaterial(settings.frameTexture, 8, &owner)
                                          : MakeMaterial(settings.frameTexture, 6, nullptr);
  materials.decking = MakeMaterial(settings.deckingTexture, 8, &owner);
  materials.footings = MakeMaterial(FootingTexture(), 6, nullptr);
  materials.posts = MakeMaterial(settings.railPostTexture, 20, nullptr);
  materials.topRail = MakeMaterial(settings.topRailTexture, 20, nullptr);
  materials.bottomRail = MakeMaterial(settings.bottomRailTexture, 20, nullptr);
  materials.fascia = MakeMaterial(settings.fasciaTexture, 22, &owner);
  materials.skirting = MakeMaterial(settings.skirtingTexture, 21, &owner);
  materials.trim = RenderMaterial();
  materials.trim.SetColour(ArgbToColor(settings.skirtingTrimColor));
  materials.trim.SetRenderClass(9);
  if (settings.addFootings && settings.addPostsBeams) {
    if (ModelSource* source = GetModelSource())
      materials.footingModel = ResRef<Model>(source->GetModel(FootingModelPath(),
                                                              QStringLiteral("deck"), false));
  }

  AddSurfaceAndFrame(false);
  // Called before the railings are built, so the height is known when BuildRailing calls the
  // stairs openings.
  if (input.surfaceKnown) input.surfaceKnown(surfaceHeight_);
  // The railing's sections are built apart and their meshes merged by
  // material before they join the frame: a deck has many short sections.
  Part rails(QString(), &model);
  rails_ = &rails;
  for (size_t curve = 0; curve < input.railLines.size(); ++curve)
    report_.railingLength += BuildRailing(curve);
  // Points at a local Part, so it is cleared once the last line is built; BuildRailing falls back
  // to frame_ when it is null.
  rails_ = nullptr;
  rails.Collapse();
  frame_->AddMeshes(rails.TakeMeshes());

  // Taken after the railings because BuildRailing still adds skirting trims to trimBuilder.
  top_->AddBuiltMesh(materials.surfaceBuilder, materials.surface, true);
  frame_->AddBuiltMesh(materials.frameBuilder, materials.frame, true);
  frame_->AddBuiltMesh(materials.footingBuilder, materials.footings, true);
  frame_->AddBuiltMesh(materials.trimBuilder, materials.trim, true);

  // Materials lives on this stack frame and the input belongs to the caller, so neither pointer
  // may outlast the build.
  materials_ = nullptr;
  input_ = nullptr;
  return report_;
}

// Redraws the decking of a model made by Build, at a height the caller gives instead of one worked
// out from the ground. Joists, railings and the other parts stay as they are. Without a top part
// the model is left alone.
DeckBuildReport DeckBuilder::BuildSurfaceOnly(const DeckBuildInput& input, float surfaceHeight,
                                              Model& model) {
  input_ = &input;
  report_ = DeckBuildReport();
  model_ = &model;
  surfaceHeight_ = surfaceHeight;
  report_.surfaceHeight = surfaceHeight;
  top_ = model.FindPart(QStringLiteral("top"));
  if (!top_) return report_;
  // The old meshes go before the outline is checked, so an outline of fewer than three points
  // leaves the top part empty.
  top_->DeleteMeshes();
  if (input.outline.size() < 3) return report_;
  Materials materials;
  materials_ = &materials;
  materials.surface = MakeMaterial(input.settings.deckingTexture, 7, &input.settings.owner);
  AddSurfaceAndFrame(true);
  top_->AddBuiltMesh(materials.surfaceBuilder, materials.surface, true);
  materials_ = nullptr;
  input_ = nullptr;
  return report_;
}

// With surfaceOnly set it stops after the upper decking polygon, having still refreshed points_,
// gaps_ and bounds_. Otherwise it goes on to the underside, fascia and skirting, and then to the
// joists and beams, which are laid from the ledger edge.
void DeckBuilder::AddSurfaceAndFrame(bool surfaceOnly) {
  const DeckBuildInput& input = *input_;
  const DeckBuildSettings& settings = input.settings;

  // The outline at the surface height; a segment between two curves is a
  // gap, not an edge.
  points_ = input.outline;
  for (Point3& p : points_) p.y = surfaceHeight_;
  const size_t n = points_.size();
  gaps_.assign(n, 0);
  // Attributes that do not match the points one for one are ignored, which leaves every segment an
  // edge.
  if (input.attributes.size() == n) {
    for (size_t i = 0; i < n; ++i) {
      const int32_t a = input.attributes[i].tag;
      const int32_t b = input.attributes[(i + 1) % n].tag;
      // Bits 16 to 26 of a tag tell the curve: 0x20005 and 0x20006 both give 2, so the segment
      // between them is an edge, while 0x20006 next to 0x30000 is a gap. A tag of -1 belongs to no
      // curve and makes a gap on both sides.
      const bool sameCurve = a != -1 && b != -1 && ((a >> 16) & 0x7FF) == ((b >> 16) & 0x7FF);
      gaps_[i] = sameCurve ? 0 : 1;
    }
  }
  if (!FacesUp(points_)) {
    std::reverse(points_.begin(), points_.end());
    ReverseSegmentFlags(gaps_);
  }

  bounds_ = BoundingBox();
  for (const Point3& p : points_) bounds_.Extend(p);
  const Matrix4 textureMatrix = PlanTextureMatrix(bounds_.Center(), settings.boardDirection);
  materials_->surfaceBuilder.AddPolygon(&points_, 1, Point3(0.0f, 1.0f, 0.0f), textureMatrix);
  if (surfaceOnly) return;

  if (!settings.hideDecking) {
    std::vector<Point3> under = Lowered(points_, kBoardThickness);
    std::reverse(under.begin(), under.end());
    materials_->surfaceBuilder.AddPolygon(&under, 1, Point3(0.0f, -1.0f, 0.0f), textureMatrix);
  }

  if (input.curves.size() <= 1) {
    AddFascia(points_);
    if (settings.addSkirting) report_.skirtingArea += AddSkirting(points_);
  } else {
    // With several curves the joined outline also holds the gap segments, so fascia and skirting
    // follow the curves one at a time to stay off them.
    for (size_t k = 0; k < input.curves.size(); ++k) {
      std::vector<Point3> curve = input.curves[k];
      if (curve.size() < 3) continue;
      for (Point3& p : curve) p.y = surfaceHeight_;
      const bool up = FacesUp(curve);
      // The outer curve, index 0, faces up and the holes face down, so the side that AddFascia
      // offsets to lies within the deck for both.
      if ((k == 0 && !up) || (k > 0 && up)) std::reverse(curve.begin(), curve.end());
      AddFascia(curve);
      if (settings.addSkirting) report_.skirtingArea += AddSkirting(curve);
    }
  }

  if (!settings.addPostsBeams && !settings.addJoists) return;

  Point3 c;
  Point3 d;
  Point3 e;
  FindLedgerEdge(points_, c, d, e);
  report_.ledgerDirection = c;
  report_.ledgerStart = d;
  report_.ledgerEnd = e;
  // Square to the ledger, into the deck.
  const Point3 j(c.z, 0.0f, -c.x);
  const Point3 size = bounds_.Size();
  const float f = std::max(size.x, size.z);
  // The grid starts about twice the deck's longer side back along both axes, rounded to whole
  // spacings, so it covers the deck wherever the ledger lies. The rounding also fixes the phase:
  // one joist line passes through the ledger's start point, and beam lines stand 36 plus whole
  // spacings from the ledger.
  const float a16 = RoundHalfAway(2.0f * f / kJoistSpacing) * kJoistSpacing;
  const float a72 = RoundHalfAway(2.0f * f / kBeamSpacing) * kBeamSpacing;
  const Point3 startLine = d - j * a72 - c * a16 + j * 36.0f;
  const Point3 endLine = e - j * a72 + c * a16 + j * 36.0f;

  std::vector<Point3> sideA;
  std::vector<Point3> sideB;
  if (settings.addJoists) {
    const int count = static_cast<int>(RoundHalfAway(4.0f * f / kJoistSpacing));
    for (int k = 0; k < count; ++k) {
      const Point3 from = startLine + c * (kJoistSpacing * static_cast<float>(k));
      const Point3 to = from + j * (4.0f * f);
      if (!ClipBand(from, to, j, kJoistWidth, sideA, sideB)) continue;
      // Crossings two by two bound the stretches inside the deck, so a joist line over a hole or a
      // notch yields several joists.
      for (size_t i = 0; i + 1 < sideA.size(); i += 2) {
        if (PlanDistanceSquared(sideA[i], sideA[i + 1]) < kShortestMember * kShortestMember ||
            PlanDistanceSquared(sideB[i], sideB[i + 1]) < kShortestMember * kShortestMember)
          continue;
        // The order matters to AddMember: 1 to 2 and 3 to 0 are the long sides. Both ends are
        // drawn in along the joist to stop short of the outline.
        const Point3 corners[4] = {sideB[i] + j * kJoistPullIn, sideA[i] + j * kJoistPullIn,
                                   sideA[i + 1] - j * kJoistPullIn,
                                   sideB[i + 1] - j * kJoistPullIn};
        // The top face is built only when the decking is hidden, and the ends only when the fascia
        // is too shallow to cover the joist. The texture offset grows with k, so neighbouring
        // joists start at different places in the texture.
        AddMember(corners, kMemberTextureScale * static_cast<float>(k), kJoistHeight,
                  surfaceHeight_ - kBoardThickness, settings.hideDecking,
                  fasciaHeight_ < kJoistHeight);
        DeckBuildReport::Member member;
        std::copy(corners, corners + 4, member.corners);
        report_.joists.push_back(member);
      }
    }
  }

  if (settings.addPostsBeams) {
    const float span = std::sqrt(PlanDistanceSquared(endLine, startLine));
    const int count = static_cast<int>(RoundHalfAway(span / kBeamSpacing));
    for (int k = 0; k < count; ++k) {
      const Point3 from = startLine + j * (kBeamSpacing * static_cast<float>(k));
      const Point3 to = endLine + j * (kBeamSpacing * static_cast<float>(k));
      if (!ClipBand(from, to, c, kBeamWidth, sideA, sideB)) continue;
      for (size_t i = 0; i + 1 < sideA.size(); i += 2) {
        if (PlanDistanceSquared(sideA[i], sideA[i + 1]) < kShortestMember * kShortestMember ||
            PlanDistanceSquared(sideB[i], sideB[i + 1]) < kShortestMember * kShortestMember)
          continue;
        const Point3 corners[4] = {sideB[i] + c * kBeamPullIn, sideA[i] + c * kBeamPullIn,
                                   sideA[i + 1] - c * kBeamPullIn, sideB[i + 1] - c * kBeamPullIn};
        AddBeamWithPosts(corners, kMemberTextureScale * static_cast<float>(k));
      }
    }
  }
}

// Picks the outline edge the framing is laid square to: the one with the longest overlap with a
// nearby wall, or failing that the longest edge. Gaps are passed over in both searches. When no
// edge qualifies, the results stay at the x axis and the first point.
void DeckBuilder::FindLedgerEdge(const std::vector<Point3>& points, Point3& direction,
                                 Point3& start, Point3& end) {
  const size_t n = points.size();
  direction = Point3(1.0f, 0.0f, 0.0f);
  start = end = n > 0 ? points[0] : Point3();
  if (n < 2) return;
  auto edgeStart = [&](size_t i) { return points[i]; };
  auto edgeEnd = [&](size_t i) { return points[(i + 1) % n]; };
  auto isEdge = [&](size_t i) { return i >= gaps_.size() || gaps_[i] == 0; };

  long best = -1;
  float bestOverlap = 0.0f;
  for (const DeckLedgerWall& wall : input_->walls) {
    // The wall must stand at the surface height, with 1 to spare at its top: a wall from 0 to 96
    // counts for a surface at 95 but not at 95.5.
    if (wall.bottom > surfaceHeight_ || wall.bottom + wall.height - 1.0f < surfaceHeight_)
      continue;
    const size_t m = wall.points.size();
    if (m < 2) continue;
    for (size_t i = 0; i < n; ++i) {
      if (!isEdge(i)) continue;
      for (size_t w = 0; w < m; ++w) {
        const float overlap = SegmentOverlap(edgeStart(i), edgeEnd(i), wall.points[w],
                                             wall.points[(w + 1) % m], 12.0f);
        if (overlap > bestOverlap) {
          bestOverlap = overlap;
          best = static_cast<long>(i);
        }
      }
    }
  }
  if (best < 0) {
    float longest = -1.0f;
    for (size_t i = 0; i < n; ++i) {
      if (!isEdge(i)) continue;
      const float length = PlanDistanceSquared(edgeStart(i), edgeEnd(i));
      if (length > longest) {
        longest = length;
        best = static_cast<long>(i);
      }
    }
  }
  if (best < 0) return;
  start = edgeStart(static_cast<size_t>(best));
  end = edgeEnd(static_cast<size_t>(best));
  Point3 d = PlanOf(end - start);
  if (d.Length() > 0.00001f) d.Normalize();
  direction = d;
}

// Cuts the two long sides of a band with the outline, leaving crossings in a and b where entry i
// of one faces entry i of the other. True comes only with equal, even and non-zero counts. When
// the band grazes a corner or an edge, one side may miss a crossing, so the band is tried again
// one width to either side. On failure both lists are empty.
bool DeckBuilder::ClipBand(const Point3& lineStart, const Point3& lineEnd,
                           const Point3& direction, float width, std::vector<Point3>& a,
                           std::vector<Point3>& b) {
  const Point3 across = Sideways(direction);
  const float shifts[3] = {0.0f, -width, width};
  for (float shift : shifts) {
    const Point3 offsetA = across * (shift + width * 0.5f);
    const Point3 offsetB = across * (shift - width * 0.5f);
    SegmentPolygonCrossings(lineStart + offsetA, lineEnd + offsetA, points_, gaps_, a);
    SegmentPolygonCrossings(lineStart + offsetB, lineEnd + offsetB, points_, gaps_, b);
    if (a.size() != b.size() || a.empty() || a.size() % 2 != 0) continue;
    // Facing crossings may lie up to 16 widths apart, 32 for a width of 2, which allows for
    // slanting edges but turns down sides that cut unrelated edges.
    const float reach = 16.0f * width;
    bool paired = true;
    for (size_t i = 0; i < a.size() && paired; ++i)
      paired = PlanDistanceSquared(a[i], b[i]) <= reach * reach;
    if (paired) return true;
  }
  a.clear();
  b.clear();
  return false;
}

// Adds a box-like member over four plan corners, whose own heights are ignored. Faces that would
// be hidden can be left out through topFace and endFaces, while the two long sides and the bottom
// are made each time.
void DeckBuilder::AddMember(const Point3 corners[4], float textureOffset, float height,
                            float top, bool topFace, bool endFaces) {
  MeshBuilder& builder = materials_->frameBuilder;
  const float bottom = top - height;
  Point3 upper[4];
  Point3 lower[4];
  Point3 centre;
  for (int k = 0; k < 4; ++k) {
    upper[k] = Point3(corners[k].x, top, corners[k].z);
    lower[k] = Point3(corners[k].x, bottom, corners[k].z);
    centre = centre + PlanOf(corners[k]) * 0.25f;
  }
  // Direction from the middle of the member to the middle of a side. AddFacingQuad orders the side
  // faces by it, so the corners may run either way round.
  auto outwardOf = [&](int i, int k) {
    const Point3 mid = PlanOf(corners[i] + corners[k]) * 0.5f;
    return mid - centre;
  };
  // The long sides P1-P2 and P3-P0, and the bottom.
  AddFacingQuad(builder, upper[1], upper[2], lower[2], lower[1], outwardOf(1, 2), textureOffset);
  AddFacingQuad(builder, upper[3], upper[0], lower[0], lower[3], outwardOf(3, 0), textureOffset);
  AddFacingQuad(builder, lower[1], lower[2], lower[3], lower[0], Point3(0.0f, -1.0f, 0.0f),
                textureOffset);
  if (topFace)
    AddFacingQuad(builder, upper[1], upper[2], upper[3], upper[0], Point3(0.0f, 1.0f, 0.0f),
                  textureOffset);
  if (endFaces) {
    AddFacingQuad(builder, upper[0], upper[1], lower[1], lower[0], outwardOf(0, 1),
                  textureOffset);
    AddFacingQuad(builder, upper[2], upper[3], lower[3], lower[2], outwardOf(2, 3),
                  textureOffset);
  }
}

void DeckBuilder::AddBeamWithPosts(const Point3 corners[4], float textureOffset) {
  // The post drop is the depth of the beam's underside, so the ends are left out when the fascia
  // reaches down that far.
  AddMember(corners, textureOffset, kBeamHeight, surfaceHeight_ - kBeamDrop, true,
            fasciaHeight_ < kPostDrop);
  DeckBuildReport::Member member;
  std::copy(corners, corners + 4, member.corners);
  report_.beams.push_back(member);

  const Point3 from = PlanOf(corners[0] + corners[1]) * 0.5f;
  const Point3 to = PlanOf(corners[2] + corners[3]) * 0.5f;
  const float length = std::sqrt(PlanDistanceSquared(from, to));
  const Point3 unit = PlanUnit(to - from);
  const float postTop = surfaceHeight_ - kPostDrop;
  // At least one post, and two for a beam over 54 long even where the division rounds to 1. With
  // two or more, the loop below can divide by count - 1.
  int count = std::max(1, static_cast<int>(RoundHalfAway(length / kBeamSpacing)));
  if (length > 54.0f && count <= 2) count = 2;
  if (count == 1) {
    const Point3 middle = (from + to) * 0.5f;
    AddPost(Point3(middle.x, postTop, middle.z));
    return;
  }
  for (int i = 0; i < count; ++i) {
    // Posts are spread from end to end: 200 long with three posts puts them at 0, 100 and 200, and
    // the first and last then move in by kPostPullIn.
    Point3 p = from + unit * (static_cast<float>(i) * length / static_cast<float>(count - 1));
    if (i == 0) p = p + unit * kPostPullIn;
    if (i == count - 1) p = p - unit * kPostPullIn;
    AddPost(Point3(p.x, postTop, p.z));
  }
}

void DeckBuilder::AddPost(const Point3& top) {
  const float ground = input_->ground ? input_->ground(top)
                                      : GetSurfaceHeight(top, kSurfacePaving);
  // A post needs more than 1 of height: a top at 20 over ground at 19.5 gives 19 against 19.5 and
  // is left out, along with its footing and its entry in the report.
  if (top.y - 1.0f <= ground) return;
  const float half = kPostSize * 0.5f;
  BoundingBox box;
  box.min = Point3(-half, ground, -half);
  box.max = Point3(half, top.y, half);
  materials_->frameBuilder.AddBox(box, Matrix4::Translation(top.x, 0.0f, top.z),
                                  kMemberTextureScale, true, false, 0.0f);
  report_.posts.push_back(DeckBuildReport::Post{Point3(top.x, 0.0f, top.z), ground, top.y});
  if (!input_->settings.addFootings) return;
  ++report_.footings;
  if (Model* footing = materials_->footingModel.Get()) {
    std::vector<Mesh*> meshes;
    footing->CollectMeshes(meshes);
    const Matrix4 place = Matrix4::Translation(top.x, ground, top.z);
    materials_->footingBuilder.AddMeshes(meshes, &place, 0.0f);
  }
}

// Builds the fascia as a ring with thickness. One band runs outside; a second, kFasciaDepth
// further in, has its edges given in the opposite order so that it faces the other way; a third
// closes the bottom. The points must face up for the outer curve and down for a hole, or the
// offset would go away from the deck.
void DeckBuilder::AddFascia(const std::vector<Point3>& points) {
  const float h = fasciaHeight_;
  MeshBuilder builder(true);
  const std::vector<Point3> lowered = Lowered(points, h);
  const float base = surfaceHeight_ - h;
  BuildBandBetweenPolylines(builder, lowered, points, kMemberTextureScale, true, true, nullptr,
                            false, base, true);
  PolylineOffsetter offsetter(32.0);
  offsetter.Compute(points, -kFasciaDepth, true, 1.0f);
  std::vector<Point3> inner;
  offsetter.GetPoints(inner);
  for (Point3& p : inner) p.y = surfaceHeight_;
  const std::vector<Point3> innerLowered = Lowered(inner, h);
  BuildBandBetweenPolylines(builder, inner, innerLowered, kMemberTextureScale, true, true, nullptr,
                            false, base, true);
  BuildBandBetweenPolylines(builder, innerLowered, lowered, kMemberTextureScale, true, false,
                            nullptr, false, base, false);
  // The decking polygon already covers the rim's upper face, so that face is built only when the
  // decking is hidden.
  if (input_->settings.hideDecking)
    BuildBandBetweenPolylines(builder, points, inner, kMemberTextureScale, true, false, nullptr,
                              false, base, false);
  frame_->AddBuiltMesh(builder, materials_->fascia, true);
}

// Returns the covered area, the closed length times the height: a run of 100 around with 40 of
// height gives 4000. A height of 1 or less builds nothing and counts as 0.
float DeckBuilder::AddSkirting(const std::vector<Point3>& points) {
  if (skirtingHeight_ <= 1.0f) return 0.0f;
  MeshBuilder builder(true);
  const std::vector<Point3> upper = Lowered(points, fasciaHeight_);
  const std::vector<Point3> lower = Lowered(upper, skirtingHeight_);
  const float base = surfaceHeight_ - fasciaHeight_ - skirtingHeight_;
  BuildBandBetweenPolylines(builder, lower, upper, kSurfaceTextureScale, true, true, nullptr,
                            false, base, false);
  BuildBandBetweenPolylines(builder, upper, lower, kSurfaceTextureScale, true, true, nullptr,
                            false, base, false);
  frame_->AddBuiltMesh(builder, materials_->skirting, true);
  return PolylineLengthOf(upper, true) * skirtingHeight_;
}

// Covers the skirting at each post point with a thin angle strip, whose legs follow the edges to
// the previous and next point. A post on a straight edge gets a flat strip the same way.
void DeckBuilder::AddSkirtingTrim(const std::vector<Point3>& points,
                                  const std::vector<uint8_t>& posts) {
  const size_t n = points.size();
  if (n < 3) return;
  const float topY = surfaceHeight_ - fasciaHeight_;
  const float bottomY = topY - skirtingHeight_;
  std::vector<Point3> normals;
  std::vector<float> scales;
  ComputePolylineNormals(points, nullptr, normals, &scales, nullptr, true);
  const Matrix4 textureMatrix = PlanTextureMatrix(Point3(), 0.0f);
  MeshBuilder& builder = materials_->trimBuilder;
  for (size_t i = 0; i < n; ++i) {
    if (i >= posts.size() || posts[i] == 0) continue;
    const Point3 p = PlanOf(points[i]);
    const Point3 previous = PlanOf(points[(i + n - 1) % n]);
    const Point3 next = PlanOf(points[(i + 1) % n]);
    if (PlanDistanceSquared(p, previous) <= 1e-10f || PlanDistanceSquared(p, next) <= 1e-10f)
      continue;
    const Point3 dp = PlanUnit(previous - p);
    const Point3 dn = PlanUnit(next - p);
    // dp points back along the outline, so it is negated first; both normals then lie on the
    // outward side.
    const Point3 np = Sideways(dp.Negate());
    const Point3 nn = Sideways(dn);
    const Point3 m = normals[i] * scales[i];
    // Runs from the edge out, round the mitred corner and back to the edge. Normal times scale
    // puts the corner point where the two raised legs meet.
    const std::vector<Point3> plan = {p + dp, p + dp + np * kTrimProud, p + m * kTrimProud,
                                      p + dn + nn * kTrimProud, p + dn};
    std::vector<Point3> bottom = Lowered(plan, -bottomY);
    std::vector<Point3> top = Lowered(plan, -topY);
    BuildBandBetweenPolylines(builder, bottom, top, kSurfaceTextureScale, false, true, nullptr,
                              false, bottomY, false);
    // Adding the outline point closes the open strip into a polygon for the end caps; the band was
    // built before this, so the strip has no back face against the skirting.
    top.push_back(Point3(p.x, topY, p.z));
    bottom.push_back(Point3(p.x, bottomY, p.z));
    std::reverse(bottom.begin(), bottom.end());
    builder.AddPolygon(&bottom, 1, Point3(0.0f, -1.0f, 0.0f), textureMatrix);
    builder.AddPolygon(&top, 1, Point3(0.0f, 1.0f, 0.0f), textureMatrix);
    report_.skirtingTrims.push_back(p);
  }
}

// ---- Railings.

float DeckBuilder::BuildRailing(size_t curve) {
  // Works on a copy of the line, so the input stays as given. railing[i] belongs to the edge from
  // point i to the next and posts[i] to point i itself, and changes to the points below must carry
  // both lists along. Returns the built length, 0 for a line of fewer than two points.
  const DeckBuildSettings& settings = input_->settings;
  DeckRailLine line = input_->railLines[curve];
  size_t n = line.points.size();
  if (n < 2) return 0.0f;
  line.railing.resize(n, 0);
  line.posts.resize(n, 0);
  for (Point3& p : line.points) p.y = surfaceHeight_;

  // Thin the line; posts stay.
  std::vector<int32_t> removed;
  SimplifyPolylineKeepLocked(line.points, true, &removed, &line.posts, kRailSimplify);
  EraseInOrder(line.railing, removed);
  EraseInOrder(line.posts, removed);
  n = line.points.size();
  if (n < 2) return 0.0f;

  // Facing up (a hole facing down), each flag kept with its edge or point.
  bool up = FacesUp(line.points);
  if (curve > 0) up = !up;
  if (!up) {
    std::reverse(line.points.begin(), line.points.end());
    ReverseSegmentFlags(line.railing);
    std::reverse(line.posts.begin(), line.posts.end());
  }

  // Splits an edge: the first half keeps its flag, the second gets the one passed, and the new
  // point becomes a post.
  auto insertAfter = [&](size_t segment, const Point3& p, uint8_t railing) {
    const size_t at = segment + 1;
    line.points.insert(line.points.begin() + static_cast<long>(at), p);
    line.railing.insert(line.railing.begin() + static_cast<long>(at), railing);
    line.posts.insert(line.posts.begin() + static_cast<long>(at), 1);
    return at;
  };

  // Stairs openings: their ends become posts and the railing between them
  // goes.
  if (curve == 0 && !input_->openings.empty()) {
    std::vector<int32_t> railing(line.railing.begin(), line.railing.end());
    std::vector<int32_t> starts;
    std::vector<int32_t> ends;
    for (const DeckRailOpening& split : input_->openings) {
      if (!split) continue;
      split(line.points, railing, line.posts, starts, ends);
      railing.resize(line.points.size(), 0);
      line.posts.resize(line.points.size(), 0);
    }
    const size_t count = line.points.size();
    line.railing.assign(railing.begin(), railing.end());
    for (size_t k = 0; k < starts.size() && k < ends.size(); ++k) {
      if (starts[k] < 0 || ends[k] < 0) continue;
      const size_t from = static_cast<size_t>(starts[k]) % count;
      const size_t to = static_cast<size_t>(ends[k]) % count;
      // Clears the edges from the start point up to the end point, wrapping past the last one:
      // with 6 points, from 4 to 1 clears edges 4, 5 and 0. The step count bounds the walk.
      size_t i = from;
      for (size_t steps = 0; steps < count; ++steps) {
        line.railing[i] = 0;
        i = (i + 1) % count;
        if (i == to) break;
      }
    }
    for (Point3& p : line.points) p.y = surfaceHeight_;
  }

  // Posts inside the edge: the railing line moves in by half a post plus
  // 1.5; the skirting trims stay on the edge.
  std::vector<Point3> edge = line.points;
  const float postSize = settings.railPostSize;
  if (settings.railPostInside) {
    PolylineOffsetter offsetter(32.0);
    offsetter.Compute(line.points, -(postSize * 0.5f + 1.5f), true, 1.0f);
    offsetter.GetPoints(line.points);
    for (Point3& p : line.points) p.y = surfaceHeight_;
  }

  // Post spacing: a run longer than the spacing is halved until no post
  // interval is longer.
  const float spacing = std::max({settings.railPostSpacing, kMinimumPostSpacing,
                                  PlanPolylineLengthOf(line.points, true) / kMostRailIntervals});
  {
    // i is the point a run starts from. A long run gets a post at its middle and is measured again
    // from the same i: with a spacing of 72, a run of 200 is cut at 100, then at 50, and later at
    // 150.
    size_t i = 0;
    while (i < line.points.size()) {
      const size_t count = line.points.size();
      if (line.railing[i] == 0) {
        ++i;
        continue;
      }
      // Looks for the next post, stopping at point 0 at the latest, which ends a run even without
      // a post and keeps the search finite when there are none.
      size_t j = (i + 1) % count;
      while (j != 0 && line.posts[j] == 0) j = (j + 1) % count;
      std::vector<Point3> run;
      std::vector<Point3> runEdge;
      for (size_t k = i;; k = (k + 1) % count) {
        run.push_back(line.points[k]);
        runEdge.push_back(edge[k]);
        if (k == j) break;
      }
      const float length = PlanPolylineLengthOf(run, false);
      if (length > spacing) {
        Point3 middle;
        int segment = 0;
        float walked = 0.0f;
        AdvanceAlongPolylineEx(run, length * 0.5f, middle, segment, walked, false);
        // Turns the segment within the run into one of the whole line. The new point goes in after
        // i, so i stays valid for the next pass.
        const size_t at = (i + static_cast<size_t>(std::max(segment, 0))) % count;
        // The edge line keeps its own point at the same place along it.
        Point3 edgeMiddle;
        int edgeSegment = 0;
        float edgeWalked = 0.0f;
        AdvanceAlongPolylineEx(runEdge, PlanPolylineLengthOf(runEdge, false) * 0.5f, edgeMiddle,
                               edgeSegment, edgeWalked, false);
        insertAfter(at, middle, 1);
        edge.insert(edge.begin() + static_cast<long>(at + 1), edgeMiddle);
        continue;
      }
      if (j == 0) break;
      i = j;
    }
  }
  n = line.points.size();

  // Comes after the halving, so the added posts get their trims as well.
  if (settings.addSkirting && settings.addSkirtingTrim) AddSkirtingTrim(edge, line.posts);

  // Sections, post to post.
  ProfileSet& topSet = GetTopProfileSet();
  ProfileSet& bottomSet = GetBottomProfileSet();
  const Profile* topProfile = topSet.Get(settings.topRailIndex);
  const Profile* bottomProfile = bottomSet.Get(settings.bottomRailIndex);
  const float topWidth = topProfile ? topProfile->width : 0.0f;
  const float bottomWidth = bottomProfile ? bottomProfile->width : 0.0f;
  const DeckRailExtensions extensions =
      RailExtensionsFor(postSize, topWidth, bottomWidth, settings.railingFlush);
  const float topExtension = extensions.top;
  const float bottomExtension = extensions.bottom;
  // Posts inside the edge stand on the decking; posts on the edge run on down to the fascia's
  // lower edge.
  const float postBottom =
      settings.railPostInside ? surfaceHeight_ : surfaceHeight_ - fasciaHeight_;

  float total = 0.0f;
  size_t p = 0;
  while (p < n) {
    if (line.railing[p] == 0) {
      ++p;
      continue;
    }
    // A section reaches from p to the next post, or to point 0. An end is free when the edge
    // beyond it carries no railing.
    size_t t = (p + 1) % n;
    while (t != 0 && line.posts[t] == 0) t = (t + 1) % n;
    const size_t q = (p + n - 1) % n;
    const bool startFree = line.railing[q] == 0;
    const bool endFree = line.railing[t] == 0;

    // The section, with the neighbours that give the mitres at ends that
    // continue into the next section.
    std::vector<Point3> points;
    // -1 marks the borrowed point before the section and -2 the one after it; other entries are
    // indices into the line.
    std::vector<int> origin;
    if (!startFree) {
      points.push_back(line.points[q]);
      origin.push_back(-1);
    }
    for (size_t k = p;; k = (k + 1) % n) {
      points.push_back(line.points[k]);
      origin.push_back(static_cast<int>(k));
      if (k == t) break;
    }
    if (!endFree) {
      points.push_back(line.points[(t + 1) % n]);
      origin.push_back(-2);
    }
    // The section's own end points stay: a neighbour on top of one goes
    // instead, else the section would lose its first or last piece.
    std::vector<uint8_t> ends(origin.size(), 0);
    for (size_t k = 0; k < origin.size(); ++k)
      ends[k] = origin[k] == static_cast<int>(p) || origin[k] == static_cast<int>(t) ? 1 : 0;
    SimplifyPolylineKeepLocked(points, false, &removed, &ends, kSectionSimplify);
    EraseInOrder(origin, removed);
    std::vector<Point3> normals;
    std::vector<float> mitres;
    ComputePolylineNormals(points, nullptr, normals, &mitres, nullptr, false);
    // The borrowed neighbours have done their work once the normals are known, and are taken off
    // again. origin is tested because the thinning may have removed them already.
    if (!origin.empty() && origin.back() == -2) {
      points.pop_back();
      normals.pop_back();
      mitres.pop_back();
      origin.pop_back();
    }
    if (!origin.empty() && origin.front() == -1) {
      points.erase(points.begin());
      normals.erase(normals.begin());
      mitres.erase(mitres.begin());
      origin.erase(origin.begin());
    }

    if (points.size() >= 2) {
      DeckRailingSection section;
      section.points = points;
      section.normals = normals;
      section.mitres = mitres;
      section.postMaterial = &materials_->posts;
      section.topRailMaterial = &materials_->topRail;
      section.bottomRailMaterial = &materials_->bottomRail;
      section.balusterMaterial = &materials_->posts;
      section.balusterModel = settings.balusterModel;
      section.capModel = settings.capModel;
      section.trimModel = settings.trimModel;
      section.topRailIndex = settings.topRailIndex;
      section.bottomRailIndex = settings.bottomRailIndex;
      section.topRailHeight = settings.topRailHeight;
      section.postSize = postSize;
      section.balusterSpacing = settings.balusterSpacing;
      section.balusterWidth = settings.balusterWidth;
      section.balusterDepth = settings.balusterDepth;
      section.supportBlocks = settings.supportBlocks;
      // Each section sets its first post and leaves the last to the section that follows, unless
      // the end is free. A closed line of four sections thus gets four posts, not eight.
      section.startPost = true;
      section.endPost = endFree;
      // Where the railing goes on, the rails meet the next section's in a mitre and need no
      // extension.
      section.topExtensionStart = startFree ? topExtension : 0.0f;
      section.topExtensionEnd = endFree ? topExtension : 0.0f;
      section.bottomExtensionStart = startFree ? bottomExtension : 0.0f;
      section.bottomExtensionEnd = endFree ? bottomExtension : 0.0f;
      section.postBottom = postBottom;
      section.continuesAtStart = !startFree;
      section.continuesAtEnd = !endFree;
      section.flush = settings.railingFlush;
      RailingBuilder railing(&topSet, &bottomSet);
      total += railing.BuildRun(section, rails_ ? *rails_ : *frame_);
      report_.railPosts.push_back(points.front());
      // The report lists posts by the same rule, so a shared post appears once.
      if (endFree) report_.railPosts.push_back(points.back());
      report_.railSections.push_back(
          DeckBuildReport::RailSection{points.front(), points.back(), startFree, endFree});
    }
    if (t == 0) break;
    p = t;
  }
  return total;
}
