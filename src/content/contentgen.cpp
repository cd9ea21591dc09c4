#include "content/contentgen.h"
#include "content/wizardstyles.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPainter>
#include <QSvgRenderer>

#include "render/ddsfile.h"
#include "render/picturefile.h"

// ---- ContentRandom.

uint64_t ContentRandom::Next() {
  uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}

double ContentRandom::NextDouble() { return static_cast<double>(Next() >> 11) * 0x1.0p-53; }

int ContentRandom::NextInt(int low, int high) {
  if (high <= low) return low;
  const uint64_t span = static_cast<uint64_t>(high - low) + 1;
  return low + static_cast<int>(Next() % span);
}

// ---- ContentWriter.

ContentWriter::ContentWriter(const QString& root) : root_(root) {
  if (!root_.endsWith(u'/')) root_ += u'/';
}

QString ContentWriter::PathOf(const QString& relative) const { return root_ + relative; }

bool ContentWriter::WriteFile(const QString& relative, const QByteArray& bytes) {
  const QString path = PathOf(relative);
  if (bytes.isEmpty() || !QDir().mkpath(QFileInfo(path).absolutePath())) {
    Fail(relative);
    return false;
  }
  // Unchanged files keep their time, so what depends on them is not remade.
  QFile existing(path);
  if (existing.open(QIODevice::ReadOnly) && existing.readAll() == bytes) {
    written_.append(relative);
    return true;
  }
  existing.close();
  QFile file(path);
  if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size()) {
    Fail(relative);
    return false;
  }
  written_.append(relative);
  return true;
}

bool ContentWriter::WriteImage(const QString& relative, const QImage& picture, bool alpha) {
  if (picture.isNull()) {
    Fail(relative);
    return false;
  }
  const QString extension = QFileInfo(relative).suffix().toLower();
  // JPEG and BMP record a density; left alone it is the running process's
  // screen's, so the same picture would give other bytes in another process.
  QImage fixed = picture;
  fixed.setDotsPerMeterX(3780);  // 96 dots per inch
  fixed.setDotsPerMeterY(3780);
  QByteArray bytes;
  if (extension == QLatin1String("tga")) {
    bytes = WriteTga(picture.convertToFormat(QImage::Format_ARGB32), alpha);
  } else if (extension == QLatin1String("dds")) {
    bytes = WriteDds(picture.convertToFormat(QImage::Format_ARGB32), DdsFormat::kUncompressed32);
  } else {
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    bool ok = false;
    if (extension == QLatin1String("jpg") || extension == QLatin1String("jpeg")) {
      ok = fixed.convertToFormat(QImage::Format_RGB32).save(&buffer, "JPG", 90);
    } else if (extension == QLatin1String("png")) {
      ok = fixed.save(&buffer, "PNG");
    } else if (extension == QLatin1String("bmp")) {
      ok = fixed.convertToFormat(QImage::Format_RGB888).save(&buffer, "BMP");
    }
    if (!ok) bytes.clear();
  }
  return WriteFile(relative, bytes);
}

// ---- Shared by the areas.

QString BitmapResourcePath(int id) { return QStringLiteral("res/%1.png").arg(id); }
QString CursorResourcePath(int id) { return QStringLiteral("res/cursor%1.png").arg(id); }

QImage RenderSvg(const QString& resource, int width, int height) {
  QSvgRenderer renderer(resource);
  if (!renderer.isValid() || width <= 0 || height <= 0) return {};
  QImage picture(width, height, QImage::Format_ARGB32_Premultiplied);
  picture.fill(Qt::transparent);
  QPainter painter(&picture);
  painter.setRenderHint(QPainter::Antialiasing);
  renderer.render(&painter, QRectF(0, 0, width, height));
  painter.end();
  return picture.convertToFormat(QImage::Format_ARGB32);
}

// ---- All of it.

// The stream beds' pebbles and silt (surfaces_streambed.cpp).
void GenerateStreamBedSurfaces(ContentWriter& out);
// The pond liners, bare and gravelled (surfaces_pondliner.cpp).
void GeneratePondLinerSurfaces(ContentWriter& out);
// The plant library and the tree generator's resources (plantlibrary*.cpp).
void GeneratePlantLibrary(ContentWriter& out);
// The boxwood and privet hedges with their leaf cards (hedgepictures.cpp).
void GenerateHedgePictures(ContentWriter& out);
// The walkthrough's birds, butterflies and koi with their animations, and
// the fallback animation (wildlife*.cpp).
void GenerateWildlife(ContentWriter& out);

// The paper pictures of the painted picture styles (papertextures.cpp).
void GeneratePaperTextures(ContentWriter& out);
// The texts the movie dialogs show (movietexts.cpp).
void GenerateMovieTexts(ContentWriter& out);

bool GenerateAll(const QString& root, QStringList* failures) {
  ContentWriter out(root);
  GenerateDefaults(out);
  GenerateUi(out);
  GenerateModels(out);
  GenerateExtras(out);
  GenerateSky(out);
  GenerateSurfaces(out);
  GeneratePoolSurfaces(out);
  GenerateGroundSurfaces(out);
  GenerateStreamBedSurfaces(out);
  GeneratePondLinerSurfaces(out);
  GenerateBuildingSurfaces(out);
  GeneratePavingSurfaces(out);
  GeneratePathSurfaces(out);
  GenerateRoadSurfaces(out);
  GenerateSounds(out);
  GenerateToolbarIcons(out);
  GenerateSkin(out);
  GenerateDantrelSkin(out);
  GenerateDantrelArt(out);
  GenerateObjectModels(out);
  GenerateWashesAndHatches(out);
  GenerateAccentStyles(out);
  GeneratePoolStyles(out);
  GenerateWizardStyles(out);
  GenerateLibraryPictures(out);
  GeneratePlantLibrary(out);
  GenerateHedgePictures(out);
  GenerateRoadDecals(out);
  GenerateHeightMaps(out);
  GenerateFenceStyles(out);
  GenerateFire(out);
  GenerateEffects(out);
  GenerateWildlife(out);
  GeneratePaperTextures(out);
  GenerateMovieTexts(out);
  GenerateSamplePhotos(out);
  GeneratePhotoSampleDesigns(out);
  GenerateMaterialNames(out);
  ContentWriter programFolder(
      QDir::cleanPath(QDir(out.Root()).absoluteFilePath(QStringLiteral(".."))));
  GenerateProgramDefaults(programFolder);
  if (failures) *failures = out.Failures() + programFolder.Failures();
  return out.Failures().isEmpty() && programFolder.Failures().isEmpty();
}
