#pragma once
// What the benchmarks that run on the generated library share: the program
// folder (HORTANE_PROGRAM_FOLDER or the build's own), the services over it,
// the program's model cache and the plant symbols' list.

#include <QDir>
#include <QString>
#include <QTemporaryDir>
#include <map>
#include <memory>
#include <vector>

#include "core/scenehooks.h"
#include "objects/plants/renderplantsymbols.h"
#include "render/model.h"
#include "render/modelsource.h"
#include "util/appservices.h"

namespace benchworld {

// The program folder with the generated content: HORTANE_PROGRAM_FOLDER or
// the build's own.
inline QString ProgramFolderPath() {
  QString folder = QString::fromLocal8Bit(qgetenv("HORTANE_PROGRAM_FOLDER"));
#ifdef HORTANE_BENCH_PROGRAM_DIR
  if (folder.isEmpty()) folder = QStringLiteral(HORTANE_BENCH_PROGRAM_DIR);
#endif
  folder = QDir(folder).absolutePath();
  return folder.endsWith(u'/') ? folder : folder + u'/';
}

class ProgramServices : public AppServices {
 public:
  explicit ProgramServices(const QString& program) : program_(program) {}
  QString ProgramFolder() const override { return program_; }
  QString GetFolderPath(int kind) const override {
    return documents_.path() + QStringLiteral("/%1/").arg(kind);
  }
  void Log(const QString&) override {}
  void FatalError(const QString&) override {}

 private:
  QString program_;
  QTemporaryDir documents_;
};

// The program's model cache: a source model loaded once a file, and every
// request a new instance sharing its meshes. Instances go before sources.
class LibraryModels : public ModelSource {
 public:
  LibraryModels() : previous_(SetModelSource(this)) {}
  ~LibraryModels() override {
    SetModelSource(previous_);
    instances_.clear();
    sources_.clear();
  }
  Model* GetModel(const QString& path, const QString&, bool) override {
    const QString file = path.toLower();
    std::unique_ptr<Model>& source = sources_[file];
    if (!source) {
      source = std::make_unique<Model>(path);
      source->Load();  // a missing file loads the default model
    }
    instances_.push_back(
        std::make_unique<Model>(path + u'|' + QString::number(instances_.size() + 1)));
    instances_.back()->CloneFrom(*source);
    return instances_.back().get();
  }

 private:
  ModelSource* previous_;
  std::map<QString, std::unique_ptr<Model>> sources_;
  std::vector<std::unique_ptr<Model>> instances_;
};

// The scene's plant registry keeps the plan-symbol renderer's list, as in
// the program.
class SymbolEnvironment : public SceneEnvironment {
 public:
  SymbolEnvironment() : previous_(SetSceneEnvironment(this)) {}
  ~SymbolEnvironment() override { SetSceneEnvironment(previous_); }
  void AddPlantSymbol(Object& renderer, Object& plant) override {
    EnqueuePlantSymbol(renderer, plant);
  }
  void RemovePlantSymbol(Object& renderer, Object& plant) override {
    DequeuePlantSymbol(renderer, plant);
  }
  void UpdatePlantSymbol(Object& renderer, Object& plant) override {
    RepositionPlantSymbol(renderer, plant);
  }

 private:
  SceneEnvironment* previous_;
};

}  // namespace benchworld
