/*
 * Drives the one shared LogFile through opening, writing and closing, and reads the result back
 * from disk to check its bytes, line format and flushing. The FakeApp in the fixture supplies the
 * data folder and the walkthrough and shutdown flags that the log responds to. The file is UTF-16
 * with a byte-order mark, so the helpers read raw bytes first and turn them into text afterwards.
 * Several tests read while the log is still open, which works only because lines are normally
 * flushed at once.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include "support/fakeapp.h"
#include "support/scopededition.h"
#include "util/logfile.h"

namespace {

class LogFileTest : public ::testing::Test {
 protected:
  // The instance outlives each test, so it is closed here, while app_ still exists, and the next
  // test starts with a closed log.
  void TearDown() override { LogFile::Instance().Close(); }

  QString LogPath() const { return app_.CustomDataFolder() + "temp/log.txt"; }

  // A file that cannot be opened reads as empty, just like an empty log. Tests that care about the
  // difference check for existence themselves.
  QByteArray Bytes() const {
    QFile f(LogPath());
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
  }

  // The log's text after the byte-order mark; counts the marks it holds.
  QString Text(int* marks = nullptr) const {
    QByteArray b = Bytes();
    // Takes the bytes as UTF-16 units in the machine's own order, which fits the file's
    // little-endian text on a little-endian machine.
    QString text(reinterpret_cast<const QChar*>(b.constData()), b.size() / 2);  // keeps the mark
    if (marks) *marks = static_cast<int>(text.count(QChar(0xFEFF)));
    return text.mid(1);
  }

  FakeApp app_;
};

TEST_F(LogFileTest, NewLogHasMarkAndStampedCrLfLines) {
  LogFile::Instance().Open(false);
  ASSERT_TRUE(LogFile::Instance().IsOpen());
  // Covers a Latin letter, a Chinese character and one beyond 16 bits, which takes a surrogate
  // pair.
  LogFile::Instance().WriteLine("Hello \u00e9\u4e2d\U0001F331");
  QByteArray bytes = Bytes();
  ASSERT_GE(bytes.size(), 2);
  EXPECT_EQ(bytes.left(2), QByteArray("\xFF\xFE", 2));
  EXPECT_EQ(bytes.size() % 2, 0);
  QRegularExpression line("^\\d\\d:\\d\\d:\\d\\d Hello \u00e9\u4e2d\U0001F331\r\n$");
  EXPECT_TRUE(line.match(Text()).hasMatch()) << Text().toStdString();
}

TEST_F(LogFileTest, AppendKeepsOldLinesAndAddsNoSecondMark) {
  struct Step {
    bool append;
    const char* text;
  };
  // Appending to a missing log creates it with a mark; appending again adds
  // lines only; starting anew truncates and writes the mark again.
  const Step steps[] = {{true, "one"}, {true, "two"}, {false, "three"}};
  const char* expected[] = {"one", "one two", "three"};
  for (int i = 0; i < 3; ++i) {
    LogFile::Instance().Open(steps[i].append);
    LogFile::Instance().WriteLine(steps[i].text);
    LogFile::Instance().Close();
    int marks = 0;
    QString text = Text(&marks);
    EXPECT_EQ(marks, 1) << i;
    QStringList words;
    // Cuts the stamp, eight characters and a space: "12:34:56 one" leaves "one".
    for (const QString& l : text.split("\r\n", Qt::SkipEmptyParts)) words << l.mid(9);
    EXPECT_EQ(words.join(' '), QString(expected[i])) << i;
  }
}

TEST_F(LogFileTest, MultiLineMessageIsStampedOnce) {
  LogFile::Instance().Open(false);
  LogFile::Instance().WriteLine("first\r\nsecond");
  QStringList lines = Text().split("\r\n");
  // The break inside the message and the one ending the line give three parts, the last of them
  // empty.
  ASSERT_EQ(lines.size(), 3);
  EXPECT_TRUE(QRegularExpression("^\\d\\d:\\d\\d:\\d\\d first$").match(lines[0]).hasMatch());
  EXPECT_EQ(lines[1], "second");
  EXPECT_EQ(lines[2], "");
}

TEST_F(LogFileTest, OverlongMessageIsCutToTheLineBuffer) {
  LogFile::Instance().Open(false);
  LogFile::Instance().WriteLine(QString(10000, 'x'));
  QString text = Text();
  // The stamp takes 9 characters and the line end 2, which leaves 4084 of the 10000 letters.
  EXPECT_EQ(text.size(), 4096 - 1);  // stamp, text and CR LF within 4095 characters
  EXPECT_TRUE(text.endsWith("x\r\n"));
}

TEST_F(LogFileTest, LinesAreFlushedExceptDuringTheWalkthrough) {
  LogFile::Instance().Open(false);
  LogFile::Instance().WriteLine("flushed at once");
  qint64 afterFirst = QFileInfo(LogPath()).size();
  // More than the two bytes of the mark, so the line has reached the disk with the log still open.
  EXPECT_GT(afterFirst, 2);

  app_.walkthrough = true;
  LogFile::Instance().WriteLine("buffered");
  EXPECT_EQ(QFileInfo(LogPath()).size(), afterFirst);

  app_.shuttingDown = true;  // shutting down flushes even in the walkthrough
  LogFile::Instance().WriteLine("last words");
  // The flush also brings out the line held back before.
  EXPECT_TRUE(Text().contains("buffered")) << Text().toStdString();
  EXPECT_TRUE(Text().endsWith("last words\r\n"));
}

TEST_F(LogFileTest, ThePhotoEditionWritesALogOfItsOwn) {
  const QString photoLog = app_.CustomDataFolder() + "temp/log_photo.txt";
  {
    // The edition applies only within this block, so the path checked after it is the full
    // edition's again.
    ScopedEdition photo(Edition::Photo);
    EXPECT_EQ(LogFile::Path(), photoLog);
    LogFile::Instance().Open(false);
    LogFile::Instance().WriteLine("photo");
    LogFile::Instance().Close();
  }
  EXPECT_TRUE(QFileInfo(photoLog).size() > 2);
  // The full edition's log is another file, untouched.
  EXPECT_EQ(LogFile::Path(), LogPath());
  EXPECT_FALSE(QFileInfo::exists(LogPath()));
}

TEST_F(LogFileTest, ClosedLogDropsLines) {
  // Nothing has opened the log in this test, and writing must not create the file.
  LogFile::Instance().WriteLine("nobody hears this");
  EXPECT_FALSE(QFileInfo::exists(LogPath()));
}

}  // namespace
