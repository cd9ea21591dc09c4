#include <gtest/gtest.h>

#include <QClipboard>
#include <QFile>
#include <QGuiApplication>
#include <QMimeData>
#include <QTemporaryDir>
#include <memory>
#include <vector>

#include "sceneviewfixture.h"
#include "app/clipboardservice.h"
#include "app/settings.h"
#include "app/view.h"
#include "core/commandhistory.h"
#include "core/controltable.h"
#include "core/creator.h"
#include "core/scene.h"
#include "core/scenehooks.h"
#include "core/datastream.h"
#include "core/persist.h"
#include "geometry/shape.h"
#include "support/fakeapp.h"
#include "support/scenetools.h"

TEST(SystemClipboardTest, EachFormatTravelsUnderItsOwnTypeAndReplacesWhatWasThere) {
  SystemClipboard clipboard;
  const QString objects = QStringLiteral("Scene Hortane Pro 209");
  const QString shapes = QStringLiteral("Shape Hortane Pro 209");
  const QString otherProgram = QStringLiteral("Scene Hortane Photo 209");

  ASSERT_TRUE(clipboard.SetData(objects, QByteArray("\x01\x02\x00\x03", 4)));
  EXPECT_TRUE(clipboard.HasFormat(objects));
  EXPECT_FALSE(clipboard.HasFormat(shapes));
  EXPECT_FALSE(clipboard.HasFormat(otherProgram));
  QByteArray bytes;
  ASSERT_TRUE(clipboard.GetData(objects, bytes));
  EXPECT_EQ(bytes, QByteArray("\x01\x02\x00\x03", 4));
  EXPECT_FALSE(clipboard.GetData(shapes, bytes));

  // Putting a shape there empties the clipboard of the objects.
  ASSERT_TRUE(clipboard.SetData(shapes, "outline"));
  EXPECT_TRUE(clipboard.HasFormat(shapes));
  EXPECT_FALSE(clipboard.HasFormat(objects));

  // Text copied by another program is not the scene's data.
  QGuiApplication::clipboard()->setText(QStringLiteral("hello"));
  EXPECT_FALSE(clipboard.HasFormat(shapes));
}

TEST(SystemClipboardTest, FormatNamesBecomeValidMimeTypes) {
  const struct {
    const char* name;
    const char* type;
  } cases[] = {
      {"Scene Hortane Pro 209", "application/x-quorvane-scene-hortane-pro-209"},
      {"LineStyle Hortane Photo 7", "application/x-quorvane-linestyle-hortane-photo-7"},
      {"Odd/name;x=y", "application/x-quorvane-odd-name-x-y"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(SystemClipboard::MimeTypeOf(QString::fromUtf8(c.name)), QString::fromUtf8(c.type));
  }
}

// ---------------------------------------------------------------------------
// Where pasted copies land: the application's placement, registered as the
// program registers it, over a top-down view of a 640 x 480 client area.

namespace {

class PastePlacementTest : public SceneViewFixture<> {
 protected:
  PastePlacementTest() {
    MakeScene(true);
    MakeView();
    previousPlacement_ = SetPastePlacement(&AppPastePlacement::Instance());
  }
  ~PastePlacementTest() override { SetPastePlacement(previousPlacement_); }

  // The top-down camera looks straight down on the point from 300 up.
  void LookAt(const Point3& centre) {
    view->SetSlotCamera(View::kSlotTopDown, centre + Point3(0, 300, 0), centre, false);
  }
  bool InView(const Point3& point) const {
    const ScreenPoint p = view->ProjectToScreen(point);
    const QSize size = view->ClientSize();
    return p.x >= 0 && p.x < size.width() && p.y >= 0 && p.y < size.height();
  }

 private:
  PastePlacement* previousPlacement_ = nullptr;
};

}  // namespace

TEST_F(PastePlacementTest, CopiesInViewStepAwayByTheDesignsGridAtMost48) {
  LookAt(Point3(600, 0, 600));
  struct Case {
    float gridSize;
    Point3 centre;
    Point3 offset;
  };
  const Case cases[] = {
      {24.0f, {600, 30, 600}, {24, 0, 24}},
      {36.0f, {612, 30, 590}, {36, 0, 36}},
      // A metric design's one-metre grid.
      {Settings::kMetricGridSize, {600, 30, 600},
       {Settings::kMetricGridSize, 0, Settings::kMetricGridSize}},
      // A coarse grid steps by the largest step.
      {100.0f, {600, 30, 600}, {48, 0, 48}},
      {12.0f, {500, 0, 700}, {12, 0, 12}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.gridSize);
    settings.gridSize = c.gridSize;
    EXPECT_EQ(GetPastePlacement()->GetGridSize(), c.gridSize);
    const Point3 offset = ComputePasteOffset(c.centre);
    EXPECT_NEAR(offset.x, c.offset.x, 0.001f);
    EXPECT_EQ(offset.y, 0.0f);
    EXPECT_NEAR(offset.z, c.offset.z, 0.001f);
  }
}

TEST_F(PastePlacementTest, CopiesOfObjectsOutOfSightComeIntoTheView) {
  settings.gridSize = 24.0f;
  struct Case {
    const char* what;
    Point3 looking;  // the middle of the view
    Point3 centre;   // of the copied objects
    Point3 landing;  // the copies' centre after the paste (y kept)
  };
  // The copies move by whole grid steps: the source's centre, snapped to
  // the grid, lands on the grid point under the middle of the view.
  const Case cases[] = {
      {"to the middle of the view", {600, 0, 600}, {5000, 30, 5000}, {608, 30, 608}},
      // Level with the middle the copy still moves one step along z.
      {"from the other side", {600, 0, 600}, {-2000, 30, 600}, {592, 30, 624}},
      // Looking at the drawing's corner, copies keep 144 inside it.
      {"kept inside the drawing", {30, 0, 30}, {5000, 30, 5000}, {152, 30, 152}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    LookAt(c.looking);
    ASSERT_FALSE(InView(c.centre));
    const Point3 landed = c.centre + ComputePasteOffset(c.centre);
    EXPECT_NEAR(landed.x, c.landing.x, 0.01f);
    EXPECT_EQ(landed.y, c.landing.y);
    EXPECT_NEAR(landed.z, c.landing.z, 0.01f);
    EXPECT_TRUE(InView(landed));
  }
}

// ---------------------------------------------------------------------------
// Transfers through the system clipboard: raw blocks, files, the scene's
// objects, shapes and materials, and data too large to be ours.

namespace {

class SystemTransferTest : public testing::Test {
 protected:
  SystemTransferTest() { previous_ = SetClipboardService(&clipboard); }
  ~SystemTransferTest() override { SetClipboardService(previous_); }

  QString PathOf(const char* name) const { return dir.filePath(QString::fromLatin1(name)); }
  static QByteArray ReadAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
  }
  static void WriteAll(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
  }

  FakeApp app;
  SystemClipboard clipboard;
  QTemporaryDir dir;
  const QString format = QStringLiteral("Brightness Hortane Pro 209");

 private:
  ClipboardService* previous_ = nullptr;
};

}  // namespace

TEST_F(SystemTransferTest, BlocksAndFilesTravelRaw) {
  // A byte-order mark and zero bytes stay as they are.
  const QByteArray bytes("\xFF\xFE\x00\x01\x02\x00", 6);
  ASSERT_TRUE(WriteClipboardData(bytes, format));
  QByteArray read;
  ASSERT_TRUE(ReadClipboardData(format, read));
  EXPECT_EQ(read, bytes);
  EXPECT_FALSE(ReadClipboardData(QStringLiteral("Shape Hortane Pro 209"), read));
  EXPECT_TRUE(read.isEmpty());
  // A block over the reader's limit is refused.
  EXPECT_FALSE(ReadClipboardData(format, read, bytes.size() - 1));

  WriteAll(PathOf("source.bin"), bytes);
  ASSERT_TRUE(CopyFileToClipboard(PathOf("source.bin"), format));
  ASSERT_TRUE(PasteClipboardToFile(PathOf("target.bin"), format));
  EXPECT_EQ(ReadAll(PathOf("target.bin")), bytes);
  EXPECT_FALSE(CopyFileToClipboard(PathOf("missing.bin"), format));
  EXPECT_FALSE(PasteClipboardToFile(dir.filePath(QStringLiteral("no/such/folder/x.bin")), format));
}

TEST_F(SystemTransferTest, AFailedPasteLeavesNoFileAndAnAbsentFormatTouchesNone) {
  // An empty file goes over as an empty block; pasting it fails and
  // removes the file it made.
  WriteAll(PathOf("empty.bin"), QByteArray());
  ASSERT_TRUE(CopyFileToClipboard(PathOf("empty.bin"), format));
  EXPECT_TRUE(clipboard.HasFormat(format));
  EXPECT_FALSE(PasteClipboardToFile(PathOf("pasted.bin"), format));
  EXPECT_FALSE(QFile::exists(PathOf("pasted.bin")));

  // The format is not there: an existing file stays as it was.
  WriteAll(PathOf("kept.bin"), "old");
  EXPECT_FALSE(PasteClipboardToFile(PathOf("kept.bin"), QStringLiteral("Scene Other 1")));
  EXPECT_EQ(ReadAll(PathOf("kept.bin")), QByteArray("old"));

  // Without a clipboard nothing moves.
  SetClipboardService(nullptr);
  EXPECT_FALSE(WriteClipboardData("x", format));
  EXPECT_FALSE(CopyFileToClipboard(PathOf("kept.bin"), format));
  EXPECT_FALSE(PasteClipboardToFile(PathOf("kept.bin"), format));
  EXPECT_EQ(ReadAll(PathOf("kept.bin")), QByteArray("old"));
}

TEST_F(SystemTransferTest, MaterialTextsAreReadWithinTheirLimit) {
  const QString key = QStringLiteral("Material=data\\region\\Pflaster Ü.jpg*1*5\r\nMatSize=96");
  ASSERT_TRUE(WriteClipboardMaterial(key));
  QString text;
  ASSERT_TRUE(ReadClipboardMaterial(text));
  EXPECT_EQ(text, key);

  const QString material = ClipboardFormatName(ClipFormat::kMaterial);
  const auto utf16 = [](const QString& s) {
    return QByteArray(reinterpret_cast<const char*>(s.utf16()), s.size() * 2);
  };
  const struct {
    const char* name;
    QByteArray bytes;
    bool taken;
    QString text;
  } cases[] = {
      {"UTF-8", "data\\region\\Stone.jpg*7", true, "data\\region\\Stone.jpg*7"},
      {"with its terminating zero",
       QByteArray("\xFF\xFE", 2) + utf16(QStringLiteral("rock.jpg")) + QByteArray(2, '\0'), true,
       "rock.jpg"},
      {"junk after a zero", QByteArray("rock.jpg\0garbage", 16), true, "rock.jpg"},
      {"an odd byte at the end", QByteArray("\xFF\xFE", 2) + utf16("ab") + "c", true, "ab"},
      {"empty", QByteArray(), false, ""},
      {"over the limit", QByteArray(kClipboardTextByteLimit + 1, 'a'), false, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(clipboard.SetData(material, c.bytes));
    EXPECT_EQ(ReadClipboardMaterial(text), c.taken);
    EXPECT_EQ(text, c.text);
  }
  // A text too long to be a material is not put there.
  EXPECT_FALSE(WriteClipboardMaterial(QString(kClipboardTextByteLimit, u'a')));
}

TEST_F(SystemTransferTest, ShapesRoundTripUnderTheShapeFormat) {
  Shape shape;
  const std::vector<Point3> outline = {Point3(0, 0, 0), Point3(120, 0, 0), Point3(120, 0, 80),
                                       Point3(0, 0, 80)};
  shape.SetFromPoints(kIdentityMatrix, outline, {0, 0, 0, 0}, true);
  DynMemStream memory;
  {
    PersistStream out(&memory, false, false);
    ASSERT_TRUE(shape.WriteShapeFile(out, 42, false));
  }
  const QByteArray bytes(reinterpret_cast<const char*>(memory.Data()),
                         static_cast<qsizetype>(memory.GetSize()));
  const QString shapes = ClipboardFormatName(ClipFormat::kShape);
  ASSERT_TRUE(WriteClipboardData(bytes, shapes));
  EXPECT_TRUE(
      QGuiApplication::clipboard()->mimeData()->hasFormat(SystemClipboard::MimeTypeOf(shapes)));

  QByteArray read;
  ASSERT_TRUE(ReadClipboardData(shapes, read));
  MemStream stream;
  ASSERT_TRUE(stream.LoadBytes(read.constData(), static_cast<uint32_t>(read.size()), kOpenRead,
                               kTextBinary));
  Shape pasted;
  uint32_t classId = 0;
  {
    PersistStream in(&stream, true, false);
    ASSERT_TRUE(pasted.ReadShapeFile(in, classId));
  }
  EXPECT_EQ(classId, 42u);
  std::vector<Point3> copied, points;
  shape.GetFirstCurvePoints(copied);
  pasted.GetFirstCurvePoints(points);
  EXPECT_EQ(points, copied);
  EXPECT_EQ(points.size(), outline.size());
}

// Copy and paste of scene objects with the system clipboard registered as
// the program registers it.
class SystemClipboardSceneTest : public SceneViewFixture<> {
 protected:
  SystemClipboardSceneTest() {
    registry.Register(&boxes);
    MakeScene(true);
    MakeView();
    history.SetHost(&host);
    previousHistory_ = SetCommandHistory(&history);
    previousClipboard_ = SetClipboardService(&clipboard);
  }
  ~SystemClipboardSceneTest() override {
    history.Clear();
    SetCommandHistory(previousHistory_);
    SetClipboardService(previousClipboard_);
  }
  int CountBoxes() const {
    int count = 0;
    for (Object* object : scene->GetObjectList().UpdateOrder()) {
      count += object->IsKindOf(kClassBoxObj);
    }
    return count;
  }

  ClassIdCreator<AnyObj> boxes{kClassBoxObj};
  SceneHost host;
  CommandHistory history;
  SystemClipboard clipboard;

 private:
  CommandHistory* previousHistory_ = nullptr;
  ClipboardService* previousClipboard_ = nullptr;
};

TEST_F(SystemClipboardSceneTest, CopiedObjectsPasteBackFromTheSystemClipboard) {
  auto* box = static_cast<Object*>(table.CreateControl(kClassBoxObj));
  scene->AddObject(*box, true);
  box->Select(true);
  ASSERT_TRUE(scene->Clipboard().Copy());
  const QMimeData* data = QGuiApplication::clipboard()->mimeData();
  ASSERT_NE(data, nullptr);
  const QString objects = ClipboardFormatName(ClipFormat::kObjects);
  EXPECT_TRUE(data->hasFormat(SystemClipboard::MimeTypeOf(objects)));
  EXPECT_TRUE(scene->Clipboard().HasObjects());

  scene->Clipboard().Paste(true);
  EXPECT_EQ(CountBoxes(), 2);
  // Text copied by another program afterwards is nothing to paste.
  QGuiApplication::clipboard()->setText(QStringLiteral("Pos=1,2,3"));
  EXPECT_FALSE(scene->Clipboard().HasObjects());
  scene->Clipboard().Paste(true);
  EXPECT_EQ(CountBoxes(), 2);
}
