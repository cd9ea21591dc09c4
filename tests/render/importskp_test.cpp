/*
 * Runs the SketchUp importer over documents built in memory and checks the models, log lines and
 * texture files that come out. Small fakes implement the reader's interfaces and point at one
 * another with raw pointers, while FakeWorld owns them. The fixture installs a factory whose
 * readers look at its world_, so a test fills world_ first and then calls Import(), which leads
 * through factory, reader and document to the entity lists. Afterwards the test inspects the
 * returned model and the importer kept in importer_. Tests that loop over cases replace world_
 * each time, which ends the life of the earlier objects.
 */
#include "render/importskp.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <functional>
#include <memory>
#include <vector>

#include "platform/stringtable.h"
#include "render/mesh.h"
#include "render/model.h"
#include "render/modelimport.h"
#include "render/nulldevice.h"
#include "render/part.h"
#include "render/rendermaterial.h"
#include "render/renderservices.h"
#include "render/texture.h"
#include "support/fakeapp.h"

namespace {

// ---- A reader over a document held in memory.

struct FakeLayer : SkpLayer {
  bool shown = true;
  bool IsShown() const override { return shown; }
};

// The size matters only where a side inherits its material: the importer then divides the texture
// coordinates by it. The default of 1 leaves them unchanged.
struct FakeTexture : SkpTexture {
  QString file;
  double width = 1.0, height = 1.0;
  QString FileName() const override { return file; }
  double Width() const override { return width; }
  double Height() const override { return height; }
  // Writes a real file, because tests look for it on disk. Opening does not create folders, so the
  // target's folder must exist by then or this returns false.
  bool WriteTo(const QString& path) override {
    QFile out(path);
    return out.open(QIODevice::WriteOnly) && out.write("picture") > 0;
  }
};

struct FakeMaterial : SkpMaterial {
  QString name;
  uint32_t colour = 0;  // Windows order: red in the lowest byte
  // Not owned, and null for a plain coloured material. TextureUsable() answers true even then, so
  // the null pointer is what says that there is no picture.
  FakeTexture* texture = nullptr;
  double opacity = 1.0;
  bool opacityApplies = false;
  QString Name() const override { return name; }
  uint32_t Colour() const override { return colour; }
  bool TextureUsable() const override { return true; }
  SkpTexture* Texture() const override { return texture; }
  double Opacity() const override { return opacity; }
  bool OpacityApplies() const override { return opacityApplies; }
};

// One square of side 10 in the reader's ground plane (its z is up), its
// texture coordinates the corners over 10, as one 4-corner polygon.
struct FakeMesh : SkpPolygonMesh {
  std::vector<SkpVector> points{{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}};
  // A corner list may name a vertex that points does not have; the failure test uses this to make
  // At() throw in the middle of an import.
  std::vector<int> corners{1, 2, 3, 4};  // vertex numbers from 1
  int PolygonCount() const override { return 1; }
  int CornerCount(int) const override { return static_cast<int>(corners.size()); }
  // Polygon and corner both count from 1, unlike the entity lists, which count from 0. With the
  // default corners, VertexIndex(1, 4) reads corners[3] and gives vertex 4.
  int VertexIndex(int polygon, int corner) const override {
    if (polygon != 1 || corner < 1 || corner > static_cast<int>(corners.size()))
      throw SkpReaderError{-1, QStringLiteral("polygon mesh")};
    return corners[static_cast<size_t>(corner - 1)];
  }
  // The one range check for vertex numbers: position, normal and texture coordinates go through
  // it, so a bad number throws whichever of them is asked for first.
  const SkpVector& At(int vertex) const {
    if (vertex < 1 || vertex > static_cast<int>(points.size()))
      throw SkpReaderError{-2, QStringLiteral("polygon mesh")};
    return points[static_cast<size_t>(vertex - 1)];
  }
  SkpVector Point(int vertex) const override { return At(vertex); }
  SkpVector Normal(int vertex) const override {
    // Called for its range check alone; the normal is the same for every vertex.
    At(vertex);
    return {0, 0, 1};
  }
  SkpVector FrontUV(int vertex) const override {
    const SkpVector& p = At(vertex);
    // The corner (10, 10, 0) gives (1, 1, 0), so the largest coordinate is 1 before any scaling by
    // the texture's size.
    return {p.x / 10, p.y / 10, 0};
  }
  SkpVector BackUV(int vertex) const override { return FrontUV(vertex); }
};

// The two side materials are separate from the one a group carries in its element. Leaving both
// null makes a bare face, which takes the enclosing group's material or, failing that, the default
// record.
struct FakeFace : SkpFace {
  SkpElement element;
  FakeMaterial* front = nullptr;
  FakeMaterial* back = nullptr;
  bool edgesOnly = false;  // no polygons
  SkpElement Element() const override { return element; }
  bool Normal(SkpVector& out) const override {
    out = {0, 0, 1};
    return true;
  }
  SkpMaterial* FrontMaterial() const override { return front; }
  SkpMaterial* BackMaterial() const override { return back; }
  std::unique_ptr<SkpPolygonMesh> MakeMesh(SkpTextureWriter&) override {
    // A null mesh stands for a face without polygons; the importer has to cope with it rather than
    // count on a mesh.
    if (edgesOnly) return nullptr;
    return std::make_unique<FakeMesh>();
  }
};

struct FakeImage : SkpImage {
  SkpElement element;
  QString file;
  SkpElement Element() const override { return element; }
  SkpTransform Transform() const override { return {}; }
  QString FileName() const override { return file; }
  int Width() const override { return 20; }
  int Height() const override { return 10; }
};

struct FakeEntities;

struct FakeGroup : SkpGroup {
  SkpElement element;
  QString name;
  FakeEntities* entities = nullptr;
  SkpTransform transform;
  SkpElement Element() const override { return element; }
  QString Name() const override { return name; }
  SkpTransform Transform() const override { return transform; }
  // Defined further down: turning a FakeEntities pointer into an SkpEntities pointer needs the
  // complete type, which is only declared at this point.
  SkpEntities* Entities() const override;
};

struct FakeDefinition : SkpDefinition {
  QString name, key;
  FakeEntities* entities = nullptr;
  QString Name() const override { return name; }
  QString Key() const override { return key; }
  SkpEntities* Entities() const override;
};

struct FakeInstance : SkpInstance {
  SkpElement element;
  // Several instances may point at one definition. The importer recognises the repeat and shares
  // the vertices of the first build.
  FakeDefinition* definition = nullptr;
  SkpTransform transform;
  SkpElement Element() const override { return element; }
  SkpDefinition* Definition() const override { return definition; }
  SkpTransform Transform() const override { return transform; }
};

// Looks up an entity or material by an index from 0 and throws the reader's error when it is out
// of range, so an importer that runs past a count fails visibly instead of reading stray memory.
template <class T>
T* At(const std::vector<T*>& list, int index) {
  if (index < 0 || index >= static_cast<int>(list.size()))
    throw SkpReaderError{-3, QStringLiteral("collection")};
  return list[static_cast<size_t>(index)];
}

// The lists hold borrowed pointers and may be linked freely, even into a loop: a group can list
// itself among its own entities without upsetting ownership, since FakeWorld deletes each object
// once.
struct FakeEntities : SkpEntities {
  std::vector<FakeFace*> faces;
  std::vector<FakeImage*> images;
  std::vector<FakeGroup*> groups;
  std::vector<FakeInstance*> instances;
  int FaceCount() const override { return static_cast<int>(faces.size()); }
  SkpFace* Face(int i) const override { return At(faces, i); }
  int ImageCount() const override { return static_cast<int>(images.size()); }
  SkpImage* Image(int i) const override { return At(images, i); }
  int GroupCount() const override { return static_cast<int>(groups.size()); }
  SkpGroup* Group(int i) const override { return At(groups, i); }
  int InstanceCount() const override { return static_cast<int>(instances.size()); }
  SkpInstance* Instance(int i) const override { return At(instances, i); }
};

SkpEntities* FakeGroup::Entities() const { return entities; }
SkpEntities* FakeDefinition::Entities() const { return entities; }

struct FakeWriter : SkpTextureWriter {
  // The same handle for every image, which WriteImage() ignores. Telling pictures apart is
  // therefore left to their file names.
  int LoadImage(SkpImage&) override { return 5; }
  bool WriteImage(int, const QString& path) override {
    QFile out(path);
    return out.open(QIODevice::WriteOnly) && out.write("image") > 0;
  }
};

// Owns every object of the document; the reader hands out views of it.
struct FakeWorld {
  template <class T>
  T* Make() {
    auto object = std::make_unique<T>();
    T* raw = object.get();
    // The shared_ptr<void> takes over the deleter of the unique_ptr, so each object is destroyed
    // as the T it was made as, though the list has forgotten its type.
    owned.push_back(std::shared_ptr<void>(std::move(object)));
    return raw;
  }
  std::vector<std::shared_ptr<void>> owned;  // first: Make fills it
  // Replacing the whole world also replaces this pointer, so it must be read again after the
  // assignment and not kept from the previous case.
  FakeEntities* root = Make<FakeEntities>();
  std::vector<FakeMaterial*> materials;
  FakeWriter writer;
};

// A view that owns nothing: the importer may destroy the document and the reader while the world
// lives on for the test to inspect.
struct FakeDocument : SkpDocument {
  explicit FakeDocument(FakeWorld& w) : world(w) {}
  FakeWorld& world;
  SkpEntities* Entities() const override { return world.root; }
  int MaterialCount() const override { return static_cast<int>(world.materials.size()); }
  SkpMaterial* Material(int i) const override { return At(world.materials, i); }
};

struct FakeReader : SkpReader {
  explicit FakeReader(FakeWorld& w) : world(w) {}
  FakeWorld& world;
  std::unique_ptr<SkpDocument> OpenFile(const QString&) override {
    return std::make_unique<FakeDocument>(world);
  }
  SkpTextureWriter* TextureWriter() override { return &world.writer; }
};

// Sets the cancel flag on the n-th pump.
struct FakeProgress : ImportProgress {
  // With -1 no pump cancels, because the count starts at 0 and is raised before it is compared; a
  // value of 2 cancels during the second call.
  int cancelOnPump = -1;
  int pumps = 0;
  int range = -1;
  // Points at the importer's own flag and is set by Show(). Pumps that come before Show() are
  // counted but cannot cancel.
  bool* cancel = nullptr;
  void Show(const QString&, bool* flag) override { cancel = flag; }
  void SetRange(int maximum) override { range = maximum; }
  void SetPos(int) override {}
  void SetMessage(const QString&) override {}
  void PumpMessages() override {
    if (++pumps == cancelOnPump && cancel) *cancel = true;
  }
};

class ImportSkpTest : public ::testing::Test {
 public:  // the case tables build documents through a fixture reference
  void SetUp() override {
    // The device, like the factory below, is a global setting. The former value is kept so that
    // TearDown() can put it back and later tests do not meet pointers into a dead fixture.
    previous_ = SetDevice(&device_);
    previousFactory_ =
        SetSkpReaderFactory([this] { return std::make_unique<FakeReader>(world_); });
    // Texture files take their names from this path: temp3.qvm leads to temp3_Texture1.png in the
    // same folder.
    destination_ = app_.CustomDataFolder() + QStringLiteral("temp/temp3.qvm");
  }
  void TearDown() override {
    SetSkpReaderFactory(previousFactory_);
    SetDevice(previous_);
  }

  FakeMaterial* AddMaterial(const char* name, uint32_t rgb, FakeTexture* texture = nullptr) {
    FakeMaterial* m = world_.Make<FakeMaterial>();
    m->name = QString::fromLatin1(name);
    // Exchanges red and blue, as the tests write 0xRRGGBB and the reader delivers red lowest.
    // 0x804020 becomes 0x204080, with green left in the middle.
    m->colour = ((rgb >> 16) & 0xFF) | (rgb & 0xFF00) | ((rgb & 0xFF) << 16);
    m->texture = texture;
    world_.materials.push_back(m);
    return m;
  }
  FakeFace* AddFace(FakeEntities* entities, FakeMaterial* front = nullptr,
                    FakeMaterial* back = nullptr) {
    FakeFace* f = world_.Make<FakeFace>();
    f->front = front;
    f->back = back;
    entities->faces.push_back(f);
    return f;
  }
  FakeGroup* AddGroup(FakeEntities* parent, FakeMaterial* material = nullptr) {
    FakeGroup* g = world_.Make<FakeGroup>();
    g->entities = world_.Make<FakeEntities>();
    // Flag and pointer are set together, so a group without a material is marked as such and its
    // faces fall through to the default.
    g->element.hasMaterial = material != nullptr;
    g->element.material = material;
    parent->groups.push_back(g);
    return g;
  }
  FakeTexture* AddTexture(const char* file, double size = 1.0) {
    FakeTexture* t = world_.Make<FakeTexture>();
    t->file = QString::fromLatin1(file);
    t->width = t->height = size;
    return t;
  }

  std::unique_ptr<Model> Import(ImportProgress* progress = nullptr) {
    // Kept in the fixture rather than in a local, so that Records() and IsCanceled() can still be
    // asked after the import has returned, even when it gave no model.
    importer_ = std::make_unique<ImporterSkp>(progress);
    // Starts as true so that a false seen afterwards must have been written by the import itself.
    libraryFailed_ = true;
    return ImportSkpFile(*importer_, QStringLiteral("/somewhere/house.skp"), destination_,
                         libraryFailed_);
  }
  bool Logged(const QString& line) const { return app_.logLines.contains(line); }
  static std::vector<Mesh*> MeshesOf(Model& model) {
    std::vector<Mesh*> meshes;
    model.CollectMeshes(meshes);
    return meshes;
  }
  // The colour keys of the meshes, in tree order.
  static QStringList ColourKeys(Model& model) {
    QStringList keys;
    for (Mesh* mesh : MeshesOf(model)) keys.append(mesh->Material().TextureName());
    return keys;
  }

  // Members are destroyed in reverse order, so the importer goes before the world it read from,
  // and the fake application goes last.
  FakeApp app_;
  NullDevice device_;
  Device* previous_ = nullptr;
  SkpReaderFactory previousFactory_;
  FakeWorld world_;
  QString destination_;
  std::unique_ptr<ImporterSkp> importer_;
  bool libraryFailed_ = false;
};

TEST_F(ImportSkpTest, FaceMaterialsBySideAndByEnclosingGroup) {
  // Every face gives both sides in one mesh per record; the colour keys
  // tell the records apart.
  const QString white = FormatColorTextureKey(0xFFFFFFFF);
  // Keys carry the alpha in the top byte, so the material 0xFF0000 is expected as 0xFFFF0000.
  const QString red = FormatColorTextureKey(0xFFFF0000);
  const QString blue = FormatColorTextureKey(0xFF0000FF);
  struct Case {
    const char* what;
    std::function<void(ImportSkpTest&)> build;
    QStringList keys;
  } cases[] = {
      {"bare face: the default record on both sides",
       [](ImportSkpTest& t) { t.AddFace(t.world_.root); }, {white}},
      {"bare face in a red group: red on both sides",
       [](ImportSkpTest& t) {
         FakeMaterial* m = t.AddMaterial("Red", 0xFF0000);
         t.AddFace(t.AddGroup(t.world_.root, m)->entities);
       },
       {red}},
      {"front only: the back shows the front",
       [](ImportSkpTest& t) { t.AddFace(t.world_.root, t.AddMaterial("Blue", 0x0000FF)); },
       {blue}},
      {"front and back of their own",
       [](ImportSkpTest& t) {
         FakeMaterial* r = t.AddMaterial("Red", 0xFF0000);
         FakeMaterial* b = t.AddMaterial("Blue", 0x0000FF);
         t.AddFace(t.world_.root, r, b);
       },
       {red, blue}},
  };
  for (Case& c : cases) {
    // Drops the faces of the case before; otherwise they would add to the keys and the triangle
    // count of this one. The installed factory refers to world_ itself and so sees the new
    // content.
    world_ = FakeWorld();
    c.build(*this);
    std::unique_ptr<Model> model = Import();
    ASSERT_TRUE(model) << c.what;
    EXPECT_EQ(ColourKeys(*model), c.keys) << c.what;
    // A square splits into two triangles and is built once per side, hence 4, whether the sides
    // share a mesh or not.
    EXPECT_EQ(model->TriangleCount(), 4) << c.what;
  }
}

TEST_F(ImportSkpTest, SidesWindTheWayTheyFaceAndTheModelStandsCentred) {
  AddFace(world_.root);
  std::unique_ptr<Model> model = Import();
  ASSERT_TRUE(model);
  EXPECT_TRUE(model->GetName().startsWith(QStringLiteral("ImportSKP")));
  const Mesh* mesh = MeshesOf(*model)[0];
  const Vertex* v = mesh->Vertices()->Data();
  int up = 0, down = 0;
  // The sides cannot share vertices because their normals are opposed, so one square gives 8: four
  // facing up and four down. The reader's z has become the model's y here.
  for (int i = 0; i < mesh->VertexCount(); ++i) (v[i].ny > 0 ? up : down)++;
  EXPECT_EQ(up, 4);
  EXPECT_EQ(down, 4);
  const BoundingBox box = model->GetBounds(true);
  // The square runs from 0 to 10 in the reader; centring moves it to -5 to 5. Its height stays 0
  // because it lies flat on the ground.
  EXPECT_NEAR(box.min.x, -5.0f, 1e-5);
  EXPECT_NEAR(box.max.z, 5.0f, 1e-5);
  EXPECT_NEAR(box.min.y, 0.0f, 1e-5);
  EXPECT_NEAR(box.max.y, 0.0f, 1e-5);
}

TEST_F(ImportSkpTest, InheritedTexturesScaleTheirCoordinates) {
  // The same material on the face itself and taken from the group: only
  // the inherited side divides by the texture's size of 4.
  struct Case {
    bool inherited;
    float maxU;
  } cases[] = {{false, 1.0f}, {true, 0.25f}};
  for (const Case& c : cases) {
    world_ = FakeWorld();
    // Both cases write to the same path, so a line left from the first would raise the count of
    // "Writing:" lines checked below to 2.
    app_.logLines.clear();
    FakeMaterial* wood = AddMaterial("Wood", 0x804020, AddTexture("C:\\maps\\wood.jpg", 4.0));
    if (c.inherited)
      AddFace(AddGroup(world_.root, wood)->entities);
    else
      AddFace(world_.root, wood, wood);
    std::unique_ptr<Model> model = Import();
    ASSERT_TRUE(model);
    const Mesh* mesh = MeshesOf(*model)[0];
    float maxU = 0;
    for (int i = 0; i < mesh->VertexCount(); ++i)
      maxU = std::max(maxU, mesh->Vertices()->Data()[i].u);
    EXPECT_NEAR(maxU, c.maxU, 1e-5) << c.inherited;
    // The first path assigned, written once, the texture's colour white.
    const QString path =
        app_.CustomDataFolder() + QStringLiteral("temp/temp3_Texture1.png");
    // Record 0 is the default one, so the first material of the document is record 1.
    EXPECT_EQ(importer_->Records()[1].texturePath, path);
    EXPECT_TRUE(QFile::exists(path));
    EXPECT_EQ(app_.logLines.count(QStringLiteral("Writing: ") + path), 1);
    // The material's own green is 0x40, about 0.25. A value of 1 shows that the textured mesh is
    // not tinted by it.
    EXPECT_FLOAT_EQ(mesh->Material().Colour().g, 1.0f);
  }
}

TEST_F(ImportSkpTest, InstancesShareTheFirstBuild) {
  FakeDefinition* chair = world_.Make<FakeDefinition>();
  chair->name = QStringLiteral("Chair");
  chair->key = QStringLiteral("chair#1");
  chair->entities = world_.Make<FakeEntities>();
  AddFace(chair->entities);
  for (int i = 0; i < 2; ++i) {
    FakeInstance* instance = world_.Make<FakeInstance>();
    instance->definition = chair;
    // Element 12 holds the shift along x: the first chair stays at 0 and the second stands at 100.
    instance->transform.m[12] = 100.0 * i;
    world_.root->instances.push_back(instance);
  }
  FakeProgress progress;
  std::unique_ptr<Model> model = Import(&progress);
  ASSERT_TRUE(model);
  EXPECT_EQ(progress.range, 4);  // two sides of one polygon, twice
  // The log names the definition by its key, whereas the parts checked below carry its display
  // name.
  EXPECT_TRUE(Logged(QStringLiteral("Creating instance of part chair#1")));
  const Part* document = model->RootPart()->Children()[0];
  ASSERT_EQ(document->Children().size(), 2u);
  const Part* first = document->Children()[0]->Children()[0];
  const Part* second = document->Children()[1]->Children()[0];
  EXPECT_EQ(first->Name(), QStringLiteral("Chair"));
  EXPECT_EQ(second->Name(), QStringLiteral("Chair"));
  ASSERT_EQ(second->Meshes().size(), 1u);
  // Compares the stream pointers, not their contents: the second chair must use the very same
  // vertices, not an equal copy.
  EXPECT_EQ(second->Meshes()[0]->Vertices(), first->Meshes()[0]->Vertices());
  // The chairs cover 0 to 10 and 100 to 110, so the width is 110. This proves that shared vertices
  // still get separate placements.
  EXPECT_NEAR(model->GetBounds(true).max.x - model->GetBounds(true).min.x, 110.0f, 1e-4);
}

TEST_F(ImportSkpTest, HiddenThingsGiveNothingAndAreNotCounted) {
  FakeLayer* hidden = world_.Make<FakeLayer>();
  hidden->shown = false;
  AddFace(world_.root);
  // An object can be hidden by its own flag or by its layer, and both ways are tried here. Of
  // everything added, the first face alone remains.
  AddFace(world_.root)->element.shown = false;
  AddFace(world_.root)->element.layer = hidden;
  AddGroup(world_.root)->element.shown = false;
  FakeImage* image = world_.Make<FakeImage>();
  image->element.layer = hidden;
  world_.root->images.push_back(image);
  FakeProgress progress;
  std::unique_ptr<Model> model = Import(&progress);
  ASSERT_TRUE(model);
  // One visible polygon with two sides. Counting hidden objects would leave the progress bar short
  // of its end.
  EXPECT_EQ(progress.range, 2);
  EXPECT_EQ(model->TriangleCount(), 4);
}

TEST_F(ImportSkpTest, ImagesOfOnePictureShareATextureFile) {
  AddMaterial("Photo", 0xFFFFFF, AddTexture("D:\\pics\\Rose.png"));
  // The two tulips differ in folder and letter case yet count as one picture, and rose.png matches
  // the texture of the material, so it needs no record of its own.
  for (const char* file : {"C:\\a\\tulip.jpg", "C:\\b\\TULIP.JPG", "rose.png"}) {
    FakeImage* image = world_.Make<FakeImage>();
    image->file = QString::fromLatin1(file);
    world_.root->images.push_back(image);
  }
  std::unique_ptr<Model> model = Import();
  ASSERT_TRUE(model);
  // Default, the material's record, one image record for both tulips.
  ASSERT_EQ(importer_->Records().size(), 3u);
  EXPECT_TRUE(importer_->Records()[2].texturePath.endsWith(QStringLiteral("temp3_Texture2.png")));
  // Three images of 4 triangles each. They fall into 2 meshes, because both tulips go into the
  // mesh of their common record.
  EXPECT_EQ(model->TriangleCount(), 12);
  EXPECT_EQ(MeshesOf(*model).size(), 2u);
}

TEST_F(ImportSkpTest, OpacityGivesAlphaOnlyWithItsFlag) {
  for (bool applies : {true, false}) {
    world_ = FakeWorld();
    FakeMaterial* glass = AddMaterial("Glass", 0x80C0FF);
    glass->opacity = 0.5;
    glass->opacityApplies = applies;
    AddFace(world_.root, glass, glass);
    std::unique_ptr<Model> model = Import();
    ASSERT_TRUE(model);
    // Half of 255 is 127.5, which is cut to 127 and not rounded up. Without the flag the opacity
    // of 0.5 is ignored and the alpha stays 255.
    EXPECT_EQ(importer_->Records()[1].colour >> 24, applies ? 127u : 255u);
    EXPECT_EQ(MeshesOf(*model)[0]->Material().RenderKind() == 16, applies);
  }
}

TEST_F(ImportSkpTest, FailuresGiveNoModel) {
  struct Case {
    const char* what;
    std::function<void(ImportSkpTest&)> build;
    const char* log;
  } cases[] = {
      {"only edges", [](ImportSkpTest& t) { t.AddFace(t.world_.root)->edgesOnly = true; },
       "SKP Import failed - error reading file"},
      {"a group that holds itself",
       [](ImportSkpTest& t) {
         FakeGroup* g = t.AddGroup(t.world_.root);
         // The group becomes its own child, so a plain descent would never end; the importer has
         // to stop at a limit and report it.
         g->entities->groups.push_back(g);
         t.AddFace(g->entities);
       },
       "SKP Import failed - objects nest too deeply or too many"},
      {"a reader call that fails",
       [](ImportSkpTest& t) {
         // A corner naming a vertex the mesh does not have: the reader throws.
         struct BadFace : FakeFace {
           std::unique_ptr<SkpPolygonMesh> MakeMesh(SkpTextureWriter&) override {
             auto mesh = std::make_unique<FakeMesh>();
             // The mesh has 4 points, so the third corner's vertex 9 fails in At() and the error
             // is thrown from inside the importer's work.
             mesh->corners = {1, 2, 9};
             return mesh;
           }
         };
         t.world_.root->faces.push_back(t.world_.Make<BadFace>());
       },
       nullptr},
  };
  for (Case& c : cases) {
    world_ = FakeWorld();
    app_.logLines.clear();
    c.build(*this);
    EXPECT_FALSE(Import()) << c.what;
    // The reader was there and the document was at fault, so this must not be reported as a
    // missing library.
    EXPECT_FALSE(libraryFailed_) << c.what;
    if (c.log) EXPECT_TRUE(Logged(QString::fromLatin1(c.log))) << c.what;
  }
}

TEST_F(ImportSkpTest, CancelLeavesNoTextureFiles) {
  FakeMaterial* wood = AddMaterial("Wood", 0x804020, AddTexture("wood.jpg"));
  AddFace(world_.root, wood, wood);
  // The second face sits in a group, whose entity list comes after the root's. The cancel thus
  // arrives with work still to do.
  AddFace(AddGroup(world_.root)->entities, wood, wood);
  FakeProgress progress;
  progress.cancelOnPump = 2;  // after the first entity list's polygons
  EXPECT_FALSE(Import(&progress));
  EXPECT_TRUE(importer_->IsCanceled());
  EXPECT_TRUE(Logged(QStringLiteral("SKP Import canceled")));
  // The path is taken from the record, which outlasts the cancelled import, while the file it
  // names must be gone.
  EXPECT_FALSE(QFile::exists(importer_->Records()[1].texturePath));
}

TEST_F(ImportSkpTest, WithoutAReaderTheUserIsToldPlainly) {
  // An empty factory stands for a system without a reader. TearDown() puts the former factory
  // back, so later tests are not affected.
  SetSkpReaderFactory({});
  AddFace(world_.root);
  EXPECT_FALSE(Import());
  EXPECT_TRUE(libraryFailed_);

  // Supplies the text for the message, with %s replaced by the path as the user gave it. The
  // upper-case ending of Deck.SKP must still lead to this importer.
  platform::AddStrings(QStringLiteral(
      "9985\t%s cannot be imported: SketchUp files cannot be read on this system.\n"));
  const ModelImportResult result =
      ImportModelFile(QStringLiteral("/home/me/Deck.SKP"), destination_);
  EXPECT_FALSE(result.model);
  EXPECT_FALSE(result.canceled);
  EXPECT_EQ(result.message, QStringLiteral("/home/me/Deck.SKP cannot be imported: SketchUp files "
                                           "cannot be read on this system."));
}

// Numbering the elements 1 to 16 shows where each one goes. The second and third rows change
// places, as do the second and third columns: 7, in row 2 and column 3, ends in row 3 and column
// 2. The fourth column keeps its order 4, 8, 12, 16, and the shift 13, 14, 15 becomes 13, 15, 14.
TEST(SkpMatrix, RowsAndAxesExchange) {
  double values[16];
  for (int i = 0; i < 16; ++i) values[i] = i + 1;
  const Matrix4 m = ConvertSkpMatrix(values);
  const Matrix4 expected(1, 3, 2, 4, 9, 11, 10, 8, 5, 7, 6, 12, 13, 15, 14, 16);
  EXPECT_EQ(m, expected);
}

}  // namespace
