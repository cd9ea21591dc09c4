#include "render/modellistmgr.h"

#include <algorithm>

#include "core/filemgr.h"
#include "geometry/box.h"
#include "geometry/matrix4.h"
#include "render/model.h"
#include "render/modelsource.h"
#include "util/paths.h"

QString ModelListDisplayName(const QString& modelName) {
  QString name = modelName;
  const qsizetype star = name.indexOf(QLatin1Char('*'));
  if (star >= 0) name.truncate(star);
  const qsizetype bar = name.indexOf(QLatin1Char('|'));
  if (bar >= 0) name.truncate(bar);
  return GetFileBaseName(name);
}

ModelListMgr::ModelListMgr(const QString& folder) : folder_(folder) {}

ModelListMgr::~ModelListMgr() = default;

void ModelListMgr::EnsureLoaded() {
  if (models_.empty()) Load();
}

void ModelListMgr::Load() {
  if (!models_.empty()) return;
  names_.clear();
  namesText_.clear();

  // The model files lying directly in the folder, in every data location.
  QStringList files;
  if (SuperFileMgr* manager = GetSuperFileMgr()) manager->ListFilesOfType(kFileModel, folder_, files);

  ModelSource* source = GetModelSource();
  std::vector<ResRef<Model>> found;
  for (const QString& path : files) {
    // A separate instance for every entry: its geometry is changed below.
    Model* model = source ? source->GetModel(path, QString(), false) : nullptr;
    if (!model) continue;
    ResRef<Model> held(model);
    // The centre of the base onto the origin, baked into the geometry.
    const BoundingBox box = model->GetBounds(true);
    if (box.min.x <= box.max.x && box.min.y <= box.max.y && box.min.z <= box.max.z) {
      model->SetRootMatrix(Matrix4::Translation(-(box.min.x + box.max.x) * 0.5f, -box.min.y,
                                                -(box.min.z + box.max.z) * 0.5f));
    }
    model->Unshare();
    model->BakeTransforms(false);
    found.push_back(std::move(held));
  }
  std::stable_sort(found.begin(), found.end(), [](const ResRef<Model>& a, const ResRef<Model>& b) {
    return a->GetName().compare(b->GetName(), Qt::CaseInsensitive) < 0;
  });

  // The default model in front, as it is. Without one the entry stays (an
  // empty list means "not loaded") and hands out no model.
  models_.emplace_back(source ? source->GetModel(QString::fromLatin1(kDefaultModel), QString(), false)
                              : nullptr);
  for (ResRef<Model>& model : found) models_.push_back(std::move(model));

  namesText_ = QStringLiteral("None");
  for (size_t i = 0; i < models_.size(); ++i) {
    const Model* model = models_[i].Get();
    const QString name = model ? ModelListDisplayName(model->GetName())
                               : ModelListDisplayName(QString::fromLatin1(kDefaultModel));
    names_.push_back(name);
    if (i > 0) namesText_ += QLatin1Char(',') + name;
  }
}

Model* ModelListMgr::GetModel(int index) {
  EnsureLoaded();
  if (models_.empty()) return nullptr;
  if (index < 0 || index >= names_.size() || static_cast<size_t>(index) >= models_.size()) {
    return models_.front().Get();
  }
  return models_[static_cast<size_t>(index)].Get();
}

QString ModelListMgr::GetName(int index) const {
  if (index < 0 || index >= names_.size()) return QString();
  return names_[index];
}

int ModelListMgr::FindByName(const QString& name) {
  EnsureLoaded();
  for (qsizetype i = 0; i < names_.size(); ++i) {
    if (names_[i].compare(name, Qt::CaseInsensitive) == 0) return static_cast<int>(i);
  }
  // The entry the list shows as "None" is the default model's: designs that
  // stored that text find it, even behind entries a subclass put in front.
  if (name.compare(QLatin1String("None"), Qt::CaseInsensitive) == 0) {
    const qsizetype at =
        names_.indexOf(ModelListDisplayName(QString::fromLatin1(kDefaultModel)));
    if (at >= 0) return static_cast<int>(at);
  }
  return 0;
}

QString ModelListMgr::GetNamesText() {
  EnsureLoaded();
  return namesText_;
}
