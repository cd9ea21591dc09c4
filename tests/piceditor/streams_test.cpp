// Dantrel's streams, path and folder helpers, log writer and command-text
// parts.
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <vector>

#include "piceditor/app/strings.h"
#include "piceditor/image/streams.h"
#include "platform/textfile.h"

namespace {

using dantrel::DataStream;
using dantrel::FileStream;

// A stream in memory that records the size of every write and takes at
// most `limit` bytes of each.
class RecordingStream : public DataStream {
 public:
  // Returns 0 because the stream only serves as the destination of copies; Seek and SeekToEnd
  // likewise do nothing and report success.
  int64_t Read(void*, int64_t) override { return 0; }
  int64_t Write(const void* buffer, int64_t n) override {
    // The size asked for is recorded before `limit` cuts it, so a test sees the chunk size the
    // copy chose even when the write comes up short.
    writes.push_back(n);
    const int64_t taken = std::min(n, limit);
    bytes.append(static_cast<const char*>(buffer), qsizetype(taken));
    // Returning fewer than `n` bytes is how a short write is shown to the copying code.
    return taken;
  }
  int Seek(int64_t) override { return 0; }
  int SeekToEnd() override { return 0; }
  int64_t Tell() override { return bytes.size(); }
  bool IsOpen() const override { return open; }
  int64_t GetSize() override { return bytes.size(); }

  std::vector<int64_t> writes;
  QByteArray bytes;
  // The default never cuts a write, as std::min then yields `n` itself.
  int64_t limit = INT64_MAX;
  bool open = true;
};

// Restores the start folder and the current folder a test changes.
class DantrelStreamsTest : public testing::Test {
 protected:
  // The start folder and the current folder belong to the whole process, so they are saved before
  // each test; otherwise a test that changes them would affect the ones run after it.
  void SetUp() override {
    startFolder_ = dantrel::StartFolder();
    currentFolder_ = QDir::currentPath();
  }
  void TearDown() override {
    dantrel::SetStartFolder(startFolder_);
    QDir::setCurrent(currentFolder_);
  }

  // Returns the full path, so the result can go straight into Open. The QFile closes when the
  // function returns, which puts the bytes on disk before the caller opens the file. EXPECT is
  // used because ASSERT cannot stand in a function that returns a value.
  QString Put(const QString& name, const QByteArray& bytes) const {
    QFile file(dir_.filePath(name));
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    return file.fileName();
  }

  // Fills bytes so that misplaced chunks show. i * 7 alone repeats every 256 bytes and would look
  // the same at each chunk start; i / 251 shifts it. Byte 0 is 0, byte 2048 is 14336 + 8, which is
  // 8 modulo 256, and byte 4096 is 16, so swapped or repeated chunks of 2048 or 4096 bytes do not
  // compare equal.
  static QByteArray Pattern(int size) {
    QByteArray bytes(size, '\0');
    for (int i = 0; i < size; ++i) bytes[i] = char(i * 7 + i / 251);
    return bytes;
  }

  QTemporaryDir dir_;
  QString startFolder_;
  QString currentFolder_;
};

TEST_F(DantrelStreamsTest, FileStreamReadsWhatThereIs) {
  const QByteArray content = Pattern(5000);
  FileStream stream;
  ASSERT_TRUE(stream.Open(Put("5000.bin", content), "rb"));
  EXPECT_EQ(stream.GetSize(), 5000);
  EXPECT_EQ(stream.Tell(), 0);  // measuring the size goes back
  QByteArray buffer(10000, '\0');
  EXPECT_EQ(stream.Read(buffer.data(), 10000), 5000);
  EXPECT_EQ(buffer.left(5000), content);
  // Seek returns 0 for success. From 4990 only 10 of the 5000 bytes remain, so the request for 100
  // is answered with 10.
  EXPECT_EQ(stream.Seek(4990), 0);
  EXPECT_EQ(stream.Read(buffer.data(), 100), 10);
  EXPECT_EQ(stream.SeekToEnd(), 0);
  EXPECT_EQ(stream.Tell(), 5000);
}

TEST_F(DantrelStreamsTest, FileStreamWritesEveryByte) {
  const QByteArray content = Pattern(9000);
  const QString path = dir_.filePath("out.bin");
  {
    // The inner scope ends the stream's life before the file is read back; bytes still held by an
    // open stream could otherwise be missing from the comparison.
    FileStream stream;
    ASSERT_TRUE(stream.Open(path, "wb"));
    EXPECT_EQ(stream.Write(content.constData(), content.size()), 9000);
  }  // closed by its destructor
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  EXPECT_EQ(file.readAll(), content);
}

TEST_F(DantrelStreamsTest, ClosedStreamsDoNothing) {
  FileStream stream;
  char buffer[8] = {};
  EXPECT_FALSE(stream.IsOpen());
  EXPECT_EQ(stream.Read(buffer, 8), 0);
  EXPECT_EQ(stream.Write(buffer, 8), 0);
  // Seeking reports failure with a non-zero value, while the counts, the position and the size of
  // a closed stream are 0.
  EXPECT_NE(stream.Seek(0), 0);
  EXPECT_NE(stream.SeekToEnd(), 0);
  EXPECT_EQ(stream.Tell(), 0);
  EXPECT_EQ(stream.GetSize(), 0);
  EXPECT_FALSE(stream.Open(dir_.filePath("missing.bin"), "rb"));
  EXPECT_FALSE(stream.Open(QString(), "rb"));
  // The file holds three bytes, so the 0 read after Close comes from the closed stream and not
  // from an empty file.
  ASSERT_TRUE(stream.Open(Put("a.bin", "abc"), "rb"));
  stream.Close();
  EXPECT_EQ(stream.Read(buffer, 8), 0);
}

TEST_F(DantrelStreamsTest, CopyToMovesChunksOf2048) {
  FileStream source;
  ASSERT_TRUE(source.Open(Put("5000.bin", Pattern(5000)), "rb"));
  RecordingStream destination;
  EXPECT_EQ(source.CopyTo(destination, 5000), 5000);
  // 2048 + 2048 + 904 = 5000: the last chunk asks only for the remainder, not for a full 2048.
  EXPECT_EQ(destination.writes, (std::vector<int64_t>{2048, 2048, 904}));
  EXPECT_EQ(destination.bytes, Pattern(5000));
}

TEST_F(DantrelStreamsTest, CopyFromMovesChunksOf4096) {
  FileStream source;
  ASSERT_TRUE(source.Open(Put("5000.bin", Pattern(5000)), "rb"));
  RecordingStream destination;
  // Here the destination drives the copy and pulls from the source. The chunks are larger than
  // CopyTo's, so 5000 bytes take two writes, 4096 + 904, instead of three.
  EXPECT_EQ(destination.CopyFrom(source, 5000), 5000);
  EXPECT_EQ(destination.writes, (std::vector<int64_t>{4096, 904}));
  EXPECT_EQ(destination.bytes, Pattern(5000));
}

TEST_F(DantrelStreamsTest, CopiesStopShortAndFail) {
  struct Case {
    const char* what;
    int64_t n;
    bool destinationOpen;
    int64_t limit;
    // The return value of the copy. It leaves out a chunk that was only partly written: with a
    // limit of 100 the destination holds 100 bytes, yet the copy returns 0.
    int64_t copied;
    int64_t sourceRead;  // where the source stands afterwards
  };
  const Case cases[] = {
      {"fewer bytes than asked", 3000, true, INT64_MAX, 3000, 3000},
      {"more bytes than there are", 9000, true, INT64_MAX, 5000, 5000},
      {"closed destination", 5000, false, INT64_MAX, 0, 0},
      {"short write", 5000, true, 100, 0, 2048},
      {"nothing asked", 0, true, INT64_MAX, 0, 0},
  };
  for (const Case& c : cases) {
    // Fresh streams for each case, so the source starts at 0 and Tell shows just what this copy
    // consumed. A closed destination is noticed before anything is read (0), whereas after a short
    // write the source stays one chunk on (2048) and is not moved back.
    FileStream source;
    ASSERT_TRUE(source.Open(Put("5000.bin", Pattern(5000)), "rb"));
    RecordingStream destination;
    destination.open = c.destinationOpen;
    destination.limit = c.limit;
    EXPECT_EQ(source.CopyTo(destination, c.n), c.copied) << c.what;
    EXPECT_EQ(source.Tell(), c.sourceRead) << c.what;
  }
}

TEST_F(DantrelStreamsTest, CopyBetweenTwoFiles) {
  FileStream source, destination;
  ASSERT_TRUE(source.Open(Put("5000.bin", Pattern(5000)), "rb"));
  ASSERT_TRUE(destination.Open(dir_.filePath("copy.bin"), "wb"));
  EXPECT_EQ(source.CopyTo(destination, 5000), 5000);
  // Closed before the file is opened again, so that the read sees the whole copy.
  destination.Close();
  QFile file(dir_.filePath("copy.bin"));
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  EXPECT_EQ(file.readAll(), Pattern(5000));
}

TEST_F(DantrelStreamsTest, RelativeNamesOpenInTheStartFolder) {
  dantrel::SetStartFolder(dir_.path());
  Put("here.bin", "start");
  QTemporaryDir elsewhere;
  // The current folder is moved to an empty one, so a name resolved against it instead of the
  // start folder would not open.
  ASSERT_TRUE(QDir::setCurrent(elsewhere.path()));
  for (const char* name : {"here.bin", "./here.bin", ".\\here.bin"}) {
    FileStream stream;
    ASSERT_TRUE(stream.Open(QString::fromLatin1(name), "rb")) << name;
    // Holds exactly the five bytes with no terminator, hence the explicit length when it is
    // compared.
    char buffer[5];
    EXPECT_EQ(stream.Read(buffer, 5), 5);
    EXPECT_EQ(QByteArray(buffer, 5), QByteArray("start"));
  }
}

TEST_F(DantrelStreamsTest, MakeAbsolutePathPutsTheStartFolderInFront) {
  dantrel::SetStartFolder(QStringLiteral("/start/here"));
  // A separator is added to the folder when it is set, so names can be appended directly.
  EXPECT_EQ(dantrel::StartFolder(), QStringLiteral("/start/here/"));
  const QString longName(300, u'n');
  struct Case {
    QString path;
    QString absolute;
  };
  // One leading ".\" or "./" is dropped, but "..\" is kept as it stands and not resolved. A path
  // that begins with a separator or a drive letter counts as absolute and comes back unchanged,
  // even "D:x.tga", which has no separator after the drive. Separators inside a path are not
  // converted.
  const Case cases[] = {
      {"", ""},
      {".\\x.tga", "/start/here/x.tga"},
      {"./x.tga", "/start/here/x.tga"},
      {"x.tga", "/start/here/x.tga"},
      {"sub\\x.tga", "/start/here/sub\\x.tga"},
      {"\\x.tga", "\\x.tga"},
      {"/pics/x.tga", "/pics/x.tga"},
      {"D:x.tga", "D:x.tga"},
      {"D:\\pics\\x.tga", "D:\\pics\\x.tga"},
      {"..\\x.tga", "/start/here/..\\x.tga"},
      {longName, "/start/here/" + longName},  // never cut
  };
  for (const Case& c : cases)
    EXPECT_EQ(dantrel::MakeAbsolutePath(c.path), c.absolute) << c.path.toStdString();
}

TEST_F(DantrelStreamsTest, FolderOfPathEndsInASeparator) {
  dantrel::SetStartFolder(QStringLiteral("/start"));
  struct Case {
    const char* path;
    const char* folder;
  };
  // A bare name gives the start folder, and a bare drive gains a backslash. A path that already
  // ends in a separator is its own folder, and an empty path stays empty instead of becoming the
  // start folder.
  const Case cases[] = {
      {"", ""},
      {"x.tga", "/start/"},
      {"/pics/a/x.tga", "/pics/a/"},
      {"/pics/a/", "/pics/a/"},
      {"D:\\pics\\x.tga", "D:\\pics\\"},
      {"D:x.tga", "D:\\"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(dantrel::FolderOfPath(QString::fromLatin1(c.path)), QString::fromLatin1(c.folder))
        << c.path;
}

TEST_F(DantrelStreamsTest, ExtensionIsTakenFromTheFileName) {
  struct Case {
    const char* path;
    const char* extension;
  };
  // A dot in a folder name does not count, so "/x.y/a" has no extension. The last dot of the name
  // decides, the dot is part of the result, letter case is kept, and a name that starts with its
  // only dot is all extension.
  const Case cases[] = {
      {"a.tga", ".tga"},       {"a.b.PNG", ".PNG"},     {"/x.y/a", ""},
      {"c:\\x.y\\a", ""},      {"a.", "."},              {"", ""},
      {"/pics/.hidden", ".hidden"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(dantrel::FileExtensionOf(QString::fromLatin1(c.path)),
              QString::fromLatin1(c.extension))
        << c.path;
}

TEST_F(DantrelStreamsTest, SubfoldersAreListedDepthFirst) {
  const QString f = dir_.path() + QLatin1Char('/');
  for (const char* sub : {"b/c", "a/b", "a/a"}) ASSERT_TRUE(QDir().mkpath(f + QLatin1String(sub)));
  Put("a/file.txt", "not a folder");
  // A link back up would never end; links are not followed.
  ASSERT_TRUE(QFile::link(f, f + QLatin1String("a/b/up")));
  // The entry already present shows that folders are appended and the list is not cleared.
  QStringList list{QStringLiteral("kept")};
  dantrel::ListSubfolders(f, list);
  // Each folder comes before its own subfolders, siblings are in name order although "b/c" was
  // made first, and every added path ends in a slash.
  EXPECT_EQ(list, (QStringList{"kept", f + "a/", f + "a/a/", f + "a/b/", f + "b/", f + "b/c/"}));

  struct Case {
    QString candidate;
    bool sub;
  };
  // Letter case is ignored, but the closing slash is required: "a/b" without it does not match.
  // The folder itself, a plain file and a link are not subfolders.
  const Case cases[] = {
      {f + "a/b/", true},  {f + "A/B/", true},  {f + "a/b", false},
      {f, false},          {f + "a/file.txt/", false}, {f + "a/b/up/", false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(dantrel::IsSubfolderOf(f, c.candidate), c.sub) << c.candidate.toStdString();
  QStringList none;
  dantrel::ListSubfolders(f + "missing/", none);
  EXPECT_TRUE(none.isEmpty());
}

TEST_F(DantrelStreamsTest, ClosedLogSwallowsLines) {
  dantrel::LogFile log;
  EXPECT_FALSE(log.IsOpen());
  log.WriteLine(QStringLiteral("nowhere"));
  EXPECT_FALSE(log.Open(QString(), false));
  EXPECT_FALSE(log.Open(dir_.filePath("no/such/folder/log.txt"), false));
  log.WriteLine(QStringLiteral("still nowhere"));
  EXPECT_FALSE(dantrel::LogFile::Instance().IsOpen());
  EXPECT_EQ(dantrel::LogFile::DefaultPath(), QStringLiteral("./log_dt.txt"));
}

TEST_F(DantrelStreamsTest, LogLinesAreStampedAndFlushedAtStartUp) {
  const QString path = dir_.filePath("log_dt.txt");
  // Opens the file anew on every call, so it sees only what has reached the disk. The bytes must
  // begin with the UTF-16 little-endian mark.
  auto text = [&] {
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    EXPECT_TRUE(bytes.startsWith("\xFF\xFE"));
    return platform::DecodeText(bytes);
  };
  dantrel::LogFile log;
  ASSERT_TRUE(log.Open(path, false));
  log.WriteLine(QStringLiteral("starting"));
  // Unbuffered (before the document exists): on disk at once.
  const QRegularExpression stamped(QStringLiteral("^\\d\\d:\\d\\d:\\d\\d starting\\r\\n$"));
  EXPECT_TRUE(stamped.match(text()).hasMatch()) << text().toStdString();
  log.SetBuffered(true);
  log.WriteLine(QStringLiteral("editing"));
  // Longer than the log's buffer, so the line has to be cut. The stamp and its space take 9
  // characters and the line end 2, which leaves 4095 - 11 = 4084 of the 5000.
  log.WriteLine(QString(5000, u'x'));
  // Buffered lines need not be on disk before this, so the log is closed before the text is read.
  log.Close();
  const QStringList lines = platform::SplitLines(text());
  ASSERT_EQ(lines.size(), 3);
  EXPECT_TRUE(lines[1].endsWith(QLatin1String(" editing")));
  // A line longer than the buffer is cut: stamp, text and line end fit 4096
  // characters with the terminator.
  EXPECT_EQ(lines[2].size() + 2, 4095);

  // Appending adds lines after the old ones, without a second mark.
  ASSERT_TRUE(log.Open(path, true));
  log.WriteLine(QStringLiteral("again"));
  log.Close();
  const QStringList appended = platform::SplitLines(text());
  ASSERT_EQ(appended.size(), 4);
  EXPECT_TRUE(appended[3].endsWith(QLatin1String(" again")));
  // A second mark written on appending would turn up as U+FEFF in the first new line.
  EXPECT_FALSE(appended[3].contains(QChar(0xFEFF)));
}

TEST(DantrelStringPart, CutsCommandTextsIntoParts) {
  const QString fill = QStringLiteral(
      "Fill\nFill using a solid color\nLeft-click to fill.\n"
      "Use this tool.\n<b>Steps:</b>\n1. Click");
  const QString remove = QStringLiteral("Delete\nDelete the selection.");
  struct Case {
    const QString* text;
    int part;
    const char* expected;
  };
  // Parts 0 to 2 are single lines; part 3 is everything from the fourth line on, with its line
  // breaks. A part outside 0 to 3 gives the first line, and a part the text is too short for gives
  // its last line, so "Delete" answers parts 1, 2 and 3 alike.
  const Case cases[] = {
      {&fill, 0, "Fill"},
      {&fill, 1, "Fill using a solid color"},
      {&fill, 2, "Left-click to fill."},
      {&fill, 3, "Use this tool.\n<b>Steps:</b>\n1. Click"},
      {&fill, 4, "Fill"},
      {&fill, -1, "Fill"},
      {&remove, 0, "Delete"},
      {&remove, 1, "Delete the selection."},
      {&remove, 2, "Delete the selection."},
      {&remove, 3, "Delete the selection."},
  };
  for (const Case& c : cases)
    EXPECT_EQ(dantrel::StringPart(*c.text, c.part), QString::fromLatin1(c.expected)) << c.part;
  EXPECT_EQ(dantrel::StringPart(QString(), 3), QString());
}

TEST(DantrelStringPart, LoadsTheStringResource) {
  // The strings must be loaded before any lookup by id, so the test stops here if none were.
  ASSERT_GT(dantrel::LoadEditorStrings(), 0);
  struct Case {
    int id;
    int part;
    const char* expected;
  };
  // The same rules as for a plain text, reached through an id. Ids without a string, such as 0 and
  // 999999, give an empty text.
  const Case cases[] = {
      {1025, 0, "Fill"},
      {1025, 1, "Fill using a solid color"},
      {1025, 2, "Left-click to fill."},
      {1001, 0, "Delete"},
      {1001, 1, "Delete the selection."},
      {1001, 2, "Delete the selection."},
      {1001, 3, "Delete the selection."},
      {0, 0, ""},
      {999999, 1, ""},
  };
  for (const Case& c : cases)
    EXPECT_EQ(dantrel::LoadStringPart(c.id, c.part), QString::fromLatin1(c.expected))
        << c.id << " part " << c.part;
  // The long help runs from its first line to the end, line breaks and all.
  const QString help = dantrel::LoadStringPart(1025, 3);
  EXPECT_TRUE(help.startsWith(QLatin1String("Use this tool to fill using a solid color.\n")));
  EXPECT_TRUE(help.endsWith(QLatin1String("to only fill neighboring pixels.")));
}

}  // namespace
