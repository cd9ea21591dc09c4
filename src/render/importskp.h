#pragma once
// The SketchUp (.skp) model importer. The file format is closed: the
// importer never parses it but walks a document through a reader, the
// abstract interface below, and builds a new in-memory Model of what the
// reader shows it:
//
// - every shown face gives polygons for both of its sides, each side with
//   its own material, texture coordinates and normals;
// - every shown image gives a textured rectangle, front and back;
// - every shown group and component instance gives a child part carrying
//   its transform; a component definition's geometry is built once and
//   shared by its further instances;
// - every document material gives a material record with colour, opacity
//   and, when textured, a PNG file written next to the destination;
// - polygons are merged into one mesh per material and part; the model is
//   centred on the origin in plan and stands on the ground.
//
// The reader's z axis is up and ours is y: positions, normals and matrices
// exchange y and z; polygon windings are then set from the normals.
//
// No reader for the format exists on this system, so LoadSkpReader gives
// none unless a reader has been registered (SetSkpReaderFactory); the
// import then fails with the library-failed flag set and the caller tells
// the user that the format cannot be read here.
//
// Everything a reader answers is outside input: counts and corner numbers
// are checked, nesting is bounded (a document that nests deeper than
// kMaxNesting, or loops, fails the import), and a reader call that fails
// throws SkpReaderError, which ends the import with nothing.

#include <QHash>
#include <QString>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "geometry/matrix4.h"
#include "geometry/vertex.h"

class Model;
class Part;

// ---- The reader's side.

// Thrown by a reader call that fails: the reader's result code and the
// interface it came from.
struct SkpReaderError {
  int32_t code = 0;
  QString interfaceName;
};

struct SkpVector {
  double x = 0.0;
  double y = 0.0;
  double z = 0.0;
};

// A transform: 16 doubles, four rows of four, in the reader's axes.
struct SkpTransform {
  double m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
};

class SkpLayer {
 public:
  virtual ~SkpLayer() = default;
  virtual bool IsShown() const = 0;
};

class SkpTexture {
 public:
  virtual ~SkpTexture() = default;
  // The picture's own file name (as the document stores it).
  virtual QString FileName() const = 0;
  // The size of one repeat in model units.
  virtual double Width() const = 0;
  virtual double Height() const = 0;
  // Writes the picture to the file; false when it could not.
  virtual bool WriteTo(const QString& path) = 0;
};

class SkpMaterial {
 public:
  virtual ~SkpMaterial() = default;
  virtual QString Name() const = 0;
  // A Windows colour value: red in the lowest byte.
  virtual uint32_t Colour() const = 0;
  // Whether the material's texture is to be used.
  virtual bool TextureUsable() const = 0;
  virtual SkpTexture* Texture() const = 0;  // may be null
  virtual double Opacity() const = 0;       // 0 to 1
  virtual bool OpacityApplies() const = 0;
};

// The drawing-element view of a face, image, group or instance.
struct SkpElement {
  bool shown = true;
  bool hasMaterial = false;
  SkpMaterial* material = nullptr;
  SkpLayer* layer = nullptr;
};

class SkpTextureWriter;

// The triangulated view of one face. Polygons and corners count from 1.
class SkpPolygonMesh {
 public:
  virtual ~SkpPolygonMesh() = default;
  virtual int PolygonCount() const = 0;
  virtual int CornerCount(int polygon) const = 0;
  virtual int VertexIndex(int polygon, int corner) const = 0;
  virtual SkpVector Point(int vertex) const = 0;
  virtual SkpVector Normal(int vertex) const = 0;
  // Texture coordinates of the front and back side (x and y used).
  virtual SkpVector FrontUV(int vertex) const = 0;
  virtual SkpVector BackUV(int vertex) const = 0;
};

class SkpFace {
 public:
  virtual ~SkpFace() = default;
  virtual SkpElement Element() const = 0;
  // False when the face has no normal vector.
  virtual bool Normal(SkpVector& out) const = 0;
  virtual SkpMaterial* FrontMaterial() const = 0;  // may be null
  virtual SkpMaterial* BackMaterial() const = 0;   // may be null
  // The face's polygons mapped for the writer; null when there are none.
  virtual std::unique_ptr<SkpPolygonMesh> MakeMesh(SkpTextureWriter& writer) = 0;
};

class SkpImage {
 public:
  virtual ~SkpImage() = default;
  virtual SkpElement Element() const = 0;
  virtual SkpTransform Transform() const = 0;
  virtual QString FileName() const = 0;
  virtual int Width() const = 0;
  virtual int Height() const = 0;
};

class SkpEntities;

class SkpGroup {
 public:
  virtual ~SkpGroup() = default;
  virtual SkpElement Element() const = 0;
  virtual QString Name() const = 0;
  virtual SkpTransform Transform() const = 0;
  virtual SkpEntities* Entities() const = 0;  // may be null
};

class SkpDefinition {
 public:
  virtual ~SkpDefinition() = default;
  virtual QString Name() const = 0;
  // The key that tells instances of one definition apart from others.
  virtual QString Key() const = 0;
  virtual SkpEntities* Entities() const = 0;  // may be null
};

class SkpInstance {
 public:
  virtual ~SkpInstance() = default;
  virtual SkpElement Element() const = 0;
  virtual SkpDefinition* Definition() const = 0;  // may be null
  virtual SkpTransform Transform() const = 0;
};

// One entity list: collections indexed from 0.
class SkpEntities {
 public:
  virtual ~SkpEntities() = default;
  virtual int FaceCount() const = 0;
  virtual SkpFace* Face(int index) const = 0;
  virtual int ImageCount() const = 0;
  virtual SkpImage* Image(int index) const = 0;
  virtual int GroupCount() const = 0;
  virtual SkpGroup* Group(int index) const = 0;
  virtual int InstanceCount() const = 0;
  virtual SkpInstance* Instance(int index) const = 0;
};

class SkpDocument {
 public:
  virtual ~SkpDocument() = default;
  virtual SkpEntities* Entities() const = 0;  // may be null
  virtual int MaterialCount() const = 0;
  virtual SkpMaterial* Material(int index) const = 0;
};

class SkpTextureWriter {
 public:
  virtual ~SkpTextureWriter() = default;
  // A handle of the image's picture, greater than 0 when it is available.
  virtual int LoadImage(SkpImage& image) = 0;
  virtual bool WriteImage(int handle, const QString& path) = 0;
};

class SkpReader {
 public:
  virtual ~SkpReader() = default;
  // The document of the file, or null when the reader cannot open it.
  virtual std::unique_ptr<SkpDocument> OpenFile(const QString& path) = 0;
  virtual SkpTextureWriter* TextureWriter() = 0;  // may be null
};

// Makes readers. None is registered on this system; tests register theirs.
using SkpReaderFactory = std::function<std::unique_ptr<SkpReader>()>;
// Registers the factory (an empty one: none) and returns the previous one.
SkpReaderFactory SetSkpReaderFactory(SkpReaderFactory factory);
// A reader from the registered factory; none (logged) without one.
std::unique_ptr<SkpReader> LoadSkpReader();

// ---- Progress.

// What the import shows while it runs; the interface layer adapts its
// progress dialog. Show receives the flag that a Cancel button sets.
class ImportProgress {
 public:
  virtual ~ImportProgress() = default;
  virtual void Show(const QString& title, bool* cancelFlag) = 0;
  virtual void SetRange(int maximum) = 0;
  virtual void SetPos(int position) = 0;
  virtual void SetMessage(const QString& text) = 0;
  virtual void PumpMessages() = 0;
};

// ---- The importer.

// Rows of the reader's matrix turned into our axes: in each row the second
// and third values exchange, and rows 1 and 2 exchange their first three.
Matrix4 ConvertSkpMatrix(const double values[16]);
Matrix4 GetSkpTransform(const SkpTransform& transform);
// Shown, and on no layer or on a shown one.
bool IsSkpElementShown(const SkpElement& element);

class ImporterSkp {
 public:
  // One material record.
  struct Record {
    QString name;
    QString texturePath;
    QString textureFile;
    QString sourceName;
    uint32_t colour = 0xFFFFFFFFu;
    bool written = false;
    SkpMaterial* material = nullptr;
    SkpImage* image = nullptr;
  };

  // Groups and components nest at most this deep, and a model has at most
  // this many parts (shared groups could otherwise multiply without end).
  static constexpr int kMaxNesting = 100;
  static constexpr int64_t kMaxParts = 1000000;

  // progress may be null (nothing shown, no cancel).
  explicit ImporterSkp(ImportProgress* progress = nullptr);
  ~ImporterSkp();
  ImporterSkp(const ImporterSkp&) = delete;
  ImporterSkp& operator=(const ImporterSkp&) = delete;

  // The model of the file, or null. libraryFailed is set only when no
  // reader could be had. After the call IsCanceled tells a cancelled
  // import apart. The caller owns the model (registered nowhere).
  std::unique_ptr<Model> Import(const QString& sourcePath, const QString& destinationPath,
                                bool& libraryFailed);

  bool IsCanceled() const { return cancel_; }
  const std::vector<Record>& Records() const { return records_; }

 private:
  struct Polygon {
    std::vector<Vertex> vertices;
    int record = 0;
  };

  void ReadDocument(SkpDocument& document);
  void ReadMaterials(SkpDocument& document);
  Part* BuildPart(SkpEntities& entities, const QString& name, const QString& key, int inherited,
                  int depth);
  void AddChildPart(SkpEntities& entities, const SkpElement& element, Part& parent,
                    const QString& name, const QString& key, int inherited,
                    const Matrix4& matrix, int depth);
  void BuildMeshes(SkpEntities& entities, Part& part, int inherited);
  void CollectImages(SkpEntities& entities, std::vector<Polygon>& polygons);
  void CollectFaces(SkpEntities& entities, std::vector<Polygon>& polygons, int inherited);
  void CollectFaceSide(const SkpPolygonMesh& mesh, std::vector<Polygon>& polygons, int record,
                       bool front, const Point3& sideNormal, float su, float sv);
  void ReadGroups(SkpEntities& entities, Part& part, int inherited, int depth);
  void ReadInstances(SkpEntities& entities, Part& part, int inherited, int depth);
  void WriteTexture(Record& record);
  int64_t CountPolygons(SkpEntities& entities, int depth);
  int FindMaterialIndex(const SkpMaterial* material) const;
  QString NextTexturePath();
  // Counts parts made; throws when the model would grow past kMaxParts.
  void CountParts(int64_t count);
  void ShowProgress();

  ImportProgress* progress_;
  std::unique_ptr<SkpReader> reader_;
  std::unique_ptr<SkpDocument> document_;
  SkpTextureWriter* writer_ = nullptr;
  std::unique_ptr<Model> model_;
  std::vector<Part*> definitionParts_;
  QHash<QString, Part*> definitionByKey_;  // case-folded key
  QHash<const SkpEntities*, int64_t> counted_;
  std::vector<Record> records_;
  QString destinationFolder_;
  QString texturePrefix_;
  int64_t polygonTotal_ = 0;
  int64_t polygonsDone_ = 0;
  int64_t partCount_ = 0;
  bool cancel_ = false;
  int textureCounter_ = 0;
};

std::unique_ptr<Model> ImportSkpFile(ImporterSkp& importer, const QString& sourcePath,
                                     const QString& destinationPath, bool& libraryFailed);
