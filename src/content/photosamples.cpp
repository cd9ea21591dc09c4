// What the suite ships beside the data folder for the photo edition: the
// program folder's default.ini, which names Hortane Pro as the photo
// edition's 3D designer, and one sample design per sample photograph, each
// a new photo design over that photograph with the photograph as its
// preview, which the photo edition's Open Sample offers on a fresh install.
#include <QByteArray>
#include <QDir>
#include <QImage>
#include <QPainter>
#include <QString>
#include <QStringList>

#include "content/contentgen.h"
#include "core/datastream.h"
#include "core/designfile.h"
#include "core/persist.h"
#include "render/texturefile.h"

namespace photosamples_detail {

// The preview picture of a design file: a square of this side.
constexpr int kThumbnailSide = 128;

QString SamplePhotoPath(const QString& name) {
  return QStringLiteral("picture2/background/") + name + QStringLiteral(".jpg");
}

// The photograph fitted whole into the preview square, on white.
QImage Thumbnail(const QImage& photo) {
  QImage picture(kThumbnailSide, kThumbnailSide, QImage::Format_RGB888);
  picture.fill(Qt::white);
  if (photo.isNull()) return picture;
  const QImage scaled = photo.scaled(kThumbnailSide, kThumbnailSide, Qt::KeepAspectRatio,
                                     Qt::SmoothTransformation);
  QPainter painter(&picture);
  painter.drawImage((kThumbnailSide - scaled.width()) / 2,
                    (kThumbnailSide - scaled.height()) / 2, scaled);
  painter.end();
  return picture;
}

// A new photo design whose background picture is the photograph (its
// stored path, relative to the program folder). Every setting not written
// keeps the new design's value when the design is opened; the objects
// block is whole and empty.
QByteArray SampleDesign(const QString& storedPhotoPath, const QImage& thumbnail) {
  DynMemStream memory;
  static const uint8_t kByteOrderMark[2] = {0xFF, 0xFE};
  memory.Write(kByteOrderMark, 2);
  {
    PersistStream stream(&memory, false, false);
    stream.WriteString("CustomDataOffset", u"0000000000");
    stream.WriteFileVersion(kPhotoDesignFileVersion);
    stream.WriteInt("[Settings]", kDesignSettingsVersion);
    stream.WriteBool("BackPicEnabled", 1);
    stream.WriteString("BackPicTex", storedPhotoPath);
    stream.WriteInt("[SceneObjects]", 0);
    stream.WriteString("[Class]", QStringLiteral("END_OBJECTS"));
    stream.WriteInt("FilterCount", 0);
    stream.WriteRaw("[PriceList]", u"");
    DynMemStream bitmap;
    if (WriteBitmapStream(bitmap, thumbnail, nullptr)) {
      stream.WriteRaw(QStringLiteral("[Thumbnail]"), QStringView());
      stream.WriteBlob(bitmap.Data(), bitmap.GetSize());
    }
  }
  return QByteArray(reinterpret_cast<const char*>(memory.Data()),
                    static_cast<qsizetype>(memory.GetSize()));
}

}  // namespace photosamples_detail

QString PhotoSampleDesignPath(const QString& photoName) {
  return QStringLiteral("samples/photo/") + photoName + QStringLiteral(".hzq");
}

void GeneratePhotoSampleDesigns(ContentWriter& out) {
  namespace detail = photosamples_detail;
  for (const QString& name : SamplePhotoNames()) {
    const QImage photo(out.PathOf(detail::SamplePhotoPath(name)));
    if (photo.isNull()) {
      out.Fail(PhotoSampleDesignPath(name));
      continue;
    }
    const QString stored =
        QStringLiteral("data\\") + detail::SamplePhotoPath(name).replace(u'/', u'\\');
    out.WriteFile(PhotoSampleDesignPath(name),
                  detail::SampleDesign(stored, detail::Thumbnail(photo)));
  }
}

QByteArray ProgramDefaultsIni() {
  // The photo edition hands its 3-D designs to the full edition, which the
  // suite installs beside it; image 123 of the tool bar strip is the 3D
  // Design Wizard's own.
  return QByteArrayLiteral(
      "[Default_PHOTO]\r\n"
      "Designer=hortane-pro\r\n"
      "DesignerName=Hortane Pro\r\n"
      "DesignerIcon=0\r\n"
      "DesignerSceneExt=hzp\r\n");
}

void GenerateProgramDefaults(ContentWriter& programFolder) {
  programFolder.WriteFile(QStringLiteral("default.ini"), ProgramDefaultsIni());
}
