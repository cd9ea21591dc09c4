// The plants of the library and where their files go. The information is
// our own summary of common horticultural knowledge: hardiness zones, a
// typical age at maturity, a typical mature height, growth rate, bloom
// season and the light and water a plant wants.
#include <QString>

#include "content/plantlibrary.h"

namespace plantlibrary {

namespace {

using F = Form;
using K = Kit;

// The category labels a row can share. They are plain text, not an enum, so a misspelt label typed
// straight into a row would still compile as a new category. They do not cover every category
// either: the Orange Profusion Zinnia row passes the literal "Annuals". The category plays no part
// in choosing the folder, which follows the row's form.
constexpr const char* kDeciduous = "Deciduous Trees";
// Used for broadleaf evergreens. Needle and scale-leaved trees go under kConifers even though they
// keep their leaves.
constexpr const char* kEvergreen = "Evergreen Trees";
// One category can hold several forms: Norway Spruce is kConifer while Italian Cypress is
// kColumnar, and both are listed here.
constexpr const char* kConifers = "Conifers";
constexpr const char* kPalms = "Palms";
constexpr const char* kShrubs = "Shrubs";
constexpr const char* kPerennials = "Perennials";
constexpr const char* kGrasses = "Grasses";
constexpr const char* kGroundCovers = "Ground Covers";
constexpr const char* kVines = "Vines";

// The light labels, from most light to least. A row puts one of them between its bloom season and
// its water need. All of these are text, so swapping two of them in a row gives no compile error.
constexpr const char* kSun = "Full Sun";
constexpr const char* kSunPart = "Full Sun to Part Shade";
constexpr const char* kPart = "Part Shade";
constexpr const char* kShade = "Part Shade to Shade";

// Builds the whole table as positional rows. The values must keep the order of PlantEntry's
// members, because the compiler cannot tell two neighbouring numbers or two neighbouring texts
// apart. Trailing values may be left out, and most rows stop after the second hex number.
std::vector<PlantEntry> Build() {
  // Red Maple reads as zones 3 to 9, 30 for age at maturity, 720 for height, then growth, bloom,
  // light and water. The first text is also the file name used by the path functions below, so
  // renaming a plant moves its model, card and symbol together, and a slash in it would be read as
  // a folder. The second hex number may be 0 even where a bloom season is given, as for Red Maple.
  // Butterfly Bush spells out false only to reach the folder value that follows it.
  std::vector<PlantEntry> e = {
      // Deciduous trees.
      {"Red Maple", "Acer rubrum", kDeciduous, 3, 9, 30, 720, "Fast", "Spring", kSunPart, "Moderate", F::kBroadleaf, K::kRedLeaf, 0x3F7A2E, 0},
      {"Sugar Maple", "Acer saccharum", kDeciduous, 3, 8, 40, 840, "Moderate", "Spring", kSunPart, "Moderate", F::kBroadleaf, K::kCork, 0x3D8030, 0},
      {"Japanese Maple", "Acer palmatum", kDeciduous, 5, 8, 20, 240, "Slow", "Spring", kPart, "Moderate", F::kBroadleaf, K::kRedLeaf, 0x9A2A22, 0},
      {"Red Oak", "Quercus rubra", kDeciduous, 4, 8, 50, 900, "Fast", "Spring", kSun, "Moderate", F::kBroadleaf, K::kOak, 0x35702A, 0},
      {"White Oak", "Quercus alba", kDeciduous, 3, 9, 60, 960, "Slow", "Spring", kSun, "Moderate", F::kBroadleaf, K::kOak, 0x3A6B2C, 0},
      {"Pin Oak", "Quercus palustris", kDeciduous, 4, 8, 45, 780, "Fast", "Spring", kSun, "Moderate", F::kBroadleaf, K::kOak, 0x2F6A2A, 0},
      {"River Birch", "Betula nigra", kDeciduous, 4, 9, 25, 600, "Fast", "Spring", kSunPart, "High", F::kBroadleaf, K::kCork, 0x5A9A3A, 0},
      {"Paper Birch", "Betula papyrifera", kDeciduous, 2, 7, 30, 660, "Moderate", "Spring", kSun, "Moderate", F::kBroadleaf, K::kGoldLeaf, 0x6AA040, 0},
      {"Flowering Dogwood", "Cornus florida", kDeciduous, 5, 9, 20, 300, "Moderate", "Spring", kPart, "Moderate", F::kBroadleaf, K::kWhiteBlossom, 0x3E7A30, 0xF4F2EA},
      {"Kwanzan Cherry", "Prunus serrulata", kDeciduous, 5, 8, 20, 360, "Moderate", "Spring", kSun, "Moderate", F::kBroadleaf, K::kBlossom, 0x4A8032, 0xF2A6C8},
      {"Eastern Redbud", "Cercis canadensis", kDeciduous, 4, 9, 20, 300, "Fast", "Spring", kSunPart, "Moderate", F::kBroadleaf, K::kBlossom, 0x4F8A36, 0xC8579E},
      {"Weeping Willow", "Salix babylonica", kDeciduous, 6, 8, 25, 480, "Fast", "Spring", kSun, "High", F::kBroadleaf, K::kGoldLeaf, 0x8AB04A, 0},
      {"Ginkgo", "Ginkgo biloba", kDeciduous, 3, 8, 50, 720, "Slow", "None", kSun, "Moderate", F::kBroadleaf, K::kGoldLeaf, 0x7CA840, 0},
      {"Honey Locust", "Gleditsia triacanthos", kDeciduous, 3, 8, 35, 720, "Fast", "Spring", kSun, "Low", F::kBroadleaf, K::kGoldLeaf, 0x86A83C, 0},
      {"Crape Myrtle", "Lagerstroemia indica", kDeciduous, 7, 9, 15, 300, "Fast", "Summer", kSun, "Low", F::kBroadleaf, K::kBlossom, 0x3F7432, 0xD04A8A},
      // Evergreen broadleaf trees.
      {"Southern Magnolia", "Magnolia grandiflora", kEvergreen, 6, 10, 40, 840, "Moderate", "Summer", kSunPart, "Moderate", F::kBroadleaf, K::kWhiteBlossom, 0x24542A, 0xF8F4E2},
      {"Live Oak", "Quercus virginiana", kEvergreen, 8, 10, 60, 720, "Moderate", "Spring", kSun, "Low", F::kBroadleaf, K::kOak, 0x2E5A2A, 0},
      {"American Holly", "Ilex opaca", kEvergreen, 5, 9, 40, 480, "Slow", "Spring", kSunPart, "Moderate", F::kBroadleaf, K::kOak, 0x1F4A24, 0},
      {"Cork Oak", "Quercus suber", kEvergreen, 8, 10, 60, 720, "Slow", "Spring", kSun, "Low", F::kBroadleaf, K::kCork, 0x3A6030, 0},
      {"Olive", "Olea europaea", kEvergreen, 8, 11, 40, 360, "Slow", "Spring", kSun, "Low", F::kBroadleaf, K::kCork, 0x7D8E62, 0},
      {"Bay Laurel", "Laurus nobilis", kEvergreen, 8, 10, 30, 480, "Slow", "Spring", kSunPart, "Moderate", F::kBroadleaf, K::kOak, 0x2D5A2E, 0},
      // Conifers.
      {"Eastern White Pine", "Pinus strobus", kConifers, 3, 8, 50, 960, "Fast", "None", kSun, "Moderate", F::kConifer, K::kPine, 0x3A6A3A, 0},
      {"Colorado Blue Spruce", "Picea pungens", kConifers, 2, 7, 50, 720, "Slow", "None", kSun, "Moderate", F::kConifer, K::kSpruce, 0x6A8C9A, 0},
      {"Norway Spruce", "Picea abies", kConifers, 2, 7, 50, 840, "Moderate", "None", kSun, "Moderate", F::kConifer, K::kSpruce, 0x24502C, 0},
      {"Douglas Fir", "Pseudotsuga menziesii", kConifers, 4, 6, 60, 960, "Moderate", "None", kSun, "Moderate", F::kConifer, K::kPine, 0x2C5A30, 0},
      {"Eastern Red Cedar", "Juniperus virginiana", kConifers, 2, 9, 40, 480, "Moderate", "None", kSun, "Low", F::kColumnar, K::kCedar, 0x3A5A34, 0},
      {"Leyland Cypress", "Cupressocyparis leylandii", kConifers, 6, 10, 25, 720, "Fast", "None", kSun, "Moderate", F::kColumnar, K::kCedar, 0x2F5E36, 0},
      {"American Arborvitae", "Thuja occidentalis", kConifers, 3, 7, 30, 480, "Moderate", "None", kSunPart, "Moderate", F::kColumnar, K::kCedar, 0x3E6A34, 0},
      {"Eastern Hemlock", "Tsuga canadensis", kConifers, 3, 7, 60, 840, "Slow", "None", kShade, "High", F::kConifer, K::kSpruce, 0x2A5430, 0},
      {"Italian Cypress", "Cupressus sempervirens", kConifers, 7, 10, 40, 600, "Moderate", "None", kSun, "Low", F::kColumnar, K::kCedar, 0x2B4A2C, 0},
      // Palms.
      {"Queen Palm", "Syagrus romanzoffiana", kPalms, 9, 11, 25, 600, "Fast", "Summer", kSun, "Moderate", F::kPalm, K::kPalmFrond, 0x4F8A3A, 0},
      {"Mexican Fan Palm", "Washingtonia robusta", kPalms, 8, 11, 40, 960, "Fast", "Summer", kSun, "Low", F::kPalm, K::kFanFrond, 0x4A7E38, 0},
      {"Coconut Palm", "Cocos nucifera", kPalms, 10, 11, 40, 900, "Moderate", "Summer", kSun, "Moderate", F::kPalm, K::kPalmFrond, 0x5A9240, 0},
      {"Pygmy Date Palm", "Phoenix roebelenii", kPalms, 10, 11, 20, 120, "Slow", "Spring", kSunPart, "Moderate", F::kPalm, K::kPalmFrond, 0x3E7A34, 0},
      {"Windmill Palm", "Trachycarpus fortunei", kPalms, 7, 11, 30, 360, "Slow", "Spring", kSunPart, "Moderate", F::kPalm, K::kFanFrond, 0x35703A, 0},
      {"Canary Island Date Palm", "Phoenix canariensis", kPalms, 9, 11, 50, 720, "Slow", "Spring", kSun, "Low", F::kPalm, K::kPalmFrond, 0x4C8436, 0},
      {"Bottle Palm", "Hyophorbe lagenicaulis", kPalms, 10, 11, 25, 144, "Slow", "Summer", kSun, "Moderate", F::kPalm, K::kPalmFrond, 0x4E8A3C, 0, true},
      // Shrubs.
      {"Korean Azalea", "Rhododendron yedoense", kShrubs, 4, 8, 10, 60, "Moderate", "Spring", kPart, "Moderate", F::kShrub, K::kAzalea, 0x3E6E30, 0xD86AA8},
      {"Common Boxwood", "Buxus sempervirens", kShrubs, 5, 8, 20, 96, "Slow", "Spring", kSunPart, "Moderate", F::kShrub, K::kBoxwood, 0x2A5A2A, 0},
      {"Bigleaf Hydrangea", "Hydrangea macrophylla", kShrubs, 5, 9, 8, 60, "Fast", "Summer", kPart, "High", F::kShrub, K::kHydrangea, 0x3E7436, 0x6E8EE0},
      {"Shrub Rose", "Rosa rugosa", kShrubs, 2, 9, 6, 60, "Fast", "Summer", kSun, "Moderate", F::kShrub, K::kRose, 0x3A6A30, 0xD8283A},
      {"Border Forsythia", "Forsythia intermedia", kShrubs, 5, 8, 8, 108, "Fast", "Spring", kSun, "Moderate", F::kShrub, K::kYellowBloom, 0x5A8A36, 0xF2D22A},
      {"Japanese Barberry", "Berberis thunbergii", kShrubs, 4, 8, 8, 60, "Moderate", "Spring", kSun, "Low", F::kShrub, K::kPurpleLeaf, 0x7A2A3A, 0},
      {"Bridal Wreath Spirea", "Spiraea prunifolia", kShrubs, 4, 8, 8, 84, "Fast", "Spring", kSun, "Moderate", F::kShrub, K::kWhiteBloom, 0x4E7E36, 0xF6F6F0},
      {"Catawba Rhododendron", "Rhododendron catawbiense", kShrubs, 4, 8, 20, 120, "Slow", "Spring", kShade, "Moderate", F::kShrub, K::kAzalea, 0x2C5A2C, 0xB65AB0},
      {"Common Lilac", "Syringa vulgaris", kShrubs, 3, 7, 15, 180, "Moderate", "Spring", kSun, "Moderate", F::kShrub, K::kLilac, 0x3E6E34, 0xA07AC8},
      // The plant fill's template plant, in the first shrub folder.
      {"Butterfly Bush", "Buddleja davidii", kShrubs, 5, 9, 5, 120, "Fast", "Summer", kSun, "Low", F::kShrub, K::kLilac, 0x6E8A5A, 0x8A5AC0, false, "shrub"},
      {"Burning Bush", "Euonymus alatus", kShrubs, 4, 8, 15, 144, "Slow", "Spring", kSun, "Moderate", F::kShrub, K::kPurpleLeaf, 0xB8302A, 0},
      {"Oakleaf Hydrangea", "Hydrangea quercifolia", kShrubs, 5, 9, 10, 96, "Moderate", "Summer", kPart, "Moderate", F::kShrub, K::kWhiteBloom, 0x3A6A30, 0xF2EEDC},
      {"Japanese Camellia", "Camellia japonica", kShrubs, 7, 9, 25, 144, "Slow", "Winter", kPart, "Moderate", F::kShrub, K::kRose, 0x24502A, 0xE04A6A},
      {"Gardenia", "Gardenia jasminoides", kShrubs, 8, 11, 10, 72, "Moderate", "Summer", kPart, "Moderate", F::kShrub, K::kWhiteBloom, 0x2A5A2E, 0xFAF8EE},
      {"Mountain Laurel", "Kalmia latifolia", kShrubs, 4, 9, 20, 120, "Slow", "Spring", kShade, "Moderate", F::kShrub, K::kAzalea, 0x2E5A30, 0xF2B4CC},
      {"Pfitzer Juniper", "Juniperus chinensis", kShrubs, 4, 9, 15, 72, "Moderate", "None", kSun, "Low", F::kShrub, K::kJuniper, 0x4A7A56, 0},
      {"Dwarf Yaupon Holly", "Ilex vomitoria", kShrubs, 7, 10, 12, 48, "Slow", "Spring", kSunPart, "Low", F::kShrub, K::kBoxwood, 0x3A6436, 0},
      {"Heavenly Bamboo", "Nandina domestica", kShrubs, 6, 10, 10, 72, "Moderate", "Spring", kSunPart, "Low", F::kShrub, K::kPurpleLeaf, 0x6A5A2A, 0},
      {"Winged Sumac", "Rhus copallinum", kShrubs, 4, 9, 12, 180, "Fast", "Summer", kSun, "Low", F::kShrub, K::kPurpleLeaf, 0x4A7A30, 0},
      {"Glossy Abelia", "Abelia grandiflora", kShrubs, 6, 9, 10, 72, "Moderate", "Summer", kSunPart, "Moderate", F::kShrub, K::kWhiteBloom, 0x3E6A32, 0xF4E4EC},
      // Perennials.
      {"Black-eyed Susan", "Rudbeckia hirta", kPerennials, 3, 9, 2, 30, "Fast", "Summer", kSun, "Low", F::kPerennial, K::kNone, 0x4A7A30, 0xF2B418},
      {"Purple Coneflower", "Echinacea purpurea", kPerennials, 3, 9, 3, 36, "Moderate", "Summer", kSun, "Low", F::kPerennial, K::kNone, 0x3E6E2E, 0xC05A9A},
      {"Orange Daylily", "Hemerocallis fulva", kPerennials, 3, 9, 3, 36, "Fast", "Summer", kSunPart, "Moderate", F::kPerennial, K::kNone, 0x4E8034, 0xEA7A22},
      {"Hosta", "Hosta sieboldiana", kPerennials, 3, 9, 5, 30, "Moderate", "Summer", kShade, "High", F::kPerennial, K::kNone, 0x5A8AA0, 0xE0DCF0},
      {"English Lavender", "Lavandula angustifolia", kPerennials, 5, 9, 3, 24, "Moderate", "Summer", kSun, "Low", F::kPerennial, K::kNone, 0x8A9A80, 0x8A6AC8},
      {"Shasta Daisy", "Leucanthemum superbum", kPerennials, 5, 9, 2, 30, "Fast", "Summer", kSun, "Moderate", F::kPerennial, K::kNone, 0x3E7230, 0xFAFAF2},
      {"Garden Phlox", "Phlox paniculata", kPerennials, 4, 8, 3, 42, "Moderate", "Summer", kSunPart, "Moderate", F::kPerennial, K::kNone, 0x3A6A2E, 0xE06AB0},
      {"Russian Sage", "Perovskia atriplicifolia", kPerennials, 5, 9, 3, 48, "Fast", "Summer", kSun, "Low", F::kPerennial, K::kNone, 0x9AA8A0, 0x7A7AD0},
      {"Bee Balm", "Monarda didyma", kPerennials, 4, 9, 3, 36, "Fast", "Summer", kSunPart, "Moderate", F::kPerennial, K::kNone, 0x3E6A30, 0xD2303A},
      {"Garden Peony", "Paeonia lactiflora", kPerennials, 3, 8, 5, 36, "Slow", "Spring", kSun, "Moderate", F::kPerennial, K::kNone, 0x3A6A30, 0xF09AB8},
      {"Autumn Joy Stonecrop", "Hylotelephium telephium", kPerennials, 3, 9, 3, 24, "Moderate", "Fall", kSun, "Low", F::kPerennial, K::kNone, 0x7A9A6A, 0xB0506A},
      {"Coral Bells", "Heuchera sanguinea", kPerennials, 4, 8, 3, 18, "Moderate", "Spring", kPart, "Moderate", F::kPerennial, K::kNone, 0x6A3A4A, 0xE04A5A},
      // The plant row's template plant.
      {"Leopards Bane", "Doronicum orientale", kPerennials, 4, 8, 3, 24, "Moderate", "Spring", kPart, "Moderate", F::kPerennial, K::kNone, 0x4A7A34, 0xF2C81E},
      {"False Spirea", "Astilbe arendsii", kPerennials, 4, 8, 3, 30, "Moderate", "Summer", kShade, "High", F::kPerennial, K::kNone, 0x3A6030, 0xE07AA0},
      {"Orange Profusion Zinnia", "Zinnia hybrida", "Annuals", 2, 11, 0.5f, 12, "Fast", "Summer", kSun, "Moderate", F::kPerennial, K::kNone, 0x4A7A30, 0xF07A2A, true},
      // Grasses.
      {"Maiden Grass", "Miscanthus sinensis", kGrasses, 5, 9, 4, 72, "Fast", "Fall", kSun, "Moderate", F::kGrass, K::kNone, 0x7A9A5A, 0xD8C8A0},
      {"Fountain Grass", "Pennisetum alopecuroides", kGrasses, 5, 9, 3, 36, "Fast", "Summer", kSun, "Moderate", F::kGrass, K::kNone, 0x6A9A4A, 0xC8B090},
      {"Blue Fescue", "Festuca glauca", kGrasses, 4, 8, 2, 12, "Moderate", "Summer", kSun, "Low", F::kGrass, K::kNone, 0x7A9AB0, 0},
      {"Feather Reed Grass", "Calamagrostis acutiflora", kGrasses, 4, 9, 3, 60, "Fast", "Summer", kSun, "Moderate", F::kGrass, K::kNone, 0x6A8A40, 0xD0B070},
      {"Switchgrass", "Panicum virgatum", kGrasses, 4, 9, 3, 60, "Fast", "Summer", kSun, "Low", F::kGrass, K::kNone, 0x5A8A60, 0xB89A80},
      {"Pampas Grass", "Cortaderia selloana", kGrasses, 7, 11, 4, 120, "Fast", "Fall", kSun, "Low", F::kGrass, K::kNone, 0x8A9A6A, 0xF0E8D8},
      {"Japanese Forest Grass", "Hakonechloa macra", kGrasses, 5, 9, 4, 18, "Slow", "Summer", kShade, "Moderate", F::kGrass, K::kNone, 0xA0B030, 0},
      // Ground covers.
      {"Creeping Phlox", "Phlox subulata", kGroundCovers, 3, 9, 3, 6, "Moderate", "Spring", kSun, "Low", F::kGroundCover, K::kNone, 0x4A7A30, 0xB070D0},
      {"Creeping Thyme", "Thymus serpyllum", kGroundCovers, 4, 9, 3, 3, "Moderate", "Summer", kSun, "Low", F::kGroundCover, K::kNone, 0x5A7A4A, 0xC080C0},
      {"Common Periwinkle", "Vinca minor", kGroundCovers, 4, 8, 3, 6, "Fast", "Spring", kShade, "Moderate", F::kGroundCover, K::kNone, 0x2E5A2E, 0x6A6AD0},
      {"Japanese Pachysandra", "Pachysandra terminalis", kGroundCovers, 4, 8, 4, 9, "Slow", "Spring", kShade, "Moderate", F::kGroundCover, K::kNone, 0x3A6A30, 0xF0F0E0},
      {"Creeping Juniper", "Juniperus horizontalis", kGroundCovers, 3, 9, 10, 12, "Slow", "None", kSun, "Low", F::kGroundCover, K::kNone, 0x5A8070, 0},
      {"Carpet Bugle", "Ajuga reptans", kGroundCovers, 3, 9, 2, 6, "Fast", "Spring", kShade, "Moderate", F::kGroundCover, K::kNone, 0x5A3A5A, 0x5A5AC8},
      {"Lamb's Ear", "Stachys byzantina", kGroundCovers, 4, 8, 2, 12, "Moderate", "Summer", kSun, "Low", F::kGroundCover, K::kNone, 0xA8B0A0, 0xB088C0},
      {"Mondo Grass", "Ophiopogon japonicus", kGroundCovers, 6, 10, 4, 8, "Slow", "Summer", kShade, "Moderate", F::kGroundCover, K::kNone, 0x24442A, 0},
      // Vines.
      {"Jackman Clematis", "Clematis jackmanii", kVines, 4, 8, 4, 120, "Moderate", "Summer", kSunPart, "Moderate", F::kVine, K::kNone, 0x3A6A30, 0x6A3AA8},
      {"Chinese Wisteria", "Wisteria sinensis", kVines, 5, 9, 10, 300, "Fast", "Spring", kSun, "Moderate", F::kVine, K::kNone, 0x4A7A34, 0xA08AD8},
      {"Climbing Hydrangea", "Hydrangea petiolaris", kVines, 4, 8, 15, 480, "Slow", "Summer", kShade, "Moderate", F::kVine, K::kNone, 0x3A6A32, 0xF4F0E0},
      {"Trumpet Vine", "Campsis radicans", kVines, 4, 9, 8, 360, "Fast", "Summer", kSun, "Low", F::kVine, K::kNone, 0x4A7A30, 0xE0602A},
      {"English Ivy", "Hedera helix", kVines, 5, 11, 10, 600, "Fast", "Fall", kShade, "Moderate", F::kVine, K::kNone, 0x2A4E2A, 0},
      {"Boston Ivy", "Parthenocissus tricuspidata", kVines, 4, 8, 10, 600, "Fast", "Summer", kSunPart, "Moderate", F::kVine, K::kNone, 0x3E6E2E, 0},
      {"Carolina Jessamine", "Gelsemium sempervirens", kVines, 7, 10, 6, 240, "Moderate", "Spring", kSunPart, "Moderate", F::kVine, K::kNone, 0x3A6A2E, 0xF2D830},
  };
  // The rows leave in the order written above. Nothing sorts them, checks the zone order or looks
  // for duplicate names, so those rules have to be kept when editing the table.
  return e;
}

}  // namespace

// Gives every caller the same read-only table. The reference, and pointers to its entries, stay
// valid until static objects are destroyed at program exit, so callers need not copy the rows.
const std::vector<PlantEntry>& Entries() {
  // Built on the first call and kept afterwards. Being local to the function, it is ready even
  // when another file's static initialiser asks for it, and C++ guarantees that threads arriving
  // together still run Build once.
  static const std::vector<PlantEntry> entries = Build();
  return entries;
}

namespace {

// Picks the model folder that ModelPath and ModelFolder both use, which keeps the two in
// agreement. An explicit folder wins; otherwise the form decides. The result points to a string
// literal or to the entry's own text, so the caller must not free it.
const char* FolderOf(const PlantEntry& entry) {
  // This has to come before the switch. Butterfly Bush has the form kShrub, so without this test
  // its model would go to "shrub2" instead of the "shrub" its row asks for.
  if (entry.folder) return entry.folder;
  // The form is used rather than the category, so several categories can share a folder: deciduous
  // trees, evergreens, conifers and palms all end up in "tree2".
  switch (entry.form) {
    case Form::kBroadleaf:
    case Form::kConifer:
    case Form::kColumnar:
    case Form::kPalm: return "tree2";
    case Form::kShrub: return "shrub2";
    // Takes perennials, grasses, ground covers and vines. A form added to the enum later would
    // also land here silently, so a new kind of tree or shrub needs its own case above.
    default: return "plant2";
  }
}

}  // namespace

// The model's path with forward slashes and no leading "data" folder: Red Maple gives "tree2/Red
// Maple.qvm", and Butterfly Bush gives "shrub/Butterfly Bush.qvm".
QString ModelPath(const PlantEntry& entry) {
  // Both values go into a single arg call, which fills the two markers in one pass. With chained
  // calls, a "%1" or "%2" inside the first value could be taken for a marker by the second.
  return QStringLiteral("%1/%2.qvm").arg(QLatin1String(FolderOf(entry)),
                                         QString::fromUtf8(entry.name));
}

// Cards lie in one flat folder whatever the plant's form, so a name must be unique across the
// whole table and not just within its category. Two plants with the same name would share one
// card, even if their models were in different folders.
QString CardPath(const PlantEntry& entry) {
  return QStringLiteral("plant_picture/%1.tga").arg(QString::fromUtf8(entry.name));
}

// The symbol follows the same flat naming as the card, so Hosta gives "symbol/plant/Hosta.tga" and
// the same uniqueness rule holds.
QString SymbolPath(const PlantEntry& entry) {
  return QStringLiteral("symbol/plant/%1.tga").arg(QString::fromUtf8(entry.name));
}

QString ModelFolder(const PlantEntry& entry) {
  return QStringLiteral("data\\%1\\").arg(QLatin1String(FolderOf(entry)));
}

// Spells a zone range out as single numbers: Paper Birch, with zones 2 to 7, gives "2,3,4,5,6,7".
// Equal ends give one number. If the low zone were above the high one, the loop would not run and
// the result would be empty, with no error.
QString ZoneList(const PlantEntry& entry) {
  QStringList zones;
  // Both ends count, hence the <=. With < the warmest zone would be lost, and a plant with a
  // single zone would get an empty list.
  for (int zone = entry.zoneLow; zone <= entry.zoneHigh; ++zone) zones << QString::number(zone);
  // join puts the comma only between items, with no spaces, so there is no trailing separator to
  // strip.
  return zones.join(u',');
}

// Turns a text into a 64-bit number that depends on nothing but its bytes, so the same text gives
// the same seed on every run and platform. The text must not be null and must end in a zero byte.
uint64_t SeedOf(const char* text) {
  // An empty text returns this start value unchanged. Changing it, or the multiplier below,
  // changes the seeds of texts in general and so whatever is derived from them.
  uint64_t hash = 1469598103934665603ull;
  for (const char* p = text; *p; ++p) {
    // The cast matters for bytes above 127, such as those of accented letters in UTF-8. Where char
    // is signed, byte 0xE9 would widen to 0xFFFFFFFFFFFFFFE9 and flip the upper 56 bits too,
    // giving a different seed than on platforms where char is unsigned.
    hash ^= static_cast<unsigned char>(*p);
    // The product is meant to wrap at 64 bits, which is well defined for unsigned types. As the
    // multiplier is odd, the wrapped multiplication loses nothing: two texts of equal length that
    // differ in a single byte always end with different seeds. Multiplying after each byte also
    // makes the order of the bytes count.
    hash *= 1099511628211ull;
  }
  return hash;
}

}  // namespace plantlibrary
