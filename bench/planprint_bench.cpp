// Printing a D-size plan: a drawing of 36 x 24 inches at 1" = 10' (a lot
// of 360 x 240 feet on the real ground, with two beds of 400 library
// plants shown by their plan symbols) printed from the plan view to a PDF
// on one 36 x 24 inch sheet, as the plan print does it: the sheet cut into
// sections, each rendered off-screen at 512 x 512 by an orthographic camera
// looking straight down and stretched onto the sheet, through the hardware
// device on a headless OpenGL context (Mesa llvmpipe where there is no
// graphics card). Cases by printer resolution and print quality (2 high:
// sections of 512 printer pixels, 0 low: sections of 2048), and one of the
// top-down view. The mark is below 2 s a PDF job.
//
// Also the plan exported to a file as the export does it: one picture of
// 2048 or 4096 pixels on the long side filled from 512 x 512 renders and
// written as a PNG or PDF.
//
// Each job is run once before the timing, which loads the ground's and the
// symbols' pictures. The figure is the time of one whole job (Time, in
// seconds); CPU is the processor time of the whole process, the renderer's
// threads included, which other work on the machine changes less than the
// job's time; counters: sections rendered, the file's size in megabytes,
// the mark in seconds.
//
// The program folder is the build's own (HORTANE_PROGRAM_FOLDER names
// another), which the content generator fills with the plant library.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QMarginsF>
#include <QPageLayout>
#include <QPageSize>
#include <QPrinter>
#include <QString>
#include <QTemporaryDir>
#include <map>
#include <memory>
#include <vector>

#include "programworld.h"
#include "app/printplan.h"
#include "app/printtofile.h"
#include "app/settings.h"
#include "app/view.h"
#include "core/classes.h"
#include "core/controltable.h"
#include "core/creator.h"
#include "core/resource.h"
#include "core/resourceinfo.h"
#include "core/scene.h"
#include "core/scenehooks.h"
#include "objects/plan/cadsymbol.h"
#include "objects/plants/plant.h"
#include "objects/plants/plantdefaults.h"
#include "objects/plants/plantfill.h"
#include "objects/plants/renderplantsymbols.h"
#include "objects/terrain/terrain.h"
#include "platform/messagebox.h"
#include "platform/stringtable.h"
#include "render/gldevice.h"
#include "render/model.h"
#include "render/modelsource.h"
#include "render/planrenderer.h"
#include "render/scenerenderers.h"
#include "ui/testview.h"
#include "util/appservices.h"

namespace {

using namespace benchworld;

constexpr double kMarkSeconds = 2.0;
// The drawing: 36 x 24 inches at 120 design inches to the paper inch.
constexpr float kDrawingWidth = 36.0f;
constexpr float kDrawingHeight = 24.0f;
constexpr float kScaleWorld = 120.0f;
constexpr float kLotX = kDrawingWidth * kScaleWorld;
constexpr float kLotZ = kDrawingHeight * kScaleWorld;
constexpr int kPlantsPerBed = 400;

const char* const kBedKinds[] = {"data\\plant2\\Leopards Bane.qvm",
                                 "data\\shrub2\\Common Boxwood.qvm", PlantFill::kTemplateModel};

// The services installed before anything else of the world is made, and
// put back after everything is gone.
struct InstalledServices {
  InstalledServices() : services(ProgramFolderPath()), previous(SetAppServices(&services)) {}
  ~InstalledServices() { SetAppServices(previous); }
  ProgramServices services;
  AppServices* previous;
};

// The design, its settings, a hidden view on the plan and the headless
// device the sections are rendered on.
struct PlanWorld {
  PlanWorld() {
    ResMgr::SetCurrentFrameTime(1000);
    platform::AddStrings(QStringLiteral("7031\tUntitled\n"));
    previousBoxes = platform::SetMessageBoxHandler([this](const platform::MessageBoxRequest& r) {
      messages << r.text;
      return platform::kIdYes;
    });
    settings.drawingSize = Point2(kDrawingWidth, kDrawingHeight);
    settings.printScalePaper = 1.0f;
    settings.printScaleWorld = kScaleWorld;
    settings.printerOutput = 1;
    settings.printCropMarks = true;
    // The view draws on the headless device, as the program's view draws on
    // its own: the view's cameras set the device's camera mode (the plan
    // slot's, while the sections render), which decides how the ground and
    // the plant symbols draw.
    auto own = std::make_unique<HwDevice>();
    device = own.get();
    deviceReady = device->Init(nullptr, nullptr);
    view = MakeTestView(1024, 768, std::move(own));
    previousView = GetView();
    SetView(view.get());
    if (!deviceReady) return;
    SetDevice(device);
    device->SetBackBufferSize(1024, 768);
    RegisterSceneRenderers();
    InstallPlanRenderer();
    info.LoadAll();
    previousInfo = SetPlantResourceInfo(&info);
    TerrainSizing sizing;
    sizing.lotX = kLotX;
    sizing.lotZ = kLotZ;
    Terrain::SetDefaultSizing(sizing);
    std::vector<ControlCreator*> creators;
    creators.push_back(GetCreatorScene());
    creators.push_back(GetCreatorCadSymbol());
    creators.push_back(GetCreatorPlant());
    creators.push_back(GetCreatorPlantFill());
    creators.push_back(GetCreatorSizedTerrain());
    creators.push_back(GetCreatorRenderPlantSymbols());
    RegisterAllCreators(registry, creators);
    table = std::make_unique<ControlTable>(registry);
    previousTable = ControlTable::SetCurrent(table.get());
    scene = static_cast<Scene*>(table->CreateControl(kClassScene));
    scene->Document().NewDocument();
    AddBed(Point3(kLotX * 0.1f, 0.0f, kLotZ * 0.15f));
    AddBed(Point3(kLotX * 0.55f, 0.0f, kLotZ * 0.5f));
    scene->FlushPendingObjects();
    view->ResetCameras(Point3(kLotX, 0.0f, kLotZ), true);
    view->SetActiveSlot(View::kSlotPerspective, true);
  }
  ~PlanWorld() {
    if (deviceReady) {
      table->DestroyAll();
      ControlTable::SetCurrent(previousTable);
      SetPlantResourceInfo(previousInfo);
      UninstallPlanRenderer();
      UnregisterSceneRenderers();
    }
    SetView(previousView);
    view.reset();  // and the device with it
    platform::SetMessageBoxHandler(previousBoxes);
  }

  // A bed of about 120 x 80 feet planted with the three kinds.
  void AddBed(const Point3& corner) {
    auto* fill = static_cast<PlantFill*>(table->CreateControl(kClassPlantFill));
    fill->BeginUpdate(0);
    const std::vector<Point3> bed{corner, corner + Point3(1450.0f, 0.0f, 0.0f),
                                  corner + Point3(1450.0f, 0.0f, 1000.0f),
                                  corner + Point3(0.0f, 0.0f, 1000.0f)};
    fill->InitFromPoints(bed, std::vector<int32_t>(bed.size(), 0));
    fill->SetProp(PlantFill::kPropMaxPlants, QString::number(kPlantsPerBed));
    int kind = 0;
    for (const char* model : kBedKinds) {
      fill->SetProp(PlantFill::kPropCurrentPlant, QString::number(kind++));
      fill->SetProp(PlantFill::kPropEnabled, QStringLiteral("1"));
      fill->SetProp(PlantFill::kPropModel, QString::fromLatin1(model));
    }
    fill->EndUpdate();
    scene->AddObject(*fill, true);
    plants += static_cast<int>(fill->GetPlants().size());
  }

  // Why the world cannot be used, or empty.
  QString Problem() const {
    if (!deviceReady) return QStringLiteral("no OpenGL device");
    const QString perennial = QString::fromLatin1(kBedKinds[0]).replace(u'\\', u'/');
    if (!QFileInfo::exists(installed.services.ProgramFolder() + perennial)) {
      return QStringLiteral("no plant library in the program folder (build "
                            "hortane_generated_content)");
    }
    return QString();
  }

  InstalledServices installed;
  platform::MessageBoxHandler previousBoxes;
  QStringList messages;
  Settings settings;
  std::unique_ptr<View> view;
  View* previousView = nullptr;
  HwDevice* device = nullptr;  // the view's
  bool deviceReady = false;
  LibraryModels libraryModels;
  SymbolEnvironment environment;
  ResourceInfo info;
  ResourceInfo* previousInfo = nullptr;
  CreatorRegistry registry;
  std::unique_ptr<ControlTable> table;
  ControlTable* previousTable = nullptr;
  Scene* scene = nullptr;
  int plants = 0;
  QTemporaryDir output;
};

PlanWorld& TheWorld() {
  static PlanWorld* world = new PlanWorld;
  return *world;
}

// Where the jobs write: the folder HORTANE_BENCH_PICTURE names (to look at
// the files afterwards), or a temporary one.
QString OutputFolder(const PlanWorld& world) {
  const QString kept = QString::fromLocal8Bit(qgetenv("HORTANE_BENCH_PICTURE"));
  return kept.isEmpty() ? world.output.path() : kept;
}

double MegabytesOf(const QString& path) {
  return static_cast<double>(QFileInfo(path).size()) / (1024.0 * 1024.0);
}

// The plan on one 36 x 24 inch sheet at the printer resolution and quality.
void BM_PrintDSizePlanToPdf(benchmark::State& state) {
  PlanWorld& world = TheWorld();
  if (const QString problem = world.Problem(); !problem.isEmpty()) {
    state.SkipWithError(problem.toStdString().c_str());
    return;
  }
  const int dpi = static_cast<int>(state.range(0));
  world.settings.printQuality = static_cast<int>(state.range(1));
  const int slot = state.range(2) != 0 ? View::kSlotTopDown : View::kSlotPlan;
  const QString path = OutputFolder(world) + QStringLiteral("/print-%1-%2-%3.pdf")
                                                .arg(dpi)
                                                .arg(state.range(1))
                                                .arg(slot);
  int sections = 0;
  bool failed = false;
  auto job = [&] {
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setResolution(dpi);
    printer.setPageLayout(QPageLayout(QPageSize(QSizeF(24.0, 36.0), QPageSize::Inch),
                                      QPageLayout::Landscape, QMarginsF(), QPageLayout::Inch));
    printer.setOutputFileName(path);
    PrintPlan plan(&printer, nullptr, slot);
    plan.Print();
    sections = plan.SectionsRendered();
    failed = plan.WasAborted() || plan.SheetsPrinted() != 1;
  };
  job();
  if (failed) {
    state.SkipWithError("the print job failed");
    return;
  }
  for (auto _ : state) job();
  if (failed) state.SkipWithError("a print job failed");
  state.counters["sections"] = sections;
  state.counters["pdf_MB"] = MegabytesOf(path);
  state.counters["plants"] = world.plants;
  state.counters["mark_s"] = kMarkSeconds;
}
BENCHMARK(BM_PrintDSizePlanToPdf)
    ->ArgNames({"dpi", "quality", "topdown"})
    ->Args({150, 2, 0})
    ->Args({300, 2, 0})
    ->Args({300, 0, 0})
    ->Args({600, 0, 0})
    ->Args({150, 2, 1})
    ->Unit(benchmark::kSecond)
    ->MeasureProcessCPUTime()
    ->UseRealTime()
    ->Iterations(2);

// The plan exported to one picture at the quality's long side, written as
// a PNG (0) or a PDF (1).
void BM_ExportDSizePlanToFile(benchmark::State& state) {
  PlanWorld& world = TheWorld();
  if (const QString problem = world.Problem(); !problem.isEmpty()) {
    state.SkipWithError(problem.toStdString().c_str());
    return;
  }
  const int quality = static_cast<int>(state.range(0));
  const bool pdf = state.range(1) != 0;
  world.settings.renderToFileQuality = quality;
  const QSize size = ExportPictureSize(kDrawingWidth / kDrawingHeight, ExportLongSide(quality));
  world.settings.renderToFileRes = size;
  const QString path = OutputFolder(world) + QStringLiteral("/export-%1.%2").arg(quality).arg(
                                                 pdf ? QStringLiteral("pdf") : QStringLiteral("png"));
  const PrintPlanToFile what(nullptr, View::kSlotPlan);
  bool written = PrintToFile(what, path, nullptr, true);
  if (!written) {
    state.SkipWithError("the export failed");
    return;
  }
  for (auto _ : state) written = PrintToFile(what, path, nullptr, true) && written;
  if (!written) state.SkipWithError("an export failed");
  state.counters["width"] = size.width();
  state.counters["height"] = size.height();
  state.counters["file_MB"] = MegabytesOf(path);
}
BENCHMARK(BM_ExportDSizePlanToFile)
    ->ArgNames({"quality", "pdf"})
    ->Args({0, 0})
    ->Args({1, 0})
    ->Args({1, 1})
    ->Unit(benchmark::kSecond)
    ->MeasureProcessCPUTime()
    ->UseRealTime()
    ->Iterations(2);

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
