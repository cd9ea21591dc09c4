// The walk over the scene's objects.

#include <gtest/gtest.h>

#include <vector>

#include "core/object.h"
#include "core/objectiterator.h"

namespace {

// Checks the iterator over a vector of object pointers: visiting order, null entries, a vector
// that grows or shrinks during the walk, and the registered array used when none is passed. The
// fixture owns the objects and the vectors hold only their addresses, so results are compared by
// identity.
class PlainObject : public Object {
 public:
  explicit PlainObject(int id) : Object(id, 1) {}
  BoundingBox GetBounds() const override { return BoundingBox(); }
  Matrix4 GetMatrix() const override { return Matrix4(); }
  void SetMatrix(const Matrix4&) override {}
};

// Takes the iterator by reference, so a caller can go on calling Next() from where this walk
// ended.
std::vector<Object*> Walk(SceneObjectIterator& it) {
  std::vector<Object*> seen;
  while (Object* object = it.Next()) seen.push_back(object);
  return seen;
}

class SceneObjectIteratorTest : public testing::Test {
 protected:
  SceneObjectIteratorTest() : a(1), b(2), c(3), d(4) {}
  PlainObject a, b, c, d;
};

}  // namespace

TEST_F(SceneObjectIteratorTest, VisitsTheObjectsInOrderAndStepsOverNullEntries) {
  struct Case {
    std::vector<Object*> array;
    std::vector<Object*> visited;
  };
  const std::vector<Case> cases = {
      {{}, {}},
      {{nullptr}, {}},
      {{&a, &b, &c}, {&a, &b, &c}},
      {{nullptr, &a, nullptr, nullptr, &b, nullptr}, {&a, &b}},
  };
  for (const Case& c : cases) {
    SceneObjectIterator it(c.array);
    EXPECT_EQ(Walk(it), c.visited);
    EXPECT_EQ(it.Next(), nullptr);  // stays at the end
  }
}

TEST_F(SceneObjectIteratorTest, ReadsTheSizeAtEveryStep) {
  // Objects appended during the walk are visited too.
  std::vector<Object*> array{&a, &b};
  SceneObjectIterator grows(array);
  std::vector<Object*> seen;
  while (Object* object = grows.Next()) {
    seen.push_back(object);
    // Two entries become three when a is visited and four when c is visited; push_back may also
    // move the storage.
    if (object == &a) array.push_back(&c);
    if (object == &c) array.push_back(&d);
  }
  EXPECT_EQ(seen, (std::vector<Object*>{&a, &b, &c, &d}));

  // An array that shrinks under the walk ends it without reading past it.
  std::vector<Object*> shrinking{&a, &b, &c, &d};
  SceneObjectIterator shrinks(shrinking);
  EXPECT_EQ(shrinks.Next(), &a);
  EXPECT_EQ(shrinks.Next(), &b);
  // Indices 0 and 1 have been handed out, so the position now lies past the single entry left.
  shrinking.resize(1);
  EXPECT_EQ(shrinks.Next(), nullptr);
  shrinking.push_back(&d);  // at index 1, already passed
  shrinking.push_back(&c);
  EXPECT_EQ(shrinks.Next(), &c);
}

TEST_F(SceneObjectIteratorTest, DefaultIteratorWalksTheRegisteredSceneArray) {
  // The registered array is shared state; it is put back at the end, before the local vector it
  // points to goes away.
  const std::vector<Object*>* previous = SetSceneObjectArray(nullptr);
  SceneObjectIterator none;
  EXPECT_EQ(none.Next(), nullptr);

  std::vector<Object*> array{&a};
  SetSceneObjectArray(&array);
  SceneObjectIterator it;
  array.push_back(&b);  // a reference to the array, not a copy
  EXPECT_EQ(Walk(it), (std::vector<Object*>{&a, &b}));
  SetSceneObjectArray(previous);
}
