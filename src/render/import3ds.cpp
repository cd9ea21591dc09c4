/*
 * Turns a .3ds chunk tree into a Model in two phases. While reading, ReadChunkAt dispatches on the
 * chunk id and ReadChildren calls it again for nested chunks; the handlers write to the newest
 * object or material, so the order of chunks decides what belongs together. Texture maps are
 * copied during this phase, which is why Import sets the folders and prefix first. BuildModel then
 * checks the corner indices, resolves group names to materials and emits the parts and meshes. It
 * rewrites the objects in place, so it can run only once on what was read.
 */
#include "render/import3ds.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <algorithm>
#include <cmath>
#include <cstring>

#include "core/datastream.h"
#include "core/designfile.h"
#include "core/filemgr.h"
#include "geometry/color.h"
#include "geometry/point.h"
#include "render/cp1252.h"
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

// Two bytes of id and four of length; the length stored in the file counts these six bytes too.
constexpr uint32_t kHeaderSize = 6;

// The main window's wait cursor while an import runs.
struct WaitCursor {
  // Tied to scope so that every return from Import, failed or not, pairs BeginWait with EndWait. A
  // copy would call EndWait a second time, hence the deleted copying.
  WaitCursor() { GetDesignFileHooks()->BeginWait(); }
  ~WaitCursor() { GetDesignFileHooks()->EndWait(); }
  WaitCursor(const WaitCursor&) = delete;
  WaitCursor& operator=(const WaitCursor&) = delete;
};

bool ReadBytes(DataStream& stream, void* out, uint32_t count) {
  return stream.Read(out, count) == count;
}

bool ReadU16(DataStream& stream, uint16_t& out) {
  uint8_t b[2];
  if (!ReadBytes(stream, b, 2)) return false;
  // Low byte first, whatever the host's own order: the bytes 00 41 give 0x4100.
  out = static_cast<uint16_t>(b[0] | (b[1] << 8));
  return true;
}

bool ReadU32(DataStream& stream, uint32_t& out) {
  uint8_t b[4];
  if (!ReadBytes(stream, b, 4)) return false;
  // Each byte is widened to unsigned before shifting; as an int, a top byte of 0x80 or more would
  // overflow when shifted by 24.
  out = static_cast<uint32_t>(b[0]) | (static_cast<uint32_t>(b[1]) << 8) |
        (static_cast<uint32_t>(b[2]) << 16) | (static_cast<uint32_t>(b[3]) << 24);
  return true;
}

// Little-endian floats, n of them.
bool ReadFloats(DataStream& stream, float* out, int n) {
  for (int i = 0; i < n; ++i) {
    uint32_t bits = 0;
    if (!ReadU32(stream, bits)) return false;
    // Takes over the bit pattern instead of converting the number: 0x3F800000 becomes 1.0.
    std::memcpy(&out[i], &bits, sizeof(float));
  }
  return true;
}

// Whether `bytes` more bytes lie within the chunk ending at `end`.
bool FitsInChunk(DataStream& stream, uint64_t end, uint64_t bytes) {
  const uint64_t position = stream.Tell();
  // The comparison has to come before the subtraction, which would wrap to a huge number if the
  // position were past the end.
  return position <= end && bytes <= end - position;
}

void SeekTo(DataStream& stream, uint64_t position) {
  const uint64_t size = stream.GetSize();
  // The clamp to the file size must precede the cast: an end of 0x100000006 cut to 32 bits would
  // be 6, sending the reader back to the start of the file.
  stream.Seek(static_cast<uint32_t>(std::min(position, size)));
}

// The file named in the folder, its name compared without regard to case
// when no file has it exactly. Empty when there is none.
QString FindInFolder(const QString& folder, const QString& name) {
  // FindMapFile passes an empty folder when a sub-folder is missing or refused; QDir would take an
  // empty path as the current directory.
  if (name.isEmpty() || folder.isEmpty()) return {};
  const QString exact = QDir(folder).filePath(name);
  if (QFileInfo(exact).isFile()) return exact;
  const QDir dir(folder);
  const QStringList entries = dir.entryList(QDir::Files | QDir::Hidden);
  for (const QString& entry : entries)
    if (entry.compare(name, Qt::CaseInsensitive) == 0) return dir.filePath(entry);
  return {};
}

// The sub-folder of the folder with the name (compared without regard to
// case when none has it exactly); empty when there is none.
QString FindSubFolder(const QString& folder, const QString& name) {
  const QDir dir(folder);
  if (QFileInfo(dir.filePath(name)).isDir()) return dir.filePath(name);
  for (const QString& entry : dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden))
    if (entry.compare(name, Qt::CaseInsensitive) == 0) return dir.filePath(entry);
  return {};
}

// The map file a model names, looked for beside the model: under its
// relative folder below the model's folder (never above it), then by its
// bare file name in the model's folder. Drive letters and absolute folders
// of the machine the model was made on are not followed: a name read from
// the file must not pick files elsewhere on this system.
QString FindMapFile(const QString& mapName, const QString& sourceFolder) {
  QString path = mapName;
  path.replace(u'\\', u'/');
  const QStringList parts = path.split(u'/', Qt::SkipEmptyParts);
  if (parts.isEmpty()) return {};
  const QString& fileName = parts.last();
  const bool absolute = path.startsWith(u'/') || (path.size() >= 2 && path[1] == u':');
  if (parts.size() > 1 && !absolute) {
    QString folder = sourceFolder;
    for (int i = 0; i + 1 < parts.size() && !folder.isEmpty(); ++i) {
      if (parts[i] == QStringLiteral(".")) continue;
      // A ".." part empties the folder, which ends the loop and makes the lookup below find
      // nothing. So "..\maps\wood.bmp" is looked for only as wood.bmp in the source folder.
      folder = parts[i] == QStringLiteral("..") ? QString() : FindSubFolder(folder, parts[i]);
    }
    const QString found = FindInFolder(folder, fileName);
    if (!found.isEmpty()) return found;
  }
  return FindInFolder(sourceFolder, fileName);
}

QString FolderOf(const QString& path) {
  // A relative path is resolved against the current directory. The slash is added only when
  // missing, because a root folder already ends with one.
  const QFileInfo info(path);
  QString folder = info.absolutePath();
  if (!folder.endsWith(u'/')) folder += u'/';
  return folder;
}

Color4 ColourOf(uint32_t argb) {
  // Scales each byte to 0..1 in the order red, green, blue, alpha: 0xFF804000 gives about (0.50,
  // 0.25, 0, 1).
  return Color4(((argb >> 16) & 0xFF) / 255.0f, ((argb >> 8) & 0xFF) / 255.0f,
                (argb & 0xFF) / 255.0f, (argb >> 24) / 255.0f);
}

// (x, y, z, 1) x M.
void TransformPosition(const Matrix4& m, Vertex& v) {
  // The old coordinates are kept aside because v.x and v.y are overwritten while later lines still
  // need them. Normals are left alone; BuildModel computes them after this step.
  const float x = v.x, y = v.y, z = v.z;
  v.x = x * m.m[0] + y * m.m[4] + z * m.m[8] + m.m[12];
  v.y = x * m.m[1] + y * m.m[5] + z * m.m[9] + m.m[13];
  v.z = x * m.m[2] + y * m.m[6] + z * m.m[10] + m.m[14];
}

}  // namespace

Texture* CopyImportTexture(const QString& mapName, const QString& sourceFolder,
                           const QString& destinationFolder, const QString& prefix) {
  if (GetFileType(mapName) != kFilePicture) return nullptr;
  const QString source = FindMapFile(mapName, sourceFolder);
  if (source.isEmpty()) return nullptr;
  QDir().mkpath(destinationFolder);
  const QString copy = QDir(destinationFolder).filePath(prefix + QFileInfo(source).fileName());
  // QFile::copy does not overwrite, so an older copy is removed first. When source and copy are
  // the same path, that removal would delete the map itself, so both steps are skipped.
  if (QFileInfo(copy).absoluteFilePath() != QFileInfo(source).absoluteFilePath()) {
    QFile::remove(copy);
    QFile::copy(source, copy);
  }
  // QFile::copy also takes over the source's permissions; this keeps a map from a read-only place
  // from leaving a copy its owner cannot write.
  QFile::setPermissions(copy, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                  QFileDevice::ReadGroup | QFileDevice::ReadOther);
  TouchFile(copy);
  RenderServices* services = GetRenderServices();
  return services ? services->GetTexture(copy) : nullptr;
}

Importer3ds::Importer3ds() = default;
Importer3ds::~Importer3ds() = default;

bool Importer3ds::ReadString(DataStream& stream, QString& out) {
  QByteArray bytes;
  for (;;) {
    char c = 0;
    if (stream.Read(&c, 1) != 1) return false;
    if (c == 0) break;
    // Bytes beyond the limit are still consumed, so the stream ends up just after the 0 byte and
    // the fields that follow a long name are read from the right place.
    if (bytes.size() < kMaxNameBytes) bytes.append(c);
  }
  out = DecodeCp1252(bytes.constData(), static_cast<int>(bytes.size()));
  return true;
}

// The outermost chunk has no parent to bound it, so only its own length sets its end.
bool Importer3ds::ReadChunk(DataStream& stream) { return ReadChunkAt(stream, UINT64_MAX, 0); }

bool Importer3ds::ReadChildren(DataStream& stream, uint64_t end, int depth) {
  const uint64_t size = stream.GetSize();
  while (stream.Tell() < end) {
    // A few bytes of padding at the end of a chunk hold no chunk. Where the
    // chunk claims more than the file holds, the header read comes up short.
    if (end - stream.Tell() < kHeaderSize && end <= size) break;
    if (!ReadChunkAt(stream, end, depth + 1)) return false;
  }
  return true;
}

bool Importer3ds::ReadChunkAt(DataStream& stream, uint64_t parentEnd, int depth) {
  if (depth > kMaxDepth) return false;
  const uint64_t start = stream.Tell();
  uint16_t id = 0;
  uint32_t length = 0;
  if (!ReadU16(stream, id) || !ReadU32(stream, length)) return false;
  // A chunk shorter than its header cannot be stepped over.
  if (length < kHeaderSize) return false;
  // A chunk reaching past its parent ends with its parent, so that reading
  // always moves forward and no byte is read twice.
  const uint64_t end = std::min<uint64_t>(start + length, parentEnd);

  bool ok = true;
  // The newest entries as they were before this chunk adds its own. The lists hold unique_ptrs, so
  // these pointers survive a list growing during nested reads.
  Mesh3ds* object = objects_.empty() ? nullptr : objects_.back().get();
  Material3ds* material = materials_.empty() ? nullptr : materials_.back().get();
  switch (id) {
    case kMain:
    case kEditor:
    case kTriangleMesh:
    case kTextureMap1:
      ok = ReadChildren(stream, end, depth);
      break;
    case kNamedObject: {
      // Added before the children are read, because their handlers write to the last object. A
      // name that cannot be read does not fail the import by itself; the object just stays
      // unnamed.
      objects_.push_back(std::make_unique<Mesh3ds>());
      QString name;
      if (ReadString(stream, name)) objects_.back()->name = name;
      ok = ReadChildren(stream, end, depth);
      break;
    }
    case kPointArray:
      // Only the first point array that holds points is used; a later one in the same object is
      // stepped over.
      ok = object && (!object->vertices.empty() || ReadPointArray(stream, end));
      break;
    case kFaceArray:
      // As with points, the first filled face array wins. A later one is skipped together with the
      // material groups nested in it.
      ok = object && (!object->faces.empty() || ReadFaceArray(stream, end, depth));
      break;
    case kFaceMaterialGroup:
      ok = object && ReadFaceGroup(stream, end);
      break;
    case kTextureCoordinates:
      ok = object && ReadTextureCoordinates(stream, end);
      break;
    case kLocalMatrix:
      ok = object && ReadLocalMatrix(stream, end);
      break;
    case kMaterialEntry:
      materials_.push_back(std::make_unique<Material3ds>());
      ok = ReadChildren(stream, end, depth);
      break;
    case kMaterialName: {
      QString name;
      ok = material && ReadString(stream, name);
      if (ok) material->name = name;
      break;
    }
    case kDiffuseColour:
      if (!material) {
        ok = false;
        break;
      }
      inDiffuse_ = true;
      ok = ReadChildren(stream, end, depth);
      inDiffuse_ = false;
      break;
    case kColour24:
      // A colour counts only while inDiffuse_ is set; elsewhere it is passed over without error.
      // Alpha is made opaque, so the bytes FF 80 00 give 0xFFFF8000.
      if (inDiffuse_ && material) {
        uint8_t rgb[3];
        ok = FitsInChunk(stream, end, 3) && ReadBytes(stream, rgb, 3);
        if (ok)
          material->colour = 0xFF000000u | (static_cast<uint32_t>(rgb[0]) << 16) |
                             (static_cast<uint32_t>(rgb[1]) << 8) | rgb[2];
      }
      break;
    case kMapFileName:
      ok = material && ReadMapName(stream);
      break;
    default:
      break;  // skipped whole
  }
  if (!ok) return false;
  // Whatever a handler left unread, or an unknown chunk read as nothing, is skipped here, so the
  // next sibling starts at the right byte.
  SeekTo(stream, end);
  return true;
}

bool Importer3ds::ReadPointArray(DataStream& stream, uint64_t end) {
  Mesh3ds& object = *objects_.back();
  uint16_t count = 0;
  // Checked before the resize, at 12 bytes (three floats) a point: a count of 1000 needs 12000
  // bytes left in the chunk.
  if (!ReadU16(stream, count) || !FitsInChunk(stream, end, uint64_t{count} * 12)) return false;
  object.vertices.resize(count);
  for (Vertex& v : object.vertices) {
    float p[3];
    if (!ReadFloats(stream, p, 3)) return false;
    // The point (1, 2, 3) of the file is stored as (1, 3, 2). The normal is a placeholder until
    // ComputeVertexNormals; u and v stay 0 unless matching texture coordinates follow.
    v = Vertex{p[0], p[2], p[1], 0.0f, 1.0f, 0.0f, 0.0f, 0.0f};
  }
  return true;
}

bool Importer3ds::ReadFaceArray(DataStream& stream, uint64_t end, int depth) {
  Mesh3ds& object = *objects_.back();
  uint16_t count = 0;
  if (!ReadU16(stream, count) || !FitsInChunk(stream, end, uint64_t{count} * 8)) return false;
  object.faces.resize(count);
  for (Face3ds& face : object.faces) {
    uint16_t a = 0, b = 0, c = 0, flags = 0;
    if (!ReadU16(stream, a) || !ReadU16(stream, b) || !ReadU16(stream, c) ||
        !ReadU16(stream, flags))
      return false;
    // Exchanging two axes mirrors the shape and so turns each triangle's winding; storing corners
    // (0, 1, 2) as (2, 1, 0) turns it back. The flags are read only to step over them.
    face = Face3ds{c, b, a, 0};
  }
  // Material groups nest behind the face list. They are read now, when the faces they point to
  // exist.
  return ReadChildren(stream, end, depth);
}

uint32_t Importer3ds::GroupIndex(const QString& name) {
  // The map is keyed by the folded name, while groupNames_ keeps the spelling met first: "Wood"
  // and then "WOOD" share one index.
  const QString key = name.toCaseFolded();
  auto found = groupIndex_.constFind(key);
  if (found != groupIndex_.constEnd()) return found.value();
  const auto index = static_cast<uint32_t>(groupNames_.size());
  groupNames_.push_back(name);
  groupIndex_.insert(key, index);
  return index;
}

bool Importer3ds::ReadFaceGroup(DataStream& stream, uint64_t end) {
  Mesh3ds& object = *objects_.back();
  QString name;
  if (!ReadString(stream, name)) return false;
  const uint32_t group = GroupIndex(name);
  uint16_t count = 0;
  if (!ReadU16(stream, count) || !FitsInChunk(stream, end, uint64_t{count} * 2)) return false;
  for (uint16_t i = 0; i < count; ++i) {
    uint16_t face = 0;
    if (!ReadU16(stream, face)) return false;
    // Numbers beyond the face list are ignored rather than failing the import. A face listed in
    // several groups ends up in the one read last.
    if (face < object.faces.size()) object.faces[face].material = group;
  }
  return true;
}

bool Importer3ds::ReadTextureCoordinates(DataStream& stream, uint64_t end) {
  Mesh3ds& object = *objects_.back();
  uint16_t count = 0;
  if (!ReadU16(stream, count)) return false;
  // Coordinates pair with vertices by position, so a list of another length, or one that comes
  // before the points, cannot be matched. The vertices then keep their (0, 0).
  if (count == 0 || count != object.vertices.size()) return true;  // skipped
  if (!FitsInChunk(stream, end, uint64_t{count} * 8)) return false;
  for (Vertex& v : object.vertices) {
    float uv[2];
    if (!ReadFloats(stream, uv, 2)) return false;
    v.u = uv[0];
    // Flips the vertical texture direction: 0.25 in the file becomes 0.75.
    v.v = 1.0f - uv[1];
  }
  return true;
}

bool Importer3ds::ReadLocalMatrix(DataStream& stream, uint64_t end) {
  float f[12];
  if (!FitsInChunk(stream, end, sizeof(f)) || !ReadFloats(stream, f, 12)) return false;
  // The file holds three axis rows and then the position. Both the y and z rows and the y and z
  // columns change places, to agree with the points read by ReadPointArray; an identity matrix
  // stays an identity.
  objects_.back()->matrix = Matrix4(f[0], f[2], f[1], 0, f[6], f[8], f[7], 0, f[3], f[5], f[4], 0,
                                    f[9], f[11], f[10], 1);
  return true;
}

bool Importer3ds::ReadMapName(DataStream& stream) {
  Material3ds& material = *materials_.back();
  if (!ReadString(stream, material.mapName)) return false;
  // With a texture found, its name replaces the one in the file. Otherwise the file's name stays
  // and still takes part in the sorting and run splitting of BuildModel.
  if (Texture* texture =
          CopyImportTexture(material.mapName, sourceFolder_, destinationFolder_, texturePrefix_))
    material.mapName = texture->GetName();
  return true;
}

void Importer3ds::ComputeVertexNormals(std::vector<Vertex>& vertices,
                                       const std::vector<Face3ds>& faces) {
  std::vector<Point3> sums(vertices.size());
  for (const Face3ds& face : faces) {
    const Vertex& vp = vertices[face.a];
    const Vertex& vq = vertices[face.b];
    const Vertex& vr = vertices[face.c];
    const Point3 p(vp.x, vp.y, vp.z), q(vq.x, vq.y, vq.z), r(vr.x, vr.y, vr.z);
    // Same direction as (q - p) x (r - p): p at the origin, q = (0, 0, 1) and r = (1, 0, 0) give
    // (0, 1, 0). Normalizing before summing gives large and small faces equal weight at a shared
    // corner.
    Point3 n = (r - p).Cross(p - q);
    n.Normalize();
    sums[face.a] = sums[face.a] + n;
    sums[face.b] = sums[face.b] + n;
    sums[face.c] = sums[face.c] + n;
  }
  for (size_t i = 0; i < vertices.size(); ++i) {
    Point3 n = sums[i];
    // Written as a negated "greater than" so that a NaN length also takes the upward fallback.
    if (!(n.Normalize() > kSmallLength)) n = Point3(0.0f, 1.0f, 0.0f);
    vertices[i].nx = n.x;
    vertices[i].ny = n.y;
    vertices[i].nz = n.z;
  }
}

std::unique_ptr<Model> Importer3ds::Import(const QString& sourcePath,
                                           const QString& destinationPath) {
  WaitCursor wait;
  AppServices* services = GetAppServices();
  // These must be set before ReadChunk, because ReadMapName copies textures while the file is
  // being read. Copies already made stay on disk if the import fails later.
  sourceFolder_ = FolderOf(sourcePath);
  destinationFolder_ = FolderOf(destinationPath);
  texturePrefix_ = GetFileBaseName(destinationPath) + QStringLiteral("_");
  services->Log(QStringLiteral("Importing %1 to %2").arg(sourcePath, destinationPath));
  QDir().mkpath(destinationFolder_);

  // The file the user chose lies anywhere: it is read as it is named, not
  // through the data folders.
  StdFileMgr files;
  std::unique_ptr<MemStream> stream = files.Open(sourcePath, kTextBinary);
  // Reads a single outermost chunk; anything after it in the file is not looked at.
  if (!stream || !ReadChunk(*stream)) {
    services->Log(QStringLiteral("3DS Import failed - error reading file"));
    return nullptr;
  }
  stream.reset();
  return BuildModel();
}

std::unique_ptr<Model> Importer3ds::BuildModel() {
  AppServices* services = GetAppServices();
  // Every corner must name a vertex of its object.
  for (const auto& object : objects_) {
    // An object lacking points or faces is passed over here and again when parts are built, so
    // front() below is never called on an empty face list.
    if (object->vertices.empty() || object->faces.empty()) continue;
    const size_t count = object->vertices.size();
    for (const Face3ds& face : object->faces)
      if (face.a >= count || face.b >= count || face.c >= count) {
        services->Log(QStringLiteral("3DS Import failed - error reading file"));
        return nullptr;
      }
  }

  if (materials_.empty()) {
    // One white material without a map stands in. The group list shrinks to one entry, and faces
    // with a higher group index fall back to material 0 through the size test below.
    materials_.push_back(std::make_unique<Material3ds>());
    groupNames_.assign(1, QStringLiteral("Default"));
  }
  // Brings materials of equal colour and map next to each other, so that faces sorted by material
  // index form one unbroken run for them even when their names differ. This has to precede the
  // name lookup, which stores positions in the sorted list.
  std::stable_sort(materials_.begin(), materials_.end(),
                   [](const std::unique_ptr<Material3ds>& a, const std::unique_ptr<Material3ds>& b) {
                     if (a->colour != b->colour) return a->colour < b->colour;
                     return a->mapName.compare(b->mapName, Qt::CaseInsensitive) < 0;
                   });

  auto model = std::make_unique<Model>(
      QStringLiteral("Import3DS%1").arg(services->NextRunningNumber()));
  model->MakeEmpty();

  // Group names to materials: the first of the sorted list with the name,
  // else the first of the list. A face outside every group keeps field 0.
  QHash<QString, uint32_t> firstByName;
  for (size_t i = 0; i < materials_.size(); ++i) {
    const QString key = materials_[i]->name.toCaseFolded();
    if (!firstByName.contains(key)) firstByName.insert(key, static_cast<uint32_t>(i));
  }
  std::vector<uint32_t> mapping(groupNames_.size(), 0);
  for (size_t i = 0; i < groupNames_.size(); ++i)
    mapping[i] = firstByName.value(groupNames_[i].toCaseFolded(), 0);

  Part* root = model->RootPart();
  for (const auto& objectPtr : objects_) {
    Mesh3ds& object = *objectPtr;
    if (object.vertices.empty() || object.faces.empty()) continue;
    auto part = std::make_unique<Part>(object.name, model.get());
    part->SetMatrix(object.matrix);
    // The file holds world positions; the part's matrix puts them back.
    Matrix4 inverse = object.matrix;
    inverse.Invert();
    for (Vertex& v : object.vertices) TransformPosition(inverse, v);

    // From here on the field holds an index into materials_ instead of a group index. Remapping a
    // second time would pick wrong materials.
    for (Face3ds& face : object.faces)
      face.material = face.material < mapping.size() ? mapping[face.material] : 0;
    std::stable_sort(object.faces.begin(), object.faces.end(),
                     [](const Face3ds& a, const Face3ds& b) { return a.material < b.material; });
    // Follows the move into part space, so the normals come out in the same space as the
    // positions.
    ComputeVertexNormals(object.vertices, object.faces);

    MeshBuilder builder(true);
    const Material3ds* first = materials_[object.faces.front().material].get();
    QString runMap = first->mapName;
    uint32_t runColour = first->colour;
    // Emits the triangles gathered so far under the run's colour and map, or nothing if there are
    // none, and empties the builder. It reads runMap and runColour by reference, so it must be
    // called before they change.
    auto closeRun = [&] {
      if (builder.TriangleCount() >= 1 && builder.VertexCount() > 2) {
        const RenderMaterial material(ColourOf(runColour), runMap, 0, 0, true);
        part->AddBuiltMesh(builder, material, true);
      }
      builder.ClearVertices();
    };
    for (const Face3ds& face : object.faces) {
      // Skips only faces whose three corners are all the same vertex; one with two equal corners
      // still goes to the builder.
      if (face.a == face.b && face.b == face.c) continue;
      const Material3ds& material = *materials_[face.material];
      if (material.colour != runColour ||
          material.mapName.compare(runMap, Qt::CaseInsensitive) != 0) {
        closeRun();
        runMap = material.mapName;
        runColour = material.colour;
      }
      builder.AddTriangle(object.vertices[face.a], object.vertices[face.b],
                          object.vertices[face.c]);
    }
    // The loop closes a run only when the next one starts, so the last run is closed here.
    closeRun();
    // Ownership passes to the root part. A part that got no mesh is destroyed at the end of the
    // pass instead.
    if (part->MeshCount() > 0) root->AddChild(part.release());
  }

  std::vector<Mesh*> meshes;
  model->CollectMeshes(meshes);
  if (meshes.empty()) {
    services->Log(QStringLiteral("3DS Import failed - model is empty"));
    return nullptr;
  }
  for (Mesh* mesh : meshes) mesh->ComputeBounds();
  const BoundingBox box = model->GetBounds(false);
  const Point3 centre = (box.min + box.max) * 0.5f;
  // Centres x and z and lifts or lowers the lowest point to y = 0: a box from (10, 2, 10) to (30,
  // 8, 50) is moved by (-20, -2, -30).
  model->SetRootMatrix(Matrix4::Translation(-centre.x, -box.min.y, -centre.z));
  model->BakeTransforms(true);
  services->Log(QStringLiteral("3DS Import successful"));
  return model;
}

std::unique_ptr<Model> Import3dsFile(Importer3ds& importer, const QString& sourcePath,
                                     const QString& destinationPath) {
  return importer.Import(sourcePath, destinationPath);
}
