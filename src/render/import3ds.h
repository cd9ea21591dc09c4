#pragma once
// The 3D Studio (.3ds) model importer: reads the file's chunk tree into
// named mesh objects and materials and builds a new in-memory Model of them
// (one part per mesh object, one mesh per run of faces that share a map and
// a colour), centred on the origin in plan and standing on the ground.
//
// The file's z axis is up and ours is y: positions, matrices and the rows of
// the matrices exchange y and z, and every face is stored with its corners
// reversed. Coordinates are taken as inches, as they stand.
//
// The file is outside input. Every count is checked against the chunk that
// holds it, every chunk against its parent, the nesting depth is bounded and
// every face corner against its object's vertices: a damaged file fails the
// import ("3DS Import failed - error reading file" in the log) and never
// reads outside its bytes or allocates more than its counts allow.

#include <QHash>
#include <QString>
#include <cstdint>
#include <memory>
#include <vector>

#include "geometry/matrix4.h"
#include "geometry/vertex.h"

class DataStream;
class Model;
class Texture;

// One triangle: three vertex indices and, while reading, the index of its
// group name (the material index once the model is built).
struct Face3ds {
  uint32_t a = 0;
  uint32_t b = 0;
  uint32_t c = 0;
  uint32_t material = 0;
};

// One named mesh object.
struct Mesh3ds {
  QString name;
  std::vector<Vertex> vertices;
  std::vector<Face3ds> faces;
  Matrix4 matrix;
};

// One material entry: name, map file name, diffuse colour (ARGB).
struct Material3ds {
  QString name;
  QString mapName;
  uint32_t colour = 0xFFFFFFFFu;
};

class Importer3ds {
 public:
  // The chunk ids this reader looks at.
  enum ChunkId : uint16_t {
    kMain = 0x4D4D,
    kEditor = 0x3D3D,
    kNamedObject = 0x4000,
    kTriangleMesh = 0x4100,
    kPointArray = 0x4110,
    kFaceArray = 0x4120,
    kFaceMaterialGroup = 0x4130,
    kTextureCoordinates = 0x4140,
    kLocalMatrix = 0x4160,
    kMaterialEntry = 0xAFFF,
    kMaterialName = 0xA000,
    kDiffuseColour = 0xA020,
    kColour24 = 0x0011,
    kTextureMap1 = 0xA200,
    kMapFileName = 0xA300,
  };
  // Names are read up to this many bytes; the rest of a longer name is
  // skipped.
  static constexpr int kMaxNameBytes = 4095;
  // Chunks nest at most this deep; a deeper file is damaged.
  static constexpr int kMaxDepth = 64;

  Importer3ds();
  ~Importer3ds();
  Importer3ds(const Importer3ds&) = delete;
  Importer3ds& operator=(const Importer3ds&) = delete;

  // Reads one chunk and everything inside it from the stream's position.
  // False when the chunk is damaged: a read comes up short, a count does not
  // fit its chunk, a chunk is shorter than its header, the nesting is too
  // deep, or an object or material chunk comes before its object or
  // material.
  bool ReadChunk(DataStream& stream);

  // Bytes up to and including a 0 byte, the text read as Windows-1252 (at
  // most kMaxNameBytes of it). False when the stream ends first.
  static bool ReadString(DataStream& stream, QString& out);

  // Every vertex normal recomputed from the faces: the unit face normals of
  // (r - p) x (p - q) summed per corner, then scaled to unit length; a
  // vertex without a usable sum gets (0, 1, 0). The faces' indices must lie
  // within the vertices.
  static void ComputeVertexNormals(std::vector<Vertex>& vertices,
                                   const std::vector<Face3ds>& faces);

  // The model of the file, or null (the reason logged). The destination
  // path gives the folder texture maps are copied into and, with its base
  // name followed by "_", the prefix of the copies. The caller owns the
  // model; it is not registered with any resource manager.
  std::unique_ptr<Model> Import(const QString& sourcePath, const QString& destinationPath);

  // What was read (for the model and for tests).
  const std::vector<std::unique_ptr<Mesh3ds>>& Objects() const { return objects_; }
  const std::vector<std::unique_ptr<Material3ds>>& Materials() const { return materials_; }
  const std::vector<QString>& GroupNames() const { return groupNames_; }

 private:
  // Chunk ends are 64-bit: a chunk's start plus its length may pass 4 GB.
  bool ReadChunkAt(DataStream& stream, uint64_t parentEnd, int depth);
  bool ReadChildren(DataStream& stream, uint64_t end, int depth);
  bool ReadPointArray(DataStream& stream, uint64_t end);
  bool ReadFaceArray(DataStream& stream, uint64_t end, int depth);
  bool ReadFaceGroup(DataStream& stream, uint64_t end);
  bool ReadTextureCoordinates(DataStream& stream, uint64_t end);
  bool ReadLocalMatrix(DataStream& stream, uint64_t end);
  bool ReadMapName(DataStream& stream);
  // The group name's index, added when new (compared without regard to
  // case).
  uint32_t GroupIndex(const QString& name);
  std::unique_ptr<Model> BuildModel();

  std::vector<std::unique_ptr<Mesh3ds>> objects_;
  std::vector<QString> groupNames_;
  std::vector<std::unique_ptr<Material3ds>> materials_;
  bool inDiffuse_ = false;
  QString sourceFolder_;
  QString destinationFolder_;
  QString texturePrefix_;
  QHash<QString, uint32_t> groupIndex_;  // case-folded name -> index
};

// Imports the file with the importer (see Importer3ds::Import).
std::unique_ptr<Model> Import3dsFile(Importer3ds& importer, const QString& sourcePath,
                                     const QString& destinationPath);

// A texture map named by an imported model, copied next to the imported
// model: null when the name is not a picture kind (GetFileType 0) or no file
// is found. The file is the name itself when it has a folder part and
// exists, else the name's file name in the source folder. The copy is the
// destination folder + prefix + the map's file name (an older copy is
// overwritten) and its texture is returned (the render services' texture
// of the copy's path).
Texture* CopyImportTexture(const QString& mapName, const QString& sourceFolder,
                           const QString& destinationFolder, const QString& prefix);
