#pragma once
// The editor's cursor table: 28 entries that the tools choose by index.
// Entries 0, 1 and 2 are the system's arrow, wait and cross cursors; each
// other entry is a cursor picture of the program's own, found by its
// resource number as "cursor<number>.png" in the cursor folder (hot spot
// from the table below), or, while that picture is not there, the closest
// shape of the platform. A picture that is there but cannot be read is
// logged ("Error loading cursor %d") and its entry falls back to the shape.

#include <QCursor>
#include <QString>
#include <array>
#include <optional>

namespace dantrel {

class CursorTable {
 public:
  static constexpr int kCount = 28;

  struct Entry {
    int resource;           // 0 for the system cursors
    Qt::CursorShape shape;  // the system cursor, or the fallback
    int hotX;               // hot spot in the 32 x 32 picture
    int hotY;
  };
  // The table's fixed description, by index.
  static const Entry& Describe(int index);

  CursorTable() = default;
  // Makes every entry; pictures are looked for in the folder.
  void Load(const QString& pictureFolder);
  // Drops every entry.
  void Clear();

  bool IsLoaded(int index) const;
  // The entry's cursor; the arrow for an index outside the table or an
  // entry not made.
  QCursor Get(int index) const;
  // True when the entry came from the program's own picture.
  bool FromPicture(int index) const;

  // The picture file of a resource cursor in a folder.
  static QString PicturePath(const QString& folder, int resource);

 private:
  std::array<std::optional<QCursor>, kCount> cursors_;
  std::array<bool, kCount> fromPicture_{};
};

}  // namespace dantrel
