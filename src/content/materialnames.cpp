// The library information of the material textures and the building
// models: one ".inf" list per folder that names every picture or model in
// it as a user buys it ("Red Clay Pavers, Basket Weave" rather than the
// file's stem), with the category the pickers group it under. The
// materials list, the library browser and the pickers read these names.

#include "content/contentgen.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QStringList>
#include <vector>

namespace {

// One row of a folder's list, pointing at string literals and owning nothing. FolderInfo puts the
// three texts into a tab-separated line exactly as they stand, with no quoting or escaping, so
// none of them may hold a tab or a line break.
struct NamedItem {
  // Includes the extension. It is read as Latin-1 for the check on disk but copied byte for byte
  // into the list, so plain ASCII keeps the two the same.
  const char* file;      // file name inside the folder
  const char* category;  // picker category
  const char* name;      // display name
};

// One folder of the table, in one of two forms. Either `items` holds the rows and the last two
// members stay null, as for "hedge", or `items` is empty and both `copiedFrom` and `copies` are
// set, as for "path/surface". FolderItems looks at `copiedFrom` alone to tell them apart and then
// calls `copies` without testing it, so the two must be set together.
struct NamedFolder {
  const char* folder;  // relative to the data folder, with '/'
  // An initializer_list only refers to its rows. They last as long as the static table that is
  // initialised with them, so code that needs rows of its own copies them into a vector, as
  // FolderItems does. The order here is the order of the lines in the written list.
  std::initializer_list<NamedItem> items;
  // A folder of copies lists no items of its own: it takes those of the
  // folder it copies from whose picture names (without the extension) the
  // list of copies holds.
  const char* copiedFrom = nullptr;
  // Held as a function and called when the list is built, so the table's own initialisation does
  // not run it.
  QStringList (*copies)() = nullptr;
};

// Every generated picture or model of the folders the materials list reads
// its sources from.
const NamedFolder kFolders[] = {
    {"region",
     {
         {"Brick Basket Weave.jpg", "Brick", "Clay Brick Pavers, Basket Weave"},
         {"Brick Herringbone Grey.jpg", "Brick", "Grey Brick Pavers, Herringbone"},
         {"Brick Herringbone Red.jpg", "Brick", "Red Brick Pavers, Herringbone"},
         {"Brick Running Bond Brown.jpg", "Brick", "Brown Brick Pavers, Running Bond"},
         {"Brick Running Bond Red.jpg", "Brick", "Red Brick Pavers, Running Bond"},
         {"Brick Soldier Course.jpg", "Brick", "Brick Pavers, Soldier Course"},
         {"Brick Stack Bond.jpg", "Brick", "Brick Pavers, Stack Bond"},
         {"Cobblestone.jpg", "Stone", "Granite Cobblestone Setts"},
         {"Concrete Exposed Aggregate.jpg", "Concrete", "Exposed Aggregate Concrete Slab"},
         {"Concrete Scored.jpg", "Concrete", "Scored Concrete Slab"},
         {"Concrete Stamped.jpg", "Concrete", "Stamped Concrete Slab"},
         {"Concrete Tinted Terracotta.jpg", "Concrete", "Terracotta-Tinted Concrete Slab"},
         {"Flagstone Blue.jpg", "Stone", "Bluestone Flagging"},
         {"Flagstone Sandstone.jpg", "Stone", "Sandstone Flagging"},
         {"Gravel1.jpg", "Gravel", "Pea Gravel"},
         {"Gravel2.jpg", "Gravel", "Crushed Grey Gravel"},
         {"Gravel3.jpg", "Gravel", "River Rock Gravel"},
         {"Gravel4.jpg", "Gravel", "Decomposed Granite"},
         {"Lawn1.jpg", "Lawn", "Bluegrass Sod"},
         {"Lawn2.jpg", "Lawn", "Fescue Sod"},
         {"Lawn3.jpg", "Lawn", "Ryegrass Sod"},
         {"Lawn4.jpg", "Lawn", "Bermuda Grass Sod"},
         {"Lawn5.jpg", "Lawn", "Zoysia Grass Sod"},
         {"Mulch1.jpg", "Mulch", "Shredded Bark Mulch"},
         {"Mulch2.jpg", "Mulch", "Red Cedar Mulch"},
         {"Mulch3.jpg", "Mulch", "Black Dyed Mulch"},
         {"Mulch4.jpg", "Mulch", "Pine Bark Nuggets"},
         {"Patio96.jpg", "Concrete", "Square Concrete Patio Slabs"},
         {"Paver Ashlar Grey.jpg", "Pavers", "Grey Concrete Pavers, Ashlar Pattern"},
         {"Paver Ashlar Tan.jpg", "Pavers", "Tan Concrete Pavers, Ashlar Pattern"},
         {"Paver Hexagon.jpg", "Pavers", "Hexagonal Concrete Pavers"},
         {"Paver Running Two Tone.jpg", "Pavers", "Two-Tone Concrete Pavers, Running Bond"},
         {"Paver Square Charcoal.jpg", "Pavers", "Charcoal Square Concrete Pavers"},
         {"PondLiner1.jpg", "Pond Liner", "Rubber Pond Liner"},
         {"PondLiner2.jpg", "Pond Liner", "Pond Liner with Gravel Cover"},
         {"Sand1.jpg", "Sand", "Play Sand"},
         {"Sand2.jpg", "Sand", "Coarse Builder's Sand"},
         {"Sand3.jpg", "Sand", "Beach Sand"},
         {"Slate Flag.jpg", "Stone", "Slate Flagging"},
         {"Soil1.jpg", "Soil", "Topsoil"},
         {"Soil2.jpg", "Soil", "Garden Loam"},
         {"Soil3.jpg", "Soil", "Clay Soil"},
         {"Soil4.jpg", "Soil", "Compost"},
         {"StreamBed1.jpg", "Stream Bed", "Stream Bed Pebbles"},
         {"StreamBed2.jpg", "Stream Bed", "Stream Bed Cobbles"},
         {"Travertine.jpg", "Stone", "Travertine Pavers"},
         {"concrete4.jpg", "Concrete", "Broom-Finished Concrete Slab"},
         {"grass13.jpg", "Lawn", "Lawn Seed Mix"},
         {"paver132.jpg", "Pavers", "Red Clay Pavers, Running Bond"},
         {"paver137.jpg", "Pavers", "Tan Pavers, Basket Weave"},
         {"paver138.jpg", "Pavers", "Grey Pavers, Running Bond"},
         {"paver140.jpg", "Pavers", "Brown Square Pavers"},
         {"paver169.jpg", "Pavers", "Red Clay Mini Pavers, Basket Weave"},
     }},
    // The garden path's surfaces are copies of the region's pavings.
    {"path/surface", {}, "region", &PathSurfaceNames},
    {"deck_fence",
     {
         {"cedar_fence.jpg", "Wood", "Cedar Fence Boards"},
         {"weathered_gray.jpg", "Wood", "Weathered Grey Boards"},
         {"white_paint.jpg", "Painted", "White Painted Boards"},
         {"wood8.jpg", "Wood", "Pressure-Treated Pine Lumber"},
         {"wood11.jpg", "Wood", "Cedar Lumber"},
         {"wood12.jpg", "Wood", "Redwood Lumber"},
     }},
    {"deck_fence/board",
     {
         {"wood8_boards.jpg", "Decking", "Pressure-Treated Pine Decking Boards"},
         {"wood11_boards.jpg", "Decking", "Cedar Decking Boards"},
         {"wood12_boards.jpg", "Decking", "Redwood Decking Boards"},
     }},
    {"deck_fence/baluster", {{"Metal5.qvm", "Balusters", "Black Metal Balusters"}}},
    {"deck_fence/postcap",
     {
         {"Ball1.qvm", "Post Caps", "Ball Post Cap"},
         {"Flat1.qvm", "Post Caps", "Flat Post Cap"},
         {"Pyramid1.qvm", "Post Caps", "Pyramid Post Cap"},
     }},
    {"deck_fence/posttrim", {{"Pyramid1.qvm", "Post Trim", "Pyramid Post Trim"}}},
    {"retwall",
     {
         {"Edging Brick Soldier.jpg", "Edging", "Brick Soldier Edging"},
         {"Edging Granite Setts.jpg", "Edging", "Granite Sett Edging"},
         {"Edging Scalloped Concrete.jpg", "Edging", "Scalloped Concrete Edging"},
         {"Edging Timber.jpg", "Edging", "Timber Edging"},
         {"Stone76.jpg", "Stone", "Fieldstone Wall Blocks"},
         {"brick5.jpg", "Brick", "Red Brick Wall"},
         {"stone188.jpg", "Stone", "Split-Face Wall Blocks"},
         {"stone486.jpg", "Stone", "Tumbled Wall Blocks"},
         {"stone500.jpg", "Stone", "Ashlar Stone Wall"},
         {"stone504.jpg", "Stone", "Dry-Stacked Stone Wall"},
     }},
    {"pool/finish",
     {
         {"Black Plaster.bmp", "Plaster", "Black Pool Plaster"},
         {"Blue Plaster.bmp", "Plaster", "Blue Pool Plaster"},
         {"Grey Plaster.bmp", "Plaster", "Grey Pool Plaster"},
         {"Light Blue Plaster.bmp", "Plaster", "Light Blue Pool Plaster"},
         {"Pebble Fina(R)-Bella blue.bmp", "Pebble", "Fine Pebble Pool Finish, Bella Blue"},
         {"Pebble Finish Blue.bmp", "Pebble", "Blue Pebble Pool Finish"},
         {"Pebble Finish White.bmp", "Pebble", "White Pebble Pool Finish"},
         {"Pebble Midnight.bmp", "Pebble", "Midnight Pebble Pool Finish"},
         {"Pebble Sheen(R)-Arctic White.bmp", "Pebble",
          "Polished Pebble Pool Finish, Arctic White"},
         {"Pebble Tahoe.bmp", "Pebble", "Tahoe Pebble Pool Finish"},
         {"Quartz Aqua.bmp", "Quartz", "Aqua Quartz Pool Finish"},
         {"White Plaster.bmp", "Plaster", "White Pool Plaster"},
     }},
    {"pool/coping",
     {
         {"Bluestone.jpg", "Stone", "Bluestone Coping"},
         {"Brick.jpg", "Brick", "Brick Coping"},
         {"Concrete.jpg", "Concrete", "Precast Concrete Coping"},
         {"Limestone.jpg", "Stone", "Limestone Coping"},
         {"Rust.jpg", "Stone", "Rust Sandstone Coping"},
         {"Sandstone.jpg", "Stone", "Sandstone Coping"},
         {"Travertine.jpg", "Stone", "Travertine Coping"},
     }},
    {"pool/tile",
     {
         {"Tile101.jpg", "Waterline Tile", "Blue Glass Waterline Tile"},
         {"Tile215.jpg", "Waterline Tile", "Aqua Mosaic Waterline Tile"},
         {"Tile318.jpg", "Waterline Tile", "Cobalt Square Waterline Tile"},
         {"Tile347.jpg", "Waterline Tile", "Turquoise Mosaic Waterline Tile"},
         {"Tile426.jpg", "Waterline Tile", "Slate Waterline Tile"},
         {"Tile533.jpg", "Waterline Tile", "White Ceramic Waterline Tile"},
         {"Tile549.jpg", "Waterline Tile", "Green Glass Waterline Tile"},
         {"Tile687.jpg", "Waterline Tile", "Tan Stone Waterline Tile"},
         {"Tile692.jpg", "Waterline Tile", "Navy Blend Waterline Tile"},
     }},
    {"building/wall",
     {
         {"wall1.jpg", "Siding", "Clapboard Siding"},
         {"wall2.jpg", "Siding", "Brick Veneer"},
         {"wall3.jpg", "Siding", "Stucco"},
     }},
    {"building/roof",
     {
         {"roof46.jpg", "Roofing", "Asphalt Shingles, Charcoal"},
         {"roof47.jpg", "Roofing", "Asphalt Shingles, Brown"},
         {"roof48.jpg", "Roofing", "Clay Roof Tiles"},
         {"roof49.jpg", "Roofing", "Cedar Shakes"},
     }},
    {"building/door",
     {
         {"Garage Door1.qvm", "Garage Doors", "Panelled Garage Door"},
         {"Garage Door2.qvm", "Garage Doors", "Carriage-House Garage Door"},
         {"door26.qvm", "Doors", "Six-Panel Entry Door"},
         {"door31.qvm", "Doors", "Glazed French Door"},
     }},
    {"building/window",
     {
         {"window11.qvm", "Windows", "Double-Hung Window"},
         {"window12.qvm", "Windows", "Casement Window"},
         {"window14.qvm", "Windows", "Picture Window"},
         {"window21.qvm", "Windows", "Arched Window"},
     }},
    {"building/light", {{"House Light5.qvm", "Lights", "Wall Lantern"}}},
    {"road/surface",
     {
         {"Asphalt1.jpg", "Asphalt", "Asphalt Paving"},
         {"Asphalt2.jpg", "Asphalt", "Worn Asphalt Paving"},
         {"Asphalt3.jpg", "Asphalt", "Patched Asphalt Paving"},
         {"Asphalt6.jpg", "Asphalt", "Fine Asphalt Paving"},
         {"Brick1.jpg", "Brick", "Brick Road Pavers"},
         {"Cobble1.jpg", "Stone", "Cobblestone Road Setts"},
         {"Concrete1.jpg", "Concrete", "Concrete Road Paving"},
     }},
    {"road/sidewalk",
     {
         {"Sidewalk1.jpg", "Concrete", "Concrete Sidewalk"},
         {"Sidewalk2.jpg", "Concrete", "Brushed Concrete Sidewalk"},
     }},
    {"road/curb",
     {
         {"Curb1.jpg", "Concrete", "Concrete Curb"},
         {"Curb2.jpg", "Stone", "Granite Curb"},
     }},
    {"road/decal",
     {
         {"Arrow Left.tga", "Markings", "Left Turn Arrow Marking"},
         {"Arrow Right.tga", "Markings", "Right Turn Arrow Marking"},
         {"Arrow Straight.tga", "Markings", "Straight Arrow Marking"},
         {"Bus.tga", "Markings", "BUS Pavement Marking"},
         {"Only.tga", "Markings", "ONLY Pavement Marking"},
         {"Slow.tga", "Markings", "SLOW Pavement Marking"},
         {"Stop.tga", "Markings", "STOP Pavement Marking"},
         {"Wheelchair2.jpg", "Markings", "Accessible Parking Marking"},
     }},
    {"road/accessory/texture", {{"Guardrail.jpg", "Metal", "Galvanised Steel Guardrail"}}},
    {"hedge",
     {
         {"Boxwood.jpg", "Hedges", "Boxwood Hedge"},
         {"Juniper.jpg", "Hedges", "Juniper Hedge"},
         {"Privet.jpg", "Hedges", "Privet Hedge"},
     }},
    {"accessory/texture",
     {
         {"Lattice4.jpg", "Wood", "Wood Lattice Panel"},
         {"chrome.tga", "Metal", "Polished Chrome"},
     }},
    // The plain white that fences and custom models start with.
    {"default", {{"default_white.jpg", "Painted", "White Paint"}}},
    {"picture",
     {
         {"dog6.tga", "Cutouts", "Dog Cutout Picture"},
         {"tree12.tga", "Cutouts", "Tree Cutout Picture"},
     }},
    {"rock",
     {
         {"rock30.jpg", "Stone", "Granite Boulders"},
         {"rock6.jpg", "Stone", "Fieldstone"},
     }},
};

// The items a folder lists: its own, or for a folder of copies those of the
// folder it copies from that it holds.
std::vector<NamedItem> FolderItems(const NamedFolder& folder) {
  // A null `copiedFrom` marks a folder with rows of its own. For a folder of copies, rows placed
  // in `items` would be ignored, since the code below reads only those of the source folder.
  if (!folder.copiedFrom) return std::vector<NamedItem>(folder.items);
  // Fetched once, ahead of the loops, rather than again for each row that is compared.
  const QStringList copies = folder.copies();
  // Stays empty when no folder of the table matches `copiedFrom`, or when none of its names is
  // among the copies. The folder then gets a list with the heading line alone.
  std::vector<NamedItem> items;
  // The source's rows are read directly and not through FolderItems, so copying works one level
  // deep: a folder that named "path/surface" as its source would find no rows there, because that
  // entry's `items` is empty.
  for (const NamedFolder& source : kFolders) {
    // Compares the text and not the pointers, since two equal literals such as "region" need not
    // share an address. The spelling has to match the source's `folder` exactly, including case.
    if (qstrcmp(source.folder, folder.copiedFrom) != 0) continue;
    // Walking the source's rows, not the names of the copies, keeps the source's order and its
    // categories and display names. A copy whose name has no row in the source adds nothing to the
    // list.
    for (const NamedItem& item : source.items) {
      // completeBaseName drops only what follows the last dot, so "Brick Running Bond Red.jpg" is
      // looked up as "Brick Running Bond Red", and the comparison is case-sensitive. The row that
      // is kept still carries the full file name, so the copy must have the source's extension
      // too: FolderInfo looks for that same name inside the copying folder.
      if (copies.contains(QFileInfo(QString::fromLatin1(item.file)).completeBaseName()))
        items.push_back(item);
    }
  }
  return items;
}

// Builds the whole text of one list in memory, checking each row's file on disk as it goes. `path`
// is the folder being listed, so the rows of a folder of copies are checked there and not in the
// folder they came from. The files must therefore be written before this runs.
QByteArray FolderInfo(ContentWriter& out, const QString& path, const NamedFolder& folder) {
  // The headings stand in the order in which the loop below appends the fields, so a change to one
  // needs the same change to the other. Lines end in CR LF, the last one included.
  QByteArray text = "File\tCategory\tDisplayName\r\n";
  // FolderItems returns a new vector, which the range-for keeps alive until the loop ends.
  for (const NamedItem& item : FolderItems(folder)) {
    // A name for a file the generator no longer makes is a slip.
    if (!QFile::exists(out.PathOf(path + u'/' + QString::fromLatin1(item.file))))
      out.Fail(QStringLiteral("material names: no file ") + path + u'/' +
               QString::fromLatin1(item.file));
    // Appended whether or not the file was found, provided Fail returns. A finished line reads
    // wood8.jpg, tab, Wood, tab, Pressure-Treated Pine Lumber.
    text += item.file;
    text += '\t';
    text += item.category;
    text += '\t';
    text += item.name;
    text += "\r\n";
  }
  return text;
}

// Gives the part after the last slash: in "deck_fence/board" the slash is at index 10, so the text
// from index 11 on, "board", is returned. Without a slash lastIndexOf gives -1, the start becomes
// 0 and the whole name comes back, as for "hedge". A folder written with a slash at its end would
// give an empty name.
QString LastFolderName(const QString& folder) {
  return folder.mid(folder.lastIndexOf(u'/') + 1);
}

}  // namespace

// Writes one list for each folder of the table that exists. It tests folders and files on disk, so
// it has to run after the steps that make the pictures, the models and the path's copies; run
// earlier, it would report them as missing.
void GenerateMaterialNames(ContentWriter& out) {
  for (const NamedFolder& folder : kFolders) {
    // Relative to the data folder. The checks on disk turn it into a full location with PathOf,
    // while WriteFile is handed the relative form.
    const QString path = QString::fromLatin1(folder.folder);
    // A list beside the folder's pictures, named after the folder; a folder
    // that is not made any more gets no list of its own.
    if (!QDir(out.PathOf(path)).exists()) {
      // Names the folder once. Going on to FolderInfo would report every row as well, nine more
      // messages for "pool/tile".
      out.Fail(QStringLiteral("material names: no folder ") + path);
      // The remaining folders are still handled, so one run can report several missing ones.
      continue;
    }
    // "pool/finish" gives "pool/finish/finish_names.inf" and "region" gives
    // "region/region_names.inf". Folders that end alike, such as "accessory/texture" and
    // "road/accessory/texture", both get a "texture_names.inf", kept apart by their paths. A
    // folder entered twice in the table would be written twice to the same path, so its rows
    // belong in a single entry.
    out.WriteFile(path + u'/' + LastFolderName(path) + QStringLiteral("_names.inf"),
                  FolderInfo(out, path, folder));
  }
}
