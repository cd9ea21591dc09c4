// The SketchUp importer's scene building on arbitrary documents: the input
// bytes describe what a reader answers (materials, faces with their
// corners, images, groups and component instances that may point at each
// other, hidden elements and layers), and the importer must build a model
// or refuse, with no crash, no hang and no unbounded growth, also when the
// reader answers with corners it does not have or with loops.
#include <QString>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

#include "fuzzworld.h"
#include "render/importskp.h"
#include "render/model.h"
#include "render/nulldevice.h"
#include "render/renderservices.h"
#include "render/texture.h"

namespace {

class InMemoryTextures : public DefaultRenderServices {
 public:
  Texture* GetTexture(const QString& /*key*/, bool hasAlpha, bool mipmapped,
                      bool padded) override {
    return DefaultRenderServices::GetTexture(FormatColorTextureKey(0xFFFFFFFFu), hasAlpha,
                                             mipmapped, padded);
  }
  Texture* GetMaterialTexture(Texture* /*texture*/, MaterialTextureKind /*kind*/) override {
    return GetDefaultTexture();
  }
};

struct Bytes {
  const uint8_t* p;
  size_t n;
  // Past the end it gives zeros instead of failing, so any input, even an empty one, decodes to a
  // complete document; most counts then come out as 0.
  uint8_t Next() {
    if (n == 0) return 0;
    --n;
    return *p++;
  }
};

// The error value that the nodes below throw for a question they cannot answer; the importer has
// to turn it into a refusal or carry on.
SkpReaderError Fail() { return SkpReaderError{-1, QStringLiteral("fuzz")}; }

struct Layer : SkpLayer {
  bool IsShown() const override { return false; }
};

struct Tex : SkpTexture {
  QString file;
  double size = 1;
  QString FileName() const override { return file; }
  double Width() const override { return size; }
  double Height() const override { return size; }
  // Claims success without writing, so no file exists at the path afterwards. The same holds for
  // WriteImage in Writer.
  bool WriteTo(const QString&) override { return true; }
};

struct Mat : SkpMaterial {
  uint32_t colour = 0;
  double opacity = 1;
  bool applies = false;
  Tex* texture = nullptr;
  QString Name() const override { return QStringLiteral("m"); }
  uint32_t Colour() const override { return colour; }
  bool TextureUsable() const override { return true; }
  SkpTexture* Texture() const override { return texture; }
  double Opacity() const override { return opacity; }
  bool OpacityApplies() const override { return applies; }
};

struct PolyMesh : SkpPolygonMesh {
  std::vector<int> corners;
  int PolygonCount() const override { return 1; }
  int CornerCount(int) const override { return static_cast<int>(corners.size()); }
  // Polygon and corner numbers count from 1, hence the shift by one into the vector. The result
  // may still be a vertex that Check refuses.
  int VertexIndex(int polygon, int corner) const override {
    if (polygon != 1 || corner < 1 || corner > static_cast<int>(corners.size())) throw Fail();
    return corners[static_cast<size_t>(corner - 1)];
  }
  // Vertices 1 to 6 exist. Corners are decoded as 0 to 7, so 0 and 7 pass VertexIndex and fail
  // only here, when their data is asked for.
  SkpVector Check(int v, SkpVector value) const {
    if (v < 1 || v > 6) throw Fail();
    return value;
  }
  // Spreads the six vertices over distinct points in the z = 0 plane: vertex 2 gives 2 * 3 % 7 = 6
  // and 2 % 3 = 2, so (6, 2, 0).
  SkpVector Point(int v) const override { return Check(v, {double(v * 3 % 7), double(v % 3), 0}); }
  // Odd vertices get the unit z normal, even ones a zero vector, so the importer also meets
  // normals that cannot be normalised.
  SkpVector Normal(int v) const override { return Check(v, {0, 0, double(v % 2)}); }
  SkpVector FrontUV(int v) const override { return Check(v, {double(v), 1, 0}); }
  SkpVector BackUV(int v) const override { return Check(v, {1, double(v), 0}); }
};

struct FFace : SkpFace {
  SkpElement element;
  Mat* front = nullptr;
  Mat* back = nullptr;
  bool edges = false;
  std::vector<int> corners;
  SkpElement Element() const override { return element; }
  // Reports a normal only when the first corner is odd; a face without corners has none. The out
  // value is filled in either case.
  bool Normal(SkpVector& out) const override {
    out = {0, 0, 1};
    return !corners.empty() && corners[0] % 2;
  }
  SkpMaterial* FrontMaterial() const override { return front; }
  SkpMaterial* BackMaterial() const override { return back; }
  // A face with the edges flag has no mesh, and the caller gets null. Otherwise each call hands
  // over a new mesh with its own copy of the corners.
  std::unique_ptr<SkpPolygonMesh> MakeMesh(SkpTextureWriter&) override {
    if (edges) return nullptr;
    auto mesh = std::make_unique<PolyMesh>();
    mesh->corners = corners;
    return mesh;
  }
};

struct FImage : SkpImage {
  SkpElement element;
  QString file;
  SkpElement Element() const override { return element; }
  SkpTransform Transform() const override { return {}; }
  QString FileName() const override { return file; }
  int Width() const override { return 4; }
  int Height() const override { return 3; }
};

struct FList;

struct FGroup : SkpGroup {
  SkpElement element;
  // Not owned: the Document holds the lists. It may be the list this group sits in, or one that
  // leads back to it.
  FList* list = nullptr;
  SkpTransform transform;
  SkpElement Element() const override { return element; }
  QString Name() const override { return QStringLiteral("g"); }
  SkpTransform Transform() const override { return transform; }
  SkpEntities* Entities() const override;
};

struct FDefinition : SkpDefinition {
  QString key;
  FList* list = nullptr;
  QString Name() const override { return QStringLiteral("d"); }
  QString Key() const override { return key; }
  SkpEntities* Entities() const override;
};

struct FInstance : SkpInstance {
  SkpElement element;
  FDefinition* definition = nullptr;
  SkpTransform transform;
  SkpElement Element() const override { return element; }
  SkpDefinition* Definition() const override { return definition; }
  SkpTransform Transform() const override { return transform; }
};

template <class T>
T* Item(const std::vector<std::unique_ptr<T>>& items, int i) {
  // Lists count from 0, unlike polygons, corners and vertices. A bad index throws rather than
  // returning null.
  if (i < 0 || i >= static_cast<int>(items.size())) throw Fail();
  return items[static_cast<size_t>(i)].get();
}

struct FList : SkpEntities {
  std::vector<std::unique_ptr<FFace>> faces;
  std::vector<std::unique_ptr<FImage>> images;
  std::vector<std::unique_ptr<FGroup>> groups;
  std::vector<std::unique_ptr<FInstance>> instances;
  int FaceCount() const override { return static_cast<int>(faces.size()); }
  SkpFace* Face(int i) const override { return Item(faces, i); }
  int ImageCount() const override { return static_cast<int>(images.size()); }
  SkpImage* Image(int i) const override { return Item(images, i); }
  int GroupCount() const override { return static_cast<int>(groups.size()); }
  SkpGroup* Group(int i) const override { return Item(groups, i); }
  int InstanceCount() const override { return static_cast<int>(instances.size()); }
  SkpInstance* Instance(int i) const override { return Item(instances, i); }
};

// Defined here because turning an FList pointer into an SkpEntities pointer needs the complete
// FList type.
SkpEntities* FGroup::Entities() const { return list; }
SkpEntities* FDefinition::Entities() const { return list; }

struct Writer : SkpTextureWriter {
  int LoadImage(SkpImage&) override { return 1; }
  bool WriteImage(int, const QString&) override { return true; }
};

// The document the bytes describe.
struct Document : SkpDocument {
  std::vector<std::unique_ptr<Mat>> materials;
  std::vector<std::unique_ptr<Tex>> textures;
  std::vector<std::unique_ptr<FList>> lists;
  std::vector<std::unique_ptr<FDefinition>> definitions;
  Layer hidden;

  // Takes its own copy of the cursor and reads in a fixed order. Materials come first because
  // MaterialOf looks them up while the lists are filled.
  explicit Document(Bytes in) {
    const int materialCount = in.Next() % 4;
    for (int i = 0; i < materialCount; ++i) {
      auto m = std::make_unique<Mat>();
      m->colour = in.Next() | (in.Next() << 8) | (in.Next() << 16);
      const uint8_t flags = in.Next();
      // The upper six bits give an opacity from -0.5 to 0.5, so negative values occur. Flags 131
      // means: applies, has a texture, and 32 / 63 - 0.5, about 0.008.
      m->opacity = (flags >> 2) / 63.0 - 0.5;
      m->applies = flags & 1;
      if (flags & 2) {
        auto t = std::make_unique<Tex>();
        t->file = QStringLiteral("t%1.png").arg(in.Next() % 3);
        // Sizes run from 0 to 4, so a texture of zero width and height is possible.
        t->size = static_cast<double>(in.Next() % 5);
        m->texture = t.get();
        textures.push_back(std::move(t));
      }
      materials.push_back(std::move(m));
    }
    const int listCount = 1 + in.Next() % 6;
    // All lists exist before anything is linked, so a definition or group can point at any of
    // them, itself included. There is at least one, which Entities and the remainders by listCount
    // rely on.
    for (int i = 0; i < listCount; ++i) lists.push_back(std::make_unique<FList>());
    for (int i = 0; i < listCount; ++i) {
      auto d = std::make_unique<FDefinition>();
      // Up to six definitions share three keys, so two with the same key can hold different lists.
      d->key = QStringLiteral("k%1").arg(in.Next() % 3);
      d->list = lists[static_cast<size_t>(in.Next() % listCount)].get();
      definitions.push_back(std::move(d));
    }
    for (auto& list : lists) {
      const int faces = in.Next() % 4;
      for (int f = 0; f < faces; ++f) {
        auto face = std::make_unique<FFace>();
        face->element = ElementOf(in);
        const uint8_t m = in.Next();
        // One byte holds three choices: 138 gives front material 138 & 7 = 2, back material 17 & 7
        // = 1, and the top bit set, so no mesh.
        face->front = MaterialOf(m & 7);
        face->back = MaterialOf(m >> 3 & 7);
        face->edges = m & 0x80;
        // Zero to six corners, repeats allowed, so faces with too few corners for a triangle are
        // included.
        const int corners = in.Next() % 7;
        for (int k = 0; k < corners; ++k) face->corners.push_back(in.Next() % 8);
        list->faces.push_back(std::move(face));
      }
      const int images = in.Next() % 3;
      for (int k = 0; k < images; ++k) {
        auto image = std::make_unique<FImage>();
        image->element = ElementOf(in);
        // The base names match those of the material textures, so an image and a material can both
        // ask for t1.png.
        image->file = QStringLiteral("C:\\p\\t%1.png").arg(in.Next() % 3);
        list->images.push_back(std::move(image));
      }
      const int groups = in.Next() % 3;
      for (int k = 0; k < groups; ++k) {
        auto group = std::make_unique<FGroup>();
        group->element = ElementOf(in);
        group->list = lists[static_cast<size_t>(in.Next() % listCount)].get();
        group->transform.m[12] = in.Next();
        group->transform.m[13] = in.Next();
        list->groups.push_back(std::move(group));
      }
      const int instances = in.Next() % 3;
      for (int k = 0; k < instances; ++k) {
        auto instance = std::make_unique<FInstance>();
        instance->element = ElementOf(in);
        instance->definition = definitions[static_cast<size_t>(in.Next() % listCount)].get();
        instance->transform.m[14] = in.Next();
        list->instances.push_back(std::move(instance));
      }
    }
  }
  // Takes the cursor by reference so that the caller's position moves on. Byte 14 gives a shown
  // element on the hidden layer, with its material flag set and material 1.
  SkpElement ElementOf(Bytes& in) {
    const uint8_t b = in.Next();
    SkpElement e;
    e.shown = !(b & 1);
    e.layer = (b & 2) ? &hidden : nullptr;
    // Set apart from the pointer below, so the flag can be true with a null material, or false
    // with a real one.
    e.hasMaterial = b & 4;
    e.material = MaterialOf(b >> 3 & 7);
    return e;
  }
  // Counts from 1; 0 and numbers above the material count mean no material.
  Mat* MaterialOf(int i) {
    return i >= 1 && i <= static_cast<int>(materials.size()) ? materials[static_cast<size_t>(i - 1)].get()
                                                             : nullptr;
  }
  SkpEntities* Entities() const override { return lists[0].get(); }
  int MaterialCount() const override { return static_cast<int>(materials.size()); }
  SkpMaterial* Material(int i) const override { return Item(materials, i); }
};

struct Reader : SkpReader {
  explicit Reader(Bytes b) : bytes(b) {}
  Bytes bytes;
  Writer writer;
  std::unique_ptr<SkpDocument> OpenFile(const QString&) override {
    // Passes a copy of the cursor, so opening again decodes the same document from the first byte.
    return std::make_unique<Document>(bytes);
  }
  SkpTextureWriter* TextureWriter() override { return &writer; }
};

struct World {
  World() {
    SetDevice(&device);
    SetRenderServices(&textures);
    destination = folder.services.programFolder + QStringLiteral("out/temp1.qvm");
  }
  // Declared first, so the application services and file manager are registered before the device
  // and textures are constructed.
  fuzz::ProgramFolder folder{QStringLiteral("data")};
  NullDevice device;
  InMemoryTextures textures;
  QString destination;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 4096) return 0;
  World& world = fuzz::Kept<World>();
  const Bytes bytes{data, size};
  // Set anew for each input, because the captured pointer refers to bytes that belong to this call
  // only.
  SetSkpReaderFactory([bytes] { return std::make_unique<Reader>(bytes); });
  ImporterSkp importer;
  bool libraryFailed = false;
  std::unique_ptr<Model> model =
      ImportSkpFile(importer, QStringLiteral("fuzz.skp"), world.destination, libraryFailed);
  // The factory hands back a reader every time, so a reported library failure counts as an error
  // here.
  if (libraryFailed) std::abort();
  // A null model is an accepted refusal, but a model that is returned must hold a triangle.
  if (model && model->TriangleCount() == 0) std::abort();
  if (model) model->GetBounds(true);
  return 0;
}
