// The preview file dialog: design thumbnails read from the file and checked
// as bitmaps, picture previews, clearing on a folder change, and the typed
// name following a type change.

#include "app/previewfiledialog.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QDir>
#include <QTemporaryDir>
#include <functional>

#include <sys/stat.h>

#include "app/filedialogs.h"
#include "core/datastream.h"
#include "core/filemgr.h"
#include "core/persist.h"
#include "support/fakeapp.h"

namespace {

// A 4 x 2 bitmap file: left half red, right half blue.
QByteArray SmallBitmap() {
  // BMP keeps the colours exactly, so the thumbnail test can compare pixels for equality rather
  // than within a tolerance.
  QImage picture(4, 2, QImage::Format_RGB32);
  for (int y = 0; y < 2; ++y) {
    for (int x = 0; x < 4; ++x) picture.setPixel(x, y, x < 2 ? qRgb(255, 0, 0) : qRgb(0, 0, 255));
  }
  QByteArray bytes;
  // The buffer writes straight into bytes, which is declared first and so outlives it.
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  picture.save(&buffer, "BMP");
  return bytes;
}

// Puts its own file manager in place for each test. The swap back runs in the destructor body,
// before files_ is destroyed, so the global manager does not point at a dead object.
class PreviewFileDialogTest : public testing::Test {
 protected:
  PreviewFileDialogTest() { previousFiles_ = SetSuperFileMgr(&files_); }
  ~PreviewFileDialogTest() override { SetSuperFileMgr(previousFiles_); }

  QString PathOf(const QString& name) const { return dir_.filePath(name); }

  // A design file of a few settings lines, with the block after a
  // "[Thumbnail]" key when given.
  QString WriteDesign(const QString& name, const QByteArray* thumbnail) {
    const QString path = PathOf(name);
    FileStream file;
    // EXPECT rather than ASSERT, because a gtest ASSERT returns without a value and this method
    // returns a path.
    EXPECT_TRUE(file.Open(path, kOpenWrite, kTextUtf16));
    {
      // The inner block ends the writer's life before Finish is called on the stream it writes to.
      PersistStream writer(&file, false, false);
      writer.WriteRaw(QStringLiteral("FileVersion"), QStringLiteral("209"));
      writer.WriteRaw(QStringLiteral("[Settings]"), QStringView());
      writer.WriteRaw(QStringLiteral("GridSize"), QStringLiteral("24"));
      // A null thumbnail leaves out the key as well as the block, which gives a design that has no
      // thumbnail at all.
      if (thumbnail) {
        writer.WriteRaw(QStringLiteral("[Thumbnail]"), QStringView());
        writer.WriteBlob(thumbnail->constData(), static_cast<uint32_t>(thumbnail->size()));
      }
    }
    EXPECT_TRUE(file.Finish());
    return path;
  }

  FakeApp app_;
  QTemporaryDir dir_;

 private:
  SuperFileMgr files_;
  SuperFileMgr* previousFiles_ = nullptr;
};

}  // namespace

TEST(PreviewBitmapTest, OnlyWholeBitmapFilesAreTaken) {
  const QByteArray good = SmallBitmap();
  // A BMP file header of 14 bytes and an info header of 40 make 54; the "header only" case below
  // stops one byte short of that.
  ASSERT_GE(good.size(), 54);
  const struct {
    const char* name;
    std::function<QByteArray()> bytes;
    bool taken;
  } cases[] = {
      {"whole", [&] { return good; }, true},
      {"stored size one byte more",
       [&] {
         // Bytes 2 to 5 of a BMP hold the file size, lowest byte first, so this header claims one
         // byte more than the data has.
         QByteArray b = good;
         b[2] = char(b[2] + 1);
         return b;
       },
       false},
      {"one byte cut off", [&] { return good.left(good.size() - 1); }, false},
      {"not a bitmap",
       [&] {
         // A BMP begins with the letters BM; the rest of the data stays valid, so the signature
         // alone decides this case.
         QByteArray b = good;
         b[0] = 'P';
         return b;
       },
       false},
      {"header only", [&] { return good.left(53); }, false},
      {"empty", [] { return QByteArray(); }, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(!PreviewFileDialog::BitmapFromBytes(c.bytes()).isNull(), c.taken);
  }
}

TEST(PreviewBitmapTest, DesignExtensionsIgnoreCase) {
  for (const char* path : {"a.hzp", "/x/b.HZP", "c.Hzq"}) EXPECT_TRUE(IsDesignFileExtension(path));
  // The extension must come last and after a dot: "a.hzp.bak" ends in another one, and "hzp" is a
  // bare name.
  for (const char* path : {"a.hzp.bak", "hzp", "a.jpg", ""}) {
    EXPECT_FALSE(IsDesignFileExtension(path)) << path;
  }
}

TEST_F(PreviewFileDialogTest, ADesignsThumbnailIsStretchedOverWhite) {
  const QByteArray bitmap = SmallBitmap();
  const QString path = WriteDesign(QStringLiteral("garden.hzp"), &bitmap);
  // From 4 x 2 to 8 x 6 the width doubles and the height triples, so the colour edge moves from x
  // = 2 to x = 4. In proportion the picture would be only 8 x 4 and leave two rows white.
  const QImage thumbnail = PreviewFileDialog::LoadThumbnail(path, 8, 6);
  ASSERT_EQ(thumbnail.size(), QSize(8, 6));
  // Stretched, not kept in proportion: the halves stay halves.
  EXPECT_EQ(thumbnail.pixel(0, 0), qRgb(255, 0, 0));
  EXPECT_EQ(thumbnail.pixel(3, 5), qRgb(255, 0, 0));
  EXPECT_EQ(thumbnail.pixel(4, 0), qRgb(0, 0, 255));
  EXPECT_EQ(thumbnail.pixel(7, 5), qRgb(0, 0, 255));
}

TEST_F(PreviewFileDialogTest, ThePreviewShowsPicturesAndThumbnailsOnly) {
  const QByteArray bitmap = SmallBitmap();
  QByteArray offByOne = bitmap;
  // The stored size is now one less than the real one, the opposite error to the one in the bitmap
  // test above.
  offByOne[2] = char(offByOne[2] - 1);
  QImage picture(16, 16, QImage::Format_RGB32);
  picture.fill(qRgb(0, 200, 0));
  ASSERT_TRUE(picture.save(PathOf("lawn.png"), "PNG"));
  // A pipe named as a picture: reading it would wait for a writer.
  ASSERT_EQ(mkfifo(PathOf("pipe.png").toLocal8Bit().constData(), 0600), 0);
  QFile text(PathOf("notes.txt"));
  ASSERT_TRUE(text.open(QIODevice::WriteOnly));
  text.write("hello");
  text.close();

  const struct {
    QString path;
    bool shown;
  } cases[] = {
      {WriteDesign(QStringLiteral("with.hzp"), &bitmap), true},
      {WriteDesign(QStringLiteral("photo.HZQ"), &bitmap), true},
      {WriteDesign(QStringLiteral("without.hzp"), nullptr), false},
      {WriteDesign(QStringLiteral("damaged.hzp"), &offByOne), false},
      {PathOf("lawn.png"), true},
      {PathOf("notes.txt"), false},
      {PathOf("missing.png"), false},
      {PathOf("pipe.png"), false},
      {dir_.path(), false},
  };
  // One dialog serves all the cases, so a refused file that follows a shown one, as notes.txt
  // follows lawn.png, must also clear the old picture and label.
  PreviewFileDialog dialog;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path.toStdString());
    dialog.OnFileNameChange(c.path);
    EXPECT_EQ(!dialog.PreviewImage().isNull(), c.shown);
    EXPECT_EQ(dialog.PreviewLabel(), c.shown ? QFileInfo(c.path).fileName() : QString());
    if (c.shown) {
      EXPECT_EQ(dialog.PreviewImage().size(),
                QSize(PreviewFileDialog::kPreviewSide, PreviewFileDialog::kPreviewSide));
    }
  }
  // The last case left the dialog blank; a picture is loaded again so that the folder change has
  // something to clear.
  dialog.OnFileNameChange(PathOf("lawn.png"));
  EXPECT_EQ(dialog.PreviewImage().pixel(64, 64), qRgb(0, 200, 0));
  dialog.OnFolderChange();
  EXPECT_TRUE(dialog.PreviewImage().isNull());
  EXPECT_TRUE(dialog.PreviewLabel().isEmpty());
}

TEST_F(PreviewFileDialogTest, TheDialogsSignalsDriveThePreview) {
  const QByteArray bitmap = SmallBitmap();
  WriteDesign(QStringLiteral("garden.hzp"), &bitmap);
  ASSERT_TRUE(QDir(dir_.path()).mkdir(QStringLiteral("sub")));
  PreviewFileDialog dialog;
  // The stored filter is a run of label and pattern pairs parted by bars, with a double bar at the
  // end.
  dialog.SetStoredFilter(QStringLiteral("Designs (*.hzp)|*.hzp|All files (*.*)|*.*||"));
  dialog.setDirectory(dir_.path());
  // Emitting the dialog's own signals, instead of calling the handlers, also tests that they are
  // connected.
  emit dialog.currentChanged(PathOf("garden.hzp"));
  EXPECT_EQ(dialog.PreviewLabel(), QStringLiteral("garden.hzp"));
  emit dialog.directoryEntered(PathOf("sub"));
  EXPECT_TRUE(dialog.PreviewImage().isNull()) << "another folder clears the preview";
  EXPECT_TRUE(dialog.PreviewLabel().isEmpty());
}

TEST_F(PreviewFileDialogTest, ATypeChangeGivesTheTypedNameTheTypesExtension) {
  PreviewFileDialog dialog;
  dialog.SetStoredFilter(
      QStringLiteral("Designs (*.hzp)|*.hzp|Pictures|*.bmp;*.jpg|All files (*.*)|*.*||"));
  // Entries count from 1. Entry 2 has the patterns *.bmp;*.jpg and gives .jpg, the last of them;
  // entry 3 gives the star of *.*. Only the final extension is replaced, so "my.garden.hzp" keeps
  // "my.garden", and a name with nothing before its extension stays as typed.
  const struct {
    const char* typed;
    int entry;
    const char* result;
  } cases[] = {
      {"Garden.hzp", 3, "Garden.*"},
      {"Garden", 2, "Garden.jpg"},
      {"Garden.jpg", 1, "Garden.hzp"},
      {"my.garden.hzp", 2, "my.garden.jpg"},
      {"", 2, ""},
      {".hzp", 2, ".hzp"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    dialog.SetTypedName(QString::fromLatin1(c.typed));
    dialog.OnTypeChange(c.entry);
    EXPECT_EQ(dialog.TypedName(), QString::fromLatin1(c.result));
  }
  // Through the dialog's own filter choice.
  dialog.SetTypedName(QStringLiteral("Garden"));
  // The name filter list counts from 0, so its first item is entry 1, the designs.
  emit dialog.filterSelected(dialog.nameFilters().at(0));
  EXPECT_EQ(dialog.TypedName(), QStringLiteral("Garden.hzp"));
}
