/*
 * Checks the stream classes of core/datastream.h by writing known bytes or text, reading them back
 * and comparing results, positions and text modes. OpenOver puts the same bytes behind a memory,
 * file or growable stream, so that one table of cases can run over the kinds, and ReadAllLines
 * drains a stream through its ReadLine. Utf16 builds expected byte sequences independently of the
 * streams under test. Files live in the fixture's temporary directory. Tests that inspect a file
 * with ReadFileBytes first let the writing stream go out of scope, or call Close or Finish,
 * because a file stream gathers small writes before they reach the disk.
 */
#include <gtest/gtest.h>

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <QTemporaryDir>
#include <cerrno>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/datastream.h"
#include "support/fakeapp.h"

namespace {

QByteArray ReadFileBytes(const QString& path) {
  QFile file(path);
  // A file that cannot be opened gives an empty array, so a comparison with expected bytes fails
  // instead of the helper.
  if (!file.open(QIODevice::ReadOnly)) return {};
  return file.readAll();
}

void WriteFileBytes(const QString& path, const QByteArray& bytes) {
  QFile file(path);
  // The ASSERT macros return from the enclosing function, which is why this helper returns void.
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  ASSERT_EQ(file.write(bytes), bytes.size());
}

// UTF-16 little-endian bytes of the text, with the mark when asked.
QByteArray Utf16(std::u16string_view text, bool mark) {
  QByteArray out;
  // The length is given because the array holds raw bytes: FF FE is the mark U+FEFF in
  // little-endian order.
  if (mark) out.append("\xFF\xFE", 2);
  for (char16_t c : text) {
    // The low byte goes first. The euro sign U+20AC becomes AC 20.
    out.append(static_cast<char>(c & 0xFF));
    out.append(static_cast<char>(c >> 8));
  }
  return out;
}

// Every line of the stream until the end (ReadLine gives 0 and the position
// stops moving).
std::vector<std::u16string> ReadAllLines(DataStream& stream, int capacity = 256) {
  std::vector<std::u16string> lines;
  std::vector<char16_t> buffer(static_cast<size_t>(capacity));
  // The bound ends the loop even if a faulty ReadLine kept moving without ever reaching its end.
  for (int guard = 0; guard < 1000; ++guard) {
    uint32_t before = stream.Tell();
    int n = stream.ReadLine(buffer.data(), capacity);
    // Building the string from the bare pointer stops at the first zero, so this checks that
    // ReadLine terminated the buffer exactly where its returned length says.
    EXPECT_EQ(std::u16string(buffer.data()).size(), static_cast<size_t>(n));
    // An empty line also returns 0, but it moves the position past its line end. Both conditions
    // are needed, or reading would stop at the first blank line.
    if (n == 0 && stream.Tell() == before) break;
    lines.emplace_back(buffer.data(), static_cast<size_t>(n));
  }
  return lines;
}

class StreamTest : public ::testing::Test {
 protected:
  QString PathOf(const char* name) const { return dir_.path() + QLatin1Char('/') + name; }

  FakeApp app_;
  QTemporaryDir dir_;
};

// A stream of one kind holding the bytes, ready to read in a text mode.
enum class Kind { kMem, kFile, kDyn };

// Opens the bytes for reading at their start. The path is used only for the file kind, and the
// text mode does not reach the growable stream, whose lines are UTF-16.
std::unique_ptr<DataStream> OpenOver(Kind kind, const QByteArray& bytes, int textMode,
                                     const QString& path) {
  switch (kind) {
    case Kind::kMem: {
      auto mem = std::make_unique<MemStream>();
      mem->LoadBytes(bytes.constData(), static_cast<uint32_t>(bytes.size()), kOpenRead, textMode);
      return mem;
    }
    case Kind::kFile: {
      WriteFileBytes(path, bytes);
      auto file = std::make_unique<FileStream>();
      EXPECT_TRUE(file->Open(path, kOpenRead, textMode));
      return file;
    }
    case Kind::kDyn: {
      auto dyn = std::make_unique<DynMemStream>();
      dyn->Write(bytes.constData(), static_cast<uint32_t>(bytes.size()));
      // Writing leaves the position at the end, so without the rewind the first read would find
      // nothing.
      dyn->Rewind();
      return dyn;
    }
  }
  return nullptr;
}

const char* KindName(Kind kind) {
  switch (kind) {
    case Kind::kMem: return "MemStream";
    case Kind::kFile: return "FileStream";
    case Kind::kDyn: return "DynMemStream";
  }
  return "";
}

}  // namespace

TEST_F(StreamTest, FileWrittenInUtf16ModeIsMarkedLittleEndianUtf16ByteForByte) {
  const QString path = PathOf("marked.txt");
  {
    FileStream out;
    ASSERT_TRUE(out.Open(path, kOpenWrite, kTextUtf16));
    // The result counts the characters of the text without the added CR LF, so an empty line gives
    // 0 although it writes four bytes.
    EXPECT_EQ(out.WriteLine(u"Ab\u00E9\u20AC"), 4);
    EXPECT_EQ(out.WriteLine(u""), 0);
  }
  EXPECT_EQ(ReadFileBytes(path), Utf16(u"Ab\u00E9\u20AC\r\n\r\n", true));

  FileStream in;
  ASSERT_TRUE(in.Open(path, kOpenRead, kTextUtf16));
  EXPECT_EQ(in.TextMode(), kTextUtf16);
  EXPECT_EQ(in.Tell(), 2u);  // after the mark
  char16_t line[16];
  EXPECT_EQ(in.ReadLine(line, 16), 4);
  EXPECT_EQ(std::u16string(line), u"Ab\u00E9\u20AC");
  EXPECT_EQ(in.ReadLine(line, 16), 0);
  // The empty line and the end of the stream both return 0. The position at the file size shows
  // that the second line end was consumed.
  EXPECT_EQ(in.Tell(), in.GetSize());
}

TEST_F(StreamTest, OnlyUtf16ModeWritesTheMark) {
  struct Case {
    int textMode;
    QByteArray expected;
  };
  // Binary mode still writes two bytes per character. It differs from the UTF-16 mode only in the
  // missing mark.
  const std::vector<Case> cases = {
      {kTextUtf16, Utf16(u"x\r\n", true)},
      {kText8Bit, QByteArray("x\r\n")},
      {kTextBinary, Utf16(u"x\r\n", false)},
  };
  for (const Case& c : cases) {
    const QString path = PathOf("mode.txt");
    {
      // The inner scope destroys the stream, so its gathered bytes and any mark are in the file
      // before it is read back.
      FileStream out;
      ASSERT_TRUE(out.Open(path, kOpenWrite, c.textMode));
      out.WriteLine(u"x");
    }
    EXPECT_EQ(ReadFileBytes(path), c.expected) << "text mode " << c.textMode;
  }
}

TEST_F(StreamTest, UnmarkedTextInUtf16ModeReadsAsEightBitFromTheStart) {
  const QByteArray bytes("key=1\r\nname=caf\xC3\xA9\r\n");
  for (Kind kind : {Kind::kMem, Kind::kFile}) {
    auto stream = OpenOver(kind, bytes, kTextUtf16, PathOf("plain.txt"));
    // Looking for the mark must not swallow the first two bytes. If the position stayed at 2, the
    // first line would read as "y=1".
    EXPECT_EQ(stream->Tell(), 0u) << KindName(kind);
    auto lines = ReadAllLines(*stream);
    EXPECT_EQ(lines, (std::vector<std::u16string>{u"key=1", u"name=caf\u00E9"})) << KindName(kind);
  }
  MemStream mem;
  mem.LoadBytes(bytes.constData(), static_cast<uint32_t>(bytes.size()), kOpenRead, kTextUtf16);
  // The requested mode is not kept: without a mark the stream itself changes to 8-bit, and the
  // later reads follow that mode.
  EXPECT_EQ(mem.TextMode(), kText8Bit);
}

TEST_F(StreamTest, LineEndsOfEveryKindInEveryStreamAndMode) {
  struct Content {
    std::u16string text;
    std::vector<std::u16string> lines;
    bool dynToo;  // the growable stream knows only LF and CR LF
  };
  // A line end closes a line and does not open another: "a\r\n" is one line and "\r\n" is one
  // empty line, while empty content has no line at all.
  const std::vector<Content> contents = {
      {u"a\r\nb", {u"a", u"b"}, true},
      {u"a\nb", {u"a", u"b"}, true},
      {u"a\rb", {u"a", u"b"}, false},
      {u"a\r\n\r\nb", {u"a", u"", u"b"}, true},
      {u"a\r\n", {u"a"}, true},
      {u"\r\n", {u""}, true},
      {u"", {}, true},
  };
  struct Mode {
    Kind kind;
    int textMode;
  };
  const std::vector<Mode> modes = {
      {Kind::kMem, kTextUtf16}, {Kind::kMem, kText8Bit},  {Kind::kMem, kTextBinary},
      {Kind::kFile, kTextUtf16}, {Kind::kFile, kText8Bit}, {Kind::kFile, kTextBinary},
      {Kind::kDyn, kTextBinary},
  };
  for (const Mode& mode : modes) {
    for (const Content& content : contents) {
      if (mode.kind == Kind::kDyn && !content.dynToo) continue;
      QByteArray bytes;
      if (mode.textMode == kText8Bit) {
        // The contents are plain ASCII, so one character fits in one byte.
        for (char16_t c : content.text) bytes.append(static_cast<char>(c));
      } else {
        // The mark is added only for the UTF-16 mode. Without it that mode would fall back to
        // 8-bit reading, and in binary mode the mark would be read as text.
        bytes = Utf16(content.text, mode.textMode == kTextUtf16);
      }
      auto stream = OpenOver(mode.kind, bytes, mode.textMode, PathOf("lines.txt"));
      EXPECT_EQ(ReadAllLines(*stream), content.lines)
          << KindName(mode.kind) << " mode " << mode.textMode << " content "
          << QString::fromStdU16String(content.text).toStdString();
    }
  }
}

TEST_F(StreamTest, LongLinesComeInPiecesOfCapacityLessOne) {
  // A line that fills the buffer exactly ("def", "hi" after its CR) is
  // returned with its line end, not followed by an empty line.
  const std::u16string text = u"abcdefg\r\ndef\r\nhi\r\nxy";
  // With a capacity of 4, three characters fit beside the terminating zero. "abcdefg" therefore
  // comes as "abc", "def" and "g", and only the last piece takes the line end with it.
  const std::vector<std::u16string> expected = {u"abc", u"def", u"g", u"def", u"hi", u"xy"};
  for (Kind kind : {Kind::kMem, Kind::kFile, Kind::kDyn}) {
    for (int textMode : {kTextBinary, kText8Bit}) {
      if (kind == Kind::kDyn && textMode == kText8Bit) continue;
      QByteArray bytes;
      if (textMode == kText8Bit) {
        for (char16_t c : text) bytes.append(static_cast<char>(c));
      } else {
        bytes = Utf16(text, false);
      }
      auto stream = OpenOver(kind, bytes, textMode, PathOf("long.txt"));
      EXPECT_EQ(ReadAllLines(*stream, 4), expected) << KindName(kind) << " mode " << textMode;
    }
  }
}

TEST_F(StreamTest, EightBitLinesRoundTripAndOldCodePageBytesAreRead) {
  const QString path = PathOf("eight.txt");
  {
    FileStream out;
    ASSERT_TRUE(out.Open(path, kOpenWrite, kText8Bit));
    // Ten is the number of UTF-16 units. The three characters outside ASCII take more than one
    // byte each in the file, so a byte count would be larger.
    EXPECT_EQ(out.WriteLine(u"Stra\u00DFe \u20AC \u65E5"), 10);
  }
  FileStream in;
  ASSERT_TRUE(in.Open(path, kOpenRead, kText8Bit));
  EXPECT_EQ(ReadAllLines(in), std::vector<std::u16string>{u"Stra\u00DFe \u20AC \u65E5"});

  // Bytes that are not UTF-8: the 8-bit code page of older files.
  const QByteArray old("caf\xE9 \x80 \x92\r\n");
  auto mem = OpenOver(Kind::kMem, old, kText8Bit, QString());
  EXPECT_EQ(ReadAllLines(*mem), std::vector<std::u16string>{u"caf\u00E9 \u20AC \u2019"});
  auto file = OpenOver(Kind::kFile, old, kText8Bit, PathOf("old.txt"));
  EXPECT_EQ(ReadAllLines(*file), std::vector<std::u16string>{u"caf\u00E9 \u20AC \u2019"});
}

TEST_F(StreamTest, MemStreamWritesAreCutAtItsSizeAndSeeksClamped) {
  MemStream mem;
  ASSERT_TRUE(mem.Open(10, kTextBinary));
  const char bytes[] = "0123456789ABCDE";
  // The memory stream does not grow. Of 15 bytes the first 10 are stored, the result says so, and
  // a further write at the end stores 0.
  EXPECT_EQ(mem.Write(bytes, 15), 10u);
  EXPECT_EQ(mem.Tell(), 10u);
  EXPECT_EQ(mem.Write(bytes, 1), 0u);
  EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(mem.Data()), 10), QByteArray("0123456789"));
  // Seek returns the position it reached, here the size and not the 50 asked for.
  EXPECT_EQ(mem.Seek(50), 10u);
  EXPECT_EQ(mem.Seek(4), 4u);
  char read[8] = {};
  // From position 4 of 10, six bytes are left, so a request for 8 is cut to 6.
  EXPECT_EQ(mem.Read(read, 8), 6u);
  EXPECT_EQ(QByteArray(read, 6), QByteArray("456789"));
  // The position was at 10 after the read. Truncating pulls it back to the new size so that it
  // does not lie beyond the end.
  mem.Truncate(3);
  EXPECT_EQ(mem.GetSize(), 3u);
  EXPECT_EQ(mem.Tell(), 3u);
  EXPECT_EQ(mem.SeekToEnd(), 3u);
}

TEST_F(StreamTest, ReadBomOnAOneByteStreamFailsAfterTheByte) {
  MemStream mem;
  // In this open mode the load leaves the UTF-16 mode in place, so the explicit ReadBOM call below
  // does the looking. It consumes the one byte, finds no complete mark and changes the mode to
  // 8-bit.
  ASSERT_TRUE(mem.LoadBytes("\xFF", 1, kOpenWrite, kTextUtf16));
  EXPECT_FALSE(mem.ReadBOM());
  EXPECT_EQ(mem.Tell(), 1u);
  EXPECT_EQ(mem.TextMode(), kText8Bit);
  // Once not in mode 0 there is nothing to look for.
  EXPECT_TRUE(mem.ReadBOM());

  DynMemStream dyn;
  // The literal is split because a hex escape takes as many hex digits as follow: "\xFEa" would be
  // read as one escape.
  dyn.Write("\xFF\xFE" "a", 3);
  // The position is put at the end on purpose. ReadBOM still finds the mark at the start and
  // leaves the position just behind it, at 2.
  dyn.Seek(3);
  EXPECT_TRUE(dyn.ReadBOM());
  EXPECT_EQ(dyn.Tell(), 2u);
  dyn.Clear();
  dyn.Write("ab", 2);
  dyn.Seek(1);
  EXPECT_FALSE(dyn.ReadBOM());
  EXPECT_EQ(dyn.Tell(), 1u);
}

// A stream that takes an array's bytes reads as one that copied them, in
// every text and open mode; the array is left empty, and an array that
// shared its block with another never sees the stream's writes.
TEST_F(StreamTest, TakenBytesReadAsCopiedBytesAndWritesStayInTheStream) {
  struct Case {
    const char* what;
    QByteArray bytes;
    int openMode;
    int textMode;
  };
  // The binary case gives its length because it holds a zero byte, at which the plain constructor
  // would stop.
  const Case cases[] = {
      {"marked UTF-16, read", Utf16(u"a=1\r\nb=2", true), kOpenRead, kTextUtf16},
      {"unmarked text in UTF-16 mode", QByteArray("a=1\r\nb=caf\xC3\xA9"), kOpenRead,
       kTextUtf16},
      {"marked UTF-16, read and write", Utf16(u"line", true), kOpenReadWrite, kTextUtf16},
      {"8-bit text", QByteArray("x\ny\n"), kOpenRead, kText8Bit},
      {"binary", QByteArray("\xFF\xFE\x00\x01", 4), kOpenRead, kTextBinary},
      {"one byte", QByteArray("\xFF"), kOpenRead, kTextUtf16},
      {"nothing", QByteArray(), kOpenRead, kTextUtf16},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    MemStream copied;
    ASSERT_TRUE(copied.LoadBytes(c.bytes.constData(), static_cast<uint32_t>(c.bytes.size()),
                                 c.openMode, c.textMode));
    // A QByteArray copy shares its block with the original until one of them is changed, so this
    // is the situation in which a write in place could show through in c.bytes.
    QByteArray shared = c.bytes;
    MemStream taken;
    ASSERT_TRUE(taken.TakeBytes(std::move(shared), c.openMode, c.textMode));
    // The array is looked at after the move on purpose: TakeBytes promises to leave it empty.
    EXPECT_TRUE(shared.isEmpty());
    EXPECT_TRUE(taken.IsOpen());
    EXPECT_EQ(taken.GetSize(), copied.GetSize());
    EXPECT_EQ(taken.Tell(), copied.Tell());
    EXPECT_EQ(taken.TextMode(), copied.TextMode());
    EXPECT_EQ(ReadAllLines(taken), ReadAllLines(copied));
    // The stream's writes go into its own block: the array it was given
    // the bytes of (sharing them with c.bytes) is not written through.
    taken.Seek(0);
    // A memory stream accepts writes even when loaded with kOpenRead. Only the empty one refuses,
    // because it has no room for the byte.
    EXPECT_EQ(taken.Write("#", 1), c.bytes.isEmpty() ? 0u : 1u);
    if (!c.bytes.isEmpty()) EXPECT_EQ(taken.Data()[0], '#');
    EXPECT_NE(c.bytes.left(1), QByteArray("#"));
  }
  // A stream whose block was taken goes on to blocks of its own and back.
  MemStream stream;
  // The stream changes between a taken block and a copied one in both directions, so each change
  // must let go of the previous block in the way that fits it.
  ASSERT_TRUE(stream.TakeBytes(QByteArray("taken"), kOpenRead, kTextBinary));
  ASSERT_TRUE(stream.LoadBytes("copied", 6, kOpenRead, kTextBinary));
  EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(stream.Data()), 6), QByteArray("copied"));
  ASSERT_TRUE(stream.TakeBytes(QByteArray("again"), kOpenRead, kTextBinary));
  EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(stream.Data()), 5), QByteArray("again"));
  stream.Close();
  EXPECT_FALSE(stream.IsOpen());
}

TEST_F(StreamTest, FileOpenModes) {
  const QString path = PathOf("modes.bin");
  FileStream file;
  EXPECT_FALSE(file.Open(path, kOpenRead, kTextBinary));
  EXPECT_EQ(file.Path(), path);  // kept though the open failed
  EXPECT_FALSE(file.IsOpen());
  // Read and write mode needs an existing file; kOpenCreateReadWrite further down is the mode that
  // makes one.
  EXPECT_FALSE(file.Open(path, kOpenReadWrite, kTextBinary));

  ASSERT_TRUE(file.Open(path, kOpenWrite, kTextBinary));
  EXPECT_EQ(file.Write("abc", 3), 3u);
  // Reopening must also write out the three gathered bytes before appending, or the file would
  // lack "abc".
  ASSERT_TRUE(file.Open(path, kOpenAppend, kTextBinary));  // closes the first
  EXPECT_EQ(file.Write("de", 2), 2u);
  file.Close();
  EXPECT_EQ(ReadFileBytes(path), QByteArray("abcde"));

  // Read and write on one file: the stream seeks between them itself.
  ASSERT_TRUE(file.Open(path, kOpenReadWrite, kTextBinary));
  char two[2];
  // The file holds "abcde". Reading takes "ab", writing puts "XY" over "cd", and the next read
  // gives "e", so both directions share one position.
  EXPECT_EQ(file.Read(two, 2), 2u);
  EXPECT_EQ(file.Write("XY", 2), 2u);
  EXPECT_EQ(file.Read(two, 1), 1u);
  EXPECT_EQ(two[0], 'e');
  EXPECT_EQ(file.GetSize(), 5u);
  EXPECT_EQ(file.Tell(), 5u);
  file.Close();
  EXPECT_EQ(ReadFileBytes(path), QByteArray("abXYe"));

  ASSERT_TRUE(file.Open(path, kOpenCreateReadWrite, kTextUtf16));
  EXPECT_EQ(file.GetSize(), 0u);  // truncated, and no mark in this mode
  file.Close();

  // An unknown mode reads; a folder is no file.
  ASSERT_TRUE(file.Open(path, 17, kTextBinary));
  EXPECT_EQ(file.Write("z", 1), 0u);
  EXPECT_FALSE(file.Open(dir_.path(), kOpenRead, kTextBinary));
}

TEST_F(StreamTest, FileSeekBeyondTheEndStaysThere) {
  const QString path = PathOf("seek.bin");
  WriteFileBytes(path, QByteArray("12345"));
  FileStream file;
  ASSERT_TRUE(file.Open(path, kOpenRead, kTextBinary));
  // A file stream returns 0 from this Seek, unlike the memory stream, which returns its position.
  // Use Tell to learn where it stands.
  EXPECT_EQ(file.Seek(100), 0u);
  EXPECT_EQ(file.Tell(), 100u);
  char c;
  EXPECT_EQ(file.Read(&c, 1), 0u);
  EXPECT_EQ(file.GetSize(), 5u);
  // Asking for the size must not move the position, even one that lies beyond the end.
  EXPECT_EQ(file.Tell(), 100u);
  file.SeekToEnd();
  EXPECT_EQ(file.Tell(), 5u);
}

TEST_F(StreamTest, FilePathsAreNormalisedFromTheirStoredForm) {
  FileStream file;
  // A stored path uses backslashes and starts with a folder name. Open maps "Custom Data" to the
  // folder that the fixture's FakeApp supplies.
  ASSERT_TRUE(file.Open(QStringLiteral("Custom Data\\note.txt"), kOpenWrite, kText8Bit));
  file.WriteLine(u"hello");
  file.Close();
  EXPECT_EQ(ReadFileBytes(app_.CustomDataFolder() + QStringLiteral("note.txt")),
            QByteArray("hello\r\n"));
  // The stored path keeps the form it was given in.
  EXPECT_EQ(file.Path(), QStringLiteral("Custom Data\\note.txt"));
  // A path that climbs out of its folder with ".." is refused, even for writing.
  EXPECT_FALSE(file.Open(QStringLiteral("data\\..\\..\\escape.txt"), kOpenWrite, kText8Bit));
}

TEST_F(StreamTest, LargeTransfersRoundTripThroughEveryStream) {
  std::vector<uint8_t> bytes(10007);
  // The pattern starts 7, 38, 69 and wraps at index 9, where 286 becomes 30. It repeats after 256
  // bytes, and 10007 is no multiple of that, so lost or shifted pieces show up.
  for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<uint8_t>(i * 31 + 7);
  const uint32_t n = static_cast<uint32_t>(bytes.size());
  const QString path = PathOf("big.bin");
  {
    FileStream out;
    ASSERT_TRUE(out.Open(path, kOpenWrite, kTextBinary));
    EXPECT_EQ(out.Write(bytes.data(), n), n);
  }
  FileStream in;
  ASSERT_TRUE(in.Open(path, kOpenRead, kTextBinary));
  EXPECT_EQ(in.GetSize(), n);

  MemStream mem;
  ASSERT_TRUE(mem.Open(n, kTextBinary));
  EXPECT_EQ(mem.CopyFrom(in, n + 100), n);  // the source ends early
  EXPECT_EQ(std::vector<uint8_t>(mem.Data(), mem.Data() + n), bytes);

  DynMemStream dyn;
  // The copy left the memory stream at its end, so it must go back to the start before it can
  // serve as the source.
  mem.Seek(0);
  dyn.Write("x", 1);
  dyn.Seek(0);  // writing appends whatever the position
  // The "x" written before stays at index 0 and the copy follows it, hence the size n + 1 and the
  // comparison from Data() + 1.
  EXPECT_EQ(dyn.CopyFrom(mem, n), n);
  EXPECT_EQ(dyn.GetSize(), n + 1);
  EXPECT_EQ(std::vector<uint8_t>(dyn.Data() + 1, dyn.Data() + n + 1), bytes);
  std::vector<uint8_t> taken = dyn.TakeContent();
  EXPECT_EQ(taken.size(), n + 1);
  EXPECT_EQ(dyn.GetSize(), 0u);
}

TEST_F(StreamTest, CopyFromCornerCases) {
  MemStream source;
  source.LoadBytes("abcdef", 6, kOpenWrite, kTextBinary);
  MemStream small;
  small.Open(4, kTextBinary);
  EXPECT_EQ(small.CopyFrom(source, 0), 0u);
  EXPECT_EQ(source.Tell(), 0u);  // nothing read
  // The target holds 4 of the 6 bytes. A short write makes the whole copy report 0, not the 4 that
  // fitted.
  EXPECT_EQ(small.CopyFrom(source, 6), 0u);  // the write falls short
  MemStream closed;
  EXPECT_EQ(closed.CopyFrom(source, 6), 0u);
  EXPECT_EQ(small.CopyFrom(closed, 6), 0u);
}

TEST_F(StreamTest, ClosedStreamsDoNothing) {
  MemStream mem;
  FileStream file;
  for (DataStream* s : std::initializer_list<DataStream*>{&mem, &file}) {
    // The buffer starts with text so that the check of line[0] shows that ReadLine ends the string
    // even on a closed stream.
    char16_t line[8] = {u'x', u'y'};
    char byte = 0;
    EXPECT_FALSE(s->IsOpen());
    EXPECT_EQ(s->Read(&byte, 1), 0u);
    EXPECT_EQ(s->Write(&byte, 1), 0u);
    EXPECT_EQ(s->ReadLine(line, 8), 0);
    EXPECT_EQ(line[0], 0);
    EXPECT_EQ(s->WriteLine(u"abc"), 0);
    EXPECT_EQ(s->GetSize(), 0u);
    EXPECT_EQ(s->Tell(), 0u);
  }
  mem.Open(4, kText8Bit);
  mem.Close();
  EXPECT_EQ(mem.TextMode(), kText8Bit);  // the mode stays after Close
}

TEST_F(StreamTest, DynMemStreamLinesAreUtf16WithoutAMark) {
  DynMemStream dyn;
  EXPECT_EQ(dyn.WriteLine(u"one"), 3);
  EXPECT_EQ(dyn.WriteLine(u"\u00E9t\u00E9"), 3);
  EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(dyn.Data()), dyn.GetSize()),
            Utf16(u"one\r\n\u00E9t\u00E9\r\n", false));
  EXPECT_EQ(dyn.Tell(), dyn.GetSize());
  dyn.Rewind();
  EXPECT_EQ(ReadAllLines(dyn), (std::vector<std::u16string>{u"one", u"\u00E9t\u00E9"}));
  dyn.Clear();
  EXPECT_EQ(dyn.GetSize(), 0u);
  EXPECT_EQ(dyn.Tell(), 0u);
  EXPECT_TRUE(dyn.IsOpen());
}

TEST_F(StreamTest, MemStreamWritesLinesInItsTextMode) {
  struct Case {
    int textMode;
    QByteArray expected;
  };
  for (const Case& c : std::vector<Case>{{kText8Bit, QByteArray("ab\r\n")},
                                         {kTextUtf16, Utf16(u"ab\r\n", false)},
                                         {kTextBinary, Utf16(u"ab\r\n", false)}}) {
    MemStream mem;
    // The stream gets exactly the expected size, 4 bytes in 8-bit mode and 8 in the others, so the
    // comparison below covers its whole content. No mark is written, not even in UTF-16 mode.
    mem.Open(static_cast<uint32_t>(c.expected.size()), c.textMode);
    EXPECT_EQ(mem.WriteLine(u"ab"), 2);
    EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(mem.Data()), c.expected.size()),
              c.expected);
  }
}

TEST_F(StreamTest, DamagedUtf16EndsSafely) {
  // An odd trailing byte, and a code unit 0xFFFF that a file stream takes
  // for its end.
  const QByteArray odd = Utf16(u"ab\r\nc", true) + QByteArray("\x41", 1);
  auto mem = OpenOver(Kind::kMem, odd, kTextUtf16, QString());
  EXPECT_EQ(ReadAllLines(*mem), (std::vector<std::u16string>{u"ab", u"c"}));
  auto file = OpenOver(Kind::kFile, odd, kTextUtf16, PathOf("odd.txt"));
  EXPECT_EQ(ReadAllLines(*file), (std::vector<std::u16string>{u"ab", u"c"}));

  auto stop = OpenOver(Kind::kFile, Utf16(u"ab\uFFFFcd", true), kTextUtf16, PathOf("ffff.txt"));
  char16_t line[16];
  EXPECT_EQ(stop->ReadLine(line, 16), 2);
  EXPECT_EQ(std::u16string(line), u"ab");
}

// ---- Writes gathered by a file stream.

TEST_F(StreamTest, GatheredFileWritesReachTheFileBeforeWhateverComesNext) {
  const QString path = PathOf("gathered.bin");
  FileStream file;
  ASSERT_TRUE(file.Open(path, kOpenCreateReadWrite, kTextBinary));
  // Small writes stay in the stream's block for a while, yet Tell and GetSize must already count
  // them.
  EXPECT_EQ(file.Write("abc", 3), 3u);
  EXPECT_EQ(file.Tell(), 3u);
  EXPECT_EQ(file.Write("de", 2), 2u);
  EXPECT_EQ(file.GetSize(), 5u);
  file.Seek(1);
  char two[2] = {};
  ASSERT_EQ(file.Read(two, 2), 2u);
  EXPECT_EQ(QByteArray(two, 2), "bc");
  // The read of "bc" ended at position 3, so "Z" replaces "d" and "y" then replaces "e". The large
  // piece follows from position 5.
  EXPECT_EQ(file.Write("Z", 1), 1u);
  // A piece larger than the block goes after what the block holds.
  const QByteArray large(FileStream::kWriteBlock + 3, 'L');
  EXPECT_EQ(file.Write("y", 1), 1u);
  EXPECT_EQ(file.Write(large.constData(), static_cast<uint32_t>(large.size())),
            static_cast<uint32_t>(large.size()));
  EXPECT_TRUE(file.Finish());
  EXPECT_EQ(ReadFileBytes(path), QByteArray("abcZy") + large);
}

TEST_F(StreamTest, AFailedFileWriteIsReportedByFinishWithItsError) {
  struct Case {
    const char* name;
    uint32_t firstWrite;  // bytes of the first write
    bool firstTaken;      // the first write reports all bytes written
  };
  // A small write is only gathered: the full disk shows when the block is
  // written. A large one goes to the file at once and falls short there.
  const std::vector<Case> cases = {
      {"gathered", 100, true},
      {"written through", FileStream::kWriteBlock + 1, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FileStream file;
    // On Linux /dev/full can be opened for writing, but each write to it fails with ENOSPC. It
    // stands in for a full disk without filling one.
    ASSERT_TRUE(file.Open(QStringLiteral("/dev/full"), kOpenWrite, kTextBinary));
    const std::vector<uint8_t> bytes(c.firstWrite, 7);
    EXPECT_EQ(file.Write(bytes.data(), c.firstWrite) == c.firstWrite, c.firstTaken);
    // A caller that checks only Write misses the gathered case, where 100 bytes were reported as
    // written. Finish gives the verdict for both.
    EXPECT_FALSE(file.Finish());
    EXPECT_EQ(file.LastError(), ENOSPC);
  }
  // After a failure nothing more is taken.
  FileStream file;
  ASSERT_TRUE(file.Open(QStringLiteral("/dev/full"), kOpenWrite, kTextBinary));
  file.Write("a", 1);
  file.Tell();  // the gathered byte goes to the device, which is full
  EXPECT_EQ(file.Write("b", 1), 0u);

  // A file that cannot be opened says why; one written whole finishes.
  EXPECT_FALSE(file.Open(PathOf("missing/x.bin"), kOpenWrite, kTextBinary));
  EXPECT_EQ(file.LastError(), ENOENT);
  EXPECT_FALSE(file.Finish());
  ASSERT_TRUE(file.Open(PathOf("whole.bin"), kOpenWrite, kTextBinary));
  file.Write("x", 1);
  EXPECT_TRUE(file.Finish());
  // The successful Open cleared the ENOENT of the failed one, so an old error does not stick to a
  // reused stream.
  EXPECT_EQ(file.LastError(), 0);
}
