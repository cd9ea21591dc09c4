// A sprinkler layout rebuilt: 40 heads on a 5 x 8 grid 20 ft apart, each
// with the generated head model (its nozzle markers taken out, the bounds
// part added) and its coverage (full circles, half circles and quarter
// wedges of 10 ft), and one pipe line through all the heads, as the layout
// is rebuilt after a change to the heads' defaults. The target is 20 ms.
//
// BM_RebuildSprinklerLayout: one rebuild of every head's coverage and of
// the line. Counters: heads, coverage points, the line's length in feet.
#include <benchmark/benchmark.h>

#include <QFile>
#include <QTemporaryDir>
#include <memory>
#include <vector>

#include "benchfolder.h"
#include "content/contentgen.h"
#include "content/nameonlytextures.h"
#include "content/objectmodels_parts.h"
#include "core/datastream.h"
#include "objects/general/accessory.h"
#include "objects/water/sprinklerhead.h"
#include "objects/water/sprinklerline.h"
#include "render/bodies/bodymakers.h"
#include "render/bodies/sprinkler_maker.h"
#include "render/model.h"
#include "render/nulldevice.h"

namespace {

constexpr double kTargetMs = 20.0;
constexpr int kColumns = 8;
constexpr int kRows = 5;
constexpr float kSpacing = 240.0f;
constexpr const char* kHeadFile = "sprinkler/sprinkler head.qvm";

// Instances of the one generated head model, as the model cache hands them
// out: each a shared copy whose parts the head may change.
class InstanceModels final : public AccessoryModelMaker {
 public:
  explicit InstanceModels(Model& source) : source_(source) {
    previous_ = SetMaker<AccessoryModelMaker>(this);
  }
  ~InstanceModels() override { SetMaker<AccessoryModelMaker>(previous_); }

  Model* TakeModel(const QString&, bool) override {
    auto* model = new Model(QStringLiteral("sprinkler head|%1").arg(++count_));
    model->CloneFrom(source_);
    return model;
  }
  Model* TakeNamedModel(const QString&) override { return nullptr; }
  void ReleaseModel(Model* model) override { delete model; }
  QString GetFileName(Model&) override { return QString::fromLatin1(SprinklerHead::kModelPath); }
  void PrepareModel(Model& model) override { model.SetRootMatrix(Matrix4()); }
  void PlaceModel(Model& model, const Matrix4& root, bool) override { model.SetRootMatrix(root); }
  Matrix4 GetRootMatrix(Model& model) override {
    Part* root = model.RootPart();
    return root ? root->GetMatrix() : Matrix4();
  }
  BoundingBox GetBounds(Model& model, bool exact) override { return model.GetBounds(exact); }
  bool GetScreenRect(Model&, ScreenRect&) override { return false; }
  void Draw(Model&, RenderContext&) override {}
  void DrawScaledXZ(Model&, RenderContext&, float) override {}
  bool UsesDistanceDetail(RenderContext&) override { return false; }
  Point3 GetCameraPosition(RenderContext&) override { return Point3(); }
  void Pick(Model&, PickContext&, Object&, bool) override {}
  void AddToLightmap(Model&, LMapMgr&) override {}
  void ClearLightmaps(Model&) override {}
  void CollectResource(Model&, std::vector<Resource*>&) override {}
  bool IsSourceOf(Model& source, Model& instance) override {
    return instance.SourceModel() == &source;
  }
  std::unique_ptr<AccessoryMaterials> CreateMaterials() override { return nullptr; }

 private:
  Model& source_;
  AccessoryModelMaker* previous_ = nullptr;
  int count_ = 0;
};

class SprinklerBench {
 public:
  SprinklerBench() : previousDevice_(SetDevice(&device_)) {
    ContentWriter out(folder_.path());
    {
      NameOnlyRenderServices names;
      objectmodels::GenerateSiteModels(out);
    }
    source_ = Read(QString::fromLatin1(kHeadFile));
    if (!source_) return;
    RegisterBodyMaker<SprinklerBodyMaker>();
    models_ = std::make_unique<InstanceModels>(*source_);
    std::vector<Point3> pipe;
    const float angles[] = {360.0f, 180.0f, 90.0f};
    for (int row = 0; row < kRows; ++row) {
      for (int column = 0; column < kColumns; ++column) {
        // The pipe runs along the rows, back and forth.
        const int along = row % 2 == 0 ? column : kColumns - 1 - column;
        const Point3 at(static_cast<float>(along) * kSpacing, 0.0f,
                        static_cast<float>(row) * kSpacing);
        auto head = std::make_unique<SprinklerHead>(static_cast<int>(heads_.size()) + 1, 0);
        head->SetupAt(at);
        head->SetProp(SprinklerHead::kPropAngle, QString::number(angles[(row + column) % 3]));
        heads_.push_back(std::move(head));
        pipe.push_back(at);
      }
    }
    line_ = std::make_unique<SprinklerLine>(1000, 0);
    line_->InitFromPoints(pipe, std::vector<int32_t>(pipe.size(), 1));
  }
  ~SprinklerBench() {
    line_.reset();
    heads_.clear();
    models_.reset();
    UnregisterBodyMaker<SprinklerBodyMaker>();
    SetDevice(previousDevice_);
  }

  bool IsReady() const { return program_.IsReady() && source_ != nullptr; }

  void Rebuild() {
    for (auto& head : heads_) head->RebuildSpray();
    line_->Rebuild();
  }

  int CoveragePoints() const {
    int points = 0;
    for (const auto& head : heads_) points += head->GetCoverageOutline().Count();
    return points;
  }
  int HeadCount() const { return static_cast<int>(heads_.size()); }
  float LineLength() const { return line_->GetLength(); }

 private:
  std::unique_ptr<Model> Read(const QString& relative) {
    QFile file(folder_.path() + u'/' + relative);
    if (!file.open(QIODevice::ReadOnly)) return nullptr;
    const QByteArray bytes = file.readAll();
    auto model = std::make_unique<Model>(relative);
    MemStream in;
    in.LoadBytes(bytes.constData(), static_cast<uint32_t>(bytes.size()), kOpenRead, kTextBinary);
    if (!model->ReadFile(in, nullptr)) return nullptr;
    return model;
  }

  BenchProgramFolder program_;
  NullDevice device_;
  Device* previousDevice_;
  QTemporaryDir folder_;
  std::unique_ptr<Model> source_;
  std::unique_ptr<InstanceModels> models_;
  std::vector<std::unique_ptr<SprinklerHead>> heads_;
  std::unique_ptr<SprinklerLine> line_;
};

void BM_RebuildSprinklerLayout(benchmark::State& state) {
  SprinklerBench bench;
  if (!bench.IsReady()) {
    state.SkipWithError("the sprinkler head model could not be generated");
    return;
  }
  for (auto _ : state) {
    bench.Rebuild();
    benchmark::ClobberMemory();
  }
  state.counters["heads"] = bench.HeadCount();
  state.counters["coverage_points"] = bench.CoveragePoints();
  state.counters["line_ft"] = bench.LineLength() / 12.0f;
  state.counters["target_ms"] = kTargetMs;
}
BENCHMARK(BM_RebuildSprinklerLayout)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
