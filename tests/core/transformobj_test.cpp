// Transform records: made at the start of a drag, edited while dragging,
// then applied and reverted as the transform command's Do, Undo and Redo
// do; turns and resizes about the given pivot; records of objects deleted
// meanwhile are skipped.

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "core/controltable.h"
#include "core/creator.h"
#include "core/object.h"
#include "core/transformobj.h"
#include "support/fakeapp.h"

namespace {

// One call of Object::Move as the object received it.
struct MoveCall {
  Point3 offset;
  bool vertical;
  bool snap;
};

// An object whose bounds follow its matrix's translation, recording every
// move. With a snap step, a move with snapping on puts the position on the
// plan grid of that step, as the scene's snapping would.
class MovableObject : public Object {
 public:
  static constexpr int kClassId = kClassBoxObj;
  using Object::Object;
  int GetClassId() const override { return kClassId; }

  // The box follows the translation and ignores any turn. Its centre lies 15 above the position,
  // since the height runs from 0 to 30, and that centre is the anchor the records are checked
  // against.
  BoundingBox GetBounds() const override {
    const Point3 t = matrix.GetTranslation();
    return BoundingBox(t + Point3(-10, 0, -20), t + Point3(10, 30, 20));
  }
  Matrix4 GetMatrix() const override { return matrix; }
  // Counts calls through this setter alone. Tests that write the public matrix directly, and the
  // snapping in Move, leave the count unchanged.
  void SetMatrix(const Matrix4& value) override {
    matrix = value;
    ++matrixSets;
  }
  void Move(const Matrix4& start, const Point3& anchor, const Point3& offset, bool vertical,
            bool snap) override {
    // Logged first, so the list holds the arguments as received, before the base class or the
    // snapping changes anything.
    moves.push_back({offset, vertical, snap});
    Object::Move(start, anchor, offset, vertical, snap);
    if (snap && snapStep > 0.0f) {
      const Point3 t = matrix.GetTranslation();
      // Rounds x and z to the nearest grid line and keeps the height: with a step of 10, x = 17.5
      // becomes 20.
      matrix.SetTranslation(Point3(std::round(t.x / snapStep) * snapStep, t.y,
                                   std::round(t.z / snapStep) * snapStep));
    }
  }

  Matrix4 matrix;
  int matrixSets = 0;
  // At 0 the grid is off and a snapping move lands exactly where the offset puts it.
  float snapStep = 0.0f;
  std::vector<MoveCall> moves;
};

// An object that reports a turn and a scale of its own and records what
// the turn and resize records hand it.
class PlacedObject : public MovableObject {
 public:
  static constexpr int kClassId = kClassPicture;
  using MovableObject::MovableObject;
  int GetClassId() const override { return kClassId; }

  // Fixed values unlike the defaults of 0 and (1, 1, 1), so a record that failed to ask the object
  // would be noticed.
  float GetAngle() const override { return 0.5f; }
  void GetScale(Point3& out) const override { out = Point3(2, 3, 4); }
  void Rotate(const Matrix4&, const Point3& centre, const Point3& anchor, float angle,
              float addedAngle) override {
    // Packs the start angle and the added angle into one point, so a whole call can be compared as
    // an array. The matrix is left alone, since these tests look at the arguments and not at the
    // result.
    rotates.push_back({centre, anchor, Point3(angle, addedAngle, 0)});
  }
  void Scale(const Matrix4&, const Point3& centre, const Point3& anchor, const Point3& scale,
             const Point3& addedScale) override {
    scales.push_back({centre, anchor, scale, addedScale});
  }

  std::vector<std::array<Point3, 3>> rotates;
  std::vector<std::array<Point3, 4>> scales;
};

// A stand-in accessory: its placement lives in fields beside the matrix.
// A move with snapping on lands it on a neighbour and takes that one's
// turn, size and elevation; reverting restores what the record holds.
class StandInAccessory : public MovableObject {
 public:
  static constexpr int kClassId = kClassAccessory;
  using MovableObject::MovableObject;
  int GetClassId() const override { return kClassId; }

  TranslateObj* CreateTranslator() override {
    // Hands the placement to the record as it is before the drag. The caller owns the returned
    // record and wraps it in a unique_ptr.
    return new TranslateAccessory(*this, angles, size, mirror, elevation);
  }
  void Move(const Matrix4& start, const Point3& anchor, const Point3& offset, bool vertical,
            bool snap) override {
    MovableObject::Move(start, anchor, offset, vertical, snap);
    if (snap) {
      // Each field gets a value other than its starting one, so a field that the undo forgets
      // stays visibly wrong. The mirror flag flips on each snapping move, so two moves in a row
      // cancel out.
      angles = {0, 90, 0};
      size = Point3(2, 2, 2);
      mirror = !mirror;
      elevation = 36.5f;
    }
  }
  void ApplyTranslatorMatrix(TransformObj& record) override {
    // Other kinds of record carry no accessory placement; they are ignored and the object stays as
    // it is.
    const auto* own = dynamic_cast<const TranslateAccessory*>(&record);
    if (!own) return;
    // Writes the position alone into the matrix, because turn, size, mirror and elevation live in
    // the fields set next.
    matrix.SetTranslation(own->GetStartPoint());
    angles = own->GetAngles();
    size = own->GetSize();
    mirror = own->GetMirror();
    elevation = own->GetElevation();
  }

  std::array<float, 3> angles{10.25f, 33.5f, -4.0f};
  Point3 size{1.5f, 0.75f, 1.0f};
  bool mirror = false;
  float elevation = 12.125f;
};

// The transform command's Do and Redo, and its Undo, over a list of
// records in list order.
void DoAll(const std::vector<std::unique_ptr<TransformObj>>& records) {
  for (const auto& record : records) record->Apply();
}
void UndoAll(const std::vector<std::unique_ptr<TransformObj>>& records) {
  // Runs forwards rather than in reverse. That works because each record goes back to its own
  // stored start and does not depend on what another record did.
  for (const auto& record : records) record->Revert();
}

Matrix4 PlacedMatrix(float angle, const Point3& position) {
  Matrix4 matrix = Matrix4::RotationY(angle);
  // Set after the rotation is built, so the position is stored exactly as given and is not turned.
  matrix.SetTranslation(position);
  return matrix;
}

void ExpectNear(const Point3& actual, const Point3& expected, const std::string& what) {
  EXPECT_NEAR(actual.x, expected.x, 1e-3f) << what;
  EXPECT_NEAR(actual.y, expected.y, 1e-3f) << what;
  EXPECT_NEAR(actual.z, expected.z, 1e-3f) << what;
}

class TransformObjTest : public testing::Test {
 protected:
  // The table takes the registry, which is declared before it and so exists already. Making the
  // table current lets records find their objects, and the previous one is kept to be put back.
  TransformObjTest() : table(registry) {
    registry.Register(&movableCreator);
    registry.Register(&placedCreator);
    registry.Register(&accessoryCreator);
    previousTable_ = ControlTable::SetCurrent(&table);
  }
  // Runs before the members are destroyed, so the current table pointer does not outlive the
  // table.
  ~TransformObjTest() override { ControlTable::SetCurrent(previousTable_); }

  MovableObject* NewObject(const Matrix4& matrix = Matrix4()) {
    auto* object = static_cast<MovableObject*>(table.CreateControl(kClassBoxObj));
    // Written directly instead of through SetMatrix, so a new object starts with a set count of 0.
    object->matrix = matrix;
    return object;
  }
  PlacedObject* NewPlaced() {
    return static_cast<PlacedObject*>(table.CreateControl(kClassPicture));
  }

  FakeApp app;
  CreatorRegistry registry;
  ClassCreator<MovableObject> movableCreator;
  ClassCreator<PlacedObject> placedCreator;
  ClassCreator<StandInAccessory> accessoryCreator;
  // Declared after the registry and the creators, so it is destroyed before them.
  ControlTable table;

 private:
  ControlTable* previousTable_ = nullptr;
};

}  // namespace

// ---- Moves.

TEST_F(TransformObjTest, TranslatorRecordsTheStartStateAndLeavesTheObjectAlone) {
  const Matrix4 start = PlacedMatrix(0.3f, Point3(100.5f, 4, -20.25f));
  MovableObject* object = NewObject(start);
  std::unique_ptr<TranslateObj> record(object->CreateTranslator());
  ASSERT_NE(record, nullptr);

  EXPECT_EQ(record->GetObject(), object);
  EXPECT_EQ(record->GetStartMatrix(), start);
  EXPECT_EQ(record->GetStartPoint(), Point3(100.5f, 19, -20.25f));  // the anchor: bounds centre
  EXPECT_EQ(record->GetReferencePoint(), record->GetStartPoint());
  EXPECT_EQ(record->GetOffset(), Point3());
  EXPECT_FALSE(record->IsVertical());
  // Making a record reads the object without setting its matrix or moving it.
  EXPECT_EQ(object->matrixSets, 0);
  EXPECT_TRUE(object->moves.empty());

  record.reset();
  EXPECT_EQ(object->matrix, start);
  // Dropping the record neither deletes nor unregisters the object: its id and serial still lead
  // to the same pointer.
  EXPECT_EQ(table.Resolve(object->GetId(), object->GetSerial()), object);
}

TEST_F(TransformObjTest, DragThenDoUndoRedoRestoresAndRepeatsExactly) {
  struct Case {
    const char* name;
    Matrix4 start;
    std::vector<Point3> steps;  // the offsets written while dragging, last one kept
    bool vertical;
  };
  const std::vector<Case> cases = {
      {"plan move", PlacedMatrix(0.0f, Point3(10, 0, 10)),
       {{1, 0, 0}, {5.5f, 0, -2}, {12.25f, 0, -7.75f}}, false},
      {"turned object", PlacedMatrix(1.1f, Point3(-33.3f, 2.5f, 81.7f)),
       {{0.1f, 0, 0.1f}, {-48.6f, 0, 13.3f}}, false},
      {"lift", PlacedMatrix(0.4f, Point3(3.3f, 7.1f, 9.9f)), {{0, 2, 0}, {0, 18.4f, 0}}, true},
      {"drag back to the start", PlacedMatrix(0.0f, Point3(0.7f, 0, 0.3f)),
       {{4, 0, 4}, {0, 0, 0}}, false},
  };
  for (const Case& c : cases) {
    MovableObject* object = NewObject(c.start);
    std::unique_ptr<TranslateObj> record(object->CreateTranslator());
    record->SetVertical(c.vertical);
    for (const Point3& step : c.steps) {  // live steps of the drag
      // Each step replaces the offset, and Apply counts from the start matrix. In the plan move
      // the x offsets 1, 5.5 and 12.25 therefore end at 12.25 and do not add up to 18.75.
      record->SetOffset(step);
      record->Apply();
    }
    const Point3 offset = c.steps.back();
    Matrix4 expected = c.start;
    // Built with the same addition a move would use, so the checks can ask for exact equality.
    expected.AddTranslation(offset);
    EXPECT_EQ(object->matrix, expected) << c.name;

    std::vector<std::unique_ptr<TransformObj>> records;
    records.push_back(std::move(record));
    // Forgets the live steps, so the list holds just the four calls made by the two rounds of Do
    // and Undo below.
    object->moves.clear();

    DoAll(records);  // executing the command applies the records once more
    EXPECT_EQ(object->matrix, expected) << c.name;
    UndoAll(records);
    EXPECT_EQ(object->matrix, c.start) << c.name;
    DoAll(records);
    EXPECT_EQ(object->matrix, expected) << c.name;
    UndoAll(records);
    EXPECT_EQ(object->matrix, c.start) << c.name;

    // Apply: the offset with snapping on; Revert: no offset, snapping off;
    // both with the vertical flag.
    ASSERT_EQ(object->moves.size(), 4u) << c.name;
    for (size_t i = 0; i < object->moves.size(); ++i) {
      // Calls alternate, Do at even places and Undo at odd ones. In the case that drags back to
      // the start both offsets are zero, and the snap flag alone tells them apart.
      const bool apply = i % 2 == 0;
      EXPECT_EQ(object->moves[i].offset, apply ? offset : Point3()) << c.name << " " << i;
      EXPECT_EQ(object->moves[i].vertical, c.vertical) << c.name << " " << i;
      EXPECT_EQ(object->moves[i].snap, apply) << c.name << " " << i;
    }
  }
}

TEST_F(TransformObjTest, RedoSnapsAgainAndUndoLeavesNoSnapBehind) {
  const Matrix4 start = PlacedMatrix(0.0f, Point3(3.5f, 1, 7.25f));
  MovableObject* object = NewObject(start);
  object->snapStep = 10.0f;
  std::unique_ptr<TranslateObj> record(object->CreateTranslator());
  record->SetOffset(Point3(14, 0, 21));  // lands at (17.5, 28.25), snapped to (20, 30)

  record->Apply();
  // 17.5 / 10 rounds to 2 and 28.25 / 10 rounds to 3, while the height of 1 is kept.
  EXPECT_EQ(object->matrix.GetTranslation(), Point3(20, 1, 30));
  record->Revert();
  // The start itself is off the grid. Reverting with snapping on would put it at (0, 1, 10)
  // instead of (3.5, 1, 7.25).
  EXPECT_EQ(object->matrix, start);
  record->Apply();
  EXPECT_EQ(object->matrix.GetTranslation(), Point3(20, 1, 30));
}

TEST_F(TransformObjTest, ApplyTranslatorTakesOnlyMoveRecords) {
  MovableObject* object = NewObject(PlacedMatrix(0.0f, Point3(5, 0, 5)));
  RotateObj turn(*object);
  turn.SetAngle(1.0f);

  // A turn record has no offset, so the call must do nothing, neither moving the object nor
  // setting its matrix.
  object->ApplyTranslator(turn);  // no offset to apply
  EXPECT_TRUE(object->moves.empty());
  EXPECT_EQ(object->matrixSets, 0);

  // Cleared first, so the next check proves that the record's start matrix was written back.
  object->matrix = Matrix4();
  object->ApplyTranslatorMatrix(turn);  // any record's start matrix can be set again
  EXPECT_EQ(object->matrix, PlacedMatrix(0.0f, Point3(5, 0, 5)));
}

TEST_F(TransformObjTest, AccessoryMoveUndoRestoresItsPlacementEvenAfterSnapping) {
  auto* accessory = static_cast<StandInAccessory*>(table.CreateControl(kClassAccessory));
  accessory->matrix = PlacedMatrix(0.0f, Point3(40, 0, 60));
  const auto angles = accessory->angles;
  const Point3 size = accessory->size;
  const float elevation = accessory->elevation;
  const Matrix4 start = accessory->matrix;

  std::vector<std::unique_ptr<TransformObj>> records;
  records.emplace_back(accessory->CreateTranslator());
  // The caller sees a plain move record; the cast checks that the accessory supplied its own kind,
  // which carries the extra placement.
  auto* record = dynamic_cast<TranslateAccessory*>(records[0].get());
  ASSERT_NE(record, nullptr);
  EXPECT_EQ(record->GetAngles(), angles);
  EXPECT_EQ(record->GetSize(), size);
  EXPECT_FALSE(record->GetMirror());
  EXPECT_EQ(record->GetElevation(), elevation);

  record->SetOffset(Point3(24, 0, -12));
  DoAll(records);  // snaps onto a neighbour and takes its placement
  // Makes sure the snap has changed the placement, for otherwise the undo checks below would pass
  // without proving anything.
  EXPECT_EQ(accessory->elevation, 36.5f);
  EXPECT_TRUE(accessory->mirror);

  UndoAll(records);
  EXPECT_EQ(accessory->angles, angles);
  EXPECT_EQ(accessory->size, size);
  EXPECT_FALSE(accessory->mirror);
  EXPECT_EQ(accessory->elevation, elevation);
  EXPECT_EQ(accessory->matrix.GetTranslation(), record->GetStartPoint());
  // Applying and reverting leave the stored start untouched, so the record can be used again.
  EXPECT_EQ(record->GetStartMatrix(), start);
}

// ---- Turns and resizes about the pivot.

TEST_F(TransformObjTest, TurnsAndResizesActAboutTheGivenPivot) {
  // Half of pi in radians, the unit in which the records take their angles.
  const float quarter = 1.5707964f;
  struct Case {
    const char* name;
    bool turn;
    Matrix4 start;
    Point3 pivot;
    float angle;  // turns
    // A value of 1 doubles and -0.5 halves, and zero leaves the size as it is, which is what a
    // fresh record holds.
    Point3 scale; // resizes: the factor less one on each axis
    Point3 local;     // a point in the object's own frame
    Point3 expected;  // where it is after the edit
  };
  // A quarter turn takes +x to -z. In the second case the object lies 10 along x from the pivot at
  // 40, so it ends 10 along -z from it, at (40, 5, -10) with the local height of 5. Doubling the
  // width about x = 20 moves x = 30 to 20 + 10 * 2 = 40. In the last case the point starts at (20,
  // 20, 20) in the world and is halved to (10, 10, 10).
  const std::vector<Case> cases = {
      {"quarter turn about the origin", true, Matrix4(), Point3(), quarter, Point3(),
       Point3(10, 0, 0), Point3(0, 0, -10)},
      {"quarter turn about an off-centre pivot", true, PlacedMatrix(0.0f, Point3(50, 0, 0)),
       Point3(40, 0, 0), quarter, Point3(), Point3(0, 5, 0), Point3(40, 5, -10)},
      {"half turn of a turned object", true, PlacedMatrix(quarter, Point3(20, 3, 20)),
       Point3(20, 0, 30), 2 * quarter, Point3(), Point3(0, 0, 0), Point3(20, 3, 40)},
      {"turn about the pivot itself keeps it in place", true,
       PlacedMatrix(0.0f, Point3(7, 0, 9)), Point3(7, 0, 9), 0.8f, Point3(), Point3(),
       Point3(7, 0, 9)},
      {"uniform double about the origin", false, Matrix4(), Point3(), 0, Point3(1, 1, 1),
       Point3(3, 4, 5), Point3(6, 8, 10)},
      {"double width about an off-centre pivot", false, PlacedMatrix(0.0f, Point3(30, 0, 0)),
       Point3(20, 0, 0), 0, Point3(1, 0, 0), Point3(0, 2, 0), Point3(40, 2, 0)},
      {"halve about the pivot", false, PlacedMatrix(0.0f, Point3(10, 10, 10)),
       Point3(0, 0, 0), 0, Point3(-0.5f, -0.5f, -0.5f), Point3(10, 10, 10), Point3(10, 10, 10)},
  };
  for (const Case& c : cases) {
    MovableObject* object = NewObject(c.start);
    std::vector<std::unique_ptr<TransformObj>> records;
    if (c.turn) {
      auto record = std::make_unique<RotateObj>(*object);
      EXPECT_EQ(record->GetStartAngle(), 0.0f) << c.name;
      EXPECT_EQ(record->GetAngle(), 0.0f) << c.name;
      record->SetReferencePoint(c.pivot);
      // Applied before the full angle. Were turns added to the current matrix, the object would
      // end up turned by one and a half times the angle.
      record->SetAngle(c.angle * 0.5f);  // a step of the drag
      record->Apply();
      record->SetAngle(c.angle);
      records.push_back(std::move(record));
    } else {
      auto record = std::make_unique<ScaleObj>(*object);
      EXPECT_EQ(record->GetStartScale(), Point3(1, 1, 1)) << c.name;
      EXPECT_EQ(record->GetScale(), Point3()) << c.name;
      record->SetReferencePoint(c.pivot);
      // Half the change, not half the factor: for a doubling, this step scales by 1.5.
      record->SetScale(c.scale * 0.5f);
      record->Apply();
      record->SetScale(c.scale);
      records.push_back(std::move(record));
    }
    DoAll(records);
    ExpectNear(Point3::Transform(c.local, object->matrix), c.expected, c.name);
    const Matrix4 done = object->matrix;
    UndoAll(records);
    // A small tolerance, because Revert runs the same turn or resize with a zero change, and that
    // arithmetic may round.
    EXPECT_TRUE(object->matrix.NearlyEquals(c.start, 1e-4f)) << c.name;
    DoAll(records);
    EXPECT_EQ(object->matrix, done) << c.name;  // every apply starts from the start matrix
  }
}

TEST_F(TransformObjTest, TurnAndResizeRecordsPassTheObjectsOwnStartValues) {
  PlacedObject* object = NewPlaced();
  object->matrix = PlacedMatrix(0.0f, Point3(10, 0, 20));
  // The bounds centre for a position of (10, 0, 20), 15 up from the floor. It must reach the
  // object unchanged and apart from the pivot.
  const Point3 anchor(10, 15, 20);
  const Point3 pivot(1, 2, 3);

  RotateObj turn(*object);
  EXPECT_EQ(turn.GetStartAngle(), 0.5f);
  turn.SetReferencePoint(pivot);
  turn.SetAngle(0.25f);
  turn.Apply();
  // Undo makes the same call with an added angle of 0, so the object receives its own start angle
  // of 0.5 and the same pivot.
  turn.Revert();
  ASSERT_EQ(object->rotates.size(), 2u);
  EXPECT_EQ(object->rotates[0], (std::array<Point3, 3>{pivot, anchor, Point3(0.5f, 0.25f, 0)}));
  EXPECT_EQ(object->rotates[1], (std::array<Point3, 3>{pivot, anchor, Point3(0.5f, 0, 0)}));

  ScaleObj resize(*object);
  EXPECT_EQ(resize.GetStartScale(), Point3(2, 3, 4));
  resize.SetReferencePoint(pivot);
  resize.SetScale(Point3(0.5f, 0.5f, 0.5f));
  resize.Apply();
  resize.Revert();
  ASSERT_EQ(object->scales.size(), 2u);
  EXPECT_EQ(object->scales[0],
            (std::array<Point3, 4>{pivot, anchor, Point3(2, 3, 4), Point3(0.5f, 0.5f, 0.5f)}));
  // Reverting passes a zero change with the recorded start scale, not a scale of one.
  EXPECT_EQ(object->scales[1], (std::array<Point3, 4>{pivot, anchor, Point3(2, 3, 4), Point3()}));
}

// ---- Objects gone meanwhile.

TEST_F(TransformObjTest, RecordsOfDeletedObjectsAreSkipped) {
  // Three stages of being gone: still in memory but queued, freed, and freed with the slot taken
  // by another object.
  enum class Gone { kQueued, kDestroyed, kSlotReused };
  struct Case {
    const char* name;
    Gone gone;
  };
  const std::vector<Case> cases = {
      {"queued for deletion", Gone::kQueued},
      {"destroyed", Gone::kDestroyed},
      {"destroyed and its slot given to a new object", Gone::kSlotReused},
  };
  for (const Case& c : cases) {
    const Matrix4 start = PlacedMatrix(0.0f, Point3(1, 2, 3));
    MovableObject* kept = NewObject(start);
    MovableObject* doomed = NewObject(start);
    // Saved now, since the object cannot be asked for its id once it is destroyed.
    const int doomedId = doomed->GetId();

    std::vector<std::unique_ptr<TransformObj>> records;
    // Each object gets a move, a turn and a resize, so records 0 to 2 belong to the kept object
    // and 3 to 5 to the doomed one.
    for (MovableObject* object : {kept, doomed}) {
      auto move = std::unique_ptr<TranslateObj>(object->CreateTranslator());
      move->SetOffset(Point3(5, 0, 5));
      records.push_back(std::move(move));
      auto turn = std::make_unique<RotateObj>(*object);
      turn->SetAngle(0.5f);
      records.push_back(std::move(turn));
      auto resize = std::make_unique<ScaleObj>(*object);
      resize->SetScale(Point3(1, 1, 1));
      records.push_back(std::move(resize));
    }

    MovableObject* successor = nullptr;
    switch (c.gone) {
      case Gone::kQueued:
        table.QueueControlDeletion(doomed);
        break;
      case Gone::kDestroyed:
        table.DestroyControl(doomed);
        break;
      case Gone::kSlotReused:
        table.DestroyControl(doomed);
        successor = NewObject(start);
        // The new object has the old id, so a record that looked up the id alone would reach the
        // wrong object. The serial has to tell them apart.
        ASSERT_EQ(successor->GetId(), doomedId) << c.name;
        break;
    }
    for (size_t i = 3; i < records.size(); ++i) {
      EXPECT_EQ(records[i]->GetObject(), nullptr) << c.name << " " << i;
    }

    DoAll(records);
    UndoAll(records);
    DoAll(records);
    // Three records, each run in three passes, and each run sets the matrix once: 3 * 3 = 9.
    // Records of the other object must not stop the loop.
    EXPECT_EQ(kept->matrixSets, 9) << c.name;  // every record of the live object ran
    if (c.gone == Gone::kQueued) {
      // The object may still be read here, because a queued object is not freed until the
      // deletions are processed below. In the other two cases the pointer dangles and is not
      // followed.
      EXPECT_EQ(doomed->matrixSets, 0) << c.name;
      EXPECT_EQ(doomed->matrix, start) << c.name;
    }
    if (successor) {
      EXPECT_EQ(successor->matrixSets, 0) << c.name;
      EXPECT_TRUE(successor->moves.empty()) << c.name;
    }

    records.clear();  // dropping records never touches their objects
    table.ProcessControlDeletions();
    // Clears the table between cases, so the next round starts without leftovers from this one.
    table.DestroyControl(kept);
    if (successor) table.DestroyControl(successor);
  }
}
