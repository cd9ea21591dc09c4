#pragma once
// The railing of decks and deck stairs: one post-to-post section at a time
// (DeckRailingBuilder), and the program-wide lists the railing options
// choose from (post caps, post base trims, the top and bottom rail
// profiles).
//
// A section is a run of points along the edge at the height the railing
// stands on (the decking surface, or a stair's nosing line). The builder
// puts into the target part:
// - a square post at the start and/or end, from the post bottom up to the
//   top rail (or past it, with a cap, when the rail is narrower than the
//   post), with its cap and its base trim;
// - the top rail swept with the top profile so that its top lies at the
//   top-rail height, and the bottom rail swept with the bottom profile
//   3.5 above the surface;
// - balusters between the rails, evenly spread with at most the spacing
//   between them (the baluster model stretched to the rails, or plain bars
//   of the baluster width and depth);
// - with support blocks, a block under the bottom rail at the middle of
//   every piece longer than 48.
// Rails run to the post centre at an end that continues into the next
// section (mitred with the next one by the normals and mitre factors given)
// and by the end's extension past it at a free end (negative: stopping
// short of the centre), where they are capped.

#include <QString>
#include <QStringList>
#include <vector>

#include "core/resource.h"
#include "geometry/point.h"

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

  // Materials, not owned: posts, top rail, bottom rail, the decking (for
  // the support blocks) and the balusters.
  const RenderMaterial* postMaterial = nullptr;
  const RenderMaterial* topRailMaterial = nullptr;
  const RenderMaterial* bottomRailMaterial = nullptr;
  const RenderMaterial* deckingMaterial = nullptr;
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
  // The largest gap between balusters.
  float balusterSpacing = 4.0f;
  float balusterWidth = 1.5f;
  float balusterDepth = 1.5f;
  bool supportBlocks = false;

  bool startPost = true;
  bool endPost = false;
  // How far each rail runs past the post centre at a free end (negative:
  // it stops short of the centre). Not used at an end that continues.
  float topExtensionStart = 0.0f;
  float topExtensionEnd = 0.0f;
  float bottomExtensionStart = 0.0f;
  float bottomExtensionEnd = 0.0f;
  // The y the posts stand on.
  float postBottom = 0.0f;
  bool continuesAtStart = false;
  bool continuesAtEnd = false;
  // The cap style "Flush with railing": the top rail lies on the posts.
  bool flush = false;
};

class DeckRailingBuilder {
 public:
  // The heights of the pieces above the railing's line.
  static constexpr float kBottomRailGap = 3.5f;
  // Posts rise this far above a top rail that does not cover them.
  static constexpr float kPostAboveRail = 2.0f;
  // The size the cap and trim models are made for.
  static constexpr float kModelPostSize = 3.5f;
  // Pieces at least this long get a support block.
  static constexpr float kSupportBlockSpan = 48.0f;

  // The profile sets default to the program-wide ones.
  DeckRailingBuilder();
  DeckRailingBuilder(ProfileSet* top, ProfileSet* bottom);

  // Builds the section into the target part; returns its plan length (0,
  // and nothing built, for fewer than two points or lists out of step).
  float Build(const DeckRailingSection& section, Part& target);

  // The posts of the last build: each post's centre at its top and the
  // plan direction its faces are square to.
  struct PostInfo {
    Point3 top;
    Point3 along;
  };
  const std::vector<PostInfo>& Posts() const { return posts_; }
  // The baluster centres of the last build (at the bottom rail).
  const std::vector<Point3>& Balusters() const { return balusters_; }

 private:
  ProfileSet* top_;
  ProfileSet* bottom_;
  std::vector<PostInfo> posts_;
  std::vector<Point3> balusters_;
};

// ---- Program-wide lists.

// A list of models from one folder, the choices of a list box: entry 0 is a
// placeholder with the name "None" (the post-cap list puts "Flush with
// railing" before it), then the folder's models sorted by name, each moved
// so that its bounds are centred on the origin in x and z and stand on
// y = 0. Models are loaded when the list is first asked for.
class DeckModelList {
 public:
  // The folder (a data path ending in a backslash) and whether the
  // "Flush with railing" entry comes first.
  DeckModelList(const QString& folder, bool flushEntry);
  ~DeckModelList();
  DeckModelList(const DeckModelList&) = delete;
  DeckModelList& operator=(const DeckModelList&) = delete;

  // Reads the folder unless the list holds entries already.
  void Load();
  int Count();
  // The entry's name; empty past the end.
  QString GetName(int index);
  // The index of the name (without regard to case); 0 when absent.
  int FindByName(const QString& name);
  // The entry's model; null for the placeholders and past the end.
  Model* GetModel(int index);
  // The names, comma-separated, for a list box.
  QString GetNamesText();

 private:
  QString folder_;
  bool flushEntry_;
  bool loaded_ = false;
  QStringList names_;
  std::vector<ResRef<Model>> models_;
};

DeckModelList& GetPostCapMgr();
DeckModelList& GetPostTrimList();
ProfileSet& GetTopProfileSet();
ProfileSet& GetBottomProfileSet();
// Deletes the four lists (at application shut-down); the next request makes
// them again.
void ReleaseDeckLibraries();
