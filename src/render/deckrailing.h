#pragma once
// The railing of decks and deck stairs: one run at a time (RailingBuilder),
// and the program-wide lists the railing options choose from (post caps,
// post base trims, the top and bottom rail profiles).
//
// A run is a line of points at the height the railing stands on (the
// decking surface, or a stair's nosing line). The builder puts into the
// target part:
// - a square post at the start and/or end, from the post foot up 2 past the
//   top rail (with its cap), or to the top rail's underside when the rail
//   covers it; on a slope a post without cap has its top cut along the
//   slope, and the low post of a rising run stands higher so its cap
//   clears the rail;
// - the top rail swept with the top profile so that its top lies at the
//   top-rail height, and the bottom rail swept with the bottom profile,
//   its top 4 above the run;
// - balusters between the rails: as many as whole widths-plus-spacings fit
//   the run's length, centred at equal steps along it (the baluster model
//   stretched to the rails, or plain bars), or a baluster model wider than
//   tall stretched once between the posts as a panel;
// - with support blocks, 1 x 4 x 1 blocks under the bottom rail: none on a
//   run of 36 or less, one up to twice 97, else one per 97.
// The rails run on past the end points by the extensions (0 where the run
// continues into the next one).

#include <QString>
#include <QStringList>
#include <vector>

#include <functional>

#include "core/resource.h"
#include "geometry/box.h"
#include "geometry/matrix4.h"
#include "geometry/plane.h"
#include "geometry/meshstorage.h"
#include "geometry/point.h"
#include "render/modellistmgr.h"

class Mesh;
class Model;
class Part;
class ProfileSet;
class RenderMaterial;

// Everything one railing section is built from.
struct DeckRailingSection {
  // The section's points (at least two), their plan normals (pointing out
  // of the deck) and their mitre factors, one of each per point.
  std::vector<Point3> points;
  std::vector<Point3> normals;
  std::vector<float> mitres;

  // Materials, not owned: posts (with their caps and trims), top rail,
  // bottom rail (with the support blocks) and the box balusters.
  const RenderMaterial* postMaterial = nullptr;
  const RenderMaterial* topRailMaterial = nullptr;
  const RenderMaterial* bottomRailMaterial = nullptr;
  const RenderMaterial* balusterMaterial = nullptr;

  // Models, not owned; null for none (plain bars for balusters; no cap; no
  // base trim).
  Model* balusterModel = nullptr;
  Model* capModel = nullptr;
  Model* trimModel = nullptr;

  int topRailIndex = 0;
  int bottomRailIndex = 0;
  // Above the points: the top of the top rail.
  float topRailHeight = 36.0f;
  float postSize = 3.5f;
  // The gap between balusters.
  float balusterSpacing = 4.0f;
  float balusterWidth = 1.5f;
  float balusterDepth = 1.5f;
  bool supportBlocks = false;

  bool startPost = true;
  bool endPost = false;
  // How far (in plan) each rail runs past the end point (negative: it
  // stops short of it).
  float topExtensionStart = 0.0f;
  float topExtensionEnd = 0.0f;
  float bottomExtensionStart = 0.0f;
  float bottomExtensionEnd = 0.0f;
  // The y the posts stand on.
  float postBottom = 0.0f;
  bool continuesAtStart = false;
  bool continuesAtEnd = false;
  // The cap style "Flush with railing": the top rail lies on the posts,
  // which then take no cap (as with a top rail at least as wide as them).
  bool flush = false;
};

class RailingBuilder {
 public:
  // The bottom rail's top above the run, over the bottom profile's height.
  static constexpr float kBottomRailGap = 4.0f;
  // Posts with a cap rise this far above the top rail.
  static constexpr float kPostAboveRail = 2.0f;
  // The posts are built this much larger than their size.
  static constexpr float kPostClearance = 0.2f;
  // Support blocks: none on runs up to this long, else one per spacing.
  static constexpr float kNoSupportBlockLength = 36.0f;
  static constexpr float kSupportBlockSpacing = 97.0f;
  static constexpr float kSupportBlockHeight = 4.0f;

  // The profile sets default to the program-wide ones.
  RailingBuilder();
  RailingBuilder(ProfileSet* top, ProfileSet* bottom);
  ~RailingBuilder();
  RailingBuilder(const RailingBuilder&) = delete;
  RailingBuilder& operator=(const RailingBuilder&) = delete;

  // Builds the run into the target part; returns the length of its line
  // (along slopes). 0, and nothing built, for fewer than two points or
  // lists out of step.
  float BuildRun(const DeckRailingSection& section, Part& target);

  // The posts of the last build: each post's centre at its top and the
  // plan direction from it into the run.
  struct PostInfo {
    Point3 top;
    Point3 along;
  };
  const std::vector<PostInfo>& Posts() const { return posts_; }
  // The baluster centres of the last build (at the bottom rail's top).
  const std::vector<Point3>& Balusters() const { return balusters_; }

 private:
  // A post box from the foot up to the top point, `clearance` square,
  // turned by the heading; with a tilt (the run's slope) its top is cut
  // along the run, `inward` being the direction from the post into it.
  // With its cap on top and its trim at the foot.
  void AddPost(const RenderMaterial* material, const Point3& foot, const Point3& top,
               float clearance, float heading, float tilt, const Point3& inward);
  // The baluster model's bounds, its pivot and whether it is a panel.
  void AnalyseBalusterModel(Model* model);
  void AddBalusters(const std::vector<Point3>& path, float length, int count,
                    const Point3& size, float bottom, float top);
  void AddSupportBlocks(const std::vector<Point3>& path, float length, int count, float bottom,
                        float top);
  // `count` places at equal steps along the path, each with its placement
  // and the planes of the slope at `bottom` and `top` above it.
  void PlaceAlong(const std::vector<Point3>& path, float length, int count, float bottom,
                  float top,
                  const std::function<void(const Matrix4&, const Point3&, const Plane&,
                                           const Plane&)>& add);
  void AddBaluster(const BoundingBox& box, const Matrix4& place, const Point3& size,
                   const Plane& bottom, const Plane& top);
  void AddPanel(const Point3& start, const Point3& end, float bottom, float top);

  ProfileSet* top_;
  ProfileSet* bottom_;
  Part* target_ = nullptr;
  std::vector<Mesh*> capMeshes_;
  std::vector<Mesh*> postModelMeshes_;
  std::vector<Mesh*> balusterMeshes_;
  BoundingBox balusterBounds_;
  Point3 pivot_;
  bool panelMode_ = false;
  MeshBuilder postBuilder_;
  MeshBuilder balusterBuilder_;
  MeshBuilder blockBuilder_;
  std::vector<PostInfo> posts_;
  std::vector<Point3> balusters_;
};

// The box under the matrix with its bottom corners moved vertically onto
// the bottom plane and its top corners onto the top plane, into the builder.
void AddClippedBox(MeshBuilder& builder, const BoundingBox& box, const Matrix4& matrix,
                   const Plane& bottom, const Plane& top);

// ---- Program-wide lists.

// The post caps of decks and fences: the model list of
// "data\deck_fence\postcap\" with one more entry in front. Entry 0
// "Flush with railing" (the placeholder model, empty name), entry 1 "None"
// (the placeholder model, named "default"), then the cap models sorted by
// name.
class PostCapMgr final : public ModelListMgr {
 public:
  static constexpr const char* kFolder = "data\\deck_fence\\postcap\\";
  PostCapMgr();
  void Load() override;
};

PostCapMgr& GetPostCapMgr();
// The post base trims: a plain model list of "data\deck_fence\posttrim\",
// entry 0 "None".
ModelListMgr& GetPostTrimList();
ProfileSet& GetTopProfileSet();
ProfileSet& GetBottomProfileSet();
// Deletes the four lists (at application shut-down); the next request makes
// them again.
void ReleaseDeckLibraries();
