#pragma once
// SceneGrid: the grid index over the plan in which every scene object is
// filed, so that a ray pick tests only the objects near the ray and a
// changed surface reaches only the objects standing around it.
//
// The grid has 64 x 64 cells of 288 inches (24 feet); the cell of column x
// and row z covers plan X from 288 x to 288 (x + 1) and plan Z likewise, so
// the grid spans 18,432 inches from the origin on both axes. Each cell is a
// singly linked list of nodes; objects whose cell range reaches beyond the
// grid on any side are kept in the outside list as well. Nodes come from a
// pool that starts with 4,096 of them.
//
// Picks must not test every object of the outside list: a design whose
// objects lie beyond the grid would make every pick (and so every object's
// seating on the ground) cost as much as the whole design. The outside list
// is therefore indexed too: each of its objects is filed, by its cell range
// before the range is cut to the grid, in a sparse table of the same
// 288-inch cells beyond the grid; an object that covers many such cells is
// kept in a short list of wide objects instead. A pick that reaches beyond
// the grid tests the wide objects and the objects filed in the outside cells
// its ray crosses, in the order of the outside list, so that it finds what
// a test of the whole list would find.
//
// The grid writes its bookkeeping into each object's GridFiling record:
// the cell range, the outside flag, the range before a change that was not
// yet propagated, and the stamp of the last pick that tested the object.
// Taking an object out works from that record alone and calls no operation
// of the object, so it is safe from the object's destructor.

#include <cstdint>
#include <deque>
#include <memory>
#include <vector>

#include "core/object.h"

struct BoundingBox;
struct PickContext;

class SceneGrid {
 public:
  static constexpr int kCells = 64;
  static constexpr float kCellSize = 288.0f;
  static constexpr int kInitialNodes = 4096;

  SceneGrid();
  ~SceneGrid();
  SceneGrid(const SceneGrid&) = delete;
  SceneGrid& operator=(const SceneGrid&) = delete;

  // The cells a box covers, with a margin of 0.01 cell on each side, and
  // whether that range reaches beyond the grid (it is then cut to the grid).
  // An empty box (a minimum above its maximum) gives the empty range and no
  // outside flag.
  static GridCellRange CellRange(const BoundingBox& bounds, bool& outside);

  // Re-files the object: with `refile`, its range is computed again from
  // Object::GetBounds and the cells are brought up to date (a change sets
  // its marks 0x2000, 0x4000, 0x8000). With `propagate`, a surface object
  // marks the objects around its old and new ranges (see Propagate);
  // without it the range before the change is remembered for a later
  // propagation. Without `refile` no operation of the object is called.
  void Refile(Object& object, bool refile, bool propagate);
  // Takes the object out of every cell of its stored range and out of the
  // outside list; its range becomes empty.
  void Remove(Object& object);
  // Empties every cell and the outside list. The objects it held count as
  // filed nowhere (empty range, flag 0x200 cleared), so that
  // Object::AddToIndex files them again from scratch.
  void Clear();

  // Tests the objects filed along the ray of the pick, nearest cells first,
  // each object at most once per pick; stops when the pick is done. A
  // vertical ray tests the cell under its start and then, without a hit and
  // when the pick asks for the ground, `terrain` directly.
  void Pick(PickContext& context, Object* terrain);

  // ORs the bits into the flags of every object filed in the range.
  void MarkRange(const GridCellRange& range, uint32_t bits);
  // ORs the bits into the flags of every object of the outside list.
  void MarkOutside(uint32_t bits);

  // ---- Inspection (tests, diagnostics).

  // The objects of a cell / of the outside list in list order; empty for a
  // cell outside the grid.
  std::vector<Object*> ObjectsInCell(int column, int row) const;
  std::vector<Object*> OutsideObjects() const;
  // The objects a pick leaving the grid along the segment would test, in
  // the order of the outside list (wide objects included).
  std::vector<Object*> OutsideCandidates(const Point3& origin, const Point3& end) const;
  // Nodes waiting in the pool.
  int FreeNodeCount() const { return freeCount_; }
  bool IsBusy() const { return busy_; }

 private:
  struct Node {
    Object* object = nullptr;
    Node* next = nullptr;
    uint32_t key = 0;  // the object's render priority when it was filed
  };

  // The index of the outside list by cells beyond the grid.
  struct OutsideIndex;

  Node* TakeNode();
  void ReleaseNode(Node* node);
  // Into the list in front of the first object whose render priority is
  // greater than or equal to the new object's, else at the end.
  void InsertInto(Node*& head, Object& object);
  void InsertInto(Node*& head, Object& object, uint32_t key);
  // Takes the object's node out of the list, when there.
  void RemoveFrom(Node*& head, const Object& object);
  Node*& Cell(int column, int row) { return cells_[row * kCells + column]; }
  // Marks the objects around a surface object's change.
  void Propagate(Object& object, const GridCellRange& began, bool beganOutside);
  // Tests the objects of one list against the pick; true when it is done.
  bool Visit(Node* head, PickContext& context, int32_t stamp);
  // Tests the objects of the outside list that the pick's ray can meet
  // beyond the grid; true when it is done.
  bool VisitOutside(PickContext& context, int32_t stamp);
  bool VisitObject(Object& object, PickContext& context, int32_t stamp);
  int32_t NextStamp();

  std::vector<Node*> cells_;
  Node* outside_ = nullptr;
  Node* free_ = nullptr;
  int freeCount_ = 0;
  std::deque<Node> storage_;  // every node ever made; stable addresses
  int32_t pickCounter_ = 1;
  bool busy_ = false;

  std::unique_ptr<OutsideIndex> outsideIndex_;
};
