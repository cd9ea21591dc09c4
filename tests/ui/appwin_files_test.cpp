// What the main frame does for the design file: the messages of failed
// saves name the cause the system gave, a damaged design is reported with
// its path and what was read, clearing a design resets the view's window,
// and the plan services give every new design its own symbol holder.

#include <gtest/gtest.h>

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <memory>
#include <vector>

#include "framefixture.h"
#include "app/appwin.h"
#include "app/commandline.h"
#include "app/planservices.h"
#include "app/view.h"
#include "app/viewport.h"
#include "core/boxobj.h"
#include "core/classes.h"
#include "core/commandhistory.h"
#include "core/controltable.h"
#include "core/creator.h"
#include "core/scene.h"
#include "objects/plan/cadobject.h"
#include "platform/messagebox.h"
#include "support/fakeapp.h"
#include "support/scenetools.h"

namespace {

class FrameFilesTest : public FrameFixture {
 protected:
  FrameFilesTest() : FrameFixture(PlanObjectCreators()) {
    NoteMessageBoxes(platform::kIdOk);
    Open();
    folder = app.DocumentsFolder() + QStringLiteral("Landscapes/");
    QDir().mkpath(folder);
  }

  QString folder;
};

TEST_F(FrameFilesTest, AFailedSaveTellsTheCauseTheSystemGave) {
  auto* box = static_cast<BoxObj*>(table.CreateControl(kClassBoxObj));
  scene->AddObject(*box, true);
  QFile blocker(folder + QStringLiteral("a-file"));
  ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
  blocker.close();
  struct Case {
    const char* name;
    QString path;
    QString message;
  };
  const QString badPath = folder + QStringLiteral("a-file/x.hzp");
  const std::vector<Case> cases = {
      // The message said "may be in use by another application" for every
      // failure of the write itself, a full disk included.
      {"full disk", QStringLiteral("/dev/full"),
       QStringLiteral("Error writing /dev/full. The disk is full.")},
      {"bad path", badPath,
       QStringLiteral("Error writing %1. Make sure the path and filename are correct.")
           .arg(badPath)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    boxes.clear();
    EXPECT_FALSE(scene->Document().Save(c.path, false, false, false, false, true));
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, c.message);
    EXPECT_EQ(boxes[0].type & platform::kMbIconError, platform::kMbIconError);
    EXPECT_TRUE(app.logLines.contains(c.message));
  }
}

TEST_F(FrameFilesTest, ADamagedDesignIsReportedWithItsPathAndWhatWasRead) {
  auto* box = static_cast<BoxObj*>(table.CreateControl(kClassBoxObj));
  scene->AddObject(*box, true);
  const QString path = folder + QStringLiteral("garden.hzp");
  ASSERT_TRUE(scene->Document().Save(path, false, false, false, false, true));
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  QByteArray bytes = file.readAll();
  file.close();
  // Cut off before the line that ends the objects.
  const QString end = QStringLiteral("[Class]=END_OBJECTS");
  const qsizetype at = bytes.indexOf(
      QByteArray(reinterpret_cast<const char*>(end.utf16()), end.size() * 2));
  ASSERT_GT(at, 0);
  bytes.truncate(at);
  const QString damaged = folder + QStringLiteral("damaged.hzp");
  QFile out(damaged);
  ASSERT_TRUE(out.open(QIODevice::WriteOnly));
  out.write(bytes);
  out.close();

  boxes.clear();
  ASSERT_TRUE(scene->Document().Open(damaged));
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_TRUE(boxes[0].text.startsWith(QStringLiteral("The file %1 is damaged").arg(damaged)))
      << boxes[0].text.toStdString();
  EXPECT_TRUE(boxes[0].text.contains(QStringLiteral("Objects read: 1.")));
  EXPECT_TRUE(app.logLines.contains(boxes[0].text));
  int boxesRead = 0;
  for (Object* object : scene->GetObjectList().UpdateOrder()) {
    if (object->GetClassId() == kClassBoxObj) ++boxesRead;
  }
  EXPECT_EQ(boxesRead, 1);
  // The design asks for a new name before it is saved.
  EXPECT_TRUE(frame->GetTitle().contains(QStringLiteral("Untitled")))
      << frame->GetTitle().toStdString();
}

TEST_F(FrameFilesTest, ClearingADesignResetsTheViewsWindow) {
  view->ShowView(false);
  ASSERT_TRUE(view->GetViewport()->isHidden());
  scene->Document().NewDocument();
  EXPECT_FALSE(view->GetViewport()->isHidden());
  EXPECT_TRUE(view->IsRedrawPending());
}

TEST_F(FrameFilesTest, EveryNewDesignHasItsOwnSymbolHolder) {
  InstallPlanServices();
  scene->Document().NewDocument();
  Control* first = scene->Overlays().GetSymbolHolder();
  ASSERT_NE(first, nullptr);
  EXPECT_TRUE(first->IsKindOf(kClassCadSymbol));
  const ControlRef firstRef(first);
  scene->Document().NewDocument();
  ASSERT_NE(scene->Overlays().GetSymbolHolder(), nullptr);
  EXPECT_EQ(firstRef.Get(), nullptr);
  UninstallPlanServices();
}

}  // namespace
