#include "referencegarden.h"

#include <QDir>
#include <QFileInfo>
#include <QStringList>
#include <QTemporaryDir>
#include <cmath>
#include <map>
#include <vector>

#include "core/classes.h"
#include "core/controltable.h"
#include "core/creator.h"
#include "core/objectiterator.h"
#include "core/renderbatch.h"
#include "core/resource.h"
#include "core/resourceinfo.h"
#include "core/scene.h"
#include "core/scenehooks.h"
#include "core/sceneobjectlist.h"
#include "geometry/curve.h"
#include "geometry/drawsink.h"
#include "geometry/matrix4.h"
#include "objects/buildings/building.h"
#include "objects/buildings/deck.h"
#include "objects/general/light.h"
#include "objects/plants/plant.h"
#include "objects/plants/plantdefaults.h"
#include "objects/plants/renderplantsymbols.h"
#include "objects/terrain/renderterrain2.h"
#include "objects/terrain/terrain.h"
#include "objects/water/fountain.h"
#include "objects/water/pond.h"
#include "objects/water/pool.h"
#include "platform/stringtable.h"
#include "render/environment/accessoryeffects.h"
#include "render/environment/effect.h"
#include "render/environment/lighteffect.h"
#include "render/environment/lightbake.h"
#include "render/gldevice.h"
#include "render/materialservices.h"
#include "render/model.h"
#include "render/modelsource.h"
#include "render/batchgeometry.h"
#include "render/rendercamera.h"
#include "render/rendercontext.h"
#include "render/scenerenderers.h"
#include "util/appservices.h"
#include "programworld.h"

namespace {

// The folders of the program, documents in a temporary directory, no log;
// whether the walkthrough runs is the scene's answer, as in the program (the
// pool and the pond build their walkthrough water, reflecting where asked,
// only while it runs).
class GardenServices : public AppServices {
 public:
  explicit GardenServices(const QString& program) : program_(program) {}
  void SetScene(const Scene* scene) { scene_ = scene; }
  bool IsWalkthroughRunning() const override { return scene_ && scene_->IsWalkthroughRunning(); }
  QString ProgramFolder() const override { return program_; }
  QString GetFolderPath(int kind) const override {
    return documents_.path() + QStringLiteral("/%1/").arg(kind);
  }
  void Log(const QString&) override {}
  void FatalError(const QString&) override {}

 private:
  QString program_;
  QTemporaryDir documents_;
  const Scene* scene_ = nullptr;
};

std::vector<Point3> Rectangle(float x, float z, float width, float depth) {
  return {Point3(x, 0, z), Point3(x + width, 0, z), Point3(x + width, 0, z + depth),
          Point3(x, 0, z + depth)};
}

std::vector<int32_t> Lines(size_t count) { return std::vector<int32_t>(count, kPointLine); }

// The stored paths of every model in a library folder of the program
// ("data\plant2\" ...), in name order.
QStringList LibraryModels(const QString& program, const char* folder) {
  QStringList paths;
  const QString stored = QString::fromLatin1(folder);
  QDir dir(program + QString(stored).replace(u'\\', u'/'));
  for (const QString& name : dir.entryList({QStringLiteral("*.qvm")}, QDir::Files, QDir::Name))
    paths.append(stored + name);
  return paths;
}

}  // namespace

struct ReferenceGarden::World {
  World() : services(ProgramFolderPath()) {
    // The scene's effect list is reached when the world ends its
    // walkthrough: made first, it is destroyed after a world kept until the
    // program exits.
    GetSceneEffectList();
    previousServices = SetAppServices(&services);
    ResMgr::SetCurrentFrameTime(1000);
  }
  ~World() {
    if (table) {
      if (scene) {
        scene->GetObjectList().LivewalkEndAll();
        scene->Flags().SetWalkthroughRunning(false);
      }
      GetSceneEffectList().Clear();
      services.SetScene(nullptr);
      table->DestroyAll();
      ControlTable::SetCurrent(previousTable);
    }
    if (infoInstalled) SetPlantResourceInfo(previousInfo);
    if (renderers) {
      UninstallMaterialServices();
      UnregisterWalkthroughLights();
      UnregisterAccessoryPartEffects();
      UnregisterSceneRenderers();
    }
    SetAppServices(previousServices);
  }

  template <typename T>
  T* Make(int classId) {
    return static_cast<T*>(table->CreateControl(classId));
  }

  GardenServices services;
  AppServices* previousServices = nullptr;
  std::unique_ptr<Device> device;
  HwDevice* hwDevice = nullptr;  // the default device, else null
  bool renderers = false;
  benchworld::LibraryModels models;
  benchworld::SymbolEnvironment environment;
  ResourceInfo info;
  ResourceInfo* previousInfo = nullptr;
  bool infoInstalled = false;
  CreatorRegistry registry;
  std::unique_ptr<ControlTable> table;
  ControlTable* previousTable = nullptr;
  Scene* scene = nullptr;
  QString problem;
  int plants = 0;
  int lights = 0;
};

ReferenceGarden::Lighting ReferenceGarden::Dusk() {
  // The sunset preset: the sun 155 degrees along its arc (light along -x
  // turned about z), a warm sun over a dim ambient light.
  Matrix4 rotation;
  rotation.SetIdentity();
  rotation.RotateZ(155.0f * 3.14159265f / 180.0f);
  Point3 direction = TransformNormal(Point3(-1.0f, 0.0f, 0.0f), rotation);
  direction.Normalize();
  return {direction, Point3(0.6f, 0.5f, 0.5f), Point3(0.17f, 0.15f, 0.15f)};
}

QString ReferenceGarden::ProgramFolderPath() { return benchworld::ProgramFolderPath(); }

ReferenceGarden::View ReferenceGarden::ReferenceView(Contents contents) {
  switch (contents) {
    case Contents::kHouseAndDeck:
      // From the back corner of the lot, above head height: the deck in
      // front of the house's back wall and roof.
      return {Point3(1900.0f, 260.0f, 1900.0f), Point3(1140.0f, 90.0f, 1050.0f), 1.0471976f};
    case Contents::kTerrainAndPlants:
    case Contents::kWhole:
      break;
  }
  // From high over the front corner, across the lot: the beds along the
  // edges and in front of the house, and the ground between them.
  return {Point3(-300.0f, 700.0f, -300.0f), Point3(1200.0f, 0.0f, 1200.0f), 1.0471976f};
}

ReferenceGarden::ReferenceGarden() : ReferenceGarden(Options{}) {}

ReferenceGarden::ReferenceGarden(const Options& options) : world_(std::make_unique<World>()) {
  World& w = *world_;
  const bool whole = options.contents == Contents::kWhole;
  const bool withHouse = whole || options.contents == Contents::kHouseAndDeck;
  const bool withPlants = whole || options.contents == Contents::kTerrainAndPlants;
  const QString program = w.services.ProgramFolder();
  const QStringList plantModels = LibraryModels(program, "data\\plant2\\") +
                                  LibraryModels(program, "data\\shrub2\\") +
                                  LibraryModels(program, "data\\tree2\\");
  if (plantModels.isEmpty() ||
      !QFileInfo::exists(program + QStringLiteral("data/light/Garden Light18.qvm"))) {
    w.problem = QStringLiteral("no generated content in %1 (build hortane_generated_content)")
                    .arg(program);
    return;
  }
  if (options.makeDevice) {
    w.device = options.makeDevice();
    if (!w.device) {
      w.problem = QStringLiteral("the drawing device could not be made");
      return;
    }
  } else {
    auto device = std::make_unique<HwDevice>();
    if (!device->Init(nullptr, nullptr)) {
      w.problem = QStringLiteral("no OpenGL device");
      return;
    }
    device->SetBackBufferSize(1280, 720);
    w.hwDevice = device.get();
    w.device = std::move(device);
  }
  RegisterSceneRenderers();
  RegisterAccessoryPartEffects();
  RegisterWalkthroughLights();
  RegisterLightmapData();
  // Materials with an owner (the pool's, the house's, the deck's and
  // fence's parts) bind their textures and effect through the render layer,
  // as in the program; without it they would draw with whatever effect and
  // textures the draw before them left.
  InstallMaterialServices();
  w.renderers = true;
  w.info.LoadAll();
  w.previousInfo = SetPlantResourceInfo(&w.info);
  w.infoInstalled = true;
  // The effect definitions of the program folder (the lamps of the lights).
  QStringList effects;
  const QDir effectDir(program + QStringLiteral("data/effect"));
  for (const QString& name : effectDir.entryList({QStringLiteral("*.txt")}, QDir::Files, QDir::Name))
    effects.append(effectDir.filePath(name));
  GetSceneEffectLibrary().LoadFiles(effects);

  TerrainSizing sizing;
  sizing.lotX = kLot;
  sizing.lotZ = kLot;
  Terrain::SetDefaultSizing(sizing);
  platform::AddStrings(QStringLiteral("7031\tUntitled\n"));
  std::vector<ControlCreator*> creators = {
      GetCreatorScene(),       GetCreatorSizedTerrain(), GetCreatorRenderTerrain2(),
      GetCreatorBuilding(),    GetCreatorDeck(),         GetCreatorPool(),
      GetCreatorPond(),        GetCreatorFountain(),     GetCreatorPlant(),
      GetCreatorLight(),       GetCreatorRenderPlantSymbols(),
      GetCreatorEffect(),      GetCreatorLightEffect(),  GetCreatorLMapMgr(),
      GetCreatorRenderBatch()};
  RegisterAllCreators(w.registry, creators);
  w.table = std::make_unique<ControlTable>(w.registry);
  w.previousTable = ControlTable::SetCurrent(w.table.get());
  w.scene = w.Make<Scene>(kClassScene);
  w.scene->Document().NewDocument();
  w.services.SetScene(w.scene);
  Scene& scene = *w.scene;

  // The house, 50 x 34 feet, and a deck of 20 x 16 feet along its back.
  if (withHouse) {
    auto* house = w.Make<Building>(kClassBuilding);
    house->InitFromPoints(Rectangle(900, 700, 600, 408), Building::ClassPropList());
    scene.AddObject(*house, true);
    auto* deck = w.Make<Deck>(kClassDeck);
    const std::vector<Point3> deckOutline = Rectangle(1000, 1108, 240, 192);
    deck->InitFromPoints(deckOutline, Lines(deckOutline.size()));
    scene.AddObject(*deck, true);
  }

  if (whole) {
    // The pool, 30 x 15 feet, beyond the deck.
    auto* pool = w.Make<Pool>(kClassPool);
    const std::vector<Point3> poolOutline = Rectangle(1020, 1440, 360, 180);
    pool->InitFromPoints(poolOutline, Lines(poolOutline.size()));
    scene.AddObject(*pool, true);

    // The pond, an octagon 20 feet across, with a fountain in the middle.
    const Point3 pondCentre(520, 0, 1500);
    std::vector<Point3> pondOutline;
    for (int k = 0; k < 8; ++k) {
      const float a = 6.2831853f * static_cast<float>(k) / 8.0f;
      pondOutline.emplace_back(pondCentre.x + 120.0f * std::cos(a), 0.0f,
                               pondCentre.z + 120.0f * std::sin(a));
    }
    auto* pond = w.Make<Pond>(kClassPond);
    pond->InitFromPoints(pondOutline, Lines(pondOutline.size()), Pond::ClassPropList());
    // Its water reflects in the walkthrough, as the pool's does by default.
    pond->SetProp(Pond::kPropImprovedWater, QStringLiteral("1"));
    scene.AddObject(*pond, true);
    auto* fountain = w.Make<Fountain>(kClassFountain);
    fountain->Setup(QStringLiteral("data\\fountain\\Tiered Fountain3.qvm"), pondCentre, Point3(),
                    Point3(), 0.0f, false, true);
    scene.AddObject(*fountain, true);
  }

  if (withPlants) {
    // 200 plants in beds along the lot's edges and the front of the house,
    // every library model in turn.
    for (int i = 0; i < kPlants; ++i) {
      Point3 at;
      const int bed = i % 5;
      const float t = static_cast<float>(i / 5) / static_cast<float>(kPlants / 5);
      switch (bed) {
        case 0: at = Point3(120 + t * 2160, 0, 120); break;
        case 1: at = Point3(120 + t * 2160, 0, 2280); break;
        case 2: at = Point3(120, 0, 240 + t * 1920); break;
        case 3: at = Point3(2280, 0, 240 + t * 1920); break;
        default: at = Point3(880 + t * 640, 0, 640); break;
      }
      auto* plant = w.Make<Plant>(kClassPlant);
      plant->Setup(plantModels[i % plantModels.size()], at, 0.0f);
      scene.AddObject(*plant, true);
      ++w.plants;
    }
  }

  if (whole) {
    // Six garden lights along the path from the street to the house.
    for (int i = 0; i < kLights; ++i) {
      auto* light = w.Make<Light>(kClassLight);
      const Point3 at(1160 + (i % 2 == 0 ? -60.0f : 60.0f), 0, 200 + 80.0f * static_cast<float>(i));
      light->Setup(QStringLiteral("data\\light\\Garden Light18.qvm"), at, Point3(), Point3(), 0.0f,
                   false, true);
      scene.AddObject(*light, true);
      ++w.lights;
    }
  }

  // The updates that follow an edit: the ground takes the pond's basin,
  // the objects their final shape.
  for (int round = 0; round < 4; ++round) {
    scene.GetObjectList().UpdateAll();
    scene.GetObjectList().ClearTransientFlags();
  }
  scene.FlushPendingObjects();
}

ReferenceGarden::~ReferenceGarden() = default;

const QString& ReferenceGarden::Problem() const { return world_->problem; }
Scene& ReferenceGarden::GetScene() { return *world_->scene; }
Device& ReferenceGarden::DrawingDevice() { return *world_->device; }
HwDevice& ReferenceGarden::GetDevice() { return *world_->hwDevice; }
int ReferenceGarden::PlantCount() const { return world_->plants; }
int ReferenceGarden::LightCount() const { return world_->lights; }

void ReferenceGarden::CreateEffects() {
  if (!world_->scene) return;
  // The effects are made while the walkthrough runs, and their list takes
  // them in at its next update.
  world_->scene->Flags().SetWalkthroughRunning(true);
  world_->scene->GetObjectList().CreateEffectsAll();
  world_->scene->GetObjectList().LivewalkStartAll();
  GetSceneEffectList().Update();
}

void ReferenceGarden::LivewalkReady() {
  if (world_->scene) world_->scene->GetObjectList().LivewalkReadyAll();
}

void ReferenceGarden::DropRenderBatch() {
  SceneObjectIterator objects;
  while (Object* object = objects.Next()) {
    if (object->IsKindOf(kClassRenderBatch)) object->OnLivewalkEnd();
  }
}

int ReferenceGarden::BatchEntries() const {
  SceneObjectIterator objects;
  while (Object* object = objects.Next()) {
    if (!object->IsKindOf(kClassRenderBatch)) continue;
    const auto* groups =
        dynamic_cast<const BatchGroups*>(static_cast<RenderBatch*>(object)->Groups());
    if (!groups) return 0;
    int entries = 0;
    for (const auto& group : groups->Groups()) entries += static_cast<int>(group->entries.size());
    return entries;
  }
  return 0;
}

int ReferenceGarden::BatchedObjects() const {
  int batched = 0;
  SceneObjectIterator objects;
  while (Object* object = objects.Next()) batched += object->HasFlags(kObjectNoWalkthroughDraw) ? 1 : 0;
  return batched;
}

int ReferenceGarden::EffectCount() const { return GetSceneEffectList().Count(); }

void ReferenceGarden::ClearLightmaps() {
  if (world_->scene) world_->scene->GetObjectList().ClearLightmapsAll();
}

bool ReferenceGarden::RenderView(const View& view, int width, int height, uint32_t clearColour) {
  World& w = *world_;
  if (!w.scene || !w.device) return false;
  Device& device = *w.device;
  const ScreenRect client(0, 0, width, height);
  device.Settings().cameraMode = kViewModePerspective;
  w.scene->Flags().SetActiveViewKind(kObjectViewPerspective);
  device.SetClearColourFlag(true);
  device.SetViewport(client);
  if (!device.BeginFrame(clearColour)) return false;
  const float aspect = static_cast<float>(width) / static_cast<float>(height);
  // The 3-D view's near and far planes.
  Matrix4 projection;
  MakePerspectiveMatrix(projection, view.fovY, aspect, 6.0f, 48000.0f);
  Camera camera;
  camera.LookAt(view.eye, view.target, Point3(0.0f, 1.0f, 0.0f));
  RenderContext context(camera, projection, client, aspect, RenderContext::kPassView, nullptr);
  w.scene->Render(context);
  context.FlushDeferred();
  device.EndFrame(&context);
  return true;
}
