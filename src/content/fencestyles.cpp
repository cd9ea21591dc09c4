// The board fence styles of data/deck_fence/fence_style: the style files
// (key=value text in the persistence format, UTF-16 with a byte-order mark,
// the keys in the order a fence reads them), a preview picture of each
// drawn as a front view of two bays, and the fence textures the styles name
// beside the generated woods.
//
// "fence style1.sty" is written with the other style files
// (objectmodels_styles.cpp); its preview is drawn here with the rest.

#include <QByteArray>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QString>
#include <algorithm>
#include <cmath>
#include <vector>

#include "content/contentgen.h"
#include "content/texturekit.h"
#include "core/datastream.h"
#include "core/persist.h"

namespace {

using namespace texturekit;

constexpr int kTextureSide = 256;
constexpr int kPreviewSide = 112;

// Rows of kLooks fill this struct by position, so a new or moved field has to be changed in every
// row; two neighbouring floats swapped by mistake would still compile. Lengths share one unit:
// StyleFile writes them unchanged and Preview multiplies them by its scale.
struct FenceLook {
  const char* name;  // file base name
  bool written;      // false: written with the other style files
  float postHeight;
  float boardWidth;
  float boardHeight;
  float boardSpacing;
  float boardOffset;
  float postSpacing;
  float railOffset;
  // A value of 1 makes Preview leave the boards out and paint the rails in the full wood colour.
  // With any other value the rails get the darkest shade, since boards cover them.
  int railStyle;
  int boardStyle;
  // Compared by exact text in Preview. "None" matches no case there, so the post stays bare.
  const char* cap;
  int numRails;
  const char* texture;
  // In the preview this shades every second board of a bay, so that it seems to stand behind its
  // neighbours.
  bool shadowBox;
  QRgb colour;  // the texture's colour, for the preview
};

constexpr QRgb kWood = 0xFFB08A5C;
constexpr QRgb kDarkWood = 0xFF7A5C40;
constexpr QRgb kCedar = 0xFFA8643C;
constexpr QRgb kWhite = 0xFFEDEBE4;
constexpr QRgb kGray = 0xFF9A968E;

const char* const kWood11 = "data\\deck_fence\\wood11.jpg";
const char* const kWood12 = "data\\deck_fence\\wood12.jpg";
// This picture and the two below are painted by GenerateFenceStyles under the same file names, so
// a rename has to be made in both places.
const char* const kCedarTexture = "data\\deck_fence\\cedar_fence.jpg";
const char* const kWhiteTexture = "data\\deck_fence\\white_paint.jpg";
const char* const kGrayTexture = "data\\deck_fence\\weathered_gray.jpg";

// The name becomes part of the output file names, so it has to be unique among the rows.
const FenceLook kLooks[] = {
    {"fence style1", false, 72, 5.5f, 72, 0.5f, 2, 96, 8, 0, 2, "Pyramid1", 3, kWood11, false,
     kWood},
    {"Picket", true, 42, 3.5f, 40, 2.5f, 3, 96, 6, 0, 3, "Ball1", 2, kWhiteTexture, false, kWhite},
    {"Privacy", true, 72, 5.5f, 72, 0.25f, 1, 96, 8, 0, 0, "Flat1", 3, kWood11, false, kWood},
    {"Split Rail", true, 42, 6, 42, 1, 0, 120, 10, 1, 0, "None", 2, kWood12, false, kDarkWood},
    {"Ranch", true, 48, 6, 48, 1, 0, 96, 6, 1, 0, "Flat1", 3, kWhiteTexture, false, kWhite},
    {"Shadowbox", true, 72, 5.5f, 70, 3, 2, 96, 8, 0, 0, "Pyramid1", 3, kCedarTexture, true,
     kCedar},
    {"Lattice Screen", true, 72, 1.5f, 70, 1.5f, 2, 72, 8, 0, 0, "Flat1", 3, kCedarTexture, true,
     kCedar},
    {"Dog Ear Cedar", true, 72, 5.5f, 72, 0.5f, 2, 96, 8, 0, 2, "None", 3, kCedarTexture, false,
     kCedar},
    {"French Gothic Picket", true, 48, 3.5f, 46, 2, 4, 96, 6, 0, 4, "Pyramid1", 2, kWhiteTexture,
     false, kWhite},
    {"Contemporary", true, 60, 5.5f, 60, 0.5f, 0, 96, 6, 0, 5, "Flat1", 2, kGrayTexture, false,
     kGray},
    {"Mediterranean", true, 72, 5.5f, 70, 0.75f, 2, 96, 8, 0, 6, "Ball1", 3, kWood11, false, kWood},
    {"Round Top Picket", true, 36, 3.5f, 34, 2.5f, 3, 96, 5, 0, 1, "None", 2, kWhiteTexture, false,
     kWhite},
    {"Horse Fence", true, 54, 6, 54, 1, 0, 96, 6, 1, 0, "Pyramid1", 4, kGrayTexture, false, kGray},
};

QByteArray StyleFile(const FenceLook& look) {
  DynMemStream memory;
  // The mark goes straight into the memory stream ahead of the persistence stream, because it has
  // to be the first two bytes of the file. FF FE marks UTF-16 with the low byte first.
  static const uint8_t kByteOrderMark[2] = {0xFF, 0xFE};
  memory.Write(kByteOrderMark, 2);
  {
    // The inner scope ends this stream's life before the bytes are collected below, while the
    // memory it writes to lives on.
    PersistStream out(&memory, false, false);
    out.WriteString("[Class]", u"Fence");
    out.WriteFloat("PostHeight", look.postHeight);
    out.WriteFloat("BoardWidth", look.boardWidth);
    out.WriteFloat("BoardHeight", look.boardHeight);
    out.WriteFloat("BoardSpacing", look.boardSpacing);
    out.WriteFloat("BoardOffset", look.boardOffset);
    out.WriteFloat("PostSpacing", look.postSpacing);
    out.WriteFloat("RailOffset", look.railOffset);
    out.WriteInt("RailStyle", look.railStyle);
    out.WriteInt("BoardStyle", look.boardStyle);
    out.WriteString("CapStyle", QString::fromLatin1(look.cap));
    out.WriteInt("NumRails", look.numRails);
    out.WriteString("Texture", QString::fromLatin1(look.texture));
    out.WriteBool("ShadowBox", look.shadowBox ? 1 : 0);
  }
  const std::vector<uint8_t>& bytes = memory.Content();
  // The constructor copies the bytes, so the result stays valid after the local memory stream is
  // gone.
  return QByteArray(reinterpret_cast<const char*>(bytes.data()),
                    static_cast<qsizetype>(bytes.size()));
}

// ---- Previews: a front view of two bays on the ground under a sky.

// The outline of a board of the style from x0 to x1, base to top (picture
// coordinates, y down).
QPainterPath BoardOutline(int style, double x0, double x1, double base, double top) {
  // Each case starts at the lower right corner and works its way up and leftwards over the top;
  // closing the path then draws the left edge. The tops are cut from the board's width, so a wider
  // board gets a deeper shape.
  const double w = x1 - x0, mid = (x0 + x1) / 2;
  QPainterPath path(QPointF(x0, base));
  path.lineTo(x1, base);
  switch (style) {
    case 1:  // round
      path.lineTo(x1, top + w / 2);
      // The arc starts at the right end of the circle, where the line above stopped, and turns
      // anticlockwise over the top to the left edge.
      path.arcTo(QRectF(x0, top, w, w), 0, 180);
      break;
    case 2:  // dog ear
      path.lineTo(x1, top + w / 4);
      // The cut is a quarter of the width both across and down, so it runs at 45 degrees: a 5.5
      // wide board loses 1.375 each way.
      path.lineTo(mid + w / 4, top);
      path.lineTo(mid - w / 4, top);
      path.lineTo(x0, top + w / 4);
      break;
    case 3:  // gothic
    case 4:  // french gothic
      path.lineTo(x1, top + w);
      path.quadTo(x1, top + w / 3, mid, top);
      path.quadTo(x0, top + w / 3, x0, top + w);
      break;
    case 5:  // contemporary: a slanted top
      path.lineTo(x1, top);
      path.lineTo(x0, top + w / 3);
      break;
    case 6:  // mediterranean: a hollow top
      path.lineTo(x1, top);
      // A quadratic curve reaches only halfway to its control point, so the hollow is a quarter of
      // the width deep.
      path.quadTo(mid, top + w / 2, x0, top);
      break;
    default:
      path.lineTo(x1, top);
      path.lineTo(x0, top);
      break;
  }
  path.closeSubpath();
  return path;
}

QImage Preview(const FenceLook& look) {
  QImage picture(kPreviewSide, kPreviewSide, QImage::Format_RGB32);
  QPainter painter(&picture);
  painter.setRenderHint(QPainter::Antialiasing, true);
  QLinearGradient sky(0, 0, 0, kPreviewSide);
  sky.setColorAt(0, QColor(150, 190, 228));
  sky.setColorAt(1, QColor(214, 230, 240));
  painter.fillRect(picture.rect(), sky);
  const double groundY = kPreviewSide * 0.82;
  painter.fillRect(QRectF(0, groundY, kPreviewSide, kPreviewSide - groundY), QColor(98, 138, 70));

  // A bay of the post spacing (shortened to 96 where longer) and the start
  // of the next one fill the picture's width.
  const double bay = std::min<double>(look.postSpacing, 96.0);
  // The 104 pixels right of the first post's centre hold 1.4 bays. For a bay of 96 that gives
  // about 0.77 pixels per unit, with the second post near x = 82.
  const double scale = (kPreviewSide - 8) / (1.4 * bay);
  const double tallest = std::max(look.postHeight, look.boardHeight) * scale;
  // Shrinks a fence that would come within 8 pixels of the picture's top, which keeps room for the
  // caps. Both directions shrink together, so proportions hold.
  const double fit = tallest > groundY - 8 ? (groundY - 8) / tallest : 1.0;
  const double s = scale * fit;
  const double left = 8;
  const QColor wood = QColor::fromRgb(look.colour);
  const QColor shade = wood.darker(135);
  const QColor back = wood.darker(165);
  // This pen stays set for the outlines of the boards and the ball caps; the fillRect and fillPath
  // calls don't use it.
  painter.setPen(QPen(shade.darker(130), 0.6));

  // Rails behind the boards.
  const double post = 3.5 * s;
  // A minimum of 1.5 pixels keeps rails visible at small scales.
  const double railThickness = std::max(1.5, 3.5 * s);
  std::vector<double> rails;
  if (look.numRails == 1) {
    rails.push_back(look.postHeight / 2);
  } else if (look.numRails > 1) {
    const double inset = look.railOffset + 1.75;
    // The first and last rail centres lie equally far from the ground and the post top, with the
    // others spread evenly between. For a 72 post, offset 8 and 3 rails they are 9.75, 36 and
    // 62.25. The lower limit on y1 stops the order reversing on a very short post.
    const double y0 = inset, y1 = std::max(double(look.postHeight) - inset, y0);
    for (int i = 0; i < look.numRails; ++i)
      rails.push_back(y0 + (y1 - y0) * i / (look.numRails - 1));
  }
  for (double r : rails)
    painter.fillRect(QRectF(left, groundY - r * s - railThickness / 2, 2 * bay * s, railThickness),
                     look.railStyle == 1 ? wood : back);

  // Boards, spread as the fence spreads them.
  if (look.railStyle != 1) {
    for (int b = 0; b < 2; ++b) {
      const double x0 = left + b * bay * s;
      // The clear width between two posts, each 3.5 wide and centred on a bay's end.
      const double usable = bay - 3.5;
      const int n =
          static_cast<int>((bay - look.boardSpacing - 3.5) / (look.boardSpacing + look.boardWidth));
      if (n < 1) continue;
      // The spacing in the style only decides how many boards fit; the leftover is then shared
      // equally, including a gap at each post. With a 96 bay, 5.5 boards and 0.5 spacing, 92 / 6
      // gives 15 boards, and the 16 gaps become 10 / 16 = 0.625.
      const double gap = (usable - n * look.boardWidth) / (n + 1);
      for (int i = 0; i < n; ++i) {
        const double bx = x0 + (1.75 + gap + i * (gap + look.boardWidth)) * s;
        const bool behind = look.shadowBox && i % 2 == 1;
        const QPainterPath board =
            BoardOutline(look.boardStyle, bx, bx + look.boardWidth * s,
                         groundY - look.boardOffset * s, groundY - look.boardHeight * s);
        painter.fillPath(board, behind ? shade : wood);
        painter.drawPath(board);
      }
    }
  }

  // Posts and caps.
  for (int p = 0; p <= 2; ++p) {
    const double cx = left + p * bay * s;
    const QRectF body(cx - post / 2, groundY - look.postHeight * s, post, look.postHeight * s);
    painter.fillRect(body, shade);
    const QString cap = QString::fromLatin1(look.cap);
    const double top = body.top();
    if (cap == QLatin1String("Pyramid1")) {
      QPainterPath roof(QPointF(cx - post * 0.65, top));
      roof.lineTo(cx + post * 0.65, top);
      roof.lineTo(cx, top - post * 0.7);
      roof.closeSubpath();
      painter.fillPath(roof, wood.darker(115));
    } else if (cap == QLatin1String("Flat1")) {
      painter.fillRect(QRectF(cx - post * 0.8, top - post * 0.45, post * 1.6, post * 0.45),
                       wood.darker(115));
    } else if (cap == QLatin1String("Ball1")) {
      painter.setBrush(wood.darker(115));
      // The centre is one radius above the post, so the ball rests on its top.
      painter.drawEllipse(QPointF(cx, top - post * 0.6), post * 0.6, post * 0.6);
      painter.setBrush(Qt::NoBrush);
    }
  }
  painter.end();
  return picture;
}

// ---- Textures: painted and weathered boards and cedar.

QImage Planks(uint64_t seed, const Rgb& dark, const Rgb& light, double grainWeight) {
  // Fixed seeds keep the two patterns the same on every run; the offset of 7 gives the blotches a
  // seed of their own.
  const Fractal grain(seed, 32, 3, 3);
  const Fractal blotches(seed + 7, 4, 4, 2);
  QImage picture(kTextureSide, kTextureSide, QImage::Format_RGB32);
  for (int y = 0; y < kTextureSide; ++y) {
    auto* row = reinterpret_cast<QRgb*>(picture.scanLine(y));
    for (int x = 0; x < kTextureSide; ++x) {
      const double u = double(x) / kTextureSide, v = double(y) / kTextureSide;
      // The weights add up to 1, so a higher grainWeight trades blotches for grain: cedar at 0.8
      // is mostly grain, white paint at 0.35 mostly blotches.
      double t = grainWeight * grain.At(u, v) + (1 - grainWeight) * blotches.At(u, v);
      t = Contrast(t, 1.4);
      // A joint at the picture's edge: boards side by side when tiled.
      const double edge = (x < 2 || x >= kTextureSide - 1) ? 0.55 : 1.0;
      // Two darkened columns on the left and one on the right meet when tiled, giving a joint
      // three pixels wide.
      row[x] = ToRgb(Scale(Mix(dark, light, t), edge));
    }
  }
  return picture;
}

}  // namespace

void GenerateFenceStyles(ContentWriter& out) {
  for (const FenceLook& look : kLooks) {
    const QString name = QString::fromLatin1(look.name);
    // A row that isn't written here still gets its preview below.
    if (look.written)
      out.WriteFile(QStringLiteral("deck_fence/fence_style/%1.sty").arg(name), StyleFile(look));
    out.WriteImage(QStringLiteral("deck_fence/fence_style/preview/preview_%1.bmp").arg(name),
                   Preview(look));
  }
  out.WriteImage(QStringLiteral("deck_fence/cedar_fence.jpg"),
                 Planks(3401, {130, 70, 40}, {190, 118, 76}, 0.8));
  out.WriteImage(QStringLiteral("deck_fence/white_paint.jpg"),
                 Planks(3402, {214, 212, 204}, {246, 245, 240}, 0.35));
  out.WriteImage(QStringLiteral("deck_fence/weathered_gray.jpg"),
                 Planks(3403, {112, 108, 100}, {176, 172, 162}, 0.7));
}
