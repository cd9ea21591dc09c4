// The photo edition's 3D Design Wizard over a design with a 400 x 200 lot
// and a stand-in designer: Next waits for a run, a run moves on by itself,
// a second run replaces the first design file, a failed or empty run asks
// whether to cancel, Finish places the design at the lot's centre as one
// undoable step, and the design file goes with the wizard.

#include "ui/designwiz.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QTemporaryDir>
#include <deque>
#include <memory>
#include <optional>
#include <vector>

#include "objects/terrain/terrain.h"
#include "render/environment/photodesign.h"
#include "support/scenecmdfixture.h"
#include "ui/button.h"
#include "ui/tooltip.h"
#include "wizardanswers.h"

namespace {

class DesignWizardTest : public SceneCommandTest {
 protected:
  DesignWizardTest() {
    platform::AddStrings(QStringLiteral(
        "8605\t3D Design Wizard\n"
        "9333\tThe 3D design was empty or did not contain any supported 3D objects.\\n\\nWould "
        "you like to cancel the wizard?\n"
        "6168\tAre you sure you want to cancel the wizard?\n"));
    StartScene({&terrainCreator, GetCreatorPhotoDesign()});
    auto* terrain = static_cast<Terrain*>(table.CreateControl(kClassTerrain));
    TerrainSizing sizing;
    sizing.lotX = 400.0f;
    sizing.lotZ = 200.0f;
    terrain->SetLotSize(sizing);
    scene->AddObject(*terrain, true);

    designwiz::DesignWizardHost stand_in;
    stand_in.designerName = [] { return QStringLiteral("Hortane Pro"); };
    stand_in.runDesigner = [this](QString& out) { return RunDesigner(out); };
    previousHost_ = designwiz::SetDesignWizardHost(stand_in);

    wizard = std::make_unique<WizardDialog>(4067, nullptr, designwiz::kHelpTopic,
                                            designwiz::kPictureId);
    StartWizard(*wizard, {welcome.get(), run.get(), completion.get()});
  }
  void TearDown() override {
    wizard.reset();
    welcome.reset();
    run.reset();
    completion.reset();
    designwiz::SetDesignWizardHost(previousHost_);
    SceneCommandTest::TearDown();
  }

  // The stand-in designer: each run answers from the queue: a design file
  // with the text (empty text: an empty file), or no design at all.
  bool RunDesigner(QString& out) {
    ++runs;
    std::optional<QByteArray> next;
    if (!designs.empty()) {
      next = designs.front();
      designs.pop_front();
    }
    if (!next) return false;
    out = folder.path() + QStringLiteral("/temp%1_1.hzp").arg(runs);
    QFile file(out);
    if (!file.open(QIODevice::WriteOnly)) return false;
    file.write(*next);
    return true;
  }

  // Shows page 2 and runs the designer once, letting the posted Next come.
  void RunOnce() {
    if (wizard->CurrentPage() != run.get()) wizard->OnNext();
    run->OnRun();
    QCoreApplication::sendPostedEvents();
  }

  std::vector<PhotoDesign*> Designs() const {
    std::vector<PhotoDesign*> out;
    for (Object* object : scene->GetObjectList().UpdateOrder())
      if (auto* design = dynamic_cast<PhotoDesign*>(object)) out.push_back(design);
    return out;
  }

  bool NextEnabled() const { return wizard->GetButton(WizardDialog::kNextId)->isEnabled(); }

  CreatorTerrain terrainCreator;
  QTemporaryDir folder;
  WizardAnswers answers;
  std::deque<std::optional<QByteArray>> designs;
  int runs = 0;
  std::unique_ptr<DesignWizPage1> welcome = std::make_unique<DesignWizPage1>();
  std::unique_ptr<DesignWizPage2> run = std::make_unique<DesignWizPage2>();
  std::unique_ptr<DesignWizPage3> completion = std::make_unique<DesignWizPage3>();
  std::unique_ptr<WizardDialog> wizard;

 private:
  designwiz::DesignWizardHost previousHost_;
};

TEST_F(DesignWizardTest, NextWaitsForARunAndASuccessfulRunMovesOnByItself) {
  EXPECT_EQ(wizard->windowTitle(), QStringLiteral("3D Design Wizard"));
  wizard->OnNext();
  ASSERT_EQ(wizard->CurrentPage(), run.get());
  ASSERT_NE(run->GetRunButton(), nullptr);
  EXPECT_EQ(run->GetRunButton()->GetCaption(), QStringLiteral("Run Hortane Pro"));
  EXPECT_EQ(run->GetTitle()->text(), QStringLiteral("Run Hortane Pro"));
  // Next before any run: disabled, and pressing it does nothing.
  EXPECT_FALSE(NextEnabled());
  wizard->OnNext();
  EXPECT_EQ(wizard->CurrentPage(), run.get());

  designs = {QByteArray("a design")};
  run->OnRun();
  EXPECT_TRUE(NextEnabled());
  QCoreApplication::sendPostedEvents();
  EXPECT_EQ(wizard->CurrentPage(), completion.get());
  EXPECT_TRUE(answers.boxes.isEmpty());

  // Back keeps the design and Next.
  wizard->OnBack();
  EXPECT_EQ(wizard->CurrentPage(), run.get());
  EXPECT_TRUE(NextEnabled());
  EXPECT_TRUE(QFileInfo::exists(run->GetDesignFile()));
}

TEST_F(DesignWizardTest, ASecondRunKeepsOnlyTheSecondDesignFile) {
  designs = {QByteArray("first"), QByteArray("second")};
  RunOnce();
  const QString first = run->GetDesignFile();
  ASSERT_TRUE(QFileInfo::exists(first));
  wizard->OnBack();
  RunOnce();
  const QString second = run->GetDesignFile();
  EXPECT_NE(second, first);
  EXPECT_FALSE(QFileInfo::exists(first));
  EXPECT_TRUE(QFileInfo::exists(second));
  EXPECT_EQ(wizard->CurrentPage(), completion.get());
}

TEST_F(DesignWizardTest, AFailedOrEmptyRunAsksWhetherToCancelTheWizard) {
  struct Case {
    const char* name;
    std::optional<QByteArray> design;
    int answer;
  };
  const std::vector<Case> cases = {
      {"no design, stay", std::nullopt, platform::kIdNo},
      {"empty design, stay", QByteArray(), platform::kIdNo},
      {"no design, cancel", std::nullopt, platform::kIdYes},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    designs = {c.design};
    answers.boxes.clear();
    answers.answers = {c.answer};
    RunOnce();
    EXPECT_TRUE(answers.Asked(designwiz::kEmptyDesignId));
    EXPECT_TRUE(run->GetDesignFile().isEmpty());
    // Nothing is left of an empty design.
    EXPECT_FALSE(QFileInfo::exists(folder.path() + QStringLiteral("/temp%1_1.hzp").arg(runs)));
    if (c.answer == platform::kIdYes) {
      // Closed at once, without the frame's own question.
      EXPECT_EQ(wizard->result(), WizardDialog::kCancelId);
      EXPECT_EQ(answers.boxes.size(), 1);
    } else {
      EXPECT_EQ(wizard->CurrentPage(), run.get());
      EXPECT_FALSE(NextEnabled());
    }
  }
  EXPECT_TRUE(Designs().empty());
}

TEST_F(DesignWizardTest, FinishPlacesTheDesignAtTheLotsCentreAsOneUndoableStep) {
  designs = {QByteArray("a design")};
  RunOnce();
  ASSERT_EQ(wizard->CurrentPage(), completion.get());
  const QString file = run->GetDesignFile();
  wizard->OnFinish();
  EXPECT_EQ(wizard->result(), WizardDialog::kFinishId);
  const std::vector<PhotoDesign*> added = Designs();
  ASSERT_EQ(added.size(), 1u);
  PhotoDesign& design = *added.front();
  EXPECT_EQ(design.GetPosition(), Point3(200.0f, 0.0f, 100.0f));
  EXPECT_EQ(design.GetAngles(), Point3(16.0f, 0.0f, 0.0f));
  EXPECT_FALSE(design.CastsShadow());
  EXPECT_TRUE(design.KeepsAspect());
  EXPECT_TRUE(design.IsSelected());
  // The object holds the design's bytes: the file can go with the page.
  EXPECT_EQ(design.SnapshotBytes().GetSize(), 8u);
  EXPECT_TRUE(history.Undo());
  EXPECT_TRUE(Designs().empty());
  EXPECT_FALSE(history.Undo());

  wizard.reset();
  run.reset();
  EXPECT_FALSE(QFileInfo::exists(file));
}

TEST_F(DesignWizardTest, CancelAfterARunDeletesTheDesignFileAndAddsNothing) {
  designs = {QByteArray("a design")};
  RunOnce();
  const QString file = run->GetDesignFile();
  ASSERT_TRUE(QFileInfo::exists(file));
  answers.answers = {platform::kIdYes};
  wizard->OnCancel();
  EXPECT_EQ(wizard->result(), WizardDialog::kCancelId);
  EXPECT_TRUE(answers.Asked(WizardDialog::kConfirmCancelId));
  wizard.reset();
  run.reset();
  EXPECT_FALSE(QFileInfo::exists(file));
  EXPECT_TRUE(Designs().empty());
}

}  // namespace
