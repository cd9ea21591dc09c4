#pragma once
// The dimension arrow shapes: the program-wide list of arrowheads that the
// plan annotations ending in an arrow draw at their end points.
//
// Each arrow is a plan outline read from a shape file (".shp") of the data
// folder "data\ui\arrow\" or of the user's "Shape\Custom\Dimension Arrows\"
// custom-data folder; a custom arrow replaces a program arrow of the same
// name. The outline is normalised into arrow space: the file's point x = 20
// on the middle line becomes the origin (the tip), the arrow runs back along
// +x and is 1 long, centred across. Entry 0 is always "None" (no points).
//
// Annotations keep their arrow as an index into the list and store its name
// in designs ("ArrowName"); IndexOf turns a stored name back into an index.
// The list is read on the first call of any accessor and kept until the
// program ends (arrows added to the folders later appear after a restart).
//
// Every arrow but "None" has a 20 × 16 preview picture for the arrow-style
// list box, named by a bitmap handle that the arrow holds for as long as it
// lives; the list text names it as "#GDIHANDLE#<handle>#" before the arrow's
// name. The pictures themselves belong to the interface, which draws them
// from the arrows it finds by their handles (FindArrowByPreviewHandle).

#include <QString>
#include <cstdint>
#include <memory>
#include <vector>

#include "geometry/point.h"

class RenderContext;
struct Matrix4;

class ArrowShape {
 public:
  ArrowShape();
  ~ArrowShape();
  ArrowShape(const ArrowShape&) = delete;
  ArrowShape& operator=(const ArrowShape&) = delete;

  // The shape file's name without folder and extension; "None" for entry 0.
  QString name;
  // The normalised outline in arrow space; empty for "None".
  std::vector<Point3> points;
  // The outline is closed and the name contains "Filled" (any case).
  bool filled = false;
  // The closed flag of the shape's first curve.
  bool closed = false;

  // The bitmap handle of the preview picture; 0 for none.
  uint32_t PreviewHandle() const { return previewHandle_; }
  // Gives the arrow a new bitmap handle for its preview picture, found with
  // FindArrowByPreviewHandle until the arrow goes; nothing when it has one.
  void RegisterPreview();

 private:
  uint32_t previewHandle_ = 0;
};

class ArrowShapes {
 public:
  // The preview picture's size in pixels.
  static constexpr int kPreviewWidth = 20;
  static constexpr int kPreviewHeight = 16;

  // Empty: the arrows are read on first use.
  ArrowShapes();
  // Deletes the arrows (their preview handles go with them).
  ~ArrowShapes();
  ArrowShapes(const ArrowShapes&) = delete;
  ArrowShapes& operator=(const ArrowShapes&) = delete;

  // The items of the arrow-style list box, in list order, separated by
  // ",": for each arrow its preview's bitmap name (handle 0 for "None")
  // followed by its name. Loads the list when needed.
  const QString& GetListText();
  // The index of the first arrow whose name equals the name ignoring case;
  // 0 ("None") when there is none. Loads the list when needed.
  int IndexOf(const QString& name);
  // The arrow of the index, or null when the index is not below the number
  // of arrows (compared unsigned: negative indices give null). Loads the
  // list when needed.
  const ArrowShape* GetArrow(int index);
  // The number of arrows ("None" included). Loads the list when needed.
  int Count();

  // Draws the arrow of the index placed by the matrix (arrow space to
  // world) in the colour, through the registered plan renderer: a filled
  // arrow as one flat triangle fan from its first point, any other as a
  // solid polyline of the width (corner 0), closed when the arrow is.
  // Nothing for an index out of range, an arrow without points or without
  // a renderer. Loads the list when needed.
  void Draw(RenderContext& context, int index, const Matrix4& matrix, uint32_t colour,
            float width);

  // Builds the list from the arrow folders; nothing when it already has
  // entries.
  void Load();
  // Reads one arrow file and appends it with a preview handle; a file that
  // cannot be read or has no outline points is logged and skipped.
  void LoadArrow(const QString& path);
  // Deletes every arrow (with its preview handle) and empties the list.
  void ClearArrows();

 private:
  void BuildListText();

  std::vector<std::unique_ptr<ArrowShape>> arrows_;
  QString listText_;
};

// The arrow whose preview a bitmap handle names; null for a handle that
// names no live arrow's preview (0, another picture's handle, a deleted
// arrow). Arrow preview handles lie in a range of their own (from
// kArrowPreviewHandleBase on), apart from the program's other list pictures.
inline constexpr uint32_t kArrowPreviewHandleBase = 0x80000000u;
const ArrowShape* FindArrowByPreviewHandle(uint32_t handle);

// The application's arrow list (the App owns it), or null. SetArrowShapes
// returns the previous registration.
ArrowShapes* GetArrowShapes();
ArrowShapes* SetArrowShapes(ArrowShapes* shapes);
