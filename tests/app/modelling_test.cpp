// Modelling in Hortane Pro, run whole: a cylinder drawn with its two
// clicks becomes a custom model through "Convert to Custom Model" (after
// its Yes/No question; No leaves the cylinder alone), one step that Undo
// and Redo take back and forth; in the custom model's panel "Edit Points"
// lets a click pick one vertex and a drag move it, and Undo in the Edit
// menu puts every vertex back exactly; a small
// 3DS cube imported from a file comes in with its part, its triangles and
// its material; and the design saved and opened again holds the same
// custom model, key for key and byte for byte. The same cube goes through
// the model import wizard from its menu item into the accessory library,
// and the accessory tool then places it in the design.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QApplication>
#include <QTest>
#include <QTimer>
#include <QWindow>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "programfixture.h"
#include "app/app.h"
#include "app/appwin.h"
#include "app/filedialogs.h"
#include "app/modelimportcmd.h"
#include "app/view.h"
#include "core/cylinder.h"
#include "core/scene.h"
#include "geometry/box.h"
#include "objects/general/accessory.h"
#include "objects/models/custommodel.h"
#include "platform/messagebox.h"
#include "render/import3ds.h"
#include "render/mesh.h"
#include "render/model.h"
#include "render/part.h"
#include "render/rendermaterial.h"
#include "render/texture.h"
#include "ui/custommodelpropdlg.h"
#include "ui/modelwizards.h"
#include "ui/newlibitem.h"
#include "ui/propdlg.h"
#include "ui/wizarddlg.h"

namespace {

constexpr int kCmdConvertToCustomModel = 1056;
constexpr int kCmdCylinder = 1560;
constexpr int kCmdUndo = 57643;
constexpr int kCmdRedo = 57644;
constexpr int kCmdModelImportWizard = 1909;
constexpr int kCmdAccessory = 1500;

// ---- A 3DS file written byte by byte: chunks of id, length, contents.

using Bytes = std::vector<uint8_t>;

void U16(Bytes& b, uint16_t v) {
  b.push_back(static_cast<uint8_t>(v));
  b.push_back(static_cast<uint8_t>(v >> 8));
}
void U32(Bytes& b, uint32_t v) {
  for (int i = 0; i < 4; ++i) b.push_back(static_cast<uint8_t>(v >> (8 * i)));
}
void F32(Bytes& b, float f) {
  uint32_t v;
  std::memcpy(&v, &f, 4);
  U32(b, v);
}
void Str(Bytes& b, const std::string& s) {
  b.insert(b.end(), s.begin(), s.end());
  b.push_back(0);
}
void Append(Bytes& b, const Bytes& more) { b.insert(b.end(), more.begin(), more.end()); }
Bytes Chunk(uint16_t id, const Bytes& contents) {
  Bytes b;
  U16(b, id);
  U32(b, static_cast<uint32_t>(contents.size() + 6));
  Append(b, contents);
  return b;
}
Bytes Join(std::initializer_list<Bytes> parts) {
  Bytes b;
  for (const Bytes& p : parts) Append(b, p);
  return b;
}

// A 20-inch cube of one red material: 8 corners, 12 triangles wound
// outwards, the file's z up.
Bytes CubeFile() {
  Bytes points;
  U16(points, 8);
  for (int i = 0; i < 8; ++i) {
    F32(points, (i & 1) ? 30.0f : 10.0f);
    F32(points, (i & 2) ? 20.0f : 0.0f);
    F32(points, (i & 4) ? 10.0f : -10.0f);
  }
  const uint16_t corners[12][3] = {{0, 2, 1}, {1, 2, 3}, {4, 5, 6}, {5, 7, 6},
                                   {0, 1, 4}, {1, 5, 4}, {2, 6, 3}, {3, 6, 7},
                                   {0, 4, 2}, {2, 4, 6}, {1, 3, 5}, {3, 7, 5}};
  Bytes group;
  Str(group, "Red");
  U16(group, 12);
  for (uint16_t f = 0; f < 12; ++f) U16(group, f);
  Bytes faces;
  U16(faces, 12);
  for (const auto& face : corners) {
    for (uint16_t corner : face) U16(faces, corner);
    U16(faces, 7);
  }
  Append(faces, Chunk(Importer3ds::kFaceMaterialGroup, group));

  Bytes object;
  Str(object, "Box01");
  Append(object, Chunk(Importer3ds::kTriangleMesh,
                       Join({Chunk(Importer3ds::kPointArray, points),
                             Chunk(Importer3ds::kFaceArray, faces)})));
  Bytes materialName;
  Str(materialName, "Red");
  const Bytes material = Join(
      {Chunk(Importer3ds::kMaterialName, materialName),
       Chunk(Importer3ds::kDiffuseColour, Chunk(Importer3ds::kColour24, Bytes{0xFF, 0x00, 0x00}))});
  return Chunk(Importer3ds::kMain,
               Chunk(Importer3ds::kEditor,
                     Join({Chunk(Importer3ds::kMaterialEntry, material),
                           Chunk(Importer3ds::kNamedObject, object)})));
}

// ---- The program's message boxes answered by the test.

struct BoxAnswers {
  int answer = platform::kIdNo;
  QStringList texts;
};

class AnsweredBoxes {
 public:
  explicit AnsweredBoxes(BoxAnswers& answers)
      : previous_(platform::SetMessageBoxHandler(
            [&answers](const platform::MessageBoxRequest& request) {
              answers.texts.append(request.text);
              return answers.answer;
            })) {}
  ~AnsweredBoxes() { platform::SetMessageBoxHandler(previous_); }
  AnsweredBoxes(const AnsweredBoxes&) = delete;
  AnsweredBoxes& operator=(const AnsweredBoxes&) = delete;

 private:
  platform::MessageBoxHandler previous_;
};

int ModelTriangles(Model& model) {
  std::vector<Mesh*> meshes;
  model.CollectMeshes(meshes);
  int triangles = 0;
  for (const Mesh* mesh : meshes) triangles += mesh->TriangleCount();
  return triangles;
}

std::vector<uint8_t> ModelBytes(CustomModel& custom) {
  std::vector<uint8_t> bytes;
  CustomModelMaker* maker = GetMaker<CustomModelMaker>();
  if (maker != nullptr && custom.GetModel() != nullptr) maker->WriteModel(*custom.GetModel(), bytes);
  return bytes;
}

void ExpectNear(const Point3& a, const Point3& b, float tolerance, const char* what) {
  EXPECT_NEAR(a.x, b.x, tolerance) << what;
  EXPECT_NEAR(a.y, b.y, tolerance) << what;
  EXPECT_NEAR(a.z, b.z, tolerance) << what;
}

// A press at the pixel, a drag in steps of 10 pixels by `by`, a release.
void DragInView(const QPoint& from, const QPoint& by) {
  QWindow* window = ViewWindow();
  QCursor::setPos(window->mapToGlobal(from));
  QTest::mouseMove(window, from);
  Frames(1, 2000);
  QTest::mousePress(window, Qt::LeftButton, Qt::NoModifier, from);
  Frames(1, 2000);
  const int steps = 6;
  for (int i = 1; i <= steps; ++i) {
    QTest::mouseMove(window, from + by * i / steps);
    Frames(1, 2000);
  }
  QTest::mouseRelease(window, Qt::LeftButton, Qt::NoModifier, from + by);
  Frames(3);
}

// The top-rim vertex nearest the bottom of the view: in front, where a
// click reaches it first.
int FrontTopVertex(const CustomModel& model) {
  float top = -1e30f;
  for (const Point3& v : model.Vertices()) top = std::max(top, v.y);
  int best = -1;
  int lowest = -1;
  for (size_t i = 0; i < model.Vertices().size(); ++i) {
    if (model.Vertices()[i].y < top - 0.01f) continue;
    const ScreenPoint pixel = GetView()->ProjectToScreen(model.WorldVertex(static_cast<int>(i)));
    if (pixel.y > lowest) {
      lowest = pixel.y;
      best = static_cast<int>(i);
    }
  }
  return best;
}

void Drive(App& app, const QString& path, bool& done) {
  AppWin& frame = *app.GetMainFrame();
  frame.activateWindow();
  ASSERT_TRUE(Frames(3)) << "the program draws no frames";
  ASSERT_NE(ViewWindow(), nullptr);

  // A cylinder from its menu item and two clicks.
  ASSERT_TRUE(Trigger(frame, kCmdCylinder)) << "no live \"Cylinder\" menu item";
  const QSize size = GetView()->ClientSize();
  ClickInView(QPoint(size.width() / 2, size.height() / 2), Qt::LeftButton);
  ClickInView(QPoint(size.width() * 6 / 10, size.height() / 2), Qt::LeftButton);
  ASSERT_TRUE(Frames(2));
  std::vector<Cylinder*> cylinders = SceneObjectsOf<Cylinder>();
  ASSERT_EQ(cylinders.size(), 1u) << "the clicks made no cylinder";
  Cylinder* cylinder = cylinders[0];
  ASSERT_TRUE(cylinder->IsSelected());
  ASSERT_NE(cylinder->GetModel(), nullptr);
  const int cylinderTriangles = ModelTriangles(*cylinder->GetModel());
  EXPECT_EQ(cylinderTriangles, static_cast<int>(cylinder->GetMesh().indices.size() / 3));
  ASSERT_GT(cylinderTriangles, 0);
  const BoundingBox cylinderBox = cylinder->GetBounds();

  // "Convert to Custom Model" asks first: No leaves the cylinder; Yes puts
  // one custom model of the same triangles in its place.
  ASSERT_TRUE(frame.IsCommandAvailable(kCmdConvertToCustomModel));
  BoxAnswers boxes;
  {
    AnsweredBoxes answered(boxes);
    boxes.answer = platform::kIdNo;
    ASSERT_TRUE(Trigger(frame, kCmdConvertToCustomModel)) << "no live \"Convert to Custom Model\"";
    ASSERT_EQ(boxes.texts.size(), 1) << "no question before converting";
    EXPECT_TRUE(boxes.texts[0].contains(QStringLiteral("Would you still like to convert?")));
    EXPECT_EQ(SceneObjectsOf<Cylinder>().size(), 1u) << "No converted the cylinder all the same";
    EXPECT_TRUE(SceneObjectsOf<CustomModel>().empty());

    boxes.answer = platform::kIdYes;
    ASSERT_TRUE(Trigger(frame, kCmdConvertToCustomModel));
    ASSERT_TRUE(Frames(2));
  }
  EXPECT_EQ(boxes.texts.size(), 2) << "a box besides the question: "
                                   << boxes.texts.join(QLatin1Char('\n')).toStdString();
  EXPECT_TRUE(SceneObjectsOf<Cylinder>().empty()) << "the cylinder is still there";
  std::vector<CustomModel*> customs = SceneObjectsOf<CustomModel>();
  ASSERT_EQ(customs.size(), 1u) << "no custom model in the cylinder's place";
  CustomModel* custom = customs[0];
  EXPECT_EQ(custom->TriangleCount(), cylinderTriangles);
  EXPECT_EQ(static_cast<int>(custom->Triangles().size()), cylinderTriangles);
  ASSERT_NE(custom->GetModel(), nullptr);
  EXPECT_EQ(ModelTriangles(*custom->GetModel()), cylinderTriangles);
  const BoundingBox customBox = custom->GetBounds();
  ExpectNear(customBox.min, cylinderBox.min, 0.01f, "the model's box, low corner");
  ExpectNear(customBox.max, cylinderBox.max, 0.01f, "the model's box, high corner");
  EXPECT_TRUE(custom->IsSelected());

  // The conversion is one step: Undo brings the cylinder back, Redo the
  // custom model with its triangles.
  ASSERT_TRUE(Trigger(frame, kCmdUndo));
  EXPECT_TRUE(SceneObjectsOf<CustomModel>().empty()) << "Undo left the custom model";
  ASSERT_EQ(SceneObjectsOf<Cylinder>().size(), 1u) << "Undo did not bring the cylinder back";
  EXPECT_EQ(SceneObjectsOf<Cylinder>()[0], cylinder);
  EXPECT_TRUE(cylinder->IsSelected());
  ASSERT_TRUE(Trigger(frame, kCmdRedo));
  EXPECT_TRUE(SceneObjectsOf<Cylinder>().empty());
  customs = SceneObjectsOf<CustomModel>();
  ASSERT_EQ(customs.size(), 1u) << "Redo brought no custom model back";
  ASSERT_EQ(customs[0], custom);
  EXPECT_EQ(custom->TriangleCount(), cylinderTriangles);
  ExpectNear(custom->GetBounds().min, cylinderBox.min, 0.01f, "the model's box after Redo");
  ExpectNear(custom->GetBounds().max, cylinderBox.max, 0.01f, "the model's box after Redo");
  ASSERT_TRUE(custom->IsSelected());
  ASSERT_TRUE(Frames(2));

  // "Edit Points": a click on a vertex picks it, a drag moves it.
  auto* panel = dynamic_cast<CustomModelPropDlg*>(frame.GetPropDlg());
  ASSERT_NE(panel, nullptr) << "the custom model shows no custom model panel";
  panel->OnButton(CustomModelPropDlg::kEditPointsId);
  ASSERT_TRUE(Frames(2));
  ASSERT_TRUE(GetScene()->IsSubObjectMode());
  EXPECT_EQ(custom->GetEditMode(), CustomModel::kEditPoints);
  const std::vector<Point3> vertices = custom->Vertices();
  const std::vector<uint8_t> bytes = ModelBytes(*custom);
  EXPECT_FALSE(bytes.empty());

  const int picked = FrontTopVertex(*custom);
  ASSERT_GE(picked, 0);
  const ScreenPoint pixel = GetView()->ProjectToScreen(custom->WorldVertex(picked));
  const QPoint at(pixel.x, pixel.y);
  ClickInView(at, Qt::LeftButton);
  ASSERT_EQ(custom->SelectedVertices().size(), 1u) << "the click picked no single vertex";
  const int selected = custom->SelectedVertices()[0];
  EXPECT_EQ(custom->Vertices()[static_cast<size_t>(selected)], vertices[static_cast<size_t>(picked)])
      << "the click picked a vertex elsewhere";
  DragInView(at, QPoint(0, 60));
  ASSERT_EQ(custom->Vertices().size(), vertices.size());
  EXPECT_NE(custom->Vertices()[static_cast<size_t>(selected)],
            vertices[static_cast<size_t>(selected)])
      << "the drag moved no vertex";
  for (size_t i = 0; i < vertices.size(); ++i) {
    if (static_cast<int>(i) == selected) continue;
    EXPECT_EQ(custom->Vertices()[i], vertices[i]) << "vertex " << i << " moved with it";
  }
  EXPECT_NE(ModelBytes(*custom), bytes) << "the drawn model did not follow the vertex";

  ASSERT_TRUE(Trigger(frame, kCmdUndo));
  ASSERT_TRUE(Frames(2));
  EXPECT_EQ(custom->Vertices(), vertices) << "Undo did not put the vertices back exactly";
  EXPECT_EQ(ModelBytes(*custom), bytes) << "Undo did not put the drawn model back exactly";

  panel = dynamic_cast<CustomModelPropDlg*>(frame.GetPropDlg());
  ASSERT_NE(panel, nullptr);
  panel->OnButton(CustomModelPropDlg::kEditPointsId);
  ASSERT_TRUE(Frames(2));
  EXPECT_FALSE(GetScene()->IsSubObjectMode());

  // A cube from a 3DS file: one part, twelve triangles, one red material.
  {
    const QString cubePath = QFileInfo(path).dir().filePath(QStringLiteral("cube.3ds"));
    QFile file(cubePath);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    const Bytes cube = CubeFile();
    file.write(reinterpret_cast<const char*>(cube.data()), static_cast<qint64>(cube.size()));
    file.close();
    BoxAnswers importBoxes;
    AnsweredBoxes answered(importBoxes);
    std::unique_ptr<Model> imported = RunModelImport(cubePath, &frame);
    ASSERT_NE(imported, nullptr) << importBoxes.texts.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(importBoxes.texts.isEmpty()) << importBoxes.texts.join(QLatin1Char('\n')).toStdString();
    ASSERT_NE(imported->RootPart(), nullptr);
    ASSERT_EQ(imported->RootPart()->Children().size(), 1u);
    EXPECT_EQ(imported->RootPart()->Children()[0]->Name(), QStringLiteral("Box01"));
    std::vector<Mesh*> meshes;
    imported->CollectMeshes(meshes);
    ASSERT_EQ(meshes.size(), 1u);
    EXPECT_EQ(meshes[0]->TriangleCount(), 12);
    EXPECT_EQ(meshes[0]->Material().TextureName(), FormatColorTextureKey(0xFFFF0000));
    const BoundingBox box = imported->GetBounds(true);
    ExpectNear(box.max - box.min, Point3(20, 20, 20), 1e-4f, "the cube's size");
  }

  // Saved and opened again: the same keys and the same model bytes.
  const QStringList before = SavedLines(*custom);
  const std::vector<uint8_t> savedBytes = ModelBytes(*custom);
  ASSERT_TRUE(SaveAndReopen(app, path));
  customs = SceneObjectsOf<CustomModel>();
  ASSERT_EQ(customs.size(), 1u);
  EXPECT_EQ(SavedLines(*customs[0]), before);
  EXPECT_EQ(ModelBytes(*customs[0]), savedBytes);
  EXPECT_EQ(customs[0]->Vertices(), vertices);
  EXPECT_EQ(customs[0]->TriangleCount(), cylinderTriangles);
  done = true;
}

}  // namespace

namespace {

// Writes the 3DS cube beside the design; its path.
QString WriteCube(const QString& designPath) {
  const QString cubePath = QFileInfo(designPath).dir().filePath(QStringLiteral("cube.3ds"));
  QFile file(cubePath);
  if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) return QString();
  const Bytes cube = CubeFile();
  file.write(reinterpret_cast<const char*>(cube.data()), static_cast<qint64>(cube.size()));
  return cubePath;
}

// The file dialogs answered with the paths in turn (cancelled after them).
class AnsweredFileDialogs {
 public:
  explicit AnsweredFileDialogs(QStringList paths)
      : previous_(SetFileDialogRunner([this, paths](const FileDialogRequest&) {
          FileDialogAnswer answer;
          if (asked_ < paths.size()) {
            answer.path = paths[asked_];
            answer.accepted = true;
          }
          ++asked_;
          return answer;
        })) {}
  ~AnsweredFileDialogs() { SetFileDialogRunner(previous_); }
  AnsweredFileDialogs(const AnsweredFileDialogs&) = delete;
  AnsweredFileDialogs& operator=(const AnsweredFileDialogs&) = delete;
  int Asked() const { return asked_; }

 private:
  int asked_ = 0;
  FileDialogRunner previous_;
};

// The model import wizard from its menu item: the accessory type, the cube
// chosen in the file dialog and converted, its size as it came, the
// proposed name, and Finish; then the accessory tool places the new model.
void DriveImportWizard(App& app, const QString& path, bool& done) {
  AppWin& frame = *app.GetMainFrame();
  frame.activateWindow();
  ASSERT_TRUE(Frames(3)) << "the program draws no frames";
  ASSERT_NE(ViewWindow(), nullptr);
  const QString cubePath = WriteCube(path);
  ASSERT_FALSE(cubePath.isEmpty());

  BoxAnswers boxes;
  boxes.answer = platform::kIdYes;
  AnsweredBoxes answered(boxes);
  AnsweredFileDialogs dialogs({cubePath});
  QStringList pagesSeen;
  int finishedWith = -1;
  QTimer poll;
  QObject::connect(&poll, &QTimer::timeout, [&] {
    auto* wizard = dynamic_cast<WizardDialog*>(QApplication::activeModalWidget());
    if (wizard == nullptr) return;
    poll.stop();
    EXPECT_EQ(wizard->windowTitle(), QStringLiteral("Model Import Wizard"));
    // Welcome, then the type.
    wizard->OnNext();
    if (auto* types = dynamic_cast<ModelWizPage2*>(wizard->CurrentPage())) {
      types->SetType(kModelAccessory);
    } else {
      ADD_FAILURE() << "the second page is not the type page";
    }
    // The source page asks for the file on entering and converts it.
    wizard->OnNext();
    auto* source = dynamic_cast<ModelWizPage3*>(wizard->CurrentPage());
    if (source == nullptr || !source->GetModel()) {
      ADD_FAILURE() << "the cube was not imported: " << boxes.texts.join(u'\n').toStdString();
      wizard->OnCancel();
      return;
    }
    EXPECT_EQ(ModelTriangles(*source->GetModel()), 12) << "the imported cube's triangles";
    // The rotation and size as they came, the proposed name, completion.
    for (int guard = 0; guard < 4 && wizard->CurrentPage() &&
                        wizard->CurrentPage()->GetPageId() != ModelWizPage6::kTemplateId;
         ++guard)
      wizard->OnNext();
    if (!wizard->CurrentPage() || wizard->CurrentPage()->GetPageId() != ModelWizPage6::kTemplateId) {
      ADD_FAILURE() << "the wizard did not get to its completion page";
      wizard->OnCancel();
      return;
    }
    wizard->OnFinish();
    finishedWith = wizard->result();
  });
  poll.start(50);
  EXPECT_TRUE(Trigger(frame, kCmdModelImportWizard)) << "no live \"Model Import Wizard...\"";
  poll.stop();
  ASSERT_EQ(finishedWith, WizardDialog::kFinishId) << boxes.texts.join(u'\n').toStdString();
  EXPECT_EQ(dialogs.Asked(), 1) << "the source was asked for more than once";
  EXPECT_TRUE(boxes.texts.isEmpty()) << boxes.texts.join(u'\n').toStdString();

  // The new library model is the accessory tool's model: one click places
  // the cube.
  ASSERT_TRUE(Trigger(frame, kCmdAccessory)) << "no live \"Accessory\"";
  const size_t before = SceneObjectsOf<Accessory>().size();
  const QSize size = GetView()->ClientSize();
  ClickInView(QPoint(size.width() / 2, size.height() / 2), Qt::LeftButton);
  ASSERT_TRUE(Frames(2));
  const std::vector<Accessory*> accessories = SceneObjectsOf<Accessory>();
  ASSERT_EQ(accessories.size(), before + 1) << "the click placed no accessory";
  Accessory& placed = *accessories.back();
  EXPECT_TRUE(placed.GetModelName().endsWith(QStringLiteral("cube.qvm"), Qt::CaseInsensitive))
      << placed.GetModelName().toStdString();
  ASSERT_NE(placed.GetModel(), nullptr);
  EXPECT_EQ(ModelTriangles(*placed.GetModel()), 12);
  std::vector<Mesh*> meshes;
  placed.GetModel()->CollectMeshes(meshes);
  ASSERT_FALSE(meshes.empty());
  EXPECT_EQ(meshes[0]->Material().TextureName(), FormatColorTextureKey(0xFFFF0000));
  done = true;
}

}  // namespace

TEST(ModellingInTheProgram, ImportA3dsModelThroughTheWizardAndPlaceIt) {
  TestHome home;
  ASSERT_TRUE(home.isValid());
  bool done = false;
  EXPECT_EQ(DriveProgram(home.path() + QStringLiteral("/import.hzp"), &DriveImportWizard, done), 0);
  EXPECT_TRUE(done);
}

TEST(ModellingInTheProgram, ConvertEditUndoImportSaveAndReopen) {
  TestHome home;
  ASSERT_TRUE(home.isValid());
  bool done = false;
  EXPECT_EQ(DriveProgram(home.path() + QStringLiteral("/modelling.hzp"), &Drive, done), 0);
  EXPECT_TRUE(done);
}
