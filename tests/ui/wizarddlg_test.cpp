// The wizard frame with pages that record their hooks: which buttons show
// where, the hook order of Next and Back, redirects by page id, a page
// that fails to build leaving the frame where it was, Finish on
// every page that was shown, Cancel's question and veto, and the keys that
// must not end the wizard, the help key, and the side picture filling its
// frame. Then the accent wizard's pages: the launcher can
// build them, and they show their style and name.

#include <gtest/gtest.h>

#include <QApplication>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QStringList>
#include <memory>
#include <vector>

#include "app/wizardlaunch.h"
#include "core/scenehooks.h"
#include "platform/messagebox.h"
#include "ui/accentwiz.h"
#include "ui/button.h"
#include "ui/previewwnd.h"
#include "ui/textureimage.h"
#include "ui/tooltip.h"
#include "ui/wizarddlg.h"
#include "ui/wizardpages.h"

namespace {

// A page that writes every hook into the shared log as "<id> <hook>".
class LogPage : public WizardPage {
 public:
  LogPage(int id, QStringList& log) : WizardPage(id, false), log_(log) {}
  bool InitPage() override {
    Note("init");
    return WizardPage::InitPage() && !Fails(initFailures);
  }
  void OnLeave() override { Note("leave"); }
  void OnEnter() override { Note("enter"); }
  bool CanCancel() override { return Note("cancel?"), canCancel; }
  int GetPrevPageId() override { return Note("back?"), backTo; }
  int Validate() override { return Note("next?"), nextTo; }
  bool Finish() override { return Note("finish"), finishes; }

  bool canCancel = true;
  int backTo = 0;
  int nextTo = 0;
  bool finishes = true;
  // How many of the next builds of the controls, or runs of InitPage, fail.
  int buildFailures = 0;
  int initFailures = 0;

 protected:
  // One line of text in the content frame per build.
  bool OnInitDialog() override { return AddText(QStringLiteral("row")), !Fails(buildFailures); }

 private:
  static bool Fails(int& failures) { return failures > 0 && failures-- > 0; }
  void Note(const char* hook) {
    log_ << QStringLiteral("%1 %2").arg(GetPageId()).arg(QLatin1String(hook));
  }
  QStringList& log_;
};

class WizardFrameTest : public testing::Test {
 protected:
  WizardFrameTest() {
    previousBoxes_ = platform::SetMessageBoxHandler([this](const platform::MessageBoxRequest& r) {
      questions << r.text;
      return answer;
    });
  }
  ~WizardFrameTest() override { platform::SetMessageBoxHandler(previousBoxes_); }

  // A wizard of `count` pages numbered 1, 2, ...; started.
  void Build(int count) {
    wizard.reset();
    pages.clear();
    wizard = std::make_unique<WizardDialog>(WizardDialog::kTemplateId, nullptr, 814, 0);
    for (int i = 1; i <= count; ++i) {
      pages.push_back(std::make_unique<LogPage>(i, log));
      wizard->AddPage(*pages.back(), i * 10);
    }
    wizard->Start();
  }
  bool Shows(int id) const {
    Button* button = wizard->GetButton(id);
    return button && !button->isHidden() && button->isEnabled();
  }
  int Current() const { return wizard->CurrentPage() ? wizard->CurrentPage()->GetPageId() : -1; }

  QStringList log;
  QStringList questions;
  int answer = platform::kIdNo;
  std::vector<std::unique_ptr<LogPage>> pages;
  std::unique_ptr<WizardDialog> wizard;

 private:
  platform::MessageBoxHandler previousBoxes_;
};

TEST_F(WizardFrameTest, FinishShowsOnlyOnTheLastPageAndBackNotOnTheFirst) {
  struct Step {
    const char* name;
    void (WizardDialog::*move)();
    int page;
    bool back, next, finish;
  };
  Build(3);
  EXPECT_EQ(Current(), 10);
  EXPECT_FALSE(Shows(WizardDialog::kBackId));
  EXPECT_TRUE(Shows(WizardDialog::kNextId));
  EXPECT_FALSE(Shows(WizardDialog::kFinishId));
  const std::vector<Step> steps = {
      {"next to the middle", &WizardDialog::OnNext, 20, true, true, false},
      {"next to the last", &WizardDialog::OnNext, 30, true, false, true},
      {"back to the middle", &WizardDialog::OnBack, 20, true, true, false},
      {"back to the first", &WizardDialog::OnBack, 10, false, true, false},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.name);
    (wizard.get()->*step.move)();
    EXPECT_EQ(Current(), step.page);
    EXPECT_EQ(Shows(WizardDialog::kBackId), step.back);
    EXPECT_EQ(Shows(WizardDialog::kNextId), step.next);
    EXPECT_EQ(Shows(WizardDialog::kFinishId), step.finish);
  }
}

TEST_F(WizardFrameTest, AWizardOfOnePageOpensWithFinish) {
  Build(1);
  EXPECT_TRUE(Shows(WizardDialog::kFinishId));
  EXPECT_FALSE(Shows(WizardDialog::kNextId));
}

TEST_F(WizardFrameTest, NextAsksTheLeavingPageThenInitsTheNewOneOnItsFirstVisitOnly) {
  Build(2);
  log.clear();
  wizard->OnNext();
  EXPECT_EQ(log, (QStringList{"10 next?", "20 init", "10 leave", "20 enter"}));
  log.clear();
  wizard->OnBack();
  wizard->OnNext();
  EXPECT_EQ(log, (QStringList{"20 back?", "20 leave", "10 enter", "10 next?", "10 leave",
                              "20 enter"}));
}

TEST_F(WizardFrameTest, RefusedOrUnknownTargetsKeepTheCurrentPage) {
  Build(3);
  pages[0]->nextTo = -1;
  wizard->OnNext();
  EXPECT_EQ(Current(), 10);
  pages[0]->nextTo = 99;  // no such page
  wizard->OnNext();
  EXPECT_EQ(Current(), 10);
  // A jump by id; Back with 0 then goes to the page before it in the
  // list, not to where the user came from.
  pages[0]->nextTo = 30;
  wizard->OnNext();
  EXPECT_EQ(Current(), 30);
  wizard->OnBack();
  EXPECT_EQ(Current(), 20);
}

TEST_F(WizardFrameTest, APageThatFailsToBuildKeepsTheFrameWhereItWasAndBuildsOnceLater) {
  struct Case {
    const char* name;
    bool controlsFail;  // else InitPage fails
    bool back;          // reached by Back from the last page, else by Next
  };
  for (const Case& c : {Case{"controls, by Next", true, false}, Case{"init, by Next", false, false},
                        Case{"controls, by Back", true, true}, Case{"init, by Back", false, true}}) {
    SCOPED_TRACE(c.name);
    Build(3);
    void (WizardDialog::*move)() = &WizardDialog::OnNext;
    int from = 10;
    if (c.back) {
      // Straight to the last page: the middle one is not built yet.
      pages[0]->nextTo = 30;
      wizard->OnNext();
      ASSERT_EQ(Current(), 30);
      move = &WizardDialog::OnBack;
      from = 30;
    }
    LogPage& middle = *pages[1];
    (c.controlsFail ? middle.buildFailures : middle.initFailures) = 1;
    const bool backShown = Shows(WizardDialog::kBackId);
    const bool nextShown = Shows(WizardDialog::kNextId);
    const bool finishShown = Shows(WizardDialog::kFinishId);

    (wizard.get()->*move)();
    EXPECT_EQ(Current(), from);
    EXPECT_FALSE(pages[c.back ? 2 : 0]->isHidden());
    EXPECT_FALSE(middle.IsCreated());
    EXPECT_TRUE(middle.isHidden());
    EXPECT_EQ(Shows(WizardDialog::kBackId), backShown);
    EXPECT_EQ(Shows(WizardDialog::kNextId), nextShown);
    EXPECT_EQ(Shows(WizardDialog::kFinishId), finishShown);

    (wizard.get()->*move)();
    EXPECT_EQ(Current(), 20);
    EXPECT_TRUE(middle.IsCreated());
    EXPECT_TRUE(Shows(WizardDialog::kBackId));
    EXPECT_TRUE(Shows(WizardDialog::kNextId));
    EXPECT_FALSE(Shows(WizardDialog::kFinishId));
    // Built once: one title and one line of text.
    EXPECT_EQ(middle.findChildren<QLabel*>().size(), 2);
    EXPECT_EQ(middle.findChildren<QGroupBox*>().size(), 1);
  }
}

TEST_F(WizardFrameTest, FinishAsksEveryPageThatWasShownInListOrder) {
  Build(3);
  wizard->OnNext();
  wizard->OnBack();
  log.clear();
  wizard->OnFinish();
  // The third page was never shown: it gets no hook.
  EXPECT_EQ(log, (QStringList{"10 leave", "10 finish", "20 finish"}));
  EXPECT_EQ(wizard->result(), WizardDialog::kFinishId);

  // A page that refuses keeps the wizard open; later pages are not asked.
  Build(2);
  wizard->OnNext();
  pages[0]->finishes = false;
  log.clear();
  wizard->setResult(0);
  wizard->OnFinish();
  EXPECT_EQ(log, (QStringList{"20 leave", "10 finish"}));
  EXPECT_EQ(wizard->result(), 0);
}

TEST_F(WizardFrameTest, CancelAsksOnlyAfterTheFirstPageAndPagesMayVetoIt) {
  struct Case {
    const char* name;
    int nexts;
    bool pageVetoes;
    int answer;
    bool asked;
    bool closed;
  };
  const std::vector<Case> cases = {
      {"first page", 0, false, platform::kIdNo, false, true},
      {"later page, No", 1, false, platform::kIdNo, true, false},
      {"later page, Yes", 1, false, platform::kIdYes, true, true},
      {"first page, vetoed", 0, true, platform::kIdYes, false, false},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    Build(2);
    for (int i = 0; i < k.nexts; ++i) wizard->OnNext();
    pages[0]->canCancel = !k.pageVetoes;
    questions.clear();
    answer = k.answer;
    wizard->setResult(0);
    wizard->reject();  // Escape and the close box
    EXPECT_EQ(questions.size(), k.asked ? 1 : 0);
    if (k.asked) EXPECT_EQ(questions[0], QStringLiteral("Are you sure you want to cancel the wizard?"));
    EXPECT_EQ(wizard->result(), k.closed ? WizardDialog::kCancelId : 0);
  }
}

TEST_F(WizardFrameTest, EnterNeitherAdvancesNorFinishes) {
  Build(1);
  QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
  QCoreApplication::sendEvent(wizard.get(), &enter);
  QCoreApplication::sendEvent(pages[0].get(), &enter);
  wizard->accept();
  EXPECT_EQ(wizard->result(), 0);
  EXPECT_TRUE(log.filter(QStringLiteral("finish")).isEmpty());
}

TEST_F(WizardFrameTest, F1OpensTheWizardsHelpTopicAndEscapeCancels) {
  class HelpFrame : public SceneFrame {
   public:
    void ShowHelpTopic(int topic) override { topics.push_back(topic); }
    std::vector<int> topics;
  } frame;
  SceneFrame* previousFrame = SetSceneFrame(&frame);
  Build(1);
  QKeyEvent f1(QEvent::KeyPress, Qt::Key_F1, Qt::NoModifier);
  QCoreApplication::sendEvent(wizard.get(), &f1);
  EXPECT_EQ(frame.topics, (std::vector<int>{814}));
  // A wizard without a help topic opens none.
  WizardDialog untopical(WizardDialog::kTemplateId, nullptr, 0, 0);
  untopical.Start();
  QCoreApplication::sendEvent(&untopical, &f1);
  EXPECT_EQ(frame.topics, (std::vector<int>{814}));
  SetSceneFrame(previousFrame);

  wizard->setResult(0);
  QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
  QCoreApplication::sendEvent(wizard.get(), &escape);
  EXPECT_EQ(wizard->result(), WizardDialog::kCancelId);
}

TEST(WizardPicture, FillsThePictureFrameOfTheShownPage) {
  class PicturePage : public WizardPage {
   public:
    PicturePage() : WizardPage(1, true) {}
  } page;
  WizardDialog wizard(WizardDialog::kTemplateId, nullptr, 0, 9189);
  wizard.AddPage(page, 1);
  wizard.Start();
  wizard.show();
  QCoreApplication::processEvents();
  ASSERT_NE(page.GetPicture(), nullptr);
  ASSERT_NE(page.GetPictureFrame(), nullptr);
  const QRect inside = page.GetPictureFrame()->contentsRect().adjusted(4, 4, -4, -4);
  EXPECT_EQ(page.GetPicture()->geometry(), inside);
  wizard.hide();
}

TEST_F(WizardFrameTest, ThePagesMayGoBeforeTheFrame) {
  // The launcher destroys the pages first, then the frame; a frame that
  // went first leaves the pages to their owner.
  Build(2);
  wizard->OnNext();
  pages.clear();
  wizard.reset();
  Build(2);
  wizard->OnNext();
  wizard.reset();
  ASSERT_EQ(pages.size(), 2u);
  EXPECT_EQ(pages[1]->parentWidget(), nullptr);
}

// ---- The accent wizard.

TEST(AccentWizard, TheLauncherCanBuildItAndItsPagesShowTheStyleAndTheName) {
  WizardCommands::WizardFactory* previous = WizardCommands::SetWizardFactory(nullptr);
  wizardpages::RegisterWizardPages();
  EXPECT_TRUE(WizardCommands::IsAvailable(9194));
  wizardpages::RemoveWizardFactory();
  EXPECT_FALSE(WizardCommands::IsAvailable(9194));
  WizardCommands::SetWizardFactory(previous);

  AccentWizPage1 welcome;
  AccentWizPage2 styles;
  AccentWizPage3 completion;
  WizardDialog wizard(WizardDialog::kTemplateId, nullptr, 814, 9189);
  wizard.AddPage(welcome, AccentWizPage1::kTemplateId);
  wizard.AddPage(styles, AccentWizPage2::kTemplateId);
  wizard.AddPage(completion, AccentWizPage3::kTemplateId);
  wizard.Start();
  EXPECT_EQ(wizard.windowTitle(), QStringLiteral("Accent Wizard"));
  ASSERT_NE(welcome.GetTitle(), nullptr);
  EXPECT_EQ(welcome.GetTitle()->text(), QStringLiteral("Welcome to the Accent Wizard"));
  EXPECT_EQ(styles.GetStyleWindow(), nullptr);  // built on its first showing
  wizard.OnNext();
  ASSERT_NE(styles.GetStyleWindow(), nullptr);
  EXPECT_EQ(styles.GetSelectedStyle(), QString::fromLatin1(accentwiz::kFirstStyle));
  EXPECT_EQ(styles.GetStyleWindow()->StyleFolder(), QString::fromLatin1(accentwiz::kStyleFolder));
  wizard.OnNext();
  EXPECT_EQ(completion.GetTitle()->text(), QStringLiteral("Completing the Accent Wizard"));
  EXPECT_TRUE(wizard.GetButton(WizardDialog::kFinishId)->isVisibleTo(&wizard));
}

}  // namespace
