/*
 * Lets a pool run with no rendering layer or application settings behind it. The maker's
 * operations here do nothing and answer null, false or zero, while the environment answers with
 * fixed defaults or the caller's own. Pool code reads its settings through one process-wide
 * environment pointer, looked up on each request, so a registration takes effect from the next
 * lookup.
 */
#include "objects/water/poolbody.h"

namespace {
PoolEnvironment* gEnvironment = nullptr;
}  // namespace

PoolBodyMaker::~PoolBodyMaker() = default;

// Null is a normal answer here and from CreateBody, so callers need a path without a model or
// body. An override that allocates must also override the matching release, since the defaults
// free nothing.
Model* PoolBodyMaker::TakeModel(const QString&) { return nullptr; }
void PoolBodyMaker::ReleaseModel(Model*) {}
PoolBody* PoolBodyMaker::CreateBody() { return nullptr; }
void PoolBodyMaker::DeleteBody(PoolBody*) {}
FillMesh* PoolBodyMaker::CreateFill() { return nullptr; }
void PoolBodyMaker::DeleteFill(FillMesh*) {}
// The result is left as the caller passed it: a fresh PoolShellResult keeps its empty outlines and
// zero measures.
void PoolBodyMaker::BuildShell(Pool&, PoolBody&, Model&, const PoolShellRequest&,
                               PoolShellResult&) {}
void PoolBodyMaker::ClearShell(PoolBody&) {}
void PoolBodyMaker::ClearWaterAreaMeshes(PoolBody&) {}
void PoolBodyMaker::MoveWaterAreaMeshes(PoolBody&, PoolBody&) {}
bool PoolBodyMaker::HasFloorPart(Model&) { return false; }
void PoolBodyMaker::ResetFloorPart(PoolBody&, Model&) {}
void PoolBodyMaker::GatherFloorAttachments(Pool&, PoolBody&, Model&,
                                           const std::vector<const PlanOutline*>&,
                                           std::vector<ControlRef>&) {}
void PoolBodyMaker::BuildWater(Pool&, PoolBody&, const PoolWaterSetup&) {}
void PoolBodyMaker::SetWaterLevel(PoolBody&, float) {}
void PoolBodyMaker::DeleteWater(PoolBody&) {}
// Agrees with the null from WaterEffect. A maker that overrides BuildWater has to override both
// queries as well, or its water goes unreported.
bool PoolBodyMaker::HasWater(const PoolBody&) const { return false; }
void PoolBodyMaker::UpdateWater(PoolBody&) {}
Effect* PoolBodyMaker::WaterEffect(const PoolBody&) const { return nullptr; }
void PoolBodyMaker::DisturbWater(PoolBody&, const BoundingBox&, const Point3&, float) {}
int PoolBodyMaker::BuildEdgeSheets(Pool&, PoolBody&, const PoolSheetRequest&) { return 0; }
void PoolBodyMaker::DeleteEdgeSheets(PoolBody&) {}
int PoolBodyMaker::EdgeSheetCount(const PoolBody&) const { return 0; }
void PoolBodyMaker::DrawEdgeSheets(PoolBody&, RenderContext&) {}
void PoolBodyMaker::DrawHoleMask(Pool&, PoolBody&, RenderContext&, bool) {}
void PoolBodyMaker::DrawWater(Pool&, PoolBody&, RenderContext&) {}
void PoolBodyMaker::DrawWaterArea(PoolBody&, RenderContext&) {}
void PoolBodyMaker::DrawHoleIds(PoolBody&, IdBuffer&) {}
void PoolBodyMaker::CollectAllResources(Pool&, PoolBody&, LWScene&) {}
// False leaves the box unwritten, so test the return value before reading it.
bool PoolBodyMaker::GetModelBounds(Model&, BoundingBox&) { return false; }
bool PoolBodyMaker::GetScreenRect(Model&, ScreenRect&) { return false; }
void PoolBodyMaker::PickModel(Model&, PickContext&, Object&) {}
int PoolBodyMaker::PartIdOf(const RenderMaterial&) const { return 0; }
void PoolBodyMaker::AddToLightmap(Model&, LMapMgr&) {}
void PoolBodyMaker::ClearLightmaps(Model&) {}
void PoolBodyMaker::CollectResources(Pool&, Model&, std::vector<Resource*>&) {}
void PoolBodyMaker::CollectSurfaceAreas(Model&, int, int, std::vector<PoolSurfaceArea>&) {}

PoolEnvironment::~PoolEnvironment() = default;
// Echoes the caller's default, so without a registration the value in force is the one written at
// the call site.
float PoolEnvironment::ReadOptionFloat(const QString&, float defaultValue) { return defaultValue; }
bool PoolEnvironment::UseImprovedWater() { return true; }
float PoolEnvironment::FlowRateScale() { return 1.0f; }
bool PoolEnvironment::IsLowEndDevice() { return false; }

PoolEnvironment& GetPoolEnvironment() {
  static PoolEnvironment fallback;
  return gEnvironment ? *gEnvironment : fallback;
}

// Only the pointer is stored and nothing is deleted, so the registrant must keep the object alive
// until it is replaced. Registering A returns null, then registering B returns A; passing A back
// restores it, and passing null brings back the fallback.
PoolEnvironment* SetPoolEnvironment(PoolEnvironment* environment) {
  PoolEnvironment* previous = gEnvironment;
  gEnvironment = environment;
  return previous;
}
