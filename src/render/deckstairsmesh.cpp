/*
 * Turns a stair design into geometry and returns the measurements the stairs keep. Settings are
 * gathered into one input, a short-lived build object settles the riser and tread numbers, and a
 * walk from the deck edge down to the ground then fills separate builders with treads, risers,
 * stringers and skirting. The railings come after that walk because they start from corner points
 * it leaves in the result. The builders go into the model's parts last, once they hold all their
 * triangles. One shared maker object connects this work to the stairs and also answers for
 * picking, bounds and lightmaps.
 */
#include "render/deckstairsmesh.h"

#include <algorithm>
#include <cmath>

#include "core/objectmaterial.h"
#include "core/resource.h"
#include "geometry/angles.h"
#include "geometry/clipflags.h"
#include "geometry/matrix4.h"
#include "geometry/meshstorage.h"
#include "geometry/offsetter.h"
#include "geometry/polyline.h"
#include "geometry/profilesweeper.h"
#include "geometry/queries.h"
#include "geometry/vertex.h"
#include "objects/buildings/deck.h"
#include "objects/buildings/deckstairs.h"
#include "objects/buildings/deckstairsbody.h"
#include "objects/buildings/deckstairslayout.h"
#include "render/bodies/bodymakers.h"
#include "render/deckrailing.h"
#include "render/mesh.h"
#include "render/model.h"
#include "render/modelsource.h"
#include "render/part.h"
#include "render/profileset.h"
#include "render/rendermaterial.h"

namespace {

// One texture repeat per 36 inches.
constexpr float kTile = ProfileSweeper::kTileScale;
constexpr double kMitreLimit = 32.0;
// The tallest flight: the most risers at the largest rise (well above the
// automatic height's reach of 600 rises).
constexpr float kMaxFlightHeight = static_cast<float>(kMaxStairRisers) * DeckStairs::kMaxRise;

// The result need not hold as many points as the line, so callers that pair points by index
// compare the sizes first.
std::vector<Point3> Offset(const std::vector<Point3>& line, float distance, bool closed,
                           float minimum) {
  PolylineOffsetter offsetter(kMitreLimit);
  offsetter.Compute(line, distance, closed, minimum);
  std::vector<Point3> out;
  offsetter.GetPoints(out);
  return out;
}

// Takes the line by value: a caller can keep its own line unchanged or move it in to save the
// copy.
std::vector<Point3> AtHeight(std::vector<Point3> line, float y) {
  for (Point3& p : line) p.y = y;
  return line;
}

Point3 WithY(const Point3& p, float y) { return Point3(p.x, y, p.z); }

// A texture matrix along a face: u from `from` towards `to`, one repeat
// per 36 inches, turned a quarter.
Matrix4 SideTexture(const Point3& from, const Point3& to, const Point3& normal) {
  Matrix4 matrix;
  MakeDirectionalTextureMatrix(matrix, from, to, normal, kTile);
  matrix.RotateZ(kHalfPi);
  return matrix;
}

// Half the length of the cross product of two edges. Legs of 3 and 4 at a right angle give a cross
// product of length 12 and an area of 6.
float TriangleArea(const Point3& a, const Point3& b, const Point3& c) {
  return (b - a).Cross(c - a).Length() / 2.0f;
}

// A triangle with the face normal and texture coordinates through the
// matrix.
void AddTexturedTriangle(MeshBuilder& builder, const Point3& a, const Point3& b, const Point3& c,
                         const Point3& normal, const Matrix4& texture) {
  // The texture coordinates start as zeros because the fan call works them out from the matrix.
  // All three corners share the face normal, so the triangle is shaded flat.
  std::vector<Vertex> corners;
  for (const Point3* p : {&a, &b, &c})
    corners.push_back(Vertex{p->x, p->y, p->z, normal.x, normal.y, normal.z, 0.0f, 0.0f});
  builder.AddTriangleFanProjected(corners, texture);
}

// The builder's triangles into the target with every texture coordinate
// turned a quarter and moved along: (u, v) becomes (shift - v, u).
void AppendTurned(const MeshBuilder& source, MeshBuilder& target, float shift) {
  // With a shift of 0.17, the coordinates (0.5, 0.25) become (-0.08, 0.5). Positions and normals
  // are copied as they are.
  const std::vector<Vertex>& vertices = source.Vertices();
  const std::vector<uint32_t>& indices = source.Indices();
  auto turned = [&](uint32_t index) {
    Vertex v = vertices[index];
    // The old u is kept aside because the next line overwrites it before v takes it.
    const float u = v.u;
    v.u = shift - v.v;
    v.v = u;
    return v;
  };
  // Testing i + 2 against the size, instead of subtracting from an unsigned size, keeps an empty
  // list from wrapping round. It also drops an incomplete triangle at the end.
  for (size_t i = 0; i + 2 < indices.size(); i += 3) {
    if (indices[i] >= vertices.size() || indices[i + 1] >= vertices.size() ||
        indices[i + 2] >= vertices.size())
      continue;
    target.AddTriangle(turned(indices[i]), turned(indices[i + 1]), turned(indices[i + 2]));
  }
}

// The base colour is white. A null owner leaves the material without one, which is how the railing
// materials are made.
RenderMaterial TextureMaterial(const QString& texture, int partId, const ControlRef* owner) {
  RenderMaterial material(Color4(1.0f, 1.0f, 1.0f, 1.0f), texture, 0, partId, false);
  if (owner) material.SetOwner(*owner);
  return material;
}

// One build: the state BuildSteps and BuildRailing share.
class StairsBuild {
 public:
  // Input and result are held by reference, so both must outlive this object. The steps write into
  // the result as they go and later steps read it back.
  StairsBuild(const DeckStairsBuildInput& input, DeckStairsBuildResult& result)
      : in_(input), out_(result) {}

  void Run(Model& model);

 private:
  void BuildSteps();
  void AddRiserBand(const std::vector<Point3>& lower, const std::vector<Point3>& upper);
  void AddTread(const std::vector<Point3>& back, const std::vector<Point3>& nosing);
  void AddStringers(std::vector<Point3>& left, std::vector<Point3>& right);
  float BuildRailing(Point3 bottom, Point3 top, bool left);

  const DeckStairsBuildInput& in_;
  DeckStairsBuildResult& out_;
  bool closed_ = false;
  // The tread run, held to the panel's largest; the riser height.
  float run_ = 0.0f;
  float t_ = 0.0f;
  MeshBuilder tread_{true};
  MeshBuilder riser_{true};
  MeshBuilder stringer_{true};
  MeshBuilder skirting_{true};
  // Set at the start of Run. The railings are built straight into this part, while risers,
  // stringers and skirting collect in their builders first.
  Part* frame_ = nullptr;
  RenderMaterial decking_;
  RenderMaterial treadMaterial_;
  RenderMaterial riserMaterial_;
  RenderMaterial stringerMaterial_;
  RenderMaterial railPost_;
  RenderMaterial topRail_;
  RenderMaterial bottomRail_;
  RenderMaterial skirtingMaterial_;
};

// Settles the numbers, then the steps, then the railings, then the meshes. Each stage reads what
// the one before it left in the members or in the result, so the order is fixed.
void StairsBuild::Run(Model& model) {
  auto* root = new Part(QString(), &model);
  auto* treadPart = new Part(QStringLiteral("Tread"), &model);
  root->AddChild(treadPart);
  frame_ = new Part(QStringLiteral("Frame"), &model);
  frame_->SetFlag(Part::kUnpickableInPlan, true);
  treadPart->AddChild(frame_);
  model.SetRootPart(root);

  decking_ = TextureMaterial(in_.deckingTexture, DeckStairs::kPartDecking, &in_.deck);
  treadMaterial_ = TextureMaterial(in_.treadTexture, DeckStairs::kPartTread, &in_.stairs);
  riserMaterial_ = TextureMaterial(in_.riserTexture, DeckStairs::kPartRiser, &in_.stairs);
  stringerMaterial_ = TextureMaterial(in_.stringerTexture, DeckStairs::kPartStringer, &in_.stairs);
  railPost_ = TextureMaterial(in_.railPostTexture, Deck::kPartRailing, nullptr);
  topRail_ = TextureMaterial(in_.topRailTexture, Deck::kPartRailing, nullptr);
  bottomRail_ = TextureMaterial(in_.bottomRailTexture, Deck::kPartRailing, nullptr);
  skirtingMaterial_ = TextureMaterial(in_.skirtingTexture, Deck::kPartSkirting, &in_.deck);

  closed_ = in_.wholeOutline;
  // Damaged values never make a flight (and its railing, baluster by
  // baluster) longer or taller than the largest the panel allows.
  run_ = std::isfinite(in_.run) ? std::min(in_.run, DeckStairs::kMaxRun) : 0.0f;
  // NaN and infinity become 0 before the limit is applied, for the run as for the height. std::min
  // would return a NaN first argument unchanged, and it would then spread through the vertex
  // positions.
  const float height = std::isfinite(in_.height) ? std::min(in_.height, kMaxFlightHeight) : 0.0f;
  out_.height = height;
  StairsFlight flight = CountStairRisers(height, in_.rise, run_);
  // A closed outline skips the inside-corner limit. The flight's numbers are copied into the
  // result after this and the one-tread rule, because BuildSteps takes its tread count from there.
  if (!closed_) LimitRunAtInsideCorner(in_.coveredEdge, run_, flight);
  KeepOneTread(flight);
  out_.risers = flight.risers;
  out_.riserHeight = flight.riserHeight;
  out_.treadCount = flight.treads;
  out_.totalRun = flight.totalRun;
  t_ = flight.riserHeight;

  // An edge with fewer than two points has no direction to step away from. The parts are still
  // made then, with empty builders and no step lines.
  if (in_.coveredEdge.size() >= 2) BuildSteps();

  if (!closed_ && in_.coveredEdge.size() >= 2) {
    // Railings stand at the two ends of the flight, which a closed outline does not have. Their
    // lengths are added up, and a railing that is not built adds 0.
    float length = 0.0f;
    if (in_.leftRailing) length += BuildRailing(out_.bottomLeft, out_.topLeft, true);
    if (in_.rightRailing) length += BuildRailing(out_.bottomRight, out_.topRight, false);
    out_.railingLength = length;
  }

  // Treads go on their own part and the rest on the frame below it, so hiding the frame leaves the
  // treads visible.
  treadPart->AddBuiltMesh(tread_, treadMaterial_, true);
  frame_->AddBuiltMesh(riser_, riserMaterial_, true);
  frame_->AddBuiltMesh(stringer_, stringerMaterial_, true);
  frame_->AddBuiltMesh(skirting_, skirtingMaterial_, true);
}

// The second call swaps the two edges, which turns the winding round and gives the face that looks
// the other way.
void StairsBuild::AddRiserBand(const std::vector<Point3>& lower, const std::vector<Point3>& upper) {
  // Both faces.
  BuildBandBetweenPolylines(riser_, lower, upper, kTile, closed_, true, nullptr, false, 0.0f,
                            false);
  BuildBandBetweenPolylines(riser_, upper, lower, kTile, closed_, true, nullptr, false, 0.0f,
                            false);
}

// The nosing is the path the board is swept along, while the back line serves to find the corners
// that need a mitre. Both lines must have the same number of points, since the corner marks are
// used by index along the nosing.
void StairsBuild::AddTread(const std::vector<Point3>& back, const std::vector<Point3>& nosing) {
  std::vector<uint8_t> corners;
  MarkSharpCorners(back, corners, DeckStairsBuilder::kSharpCorner, closed_);
  ProfileSweepOptions options;
  options.width = run_;
  options.height = DeckStairsBuilder::kTreadThickness;
  options.depth = DeckStairsBuilder::kTreadThickness;
  options.closed = closed_;
  options.kind = in_.roundNosing ? 2 : 1;
  // The board lies behind its nosing, towards the deck.
  options.side = -1.0f;
  options.variant = true;
  // The board hangs below the sweep line by its thickness: lifted so that
  // its top is the step level, without the sweeper's allowance.
  options.heightOffset = DeckStairsBuilder::kTreadThickness;
  options.exactHeight = true;
  ProfileSweeper sweeper;
  // One mark for each nosing point, all set, so no part of the line is left out of the sweep.
  const std::vector<uint8_t> swept(nosing.size(), 1);
  sweeper.Sweep(nosing, swept, corners, options);
  // The sweeper lives for one tread. Its triangles are appended to the shared builder, so the
  // whole flight ends up in one tread mesh.
  AppendTurned(sweeper.MainBuilder(), tread_, DeckStairsBuilder::kTreadTextureShift);
}

// Both outlines arrive in the same order, from the top tread to the foot, and are reordered in
// place. Reversing the left one first gives the two plates opposite normals; without it both would
// face the same way.
void StairsBuild::AddStringers(std::vector<Point3>& left, std::vector<Point3>& right) {
  std::reverse(left.begin(), left.end());
  Point3 leftNormal;
  Point3 rightNormal;
  PolygonNormalOf(leftNormal, left);
  PolygonNormalOf(rightNormal, right);
  const Matrix4 leftTexture = SideTexture(left.front(), left.back(), leftNormal);
  Matrix4 rightTexture = SideTexture(right.front(), right.back(), rightNormal);
  // Negating both u and v amounts to a half turn, so the texture is not mirrored.
  rightTexture.Scale(-1.0f, -1.0f, 1.0f);
  stringer_.AddPolygon(&left, 1, leftNormal, leftTexture);
  stringer_.AddPolygon(&right, 1, rightNormal, rightTexture);
  // Two-sided plates.
  std::reverse(left.begin(), left.end());
  // The left outline is now back in its first order, top to foot, while the right one runs foot to
  // top. The skirting below relies on this: left.front() is the top of the flight but
  // right.front() is its foot.
  std::reverse(right.begin(), right.end());
  stringer_.AddPolygon(&left, 1, leftNormal * -1.0f, leftTexture);
  stringer_.AddPolygon(&right, 1, rightNormal * -1.0f, rightTexture);

  // The size tests cover the fixed indices used below, up to left[1] and right[2].
  if (!in_.skirting || left.size() < 2 || right.size() < 3) return;
  // Under each stringer: its top at the deck edge, the point straight
  // below it on the ground and the stringer's foot.
  const Point3 l0 = left.front();
  const Point3 l1(l0.x, left.back().y, l0.z);
  const Point3 l2 = left.back();
  const Matrix4 leftSkirt = SideTexture(left[0], left[1], leftNormal);
  AddTexturedTriangle(skirting_, l0, l1, l2, leftNormal, leftSkirt);
  // The same corners in reverse order with the opposite normal make the back face.
  AddTexturedTriangle(skirting_, l2, l1, l0, leftNormal * -1.0f, leftSkirt);
  const Point3 r0 = right.front();
  const Point3 r1(right.back().x, r0.y, right.back().z);
  const Point3 r2 = right.back();
  // Both points lie at the lowest nosing, one on the ground and one at the tread's underside, so
  // the texture direction is vertical.
  const Matrix4 rightSkirt = SideTexture(right[1], right[2], rightNormal);
  AddTexturedTriangle(skirting_, r0, r1, r2, rightNormal, rightSkirt);
  AddTexturedTriangle(skirting_, r2, r1, r0, rightNormal * -1.0f, rightSkirt);
  // Both sides, measured on the face itself: a flight facing any way
  // counts the same.
  out_.skirtingArea += 2.0f * TriangleArea(r0, r1, r2);
}

// Walks down the flight one tread at a time. Here e is the height of the current tread's top, f
// the line at its back and p the line at its front; at the end of a pass p becomes the next f and
// e drops by one riser.
void StairsBuild::BuildSteps() {
  const std::vector<Point3>& c = in_.coveredEdge;
  const size_t n = c.size();
  const float surface = in_.surfaceHeight;
  const float fascia = in_.fasciaHeight;
  // The first tread lies one riser below the deck. With a surface at 36, a riser of 6 and five
  // treads, the tops are at 30, 24, 18, 12 and 6, and the ground is at 0.
  float e = surface - t_;
  out_.topLeft = c.front();
  out_.topRight = c.back();

  // A fascia shallower than one riser leaves a gap under the deck edge.
  if (surface - fascia > e) {
    // With a surface at 36, a riser of 7 and a fascia of 4, the filler covers 29 to 32. A fascia
    // of 9.5 ends at 26.5, already below the first tread, and no filler is made.
    std::vector<Point3> k = c;
    if (in_.deckSkirting) {
      // The line is offset by a whole unit and a quarter of that movement is taken, so the filler
      // stands 0.25 off the edge. Points the offset did not return stay on the edge itself.
      const std::vector<Point3> off = Offset(c, 1.0f, closed_, 1.0f);
      for (size_t j = 0; j < n && j < off.size(); ++j)
        k[j] = c[j] + (off[j] - c[j]) * DeckStairsBuilder::kSkirtingStandOff;
    }
    AddRiserBand(AtHeight(k, e), AtHeight(k, surface - fascia));
  }

  std::vector<Point3> f = c;
  std::vector<Point3> left;
  std::vector<Point3> right;
  const int count = out_.treadCount;
  for (int i = 0; i < count; ++i) {
    const bool last = i == count - 1;
    f = AtHeight(std::move(f), e);
    // Each front line is offset from the deck edge and not from the line before, so errors do not
    // add up from tread to tread. With a run of 11 the third tread's front is 33 out.
    std::vector<Point3> p =
        AtHeight(Offset(c, static_cast<float>(i + 1) * run_, closed_, 0.0f), e);
    // The code below pairs p[j] with f[j] and c[j]. Once an offset changes the number of points
    // that pairing is lost, so the walk stops before this line is recorded.
    if (p.size() != n) break;
    // A copy is stored, because p itself is moved into f at the end of the pass.
    out_.stepLines.push_back(p);
    if (last) {
      // One riser below the lowest tread is the ground, where the railings take their start.
      out_.bottomLeft = WithY(p.front(), e - t_);
      out_.bottomRight = WithY(p.back(), e - t_);
    }
    std::vector<Point3> back(n);
    std::vector<Point3> nosing(n);
    for (size_t j = 0; j < n; ++j) {
      // u is the level unit vector from back to front at this point; at a corner it follows the
      // diagonal. Both edges move one inch towards the deck along it. With a run of 11 the first
      // tread spans -1 to 10 and the second 10 to 21, so a tread's back lies straight below the
      // nosing of the tread above.
      Point3 u = p[j] - f[j];
      u.y = 0.0f;
      u.Normalize();
      back[j] = WithY(f[j] - u, e);
      nosing[j] = WithY(p[j] - u, e - DeckStairsBuilder::kTreadThickness);
    }
    AddTread(back, nosing);

    if (!closed_) {
      // Starts the stringer outline one riser down at the back of the top tread, which gives the
      // plate its depth there. With a single tread the two closing points below already complete a
      // rectangle.
      if (i == 0 && count >= 2) {
        left.push_back(WithY(back.front(), e - t_));
        right.push_back(WithY(back.back(), e - t_));
      }
      // The outline follows the undersides of the treads, one inch below their tops. As the next
      // tread's back lies under this nosing, the next point drops straight down.
      left.push_back(WithY(back.front(), e - 1.0f));
      left.push_back(WithY(nosing.front(), e - 1.0f));
      right.push_back(WithY(back.back(), e - 1.0f));
      right.push_back(WithY(nosing.back(), e - 1.0f));
      if (last) {
        // The last two points run along the ground from the nosing to the back of the lowest
        // tread, and the outline is then complete.
        left.push_back(WithY(nosing.front(), e - t_));
        left.push_back(WithY(back.front(), e - t_));
        right.push_back(WithY(nosing.back(), e - t_));
        right.push_back(WithY(back.back(), e - t_));
        AddStringers(left, right);
      }
    }
    // The riser under the tread above, one unit behind its front.
    if (i >= 1) AddRiserBand(AtHeight(back, e - 1.0f), AtHeight(back, e + t_ - 1.0f));
    // The lowest tread also needs a riser under its own front. With a riser of 7 and its top at 7,
    // this band covers 0 to 6, from the ground to the tread's underside.
    if (last) AddRiserBand(AtHeight(nosing, e - t_), AtHeight(nosing, e - 1.0f));
    f = std::move(p);
    e -= t_;
  }
}

// Works from the bottom up and turns the result round at the end for the left side. The points are
// copies, so the corners in the result stay as BuildSteps set them.
float StairsBuild::BuildRailing(Point3 bottom, Point3 top, bool left) {
  const DeckStairsRailing& railing = in_.railing;
  Point3 s = bottom;
  // Raised to the top of the lowest tread, so that the line to the deck edge has the slope of the
  // steps. Five treads of 11 with a riser of 6 give 30 up over 55 along, the same as 6 over 11.
  s.y += t_;
  Point3 d = top - s;
  d.Normalize();
  const float elevation = ElevationAngle(d);
  const float c = std::max(std::cos(elevation), 0.00001f);
  // A flight without run (a damaged design) stands straight up: there is
  // no slope for a railing to follow.
  if (c < 0.001f) return 0.0f;
  const float post = railing.postSize;
  // The clearance is wanted on the level and the movement runs along the slope, hence the division
  // by the cosine. A 3.5 post needs 1.75 + 1.5 = 3.25; at a cosine of 0.8 that is about 4.06 along
  // the slope.
  const float pullBack = (post / 2.0f + DeckStairsBuilder::kRailingPostClearance) / c;
  if (railing.postsInside) {
    // The upper end moves on over the deck in plan only. Its height stays at the deck's level.
    top.x += d.x * pullBack;
    top.z += d.z * pullBack;
  }
  s = s + d * pullBack;

  const Profile* topProfile = GetTopProfileSet().Get(railing.topRailIndex);
  const Profile* bottomProfile = GetBottomProfileSet().Get(railing.bottomRailIndex);
  float k = 0.0f;
  if (topProfile && !topProfile->outline.empty()) {
    // k is the size of the smallest x in the top rail's outline, or 0 without an outline. The
    // search starts from the first point, which is why an empty outline is ruled out beforehand.
    float lowest = topProfile->outline.front().x;
    for (const Vertex& v : topProfile->outline) lowest = std::min(lowest, v.x);
    k = std::fabs(lowest);
  }
  const float wb = bottomProfile ? bottomProfile->width : 0.0f;
  // Half the wider of post and bottom rail: a 3.5 post with a 2.5 rail gives 1.75. Both ends are
  // then shifted in height by the same amount, so the slope stays as it was.
  const float h = std::max(wb, post) / 2.0f;
  const float slope = std::tan(-elevation);
  s.y += slope * h;
  top.y += slope * h;

  // The four end values are worked out for a run from bottom to top. With a 3.5 post and k at
  // 1.25, a flush railing gets 2.75 at the lower end and any other gets -1.75.
  const float topAtBottom = railing.flush ? std::max(post / 2.0f, k) + 1.0f : -post / 2.0f;
  const float topAtTop = -k;
  const float bottomAtBottom = -post / 2.0f;
  const float bottomAtTop = -h;

  Point3 plan(top.x - s.x, 0.0f, top.z - s.z);
  plan.Normalize();
  Point3 normal;
  plan.PerpendicularXZ(normal);

  DeckRailingSection section;
  section.mitres = {1.0f, 1.0f};
  section.postMaterial = &railPost_;
  section.topRailMaterial = &topRail_;
  section.bottomRailMaterial = &bottomRail_;
  section.balusterMaterial = &railPost_;
  section.balusterModel = railing.balusterModel;
  section.capModel = railing.capModel;
  section.trimModel = nullptr;
  section.topRailIndex = railing.topRailIndex;
  section.bottomRailIndex = railing.bottomRailIndex;
  // The points were already shifted by slope * h, and taking it off again keeps that shift out of
  // the top rail's height. The share for k remains.
  section.topRailHeight = railing.topRailHeight + slope * k - slope * h;
  section.postSize = post;
  section.balusterSpacing = railing.balusterSpacing;
  section.balusterWidth = railing.balusterWidth;
  section.balusterDepth = railing.balusterDepth;
  section.supportBlocks = false;
  // The ground level: with a surface at 36, five treads and a riser of 6 this is 36 - 6 * 6 = 0.
  section.postBottom = in_.surfaceHeight - static_cast<float>(out_.treadCount + 1) * t_;
  section.continuesAtStart = false;
  section.continuesAtEnd = false;
  section.flush = railing.flush;
  // The one post stands at the bottom; the top meets the deck's railing.
  // The right railing runs up from the bottom, the left one down to it.
  section.points = {s, top};
  section.startPost = true;
  section.endPost = false;
  section.topExtensionStart = topAtBottom;
  section.topExtensionEnd = topAtTop;
  section.bottomExtensionStart = bottomAtBottom;
  section.bottomExtensionEnd = bottomAtTop;
  if (left) {
    // Everything that depends on direction has to be swapped together. If one pair were left out,
    // the post or the rail ends would sit at the wrong end of the slope.
    normal = normal * -1.0f;
    std::swap(section.points[0], section.points[1]);
    std::swap(section.startPost, section.endPost);
    std::swap(section.topExtensionStart, section.topExtensionEnd);
    std::swap(section.bottomExtensionStart, section.bottomExtensionEnd);
  }
  section.normals = {normal, normal};
  RailingBuilder builder;
  return builder.BuildRun(section, *frame_);
}

// ---- The maker.

class RenderDeckStairsBody final : public DeckStairsBodyMaker {
 public:
  Model* TakeModel(const QString& name) override { return models_.Take(name); }
  void ReleaseModel(Model* model) override { models_.Release(model); }

  // Rebuilds the model from the current settings and stores the measurements in the stairs. The
  // step lines are moved out of the result, which is not used after this.
  void Build(DeckStairs& stairs, Deck& deck, Model& model) override {
    const DeckStairsBuildInput input = DeckStairsInputOf(stairs, deck);
    DeckStairsBuilder builder;
    DeckStairsBuildResult result = builder.Build(input, model);
    stairs.SetBuildResults(result.treadCount, result.height, std::move(result.stepLines),
                           result.railingLength, result.skirtingArea);
  }

  void SetRootMatrix(Model& model, const Matrix4& matrix) override { model.SetRootMatrix(matrix); }

  void SetFrameVisible(Model& model, bool visible) override {
    // A model without that part, such as one not built yet, is left alone.
    if (Part* frame = model.FindPart(QStringLiteral("Frame"))) frame->SetVisible(visible);
  }

  // Without meshes this returns false and leaves the caller's box untouched.
  bool GetModelBounds(Model& model, BoundingBox& out) override {
    std::vector<Mesh*> meshes;
    model.CollectMeshes(meshes);
    if (meshes.empty()) return false;
    out = model.GetBounds(false);
    return true;
  }

  bool GetScreenRect(Model& model, ScreenRect& out) override {
    return model.GetScreenRect(&out, nullptr);
  }

  void PickModel(Model& model, PickContext& context, Object& owner) override {
    model.Pick(context, nullptr, &owner);
  }

  void AddToLightmap(Model& model, LMapMgr& builder) override { model.AddToLightmap(builder); }
  void ClearLightmaps(Model& model) override { model.ClearLightmaps(); }

  void CollectResources(DeckStairs& stairs, Model& model, std::vector<Resource*>& list) override {
    std::vector<Model*> listed;
    for (Resource* resource : list)
      if (auto* known = dynamic_cast<Model*>(resource)) listed.push_back(known);
    // The models already in the list are passed on so that an existing copy can be found. Entries
    // added to the local list during the call lie past this count, and those alone are carried
    // over to the caller's list.
    const size_t before = listed.size();
    // The copies of one listing pass share their number: the frame's time.
    Model* copy = CollectModelCopy(listed, model, ResMgr::CurrentFrameTime());
    for (size_t i = before; i < listed.size(); ++i) list.push_back(listed[i]);
    if (!copy) return;
    // The stairs' own materials go into the copy where they are used.
    std::vector<Mesh*> meshes;
    copy->CollectMeshes(meshes);
    // The mapping is applied to the copy's meshes, so the model the stairs keep has its own
    // materials left as they were.
    for (Mesh* mesh : meshes) stairs.MapPartMaterial(mesh);
  }

  int PartIdOf(const RenderMaterial& material) const override { return material.RenderClass(); }
  int PartIdOfMesh(const Mesh& mesh) const override { return mesh.Material().RenderClass(); }

 private:
  NamedModels models_;
};

RenderDeckStairsBody& TheDeckStairsBodyMaker() {
  // Made on first use and then shared, so all stairs draw on one set of named models.
  static RenderDeckStairsBody maker;
  return maker;
}

}  // namespace

// The builder keeps nothing between calls. The result is filled through the reference given to the
// build object and is complete once Run returns.
DeckStairsBuildResult DeckStairsBuilder::Build(const DeckStairsBuildInput& input, Model& model) {
  DeckStairsBuildResult result;
  StairsBuild build(input, result);
  build.Run(model);
  return result;
}

// Copies the values out, so later changes to the stairs or the deck do not reach an input already
// taken. The baluster and cap models are the exception, being plain pointers that must stay valid
// during the build.
DeckStairsBuildInput DeckStairsInputOf(DeckStairs& stairs, Deck& deck) {
  DeckStairsBuildInput input;
  input.coveredEdge = stairs.GetCoveredEdge();
  input.wholeOutline = stairs.CoversWholeOutline();
  input.height = stairs.ComputeHeight();
  input.rise = stairs.GetRise();
  input.run = stairs.GetRun();
  input.roundNosing = stairs.GetRoundNosing();
  input.leftRailing = stairs.GetLeftRailing();
  input.rightRailing = stairs.GetRightRailing();
  // Skirting under the stringers needs both options. The deck's option alone still moves the
  // filler riser outwards.
  input.skirting = deck.GetAddSkirting() && stairs.GetAddSkirting();
  input.deckSkirting = deck.GetAddSkirting();
  input.surfaceHeight = deck.GetSurfaceHeight();
  input.fasciaHeight = deck.GetFasciaHeight();

  DeckStairsRailing& railing = input.railing;
  railing.postSize = deck.GetRailPostSize();
  railing.postsInside = deck.GetRailPostInside();
  railing.topRailIndex = deck.GetTopRailIndex();
  railing.bottomRailIndex = deck.GetBottomRailIndex();
  railing.topRailHeight = deck.GetTopRailHeight();
  railing.flush = deck.IsRailingFlush();
  railing.balusterSpacing = deck.GetBalusterSpacing();
  railing.balusterWidth = deck.GetBalusterWidth();
  railing.balusterDepth = deck.GetBalusterDepth();
  railing.balusterModel = deck.GetBalusterModel();
  railing.capModel = GetPostCapMgr().GetModel(deck.GetEffectiveCapIndex());

  input.deckingTexture = deck.GetDeckingTexture();
  input.treadTexture = stairs.GetTreadTexture();
  input.riserTexture = stairs.GetRiserTexture();
  input.stringerTexture = stairs.GetStringerTexture();
  input.railPostTexture = deck.GetRailPostTexture();
  input.topRailTexture = deck.GetTopRailTexture();
  input.bottomRailTexture = deck.GetBottomRailTexture();
  input.skirtingTexture = deck.GetSkirtingTexture();
  input.deck = ControlRef(&deck);
  input.stairs = ControlRef(&stairs);
  return input;
}

// Specialises the general lookup for the stairs' maker type, so callers reach the shared object
// without knowing its class.
template <>
DeckStairsBodyMaker& RenderBodyMaker<DeckStairsBodyMaker>() {
  return TheDeckStairsBodyMaker();
}
