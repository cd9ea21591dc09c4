#pragma once
// The plant library: trees, conifers, palms, shrubs, perennials, grasses,
// ground covers and vines. Every plant has
//  - a 3-D model: trees, palms and shrubs grown by the tree generator
//    (render/treegen.h) from the generator's own branch and foliage models,
//    the smaller plants built as crossed cards of their picture;
//  - a picture card "data\plant_picture\<name>.tga";
//  - an installed plan symbol "data\symbol\plant\<name>.tga";
//  - its plant information in the ".inf" list of the model's folder and of
//    the picture folder: botanical name, zones, mature age (years), mature
//    height (inches), growth rate, bloom season, light and water.
// The file base name is the plant's common name.
//
// The generator's own resources (bark, branch and foliage models with
// their leaf pictures) live in data/tree2 and data/shrub2 and are the
// defaults of the tree and shrub designers.

#include <QImage>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <memory>
#include <vector>

class ContentWriter;
class Model;
class Part;
class RenderMaterial;
struct TreeParams;

namespace objectmodels {
class Sketch;
}

namespace plantlibrary {

enum class Form {
  kBroadleaf,  // deciduous and broadleaf evergreen trees
  kConifer,
  kColumnar,   // narrow upright conifers
  kPalm,
  kShrub,
  kPerennial,
  kGrass,
  kGroundCover,
  kVine,
};

// Which of the generator's foliage kits a tree or shrub wears.
enum class Kit {
  kCork,      // the tree designer's default broadleaf kit
  kOak,
  kRedLeaf,
  kGoldLeaf,
  kBlossom,
  kWhiteBlossom,
  kPine,
  kSpruce,
  kCedar,
  kPalmFrond,
  kFanFrond,
  kAzalea,    // the shrub designer's default kit
  kBoxwood,
  kHydrangea,
  kRose,
  kYellowBloom,
  kPurpleLeaf,
  kWhiteBloom,
  kLilac,
  kJuniper,
  kNone,      // plants without a grown model
};

struct PlantEntry {
  const char* name;  // the common name: the file base name
  const char* botanical;
  const char* category;
  int zoneLow;
  int zoneHigh;
  float matureYears;
  float matureHeight;  // inches
  const char* growthRate;
  const char* bloom;
  const char* light;
  const char* water;
  Form form;
  Kit kit;
  uint32_t leaf;    // 0xRRGGBB
  uint32_t flower;  // 0xRRGGBB, 0 for none
  // The picture card is drawn by another area of the generator.
  bool cardDrawnElsewhere = false;
  // The model's folder under data when not the form's own ("shrub").
  const char* folder = nullptr;
};

// The whole library in a fixed order.
const std::vector<PlantEntry>& Entries();

// Where the plant's files go, relative to the data folder with '/'.
QString ModelPath(const PlantEntry& entry);
QString CardPath(const PlantEntry& entry);
QString SymbolPath(const PlantEntry& entry);
// The model's folder as the program names it ("data\tree2\").
QString ModelFolder(const PlantEntry& entry);
// The plant's zones "a,b,...".
QString ZoneList(const PlantEntry& entry);

// ---- The generator's resources (plantlibrary_kits.cpp).

// The branch and foliage models of a kit, built in memory (the same ones
// written to the data folder), and its data paths.
struct KitModels {
  std::unique_ptr<Model> branches;
  std::unique_ptr<Model> foliage;
  QString branchPath;   // "data\tree2\branch\dogwood_branch.qvm"
  QString foliagePath;
  QString barkPath;
};
KitModels MakeKit(Kit kit);
// Writes the bark pictures, leaf pictures, branch and foliage models of
// every kit.
void WriteKits(ContentWriter& out);
// The parameters a plant of the form is grown with (seeded by the name).
TreeParams GrowthParams(const PlantEntry& entry, const KitModels& kit);

// ---- Pictures (plantlibrary_pictures.cpp).

// The upright cut-out picture of the plant (128 × 256, transparent).
QImage DrawCard(const PlantEntry& entry);
// The plan symbol seen from above (128 × 128, transparent outside).
QImage DrawSymbol(const PlantEntry& entry);

// A stable 64-bit seed of a text.
uint64_t SeedOf(const char* text);

// The sketch as one indexed mesh of the part: corners that are exactly
// alike (position, normal and texture coordinates) share one vertex, so a
// tube or a card costs the drawing a third or less of the vertices it would
// as loose triangles; the triangles and their order stay as sketched.
void AddWeldedSketch(Part* part, const objectmodels::Sketch& sketch,
                     const RenderMaterial& material);

}  // namespace plantlibrary

// Writes the library: the kits, then every plant's model, card and symbol,
// then the information lists.
void GeneratePlantLibrary(ContentWriter& out);
