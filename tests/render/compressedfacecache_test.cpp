// The kept compressed sky faces: a face read back from the cache is the
// face compression makes, a changed picture or a damaged entry is
// compressed anew, and only the sky's pictures are kept.
#include "render/compressedfacecache.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QTemporaryDir>
#include <functional>
#include <memory>
#include <vector>

#include "core/filemgr.h"
#include "render/device.h"
#include "render/nulldevice.h"
#include "render/renderstates.h"
#include "render/texture.h"
#include "support/fakeapp.h"

namespace {

// A picture with some variety in every 4 x 4 block, so that compression
// has choices to make.
QImage Sky(int width, int height, int seed) {
  // The seed shifts only red and green, so two seeds give different pictures of one size: at pixel
  // (0, 0) seed 1 gives red 1 and green 7, seed 2 gives red 2 and green 14. The masks wrap each
  // channel to 0..255.
  QImage picture(width, height, QImage::Format_RGB32);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x)
      picture.setPixel(x, y, qRgb((x * 3 + seed) & 0xFF, (y * 5 + seed * 7) & 0xFF, (x ^ y) & 0xFF));
  }
  return picture;
}

// Copies the bytes of each level out of the texture, so the result can be compared after the
// texture itself is gone. Load relies on this, as its texture is a local.
std::vector<QByteArray> Levels(const DeviceTexture& texture) {
  std::vector<QByteArray> levels;
  for (int level = 0; level < texture.LevelCount(); ++level) {
    levels.emplace_back(reinterpret_cast<const char*>(texture.Bits(level)),
                        static_cast<qsizetype>(texture.LevelByteSize(level)));
  }
  return levels;
}

class CompressedFaceCacheTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(cache_.isValid());
    WritePicture("data/default/default.jpg", QImage(64, 32, QImage::Format_RGB32));
    files_ = std::make_unique<SuperFileMgr>();
    // Each of these setters returns the value it replaces. It is kept so that TearDown can put the
    // process-wide state back for the next test.
    previousFiles_ = SetSuperFileMgr(files_.get());
    previousDevice_ = SetDevice(&device_);
    previousFolder_ = SetCompressedFaceCacheFolder(CacheFolder());
  }
  void TearDown() override {
    // Runs before the fixture's members are destroyed, so the globals stop pointing at device_ and
    // files_ while both still exist.
    SetCompressedFaceCacheFolder(previousFolder_);
    SetDevice(previousDevice_);
    SetSuperFileMgr(previousFiles_);
  }

  // The fixture does not create this subfolder. Until something is stored there, Entries finds
  // nothing and returns an empty list.
  QString CacheFolder() const { return cache_.path() + QStringLiteral("/sky"); }
  // The entries' paths, relative to the cache folder.
  QStringList Entries() const {
    // The iterator promises no order, so tests may compare lists only when they hold a single
    // entry, and otherwise check just the count.
    QStringList entries;
    QDirIterator it(CacheFolder(), QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) entries.append(QDir(CacheFolder()).relativeFilePath(it.next()));
    return entries;
  }

  // Saves as PNG whatever the extension says, so even default.jpg holds PNG data and no pixel is
  // lost. A failed ASSERT here leaves only this helper; the calling test goes on.
  void WritePicture(const QString& relative, const QImage& picture) {
    const QString path = app.programFolder + relative;
    QDir().mkpath(QFileInfo(path).path());
    ASSERT_TRUE(picture.save(path, "PNG")) << relative.toStdString();
  }

  // The levels of the picture as a new texture of that name loads them.
  std::vector<QByteArray> Load(const QString& name) {
    Texture texture(name);
    const DeviceTexture* data = texture.GetD3DTexture();
    EXPECT_EQ(data->Format(), kFormatDxt1) << name.toStdString();
    return Levels(*data);
  }

  // The levels the picture compresses to with the cache off.
  std::vector<QByteArray> LoadUncached(const QString& name) {
    // The folder in use is put back after the load, so that later calls to Load use the cache
    // again.
    const QString folder = SetCompressedFaceCacheFolder(QString());
    std::vector<QByteArray> levels = Load(name);
    SetCompressedFaceCacheFolder(folder);
    return levels;
  }

  FakeApp app;
  QTemporaryDir cache_;
  NullDevice device_{false};
  std::unique_ptr<SuperFileMgr> files_;
  SuperFileMgr* previousFiles_ = nullptr;
  Device* previousDevice_ = nullptr;
  QString previousFolder_;
};

// Names the file that the tests write as data/skybox/test_fr.png, but with backslashes.
const QString kFace = QStringLiteral("data\\skybox\\test_fr.png");

TEST_F(CompressedFaceCacheTest, AKeptFaceIsReadBackInsteadOfCompressedAgain) {
  WritePicture("data/skybox/test_fr.png", Sky(512, 512, 1));
  const std::vector<QByteArray> fresh = LoadUncached(kFace);
  ASSERT_GT(fresh.size(), 1u);
  // The reference load left nothing behind, so the entry found below must come from the Load that
  // follows.
  EXPECT_TRUE(Entries().isEmpty());

  EXPECT_EQ(Load(kFace), fresh);
  const QStringList entries = Entries();
  ASSERT_EQ(entries.size(), 1);
  EXPECT_EQ(Load(kFace), fresh);
  EXPECT_EQ(Entries(), entries);

  // The second load took its levels from the entry: an entry whose texels
  // were changed (its layout kept) shows through.
  QFile entry(CacheFolder() + QLatin1Char('/') + entries.front());
  ASSERT_TRUE(entry.open(QIODevice::ReadWrite));
  QByteArray bytes = entry.readAll();
  // The file ends with the texels of the last level, so its final byte can change without touching
  // the header. XOR with a nonzero value always gives a different byte.
  bytes[bytes.size() - 1] = static_cast<char>(bytes[bytes.size() - 1] ^ 0x5A);
  // readAll left the position at the end. Without the seek the bytes would be appended and the
  // file would double in length.
  entry.seek(0);
  entry.write(bytes);
  entry.close();
  std::vector<QByteArray> changed = fresh;
  // The same change is made to the expected levels, so a match proves that they came from the
  // file; compressing again would give the unchanged byte.
  QByteArray& last = changed.back();
  last[last.size() - 1] = static_cast<char>(last[last.size() - 1] ^ 0x5A);
  EXPECT_EQ(Load(kFace), changed);
}

TEST_F(CompressedFaceCacheTest, AChangedPictureIsCompressedAnew) {
  WritePicture("data/skybox/test_fr.png", Sky(512, 512, 1));
  Load(kFace);
  WritePicture("data/skybox/test_fr.png", Sky(512, 512, 2));
  const std::vector<QByteArray> fresh = LoadUncached(kFace);
  EXPECT_EQ(Load(kFace), fresh);
  // The entry of the first picture stays, and the changed picture gets one under another name.
  EXPECT_EQ(Entries().size(), 2);
}

TEST_F(CompressedFaceCacheTest, ADamagedEntryIsCompressedAnewAndReplaced) {
  WritePicture("data/skybox/test_fr.png", Sky(512, 512, 3));
  const std::vector<QByteArray> fresh = LoadUncached(kFace);
  struct Case {
    const char* what;
    std::function<void(QByteArray&)> damage;
  };
  // The patches rely on fixed header positions: the format at byte 16, the level count in bytes 20
  // to 23, the first level's size from byte 24. A new header layout must move them. The size is
  // off by 8, one whole DXT1 block.
  const std::vector<Case> cases = {
      {"empty", [](QByteArray& b) { b.clear(); }},
      {"cut in the header", [](QByteArray& b) { b.truncate(10); }},
      {"cut in a level", [](QByteArray& b) { b.chop(3); }},
      {"bytes after the last level", [](QByteArray& b) { b.append("xyz"); }},
      {"another magic", [](QByteArray& b) { b[0] = 'Z'; }},
      {"another width", [](QByteArray& b) { b[9] = static_cast<char>(b[9] + 1); }},
      {"another format", [](QByteArray& b) { b[16] = static_cast<char>(b[16] ^ 1); }},
      {"no levels", [](QByteArray& b) { std::fill(b.begin() + 20, b.begin() + 24, '\0'); }},
      {"too many levels", [](QByteArray& b) { b[20] = 40; }},
      {"a wrong level size", [](QByteArray& b) { b[24] = static_cast<char>(b[24] + 8); }},
  };
  ASSERT_EQ(Load(kFace), fresh);
  const QStringList entries = Entries();
  ASSERT_EQ(entries.size(), 1);
  const QString path = CacheFolder() + QLatin1Char('/') + entries.front();
  QFile original(path);
  ASSERT_TRUE(original.open(QIODevice::ReadOnly));
  const QByteArray good = original.readAll();
  original.close();
  for (const Case& c : cases) {
    // Starts from the good bytes each round, so that damage does not add up across cases.
    QByteArray bytes = good;
    c.damage(bytes);
    QFile entry(path);
    ASSERT_TRUE(entry.open(QIODevice::WriteOnly | QIODevice::Truncate));
    entry.write(bytes);
    entry.close();
    EXPECT_EQ(Load(kFace), fresh) << c.what;
    QFile rewritten(path);
    ASSERT_TRUE(rewritten.open(QIODevice::ReadOnly));
    // The rewritten entry must match byte for byte, so storing the same picture twice has to give
    // identical files.
    EXPECT_EQ(rewritten.readAll(), good) << c.what;
  }
}

TEST_F(CompressedFaceCacheTest, AnEntryThatIsNoPlainFileOfItsSizeIsNotRead) {
  // A file far longer than its header says is refused before it is read,
  // and a pipe at the entry's name is not opened (it would wait for a
  // writer); either is then replaced by the fresh entry.
  WritePicture("data/skybox/test_fr.png", Sky(512, 512, 4));
  const std::vector<QByteArray> fresh = LoadUncached(kFace);
  ASSERT_EQ(Load(kFace), fresh);
  const QStringList entries = Entries();
  ASSERT_EQ(entries.size(), 1);
  const QString path = CacheFolder() + QLatin1Char('/') + entries.front();
  QFile original(path);
  ASSERT_TRUE(original.open(QIODevice::ReadOnly));
  const QByteArray good = original.readAll();
  original.close();
  struct Case {
    const char* what;
    std::function<bool(const QString&)> make;
  };
  const std::vector<Case> cases = {
      {"a sparse file of 64 GB",
       [&good](const QString& at) {
         QFile file(at);
         if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) return false;
         file.write(good);
         // Growing the file keeps the valid header and levels at its start, so only the length is
         // wrong. 1 << 36 is 68719476736 bytes, which needs the 64-bit type.
         return file.resize(qint64{1} << 36);
       }},
      {"a pipe", [](const QString& at) { return ::mkfifo(QFile::encodeName(at), 0600) == 0; }},
  };
  for (const Case& c : cases) {
    // mkfifo fails if the name already exists, so the entry left by the previous round has to go
    // first.
    QFile::remove(path);
    ASSERT_TRUE(c.make(path)) << c.what;
    EXPECT_EQ(Load(kFace), fresh) << c.what;
    // Checked before the open below, since opening a leftover pipe for reading would block the
    // test itself.
    ASSERT_TRUE(QFileInfo(path).isFile()) << c.what;
    QFile rewritten(path);
    ASSERT_TRUE(rewritten.open(QIODevice::ReadOnly)) << c.what;
    EXPECT_EQ(rewritten.readAll(), good) << c.what;
  }
}

TEST_F(CompressedFaceCacheTest, OnlyTheSkysPicturesAreKeptAndOnlyWithAFolder) {
  // Both files hold the same picture, so only their paths can decide which one is kept.
  WritePicture("data/pics/ground.png", Sky(512, 512, 4));
  WritePicture("data/skybox/test_fr.png", Sky(512, 512, 4));
  Load(QStringLiteral("data\\pics\\ground.png"));
  EXPECT_TRUE(Entries().isEmpty());
  LoadUncached(kFace);
  EXPECT_TRUE(Entries().isEmpty());
  // The check takes either slash and ignores case, and these pictures need not exist. A skybox
  // folder deeper down, as under pics, does not count.
  EXPECT_TRUE(IsCachedFacePicture(QStringLiteral("DATA\\SkyBox\\evening_up.png")));
  EXPECT_TRUE(IsCachedFacePicture(QStringLiteral("data/skybox/noon_lf.jpg")));
  EXPECT_FALSE(IsCachedFacePicture(QStringLiteral("data\\pics\\skybox\\a.jpg")));
}

}  // namespace

namespace {

TEST_F(CompressedFaceCacheTest, AStoreRemovesTheEntriesOfOtherBuilds) {
  // Planted beside the folder that the next store uses, to show that a store clears the whole
  // directory with the file in it.
  const QString other = CacheFolder() + QStringLiteral("/0123456789abcdef");
  ASSERT_TRUE(QDir().mkpath(other));
  QFile old(other + QStringLiteral("/old.face"));
  ASSERT_TRUE(old.open(QIODevice::WriteOnly));
  old.write("old");
  old.close();
  WritePicture("data/skybox/test_fr.png", Sky(512, 512, 5));
  Load(kFace);
  EXPECT_FALSE(QFileInfo::exists(other));
  EXPECT_EQ(Entries().size(), 1);
  // Entry paths are relative to the cache folder, so the prefix is the subfolder. The one entry
  // left is thus the new one, not the planted file.
  EXPECT_FALSE(Entries().front().startsWith(QStringLiteral("0123456789abcdef")));
}

}  // namespace
