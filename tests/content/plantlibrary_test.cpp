// The plant library: every plant has its model (grown or carded, standing
// on the ground), its picture card, its plan symbol and a complete entry
// in the information lists that the plant's own lookup finds, for the
// model and for the card. The tree and shrub designers' default resources
// are there, and the branch models read back with their variants and
// attachment markers, from which the generator grows foliage.
#include "content/plantlibrary.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QImage>
#include <QSet>
#include <functional>
#include <memory>

#include "content/contentgen.h"
#include "content/nameonlytextures.h"
#include "content/objectmodels_parts.h"
#include "core/datastream.h"
#include "core/resourceinfo.h"
#include "geometry/box.h"
#include "meshreading.h"
#include "objects/plants/plantdefaults.h"
#include "objects/plants/treeeditor.h"
#include "render/mesh.h"
#include "render/model.h"
#include "render/nulldevice.h"
#include "render/part.h"
#include "render/picturefile.h"
#include "render/treegen.h"
#include "support/fakeapp.h"
#include "util/paths.h"

namespace {

// Generates the whole plant library once for the suite, into the program folder of a shared
// FakeApp, and lets the tests read the files back from there. The app, the null device and the
// recorded failures are static and outlive the single tests, which treat the generated files as
// read-only. Two tests bring their own data: the welding test builds its meshes in memory, and the
// repeat test generates a second library under another FakeApp to compare with the first.
class PlantLibraryTest : public testing::Test {
 protected:
  // The app comes first, since the output path is taken from its program folder, and the device is
  // in place before anything is generated. The failures are copied because the writer is gone when
  // this returns; the first test reports them.
  static void SetUpTestSuite() {
    app_ = new FakeApp;
    previousDevice_ = SetDevice(&device_);
    ContentWriter out(app_->programFolder + QStringLiteral("data"));
    GeneratePlantLibrary(out);
    failures_ = new QStringList(out.Failures());
  }
  static void TearDownTestSuite() {
    SetDevice(previousDevice_);
    delete failures_;
    delete app_;
  }

  static QString PathOf(const QString& relative) {
    return app_->programFolder + QStringLiteral("data/") + relative;
  }

  // Gives nullptr when the file yields no bytes or the model reader rejects it, so a missing plant
  // shows up as a failed assertion in the caller.
  std::unique_ptr<Model> ReadModel(const QString& relative) {
    const QByteArray bytes = ReadAll(PathOf(relative));
    if (bytes.isEmpty()) return nullptr;
    auto model = std::make_unique<Model>(relative);
    MemStream in;
    in.LoadBytes(bytes.constData(), static_cast<uint32_t>(bytes.size()), kOpenRead, kTextBinary);
    if (!model->ReadFile(in, nullptr)) return nullptr;
    return model;
  }

  // A picture that can't be decoded becomes a null image, which callers test with isNull before
  // they look at pixels.
  static QImage ReadPicture(const QString& relative) {
    QImage picture;
    if (!ReadTga(ReadAll(PathOf(relative)), picture)) return QImage();
    return picture;
  }

  // The box starts inside out, with its minimum far above its maximum, so that the first point
  // added replaces both ends. A model without geometry would keep a negative height and fail the
  // height check.
  static BoundingBox Bounds(Model& model) {
    BoundingBox box(Point3(9999999, 9999999, 9999999), Point3(-9999999, -9999999, -9999999));
    model.RootPart()->AccumulateBounds(box, true, nullptr);
    return box;
  }

  static FakeApp* app_;
  static QStringList* failures_;
  static NullDevice device_;
  static Device* previousDevice_;
  // Built anew for each test, unlike the static members, so it does not exist yet while
  // SetUpTestSuite generates the library.
  NameOnlyRenderServices textures_;
};

FakeApp* PlantLibraryTest::app_ = nullptr;
QStringList* PlantLibraryTest::failures_ = nullptr;
NullDevice PlantLibraryTest::device_;
Device* PlantLibraryTest::previousDevice_ = nullptr;

TEST_F(PlantLibraryTest, EveryKindOfPlantIsThereUnderItsOwnName) {
  EXPECT_TRUE(failures_->isEmpty()) << failures_->join(u',').toStdString();
  const auto& entries = plantlibrary::Entries();
  EXPECT_GE(entries.size(), 80u);
  QSet<QString> names;
  // Gathers the forms that occur, so that the loop further down can demand at least one plant of
  // each listed form.
  QSet<int> forms;
  for (const auto& entry : entries) {
    EXPECT_FALSE(names.contains(QString::fromUtf8(entry.name))) << entry.name;
    names.insert(QString::fromUtf8(entry.name));
    forms.insert(static_cast<int>(entry.form));
    // Together these three keep 1 <= zoneLow <= zoneHigh <= 11: zones 3 to 9 pass, 9 to 3 do not.
    EXPECT_LE(entry.zoneLow, entry.zoneHigh) << entry.name;
    EXPECT_GE(entry.zoneLow, 1) << entry.name;
    EXPECT_LE(entry.zoneHigh, 11) << entry.name;
  }
  for (plantlibrary::Form form :
       {plantlibrary::Form::kBroadleaf, plantlibrary::Form::kConifer, plantlibrary::Form::kPalm,
        plantlibrary::Form::kShrub, plantlibrary::Form::kPerennial, plantlibrary::Form::kGrass,
        plantlibrary::Form::kGroundCover, plantlibrary::Form::kVine}) {
    EXPECT_TRUE(forms.contains(static_cast<int>(form))) << static_cast<int>(form);
  }
  // The plant list's default picture plant is in the library.
  EXPECT_TRUE(names.contains(QStringLiteral("Bottle Palm")));
}

TEST_F(PlantLibraryTest, EveryPlantHasItsModelCardAndSymbol) {
  for (const auto& entry : plantlibrary::Entries()) {
    SCOPED_TRACE(entry.name);
    std::unique_ptr<Model> model = ReadModel(plantlibrary::ModelPath(entry));
    ASSERT_NE(model, nullptr);
    std::vector<Mesh*> meshes;
    model->CollectMeshes(meshes);
    ASSERT_FALSE(meshes.empty());
    const BoundingBox box = Bounds(*model);
    EXPECT_GT(box.max.y - box.min.y, 2.0f);
    EXPECT_GT(box.min.y, -1.0f);  // stands on the ground
    // An upper limit on the triangles of any single plant; the shrubs used in beds have a tighter
    // one in a test of their own.
    EXPECT_LT(model->TriangleCount(), 12000);

    // Plants flagged this way are excused from the card check only; their model and symbol are
    // still examined.
    if (!entry.cardDrawnElsewhere) {
      const QImage card = ReadPicture(plantlibrary::CardPath(entry));
      ASSERT_FALSE(card.isNull());
      EXPECT_TRUE(card.hasAlphaChannel());
      // The corner pixel must be fully transparent, so the card shows the plant and not a filled
      // rectangle.
      EXPECT_EQ(qAlpha(card.pixel(0, 0)), 0);
    }
    const QImage symbol = ReadPicture(plantlibrary::SymbolPath(entry));
    ASSERT_FALSE(symbol.isNull());
    EXPECT_EQ(symbol.size(), QSize(128, 128));
    EXPECT_EQ(qAlpha(symbol.pixel(0, 0)), 0);
    // This point lies 24 rows above the centre of the 128 x 128 symbol. It must carry some ink
    // while the corner stays clear, which an empty picture or a filled square would fail.
    EXPECT_GT(qAlpha(symbol.pixel(64, 40)), 0);
  }
}

// The corners of a mesh's triangles in index order.
std::vector<Vertex> Corners(const Mesh& mesh) {
  // Following the indices undoes any sharing, so meshes with different vertex counts can be
  // compared. A quad with 4 vertices and 6 indices gives 6 corners here.
  std::vector<Vertex> corners;
  const Vertex* vertices = mesh.Vertices()->Data();
  const uint16_t* indices = mesh.Indices()->Data();
  for (int i = 0; i < mesh.IndexCount(); ++i) corners.push_back(vertices[indices[i]]);
  return corners;
}

// Compares without any tolerance, normals and texture coordinates included, because welding may
// only join corners that are equal in every field.
bool SameVertex(const Vertex& a, const Vertex& b) {
  return a.x == b.x && a.y == b.y && a.z == b.z && a.nx == b.nx && a.ny == b.ny &&
         a.nz == b.nz && a.u == b.u && a.v == b.v;
}

// Each sketch is added twice, once plainly and once welded. The vertex count shows how much was
// shared, and the corner comparison shows that sharing left the triangles as they were.
TEST_F(PlantLibraryTest, WeldedSketchesShareOnlyCornersThatAreExactlyAlike) {
  const objectmodels::Flat uv[4] = {{0, 1}, {1, 1}, {1, 0}, {0, 0}};
  const Point3 square[4] = {{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}};
  struct Case {
    const char* name;
    std::function<void(objectmodels::Sketch&)> draw;
    int vertices;
  };
  const Case cases[] = {
      // Two triangles of one quad share their diagonal.
      {"quad", [&](objectmodels::Sketch& s) { s.Quad(square, Point3(0, 0, 1), uv); }, 4},
      // The back face has other normals: nothing is shared with the front.
      {"two faces",
       [&](objectmodels::Sketch& s) {
         s.Quad(square, Point3(0, 0, 1), uv);
         // The corners run 0, 3, 2, 1 to turn the winding round, and the texture coordinates are
         // reordered alike. Each position therefore keeps its own coordinates and differs from the
         // front only in its normal, which gives 4 + 4 = 8 vertices.
         const Point3 back[4] = {square[0], square[3], square[2], square[1]};
         const objectmodels::Flat backUv[4] = {uv[0], uv[3], uv[2], uv[1]};
         s.Quad(back, Point3(0, 0, -1), backUv);
       },
       8},
      // Corners a hair apart stay apart.
      {"near miss",
       [&](objectmodels::Sketch& s) {
         // Of the six corners, (0, 1, 0) is the same in both triangles and is shared. The two at
         // (1, 0, 0) differ by 0.00001 in v and stay separate, so 5 remain.
         s.Triangle(Vertex{0, 0, 0, 0, 0, 1, 0, 0}, Vertex{1, 0, 0, 0, 0, 1, 1, 0},
                    Vertex{0, 1, 0, 0, 0, 1, 0, 1});
         s.Triangle(Vertex{1, 0, 0, 0, 0, 1, 1, 0.00001f}, Vertex{1, 1, 0, 0, 0, 1, 1, 1},
                    Vertex{0, 1, 0, 0, 0, 1, 0, 1});
       },
       5},
  };
  const RenderMaterial material = objectmodels::ColourMaterial(QStringLiteral("c"), 0xFF00FF00);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    objectmodels::Sketch sketch;
    c.draw(sketch);
    Model loose(QStringLiteral("loose"));
    loose.MakeEmpty();
    objectmodels::AddSketch(loose.RootPart(), sketch, material);
    Model welded(QStringLiteral("welded"));
    welded.MakeEmpty();
    plantlibrary::AddWeldedSketch(welded.RootPart(), sketch, material);
    // One material must give one mesh; the assertion also guards the access to the first mesh
    // below.
    ASSERT_EQ(welded.RootPart()->Meshes().size(), 1u);
    const Mesh& mesh = *welded.RootPart()->Meshes()[0];
    EXPECT_EQ(mesh.VertexCount(), c.vertices);
    // The same triangles, corner for corner, in the same order.
    const std::vector<Vertex> expected = Corners(*loose.RootPart()->Meshes()[0]);
    const std::vector<Vertex> actual = Corners(mesh);
    // The lengths must agree before the loop, which indexes both lists with the same counter.
    ASSERT_EQ(actual.size(), expected.size());
    for (size_t i = 0; i < actual.size(); ++i) EXPECT_TRUE(SameVertex(actual[i], expected[i])) << i;
  }
}

TEST_F(PlantLibraryTest, GrownShrubsStayLightEnoughToFillABed) {
  // A bed of shrubs draws hundreds of these: their corners are shared and
  // their hidden stems kept plain.
  for (const char* file : {"shrub2/Common Boxwood.qvm", "shrub/Butterfly Bush.qvm",
                           "shrub2/Common Lilac.qvm"}) {
    SCOPED_TRACE(file);
    std::unique_ptr<Model> model = ReadModel(QString::fromLatin1(file));
    ASSERT_NE(model, nullptr);
    EXPECT_GT(model->TriangleCount(), 500);
    EXPECT_LT(model->TriangleCount(), 2500);
    // Without sharing, each triangle would bring three vertices of its own. A shrub of 1000
    // triangles must therefore stay below 1500 vertices, where unshared corners would need 3000.
    EXPECT_LT(model->VertexCount(), model->TriangleCount() * 3 / 2);
  }
}

TEST_F(PlantLibraryTest, TheInformationListsAnswerThePlantLookup) {
  ResourceInfo info;
  // The list of every model folder, and of the picture folder.
  QStringList lists{QStringLiteral("data\\plant_picture\\plant_picture.inf")};
  for (const auto& entry : plantlibrary::Entries()) {
    const QString folder = plantlibrary::ModelFolder(entry);
    const QString list = folder + folder.section(u'\\', 1, 1) + QStringLiteral(".inf");
    // Many plants live in the same folder, so its list is noted, and later loaded, only once.
    if (!lists.contains(list)) lists << list;
  }
  EXPECT_TRUE(lists.contains(QStringLiteral("data\\shrub\\shrub.inf")));
  for (const QString& list : lists) ASSERT_TRUE(info.LoadFile(list)) << list.toStdString();
  // LookupModelInfo is not handed a list, so the loaded ones are installed here for it to consult.
  ResourceInfo* previous = SetPlantResourceInfo(&info);
  for (const auto& entry : plantlibrary::Entries()) {
    // The library's paths use forward slashes, while the lookup is asked with backslashes below
    // data: tree2/Red Maple.qvm becomes data\tree2\Red Maple.qvm.
    const QString model = QStringLiteral("data\\") + plantlibrary::ModelPath(entry).replace(u'/', u'\\');
    const QString card = QStringLiteral("data\\") + plantlibrary::CardPath(entry).replace(u'/', u'\\');
    // The model and the card must give the same answers, so a plant keeps its data whichever of
    // the two stands for it.
    for (const QString& path : {model, card}) {
      SCOPED_TRACE(path.toStdString());
      QString base, botanical, zones, category;
      float age = 0.0f;
      float height = 0.0f;
      ASSERT_TRUE(LookupModelInfo(path, &base, &botanical, &zones, &age, &height, &category));
      EXPECT_EQ(base, QString::fromUtf8(entry.name));
      EXPECT_EQ(botanical, QString::fromUtf8(entry.botanical));
      EXPECT_EQ(zones, plantlibrary::ZoneList(entry));
      // The library holds the mature age in years and the lookup answers in months, so 20 years
      // must come back as 240.
      EXPECT_FLOAT_EQ(age, entry.matureYears * 12.0f);
      EXPECT_FLOAT_EQ(height, entry.matureHeight);
      EXPECT_EQ(category, QString::fromUtf8(entry.category));
      // The key of the legends comes from the botanical name.
      EXPECT_FALSE(MakePlantKey(botanical).isEmpty());
    }
  }
  // The further columns: growth rate, bloom season, light and water.
  const ResourceItem* maple =
      info.FindFile(QStringLiteral("data\\tree2\\Red Maple.qvm"), GetFileType(QStringLiteral("x.qvm")));
  ASSERT_NE(maple, nullptr);
  EXPECT_EQ(ResourceInfo::Text(maple->Value(6)), QStringLiteral("Fast"));
  EXPECT_EQ(ResourceInfo::Text(maple->Value(7)), QStringLiteral("Spring"));
  EXPECT_EQ(ResourceInfo::Text(maple->Value(8)), QStringLiteral("Full Sun to Part Shade"));
  EXPECT_EQ(ResourceInfo::Text(maple->Value(9)), QStringLiteral("Moderate"));
  SetPlantResourceInfo(previous);
}

TEST_F(PlantLibraryTest, DesignerDefaultsReadBackAndGrowFoliage) {
  const char* const files[] = {
      "tree2/bark/maple.jpg",           "tree2/branch/dogwood_branch.qvm",
      "tree2/foliage/cork_foliage.qvm", "tree2/foliage/cork_foliage.tga",
      "shrub2/bark/maple.jpg",          "shrub2/branch/azalea_branch.qvm",
      "shrub2/foliage/azalea_korean_foliage.qvm"};
  for (const char* file : files) {
    EXPECT_TRUE(QFile::exists(PathOf(QString::fromLatin1(file)))) << file;
  }
  // Each string holds a branch model and a foliage model with a bar between them, which the split
  // below takes apart.
  for (const char* pair : {"tree2/branch/dogwood_branch.qvm|tree2/foliage/cork_foliage.qvm",
                           "shrub2/branch/azalea_branch.qvm|shrub2/foliage/azalea_korean_foliage.qvm",
                           "tree2/branch/pine_branch.qvm|tree2/foliage/pine_foliage.qvm"}) {
    SCOPED_TRACE(pair);
    const QStringList paths = QString::fromLatin1(pair).split(u'|');
    std::unique_ptr<Model> branches = ReadModel(paths[0]);
    std::unique_ptr<Model> foliage = ReadModel(paths[1]);
    ASSERT_NE(branches, nullptr);
    ASSERT_NE(foliage, nullptr);
    // The markers are checked on the same baked copy that GenerateTree receives further down, so
    // what is tested here is what the tree grows from.
    std::unique_ptr<Model> baked = BakedCopy(*branches, QStringLiteral("baked"));
    std::vector<BranchVariant> variants;
    CollectBranchVariants(*baked, variants);
    // At least two variants are needed, each with five or more markers, so that the branches of a
    // tree need not all look alike.
    ASSERT_GE(variants.size(), 2u);
    for (const BranchVariant& variant : variants) {
      ASSERT_GE(variant.attachments.size(), 5u);
      for (const AttachmentPoint& point : variant.attachments) {
        // The normals must have unit length to within a thousandth, as befits pure directions.
        EXPECT_NEAR(point.normal.Length(), 1.0f, 1e-3f);
        // Markers sit on the branch, ahead of its base.
        EXPECT_GT(point.position.x, 0.0f);
      }
    }
    std::vector<Mesh*> leaves;
    std::vector<bool> upright;
    CollectFoliageMeshes(*foliage, leaves, upright);
    // Exactly one mesh is expected, so the single flag checked next speaks for the whole foliage
    // model.
    ASSERT_EQ(leaves.size(), 1u);
    EXPECT_FALSE(upright[0]);

    // The parameters keep their defaults, and the 13 branches expected below rest on them: a
    // change to the defaults can change that count.
    TreeParams params;
    Model tree(QStringLiteral("tree"));
    tree.MakeEmpty();
    GenerateTree(tree, params, baked.get(), foliage.get());
    Part* crown = tree.FindPart(QStringLiteral("Foliage"));
    ASSERT_NE(crown, nullptr);
    ASSERT_EQ(crown->Children().size(), 13u);
    for (Part* branch : crown->Children()) EXPECT_EQ(branch->Meshes().size(), 2u);
  }
}

// Guards against anything in the generator that varies between runs, such as unseeded random
// numbers, the time or the output folder's path finding its way into a file.
TEST_F(PlantLibraryTest, TheLibraryComesOutTheSameOnEveryRun) {
  FakeApp second;
  ContentWriter out(second.programFolder + QStringLiteral("data"));
  GeneratePlantLibrary(out);
  for (const char* file : {"tree2/Red Maple.qvm", "shrub2/Common Boxwood.qvm",
                           "plant2/Hosta.qvm", "symbol/plant/Queen Palm.tga",
                           "plant_picture/Blue Fescue.tga", "tree2/tree2.inf"}) {
    // The whole files are compared, so even a different order of vertices or list entries would
    // show. The samples cover models, a plan symbol, a picture card and an information list.
    EXPECT_EQ(ReadAll(PathOf(QString::fromLatin1(file))),
              ReadAll(second.programFolder + QStringLiteral("data/") + QString::fromLatin1(file)))
        << file;
  }
}

}  // namespace
