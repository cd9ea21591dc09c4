/*
 * Turns a document opened through a pluggable reader into a Model, writing texture files beside
 * the destination. Import drives a run: ReadDocument counts polygons for the progress range, fills
 * the material records, then recurses through entity lists building parts and meshes. Polygons
 * name their material by index into records_, where 0 is the default, so ReadMaterials must run
 * before any part is built. Texture files are written while polygons are collected, before the
 * mesh step loads them. Cancelling is a flag that the loops poll; reader errors and excess nesting
 * travel as exceptions to Import, which drops the half-built model.
 */
#include "render/importskp.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <cmath>

#include "core/designfile.h"
#include "geometry/box.h"
#include "geometry/color.h"
#include "geometry/queries.h"
#include "platform/cformat.h"
#include "platform/stringtable.h"
#include "render/mesh.h"
#include "render/meshbuilder.h"
#include "render/model.h"
#include "render/part.h"
#include "render/rendermaterial.h"
#include "render/renderservices.h"
#include "render/texture.h"
#include "util/appservices.h"
#include "util/paths.h"

namespace {

constexpr int kIdImportingPolygon = 8448;  // "Importing polygon %d of %d"
constexpr int kIdImporting = 8449;         // "Importing %s"

// A document that nests deeper than the importer allows (or loops), or
// whose parts would grow past the importer's limit.
struct NestingError {};

// Ties the wait state to a scope, so that the early returns and exception paths of Import also end
// it.
struct WaitCursor {
  WaitCursor() { GetDesignFileHooks()->BeginWait(); }
  ~WaitCursor() { GetDesignFileHooks()->EndWait(); }
  WaitCursor(const WaitCursor&) = delete;
  WaitCursor& operator=(const WaitCursor&) = delete;
};

// A function-local static is constructed on first use, so a factory can be registered even during
// static initialization of another source file.
SkpReaderFactory& Factory() {
  static SkpReaderFactory factory;
  return factory;
}

// The name and extension of a file name as the document stores it (either
// separator).
QString FileNameOf(const QString& path) {
  // Both separators are searched because a stored path may come from another platform, where
  // QFileInfo would not split it. Without a separator both searches give -1, so cut + 1 is 0 and
  // the whole name is returned.
  const qsizetype cut = std::max(path.lastIndexOf(u'/'), path.lastIndexOf(u'\\'));
  return path.mid(cut + 1);
}

QString FolderOf(const QString& path) {
  QString folder = QFileInfo(path).absolutePath();
  if (!folder.endsWith(u'/')) folder += u'/';
  return folder;
}

// The reader's (x, y, z) in our axes.
Point3 Swizzle(const SkpVector& v) {
  // Exchanging two axes mirrors space, so polygon winding flips along with it; CollectFaceSide
  // makes up for that.
  return Point3(static_cast<float>(v.x), static_cast<float>(v.z), static_cast<float>(v.y));
}

// Points are row vectors: the translation sits in elements 12 to 14 and is added last.
// TransformDirection leaves it out, so moving an object does not bend its normals.
Point3 TransformPoint(const Matrix4& m, const Point3& p) {
  return Point3(p.x * m.m[0] + p.y * m.m[4] + p.z * m.m[8] + m.m[12],
                p.x * m.m[1] + p.y * m.m[5] + p.z * m.m[9] + m.m[13],
                p.x * m.m[2] + p.y * m.m[6] + p.z * m.m[10] + m.m[14]);
}

Point3 TransformDirection(const Matrix4& m, const Point3& p) {
  return Point3(p.x * m.m[0] + p.y * m.m[4] + p.z * m.m[8],
                p.x * m.m[1] + p.y * m.m[5] + p.z * m.m[9],
                p.x * m.m[2] + p.y * m.m[6] + p.z * m.m[10]);
}

Vertex MakeVertex(const Point3& p, const Point3& n, float u, float v) {
  return Vertex{p.x, p.y, p.z, n.x, n.y, n.z, u, v};
}

// Alpha is the top byte and ends up as the fourth component: 0x80FF0000 gives red 1, green 0, blue
// 0 and alpha 128/255, about 0.5.
Color4 ColourOf(uint32_t argb) {
  return Color4(((argb >> 16) & 0xFF) / 255.0f, ((argb >> 8) & 0xFF) / 255.0f,
                (argb & 0xFF) / 255.0f, (argb >> 24) / 255.0f);
}

// 1 / size for a usable size; a texture without one keeps its coordinates.
float InverseSize(double size) {
  // Zero, negative, infinite and NaN sizes all give 1, which also avoids a division by zero.
  return std::isfinite(size) && size > 0.0 ? static_cast<float>(1.0 / size) : 1.0f;
}

// Totals are kept in 64 bits because shared definitions multiply them, while the progress
// interface takes int. Larger values stick at INT32_MAX instead of wrapping to negative.
int ClampToInt(int64_t value) {
  return static_cast<int>(std::clamp<int64_t>(value, 0, INT32_MAX));
}

}  // namespace

// Handing back the previous factory lets a caller install its own for a while and then restore
// what was there.
SkpReaderFactory SetSkpReaderFactory(SkpReaderFactory factory) {
  SkpReaderFactory previous = std::move(Factory());
  Factory() = std::move(factory);
  return previous;
}

std::unique_ptr<SkpReader> LoadSkpReader() {
  // An empty std::function throws when called, hence the test first. A registered factory that
  // returns null falls through to the same log line and result as no factory.
  if (Factory()) {
    if (std::unique_ptr<SkpReader> reader = Factory()()) return reader;
  }
  GetAppServices()->Log(QStringLiteral("Cannot load the SketchUp reader: none on this system"));
  return nullptr;
}

Matrix4 ConvertSkpMatrix(const double values[16]) {
  float f[16];
  for (int i = 0; i < 16; ++i) f[i] = static_cast<float>(values[i]);
  Matrix4 m;
  // Exchanging the columns turns the result of the transform into our axes; exchanging the rows
  // below does the same for its input. The translation row takes part only in the column exchange:
  // (5, 6, 7) in values 12 to 14 becomes (5, 7, 6), just as Swizzle would map it.
  for (int row = 0; row < 4; ++row) {
    m.m[row * 4 + 0] = f[row * 4 + 0];
    m.m[row * 4 + 1] = f[row * 4 + 2];
    m.m[row * 4 + 2] = f[row * 4 + 1];
    m.m[row * 4 + 3] = f[row * 4 + 3];
  }
  for (int c = 0; c < 3; ++c) std::swap(m.m[4 + c], m.m[8 + c]);
  return m;
}

Matrix4 GetSkpTransform(const SkpTransform& transform) { return ConvertSkpMatrix(transform.m); }

bool IsSkpElementShown(const SkpElement& element) {
  return element.shown && (!element.layer || element.layer->IsShown());
}

ImporterSkp::ImporterSkp(ImportProgress* progress) : progress_(progress) {}

ImporterSkp::~ImporterSkp() {
  // The records point into the document: they go first.
  records_.clear();
  // The document came from the reader, so it is released while the reader still exists.
  model_.reset();
  document_.reset();
  reader_.reset();
}

// The counter is raised before use, so numbering starts at 1: folder "/m/" and prefix "house_"
// give "/m/house_Texture1.png". Only the literal goes through arg, so a percent sign in the folder
// or prefix is left alone.
QString ImporterSkp::NextTexturePath() {
  return destinationFolder_ + texturePrefix_ + QStringLiteral("Texture%1.png").arg(++textureCounter_);
}

// Exactly kMaxParts is still accepted; one more throws, and Import turns that into a failed
// import.
void ImporterSkp::CountParts(int64_t count) {
  partCount_ += count;
  if (partCount_ > kMaxParts) throw NestingError{};
}

// Pumping messages is what gives a Cancel click the chance to set cancel_, so callers test the
// flag again afterwards.
void ImporterSkp::ShowProgress() {
  if (!progress_) return;
  progress_->SetPos(ClampToInt(polygonsDone_));
  progress_->PumpMessages();
}

std::unique_ptr<Model> ImporterSkp::Import(const QString& sourcePath,
                                           const QString& destinationPath, bool& libraryFailed) {
  libraryFailed = false;
  WaitCursor wait;
  cancel_ = false;
  AppServices* services = GetAppServices();
  if (progress_) {
    // The progress object keeps a pointer to cancel_, so this importer must stay alive for as long
    // as the progress may write to it.
    progress_->Show(platform::FormatWithArg(platform::LoadString(kIdImporting),
                                            QFileInfo(sourcePath).fileName()),
                    &cancel_);
    progress_->PumpMessages();
  }
  destinationFolder_ = FolderOf(destinationPath);
  QDir().mkpath(destinationFolder_);
  // Both paths are passed to one arg call, which replaces in a single pass; chained calls could
  // substitute into a path that itself contains "%2".
  services->Log(QStringLiteral("Importing %1 to %2").arg(sourcePath, destinationPath));
  texturePrefix_ = GetFileBaseName(destinationPath) + QStringLiteral("_");

  reader_ = LoadSkpReader();
  if (!reader_) {
    libraryFailed = true;
    return nullptr;
  }
  try {
    // A reader that throws on opening is treated like one that returns null: the import gives no
    // model, but libraryFailed stays false because a reader was found.
    document_ = reader_->OpenFile(sourcePath);
  } catch (const SkpReaderError&) {
    document_.reset();
  }
  if (!document_) return nullptr;

  try {
    // The writer is needed before ReadDocument, since even the polygon count passes it to
    // MakeMesh.
    writer_ = reader_->TextureWriter();
    if (!writer_) return nullptr;
    ReadDocument(*document_);
  } catch (const SkpReaderError& error) {
    // The cast to unsigned shows a negative result code as its 32-bit pattern: -1 is logged as
    // FFFFFFFF.
    const QString code = QString::number(static_cast<uint32_t>(error.code), 16).toUpper();
    services->Log(
        QStringLiteral("SKP Import failed - reader error %1 in %2").arg(code, error.interfaceName));
    model_.reset();
    return nullptr;
  } catch (const NestingError&) {
    services->Log(QStringLiteral("SKP Import failed - objects nest too deeply or too many"));
    model_.reset();
    return nullptr;
  }

  // A cancelled run leaves no pictures behind: the files of records marked written are deleted.
  // The records themselves stay, so Records can still be read after the call.
  if (cancel_) {
    for (const Record& record : records_)
      if (record.written) QFile::remove(record.texturePath);
    services->Log(QStringLiteral("SKP Import canceled"));
    model_.reset();
    return nullptr;
  }
  // A document that opens properly but yields no triangles counts as a failure, not as an empty
  // model.
  if (model_ && model_->TriangleCount() > 0) {
    services->Log(QStringLiteral("SKP Import successful"));
    // model_ is a member, so it must be moved explicitly; afterwards it is null and the caller is
    // the sole owner.
    return std::move(model_);
  }
  services->Log(cancel_ ? QStringLiteral("SKP Import canceled")
                        : QStringLiteral("SKP Import failed - error reading file"));
  model_.reset();
  return nullptr;
}

void ImporterSkp::ReadDocument(SkpDocument& document) {
  if (cancel_) return;
  SkpEntities* entities = document.Entities();
  // Counting first gives the progress its range, and since it walks the same shown groups and
  // instances as the build, a document that loops fails here before any part exists.
  polygonTotal_ = entities ? CountPolygons(*entities, 0) : 0;
  if (progress_) progress_->SetRange(ClampToInt(polygonTotal_));
  polygonsDone_ = 0;

  model_ = std::make_unique<Model>(
      QStringLiteral("ImportSKP%1").arg(GetAppServices()->NextRunningNumber()));
  model_->MakeEmpty();
  ReadMaterials(document);
  if (cancel_) return;

  if (entities) {
    // The top level starts with material index 0, no key (so it is not shared) and depth 0.
    if (Part* part = BuildPart(*entities, QString(), QString(), 0, 0))
      model_->RootPart()->AddChild(part);
  }

  std::vector<Mesh*> meshes;
  model_->CollectMeshes(meshes);
  for (Mesh* mesh : meshes) {
    mesh->ComputeBounds();
    if (mesh->Material().TextureHasAlpha()) mesh->Material().SetShaderKind(16, false);
  }
  model_->SetLightmapped(false);
  // Without meshes there is no box to centre on; Import then reports the missing triangles.
  if (meshes.empty()) return;
  const BoundingBox box = model_->GetBounds(false);
  const Point3 centre = (box.min + box.max) * 0.5f;
  // Moves the middle of the box to zero in x and z but its lowest point to zero in y. A box of x 2
  // to 6, y 3 to 8, z -1 to 1 is moved by (-4, -3, 0).
  model_->SetRootMatrix(Matrix4::Translation(-centre.x, -box.min.y, -centre.z));
  model_->BakeTransforms(true);
}

void ImporterSkp::ReadMaterials(SkpDocument& document) {
  if (cancel_) return;
  records_.clear();
  // Record 0 has no material pointer. It serves faces without any material and doubles as the "not
  // found" answer of FindMaterialIndex.
  Record first;
  first.name = QStringLiteral("Default");
  records_.push_back(first);

  const int count = document.MaterialCount();
  for (int i = 0; i < count; ++i) {
    SkpMaterial* material = document.Material(i);
    if (!material) continue;
    // A Windows colour keeps red in its lowest byte.
    const uint32_t ole = material->Colour();
    // Swaps the outer bytes and keeps green: 0x00FF8040 becomes 0x004080FF.
    const uint32_t rgb = ((ole & 0xFF) << 16) | (ole & 0xFF00) | ((ole >> 16) & 0xFF);
    uint32_t alpha = 255;
    // Opacity 0.5 gives 127.5, cut to 127. Values outside the range, including NaN, fail the test
    // below and leave the material opaque.
    const double scaled = std::trunc(material->Opacity() * 255.0);
    if (material->OpacityApplies() && scaled >= 0.0 && scaled < 255.0)
      alpha = static_cast<uint32_t>(scaled);
    Record record;
    record.colour = (alpha << 24) | rgb;
    record.name = material->Name();
    // Skips a material the document lists twice, so that one pointer has one record.
    if (FindMaterialIndex(material) != 0) continue;

    SkpTexture* texture = material->Texture();
    if (texture && material->TextureUsable()) {
      record.sourceName = FileNameOf(texture->FileName());
      // Materials that use the same picture and the same red, green and blue share one file path.
      // Opacity is not compared, so two materials differing only in opacity share it too, yet keep
      // separate records and colours.
      for (const Record& other : records_)
        if (!other.texturePath.isEmpty() &&
            other.sourceName.compare(record.sourceName, Qt::CaseInsensitive) == 0 &&
            (other.colour & 0xFFFFFF) == rgb) {
          record.texturePath = other.texturePath;
          break;
        }
      if (record.texturePath.isEmpty()) record.texturePath = NextTexturePath();
      record.textureFile = FileNameOf(record.texturePath);
    }
    record.material = material;
    records_.push_back(record);
  }
}

// Null is answered before the search because the default record and image records also hold a null
// material and would match it.
int ImporterSkp::FindMaterialIndex(const SkpMaterial* material) const {
  if (!material) return 0;
  for (size_t i = 0; i < records_.size(); ++i)
    if (records_[i].material == material) return static_cast<int>(i);
  return 0;
}

int64_t ImporterSkp::CountPolygons(SkpEntities& entities, int depth) {
  // A list is entered into counted_ only after its contents are done, so a loop is not stopped by
  // that table; this depth limit ends the recursion.
  if (depth > kMaxNesting) throw NestingError{};
  // A definition used many times is counted once.
  auto found = counted_.constFind(&entities);
  if (found != counted_.constEnd()) return found.value();

  int64_t count = 0;
  const int images = entities.ImageCount();
  for (int i = 0; i < images; ++i)
    if (SkpImage* image = entities.Image(i); image && IsSkpElementShown(image->Element()))
      count += 2;
  const int faces = entities.FaceCount();
  for (int i = 0; i < faces; ++i) {
    SkpFace* face = entities.Face(i);
    if (!face || !IsSkpElementShown(face->Element())) continue;
    // Each polygon counts twice because CollectFaces emits a front and a back; images add 2 for
    // the same reason. A negative count from the reader is taken as 0.
    if (std::unique_ptr<SkpPolygonMesh> mesh = face->MakeMesh(*writer_))
      count += 2 * static_cast<int64_t>(std::max(mesh->PolygonCount(), 0));
  }
  const int groups = entities.GroupCount();
  for (int i = 0; i < groups; ++i) {
    SkpGroup* group = entities.Group(i);
    if (!group || !IsSkpElementShown(group->Element())) continue;
    if (SkpEntities* inner = group->Entities()) count += CountPolygons(*inner, depth + 1);
  }
  const int instances = entities.InstanceCount();
  for (int i = 0; i < instances; ++i) {
    SkpInstance* instance = entities.Instance(i);
    if (!instance || !IsSkpElementShown(instance->Element())) continue;
    SkpDefinition* definition = instance->Definition();
    if (SkpEntities* inner = definition ? definition->Entities() : nullptr)
      count += CountPolygons(*inner, depth + 1);
  }
  counted_.insert(&entities, count);
  return count;
}

// Returns a part that the caller must attach, or null when cancelled. A part with a key already
// built is cloned with shared geometry; otherwise its own meshes come first, then groups, then
// instances.
Part* ImporterSkp::BuildPart(SkpEntities& entities, const QString& name, const QString& key,
                             int inherited, int depth) {
  if (cancel_) return nullptr;
  // Checked again here because CountPolygons can answer from its table without descending, and so
  // may not have seen the deepest path.
  if (depth > kMaxNesting) throw NestingError{};
  // Keys differing only in case name the same definition.
  const QString folded = key.toCaseFolded();
  if (!key.isEmpty()) {
    if (Part* built = definitionByKey_.value(folded, nullptr)) {
      GetAppServices()->Log(QStringLiteral("Creating instance of part %1").arg(key));
      auto part = std::make_unique<Part>(name, model_.get());
      part->CloneShared(*built, nullptr, true);
      // The whole cloned subtree is charged. Definitions that hold ten instances of the next, six
      // levels down, reach a million parts from very little input.
      CountParts(part->SubtreePartCount());
      // The clone skips BuildMeshes, where progress normally advances, so the remembered count is
      // added in one step.
      polygonsDone_ += CountPolygons(entities, depth);
      if (progress_) {
        progress_->SetPos(ClampToInt(polygonsDone_));
        progress_->SetMessage(platform::CFormat(
            platform::LoadString(kIdImportingPolygon).toUtf8().constData(),
            ClampToInt(polygonsDone_), ClampToInt(polygonTotal_)));
        progress_->PumpMessages();
      }
      return part.release();
    }
  }
  CountParts(1);
  auto part = std::make_unique<Part>(name, model_.get());
  if (!key.isEmpty()) {
    definitionParts_.push_back(part.get());
    definitionByKey_.insert(folded, part.get());
  }
  BuildMeshes(entities, *part, inherited);
  ReadGroups(entities, *part, inherited, depth);
  ReadInstances(entities, *part, inherited, depth);
  return part.release();
}

// Makes two levels: a nameless part holding the placement matrix and, beneath it, the content
// part. Keeping the matrix outside lets cloned content be placed differently by each instance.
void ImporterSkp::AddChildPart(SkpEntities& entities, const SkpElement& element, Part& parent,
                               const QString& name, const QString& key, int inherited,
                               const Matrix4& matrix, int depth) {
  if (cancel_) return;
  if (element.hasMaterial && element.material) {
    const int index = FindMaterialIndex(element.material);
    // A material without a record gives 0 and leaves the parent's inherited material in force.
    if (index != 0) inherited = index;
  }
  // Counted before the allocation, so hitting the limit throws with nothing to free.
  CountParts(1);
  auto* transform = new Part(QString(), model_.get());
  transform->SetMatrix(matrix);
  parent.AddChild(transform);
  if (Part* child = BuildPart(entities, name, key, inherited, depth + 1)) transform->AddChild(child);
}

void ImporterSkp::ReadGroups(SkpEntities& entities, Part& part, int inherited, int depth) {
  const int count = entities.GroupCount();
  for (int i = 0; i < count && !cancel_; ++i) {
    SkpGroup* group = entities.Group(i);
    if (!group) continue;
    SkpEntities* inner = group->Entities();
    if (!inner) continue;
    const SkpElement element = group->Element();
    if (!IsSkpElementShown(element)) continue;
    // The empty key means a group is built afresh rather than looked up among the definitions.
    AddChildPart(*inner, element, part, group->Name(), QString(), inherited,
                 GetSkpTransform(group->Transform()), depth);
  }
}

void ImporterSkp::ReadInstances(SkpEntities& entities, Part& part, int inherited, int depth) {
  const int count = entities.InstanceCount();
  for (int i = 0; i < count && !cancel_; ++i) {
    SkpInstance* instance = entities.Instance(i);
    if (!instance) continue;
    SkpDefinition* definition = instance->Definition();
    if (!definition) continue;
    SkpEntities* inner = definition->Entities();
    if (!inner) continue;
    const SkpElement element = instance->Element();
    if (!IsSkpElementShown(element)) continue;
    AddChildPart(*inner, element, part, definition->Name(), definition->Key(), inherited,
                 GetSkpTransform(instance->Transform()), depth);
  }
}

// Gathers the polygons of one entity list, groups them by material record and adds one mesh per
// group. Nested groups and instances are not included; they become parts of their own.
void ImporterSkp::BuildMeshes(SkpEntities& entities, Part& part, int inherited) {
  std::vector<Polygon> polygons;
  CollectImages(entities, polygons);
  CollectFaces(entities, polygons, inherited);
  if (cancel_) return;
  polygonsDone_ += static_cast<int64_t>(polygons.size());
  ShowProgress();
  if (cancel_) return;

  // Sorting brings equal records together so that the loop can cut runs: records 2, 0, 2, 1 give
  // three meshes, for 0, 1 and 2. The stable sort keeps collection order within a run.
  std::stable_sort(polygons.begin(), polygons.end(),
                   [](const Polygon& a, const Polygon& b) { return a.record < b.record; });
  RenderServices* services = GetRenderServices();
  for (size_t start = 0; start < polygons.size();) {
    const int index = polygons[start].record;
    size_t end = start;
    while (end < polygons.size() && polygons[end].record == index) ++end;

    const Record& record = records_[static_cast<size_t>(index)];
    uint32_t colour = record.colour;
    Texture* texture = nullptr;
    if (!record.texturePath.isEmpty() && services) {
      texture = services->GetTexture(record.texturePath);
      // A textured mesh gets white with its own alpha, so the picture is not tinted: 0x804060FF
      // becomes 0x80FFFFFF.
      colour |= 0x00FFFFFFu;
    }
    const RenderMaterial material(ColourOf(colour), texture, 0, 0, 1, true);
    MeshBuilder builder(true);
    for (size_t p = start; p < end; ++p) {
      const std::vector<Vertex>& v = polygons[p].vertices;
      // Splits a polygon into a fan around its first corner: four corners give (0, 1, 2) and (0,
      // 2, 3).
      for (size_t k = 1; k + 1 < v.size(); ++k) builder.AddTriangle(v[0], v[k], v[k + 1]);
    }
    if (builder.TriangleCount() >= 1 && builder.VertexCount() >= 1)
      part.AddBuiltMesh(builder, material, true);
    start = end;
  }
}

void ImporterSkp::CollectImages(SkpEntities& entities, std::vector<Polygon>& polygons) {
  const int count = entities.ImageCount();
  for (int i = 0; i < count && !cancel_; ++i) {
    SkpImage* image = entities.Image(i);
    if (!image || !IsSkpElementShown(image->Element())) continue;
    const QString sourceName = FileNameOf(image->FileName());
    int index = -1;
    // Material records are searched too, so an image whose file name matches a material's picture
    // uses that record and file instead of getting a new one.
    for (size_t r = 0; r < records_.size(); ++r)
      if (records_[r].sourceName.compare(sourceName, Qt::CaseInsensitive) == 0) {
        index = static_cast<int>(r);
        break;
      }
    if (index < 0) {
      Record record;
      record.texturePath = NextTexturePath();
      record.textureFile = FileNameOf(record.texturePath);
      record.sourceName = sourceName;
      record.image = image;
      records_.push_back(record);
      // The index is kept rather than a pointer, because adding a record can move the whole
      // vector.
      index = static_cast<int>(records_.size() - 1);
    }
    WriteTexture(records_[static_cast<size_t>(index)]);

    const Matrix4 m = GetSkpTransform(image->Transform());
    const float w = static_cast<float>(image->Width());
    const float h = static_cast<float>(image->Height());
    Point3 normal = TransformDirection(m, Point3(0.0f, 1.0f, 0.0f));
    normal.Normalize();
    Polygon front;
    front.record = index;
    // The rectangle lies in our y = 0 plane, spanning w along x and h along z. v is 0 at z = h and
    // 1 at z = 0, so the picture's top row is at the far edge. In this corner order the winding
    // faces +y, matching the normal.
    front.vertices = {MakeVertex(TransformPoint(m, Point3(0, 0, 0)), normal, 0, 1),
                      MakeVertex(TransformPoint(m, Point3(0, 0, h)), normal, 0, 0),
                      MakeVertex(TransformPoint(m, Point3(w, 0, h)), normal, 1, 0),
                      MakeVertex(TransformPoint(m, Point3(w, 0, 0)), normal, 1, 1)};
    Polygon back = front;
    // The back needs opposite winding and normals to face the other way. Texture coordinates stay
    // with their corners, so from behind the picture appears mirrored.
    std::reverse(back.vertices.begin(), back.vertices.end());
    for (Vertex& v : back.vertices) {
      v.nx = -v.nx;
      v.ny = -v.ny;
      v.nz = -v.nz;
    }
    polygons.push_back(std::move(front));
    polygons.push_back(std::move(back));
  }
}

void ImporterSkp::CollectFaces(SkpEntities& entities, std::vector<Polygon>& polygons,
                               int inherited) {
  SkpMaterial* inheritedMaterial = records_[static_cast<size_t>(inherited)].material;
  const int count = entities.FaceCount();
  for (int i = 0; i < count && !cancel_; ++i) {
    SkpFace* face = entities.Face(i);
    if (!face || !IsSkpElementShown(face->Element())) continue;

    SkpMaterial* front = face->FrontMaterial();
    const bool frontInherited = !front;
    if (!front) front = inheritedMaterial;
    SkpMaterial* back = face->BackMaterial();
    bool backInherited = false;
    if (!back) {
      // With nothing inherited, an unpainted back takes the front's material; otherwise it takes
      // the inherited one, even when the front has its own.
      back = inherited == 0 ? front : inheritedMaterial;
      backInherited = inherited != 0;
    }

    std::unique_ptr<SkpPolygonMesh> mesh = face->MakeMesh(*writer_);
    if (!mesh) continue;

    Point3 faceNormal(0.0f, 1.0f, 0.0f);
    SkpVector vector;
    if (face->Normal(vector)) {
      faceNormal = Swizzle(vector);
      faceNormal.Normalize();
    }
    float frontU = 1.0f, frontV = 1.0f, backU = 1.0f, backV = 1.0f;
    // Coordinates for an inherited texture are divided by its repeat size: with a width of 24, a u
    // of 6 becomes 0.25. A side with its own material keeps the reader's coordinates unscaled.
    if (frontInherited && front && front->Texture()) {
      frontU = InverseSize(front->Texture()->Width());
      frontV = InverseSize(front->Texture()->Height());
    }
    if (backInherited && back && back->Texture()) {
      backU = InverseSize(back->Texture()->Width());
      backV = InverseSize(back->Texture()->Height());
    }
    CollectFaceSide(*mesh, polygons, FindMaterialIndex(front), true, faceNormal, frontU, frontV);
    CollectFaceSide(*mesh, polygons, FindMaterialIndex(back), false, faceNormal.Negate(), backU,
                    backV);
  }
}

void ImporterSkp::CollectFaceSide(const SkpPolygonMesh& mesh, std::vector<Polygon>& polygons,
                                  int record, bool front, const Point3& sideNormal, float su,
                                  float sv) {
  const int count = mesh.PolygonCount();
  // The reader numbers polygons and corners from 1, hence the inclusive loops.
  for (int p = 1; p <= count && !cancel_; ++p) {
    const int corners = mesh.CornerCount(p);
    if (corners < 3) continue;
    Polygon polygon;
    polygon.record = record;
    std::vector<Point3> positions;
    for (int k = 1; k <= corners; ++k) {
      const int v = mesh.VertexIndex(p, k);
      const Point3 position = Swizzle(mesh.Point(v));
      const SkpVector uv = front ? mesh.FrontUV(v) : mesh.BackUV(v);
      Point3 normal = Swizzle(mesh.Normal(v));
      // Written as a negated comparison so that a NaN length also gets the upward fallback, as a
      // near-zero one does.
      if (!(normal.Normalize() > kSmallLength)) normal = Point3(0.0f, 1.0f, 0.0f);
      if (!front) normal = normal.Negate();
      // v is turned over after scaling, because the reader's runs up the picture and ours runs
      // down.
      polygon.vertices.push_back(MakeVertex(position, normal, static_cast<float>(uv.x) * su,
                                            1.0f - static_cast<float>(uv.y) * sv));
      positions.push_back(position);
    }
    // The axis exchange has reversed the winding, which suits the back side as it is, so only the
    // front is turned. Positions are reversed in step so that the normal computed below describes
    // the vertex order.
    if (front) {
      std::reverse(polygon.vertices.begin(), polygon.vertices.end());
      std::reverse(positions.begin(), positions.end());
    }
    Point3 normal;
    if (corners == 3)
      TriangleNormal(normal, positions[0], positions[1], positions[2]);
    else
      PolygonNormalOf(normal, positions);
    // Final check against the face's own normal: an order that still faces away is turned. A zero
    // dot product, as from a degenerate polygon, leaves it unchanged.
    if (sideNormal.Dot(normal) < 0.0f) std::reverse(polygon.vertices.begin(), polygon.vertices.end());
    polygons.push_back(std::move(polygon));
    WriteTexture(records_[static_cast<size_t>(record)]);
  }
}

// Runs on demand for records that polygons use, so a material no shown face needs produces no
// file. A record holds a material or an image, not both; the default and untextured records pass
// through without writing.
void ImporterSkp::WriteTexture(Record& record) {
  if (record.written) return;
  AppServices* services = GetAppServices();
  if (record.material) {
    SkpTexture* texture = record.material->Texture();
    if (texture && record.material->TextureUsable()) {
      services->Log(QStringLiteral("Writing: %1").arg(record.texturePath));
      texture->WriteTo(record.texturePath);
      record.written = true;
    }
  } else if (record.image && writer_) {
    const int handle = writer_->LoadImage(*record.image);
    // Without a usable handle the record stays unwritten, so another image sharing it tries again.
    if (handle > 0) {
      services->Log(QStringLiteral("Writing: %1").arg(record.texturePath));
      writer_->WriteImage(handle, record.texturePath);
      record.written = true;
    }
  }
}

std::unique_ptr<Model> ImportSkpFile(ImporterSkp& importer, const QString& sourcePath,
                                     const QString& destinationPath, bool& libraryFailed) {
  return importer.Import(sourcePath, destinationPath, libraryFailed);
}
