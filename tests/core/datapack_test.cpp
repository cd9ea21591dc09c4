/*
 * Builds pack files in memory, writes them below the program folder and reads them back through
 * DataFileMgr, checking the byte format, the lookup by name and what happens to damaged input. A
 * pack is a 12-byte header, then for each entry a 16-byte header and a scrambled name, then the
 * data, which entries find by offset. DataPackWriter makes well-formed packs, while PackHeader and
 * EntryRecord make them by hand so that single fields can be wrong. Scrambling is an XOR with one
 * byte derived from the data size, so the same step scrambles and restores. Rejected packs and
 * entries are recognised by their log lines.
 */
#include "core/datapack.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "core/datastream.h"
#include "support/fakeapp.h"
#include "support/qtprint.h"
#include "util/paths.h"

namespace {

// Creates missing folders and replaces a file of the same name, so cases in a loop can reuse one
// path. The file is closed on return, so its bytes are on disk before a test loads it. A failed
// ASSERT leaves only this function, not the test that called it.
void WriteFile(const QString& path, const QByteArray& bytes) {
  QDir().mkpath(QFileInfo(path).path());
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
  ASSERT_EQ(file.write(bytes), bytes.size());
}

QByteArray Bytes(const std::unique_ptr<MemStream>& stream) {
  if (!stream) return QByteArray("<none>");
  return QByteArray(reinterpret_cast<const char*>(stream->Data()),
                    static_cast<qsizetype>(stream->GetSize()));
}

// Writes the low byte first: 0x12345678 becomes 78 56 34 12. It overwrites bytes that are already
// there, so the array must reach at least to at + 3.
void PutU32(QByteArray& bytes, qsizetype at, uint32_t value) {
  for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<char>(value >> (8 * i));
}

// The raw bytes of one entry record: header and (scrambled) name.
QByteArray EntryRecord(const PackEntryHeader& header, const QByteArray& plainName) {
  // Scrambling works in place, hence the copy. The key comes from the size of the data, not of the
  // name. header.nameBytes is written as the caller set it and is not matched to the name, which
  // lets a test claim a length the file does not hold.
  QByteArray name = plainName;
  SuperFileMgr::ScrambleBytes(reinterpret_cast<uint8_t*>(name.data()), name.size(),
                              ScrambleKeyOf(header.size));
  return EncodePackEntryHeader(header) + name;
}

// The count is signed so that a test can pass -1, which is stored as FF FF FF FF. With the
// defaults for magic and version the header is a valid one.
QByteArray PackHeader(int32_t count, uint32_t magic = kPackMagic, uint32_t version = kPackVersion) {
  QByteArray bytes(12, '\0');
  PutU32(bytes, 0, magic);
  PutU32(bytes, 4, version);
  PutU32(bytes, 8, static_cast<uint32_t>(count));
  return bytes;
}

class DataPackTest : public testing::Test {
 protected:
  // Paths below are joined as P + "data/..." without a separator, so programFolder has to end with
  // one.
  void SetUp() override { P = app.programFolder; }

  // Searches all lines logged so far, with case, so a loop that wants the line of its own case has
  // to clear logLines first.
  bool Logged(const char* part) const {
    for (const QString& line : app.logLines) {
      if (line.contains(QLatin1String(part))) return true;
    }
    return false;
  }

  FakeApp app;
  QString P;
};

TEST_F(DataPackTest, RoundTrip) {
  // 256 bytes: the low byte of the size is 0, so the default key is used.
  QByteArray big(256, '\0');
  // Holds each byte value from 0 to 255 once, so data cut at a zero byte or changed by text
  // conversion would show.
  for (int i = 0; i < big.size(); ++i) big[i] = static_cast<char>(i);
  DataPackWriter writer;
  ASSERT_TRUE(writer.AddFile("data\\plant\\oaks\\oak.qvm", "oak model", 2, true));
  ASSERT_TRUE(writer.AddFile("data\\plant\\Birch.qvm", big, 2, true));
  // The length 4 is given because the text contains a zero byte. The literal is split in two since
  // the compiler would otherwise read the "a" as another digit of the escape \xFE.
  ASSERT_TRUE(writer.AddFile("data\\plant\\ash.inf",
                             QByteArray("\xFF\xFE"
                                        "a\0",
                                        4),
                             0, false));
  ASSERT_TRUE(writer.AddFile("data\\plant\\empty.txt", QByteArray(), 2, false));
  ASSERT_TRUE(writer.AddFile("data\\plant\\Ärger.txt", "umlaut", 2, true));
  const QByteArray pack = writer.ToBytes();
  WriteFile(P + "data/plants.dat", pack);

  // Scrambled data is stored XORed with the default key byte.
  QByteArray stored = big;
  for (char& c : stored) c = static_cast<char>(c ^ kDefaultScrambleKey);
  // The scrambled form must occur in the pack and the plain form must not.
  EXPECT_GE(pack.indexOf(stored), 0);
  EXPECT_EQ(pack.indexOf(big), -1);

  DataFileMgr files;
  ASSERT_TRUE(files.Load("data\\plants.dat"));
  QStringList names;
  for (const PackEntry& entry : files.Entries()) names << entry.name;
  // The entries come back sorted without regard to case, not in the order they were added: "ash"
  // precedes "Birch", although a capital B has the smaller code.
  EXPECT_EQ(names,
            QStringList({"data\\plant\\ash.inf", "data\\plant\\Birch.qvm", "data\\plant\\empty.txt",
                         "data\\plant\\oaks\\oak.qvm", "data\\plant\\Ärger.txt"}));
  EXPECT_EQ(files.BaseFolder(), "data\\plant\\");

  const struct {
    QString path;
    QByteArray expected;
    bool scrambled;
  } cases[] = {
      {"data\\PLANT\\OAKS\\Oak.qvm", "oak model", true},
      {P + "data/plant/birch.qvm", big, true},
      {"data\\plant\\ash.inf",
       QByteArray("\xFF\xFE"
                  "a\0",
                  4),
       false},
      {"data\\plant\\empty.txt", "", false},
      {"data\\plant\\ärger.txt", "umlaut", true},
      {"data\\plant\\missing.qvm", "<none>", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path.toStdString());
    EXPECT_EQ(Bytes(files.Open(c.path, kTextBinary)), c.expected);
    EXPECT_EQ(files.IsScrambled(c.path), c.scrambled);
    const bool present = c.expected != "<none>";
    EXPECT_EQ(files.Exists(c.path), present);
    EXPECT_EQ(files.IsPacked(c.path), present);
    EXPECT_EQ(files.IsReadOnly(c.path), present);
    EXPECT_TRUE(files.IsWritable(c.path));
    // Packed entries have no file time of their own, so 0 is returned for them just as for the
    // missing path.
    EXPECT_EQ(files.GetFileTime(c.path), 0u);
  }
  EXPECT_EQ(files.FindEntry("data\\plant\\ash.inf")->textMode, 0);

  // Text mode 0 reads the mark; a limit cuts the data.
  std::unique_ptr<MemStream> text = files.Open("data\\plant\\ash.inf", kTextUtf16);
  ASSERT_TRUE(text);
  // Reading starts behind the two bytes FF FE, the mark that identifies little-endian UTF-16.
  EXPECT_EQ(text->Tell(), 2u);
  EXPECT_EQ(Bytes(files.Open("data\\plant\\oaks\\oak.qvm", kTextBinary, 3)), "oak");

  // The stored form, appended to a stream.
  DynMemStream out;
  // The byte written first shows that CopyData appends and does not overwrite. The data arrives
  // still scrambled, and the flag tells the caller so.
  out.Write("x", 1);
  bool scrambled = false;
  ASSERT_TRUE(files.CopyData(out, "data\\plant\\birch.qvm", &scrambled));
  EXPECT_TRUE(scrambled);
  EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(out.Data()), out.GetSize()), "x" + stored);
}

// A pack made by an independent writer of the format, byte for byte: a
// scrambled entry "data\a\x.txt" holding "hello" (key 5) and an empty
// plain one "data\a\Y.inf" in text mode 0 (the default key).
TEST_F(DataPackTest, KnownBytes) {
  const QByteArray known = QByteArray::fromHex(
      "21212121640000000200000024242424010500000061050505071905fafb6105640571056405"
      "5905640559057d052b0571057d0571050505242424240000000000cea7a7a7a7bba75859c3a7"
      "c6a7d3a7c6a7fba7c6a7fba7fea789a7cea7c9a7c1a7a7a76d6069696a");
  DataPackWriter writer;
  ASSERT_TRUE(writer.AddFile("data\\a\\x.txt", "hello", 2, true));
  ASSERT_TRUE(writer.AddFile("data\\a\\Y.inf", QByteArray(), 0, false));
  // Compared as hex text, so that a difference in a binary result can be read in the failure
  // message.
  EXPECT_EQ(writer.ToBytes().toHex(), known.toHex());

  WriteFile(P + "data/known.dat", known);
  DataFileMgr files;
  ASSERT_TRUE(files.Load("data\\known.dat"));
  ASSERT_EQ(files.EntryCount(), 2);
  EXPECT_EQ(Bytes(files.Open("data\\a\\X.TXT", kTextBinary)), "hello");
  const PackEntry* info = files.FindEntry("data\\a\\y.inf");
  ASSERT_TRUE(info);
  EXPECT_EQ(info->textMode, 0);
  EXPECT_EQ(info->size, 0u);
}

TEST_F(DataPackTest, ListingsByFolder) {
  DataPackWriter writer;
  for (const char* name : {"data\\plant\\oaks\\b.qvm", "data\\plant\\oaks\\A.qvm",
                           "data\\plant\\oaks\\c.txt", "data\\plant\\top.qvm"})
    ASSERT_TRUE(writer.AddFile(name, "x"));
  WriteFile(P + "data/p.dat", writer.ToBytes());
  DataFileMgr files;
  ASSERT_TRUE(files.Load("data\\p.dat"));
  EXPECT_EQ(files.BaseFolder(), "data\\plant\\");

  const struct {
    const char* folder;
    QStringList expected;
  } cases[] = {
      {"data\\plant\\oaks\\", {P + "data/plant/oaks/A.qvm", P + "data/plant/oaks/b.qvm"}},
      {"data\\plant\\", {P + "data/plant/top.qvm"}},
      {"data\\textures\\", {}},  // outside the pack's base folder
      {"", {P + "data/plant/oaks/A.qvm", P + "data/plant/oaks/b.qvm", P + "data/plant/top.qvm"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.folder);
    QStringList listed;
    files.ListFilesOfType(kFileModel, c.folder, listed);
    EXPECT_EQ(listed, c.expected);
  }
  QStringList containing;
  // The part of the name is matched without case, so "C.T" finds c.txt.
  files.ListFilesContaining("C.T", "data\\plant\\oaks\\", containing);
  EXPECT_EQ(containing, QStringList({P + "data/plant/oaks/c.txt"}));
  QStringList folders;
  // The pack does hold files below data\plant\, yet its folders are not reported here.
  files.ListFolder("data\\", folders);
  EXPECT_TRUE(folders.isEmpty());
}

// Damaged packs are reported and hold nothing; nothing is allocated for
// what the file does not hold.
TEST_F(DataPackTest, DamagedPacksHoldNoEntries) {
  const QByteArray name = EncodeStoredName("data\\a.txt");  // 24 bytes
  PackEntryHeader goodEntry;
  goodEntry.size = 3;
  goodEntry.nameBytes = static_cast<uint16_t>(name.size());
  // The data follows directly: 12 bytes of pack header, 16 of entry header and 24 of name put it
  // at offset 52, and the file ends at 55.
  goodEntry.offset = 12 + 16 + name.size();
  const QByteArray valid = PackHeader(1) + EntryRecord(goodEntry, name) + "abc";

  QByteArray badEntryMagic = valid;
  // Byte 12 is the first one after the pack header, where the first entry's own magic starts.
  badEntryMagic[12] = 'X';
  PackEntryHeader longName = goodEntry;
  // The record claims 60000 bytes of name while only 24 follow.
  longName.nameBytes = 60000;

  // The cuts fall just inside a structure: 11 of the 12 header bytes, 8 of the 16 entry header
  // bytes, 10 of the 24 name bytes. For "count one too many" the 3 data bytes and 13 zeros make
  // exactly 16, so there is room for a second entry header and the size of the file alone does not
  // give the wrong count away.
  const struct {
    const char* what;
    QByteArray bytes;
  } cases[] = {
      {"empty file", QByteArray()},
      {"short header", valid.left(11)},
      {"wrong magic", PackHeader(1, 0x12345678) + valid.mid(12)},
      {"wrong version", PackHeader(1, kPackMagic, 101) + valid.mid(12)},
      {"negative count", PackHeader(-1) + valid.mid(12)},
      {"count beyond the file", PackHeader(0x7FFFFFFF) + valid.mid(12)},
      {"count one too many", PackHeader(2) + valid.mid(12) + QByteArray(13, '\0')},
      {"entry header cut", valid.left(20)},
      {"entry magic", badEntryMagic},
      {"name cut", valid.left(12 + 16 + 10)},
      {"name beyond the file", PackHeader(1) + EntryRecord(longName, name)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    WriteFile(P + "data/bad.dat", c.bytes);
    // Without this a line from an earlier case would satisfy the check at the end of the loop.
    app.logLines.clear();
    DataFileMgr files;
    EXPECT_FALSE(files.Load(P + "data/bad.dat"));
    EXPECT_EQ(files.EntryCount(), 0);
    EXPECT_FALSE(files.Exists("data\\a.txt"));
    EXPECT_TRUE(Logged("is damaged") || Logged("cannot be opened"));
  }
  // The pack that the cases were derived from loads, so each failure above comes from the damage
  // and not from the base.
  WriteFile(P + "data/good.dat", valid);
  DataFileMgr files;
  ASSERT_TRUE(files.Load(P + "data/good.dat"));
  EXPECT_EQ(Bytes(files.Open("data\\a.txt", kTextBinary)), "abc");
  EXPECT_FALSE(files.Load(P + "data/missing.dat"));
  EXPECT_TRUE(Logged("cannot be opened"));
}

// Entries that would reach outside the data folders or outside the file
// are skipped with a log line; the others stay usable.
TEST_F(DataPackTest, BadEntriesAreSkipped) {
  struct Entry {
    QByteArray name;
    uint32_t offset;  // 0: the real data
    uint32_t size;
  };
  // Names that climb out with "..", start at a root or drive, end in a folder or are empty must be
  // dropped. The offset 0xFFFFFFF0 plus the size 0x20 wraps round to 0x10 in 32 bits, so a range
  // check with a 32-bit sum would let it pass. The 8-bit name is 13 characters, a zero byte and 4
  // more; it ends at the zero.
  const std::vector<Entry> entries = {
      {EncodeStoredName("data\\ok.txt"), 0, 2},
      {EncodeStoredName("data\\..\\..\\escape.txt"), 0, 2},
      {EncodeStoredName("\\etc\\passwd"), 0, 2},
      {EncodeStoredName("/etc/passwd"), 0, 2},
      {EncodeStoredName("C:\\win.ini"), 0, 2},
      {EncodeStoredName("data\\folder\\"), 0, 2},
      {EncodeStoredName(""), 0, 2},
      {EncodeStoredName("data\\beyond.txt"), 0xFFFFFFF0u, 0x20},
      {EncodeStoredName("data\\huge.txt"), 0, 0xFFFFFFFFu},
      {EncodeStoredName(QString(300, 'n')), 0, 2},  // longer than a stored name may be
      {QByteArray("data\\ansi.txt\0junk", 18), 0, 2},
      {EncodeStoredName("data//double.txt"), 0, 2},  // found as data\double.txt
  };
  QByteArray table;
  uint32_t dataOffset = 12;
  // All records must be measured before the first is written, because each header holds the offset
  // of the data behind the whole table. Entries with offset 0 in the list share the same two
  // bytes, "ok".
  for (const Entry& e : entries) dataOffset += 16 + e.name.size();
  for (const Entry& e : entries) {
    PackEntryHeader header;
    header.size = e.size;
    header.offset = e.offset ? e.offset : dataOffset;
    header.nameBytes = static_cast<uint16_t>(e.name.size());
    table += EntryRecord(header, e.name);
  }
  WriteFile(P + "data/mixed.dat", PackHeader(static_cast<int32_t>(entries.size())) + table + "ok");
  DataFileMgr files;
  ASSERT_TRUE(files.Load("data\\mixed.dat"));
  QStringList names;
  for (const PackEntry& entry : files.Entries()) names << entry.name;
  EXPECT_EQ(names, QStringList({"data\\ansi.txt", "data\\double.txt", "data\\ok.txt"}));
  EXPECT_EQ(Bytes(files.Open("data\\ok.txt", kTextBinary)), "ok");
  EXPECT_TRUE(Logged("skipped"));
  QStringList listed;
  // An empty part and an empty folder match every entry, so this shows that the skipped ones do
  // not turn up in listings either.
  files.ListFilesContaining("", "", listed);
  EXPECT_EQ(Bytes(files.Open("data\\double.txt", kTextBinary)), "ok");
  EXPECT_EQ(listed, QStringList({P + "data/ansi.txt", P + "data/double.txt", P + "data/ok.txt"}));
}

TEST_F(DataPackTest, ScrambleKeysAndHeaders) {
  EXPECT_EQ(ScrambleKeyOf(0x1234), 0x34);
  // The key is the low byte of the size. Where that is 0 the XOR would change nothing, so the
  // default key takes its place.
  EXPECT_EQ(ScrambleKeyOf(0x1200), kDefaultScrambleKey);
  EXPECT_EQ(ScrambleKeyOf(0), kDefaultScrambleKey);

  PackEntryHeader header;
  header.scrambled = true;
  // The low byte 0x5A becomes the key, and the four bytes all differ, so a wrong byte order would
  // show.
  header.size = 0x0102035A;
  header.offset = 0x11223344;
  header.textMode = 2;
  header.nameBytes = 0x0206;
  const QByteArray bytes = EncodePackEntryHeader(header);
  ASSERT_EQ(bytes.size(), 16);
  EXPECT_EQ(bytes.left(4), "$$$$");
  EXPECT_EQ(bytes[4], 1);
  // The size stays plain at bytes 5 to 8, low byte first, because a reader needs it to derive the
  // key for the bytes that follow: the offset at 9 to 12, the text mode at 13 and the name length
  // at 14 and 15.
  EXPECT_EQ(static_cast<uint8_t>(bytes[5]), 0x5A);
  // Bytes 9 to 15 are XORed with the key byte.
  EXPECT_EQ(static_cast<uint8_t>(bytes[9]), 0x44 ^ 0x5A);
  EXPECT_EQ(static_cast<uint8_t>(bytes[13]), 2 ^ 0x5A);
  PackEntryHeader back;
  ASSERT_TRUE(DecodePackEntryHeader(reinterpret_cast<const uint8_t*>(bytes.constData()), back));
  EXPECT_EQ(back.size, header.size);
  EXPECT_EQ(back.offset, header.offset);
  EXPECT_EQ(back.textMode, header.textMode);
  EXPECT_EQ(back.nameBytes, header.nameBytes);
  EXPECT_TRUE(back.scrambled);

  // ScrambleStream works on the first min(size, count) bytes, never past
  // the stream.
  MemStream stream;
  ASSERT_TRUE(stream.LoadBytes("abcdef", 6, kOpenRead, kTextBinary));
  // The size 4 gives both the key and the limit: min(4, 100) = 4 bytes change, so "d" is altered
  // and "e" is not.
  SuperFileMgr::ScrambleStream(stream, 4, 100);
  EXPECT_EQ(stream.Data()[0], 'a' ^ 4);
  EXPECT_EQ(stream.Data()[3], 'd' ^ 4);
  EXPECT_EQ(stream.Data()[4], 'e');
  SuperFileMgr::ScrambleStream(stream, 1000, 1000);  // larger than the stream
  // Only the second call reached this byte, so it is XORed once, with the low byte of 1000, which
  // is 232.
  EXPECT_EQ(stream.Data()[5], 'f' ^ (1000 & 0xFF));

  // Names: the marked form and 8-bit names of older writers.
  const QByteArray marked = EncodeStoredName("a\\Ö.jpg");
  // The marked form takes two bytes for each of the 7 characters and 4 more, 18 in all.
  EXPECT_EQ(marked.size(), 2 * 7 + 4);
  EXPECT_EQ(DecodeStoredName(reinterpret_cast<const uint8_t*>(marked.constData()), marked.size()),
            "a\\Ö.jpg");
  // Eight characters, a zero byte and 4 bytes of rest make 13; decoding stops at the zero and
  // reads E9 as the Latin-1 "é".
  const QByteArray latin1("caf\xE9.jpg\0rest", 13);
  EXPECT_EQ(DecodeStoredName(reinterpret_cast<const uint8_t*>(latin1.constData()), latin1.size()),
            QString::fromUtf8("café.jpg"));
  // An 8-bit name without a closing zero is read no further than 259 characters.
  const QByteArray longAnsi(400, 'x');
  EXPECT_EQ(DecodeStoredName(reinterpret_cast<const uint8_t*>(longAnsi.constData()), 400).size(),
            259);

  DataPackWriter writer;
  // The writer refuses a name of 261 characters and still takes one of 260.
  EXPECT_FALSE(writer.AddFile(QString(261, 'n'), "x"));
  EXPECT_TRUE(writer.AddFile(QString(260, 'n'), "x"));
}

TEST_F(DataPackTest, ContainersReadOnlyWhatTheyHold) {
  const QByteArray data("container data");
  DynMemStream out;
  // A container uses the same 16-byte entry header as a pack but has no pack header before it, so
  // decoding starts at its first byte.
  ASSERT_TRUE(WriteScrambledContainer(out, "inner.jpg", data));
  const QByteArray container(reinterpret_cast<const char*>(out.Data()), out.GetSize());
  WriteFile(P + "data/ok.tex", container);
  std::unique_ptr<MemStream> read = ReadScrambledContainer(P + "data/ok.tex", kNoSizeLimit);
  EXPECT_EQ(Bytes(read), data);
  // The second argument limits how many bytes are returned, and the data is unscrambled all the
  // same.
  EXPECT_EQ(Bytes(ReadScrambledContainer(P + "data/ok.tex", 4)), "cont");
  EXPECT_EQ(ReadContainedName(P + "data/ok.tex"), "inner.jpg");

  QByteArray wrongOffset = container;
  PackEntryHeader header;
  ASSERT_TRUE(
      DecodePackEntryHeader(reinterpret_cast<const uint8_t*>(container.constData()), header));
  // Only the offset changes. The size stays as it was, so the key does too, and the header still
  // decodes; the reader has to notice that the offset lies beyond the file.
  header.offset = 0x7FFFFFFF;
  wrongOffset.replace(0, 16, EncodePackEntryHeader(header));
  // 15 bytes are one short of a header. With one data byte missing the whole read is refused; the
  // shorter data is not returned.
  const struct {
    const char* what;
    QByteArray bytes;
  } damaged[] = {
      {"short", container.left(15)},
      {"magic", "XXXX" + container.mid(4)},
      {"data cut", container.left(container.size() - 1)},
      {"offset beyond", wrongOffset},
  };
  for (const auto& c : damaged) {
    SCOPED_TRACE(c.what);
    WriteFile(P + "data/bad.tex", c.bytes);
    EXPECT_FALSE(ReadScrambledContainer(P + "data/bad.tex", kNoSizeLimit));
  }
  // A folder under the name of a container exists on disk but cannot be read as a file, which must
  // end in a null stream and an empty name.
  QDir().mkpath(P + "data/folder.tex");
  EXPECT_FALSE(ReadScrambledContainer(P + "data/folder.tex", kNoSizeLimit));
  EXPECT_EQ(ReadContainedName(P + "data/folder.tex"), QString());
}

}  // namespace
