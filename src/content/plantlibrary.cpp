// The plant library: the generator's kits, every plant's model, card and
// plan symbol, and the information lists of the model and picture folders.
#include "content/plantlibrary.h"

#include <QByteArray>
#include <QMap>
#include <QString>
#include <array>
#include <cmath>
#include <cstring>
#include <map>

#include "content/contentgen.h"
#include "content/nameonlytextures.h"
#include "content/objectmodels_parts.h"
#include "geometry/box.h"
#include "objects/plants/treeparams.h"
#include "render/mesh.h"
#include "render/model.h"
#include "render/part.h"
#include "render/rendermaterial.h"
#include "render/treegen.h"

namespace plantlibrary {

namespace {

constexpr float kPi = 3.14159265f;

// Decides which of two ways a model is built: forms listed here go through GenerateTree with a
// kit, the rest become crossed cards. A new grown form has to be added here as well as to the
// switch in GrowthParams.
bool IsGrown(Form form) {
  return form == Form::kBroadleaf || form == Form::kConifer || form == Form::kColumnar ||
         form == Form::kPalm || form == Form::kShrub;
}

// The card's width over its height (the card picture's proportions).
float CardAspect(const QImage& card) {
  // A null picture has height 0 and gives 1 instead of a division by zero; a 128 by 256 card gives
  // 0.5.
  return card.height() > 0 ? static_cast<float>(card.width()) / static_cast<float>(card.height())
                           : 1.0f;
}

// Three crossed cards of the plant's picture, both faces of each.
std::unique_ptr<Model> CardModel(const PlantEntry& entry, float aspect) {
  auto model = std::make_unique<Model>(QString::fromUtf8(entry.name));
  model->MakeEmpty();
  model->RootPart()->SetName(QString::fromUtf8(entry.name));
  // The clamp keeps tiny plants visible and tall vines manageable: a 2 inch ground cover gets a
  // card 6 inches high. With aspect 0.5, a 40 inch plant has half = 10, so its card is 20 wide.
  const float height = std::clamp(entry.matureHeight, 6.0f, 120.0f);
  const float half = height * aspect / 2.0f;
  objectmodels::Sketch sketch;
  // The picture's v runs downwards, so the two ground corners take v = 1 and the two top corners v
  // = 0.
  const objectmodels::Flat uv[4] = {{0, 1}, {1, 1}, {1, 0}, {0, 0}};
  // The planes stand at 0, 60 and 120 degrees; a fourth at 180 would lie on the first.
  for (int i = 0; i < 3; ++i) {
    const float a = static_cast<float>(i) * kPi / 3.0f;
    const Point3 across(std::cos(a) * half, 0.0f, std::sin(a) * half);
    const Point3 normal(-std::sin(a), 0.0f, std::cos(a));
    const Point3 p[4] = {Point3() - across, across, across + Point3(0, height, 0),
                         Point3(0, height, 0) - across};
    sketch.Quad(p, normal, uv);
    // Taking the corners as 0, 3, 2, 1 turns the winding round for the back face. The texture
    // coordinates are reordered in the same way, so each corner keeps its own.
    const Point3 back[4] = {p[0], p[3], p[2], p[1]};
    const objectmodels::Flat backUv[4] = {uv[0], uv[3], uv[2], uv[1]};
    sketch.Quad(back, normal * -1.0f, backUv);
  }
  const QString texture = QStringLiteral("data\\plant_picture\\%1.tga").arg(QString::fromUtf8(entry.name));
  AddWeldedSketch(objectmodels::AddPart(model->RootPart(), QStringLiteral("plant")), sketch,
                  objectmodels::TextureMaterial(QStringLiteral("plant"), texture));
  return model;
}

// Lifts the grown plant so that no leaf hangs below the ground its trunk
// stands on.
void StandOnGround(Model& model) {
  // The box starts inside out, so it stays invalid when the model has no geometry to add.
  BoundingBox box(Point3(9999999, 9999999, 9999999), Point3(-9999999, -9999999, -9999999));
  model.RootPart()->AccumulateBounds(box, true, nullptr);
  Part* root = model.FindPart(QStringLiteral("Root"));
  // Plants are lifted but never lowered: a lowest point of -4 moves the part up by 4, while one at
  // or above 0 leaves it alone.
  if (root && box.IsValid() && box.min.y < 0.0f) {
    root->SetMatrix(Matrix4::Translation(0.0f, -box.min.y, 0.0f));
  }
}

// Builds one row whose ten fields must stay in the order of kInfoHeader's columns. The texts go in
// as they are, so an entry must not hold a tab or a line break.
QByteArray InfoLine(const PlantEntry& entry, const QString& file) {
  QByteArray line = file.toUtf8();
  auto field = [&](const QByteArray& text) {
    line += '\t';
    line += text;
  };
  field(entry.category);
  field(entry.botanical);
  field(ZoneList(entry).toLatin1());
  field(QByteArray::number(entry.matureYears, 'g', 6));
  field(QByteArray::number(entry.matureHeight, 'g', 6));
  field(entry.growthRate);
  field(entry.bloom);
  field(entry.light);
  field(entry.water);
  line += "\r\n";
  return line;
}

constexpr const char* kInfoHeader =
    "File\tCategory\tBotanical Name\tZones\tMature Age\tMature Height\tGrowth Rate\t"
    "Bloom Season\tLight\tWater\r\n";

}  // namespace

void AddWeldedSketch(Part* part, const objectmodels::Sketch& sketch,
                     const RenderMaterial& material) {
  if (!part || sketch.Empty()) return;
  // Alike to the bit: welding never moves a corner or bends a normal.
  using Key = std::array<uint32_t, 8>;
  // The key is the vertex's eight 32-bit words, so 0.0 and -0.0 count as different. Indices are 16
  // bits wide, which limits one sketch to 65536 distinct vertices.
  std::map<Key, uint16_t> seen;
  std::vector<Vertex> vertices;
  std::vector<uint16_t> indices;
  indices.reserve(sketch.Indices().size());
  const std::vector<Vertex>& loose = sketch.Vertices();
  for (uint32_t index : sketch.Indices()) {
    if (index >= loose.size()) continue;
    Key key;
    std::memcpy(key.data(), &loose[index], sizeof(Vertex));
    // The size before the push is the index the new vertex will get; a key already seen keeps its
    // first index. Two triangles that share an edge thus keep six indices but only four vertices.
    auto [at, added] = seen.try_emplace(key, static_cast<uint16_t>(vertices.size()));
    if (added) vertices.push_back(loose[index]);
    indices.push_back(at->second);
  }
  part->AddMesh(new Mesh(vertices.data(), indices.data(), 0, static_cast<int>(vertices.size()),
                         static_cast<int>(indices.size()), material, nullptr));
}

}  // namespace plantlibrary

void GeneratePlantLibrary(ContentWriter& out) {
  using namespace plantlibrary;
  // Materials name their textures only: nothing is loaded while building.
  NameOnlyRenderServices services;
  WriteKits(out);

  // Each kit is built at most once, when the first grown plant that wears it comes up, and is then
  // shared by later plants.
  std::map<Kit, KitModels> kits;
  QMap<QString, QByteArray> lists;  // relative .inf path -> its text
  const QString pictureList = QStringLiteral("plant_picture/plant_picture.inf");
  for (const PlantEntry& entry : Entries()) {
    const QString name = QString::fromUtf8(entry.name);
    QImage card;
    // The card is skipped only for a grown plant whose card is drawn elsewhere. A card plant drawn
    // elsewhere still needs the picture here, for its proportions, though it is not written.
    if (!entry.cardDrawnElsewhere || !IsGrown(entry.form)) card = DrawCard(entry);
    if (!entry.cardDrawnElsewhere) out.WriteImage(CardPath(entry), card, true);
    out.WriteImage(SymbolPath(entry), DrawSymbol(entry), true);

    std::unique_ptr<Model> model;
    if (IsGrown(entry.form)) {
      auto found = kits.find(entry.kit);
      if (found == kits.end()) found = kits.emplace(entry.kit, MakeKit(entry.kit)).first;
      const KitModels& kit = found->second;
      model = std::make_unique<Model>(name);
      model->MakeEmpty();
      GenerateTree(*model, GrowthParams(entry, kit), kit.branches.get(), kit.foliage.get());
      // Has to follow GenerateTree, since it measures the finished geometry.
      StandOnGround(*model);
    } else {
      model = CardModel(entry, CardAspect(card));
    }
    objectmodels::WriteModel(out, ModelPath(entry), *model);

    // The first segment of the model path names both the folder and its list: a path starting
    // "shrub/" leads to "shrub/shrub.inf".
    const QString folder = ModelPath(entry).section(u'/', 0, 0);
    const QString list = folder + u'/' + folder + QStringLiteral(".inf");
    // The header goes in once, ahead of the first row; later plants of the folder only append.
    if (!lists.contains(list)) lists.insert(list, kInfoHeader);
    lists[list] += InfoLine(entry, name + QStringLiteral(".qvm"));
    if (!lists.contains(pictureList)) lists.insert(pictureList, kInfoHeader);
    lists[pictureList] += InfoLine(entry, name + QStringLiteral(".tga"));
  }
  // The kit models are no longer needed once every plant is written. QMap then yields the lists
  // sorted by path, whatever order the plants came in.
  kits.clear();
  for (auto it = lists.cbegin(); it != lists.cend(); ++it) out.WriteFile(it.key(), it.value());
}
