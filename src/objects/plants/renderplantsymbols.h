#pragma once
// RenderPlantSymbols: the scene's built-in object that draws the plan
// symbols of all plants in one pass.
//
// Every indexed plant, also the plants that plant rows and plant fills
// own, is kept in a list linked through the plants' own symbol links
// (Plant::GetNextSymbol / GetPrevSymbol), sorted by symbol elevation,
// lowest first. The scene's plant registry keeps the list up to date
// (ScenePlantLegends::AddPlantSymbol, RemovePlantSymbol and UpdatePlantSymbol reach
// Enqueue, Remove and Reposition through the program's scene environment).
// The list is kept sorted by insertion and local repositioning, so drawing
// needs no sort. A plant's place is the place in front of the first plant
// of the list whose elevation is not lower; the list is cut into runs of
// consecutive plants, each knowing a height that none of its plants
// exceeds (a plant tells its list when its height changes), so that the
// search passes whole runs of lower plants at once instead of walking
// every plant of a large design.
//
// Drawing happens only in the plan and top-down views, through the
// registered PlantSymbolMaker (plantsymbolmaker.h). Symbols are drawn in
// stencil levels: symbols whose heights lie within 48 inches of the level's
// lowest share a level. Within a level a later symbol's picture is not
// drawn over the area an earlier symbol of the level has marked, only its
// blend picture is, so that neighbouring plants of one height merge into
// one planting; a symbol more than 48 inches higher starts a new level and
// draws over the lower ones.
//
// The object is unique, on no layer, cannot be selected and is never
// written to a design.

#include <list>
#include <unordered_map>

#include "core/creator.h"
#include "core/object.h"
#include "geometry/box.h"

class Plant;
class RenderContext;

class RenderPlantSymbols : public Object {
 public:
  static constexpr int kClassId = kClassRenderPlantSymbols;

  static constexpr uint32_t kUpdatePriority = 0x19000000u;
  static constexpr uint32_t kRenderPriority = 0x12000000u;
  // A symbol more than this much higher than the lowest symbol of its
  // stencil level starts a new level.
  static constexpr float kLevelStep = 48.0f;
  // A symbol is drawn at full size while the camera is less than
  // kShrinkStart x kFarFactor x the plant's width above it; it shrinks to
  // nothing at kFarFactor x the width.
  static constexpr float kFarFactor = 50.0f;
  static constexpr float kShrinkStart = 0.8f;

  // The box of the terrain's lot (x and z from 0 to its size; y 0).
  RenderPlantSymbols(int id, uint32_t serial);
  // Unlinks the plants still in the list.
  ~RenderPlantSymbols() override;

  int GetClassId() const override { return kClassId; }

  void Draw(RenderContext* context) override;
  uint32_t GetUpdatePriority() const override { return kUpdatePriority; }
  uint32_t GetRenderPriority() const override { return kRenderPriority; }
  BoundingBox GetBounds() const override { return bounds_; }
  void Select(bool) override {}
  bool IsSelected() const override { return false; }
  Matrix4 GetMatrix() const override { return Matrix4(); }
  void SetMatrix(const Matrix4&) override {}

  // ---- The symbol list.

  // Puts a plant that is not in the list yet into it at its place.
  void Enqueue(Plant& plant);
  // Moves the plant to its place when its elevation no longer lies between
  // its neighbours'.
  void Reposition(Plant& plant);
  // Takes the plant out of the list and clears its links; nothing for a
  // plant that is not in it.
  void Remove(Plant& plant);
  // The lowest symbol, or null.
  Plant* GetHead() const { return head_; }
  // The plant is in the list.
  bool Holds(const Plant& plant) const;
  // The plant's symbol elevation changed: the run it is in may now reach
  // higher. Called by the plant itself.
  void NoteElevation(const Plant& plant);

  // The stencil levels: the level a symbol at the elevation joins, given
  // the current level's base and number (starting at base 0, level 1);
  // updates both. Exposed for the drawing's tests.
  static int NextLevel(float elevation, float& levelBase, int& level);
  // The factor (0 to 1) a symbol is drawn at for a camera `height` above
  // its base; 0 means it is not drawn.
  static float DistanceScale(float height, float width);

 private:
  void Unlink(Plant& plant);
  void InsertSorted(Plant& plant);
  // The first plant of the list whose elevation is not below the given
  // one, or null.
  Plant* FirstNotBelow(float elevation);

  // A run of consecutive plants of the list: its first, how many, and a
  // height that no elevation in it exceeds.
  struct Run {
    Plant* first = nullptr;
    int count = 0;
    float top = 0.0f;
  };
  using Runs = std::list<Run>;
  // The plant was linked into the list: it joins the run of the plant
  // after it (the last run at the end of the list).
  void JoinRun(Plant& plant);
  // The plant is about to be unlinked.
  void LeaveRun(Plant& plant);
  // Cuts a run that grew too long in two.
  void SplitRun(Runs::iterator run);

  Plant* head_ = nullptr;
  Runs runs_;
  std::unordered_map<const Plant*, Runs::iterator> runOf_;
  BoundingBox bounds_;
};

class CreatorRenderPlantSymbols final : public ClassCreator<RenderPlantSymbols> {};

ControlCreator* GetCreatorRenderPlantSymbols();

// The scene environment's plant registry calls: the renderer and the plant
// as the scene hands them over. Objects of other classes are ignored.
void EnqueuePlantSymbol(Object& renderer, Object& plant);
void DequeuePlantSymbol(Object& renderer, Object& plant);
void RepositionPlantSymbol(Object& renderer, Object& plant);
