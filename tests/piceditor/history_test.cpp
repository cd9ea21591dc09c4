// Dantrel's undo history and its four commands: the cursor through do,
// undo and redo, the commands dropped after a new one, the memory budget
// that drops the oldest steps, display names, and each command restoring
// identical pixels and keeping the modified flag right.
#include <gtest/gtest.h>

#include "piceditor/app/cmd.h"
#include "piceditor/app/history.h"
#include "piceditor/appfixture.h"
#include "piceditor/image/image.h"
#include "piceditor/pictures.h"
#include "platform/stringtable.h"

namespace {

using dantrel::Cmd;
using dantrel::CommandHistory;
using dantrel::Image;
using dantreltest::AppFixture;
using dantreltest::PictureOf;
using dantreltest::SamePixels;

// A command that writes what it does into a shared trace.
class TraceCmd : public Cmd {
 public:
  // The tag is moved and the size is only stored, so a test can claim 500 bytes without allocating
  // them and steer the budget with round numbers.
  TraceCmd(std::vector<QString>* trace, QString name, size_t bytes, int stringId = 1004)
      : Cmd(stringId), trace_(trace), tag_(std::move(name)), bytes_(bytes) {}
  // Logging the destructor lets a test see when the history frees a command, and in which order
  // relative to the other calls.
  ~TraceCmd() override { trace_->push_back("~" + tag_); }
  void Do() override { trace_->push_back("do " + tag_); }
  void Undo() override { trace_->push_back("undo " + tag_); }
  size_t ByteSize() const override { return bytes_; }

 private:
  // Not owned. Each test declares the vector before its history; locals are destroyed in reverse
  // order, so commands still held by the history can log their end here.
  std::vector<QString>* trace_;
  QString tag_;
  size_t bytes_;
};

TEST(DantrelHistory, UndoRedoMoveTheCursor) {
  std::vector<QString> trace;
  CommandHistory history;
  // With nothing recorded both calls return null, and they leave no entry in the trace checked at
  // the end.
  EXPECT_EQ(history.Undo(), nullptr);
  EXPECT_EQ(history.Redo(), nullptr);
  history.Execute(std::make_unique<TraceCmd>(&trace, "a", 10));
  history.Execute(std::make_unique<TraceCmd>(&trace, "b", 10));
  // The cursor is the index of the last done command: 1 after two commands, 0 after one, and -1
  // when everything is undone.
  EXPECT_EQ(history.Cursor(), 1);
  ASSERT_NE(history.Undo(), nullptr);
  ASSERT_NE(history.Undo(), nullptr);
  // A third undo with two commands must stop at -1 instead of moving the cursor further.
  EXPECT_EQ(history.Undo(), nullptr);
  EXPECT_EQ(history.Cursor(), -1);
  ASSERT_NE(history.Redo(), nullptr);
  EXPECT_EQ(history.Cursor(), 0);
  // The trace is read while the history is still alive, so no "~" entries appear: undo and redo
  // keep their commands.
  EXPECT_EQ(trace, (std::vector<QString>{"do a", "do b", "undo b", "undo a", "do a"}));
}

TEST(DantrelHistory, ANewCommandDropsTheUndoneOnes) {
  std::vector<QString> trace;
  CommandHistory history;
  for (const char* name : {"a", "b", "c"})
    history.Execute(std::make_unique<TraceCmd>(&trace, name, 10));
  // Two undos leave the cursor on a, with b and c waiting for redo.
  history.Undo();
  history.Undo();
  // Clearing here leaves just what the next Execute causes.
  trace.clear();
  history.Execute(std::make_unique<TraceCmd>(&trace, "d", 10));
  // The undone commands go, newest first, before the new one runs.
  EXPECT_EQ(trace, (std::vector<QString>{"~c", "~b", "do d"}));
  // What remains is a and d, 10 bytes each, so the total of 20 also proves that the bytes of b and
  // c were taken off.
  EXPECT_EQ(history.Count(), 2);
  EXPECT_EQ(history.RedoCommand(), nullptr);
  EXPECT_EQ(history.ByteSize(), 20u);
}

TEST(DantrelHistory, TheBudgetDropsTheOldestStepsButNeverTheNewest) {
  std::vector<QString> trace;
  CommandHistory history;
  history.SetByteBudget(100);
  history.Execute(std::make_unique<TraceCmd>(&trace, "a", 40));
  history.Execute(std::make_unique<TraceCmd>(&trace, "b", 40));
  history.Execute(std::make_unique<TraceCmd>(&trace, "c", 40));
  // The first two steps make 80 bytes and fit in 100. The third makes 120, so a is dropped and 80
  // remain. The cursor slips from 2 to 1 because the indices moved down, but it still points at c.
  EXPECT_EQ(history.Count(), 2);
  EXPECT_EQ(history.ByteSize(), 80u);
  EXPECT_EQ(history.Cursor(), 1);
  EXPECT_NE(std::find(trace.begin(), trace.end(), "~a"), trace.end());

  // A step larger than the whole budget stays alone.
  history.Execute(std::make_unique<TraceCmd>(&trace, "huge", 500));
  // With 580 bytes held, b and c go, and the remaining 500 still exceed the budget of 100. The
  // step just done is kept anyway, so the user can undo it.
  EXPECT_EQ(history.Count(), 1);
  EXPECT_EQ(history.ByteSize(), 500u);
  ASSERT_NE(history.Undo(), nullptr);
  EXPECT_EQ(trace.back(), "undo huge");
}

TEST(DantrelHistory, ALowerBudgetKeepsTheRedoStepsWhole) {
  std::vector<QString> trace;
  CommandHistory history;
  for (const char* name : {"a", "b", "c"})
    history.Execute(std::make_unique<TraceCmd>(&trace, name, 40));
  history.Undo();
  history.Undo();  // cursor on a; b and c wait to be redone
  trace.clear();
  // The three steps hold 120 bytes. Dropping a leaves 80, still above 50, yet trimming stops there
  // because b and c are undone. The budget is therefore a target that redo steps may exceed. Since
  // a was the step under the cursor, the cursor falls from 0 to -1.
  history.SetByteBudget(50);
  // Only done steps may go: redoing c needs b before it.
  EXPECT_EQ(history.Count(), 2);
  EXPECT_EQ(trace, (std::vector<QString>{"~a"}));
  EXPECT_EQ(history.Cursor(), -1);
  EXPECT_EQ(history.UndoCommand(), nullptr);
  // From -1 a redo runs index 0, which is now b, so the dropped step must not leave a gap in the
  // order.
  history.Redo();
  EXPECT_EQ(trace.back(), "do b");
}

TEST(DantrelHistory, TheDefaultBudgetIsBounded) {
  const size_t budget = CommandHistory::DefaultByteBudget();
  EXPECT_GT(budget, size_t(0));
  // The upper limit is 1 GiB, and a history built without further settings starts with this same
  // default.
  EXPECT_LE(budget, size_t(1) << 30);
  EXPECT_EQ(CommandHistory().ByteBudget(), budget);
}

TEST(DantrelHistory, DisplayNamesAreTheFirstLineCutBeforeAParenthesis) {
  // Each entry is an id, a tab and the text, ended by a real line break. The doubled backslash
  // puts the two characters backslash and n inside the text, marking where the display name stops.
  platform::AddStrings(QStringLiteral(
      "990001\tCrop to Selection\\nCrop it.\n990002\tShrink (fast)\\nMake it smaller.\n"
      "990003\tNo line break\n"));
  struct Case {
    int id;
    const char* name;
  };
  // For 990002 the space before the parenthesis goes too, giving "Shrink". The id 990099 is not
  // among the added strings and gives an empty name.
  const Case cases[] = {{990001, "Crop to Selection"}, {990002, "Shrink"},
                        {990003, "No line break"},     {990099, ""}};
  for (const Case& c : cases) EXPECT_EQ(Cmd::DisplayName(c.id), QString::fromLatin1(c.name));
}

// ---- The commands over a document ------------------------------------------------------------

using DantrelCommands = AppFixture;

// A 4 x 3 picture of distinct words (alpha too), and a mask selecting the
// middle two pixels of the middle row.
std::unique_ptr<Image> HistoryPicture() {
  return PictureOf({{0x01000001, 0x02000002, 0x03000003, 0x04000004},
                    {0x05000005, 0x06000006, 0x07000007, 0x08000008},
                    {0x09000009, 0x0A00000A, 0x0B00000B, 0x0C00000C}});
}
std::unique_ptr<Image> HistoryMask() {
  // The selected pixels are (1, 1) and (2, 1), counted from zero as column and row.
  return PictureOf({{0, 0, 0, 0}, {0, 0x00FFFFFF, 0x00FFFFFF, 0}, {0, 0, 0, 0}});
}

TEST_F(DantrelCommands, BitmapCommandUndoesAndRedoesToIdenticalPixels) {
  scene_->SetPicture(HistoryPicture());
  scene_->SetMask(HistoryMask());
  // The scene's picture is edited in place below, so the old state has to be cloned first.
  auto before = scene_->Picture()->Clone();
  scene_->Picture()->SetPixel(1, 1, 0x00ABCDEF);
  scene_->Picture()->SetPixel(3, 2, 0xFF000000);
  auto after = scene_->Picture()->Clone();
  // The edit is already in the picture when the command is built from the two states. Executing it
  // must therefore give the same pixels again, not apply the change twice.
  auto command = std::make_unique<dantrel::BitmapCmd>(before.get(), scene_->Picture(), 1021);
  ASSERT_FALSE(command->IsEmpty());
  app_->ExecuteCmd(std::move(command));
  EXPECT_TRUE(SamePixels(*scene_->Picture(), *after));
  EXPECT_TRUE(scene_->IsModified());
  app_->Undo();
  EXPECT_TRUE(SamePixels(*scene_->Picture(), *before));
  app_->Redo();
  EXPECT_TRUE(SamePixels(*scene_->Picture(), *after));
  EXPECT_EQ(app_->GetUndoName(), QStringLiteral("Draw"));
  // After the redo nothing is left to redo, which shows as an empty name.
  EXPECT_EQ(app_->GetRedoName(), QString());
}

TEST_F(DantrelCommands, EqualPicturesMakeAnEmptyCommand) {
  auto a = HistoryPicture();
  auto b = HistoryPicture();
  EXPECT_TRUE(dantrel::BitmapCmd(a.get(), b.get(), 1021).IsEmpty());
  EXPECT_TRUE(dantrel::SelMaskCmd(a.get(), b.get(), 1004).IsEmpty());
  EXPECT_TRUE(dantrel::BitmapSelMaskCmd(a.get(), b.get(), a.get(), b.get(), 1001).IsEmpty());
  // Pictures of different sizes record nothing either.
  auto small = PictureOf({{1, 2}});
  EXPECT_TRUE(dantrel::BitmapCmd(a.get(), small.get(), 1021).IsEmpty());
  // A whole-document command always records.
  EXPECT_FALSE(dantrel::FullSceneCmd(a.get(), b.get(), nullptr, nullptr, 1000).IsEmpty());
}

TEST_F(DantrelCommands, SelectionChangesNeverMarkTheDocumentModified) {
  scene_->SetPicture(HistoryPicture());
  scene_->SetMask(HistoryMask());
  auto none = PictureOf({{0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}});
  // An all-zero mask means no selection, so this command deselects, and its undo has to bring back
  // the two selected pixels.
  app_->ExecuteCmd(std::make_unique<dantrel::SelMaskCmd>(scene_->Mask(), none.get(), 1007));
  EXPECT_FALSE(scene_->HasSelection());
  EXPECT_FALSE(scene_->IsModified());
  app_->Undo();
  EXPECT_TRUE(scene_->HasSelection());
  EXPECT_TRUE(SamePixels(*scene_->Mask(), *HistoryMask()));
  EXPECT_FALSE(scene_->IsModified());
  // So closing asks nothing.
  EXPECT_TRUE(scene_->QuerySaveChanges(dantrel::strings::kSaveChanges));
  // The fixture collects messages in this list, so an empty list shows that the question was not
  // put to the user.
  EXPECT_TRUE(ui_.messages.empty());
}

TEST_F(DantrelCommands, UndoAfterASaveMarksTheDocumentModifiedAgain) {
  scene_->SetPicture(HistoryPicture());
  scene_->SetMask(HistoryMask());
  auto before = scene_->Picture()->Clone();
  scene_->Picture()->SetPixel(0, 0, 0x00FFFFFF);
  app_->ExecuteCmd(std::make_unique<dantrel::BitmapCmd>(before.get(), scene_->Picture(), 1021));
  // The undo moves the picture away from the saved state, so the flag must come back although the
  // step is being taken back.
  scene_->SetModified(false);  // as a save leaves it
  app_->Undo();
  EXPECT_TRUE(scene_->IsModified());
}

TEST_F(DantrelCommands, PictureAndMaskCommandRestoresBoth) {
  scene_->SetPicture(HistoryPicture());
  scene_->SetMask(HistoryMask());
  auto pictureBefore = scene_->Picture()->Clone();
  auto maskBefore = scene_->Mask()->Clone();
  // Pixel (2, 1) is selected. It becomes the key colour and leaves the mask, two changes that a
  // single undo must reverse together.
  scene_->Picture()->SetPixel(2, 1, dantrel::KeyColor);
  scene_->Mask()->SetPixel(2, 1, 0);
  auto pictureAfter = scene_->Picture()->Clone();
  auto maskAfter = scene_->Mask()->Clone();
  app_->ExecuteCmd(std::make_unique<dantrel::BitmapSelMaskCmd>(
      pictureBefore.get(), scene_->Picture(), maskBefore.get(), scene_->Mask(), 1001));
  app_->Undo();
  EXPECT_TRUE(SamePixels(*scene_->Picture(), *pictureBefore));
  EXPECT_TRUE(SamePixels(*scene_->Mask(), *maskBefore));
  app_->Redo();
  EXPECT_TRUE(SamePixels(*scene_->Picture(), *pictureAfter));
  EXPECT_TRUE(SamePixels(*scene_->Mask(), *maskAfter));
  EXPECT_EQ(app_->GetUndoName(), QStringLiteral("Delete"));
}

TEST_F(DantrelCommands, WholeDocumentCommandWithoutMaskGivesAnEmptyMaskOfThePicturesSize) {
  scene_->SetPicture(HistoryPicture());
  scene_->SetMask(HistoryMask());
  auto wide = PictureOf({{1, 2, 3, 4, 5, 6}});
  auto wideMask = PictureOf({{0, 0x00FFFFFF, 0, 0, 0, 0}});
  // The arguments are old picture, new picture, old mask, new mask. The old mask is passed as null
  // although the scene has a selection, so undo cannot restore that selection and must build a
  // blank 4 x 3 mask in place of the 6 x 1 one.
  app_->ExecuteCmd(std::make_unique<dantrel::FullSceneCmd>(scene_->Picture(), wide.get(), nullptr,
                                                           wideMask.get(), 1002));
  EXPECT_TRUE(SamePixels(*scene_->Picture(), *wide));
  EXPECT_TRUE(SamePixels(*scene_->Mask(), *wideMask));
  app_->Undo();
  EXPECT_TRUE(SamePixels(*scene_->Picture(), *HistoryPicture()));
  ASSERT_TRUE(scene_->Mask()->SameSize(*scene_->Picture()));
  EXPECT_FALSE(scene_->HasSelection());
  // The command keeps its own copies: changing the originals changes nothing.
  wide->SetPixel(0, 0, 99);
  app_->Redo();
  EXPECT_EQ(scene_->Picture()->Pixel(0, 0), 1u);
}

TEST_F(DantrelCommands, AnIncompleteCommandIsDroppedWithAMessage) {
  class Partial : public dantrel::Cmd {
   public:
    Partial() : Cmd(1021) {}
    void Do() override { ADD_FAILURE() << "an incomplete command must not run"; }
    void Undo() override {}
    // This answer alone must make the application refuse the command before Do runs and before it
    // enters the history.
    bool IsComplete() const override { return false; }
    size_t ByteSize() const override { return 0; }
  };
  app_->ExecuteCmd(std::make_unique<Partial>());
  EXPECT_EQ(app_->History().Count(), 0);
  // An assertion rather than an expectation, because the next check reads element 0.
  ASSERT_EQ(ui_.messages.size(), 1u);
  EXPECT_EQ(ui_.messages[0].text,
            QStringLiteral("There is not enough memory to complete this operation."));
}

TEST_F(DantrelCommands, HistoryReportsBytesPerStep) {
  scene_->SetPicture(HistoryPicture());
  scene_->SetMask(HistoryMask());
  auto before = scene_->Picture()->Clone();
  // One changed pixel out of twelve keeps the recorded difference small. The limit below is two
  // full copies: 2 x 4 x 4 x 3 = 96 bytes.
  scene_->Picture()->SetPixel(1, 0, 7);
  dantrel::BitmapCmd stroke(before.get(), scene_->Picture(), 1021);
  EXPECT_GT(stroke.ByteSize(), size_t(0));
  // Both directions: far less than a copy of the picture would cost twice.
  EXPECT_LT(stroke.ByteSize(), size_t(2 * 4 * 4 * 3));
  auto other = PictureOf({{1, 2}});
  dantrel::FullSceneCmd whole(scene_->Picture(), other.get(), scene_->Mask(), nullptr, 1000);
  // The old picture and old mask take 48 bytes each and the new 2 x 1 picture 8, in all 104. The
  // null mask adds nothing.
  EXPECT_EQ(whole.ByteSize(), size_t(4 * 3 * 4 + 4 * 3 * 4 + 2 * 4));
}

}  // namespace
