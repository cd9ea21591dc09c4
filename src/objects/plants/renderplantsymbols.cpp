/*
 * Keeps plants in a doubly linked list sorted by symbol elevation and draws their symbols from the
 * lowest up. The links live in the plants; runs_ divides the list into stretches and runOf_ maps a
 * plant to its stretch, so inserting can skip whole stretches of lower plants. Adding, moving and
 * removing all come down to InsertSorted and Unlink, which keep the links, head_, runs_ and runOf_
 * in step. Draw relies on the order to number its stencil levels in one walk. The free functions
 * at the end are the scene's way in.
 */
#include "objects/plants/renderplantsymbols.h"

#include <algorithm>
#include <cmath>

#include "core/scene.h"
#include "objects/plan/cadsymbol.h"
#include "objects/plants/plant.h"
#include "objects/plants/plantsymbolmaker.h"

namespace {

// The elevations of "no neighbour" at either end of the list.
constexpr float kNoLower = -9999999.0f;
constexpr float kNoHigher = 9999999.0f;

// The advanced flag the renderer clears (it takes part in no advanced
// option).
constexpr uint32_t kAdvNone = 0x20u;
// The object flags the renderer clears: shadows both ways, user object,
// materials list and the type capability.
constexpr uint32_t kClearedFlags = 0x60016u;

constexpr int kViewPlan = 0;
constexpr int kViewTop = 1;

// A run is cut in two when it grows past this many plants.
constexpr int kLongestRun = 128;

}  // namespace

RenderPlantSymbols::RenderPlantSymbols(int id, uint32_t serial) : Object(id, serial) {
  SetFlags(kClearedFlags, false);
  SetFlags(kObjectUnique, true);
  // Like the scene's other built-in objects it counts for no bounds, counts
  // or layers.
  SetFlags(kObjectSystem, true);
  SetAdvFlags(GetAdvFlags() & ~kAdvNone);
  // Without a scene or terrain the box stays a point at the origin. The lot is read once, here,
  // and clamping at 0 keeps max from falling below min.
  bounds_ = BoundingBox{Point3(0.0f, 0.0f, 0.0f), Point3(0.0f, 0.0f, 0.0f)};
  if (Scene* scene = GetScene()) {
    if (const Object* terrain = scene->GetTerrain()) {
      const BoundingBox lot = terrain->GetBounds();
      bounds_.max.x = std::max(lot.max.x, 0.0f);
      bounds_.max.z = std::max(lot.max.z, 0.0f);
    }
  }
}

RenderPlantSymbols::~RenderPlantSymbols() {
  // The plants outlive the list: leave none of them pointing into it.
  Plant* plant = head_;
  head_ = nullptr;
  while (plant) {
    Plant* next = plant->GetNextSymbol();
    plant->SetNextSymbol(nullptr);
    plant->SetPrevSymbol(nullptr);
    plant->SetSymbolList(nullptr);
    plant = next;
  }
}

// ---- The symbol list.

bool RenderPlantSymbols::Holds(const Plant& plant) const {
  // The head test is needed for a list of one plant, which has no links. Any link counts as
  // membership, so a plant may be in one list at a time.
  return head_ == &plant || plant.GetNextSymbol() || plant.GetPrevSymbol();
}

void RenderPlantSymbols::Enqueue(Plant& plant) {
  if (Holds(plant)) return;
  InsertSorted(plant);
}

void RenderPlantSymbols::Reposition(Plant& plant) {
  // The plant already has its new elevation here. Between neighbours at 10 and 30 it stays for
  // anything from 10 to 30, both ends included, and moves at 31.
  if (!Holds(plant)) return;
  const float elevation = plant.GetSymbolElevation();
  const Plant* prev = plant.GetPrevSymbol();
  const Plant* next = plant.GetNextSymbol();
  const float lower = prev ? prev->GetSymbolElevation() : kNoLower;
  const float higher = next ? next->GetSymbolElevation() : kNoHigher;
  if (lower <= elevation && elevation <= higher) return;
  // Unlinking comes first, or the search could find the plant itself as its own successor.
  Unlink(plant);
  InsertSorted(plant);
}

void RenderPlantSymbols::Remove(Plant& plant) {
  if (!Holds(plant)) return;
  Unlink(plant);
}

void RenderPlantSymbols::Unlink(Plant& plant) {
  // Must run before the links are cleared: LeaveRun reads the next link to give the run a new
  // first plant.
  LeaveRun(plant);
  Plant* prev = plant.GetPrevSymbol();
  Plant* next = plant.GetNextSymbol();
  if (prev) prev->SetNextSymbol(next);
  if (next) next->SetPrevSymbol(prev);
  if (head_ == &plant) head_ = next;
  plant.SetPrevSymbol(nullptr);
  plant.SetNextSymbol(nullptr);
}

// As top is an upper limit, a run below the elevation can be skipped unread. With tops 20, 50 and
// 90 and an elevation of 40, the first run is passed and the walk starts in the second.
Plant* RenderPlantSymbols::FirstNotBelow(float elevation) {
  for (Run& run : runs_) {
    if (run.top < elevation) continue;
    // The run may reach less high than it says: its highest plant may have
    // been lowered or taken out. The walk finds its true height.
    float top = kNoLower;
    Plant* at = run.first;
    for (int i = 0; i < run.count && at; ++i, at = at->GetNextSymbol()) {
      if (at->GetSymbolElevation() >= elevation) return at;
      top = std::max(top, at->GetSymbolElevation());
    }
    // A top that is too high only costs a walk, and lowering it spares the next search that walk.
    // A top that is too low would hide a plant from the search.
    run.top = top;
  }
  return nullptr;
}

// Expects a plant with both links null. Among equal elevations the new plant goes first: 20 put
// into 10, 20, 20 lands right after the 10. The links are set before JoinRun, which reads the next
// one.
void RenderPlantSymbols::InsertSorted(Plant& plant) {
  const float elevation = plant.GetSymbolElevation();
  if (!head_) {
    head_ = &plant;
    JoinRun(plant);
    return;
  }
  if (Plant* at = FirstNotBelow(elevation)) {
    Plant* prev = at->GetPrevSymbol();
    plant.SetPrevSymbol(prev);
    plant.SetNextSymbol(at);
    at->SetPrevSymbol(&plant);
    if (prev) {
      prev->SetNextSymbol(&plant);
    } else {
      head_ = &plant;
    }
    JoinRun(plant);
    return;
  }
  // Higher than every plant: the last run ends with the list's last plant.
  Plant* last = runs_.back().first;
  for (int i = 1; i < runs_.back().count; ++i) last = last->GetNextSymbol();
  last->SetNextSymbol(&plant);
  plant.SetPrevSymbol(last);
  JoinRun(plant);
}

void RenderPlantSymbols::JoinRun(Plant& plant) {
  plant.SetSymbolList(this);
  Plant* next = plant.GetNextSymbol();
  const auto found = next ? runOf_.find(next) : runOf_.end();
  Runs::iterator run;
  if (found != runOf_.end()) {
    run = found->second;
    if (run->first == next) run->first = &plant;
  } else {
    // Happens only for the first plant of an empty list. The count starts at 0 because the shared
    // increment below counts the plant.
    if (runs_.empty()) runs_.push_back(Run{&plant, 0, plant.GetSymbolElevation()});
    run = std::prev(runs_.end());
  }
  ++run->count;
  run->top = std::max(run->top, plant.GetSymbolElevation());
  runOf_[&plant] = run;
  if (run->count > kLongestRun) SplitRun(run);
}

void RenderPlantSymbols::LeaveRun(Plant& plant) {
  plant.SetSymbolList(nullptr);
  const auto found = runOf_.find(&plant);
  if (found == runOf_.end()) return;
  const Runs::iterator run = found->second;
  runOf_.erase(found);
  // Where plants remain in the run, the next plant in the list belongs to it and can become its
  // first. The top is left alone, as it still exceeds nothing wrongly low.
  if (--run->count <= 0) {
    runs_.erase(run);
  } else if (run->first == &plant) {
    run->first = plant.GetNextSymbol();
  }
}

// A run of 129 becomes 64 and 65. Only the second half needs new runOf_ entries: inserting into a
// std::list leaves existing iterators valid, so the first half's still point to the right run.
void RenderPlantSymbols::SplitRun(Runs::iterator run) {
  const int kept = run->count / 2;
  Plant* at = run->first;
  float keptTop = kNoLower;
  for (int i = 0; i < kept; ++i, at = at->GetNextSymbol())
    keptTop = std::max(keptTop, at->GetSymbolElevation());
  const Runs::iterator second = runs_.insert(std::next(run), Run{at, run->count - kept, kNoLower});
  for (int i = 0; i < second->count && at; ++i, at = at->GetNextSymbol()) {
    second->top = std::max(second->top, at->GetSymbolElevation());
    runOf_[at] = second;
  }
  run->count = kept;
  run->top = keptTop;
}

// Only raises the top; lowering is left to FirstNotBelow. If a plant rose from 40 to 60 in a run
// with top 40 and this were not called, a search for 50 would skip that run and miss the plant.
void RenderPlantSymbols::NoteElevation(const Plant& plant) {
  const auto found = runOf_.find(&plant);
  if (found != runOf_.end())
    found->second->top = std::max(found->second->top, plant.GetSymbolElevation());
}

// ---- Drawing.

int RenderPlantSymbols::NextLevel(float elevation, float& levelBase, int& level) {
  if (elevation - levelBase > kLevelStep) {
    levelBase = elevation;
    ++level;
  }
  return level;
}

float RenderPlantSymbols::DistanceScale(float height, float width) {
  const float far = kFarFactor * width;
  // Written as a negation so that a height that is not a number, like a width of 0, also gives 0.
  // For a width of 10, far is 500 and start 400, so a height of 450 gives 0.5.
  if (!(height < far)) return 0.0f;
  const float start = kShrinkStart * far;
  if (height < start) return 1.0f;
  return 1.0f - (height - start) / (far - start);
}

void RenderPlantSymbols::Draw(RenderContext* context) {
  PlantSymbolMaker* maker = GetMaker<PlantSymbolMaker>();
  if (!context || !maker || !head_) return;
  const int view = maker->GetViewKind(*context);
  if (view != kViewPlan && view != kViewTop) return;

  maker->BeginSymbols(*context);
  const bool fullDetail = maker->IsFullDetailOutput(*context);
  const bool marks = !maker->IsLowEnd();
  const float eyeHeight = maker->GetEyeHeight(*context);
  float levelBase = 0.0f;
  int level = 1;
  // The next link is read before a plant is drawn, so that the walk goes on
  // should drawing ever take a plant out of the list.
  Plant* next = nullptr;
  for (Plant* plant = head_; plant; plant = next) {
    next = plant->GetNextSymbol();
    if (plant->HasFlags(kObjectHidden)) continue;
    CadSymbol* symbol = plant->GetSymbol();
    if (!symbol) continue;

    const Point3& pos = plant->GetPos();
    Matrix4 world;
    if (!fullDetail) {
      const Point3& size = plant->GetSize();
      const float width = std::max(size.x, size.z);
      const float height = std::fabs(eyeHeight - (pos.y + plant->GetElevation()));
      const float t = DistanceScale(height, width);
      if (t <= 0.0f) continue;
      if (t < 1.0f) {
        // Moves the plant to the origin, shrinks x and z, and moves it back, so the symbol shrinks
        // about its own position.
        world = Matrix4::Translation(-pos.x, 0.0f, -pos.z) * Matrix4::Scaling(t, 1.0f, t) *
                Matrix4::Translation(pos.x, 0.0f, pos.z);
      }
    }
    // Hidden and fully shrunk plants have been skipped and start no level. Plants off the screen
    // still count, so panning does not change the levels of the others.
    const int b = NextLevel(plant->GetSymbolElevation(), levelBase, level);

    maker->SetWorldMatrix(*context, world);
    if (symbol->HasPicture()) {
      const PlantBlendPicture* blend = plant->GetBlendPicture();
      if (!blend || blend->SourceSerial() != maker->GetPictureSerial(*symbol)) {
        plant->UpdateBlendPicture(true);
      }
    }
    if (!maker->IsOnScreen(*context, plant->GetBounds())) continue;
    if (!symbol->HasPicture()) continue;

    const float alpha = (100.0f - symbol->GetTransparency()) / 100.0f;
    if (plant->IsOnDisabledLayer()) {
      // A plant of a disabled layer draws dimmed where no higher level has
      // marked, and marks nothing itself.
      maker->SetInactiveLayer(true);
      maker->DrawSymbolQuad(*context, *symbol, nullptr, kPlantSymbolInactiveKind,
                            kPlantStencilKeep, b, alpha);
      continue;
    }
    maker->SetInactiveLayer(false);
    if (PlantBlendPicture* blend = plant->GetBlendPicture()) {
      maker->DrawSymbolQuad(*context, *symbol, blend, kPlantSymbolBlendKind, kPlantStencilKeep,
                            b, alpha);
    }
    // The picture gets b - 1 and the marks b, so once a symbol of level 2 has marked its area, the
    // next picture of that level is held off there while its blend picture still draws. The marks
    // come last, or they would hold off the symbol's own picture.
    maker->DrawSymbolQuad(*context, *symbol, nullptr, kPlantSymbolPictureKind,
                          kPlantStencilKeep, b - 1, alpha);
    if (marks) {
      maker->DrawSymbolQuad(*context, *symbol, nullptr, kPlantSymbolMarkKind,
                            kPlantStencilReplace, b, alpha);
    }
  }
  maker->EndSymbols(*context);
}

ControlCreator* GetCreatorRenderPlantSymbols() {
  static CreatorRenderPlantSymbols creator;
  return &creator;
}

// ---- The scene environment's calls.

namespace {

// The casts go through pointers, so an object of another class gives null and skips the step,
// where a reference cast would throw.
template <typename Step>
void WithRendererAndPlant(Object& renderer, Object& plant, Step step) {
  auto* symbols = dynamic_cast<RenderPlantSymbols*>(&renderer);
  auto* own = dynamic_cast<Plant*>(&plant);
  if (symbols && own) step(*symbols, *own);
}

}  // namespace

void EnqueuePlantSymbol(Object& renderer, Object& plant) {
  WithRendererAndPlant(renderer, plant,
                       [](RenderPlantSymbols& symbols, Plant& own) { symbols.Enqueue(own); });
}

void DequeuePlantSymbol(Object& renderer, Object& plant) {
  WithRendererAndPlant(renderer, plant,
                       [](RenderPlantSymbols& symbols, Plant& own) { symbols.Remove(own); });
}

// Compares the elevation the plant has at this moment, so the change has to be made before the
// call.
void RepositionPlantSymbol(Object& renderer, Object& plant) {
  WithRendererAndPlant(renderer, plant,
                       [](RenderPlantSymbols& symbols, Plant& own) { symbols.Reposition(own); });
}
