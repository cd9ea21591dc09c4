/*
 * Gathers what a deck build needs into a DeckBuildInput and runs DeckBuilder on it to fill the
 * deck's model. Build starts with FillDeckBuildInput, which copies the deck's values, turns its
 * outline and hole curves into railing lines, hooks in the attached stairs and picks the house
 * walls near enough for the ledger. The input's callbacks point back at the live deck and stairs,
 * so these must outlast the build. The remaining methods hand parts, materials, names and areas of
 * the render layer to the deck code, through one static maker.
 */
#include "render/bodies/deck_maker.h"

#include <algorithm>
#include <vector>

#include "core/renderbatch.h"
#include "core/resource.h"
#include "core/scene.h"
#include "core/sceneobjectlist.h"
#include "geometry/curve.h"
#include "geometry/shape.h"
#include "objects/buildings/building.h"
#include "objects/buildings/deck.h"
#include "objects/buildings/deckbody.h"
#include "objects/buildings/deckstairs.h"
#include "objects/general/accessory.h"
#include "render/bodies/bodymakers.h"
#include "render/deckmodel.h"
#include "render/deckrailing.h"
#include "render/fillmesh.h"
#include "render/meshpick.h"
#include "render/model.h"
#include "render/modelbody.h"
#include "render/modelsource.h"
#include "render/part.h"
#include "render/profileset.h"
#include "render/rendermaterial.h"

namespace {

constexpr float kFar = 9999999.0f;

// How far from the deck's outline a house wall can still take the ledger:
// the builder matches a wall edge to an outline edge only when the wall
// edge lies within 12 units of it, and the slack keeps rounding on the
// safe side.
constexpr float kLedgerWallReach = 24.0f;

// Bounds across the plan (x and z).
struct PlanBounds {
  float minX = 0.0f, maxX = 0.0f, minZ = 0.0f, maxZ = 0.0f;
  // False until the first point arrives; the four zeros above mean nothing while it is.
  bool any = false;
  void Extend(const Point3& p) {
    // The first point sets both sides, or the box would stretch to the origin: points at x 500 and
    // 620 give 500 to 620, not 0 to 620.
    if (!any) {
      minX = maxX = p.x;
      minZ = maxZ = p.z;
      any = true;
      return;
    }
    minX = std::min(minX, p.x);
    maxX = std::max(maxX, p.x);
    minZ = std::min(minZ, p.z);
    maxZ = std::max(maxZ, p.z);
  }
  bool Empty() const { return !any; }
  // Growing an empty box leaves it empty, since the flag stays unset.
  void Grow(float d) {
    minX -= d;
    maxX += d;
    minZ -= d;
    maxZ += d;
  }
  // Boxes that just touch count as meeting, and an empty box meets nothing. A deck from x 0 to 200
  // grown by 24 reaches 224, so a wall starting at 224 is kept and one starting at 225 is not.
  bool Meets(const PlanBounds& o) const {
    return any && o.any && minX <= o.maxX && o.minX <= maxX && minZ <= o.maxZ && o.minZ <= maxZ;
  }
};

// The railing flag of the edge starting at the outline point a sample
// derives from.
bool RailingFlagOf(const Shape& shape, int32_t tag) {
  // A tag of -1 names no source point, so it must be caught before it is split.
  if (tag == -1) return false;
  int32_t curve = 0;
  int32_t index = 0;
  // Both halves of the tag are checked against the shape as it is now, so a tag that no longer
  // fits it reads as no railing instead of indexing past the end.
  SplitSubObjectId(tag, curve, index);
  if (curve < 0 || static_cast<size_t>(curve) >= shape.curves.size()) return false;
  const Curve& source = *shape.curves[static_cast<size_t>(curve)];
  if (index < 0 || static_cast<size_t>(index) >= source.points.size()) return false;
  return source.points[static_cast<size_t>(index)].params[Deck::kParamRailing] > 0.0f;
}

// Builds three lists of equal length: entry i of railing speaks for the edge leaving point i,
// entry i of posts for the point itself.
DeckRailLine RailLineOf(const Shape& shape, const std::vector<Point3>& points,
                        const std::vector<CurveSampleInfo>& attributes) {
  DeckRailLine line;
  line.points = points;
  const size_t n = points.size();
  line.railing.assign(n, 0);
  line.posts.assign(n, 0);
  // Flags can be matched to points only one to one; when the counts differ, the line keeps its
  // points but gets no railing and no posts.
  if (attributes.size() != n) return line;
  for (size_t i = 0; i < n; ++i) {
    line.railing[i] = RailingFlagOf(shape, attributes[i].tag) ? 1 : 0;
    // Only a sample lying exactly on a source point is marked; samples with t at 0, 0.25 and 0.5
    // give 1, 0, 0, so a curved edge gets no marks along its bend.
    line.posts[i] = attributes[i].t == 0.0f ? 1 : 0;
  }
  return line;
}

// References that give null or an object of another kind drop out here, as the cast yields null
// for both.
std::vector<DeckStairs*> LiveStairsOf(const Deck& deck) {
  std::vector<DeckStairs*> out;
  for (const ControlRef& ref : deck.GetAttachedStairs())
    if (auto* stairs = dynamic_cast<DeckStairs*>(ref.Get())) out.push_back(stairs);
  return out;
}

// The deck's own materials go into the meshes that carry their part ids.
void MapDeckMaterials(Deck& deck, Model& model) {
  ObjectMaterial& boards = deck.GetBoardsMaterial();
  boards.ApplyToMesh(model, Deck::kPartDecking);
  boards.ApplyToMesh(model, Deck::kPartDeckingAlias);
  ObjectMaterial& main = deck.GetDeckingMaterial().GetMainMaterial();
  // With the default fascia the decking's main material covers the fascia too, and the deck's
  // separate fascia material is not used.
  ObjectMaterial& fascia = deck.GetDefaultFascia() ? main : deck.GetFasciaMaterial();
  fascia.ApplyToMesh(model, Deck::kPartFascia);
  deck.GetSkirtingMaterial().ApplyToMesh(model, Deck::kPartSkirting);
  for (int id : {Deck::kPartDeckingMaterial, Deck::kPartDeckingMaterialAlias1,
                 Deck::kPartDeckingMaterialAlias2})
    main.ApplyToMesh(model, id);
}

// The shared model, fill, bounds, picking and lightmap operations come
// from RenderModelBody; a baluster model is released to the model manager
// like the deck's own model.
class RenderDeckBody final : public RenderModelBody<DeckBodyMaker> {
 public:
  DeckBuildResult Build(Deck& deck, Model& model, bool full) override {
    DeckBuildInput input;
    FillDeckBuildInput(deck, input);
    DeckBuilder builder;
    DeckBuildResult result;
    // A surface-only build measures nothing new, so the result repeats the deck's present figures;
    // a caller storing it then loses none of them.
    if (!full) {
      builder.BuildSurfaceOnly(input, deck.GetSurfaceHeight(), model);
      result.surfaceAbove = deck.GetSurfaceHeightAbove();
      result.railingLength = deck.GetOwnRailingLength();
      result.skirtingArea = deck.GetOwnSkirtingArea();
      return result;
    }
    const DeckBuildReport report = builder.Build(input, model);
    // The outline's lines show at the decking's height.
    if (Shape* shape = deck.GetShape())
      shape->UpdateOutline(0, report.surfaceHeight, kFar, false, kFar);
    // The report gives the surface in scene height while the deck keeps it above its own
    // elevation: surface 130 at elevation 100 is stored as 30. The surfaceKnown callback does the
    // same subtraction.
    result.surfaceAbove = report.surfaceHeight - deck.GetElevation();
    result.railingLength = report.railingLength;
    result.skirtingArea = report.skirtingArea;
    return result;
  }

  DeckModelParts FindParts(Model& model) override {
    DeckModelParts parts;
    parts.top = model.FindPart(QStringLiteral("top"));
    parts.body = model.FindPart(QStringLiteral("body"));
    parts.frame = model.FindPart(QStringLiteral("Frame"));
    return parts;
  }
  // Parts travel as untyped pointers, so only pointers to a Part may come in; null is passed over.
  void SetPartVisible(void* part, bool visible) override {
    if (part) static_cast<Part*>(part)->SetVisible(visible);
  }
  void BuildFill(FillMesh& fill, const std::vector<Point3>& loop, bool closed) override {
    fill.BuildFromLoop(loop, closed, true, false);
  }

  void AddToRenderBatch(Model& model, RenderBatch& batch) override { batch.AddModel(model); }
  void CollectResources(Deck& deck, Model& model, std::vector<Resource*>& list) override {
    // The materials go onto the copy, not onto the model passed in; without a copy there is
    // nothing to map.
    if (Model* copy = CollectWalkthroughCopy(model, list)) MapDeckMaterials(deck, *copy);
  }

  // The added reference belongs to the caller, who has to release it. Unshare must come before
  // BakeTransforms, because baking rewrites vertices that other users of the same buffers would
  // see change. Null for an empty path, no model source or no model.
  Model* TakeBalusterModel(const QString& path) override {
    ModelSource* source = GetModelSource();
    if (!source || path.isEmpty()) return nullptr;
    Model* model = source->GetModel(path, QString(), false);
    if (!model) return nullptr;
    model->AddRef();
    model->Unshare();
    model->BakeTransforms(false);
    return model;
  }
  std::unique_ptr<AccessoryMaterials> CreateMaterials() override {
    if (AccessoryModelMaker* maker = GetMaker<AccessoryModelMaker>()) return maker->CreateMaterials();
    return nullptr;
  }

  QString CapName(int index) override { return GetPostCapMgr().GetName(index); }
  int FindCap(const QString& name) override { return GetPostCapMgr().FindByName(name); }
  QString CapNamesText() override { return GetPostCapMgr().GetNamesText(); }
  QString TrimName(int index) override { return GetPostTrimList().GetName(index); }
  int FindTrim(const QString& name) override { return GetPostTrimList().FindByName(name); }
  QString TrimNamesText() override { return GetPostTrimList().GetNamesText(); }
  QString TopRailNamesText() override { return GetTopProfileSet().GetChoiceText(); }
  QString BottomRailNamesText() override { return GetBottomProfileSet().GetChoiceText(); }

  // Each id gets one entry, which the model fills with its areas. These are flattened to one row
  // per area and appended to out, which is not cleared: two ids with 2 and 1 areas add three rows,
  // and an id without areas adds none.
  void CollectSurfaceAreas(Model& model, const std::vector<int>& ids,
                           std::vector<DeckSurfaceArea>& out) override {
    std::vector<MaterialsListEntry> entries;
    for (int id : ids) entries.push_back(MaterialsListEntry{id, 0, {}});
    model.AddToMaterialsList(entries);
    for (const MaterialsListEntry& entry : entries)
      for (const MaterialsListArea& area : entry.areas)
        out.push_back(DeckSurfaceArea{entry.materialId, area.area, area.owner, area.textureName});
  }
  bool GetRailProfileNames(int topIndex, int bottomIndex, QString& topName,
                           QString& bottomName) override {
    const Profile* top = GetTopProfileSet().Get(topIndex);
    const Profile* bottom = GetBottomProfileSet().Get(bottomIndex);
    // Both names or neither: on false the caller's strings are untouched.
    if (!top || !bottom) return false;
    topName = top->displayName;
    bottomName = bottom->displayName;
    return true;
  }

};

RenderDeckBody& TheDeckBodyMaker() {
  static RenderDeckBody maker;
  return maker;
}

}  // namespace

// Expects a fresh input, because curves, railing lines, openings and walls are appended to what is
// there. The walls come last, as that step may return early.
void FillDeckBuildInput(Deck& deck, DeckBuildInput& input) {
  DeckBuildSettings& s = input.settings;
  s.elevation = deck.GetElevation();
  s.boardDirection = deck.GetBoardDir();
  s.fasciaHeight = deck.GetFasciaHeight();
  s.autoSkirtingHeight = deck.GetAutoSkirtingHeight();
  s.skirtingHeight = deck.GetSkirtingHeight();
  s.addJoists = deck.GetAddJoists();
  s.addPostsBeams = deck.GetAddPostsBeams();
  s.addFootings = deck.GetAddFootings();
  s.hideDecking = deck.GetHideDecking();
  s.addSkirting = deck.GetAddSkirting();
  s.addSkirtingTrim = deck.GetAddSkirtingTrim();
  s.defaultFrame = deck.GetDefaultFrame();
  s.skirtingTrimColor = deck.GetSkirtingTrimColor();
  s.deckingTexture = deck.GetDeckingTexture();
  s.frameTexture = deck.GetFrameTexture();
  s.fasciaTexture = deck.GetFasciaTexture();
  s.skirtingTexture = deck.GetSkirtingTexture();
  s.railPostTexture = deck.GetRailPostTexture();
  s.topRailTexture = deck.GetTopRailTexture();
  s.bottomRailTexture = deck.GetBottomRailTexture();
  s.railPostSize = deck.GetRailPostSize();
  s.railPostSpacing = deck.GetRailPostSpacing();
  s.railPostInside = deck.GetRailPostInside();
  s.railingFlush = deck.IsRailingFlush();
  s.topRailHeight = deck.GetTopRailHeight();
  s.topRailIndex = deck.GetTopRailIndex();
  s.bottomRailIndex = deck.GetBottomRailIndex();
  s.supportBlocks = deck.GetSupportBlocks();
  s.balusterWidth = deck.GetBalusterWidth();
  s.balusterSpacing = deck.GetBalusterSpacing();
  s.balusterDepth = deck.GetBalusterDepth();
  s.balusterModel = deck.GetBalusterModel();
  const int cap = deck.GetEffectiveCapIndex();
  // Cap indices below 2 give no model, while trims have a model from index 1 on.
  s.capModel = cap >= 2 ? GetPostCapMgr().GetModel(cap) : nullptr;
  const int trim = deck.GetEffectiveTrimIndex();
  s.trimModel = trim > 0 ? GetPostTrimList().GetModel(trim) : nullptr;
  s.owner = ControlRef(&deck);

  const Shape* shape = deck.GetShape();
  if (shape) {
    input.outline = shape->outline.points;
    input.attributes = shape->outline.attributes;
    // Each curve in world space.
    if (shape->curves.size() > 1) {
      for (const auto& curve : shape->curves) {
        // Transform works in place, so a copy is moved and the shape's own curve stays in local
        // coordinates.
        Curve copy = *curve;
        copy.Transform(shape->xform);
        std::vector<Point3> points;
        copy.Flatten(points, false, nullptr);
        input.curves.push_back(std::move(points));
      }
    }
    // Railing lines: the surface outline, then the holes tessellated.
    const Polyline& surface = deck.GetSurfaceOutline();
    input.railLines.push_back(RailLineOf(*shape, surface.points, surface.attributes));
    // Starts at 1 because curve 0 is the outline, whose railing line was just added from the
    // draped surface.
    for (size_t k = 1; k < shape->curves.size(); ++k) {
      Curve copy = *shape->curves[k];
      copy.Transform(shape->xform);
      // The ids must carry the curve's number before tessellation, as the samples take their tags
      // from them. Point 2 of curve 1 then splits back into curve 1, index 2 in RailingFlagOf;
      // without this the flags could be read from another curve.
      shape->NumberPointIds(copy, static_cast<int>(k));
      Polyline line;
      line.TessellateCurve(copy, 0, true, kFar, 0, kFar, false);
      input.railLines.push_back(RailLineOf(*shape, line.points, line.attributes));
    }
  }

  // The stairs cut their openings and are rebuilt once the surface height
  // is known.
  for (DeckStairs* stairs : LiveStairsOf(deck)) {
    // Captures the plain stairs pointer, and the stairs edit the builder's lists in place through
    // the references.
    input.openings.push_back([stairs](std::vector<Point3>& points, std::vector<int32_t>& railing,
                                      std::vector<uint8_t>& posts, std::vector<int32_t>& starts,
                                      std::vector<int32_t>& ends) {
      return stairs->SplitOutlineAtOpening(points, railing, posts, starts, ends);
    });
  }
  Deck* target = &deck;
  input.surfaceKnown = [target](float surfaceHeight) {
    // The new height is stored before the stairs follow, so that they find the deck at its new
    // level. Railing length and skirting area are passed back unchanged, since only the height is
    // known at this point. The stairs are gathered afresh when the callback runs.
    target->SetBuildResults(surfaceHeight - target->GetElevation(), target->GetOwnRailingLength(),
                            target->GetOwnSkirtingArea());
    for (DeckStairs* stairs : LiveStairsOf(*target)) stairs->FollowDeck();
  };

  // The walls of the scene's houses, for the ledger: only a wall within the
  // ledger's reach of the outline can take the ledger, so the houses whose
  // walls lie clear of the outline's plan bounds are left out (the others
  // keep their order, which settles equal overlaps).
  if (Scene* scene = GetScene()) {
    PlanBounds deckBounds;
    for (const Point3& p : input.outline) deckBounds.Extend(p);
    // Without an outline no wall can be near, and nothing follows this step, so the function can
    // end here.
    if (deckBounds.Empty()) return;
    deckBounds.Grow(kLedgerWallReach);
    std::vector<Point3> points;
    for (Object* object : scene->GetObjectList().ObjectsOfKind(Building::kClassId)) {
      auto* building = dynamic_cast<Building*>(object);
      if (!building || !building->GetShape()) continue;
      building->GetShape()->GetFirstCurvePoints(points);
      PlanBounds wallBounds;
      for (const Point3& p : points) wallBounds.Extend(p);
      if (!deckBounds.Meets(wallBounds)) continue;
      DeckLedgerWall wall;
      // Copied rather than moved, because the point list is used again for the next house.
      wall.points = points;
      wall.bottom = building->GetWallFootHeight();
      wall.height = building->GetWallHeight();
      input.walls.push_back(std::move(wall));
    }
  }
}

template <>
DeckBodyMaker& RenderBodyMaker<DeckBodyMaker>() {
  return TheDeckBodyMaker();
}
