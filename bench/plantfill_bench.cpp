// Placing a plant fill of 500 plants: a bed of about 121 x 83 feet (its
// grid holds 513 points, thinned at random to the 500 asked for) with three
// kinds of shrub, re-placed from its seed as after every edit (the old
// plants dropped, the grid laid out, every plant copied from its kind,
// mirrored, turned and put on the ground), with and without the plants
// announced to the plan symbols and legends. Also a 500-plant row of one
// kind, re-placed along its line in the scene. Both print the median of
// five runs.
//
// The plants' models come from a small stand-in maker (boxes of fixed
// size), so the figures are those of the placement itself, not of model
// loading. The mark to stay under is 50 ms a placement (a refill runs
// under the wait cursor).
//
// Counters: plants placed, grid spacing in inches.
//
// Drawing a plant fill of 500 library plants: the same bed on the default
// lot's ground, its kinds three plants of the generated library (a
// perennial, a shrub and the fill's own default shrub), drawn through the
// hardware device on a headless OpenGL context (Mesa llvmpipe where there
// is no graphics card) into a 1280 x 720 target as the view draws a frame:
// the scene renders, the deferred list is flushed and the frame ends with
// glFinish, so that the time includes the rasterisation. Once in the
// perspective view from the bed's corner, once in the plan from above (the
// plan symbols), and once from the same corner as the walkthrough draws it:
// the walkthrough running, its render batch built over the scene (the
// plants' meshes filed into groups and merged by material) and drawing the
// plants in their place. The mark is 30 frames per second through the
// render batch.
//
// The program folder is the build's own (HORTANE_PROGRAM_FOLDER names
// another), which the content generator fills with the plant library.
// Counters: frames per second, plants drawn, their triangles and vertices,
// the calling thread's share of a frame in milliseconds, and for the
// walkthrough the meshes the batch draws (its entries) and the vertices it
// merged.

#include <benchmark/benchmark.h>

#define GL_GLEXT_PROTOTYPES 1
#include <GL/glcorearb.h>

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QString>
#include <QTemporaryDir>
#include <ctime>
#include <map>
#include <memory>
#include <vector>

#include "programworld.h"
#include "core/classes.h"
#include "core/controltable.h"
#include "core/creator.h"
#include "core/objectiterator.h"
#include "core/renderbatch.h"
#include "core/scene.h"
#include "core/resource.h"
#include "core/resourceinfo.h"
#include "core/scenehooks.h"
#include "core/sceneobjectlist.h"
#include "geometry/drawsink.h"
#include "geometry/matrix4.h"
#include "objects/general/accessory.h"
#include "objects/plan/cadsymbol.h"
#include "objects/plants/plant.h"
#include "objects/plants/plantfill.h"
#include "objects/plants/plantdefaults.h"
#include "objects/plants/plantrow.h"
#include "objects/plants/renderplantsymbols.h"
#include "objects/terrain/terrain.h"
#include "platform/stringtable.h"
#include "render/gldevice.h"
#include "render/mesh.h"
#include "render/model.h"
#include "render/modelsource.h"
#include "render/planrenderer.h"
#include "render/rendercamera.h"
#include "render/rendercontext.h"
#include "render/batchgeometry.h"
#include "render/scenerenderers.h"
#include "util/appservices.h"

namespace {

using namespace benchworld;

constexpr double kTargetMs = 50.0;
constexpr int kPlants = 500;
constexpr float kBedWidth = 1450.0f;
constexpr float kBedDepth = 1000.0f;

class BenchServices : public AppServices {
 public:
  explicit BenchServices(const QString& root) : root_(root + u'/') {}
  QString ProgramFolder() const override { return root_ + QStringLiteral("program/"); }
  QString GetFolderPath(int kind) const override {
    return root_ + QStringLiteral("documents/%1/").arg(kind);
  }
  void Log(const QString&) override {}
  void FatalError(const QString&) override {}

 private:
  QString root_;
};

// Models as boxes: a shrub 24 wide and 36 high, whatever the file.
class BoxModels : public AccessoryModelMaker {
 public:
  struct Box {
    QString file;
    Matrix4 root;
  };
  static Box& Of(Model& model) { return *reinterpret_cast<Box*>(&model); }

  Model* TakeModel(const QString& path, bool) override {
    boxes_.push_back(std::make_unique<Box>(Box{path, Matrix4()}));
    return reinterpret_cast<Model*>(boxes_.back().get());
  }
  Model* TakeNamedModel(const QString& name) override { return TakeModel(name, false); }
  void ReleaseModel(Model*) override {}
  QString GetFileName(Model& model) override { return Of(model).file; }
  void PrepareModel(Model& model) override { Of(model).root = Matrix4(); }
  void PlaceModel(Model& model, const Matrix4& root, bool) override { Of(model).root = root; }
  Matrix4 GetRootMatrix(Model& model) override { return Of(model).root; }
  BoundingBox GetBounds(Model& model, bool) override {
    BoundingBox box(Point3(-12.0f, 0.0f, -12.0f), Point3(12.0f, 36.0f, 12.0f));
    box.Transform(Of(model).root);
    return box;
  }
  bool GetScreenRect(Model&, ScreenRect&) override { return false; }
  void Draw(Model&, RenderContext&) override {}
  void DrawScaledXZ(Model&, RenderContext&, float) override {}
  bool UsesDistanceDetail(RenderContext&) override { return false; }
  Point3 GetCameraPosition(RenderContext&) override { return Point3(); }
  void Pick(Model&, PickContext&, Object&, bool) override {}
  void AddToLightmap(Model&, LMapMgr&) override {}
  void ClearLightmaps(Model&) override {}
  void CollectResource(Model&, std::vector<Resource*>&) override {}
  bool IsSourceOf(Model&, Model&) override { return false; }
  std::unique_ptr<AccessoryMaterials> CreateMaterials() override { return nullptr; }

 private:
  std::vector<std::unique_ptr<Box>> boxes_;
};

struct World {
  World() : services(dir.path()) {
    previousServices = SetAppServices(&services);
    previousModels = SetMaker<AccessoryModelMaker>(&models);
    platform::AddStrings(QStringLiteral("7031\tUntitled\n"));
    std::vector<ControlCreator*> creators = SystemStandInCreators();
    creators.push_back(GetCreatorScene());
    creators.push_back(GetCreatorCadSymbol());
    creators.push_back(GetCreatorPlant());
    creators.push_back(GetCreatorPlantFill());
    creators.push_back(GetCreatorPlantRow());
    RegisterAllCreators(registry, creators);
    table = std::make_unique<ControlTable>(registry);
    previousTable = ControlTable::SetCurrent(table.get());
    scene = static_cast<Scene*>(table->CreateControl(kClassScene));
    scene->Document().NewDocument();
  }
  ~World() {
    table->DestroyAll();
    ControlTable::SetCurrent(previousTable);
    SetMaker<AccessoryModelMaker>(previousModels);
    SetAppServices(previousServices);
  }

  PlantFill* MakeFill() {
    auto* fill = static_cast<PlantFill*>(table->CreateControl(kClassPlantFill));
    fill->BeginUpdate(0);
    const std::vector<Point3> bed{Point3(0, 0, 0), Point3(kBedWidth, 0, 0),
                                  Point3(kBedWidth, 0, kBedDepth), Point3(0, 0, kBedDepth)};
    fill->InitFromPoints(bed, std::vector<int32_t>(bed.size(), 0));
    fill->SetProp(PlantFill::kPropMaxPlants, QString::number(kPlants));
    for (int kind : {1, 2}) {
      fill->SetProp(PlantFill::kPropCurrentPlant, QString::number(kind));
      fill->SetProp(PlantFill::kPropEnabled, QStringLiteral("1"));
    }
    fill->EndUpdate();
    return fill;
  }

  QTemporaryDir dir;
  BenchServices services;
  AppServices* previousServices = nullptr;
  BoxModels models;
  AccessoryModelMaker* previousModels = nullptr;
  CreatorRegistry registry;
  std::unique_ptr<ControlTable> table;
  ControlTable* previousTable = nullptr;
  Scene* scene = nullptr;
};

void BM_RefillFill(benchmark::State& state) {
  World world;
  PlantFill* fill = world.MakeFill();
  const bool inScene = state.range(0) != 0;
  if (inScene) world.scene->AddObject(*fill, true);
  for (auto _ : state) {
    fill->Refill();
    // The plants dropped by the refill go at the start of the next frame.
    state.PauseTiming();
    world.table->ProcessControlDeletions();
    state.ResumeTiming();
  }
  state.counters["plants"] = static_cast<double>(fill->GetPlants().size());
  state.counters["spacing_in"] = fill->GetSpacing();
  state.counters["target_ms"] = kTargetMs;
}
// The refill's figure is the median of five runs.
BENCHMARK(BM_RefillFill)
    ->Arg(0)
    ->Arg(1)
    ->ArgName("in_scene")
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

void BM_ReplantRow(benchmark::State& state) {
  World world;
  auto* row = static_cast<PlantRow*>(world.table->CreateControl(kClassPlantRow));
  const std::vector<Point3> line{Point3(0, 0, 0), Point3(kBedWidth, 0, 0),
                                 Point3(kBedWidth, 0, kBedDepth)};
  row->InitFromPoints(line, std::vector<int32_t>(line.size(), 0), false);
  row->SetProp(PlantRow::kPropNumPlants, QString::number(kPlants));
  world.scene->AddObject(*row, true);
  for (auto _ : state) {
    row->Replant();
    state.PauseTiming();
    world.table->ProcessControlDeletions();
    state.ResumeTiming();
  }
  state.counters["plants"] = static_cast<double>(row->GetPlants().size());
  state.counters["target_ms"] = kTargetMs;
}
// The row's figure is the median of five runs too.
BENCHMARK(BM_ReplantRow)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

// ---- Drawing.

constexpr int kTargetWidth = 1280;
constexpr int kTargetHeight = 720;
constexpr double kTargetFps = 30.0;
constexpr float kLot = 2688.0f;
// The bed's corner on the lot.
constexpr float kBedX = 600.0f;
constexpr float kBedZ = 800.0f;

// The kinds of the drawn fill: a perennial, a shrub and the fill's default.
const char* const kDrawnKinds[] = {"data\\plant2\\Leopards Bane.qvm",
                                   "data\\shrub2\\Common Boxwood.qvm",
                                   PlantFill::kTemplateModel};

// The CPU time the calling thread has used, in milliseconds.
double ThreadCpuMs() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) * 1e-6;
}

// The share of the last frame's pixels that are not the clear colour: a
// frame that draws nothing shows at once. HORTANE_BENCH_PICTURE names a
// file to keep the frame in.
double CoveredShare(const char* name) {
  std::vector<uint8_t> pixels(static_cast<size_t>(kTargetWidth) * kTargetHeight * 4);
  glReadPixels(0, 0, kTargetWidth, kTargetHeight, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
  size_t covered = 0;
  for (size_t i = 0; i < pixels.size(); i += 4) {
    if (pixels[i] != 0xDC || pixels[i + 1] != 0xDE || pixels[i + 2] != 0xE5) ++covered;
  }
  const QString folder = QString::fromLocal8Bit(qgetenv("HORTANE_BENCH_PICTURE"));
  if (!folder.isEmpty()) {
    QImage image(pixels.data(), kTargetWidth, kTargetHeight, QImage::Format_RGBA8888);
    image.save(folder + u'/' + QLatin1String(name) + QStringLiteral(".png"));
  }
  return static_cast<double>(covered) / static_cast<double>(kTargetWidth * kTargetHeight);
}

// A scene as the program has it, with the rendering layer's drawing, the
// library's plant information, the real ground and the plan symbols'
// renderer, on a headless device.
struct DrawWorld {
  DrawWorld() : services(ProgramFolderPath()) {
    previousServices = SetAppServices(&services);
    ResMgr::SetCurrentFrameTime(1000);
    deviceReady = device.Init(nullptr, nullptr);
    if (!deviceReady) return;
    device.SetBackBufferSize(kTargetWidth, kTargetHeight);
    RegisterSceneRenderers();
    InstallPlanRenderer();
    info.LoadAll();
    previousInfo = SetPlantResourceInfo(&info);
    TerrainSizing sizing;
    sizing.lotX = kLot;
    sizing.lotZ = kLot;
    Terrain::SetDefaultSizing(sizing);
    platform::AddStrings(QStringLiteral("7031\tUntitled\n"));
    // The real ground and plan-symbol renderer in place of the stand-ins.
    std::vector<ControlCreator*> creators;
    creators.push_back(GetCreatorScene());
    creators.push_back(GetCreatorCadSymbol());
    creators.push_back(GetCreatorPlant());
    creators.push_back(GetCreatorPlantFill());
    creators.push_back(GetCreatorSizedTerrain());
    creators.push_back(GetCreatorRenderPlantSymbols());
    creators.push_back(GetCreatorRenderBatch());
    RegisterAllCreators(registry, creators);
    table = std::make_unique<ControlTable>(registry);
    previousTable = ControlTable::SetCurrent(table.get());
    scene = static_cast<Scene*>(table->CreateControl(kClassScene));
    scene->Document().NewDocument();
  }
  ~DrawWorld() {
    if (!deviceReady) {
      SetAppServices(previousServices);
      return;
    }
    EndWalkthrough();
    table->DestroyAll();
    ControlTable::SetCurrent(previousTable);
    SetPlantResourceInfo(previousInfo);
    UninstallPlanRenderer();
    UnregisterSceneRenderers();
    SetAppServices(previousServices);
  }

  // The bed of 500 plants of the three kinds, in the scene.
  PlantFill* AddFill() {
    auto* fill = static_cast<PlantFill*>(table->CreateControl(kClassPlantFill));
    fill->BeginUpdate(0);
    const std::vector<Point3> bed{
        Point3(kBedX, 0, kBedZ), Point3(kBedX + kBedWidth, 0, kBedZ),
        Point3(kBedX + kBedWidth, 0, kBedZ + kBedDepth), Point3(kBedX, 0, kBedZ + kBedDepth)};
    fill->InitFromPoints(bed, std::vector<int32_t>(bed.size(), 0));
    fill->SetProp(PlantFill::kPropMaxPlants, QString::number(kPlants));
    int kind = 0;
    for (const char* model : kDrawnKinds) {
      fill->SetProp(PlantFill::kPropCurrentPlant, QString::number(kind++));
      fill->SetProp(PlantFill::kPropEnabled, QStringLiteral("1"));
      fill->SetProp(PlantFill::kPropModel, QString::fromLatin1(model));
    }
    fill->EndUpdate();
    scene->AddObject(*fill, true);
    return fill;
  }

  // The walkthrough's start as far as the drawing goes: the walkthrough
  // runs and every shown object hands its geometry to the render batch.
  RenderBatch* StartWalkthrough() {
    scene->Flags().SetWalkthroughRunning(true);
    scene->GetObjectList().LivewalkReadyAll();
    SceneObjectIterator objects;
    while (Object* object = objects.Next()) {
      if (object->IsKindOf(kClassRenderBatch)) return static_cast<RenderBatch*>(object);
    }
    return nullptr;
  }
  void EndWalkthrough() {
    if (!scene || !scene->IsWalkthroughRunning()) return;
    scene->GetObjectList().LivewalkEndAll();
    scene->Flags().SetWalkthroughRunning(false);
  }

  ProgramServices services;
  AppServices* previousServices = nullptr;
  HwDevice device;
  bool deviceReady = false;
  LibraryModels libraryModels;
  SymbolEnvironment environment;
  ResourceInfo info;
  ResourceInfo* previousInfo = nullptr;
  CreatorRegistry registry;
  std::unique_ptr<ControlTable> table;
  ControlTable* previousTable = nullptr;
  Scene* scene = nullptr;
};

// How a drawing benchmark looks at the fill.
enum DrawView { kPerspective = 0, kPlan = 1, kWalkthrough = 2 };

// Draws the fill in the perspective, the plan or the walkthrough.
void BM_DrawFill(benchmark::State& state) {
  const DrawView view = static_cast<DrawView>(state.range(0));
  const bool plan = view == kPlan;
  DrawWorld world;
  if (!world.deviceReady) {
    state.SkipWithError("no OpenGL device");
    return;
  }
  const QString perennial = QString::fromLatin1(kDrawnKinds[0]).replace(u'\\', u'/');
  if (!QFileInfo::exists(world.services.ProgramFolder() + perennial)) {
    state.SkipWithError("no plant library in the program folder (build hortane_generated_content)");
    return;
  }
  {
    PlantFill* fill = world.AddFill();
    HwDevice& device = world.device;
    const Point3 centre(kBedX + kBedWidth / 2, 0, kBedZ + kBedDepth / 2);
    const float aspect = static_cast<float>(kTargetWidth) / kTargetHeight;
    Camera camera;
    Matrix4 projection;
    if (plan) {
      // Low enough that the plan symbols of the small plants are not shrunk
      // away with the distance.
      camera.LookAt(Point3(centre.x, 900, centre.z), centre, Point3(0, 0, 1));
      // The bed and a margin fill the height of the view.
      MakeOrthoMatrix(projection, kBedDepth * 0.6f, aspect, 1, 10000);
    } else {
      camera.LookAt(Point3(kBedX - 240, 180, kBedZ - 240), centre, Point3(0, 1, 0));
      MakePerspectiveMatrix(projection, 0.8f, aspect, 6, 400000);
    }
    device.Settings().cameraMode = plan ? kViewModePlan : kViewModePerspective;
    world.scene->Flags().SetActiveViewKind(plan ? kObjectViewPlan : kObjectViewPerspective);
    RenderBatch* batch = view == kWalkthrough ? world.StartWalkthrough() : nullptr;
    if (view == kWalkthrough && (!batch || !batch->IsBuilt())) {
      state.SkipWithError("the render batch was not built");
      return;
    }
    const ScreenRect client(0, 0, kTargetWidth, kTargetHeight);
    auto frame = [&] {
      device.SetClearColourFlag(true);
      device.SetViewport(client);
      if (!device.BeginFrame(0xFFDCDEE5u)) return;
      {
        RenderContext context(camera, projection, client, aspect, RenderContext::kPassView,
                              nullptr);
        world.scene->Render(context);
        context.FlushDeferred();
        device.EndFrame(&context);
      }
      glFinish();
    };
    // The first frames load the models, pictures and symbols.
    for (int i = 0; i < 3; ++i) frame();
    const double threadStart = ThreadCpuMs();
    for (auto _ : state) frame();
    const double threadMs = ThreadCpuMs() - threadStart;
    state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()),
                                               benchmark::Counter::kIsRate);
    state.counters["draw_thread_ms"] =
        state.iterations() > 0 ? threadMs / static_cast<double>(state.iterations()) : 0.0;
    state.counters["plants"] = static_cast<double>(fill->GetPlants().size());
    double triangles = 0;
    double vertices = 0;
    for (Plant* plant : fill->GetPlants()) {
      if (Model* model = plant ? plant->GetModel() : nullptr) {
        triangles += model->TriangleCount();
        vertices += model->VertexCount();
      }
    }
    state.counters["triangles"] = triangles;
    state.counters["vertices"] = vertices;
    state.counters["target_fps"] = kTargetFps;
    if (const auto* groups = batch ? dynamic_cast<const BatchGroups*>(batch->Groups()) : nullptr) {
      double entries = 0;
      double deferred = 0;
      for (const auto& group : groups->Groups()) {
        entries += static_cast<double>(group->entries.size());
        for (const BatchEntry& entry : group->entries) deferred += entry.mesh->IsTransparent() ? 1 : 0;
      }
      state.counters["batch_entries"] = entries;
      state.counters["batch_deferred"] = deferred;
      state.counters["batch_merged_vertices"] = groups->MergedVertices();
      state.counters["batch_cells"] = static_cast<double>(groups->Cells().size());
    }
    const char* const pictures[] = {"plantfill_perspective", "plantfill_plan",
                                    "plantfill_walkthrough"};
    state.counters["covered"] = CoveredShare(pictures[view]);
  }
}
// The CPU column counts every thread of the process (llvmpipe rasterises on
// threads of its own).
BENCHMARK(BM_DrawFill)
    ->Arg(kPerspective)
    ->Arg(kPlan)
    ->Arg(kWalkthrough)
    ->ArgName("view")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MeasureProcessCPUTime()
    ->Iterations(300);

}  // namespace

BENCHMARK_MAIN();
