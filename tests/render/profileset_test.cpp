/*
 * Builds small box-shaped pieces, has ProfileSet turn them into outlines, and checks the outlines,
 * names, thumbnails and the meshes swept from them. Pieces reach a set by two routes: the
 * fixture's Extract hands one part straight to AddProfile, while the loading tests put pieces into
 * FakeRailing and let the set fetch the model itself. Sweep then takes a profile by its index,
 * together with a path and one direction and scale for each path point. It appends meshes to the
 * caller's list, and the caller deletes them. Many expected numbers follow from the default piece,
 * 2.7 wide and 2.0 high, whose outline has eight points.
 */
#include "render/profileset.h"

#include <gtest/gtest.h>

#include <QColor>
#include <QStringList>
#include <cmath>
#include <memory>
#include <vector>

#include "geometry/matrix4.h"
#include "geometry/point.h"
#include "platform/stringtable.h"
#include "render/mesh.h"
#include "render/model.h"
#include "render/modelsource.h"
#include "render/part.h"
#include "render/rendermaterial.h"
#include "support/fakeapp.h"
#include "util/textutil.h"

namespace {

// A rectangular section x0..x1 by y0..y1, extruded along z from z0 by
// `length`: four side faces with normals of their own (split corners),
// wound to face outwards, and the two end caps.
struct Piece {
  // The section is deliberately uneven about x = 0, reaching 1.5 to one side and 1.2 to the other,
  // so a mirrored outline gives different numbers.
  float x0 = -1.5f, x1 = 1.2f, y0 = 0.0f, y1 = 2.0f;
  float z0 = 0.0f, length = 6.0f;
  // Face 0 is the bottom side, from corner 0 to corner 1. Without it the side faces form an open
  // chain.
  bool withFace0 = true;
};

// A full piece has 16 side vertices and 8 cap vertices, with 36 indices. The mesh is allocated
// here and handed to a part by AddPiece.
Mesh* MakePiece(const Piece& p) {
  const Point3 corners[4] = {{p.x0, p.y0, 0}, {p.x1, p.y0, 0}, {p.x1, p.y1, 0}, {p.x0, p.y1, 0}};
  std::vector<Vertex> vertices;
  std::vector<uint16_t> indices;
  // Appends a vertex and returns its index. The z of the corner is ignored in favour of the
  // argument, so one corner serves both ends.
  auto add = [&](const Point3& at, float z, const Point3& n) {
    vertices.push_back({at.x, at.y, z, n.x, n.y, n.z, 0, 0});
    return static_cast<uint16_t>(vertices.size() - 1);
  };
  const float low = p.z0, high = p.z0 + p.length;
  for (int i = 0; i < 4; ++i) {
    if (i == 0 && !p.withFace0) continue;
    const Point3& a = corners[i];
    const Point3& b = corners[(i + 1) % 4];
    // The edge direction (dx, dy) turned to (dy, -dx), which points outwards because the corners
    // run counter-clockwise. The bottom edge (2.7, 0) gives (0, -2.7), normalized to (0, -1).
    Point3 n(b.y - a.y, -(b.x - a.x), 0);
    n.Normalize();
    // Each face adds four vertices of its own, so neighbouring faces share positions but not
    // normals. That is why the outline later has two points at every corner.
    const uint16_t la = add(a, low, n), lb = add(b, low, n), hb = add(b, high, n),
                   ha = add(a, high, n);
    indices.insert(indices.end(), {la, lb, hb, la, hb, ha});
  }
  // End caps: all low or all high, never part of the outline.
  uint16_t capLow[4], capHigh[4];
  for (int i = 0; i < 4; ++i) {
    capLow[i] = add(corners[i], low, Point3(0, 0, -1));
    capHigh[i] = add(corners[i], high, Point3(0, 0, 1));
  }
  // The low cap runs through its corners in the opposite order to the high cap, so that it faces
  // -z.
  indices.insert(indices.end(), {capLow[0], capLow[2], capLow[1], capLow[0], capLow[3], capLow[2]});
  indices.insert(indices.end(),
                 {capHigh[0], capHigh[1], capHigh[2], capHigh[0], capHigh[2], capHigh[3]});
  return new Mesh(vertices.data(), indices.data(), 0, static_cast<int>(vertices.size()),
                  static_cast<int>(indices.size()), RenderMaterial(), nullptr);
}

// The matrix is relative to the parent, so nested pieces add up their offsets. The parent's model
// is passed on to the new part, which ties the piece to the same model.
Part* AddPiece(Part* parent, const char* name, const Piece& piece,
               const Matrix4& matrix = Matrix4()) {
  Part* part = new Part(QString::fromLatin1(name), parent->GetModel());
  part->AddMesh(MakePiece(piece));
  part->SetMatrix(matrix);
  parent->AddChild(part);
  return part;
}

// The railing model as the application hands it out: a new instance of one
// source model per call.
class FakeRailing : public ModelSource {
 public:
  FakeRailing() : source(ProfileSet::ModelPath()) {
    source.MakeEmpty();
    // Installed once the source model has a root part, so a request arriving from now on can be
    // cloned.
    previous_ = SetModelSource(this);
  }
  ~FakeRailing() override { SetModelSource(previous_); }

  Model* GetModel(const QString& path, const QString&, bool) override {
    // Counted before the path is looked at, so requests for other models count as well.
    ++calls;
    if (path != ProfileSet::ModelPath()) return nullptr;
    // The running number gives every instance a name of its own. The instances stay in the list
    // until the fake is destroyed, so pointers returned earlier remain valid.
    instances_.push_back(std::make_unique<Model>(path + u'|' + QString::number(calls)));
    instances_.back()->CloneFrom(source);
    return instances_.back().get();
  }

  Model source;
  int calls = 0;

 private:
  std::vector<std::unique_ptr<Model>> instances_;
  ModelSource* previous_ = nullptr;
};

Point3 PositionOf(const Vertex& v) { return Point3(v.x, v.y, v.z); }
Point3 NormalOf(const Vertex& v) { return Point3(v.nx, v.ny, v.nz); }

class ProfileSetTest : public testing::Test {
 protected:
  void SetUp() override {
    // These strings supply the words Top, Bottom and Chrome that the display names are composed
    // from; the expected texts in the tests depend on them.
    platform::AddStrings(QStringLiteral("8390\tTop\n8391\tBottom\n8457\tChrome\n"));
    model.MakeEmpty();
    root = model.RootPart();
  }

  // Extracts the profile of one piece into the set.
  const Profile* Extract(ProfileSet& set, const char* name, const Piece& piece = Piece()) {
    Part* part = AddPiece(root, name, piece);
    const int before = set.Count();
    set.AddProfile(*part, set.Prefix());
    // A refused piece leaves the count unchanged and gives null. Get is called only once the set
    // holds a profile, because on an empty set it would try to load the railing model.
    return set.Count() > before ? set.Get(set.Count() - 1) : nullptr;
  }

  FakeApp app;
  Model model{QStringLiteral("pieces.qvm")};
  Part* root = nullptr;
};

// A straight sweep along +x with the section lying across the path.
struct StraightSweep {
  // Two segments of 10 along +x. The section line points along +z, at right angles to the path,
  // and nothing is stretched. Tests change single entries to mitre, tilt or scale one section.
  std::vector<Point3> path{{0, 0, 0}, {10, 0, 0}, {20, 0, 0}};
  std::vector<Point3> directions{3, Point3(0, 0, 1)};
  std::vector<float> scales{1.0f, 1.0f, 1.0f};
};

}  // namespace

TEST_F(ProfileSetTest, SquareSectionGivesEightOutlinePoints) {
  ProfileSet set(true);
  Piece piece;
  // Moves the piece off z = 0 to show that the outline is measured from the low end while the
  // bounds keep the real position, 5 to 11.
  piece.z0 = 5.0f;
  const Profile* profile = Extract(set, "nocol_top", piece);
  ASSERT_NE(profile, nullptr);

  // The walk runs against the side faces' winding: both points of every
  // side edge, the last on the first.
  struct Expected {
    float x, y;
    Point3 normal;
  };
  // The walk starts at the bottom right corner and goes left, up, right and down again. Each
  // corner appears twice, once with the normal of each face that meets there.
  const Point3 down(0, -1, 0), left(-1, 0, 0), up(0, 1, 0), right(1, 0, 0);
  const Expected expected[8] = {{1.2f, 0, down},  {-1.5f, 0, down}, {-1.5f, 0, left},
                                {-1.5f, 2, left}, {-1.5f, 2, up},   {1.2f, 2, up},
                                {1.2f, 2, right}, {1.2f, 0, right}};
  ASSERT_EQ(profile->outline.size(), 8u);
  float length = 0;
  for (size_t i = 0; i < 8; ++i) {
    const Vertex& v = profile->outline[i];
    // The two points of a corner lie in the same place and add no length, so they share the same
    // u.
    if (i > 0) length += Point3::Distance(PositionOf(profile->outline[i - 1]), PositionOf(v));
    EXPECT_FLOAT_EQ(v.x, expected[i].x) << i;
    EXPECT_FLOAT_EQ(v.y, expected[i].y) << i;
    EXPECT_FLOAT_EQ(v.z, 0.0f) << i;  // measured from the low end
    EXPECT_EQ(NormalOf(v), expected[i].normal) << i;
    EXPECT_FLOAT_EQ(v.u, length / 12.5f) << i;
  }
  // Once round the section is 2 * (2.7 + 2.0) = 9.4, and 9.4 / 12.5 = 0.752.
  EXPECT_FLOAT_EQ(profile->outline[7].u, 2 * (2.7f + 2.0f) / 12.5f);

  // Not the 2.7 of the section: 3.0 is twice its larger reach from x = 0, which is 1.5.
  EXPECT_FLOAT_EQ(profile->width, 3.0f);
  EXPECT_FLOAT_EQ(profile->height, 2.0f);
  EXPECT_FLOAT_EQ(profile->bounds.min.z, 5.0f);
  EXPECT_FLOAT_EQ(profile->bounds.max.z, 11.0f);
}

TEST_F(ProfileSetTest, NamesNumbersAndChrome) {
  // Section 2.7 x 2.0: sizes 2.8 and 2.1 round to 3" and 2".
  struct Case {
    const char* name;
    bool top;
    int number;
    const char* displayName;
    const char* sizeText;
    bool chrome;
  };
  // Prefix and chrome suffix match in either case, and the number shown is one higher than the one
  // in the name. Other text after the digits replaces the composed name, so "_chromed" is plain
  // text and not chrome. Without digits the number is 0. Too many digits stop at 2147483647, and
  // the shown number still goes one higher without wrapping round.
  const Case cases[] = {
      {"nocol_top3", true, 3, "Top 4 (3\" x 2\")", "(3\" x 2\")", false},
      {"NOCOL_BOT12_Chrome", false, 12, "Bottom 13 Chrome (3\" x 2\")", "Chrome (3\" x 2\")", true},
      {"nocol_top5_CHROME", true, 5, "Top 6 Chrome (3\" x 2\")", "Chrome (3\" x 2\")", true},
      {"nocol_top7_Fancy rail", true, 7, "_Fancy rail", "_Fancy rail", false},
      {"nocol_top5_chromed", true, 5, "_chromed", "_chromed", false},
      {"nocol_botRail", false, 0, "Rail", "Rail", false},
      {"nocol_top", true, 0, "Top 1 (3\" x 2\")", "(3\" x 2\")", false},
      {"nocol_top99999999999", true, 2147483647, "Top 2147483648 (3\" x 2\")", "(3\" x 2\")",
       false},
  };
  for (const Case& c : cases) {
    ProfileSet set(c.top);
    const Profile* profile = Extract(set, c.name);
    ASSERT_NE(profile, nullptr) << c.name;
    EXPECT_EQ(profile->number, c.number) << c.name;
    EXPECT_EQ(profile->displayName, QString::fromUtf8(c.displayName)) << c.name;
    EXPECT_EQ(profile->sizeText, QString::fromUtf8(c.sizeText)) << c.name;
    EXPECT_EQ(profile->chrome, c.chrome) << c.name;
  }
}

TEST_F(ProfileSetTest, HeightByTopOrBottomAtLeastAQuarter) {
  struct Case {
    bool top;
    float y0, y1;
    float height;
  };
  // A top rail is measured from y = 0 up to its top, a bottom rail from 0 down to its lowest
  // point. The range -1 to 2 thus gives 2 or 1. A reach of 0.2, or a bottom rail lying wholly
  // above 0, is raised to 0.25.
  const Case cases[] = {
      {true, -1.0f, 2.0f, 2.0f},  {false, -1.0f, 2.0f, 1.0f}, {true, -1.0f, 0.2f, 0.25f},
      {false, 0.5f, 2.0f, 0.25f}, {false, -3.0f, 0.0f, 3.0f},
  };
  for (const Case& c : cases) {
    ProfileSet set(c.top);
    Piece piece;
    piece.y0 = c.y0;
    piece.y1 = c.y1;
    const Profile* profile = Extract(set, c.top ? "nocol_top1" : "nocol_bot1", piece);
    ASSERT_NE(profile, nullptr);
    EXPECT_FLOAT_EQ(profile->height, c.height) << c.top << " " << c.y0 << " " << c.y1;
  }
}

TEST_F(ProfileSetTest, PiecesWithoutAClosedSectionGiveNoProfile) {
  ProfileSet set(true);
  Piece open;
  open.withFace0 = false;  // the section does not close
  EXPECT_EQ(Extract(set, "nocol_top1", open), nullptr);
  Piece shortPiece;
  shortPiece.length = 0.9f;  // nothing above the cut
  EXPECT_EQ(Extract(set, "nocol_top2", shortPiece), nullptr);
  // A part without any mesh. Extract always adds one, so this part is handed to AddProfile
  // directly.
  Part* empty = new Part(QStringLiteral("nocol_top3"), &model);
  root->AddChild(empty);
  set.AddProfile(*empty, set.Prefix());
  // Checked before the good piece below is added, so it covers all three refusals at once.
  EXPECT_EQ(set.Count(), 0);
  // The others are still read.
  EXPECT_NE(Extract(set, "nocol_top4"), nullptr);
}

TEST_F(ProfileSetTest, ThumbnailFillsTheSectionCentred) {
  ProfileSet set(true);
  Piece square;
  square.x0 = -1;
  square.x1 = 1;
  square.y0 = 0;
  square.y1 = 2;
  const Profile* profile = Extract(set, "nocol_top1", square);
  ASSERT_NE(profile, nullptr);
  const QImage& image = profile->Thumbnail();
  // The 2 x 2 square at scale 7 is 14 pixels each way. That leaves (20 - 14) / 2 = 3 columns at
  // each side and (16 - 14) / 2 = 1 row above and below.
  ASSERT_EQ(image.size(), QSize(20, 16));
  EXPECT_EQ(image.format(), QImage::Format_RGB888);
  // Scale 7: the square covers columns 3 to 16 and rows 1 to 14 exactly.
  for (int y = 0; y < 16; ++y) {
    for (int x = 0; x < 20; ++x) {
      const bool inside = x >= 3 && x <= 16 && y >= 1 && y <= 14;
      // Each pixel must be pure black or pure white, so a smoothed edge would fail.
      EXPECT_EQ(image.pixelColor(x, y), inside ? QColor(Qt::black) : QColor(Qt::white))
          << x << "," << y;
    }
  }
  // The handle must lead to the very image the profile holds, not to a copy.
  EXPECT_EQ(FindThumbnailBitmap(profile->ThumbnailHandle()), &image);
}

TEST_F(ProfileSetTest, LoadReadsTheRailingModelOnce) {
  FakeRailing railing;
  Part* rails = railing.source.RootPart();
  // The pieces are placed out of order on purpose: number 5 comes before number 2, which sits
  // inside a group and has a name in mixed case. The bottom piece and "rail" do not carry the top
  // prefix and must be passed over.
  AddPiece(rails, "nocol_top5", Piece());
  Part* group = new Part(QStringLiteral("group"), &railing.source);
  group->SetMatrix(Matrix4::Translation(0, 0, 40));
  rails->AddChild(group);
  AddPiece(group, "NoCol_Top2", Piece(), Matrix4::Translation(0, 0, 10));
  AddPiece(rails, "nocol_bot1", Piece());
  AddPiece(rails, "rail", Piece());

  // Kept outside the inner block so the handles can still be looked up after the set is destroyed.
  uint32_t handles[2] = {0, 0};
  {
    ProfileSet set(true);
    EXPECT_EQ(railing.calls, 0);  // nothing until asked
    const QString choices = set.GetChoiceText();
    EXPECT_EQ(railing.calls, 1);
    ASSERT_EQ(set.Count(), 2);
    // Profiles are sorted by number, not left in model order, so the index used for Get and Sweep
    // follows the numbers.
    EXPECT_EQ(set.Get(0)->number, 2);
    EXPECT_EQ(set.Get(1)->number, 5);
    // An index outside the range gives null and does not cause another load, as the call count at
    // the end of the block confirms.
    EXPECT_EQ(set.Get(2), nullptr);
    EXPECT_EQ(set.Get(-1), nullptr);
    // The moved piece was baked in place, its outline measured from its low
    // end.
    EXPECT_FLOAT_EQ(set.Get(0)->bounds.min.z, 50.0f);
    EXPECT_FLOAT_EQ(set.Get(0)->outline[0].z, 0.0f);
    // The shared model keeps its own matrices.
    EXPECT_EQ(group->GetMatrix(), Matrix4::Translation(0, 0, 40));

    // Splitting at commas works because the display names here contain none.
    const QStringList items = choices.split(u',');
    ASSERT_EQ(items.size(), 2);
    for (int i = 0; i < 2; ++i) {
      const Profile* profile = set.Get(i);
      handles[i] = profile->ThumbnailHandle();
      EXPECT_NE(handles[i], 0u);
      QStringView rest;
      EXPECT_EQ(ParseGdiHandleName(items[i], &rest), handles[i]);
      EXPECT_EQ(rest.toString(), profile->displayName);
      EXPECT_EQ(FindThumbnailBitmap(handles[i]), &profile->Thumbnail());
    }
    // Number 2 is shown as 3. The handle goes before the name between # signs, which is the form
    // ParseGdiHandleName takes apart.
    EXPECT_EQ(items[0], QStringLiteral("#GDIHANDLE#%1#Top 3 (3\" x 2\")").arg(handles[0]));
    EXPECT_NE(handles[0], handles[1]);

    // Loaded once.
    set.Get(0);
    set.GetChoiceText();
    EXPECT_EQ(railing.calls, 1);
  }
  // The thumbnails went with the set.
  EXPECT_EQ(FindThumbnailBitmap(handles[0]), nullptr);
  EXPECT_EQ(FindThumbnailBitmap(handles[1]), nullptr);
  EXPECT_EQ(FindThumbnailBitmap(0), nullptr);
}

TEST_F(ProfileSetTest, ASetWithoutProfilesTriesAgain) {
  FakeRailing railing;
  AddPiece(railing.source.RootPart(), "nocol_top1", Piece());
  ProfileSet bottom(false);
  EXPECT_EQ(bottom.GetChoiceText(), QString());
  EXPECT_EQ(bottom.Get(0), nullptr);
  // An empty result is not remembered as loaded, so GetChoiceText and Get each asked for the model
  // once.
  EXPECT_EQ(railing.calls, 2);

  // The fake is taken out early here; its destructor still puts back the source that was there
  // before it.
  SetModelSource(nullptr);  // no models at all: still nothing, no crash
  EXPECT_EQ(bottom.Get(0), nullptr);
}

TEST_F(ProfileSetTest, StraightSweepCounts) {
  ProfileSet set(true);
  ASSERT_NE(Extract(set, "nocol_top1"), nullptr);
  const size_t n = 8;
  // With 2 points there are 16 vertices and 16 triangles, with 5 points 40 and 64. Each segment
  // has eight quads, as the step from the last outline point back to the first counts too.
  for (size_t points : {2u, 3u, 5u}) {
    std::vector<Point3> path, directions;
    for (size_t k = 0; k < points; ++k) {
      path.push_back(Point3(10.0f * k, 0, 0));
      directions.push_back(Point3(0, 0, 1));
    }
    std::vector<Mesh*> meshes;
    set.Sweep(meshes, 0, path, directions, std::vector<float>(points, 1.0f), RenderMaterial(),
              false, false, false);
    ASSERT_EQ(meshes.size(), 1u);
    // Every grid vertex is distinct (split corners, running u), so welding
    // keeps all P x n; two triangles per side quad.
    EXPECT_EQ(meshes[0]->VertexCount(), static_cast<int>(points * n)) << points;
    EXPECT_EQ(meshes[0]->TriangleCount(), static_cast<int>(2 * (points - 1) * n)) << points;
    // Sweep leaves the meshes to the caller, so each test that gets some must delete them.
    for (Mesh* mesh : meshes) delete mesh;
  }
}

TEST_F(ProfileSetTest, StraightSweepPlacesSectionsAcrossThePath) {
  ProfileSet set(true);
  const Profile* profile = Extract(set, "nocol_top1");
  ASSERT_NE(profile, nullptr);
  StraightSweep sweep;
  // Only the middle section is stretched, and only sideways: the outline's x of -1.5 lands at z =
  // 3 there and at z = 1.5 in the other two, while y stays as it is.
  sweep.scales[1] = 2.0f;  // stretched along the section line
  std::vector<Mesh*> meshes;
  set.Sweep(meshes, 0, sweep.path, sweep.directions, sweep.scales, RenderMaterial(), false, false,
            false);
  ASSERT_EQ(meshes.size(), 1u);
  const VertexBuffer* buffer = meshes[0]->Vertices();
  // Each outline point (x, y) lies at (path x, y, -x x scale), with the
  // outline's u and v = the length run along the path / 12.5.
  for (size_t k = 0; k < 3; ++k) {
    for (const Vertex& o : profile->outline) {
      bool found = false;
      // The whole buffer is searched for each outline point, so the test does not depend on the
      // vertex order that welding leaves.
      for (size_t j = 0; j < buffer->Count() && !found; ++j) {
        const Vertex& v = buffer->Data()[j];
        found = PositionOf(v).IsNear(Point3(10.0f * k, o.y, -o.x * sweep.scales[k]), 1e-4f) &&
                std::fabs(v.u - o.u) < 1e-5f &&
                NormalOf(v).IsNear(Point3(o.nz, o.ny, -o.nx), 1e-5f);
        // v is 0 across the first section because it lies square to the path; a mitred one differs
        // from side to side.
        if (found && k == 0) {
          EXPECT_FLOAT_EQ(v.v, 0.0f);
        }
      }
      EXPECT_TRUE(found) << k << " " << o.x << "," << o.y;
    }
  }
  for (Mesh* mesh : meshes) delete mesh;
}

TEST_F(ProfileSetTest, MitredStartSkewsTheTexture) {
  ProfileSet set(true);
  const Profile* profile = Extract(set, "nocol_top1");
  ASSERT_NE(profile, nullptr);
  StraightSweep sweep;
  sweep.directions[0] = Point3(std::sqrt(0.5f), 0, std::sqrt(0.5f));  // 45 degrees: tan 1
  std::vector<Mesh*> meshes;
  set.Sweep(meshes, 0, sweep.path, sweep.directions, sweep.scales, RenderMaterial(), false, false,
            false);
  ASSERT_EQ(meshes.size(), 1u);
  const VertexBuffer* buffer = meshes[0]->Vertices();
  int checked = 0;
  for (size_t j = 0; j < buffer->Count(); ++j) {
    const Vertex& v = buffer->Data()[j];
    // The later sections lie at x 10 and 20, while the first stays close to 0 even though the
    // mitre turns it.
    if (v.x > 5.0f) continue;  // the first section only (it lies along the mitre)
    for (const Vertex& o : profile->outline) {
      // The two points of a corner agree in u and y, so the normal is needed to tell them apart.
      // It is expected as in the unmitred sweep.
      if (std::fabs(v.u - o.u) < 1e-5f && NormalOf(v).IsNear(Point3(o.nz, o.ny, -o.nx), 1e-5f) &&
          std::fabs(v.y - o.y) < 1e-5f) {
        // The offset along the path is x times tan 45 degrees, so x = -1.5 gives v = -0.12 and x =
        // 1.2 gives 0.096.
        EXPECT_NEAR(v.v, o.x / 12.5f, 1e-4f);
        ++checked;
      }
    }
  }
  // Exactly one vertex for each outline point: fewer would mean a missing corner, more a point
  // that was not welded or matched twice.
  EXPECT_EQ(checked, 8);
  for (Mesh* mesh : meshes) delete mesh;
}

TEST_F(ProfileSetTest, TiltStartTiltsTheFirstSectionOnly) {
  ProfileSet set(true);
  ASSERT_NE(Extract(set, "nocol_top1"), nullptr);
  StraightSweep sweep;
  // Rising at 45 degrees: the first section leans by its elevation.
  sweep.directions[0] = Point3(0, std::sqrt(0.5f), std::sqrt(0.5f));
  // The same rising direction is swept with and without the tilt, so the flag alone accounts for
  // the lean.
  for (bool tilt : {false, true}) {
    std::vector<Mesh*> meshes;
    set.Sweep(meshes, 0, sweep.path, sweep.directions, sweep.scales, RenderMaterial(), false,
              false, tilt);
    ASSERT_EQ(meshes.size(), 1u);
    const VertexBuffer* buffer = meshes[0]->Vertices();
    // The outline's top corners (y 2): in the first section at x = 0, or,
    // tilted, at x = -2 sin 45 and height 2 cos 45; the second section is
    // not tilted.
    int first = 0, second = 0;
    for (size_t j = 0; j < buffer->Count(); ++j) {
      const Vertex& v = buffer->Data()[j];
      if (tilt && std::fabs(v.x + std::sqrt(2.0f)) < 1e-4f &&
          std::fabs(v.y - std::sqrt(2.0f)) < 1e-4f) {
        ++first;
      }
      if (!tilt && std::fabs(v.x) < 1e-4f && std::fabs(v.y - 2.0f) < 1e-4f) ++first;
      // The second section must stay upright in both runs, which shows that the lean is not
      // carried along the path.
      if (std::fabs(v.x - 10.0f) < 1e-4f && std::fabs(v.y - 2.0f) < 1e-4f) ++second;
    }
    EXPECT_EQ(first, 4) << tilt;  // two corners, two normals each
    EXPECT_EQ(second, 4) << tilt;
    for (Mesh* mesh : meshes) delete mesh;
  }
}

TEST_F(ProfileSetTest, CapsAndSidesFaceOutwards) {
  ProfileSet set(true);
  ASSERT_NE(Extract(set, "nocol_top1"), nullptr);
  StraightSweep sweep;
  std::vector<Mesh*> meshes;
  set.Sweep(meshes, 0, sweep.path, sweep.directions, sweep.scales, RenderMaterial(), true, true,
            false);
  ASSERT_EQ(meshes.size(), 1u);
  const Vertex* v = meshes[0]->Vertices()->Data();
  const uint16_t* index = meshes[0]->Indices()->Data();
  int startCap = 0, endCap = 0, sides = 0;
  for (int t = 0; t < meshes[0]->TriangleCount(); ++t) {
    const Point3 a = PositionOf(v[index[3 * t]]);
    const Point3 b = PositionOf(v[index[3 * t + 1]]);
    const Point3 c = PositionOf(v[index[3 * t + 2]]);
    // The face normal of the winding: (c - a) x (a - b).
    const Point3 face = (c - a).Cross(a - b);
    // A quad between the two points of one corner has no area, so its cross product gives no
    // direction to compare.
    if (face.Length() < 1e-4f) continue;  // the zero-width quads at corners
    const Point3 normal = NormalOf(v[index[3 * t]]);
    EXPECT_GT(face.Dot(normal), 0.0f) << t;
    // The path runs along x, so side normals have no x part and a normal of -x or +x marks a cap.
    // The position then confirms that it sits at the matching end.
    if (normal.IsNear(Point3(-1, 0, 0), 1e-5f) && a.x < 1e-3f)
      ++startCap;
    else if (normal.IsNear(Point3(1, 0, 0), 1e-5f) && a.x > 20 - 1e-3f)
      ++endCap;
    else
      ++sides;
  }
  // A lower limit, since a rectangle needs two triangles but a cap may be divided into more.
  EXPECT_GE(startCap, 2);
  EXPECT_GE(endCap, 2);
  EXPECT_EQ(sides, 2 * 2 * 4);  // four real side faces on two segments
  for (Mesh* mesh : meshes) delete mesh;
}

TEST_F(ProfileSetTest, SweepMaterials) {
  ProfileSet set(true);
  ASSERT_NE(Extract(set, "nocol_top1"), nullptr);
  ASSERT_NE(Extract(set, "nocol_top2_chrome"), nullptr);
  const RenderMaterial wood(Color4(1, 1, 1, 1), QStringLiteral("data\\wood.jpg"), 0, 0, true);
  StraightSweep sweep;
  std::vector<Mesh*> meshes;
  set.Sweep(meshes, 0, sweep.path, sweep.directions, sweep.scales, wood, false, false, false);
  // Appends to the same list, so the second mesh belongs to profile 1, the chrome one.
  set.Sweep(meshes, 1, sweep.path, sweep.directions, sweep.scales, wood, false, false, false);
  ASSERT_EQ(meshes.size(), 2u);
  EXPECT_EQ(meshes[0]->Material().TextureName(), QStringLiteral("data\\wood.jpg"));
  // A chrome profile brings its own texture and render kind and ignores the wood passed in, while
  // the plain profile takes it unchanged.
  EXPECT_EQ(meshes[1]->Material().TextureName(),
            QStringLiteral("data\\accessory\\texture\\chrome.tga"));
  EXPECT_EQ(meshes[1]->Material().RenderKind(), 11);
  for (Mesh* mesh : meshes) delete mesh;
}

TEST_F(ProfileSetTest, BadSweepsMakeNothing) {
  ProfileSet set(true);
  ASSERT_NE(Extract(set, "nocol_top1"), nullptr);
  struct Case {
    const char* what;
    int index;
    size_t points, directions, scales;
  };
  // The set holds one profile, so index 1 is just past the end. A path needs at least two points,
  // and directions and scales must match its length exactly: too many scales are refused just as
  // too few are.
  const Case cases[] = {
      {"bad index", 1, 3, 3, 3},    {"negative index", -1, 3, 3, 3},
      {"one point", 0, 1, 1, 1},    {"directions short", 0, 3, 2, 3},
      {"scales short", 0, 3, 3, 2}, {"scales long", 0, 3, 3, 4},
  };
  for (const Case& c : cases) {
    std::vector<Point3> path, directions(c.directions, Point3(0, 0, 1));
    for (size_t k = 0; k < c.points; ++k) path.push_back(Point3(10.0f * k, 0, 0));
    std::vector<Mesh*> meshes;
    // Caps are asked for as well, so a refused sweep must not leave even a cap behind.
    set.Sweep(meshes, c.index, path, directions, std::vector<float>(c.scales, 1.0f),
              RenderMaterial(), true, true, false);
    EXPECT_TRUE(meshes.empty()) << c.what;
  }
}

// Profiles held by statics made before any thumbnail (as the deck railings'
// sets are) leave the thumbnail handles in their destructors at exit, after
// statics made later are gone. The process must still end cleanly.
[[noreturn]] void HoldThumbnailedProfilesInAStaticAndExit() {
  // Constructed before the first MakeThumbnail below. Statics are destroyed in reverse order, so
  // any that the thumbnail code creates on first use are gone before these profiles are.
  static std::vector<std::unique_ptr<Profile>> held;
  for (int i = 0; i < 40; ++i) {
    auto profile = std::make_unique<Profile>();
    Vertex a{}, b{}, c{};
    b.x = 1.0f + i;
    c.y = 2.0f;
    // A closed triangle that returns to its first point. The width grows with i, so the forty
    // outlines all differ.
    profile->outline = {a, b, c, a};
    profile->MakeThumbnail();
    held.push_back(std::move(profile));
  }
  // std::exit runs the destructors of statics, which is the step under test; returning normally is
  // not an option in a noreturn function.
  std::exit(0);
}

TEST(ProfileThumbnails, ProfilesHeldByStaticsEndTheProcessCleanly) {
  // In this style the child process starts the test program afresh for this test. Thumbnails made
  // by earlier tests therefore cannot have set up the shared statics first, which would reverse
  // the order of destruction wanted here.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(HoldThumbnailedProfilesInAStaticAndExit(), ::testing::ExitedWithCode(0), "");
}
