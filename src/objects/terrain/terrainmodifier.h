#pragma once
// What an object that sculpts the terrain implements, and the view of the
// terrain's vertex arrays it writes into.
//
// The terrain never edits its heights directly: they are the sum of what
// the sculpting objects (modifiers) write into a flat field. An object takes
// part when Object::IsTerrainModifier answers non-zero; it writes when it
// also implements TerrainModifier (the rebuild finds the interface with a
// dynamic_cast). A modifier without the interface still widens the rebuilt
// rectangle by its bounds, but writes nothing.
//
// Units: heights are signed 16-bit in 1/16 world unit; the sideways vertex
// displacements are signed 16-bit in 1/64 of a cell. A vertex whose x offset
// is non-zero counts as displaced (see SnapVerticesToOutline).

#include <cstdint>
#include <vector>

class Object;

// The layout of the height grid: vertices per row and per column, and the
// world size of a cell along x and z.
struct TerrainGridLayout {
  int columns = 0;  // vertices per row
  int rows = 0;     // vertices per column
  float cellX = 1.0f;
  float cellZ = 1.0f;

  bool IsValid() const { return columns > 1 && rows > 1 && cellX > 0.0f && cellZ > 0.0f; }
  size_t VertexCount() const {
    return IsValid() ? static_cast<size_t>(columns) * static_cast<size_t>(rows) : 0;
  }
};

// The terrain's vertex arrays as a modifier sees them: row-major, row
// stride = layout.columns. The arrays belong to the terrain.
struct TerrainHeights {
  TerrainGridLayout layout;
  int16_t* heights = nullptr;   // 1/16 world unit
  int16_t* xOffsets = nullptr;  // 1/64 cell
  int16_t* zOffsets = nullptr;  // 1/64 cell

  bool IsValid() const { return layout.IsValid() && heights && xOffsets && zOffsets; }
  size_t Index(int column, int row) const {
    return static_cast<size_t>(row) * static_cast<size_t>(layout.columns) +
           static_cast<size_t>(column);
  }
  int16_t& HeightAt(int column, int row) { return heights[Index(column, row)]; }
  int16_t HeightAt(int column, int row) const { return heights[Index(column, row)]; }
};

// The interface of a terrain-sculpting object. Each rebuild hands the
// modifiers, in the scene list's order (ascending update priority), first a
// per-class preparation and then its apply step, so that a later modifier
// can overwrite what an earlier one wrote.
class TerrainModifier {
 public:
  virtual ~TerrainModifier();

  // Once per rebuild and class, on the first modifier of that class in the
  // rebuild's list, with every modifier of the class from it to the end of
  // the list, in order. Nothing by default.
  virtual void PrepareGroup(const std::vector<Object*>& group) {}

  // Writes the modifier's change into the heights. The rebuilt rectangle
  // has been cleared to height 0 and zero offsets already: a modifier writes
  // only inside its own grid rectangle (BoxToGridRect of its bounds) and
  // never clears what it did not write. `modifiers` is the whole list of
  // the rebuild. A modifier that cannot finish throws; the rebuild then
  // puts the previous heights back.
  virtual void ApplyHeights(TerrainHeights& heights, const std::vector<Object*>& modifiers) = 0;
};
