// The water sprays of the walkthrough (data/effect/): a soft mist puff and
// a cluster of droplets as sprite pictures, and the particle effect
// definitions that fountains (their builders and their models' "fx_bell"
// and "fx_trump" parts), waterfalls, jumping jets and sprinkler heads place
// (in inches and seconds; gravity is 386 inches per second squared).
//
// A spray's start velocity is its "Vel" multiplied component by component
// with the direction its owner gives: fountains, waterfalls and jets hand
// a random vector of a few units, sprinkler nozzles their unit normal.

#include <QImage>
#include <algorithm>
#include <cmath>

#include "content/contentgen.h"
#include "content/spritekit.h"

namespace {

constexpr int kSpriteSize = 64;

using spritekit::Smooth;

// A soft white puff, ragged at its rim, fading to nothing at the edge.
QImage MistPuff() {
  spritekit::PuffShape shape;
  shape.size = kSpriteSize;
  shape.seed = 0x5B2A7;
  shape.waves = 5;
  shape.firstWave = 3;
  shape.rim = 0.9;
  shape.wobble = 0.03;
  shape.opacity = 0.8;
  shape.solid = 0.1;
  return spritekit::RaggedPuff(shape, [](double closeness) {
    const int shade = static_cast<int>(std::lround(225.0 + 30.0 * closeness));
    return qRgb(shade, shade, 255);
  });
}

// A handful of bright round droplets with soft edges, lit from above.
QImage Droplets() {
  QImage picture(kSpriteSize, kSpriteSize, QImage::Format_ARGB32);
  picture.fill(qRgba(235, 245, 255, 0));
  ContentRandom random(0xD207);
  for (int drop = 0; drop < 9; ++drop) {
    const double cx = 0.2 + 0.6 * random.NextDouble();
    const double cy = 0.2 + 0.6 * random.NextDouble();
    const double radius = 0.05 + 0.07 * random.NextDouble();
    for (int y = 0; y < kSpriteSize; ++y) {
      auto* row = reinterpret_cast<QRgb*>(picture.scanLine(y));
      for (int x = 0; x < kSpriteSize; ++x) {
        const double dx = (x + 0.5) / kSpriteSize - cx;
        const double dy = (y + 0.5) / kSpriteSize - cy;
        const double r = std::sqrt(dx * dx + dy * dy) / radius;
        if (r >= 1.0) continue;
        const double alpha = 0.9 * Smooth(1.0, 0.6, r);
        // The upper side of a drop catches the light.
        const double light = std::clamp(0.75 - 0.35 * dy / radius, 0.4, 1.0);
        const int a = std::max(qAlpha(row[x]), static_cast<int>(std::lround(alpha * 255.0)));
        const int c = static_cast<int>(std::lround(200.0 + 55.0 * light));
        row[x] = qRgba(std::min(c, 255), std::min(c + 5, 255), 255, a);
      }
    }
  }
  return picture;
}

QByteArray Lines(std::initializer_list<const char*> lines) {
  QByteArray text;
  for (const char* line : lines) {
    text += line;
    text += "\r\n";
  }
  return text;
}

// The fine mist round the sheet of a bell or a trumpet fountain, where the
// water leaves the nozzle: puffs at rest that swell and sink a little
// along the sheet. The values as they stand in the file.
struct SheetMist {
  const char* file;
  const char* comment;
  const char* accel;
  const char* size[2];
  const char* sizeVel[2];
  const char* life[2];
  const char* maxParticles;
};

QByteArray SheetMistLines(const SheetMist& mist) {
  const QByteArray accel = QByteArray("Accel=") + mist.accel;
  const QByteArray minSize = QByteArray("MinSize=") + mist.size[0];
  const QByteArray maxSize = QByteArray("MaxSize=") + mist.size[1];
  const QByteArray minSizeVel = QByteArray("MinSizeVel=") + mist.sizeVel[0];
  const QByteArray maxSizeVel = QByteArray("MaxSizeVel=") + mist.sizeVel[1];
  const QByteArray minLife = QByteArray("MinLife=") + mist.life[0];
  const QByteArray maxLife = QByteArray("MaxLife=") + mist.life[1];
  const QByteArray maxParticles = QByteArray("MaxParticles=") + mist.maxParticles;
  return Lines({mist.comment, "Type=Particle", "Texture=data\\effect\\mist.tga", "Vel=0,0,0",
                accel.constData(), minSize.constData(), maxSize.constData(),
                minSizeVel.constData(), maxSizeVel.constData(), "MinAngleVel=-40",
                "MaxAngleVel=40", minLife.constData(), maxLife.constData(), "ParticlesSec=8",
                maxParticles.constData(), "Alpha=0.35"});
}

}  // namespace

void GenerateEffects(ContentWriter& out) {
  out.WriteImage(QStringLiteral("effect/mist.tga"), MistPuff(), true);
  out.WriteImage(QStringLiteral("effect/droplets.tga"), Droplets(), true);

  // Fine mist where a fountain's curtain of water meets the basin; the
  // fountain scales the sizes to its spray setting.
  out.WriteFile(QStringLiteral("effect/fountain_spray_sm.txt"),
                Lines({"// Mist where a fountain's water lands.", "Type=Particle",
                       "Texture=data\\effect\\mist.tga", "Vel=3,6,3", "Accel=0,-40,0",
                       "MaxDeltaH=20", "MaxDeltaP=20", "MinSize=3", "MaxSize=5",
                       "MinSizeVel=4", "MaxSizeVel=8", "MinAngleVel=-45", "MaxAngleVel=45",
                       "MinLife=0.6", "MaxLife=1.0", "ParticlesSec=10", "MaxParticles=12",
                       "Alpha=0.45"}));
  // Spray thrown up where a waterfall's sheet lands.
  out.WriteFile(QStringLiteral("effect/waterfall_spray_sm.txt"),
                Lines({"// Spray where a falling sheet of water lands.", "Type=Particle",
                       "Texture=data\\effect\\mist.tga", "Vel=6,6,6", "Accel=0,-60,0",
                       "MaxDeltaH=25", "MaxDeltaP=25", "MinSize=3", "MaxSize=6",
                       "MinSizeVel=5", "MaxSizeVel=10", "MinAngleVel=-40", "MaxAngleVel=40",
                       "MinLife=0.7", "MaxLife=1.2", "ParticlesSec=12", "MaxParticles=16",
                       "Alpha=0.5"}));
  // The fine mist round the crown of a bell fountain, where the water
  // leaves the nozzle ("fx_bell" parts name it), and of a trumpet fountain
  // ("fx_trump"): puffs that swell and sink a little along the sheet.
  const SheetMist sheetMists[] = {
      {"effect/bell.txt", "// Mist round the crown of a bell of water.", "0,-30,0", {"1.5", "3"},
       {"3", "6"}, {"0.5", "0.9"}, "8"},
      {"effect/trump.txt", "// Mist round the mouth of a trumpet of water.", "0,-20,0",
       {"2", "4"}, {"4", "8"}, {"0.6", "1.0"}, "10"},
  };
  for (const SheetMist& mist : sheetMists)
    out.WriteFile(QString::fromLatin1(mist.file), SheetMistLines(mist));
  // Droplets bouncing up where a jumping jet's arc lands; the jet scales
  // the sizes to its splash setting.
  out.WriteFile(QStringLiteral("effect/jumpingjet_splash.txt"),
                Lines({"// Droplets where a jumping jet lands.", "Type=Particle",
                       "Texture=data\\effect\\droplets.tga", "Vel=8,24,8", "Accel=0,-386,0",
                       "MaxDeltaH=15", "MaxDeltaP=15", "MinSize=2", "MaxSize=4",
                       "MinSizeVel=1", "MaxSizeVel=3", "MinLife=0.3", "MaxLife=0.5",
                       "ParticlesSec=30", "MaxParticles=16", "Alpha=0.8"}));
  // The stream out of a sprinkler nozzle, along the nozzle's normal.
  out.WriteFile(QStringLiteral("effect/sprn.txt"),
                Lines({"// A sprinkler nozzle's stream of droplets.", "Type=Particle",
                       "Texture=data\\effect\\droplets.tga", "Vel=240,240,240",
                       "Accel=0,-386,0", "MaxDeltaH=4", "MaxDeltaP=3", "MinSize=2",
                       "MaxSize=3", "MinSizeVel=2", "MaxSizeVel=4", "MinLife=0.9",
                       "MaxLife=1.2", "ParticlesSec=40", "MaxParticles=36", "Alpha=0.7"}));
}
