#include "objects/plan/arrowshapes.h"

#include <QStringList>
#include <algorithm>
#include <map>

#include "core/filemgr.h"
#include "core/shapefile.h"
#include "geometry/box.h"
#include "geometry/matrix4.h"
#include "geometry/shape.h"
#include "objects/plan/planrender.h"
#include "util/appservices.h"
#include "util/paths.h"

namespace {

// The program's arrows, and the user's below the custom-data folder.
const QLatin1String kProgramArrowFolder("data\\ui\\arrow\\");
const QLatin1String kCustomArrowFolder("Shape/Custom/Dimension Arrows/");

// The name of entry 0. The string table has no text of its own for it.
const QLatin1String kNoArrowName("None");

// The file's x that becomes the arrow's origin.
constexpr float kArrowReferenceX = 20.0f;

ArrowShapes* g_arrowShapes = nullptr;

// ---- Preview handles.

std::map<uint32_t, const ArrowShape*>& PreviewRegistry() {
  static std::map<uint32_t, const ArrowShape*> registry;
  return registry;
}

uint32_t NewPreviewHandle(const ArrowShape* arrow) {
  static uint32_t last = kArrowPreviewHandleBase;
  std::map<uint32_t, const ArrowShape*>& registry = PreviewRegistry();
  do {
    ++last;
    if (last < kArrowPreviewHandleBase) last = kArrowPreviewHandleBase + 1;
  } while (registry.count(last) != 0);
  registry[last] = arrow;
  return last;
}

// ---- Outlines.

// The box of the points with every axis narrower than 1 widened by 0.5 on
// both sides (the outline box of a flat outline is 1 high).
BoundingBox OutlineBounds(const std::vector<Point3>& points) {
  BoundingBox box;
  for (const Point3& p : points) box.Extend(p);
  float* low[3] = {&box.min.x, &box.min.y, &box.min.z};
  float* high[3] = {&box.max.x, &box.max.y, &box.max.z};
  for (int axis = 0; axis < 3; ++axis) {
    if (*high[axis] - *low[axis] < 1.0f) {
      *low[axis] -= 0.5f;
      *high[axis] += 0.5f;
    }
  }
  return box;
}

// Moves the file's point x = 20 on the box's middle line to the origin and
// scales the arrow to unit length along x (across, when it has no length;
// heights are not scaled).
void NormaliseArrow(std::vector<Point3>& points) {
  const BoundingBox box = OutlineBounds(points);
  const Point3 centre = box.Center();
  const Point3 size = box.Size();
  float factor = 1.0f;
  if (size.x > 0.00001f)
    factor = 1.0f / size.x;
  else if (size.z > 1.0f)
    factor = 1.0f / size.z;
  for (Point3& p : points) {
    p.x = (p.x - kArrowReferenceX) * factor;
    p.y -= centre.y;
    p.z = (p.z - centre.z) * factor;
  }
}

// A path with the name it is sorted by and whether it came from the user's
// arrow folder.
struct ArrowFile {
  QString path;
  QString name;
  bool custom = false;
};

void CollectArrowFiles(SuperFileMgr& files, const QString& folder, bool custom,
                       std::vector<ArrowFile>& out) {
  QStringList paths;
  files.ListFilesOfType(kFileShape, folder, paths);
  for (const QString& path : paths) out.push_back({path, GetFileBaseName(path), custom});
}

}  // namespace

// ---- ArrowShape.

ArrowShape::ArrowShape() = default;

ArrowShape::~ArrowShape() {
  if (previewHandle_ != 0) PreviewRegistry().erase(previewHandle_);
}

void ArrowShape::RegisterPreview() {
  if (previewHandle_ == 0) previewHandle_ = NewPreviewHandle(this);
}

// ---- ArrowShapes.

ArrowShapes::ArrowShapes() = default;

ArrowShapes::~ArrowShapes() { ClearArrows(); }

const QString& ArrowShapes::GetListText() {
  Load();
  return listText_;
}

int ArrowShapes::IndexOf(const QString& name) {
  Load();
  for (size_t i = 0; i < arrows_.size(); ++i) {
    if (arrows_[i]->name.compare(name, Qt::CaseInsensitive) == 0) return static_cast<int>(i);
  }
  return 0;
}

const ArrowShape* ArrowShapes::GetArrow(int index) {
  Load();
  if (static_cast<uint32_t>(index) >= arrows_.size()) return nullptr;
  return arrows_[static_cast<uint32_t>(index)].get();
}

int ArrowShapes::Count() {
  Load();
  return static_cast<int>(arrows_.size());
}

void ArrowShapes::Draw(RenderContext& context, int index, const Matrix4& matrix, uint32_t colour,
                       float width) {
  const ArrowShape* arrow = GetArrow(index);
  if (!arrow || arrow->points.empty()) return;
  PlanRenderer* renderer = GetPlanRenderer();
  if (!renderer) return;

  std::vector<Point3> placed = arrow->points;
  matrix.TransformPoints(placed.data(), static_cast<int>(placed.size()));
  if (arrow->filled) {
    // The outline is convex as seen from its first point.
    renderer->DrawFlatColourFan(context, placed, colour);
    return;
  }
  PlanLineStyle style;
  style.type = 1;
  style.width = width;
  style.corner = 0;
  style.colour = colour;
  renderer->DrawPolyline(context, style, placed, arrow->closed, kPlanNoElevation);
}

void ArrowShapes::Load() {
  if (!arrows_.empty()) return;

  std::vector<ArrowFile> files;
  if (SuperFileMgr* manager = GetSuperFileMgr()) {
    CollectArrowFiles(*manager, kProgramArrowFolder, false, files);
    const QString customData = GetAppServices()->GetFolderPath(kFolderCustomData);
    if (!customData.isEmpty())
      CollectArrowFiles(*manager, customData + kCustomArrowFolder, true, files);
  }

  std::stable_sort(files.begin(), files.end(), [](const ArrowFile& a, const ArrowFile& b) {
    return a.name.compare(b.name, Qt::CaseInsensitive) < 0;
  });
  // Of two files of one name the user's wins; of two of the same origin
  // the later one.
  for (size_t i = 0; i + 1 < files.size();) {
    if (files[i].name.compare(files[i + 1].name, Qt::CaseInsensitive) != 0) {
      ++i;
      continue;
    }
    if (files[i].custom)
      files.erase(files.begin() + static_cast<std::ptrdiff_t>(i) + 1);
    else
      files.erase(files.begin() + static_cast<std::ptrdiff_t>(i));
  }

  auto none = std::make_unique<ArrowShape>();
  none->name = kNoArrowName;
  arrows_.push_back(std::move(none));
  for (const ArrowFile& file : files) LoadArrow(file.path);
  BuildListText();
}

void ArrowShapes::LoadArrow(const QString& path) {
  Shape shape;
  uint32_t classId = 0;
  if (!LoadShapeFromFile(shape, path, classId)) {
    AppLog("Error loading arrow shape %s", path.toUtf8().constData());
    return;
  }
  // The outline at height 0.
  shape.UpdateOutline(0, 0.0f, kFarValue, false, kFarValue);
  if (shape.curves.empty() || shape.outline.points.empty()) {
    AppLog("Invalid arrow shape: %s", path.toUtf8().constData());
    return;
  }

  auto arrow = std::make_unique<ArrowShape>();
  arrow->points = shape.outline.points;
  NormaliseArrow(arrow->points);
  arrow->name = GetFileBaseName(path);
  arrow->closed = shape.curves[0]->closed;
  arrow->filled = arrow->closed && arrow->name.contains(QLatin1String("Filled"), Qt::CaseInsensitive);
  arrow->RegisterPreview();
  arrows_.push_back(std::move(arrow));
}

void ArrowShapes::ClearArrows() {
  arrows_.clear();
  listText_.clear();
}

void ArrowShapes::BuildListText() {
  QStringList items;
  items.reserve(static_cast<qsizetype>(arrows_.size()));
  for (const auto& arrow : arrows_) {
    // The list box splits its items at commas: a comma in a file name
    // would shift every later item off its arrow's index.
    QString name = arrow->name;
    name.replace(QLatin1Char(','), QLatin1Char(';'));
    items.append(MakeGdiHandleName(arrow->PreviewHandle()) + name);
  }
  listText_ = items.join(QLatin1Char(','));
}

// ---- Registrations.

const ArrowShape* FindArrowByPreviewHandle(uint32_t handle) {
  if (handle == 0) return nullptr;
  const std::map<uint32_t, const ArrowShape*>& registry = PreviewRegistry();
  const auto found = registry.find(handle);
  return found == registry.end() ? nullptr : found->second;
}

ArrowShapes* GetArrowShapes() { return g_arrowShapes; }

ArrowShapes* SetArrowShapes(ArrowShapes* shapes) {
  ArrowShapes* previous = g_arrowShapes;
  g_arrowShapes = shapes;
  return previous;
}
