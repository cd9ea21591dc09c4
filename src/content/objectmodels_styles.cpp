// Style files of decks and fences: key=value text in the persistence
// format (UTF-16 with a byte-order mark), the keys in the order their
// readers take them. Values name the generated models and textures.
//
// Also the light effect definitions that the lamps' "fx_" parts name
// ("fx_pointlight", "fx_spotlight"): plain key=value text in data/effect.
// The light objects set colour, reach and beam from their own properties;
// these are the values of a lamp that is used as it comes.
#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QString>
#include <algorithm>
#include <functional>
#include <vector>

#include "content/contentgen.h"
#include "content/datafolderscope.h"
#include "content/objectmodels_parts.h"
#include "core/datastream.h"
#include "core/objectmaterial.h"
#include "core/persist.h"
#include "core/viewmaterial.h"
#include "content/stylepreviews.h"

namespace objectmodels {

namespace {

QByteArray KeyValueFile(const std::function<void(PersistStream&)>& write) {
  DynMemStream memory;
  static const uint8_t kByteOrderMark[2] = {0xFF, 0xFE};
  memory.Write(kByteOrderMark, 2);
  {
    PersistStream out(&memory, false, false);
    write(out);
  }
  const std::vector<uint8_t>& bytes = memory.Content();
  return QByteArray(reinterpret_cast<const char*>(bytes.data()),
                    static_cast<qsizetype>(bytes.size()));
}

// The deck styles. Each names a cap and a base trim of the generated post
// models and carries the three material blocks (decking, fascia,
// skirting): a deck reads its textures from them, so a style without them
// would leave its surfaces bare.
struct DeckStyleLook {
  const char* decking;       // decking texture, also the posts' and rails'
  float balusterWidth;
  float topRailHeight;
  float balusterSpacing;
  const char* capStyle;
  bool defaultPosts;
  float postSize;
  float postSpacing;
  bool postsInside;
  bool defaultTopRail;
  int topRailIndex;
  bool defaultBottomRail;
  int bottomRailIndex;
  bool defaultBalusters;
  const char* baluster;
  bool addSkirting;
  const char* trimStyle;
};

void WriteMaterial(PersistStream& out, const char* texture) {
  ObjectMaterial material;
  material.SetTextureByName(QString::fromLatin1(texture));
  material.Save(out);
}

void WriteDeckStyle(PersistStream& out, const DeckStyleLook& look) {
  const QString wood = QStringLiteral("data\\deck_fence\\wood8.jpg");
  const QString post = QString::fromLatin1(look.decking);
  out.WriteInt("Version", 201);
  out.WriteFloat("FasciaHeight", 9.5f);
  out.WriteFloat("BoardDir", 0);
  out.WriteFloat("BalusterWidth", look.balusterWidth);
  out.WriteFloat("TopRailHeight", look.topRailHeight);
  out.WriteFloat("BalusterSpacing", look.balusterSpacing);
  out.WriteString("CapStyle", QString::fromLatin1(look.capStyle));
  out.WriteBool("DefaultRailPosts", look.defaultPosts);
  out.WriteString("RailPostTexture", post);
  out.WriteFloat("RailPostSize", look.postSize);
  out.WriteFloat("RailPostSpacing", look.postSpacing);
  out.WriteBool("RailPostInside", look.postsInside);
  out.WriteBool("DefaultTopRail", look.defaultTopRail);
  out.WriteString("TopRailTexture", post);
  out.WriteInt("TopRailIndex", look.topRailIndex);
  out.WriteBool("DefaultBottomRail", look.defaultBottomRail);
  out.WriteString("BottomRailTexture", post);
  out.WriteInt("BottomRailIndex", look.bottomRailIndex);
  out.WriteBool("AddSupportBlocks", 1);
  out.WriteBool("DefaultBalusters", look.defaultBalusters);
  out.WriteString("BalusterModel", QString::fromLatin1(look.baluster));
  out.WriteFloat("BalusterWidth", look.balusterWidth);
  out.WriteFloat("BalusterSpacing", look.balusterSpacing);
  out.WriteBool("DefaultFascia", 1);
  out.WriteFloat("FasciaHeight", 9.5f);
  out.WriteBool("DefaultFrame", 0);
  out.WriteString("FrameTexture", wood);
  out.WriteBool("AddSkirting", look.addSkirting);
  out.WriteBool("AutoSkirtingHeight", 1);
  out.WriteFloat("SkirtingHeight", 36);
  out.WriteBool("AddSkirtingTrim", 1);
  out.WriteUInt("SkirtingTrimColor", 0xFFFFFFFFu);
  out.WriteString("PostTrimStyle", QString::fromLatin1(look.trimStyle));
  // The decking's plan shows its own texture.
  ViewMaterial decking;
  decking.GetMainMaterial().SetTextureByName(QString::fromLatin1(look.decking));
  decking.Save(out);
  WriteMaterial(out, look.decking);
  WriteMaterial(out, "data\\accessory\\texture\\Lattice4.jpg");
}

// Style 4 is what new decks take: wooden posts with pyramid caps, 2 x 4
// rails and the square metal balusters, a plain fascia and no skirting.
constexpr DeckStyleLook kDeckStyles[] = {
    // 1: all wood, flat caps, wider balusters.
    {"data\\deck_fence\\wood11.jpg", 1.5f, 36, 4, "Flat1", false, 3.5f, 72, false, false, 0,
     false, 0, true, "data\\deck_fence\\baluster\\Metal5.qvm", false, "None"},
    // 2: dark boards, posts set inside the edge with base trims, skirting.
    {"data\\deck_fence\\wood12.jpg", 1.5f, 36, 4, "Ball1", false, 5.5f, 96, true, false, 1,
     false, 0, true, "data\\deck_fence\\baluster\\Metal5.qvm", true, "Pyramid1"},
    // 3: a low railing with the railing flush over the posts.
    {"data\\deck_fence\\wood8.jpg", 1.5f, 30, 4, "", false, 3.5f, 60, false, false, 1, true, 0,
     true, "data\\deck_fence\\baluster\\Metal5.qvm", false, "None"},
    // 4: the default.
    {"data\\deck_fence\\wood8.jpg", 0.75f, 36, 4, "Pyramid1", true, 3.5f, 72, false, true, 1,
     true, 0, true, "data\\deck_fence\\baluster\\Metal5.qvm", false, "Pyramid1"},
};

// The colour of a style's boards in its preview: the generated decking
// textures' middle tones.
QColor DeckingColour(const char* decking) {
  const QByteArray name(decking);
  if (name.endsWith("wood11.jpg")) return QColor(176, 128, 84);
  if (name.endsWith("wood12.jpg")) return QColor(104, 70, 48);
  return QColor(150, 100, 62);
}

// A style's preview, as the picker shows it: a stretch of the deck seen
// from the side against sky and lawn, the deck edge with its fascia (and
// skirting down to the ground where the style adds it), the railing posts
// with their caps, the top and bottom rails and the balusters at the
// style's width and spacing.
QImage DeckStylePreview(const DeckStyleLook& look) {
  const int side = kStylePreviewSize;
  QImage picture(side, side, QImage::Format_RGB32);
  QPainter painter(&picture);
  QLinearGradient sky(0, 0, 0, side);
  sky.setColorAt(0, QColor(150, 190, 228));
  sky.setColorAt(1, QColor(214, 230, 240));
  painter.fillRect(picture.rect(), sky);
  const double groundY = side * 0.86;
  painter.fillRect(QRectF(0, groundY, side, side - groundY), QColor(98, 138, 70));

  // 96 inches of deck across the picture; the deck floor 30 inches up.
  const double s = side / 96.0;
  const double floorY = groundY - 30 * s;
  const QColor wood = DeckingColour(look.decking);
  const QColor shade = wood.darker(140);
  const QColor metal(52, 52, 56);
  const double fascia = 9.5 * s;
  painter.fillRect(QRectF(0, floorY, side, fascia), shade);
  if (look.addSkirting) {
    // Lattice skirting from the fascia to the ground.
    painter.fillRect(QRectF(0, floorY + fascia, side, groundY - floorY - fascia),
                     QColor(238, 236, 228));
    painter.setPen(QPen(QColor(170, 166, 156), 1));
    for (double x = -side; x < side; x += 6)
      painter.drawLine(QPointF(x, groundY), QPointF(x + groundY - floorY - fascia, floorY + fascia));
  } else {
    // The framing's posts under an open deck.
    for (double x = 10; x < side; x += 40 * s)
      painter.fillRect(QRectF(x, floorY + fascia, 4 * s, groundY - floorY - fascia), shade);
  }

  // Rails and balusters between the posts.
  const double top = floorY - look.topRailHeight * s;
  const double rail = std::max(2.0, 3.5 * s);
  const double bottom = floorY - 4 * s;
  const double pitch = std::max(2.0, (look.balusterWidth + look.balusterSpacing) * s);
  const double baluster = std::max(1.0, look.balusterWidth * s);
  const QColor balusterColour = look.defaultBalusters ? metal : wood;
  for (double x = 2; x < side; x += pitch)
    painter.fillRect(QRectF(x, top + rail, baluster, bottom - top - rail), balusterColour);
  painter.fillRect(QRectF(0, top, side, rail), wood);
  painter.fillRect(QRectF(0, bottom - rail / 2, side, rail), wood.darker(115));

  // Posts at the style's spacing (two or three in the picture), each with
  // a cap unless the style has none.
  const double post = std::max(3.0, look.postSize * s);
  const double spacing = std::min<double>(look.postSpacing, 60.0) * s;
  for (double x = side / 2.0 - spacing; x < side; x += spacing) {
    const double left = x - post / 2;
    painter.fillRect(QRectF(left, top - 3 * s, post, floorY - top + 3 * s), wood.lighter(108));
    painter.fillRect(QRectF(left + post - 1, top - 3 * s, 1, floorY - top + 3 * s), shade);
    if (look.capStyle[0] != '\0') {
      painter.setPen(Qt::NoPen);
      painter.setBrush(wood.darker(120));
      painter.drawRect(QRectF(left - 1, top - 5 * s, post + 2, 2 * s));
    }
  }
  painter.end();
  return picture;
}

// The default fence style: a 6-foot dog-ear board fence with three rails
// and pyramid post caps.
void WriteFenceStyle(PersistStream& out) {
  out.WriteString("[Class]", u"Fence");
  out.WriteFloat("PostHeight", 72);
  out.WriteFloat("BoardWidth", 5.5f);
  out.WriteFloat("BoardHeight", 72);
  out.WriteFloat("BoardSpacing", 0.5f);
  out.WriteFloat("BoardOffset", 2);
  out.WriteFloat("PostSpacing", 96);
  out.WriteFloat("RailOffset", 8);
  out.WriteInt("RailStyle", 0);
  out.WriteInt("BoardStyle", 2);
  out.WriteString("CapStyle", u"Pyramid1");
  out.WriteInt("NumRails", 3);
  out.WriteString("Texture", u"data\\deck_fence\\wood11.jpg");
  out.WriteBool("ShadowBox", 0);
}

// A light effect definition; angles in degrees, distances in inches.
QByteArray LightDefinition(const char* comment, const char* type, int inner, int outer,
                           int nearDist, int farDist) {
  QByteArray text;
  text += "// ";
  text += comment;
  text += "\r\nType=Light\r\nLightType=";
  text += type;
  text += "\r\nColor=1.000000,0.930000,0.800000";
  text += "\r\nOuterInner=" + QByteArray::number(inner);
  text += "\r\nOuterAngle=" + QByteArray::number(outer);
  text += "\r\nNearDist=" + QByteArray::number(nearDist);
  text += "\r\nFarDist=" + QByteArray::number(farDist);
  text += "\r\nCastShadows=0\r\nAddCorona=1\r\nCoronaTex=corona_garden_point.bmp";
  text += "\r\nCoronaUsesAngles=";
  text += qstrcmp(type, "Point") == 0 ? "0" : "1";
  text += "\r\n";
  return text;
}

}  // namespace

void GenerateStyleFiles(ContentWriter& out) {
  // The deck styles' material blocks write their textures as stored paths.
  const DataFolderScope storedPaths(out);
  out.WriteFile(QStringLiteral("effect/pointlight.txt"),
                LightDefinition("A lamp shining all round.", "Point", 360, 360, 6, 120));
  out.WriteFile(QStringLiteral("effect/spotlight.txt"),
                LightDefinition("A lamp shining in a cone along its part's normal.", "Spot", 40, 60,
                                12, 360));
  int number = 1;
  for (const DeckStyleLook& look : kDeckStyles) {
    out.WriteFile(QStringLiteral("deck_fence/deck_style/Deck Style%1.sty").arg(number),
                  KeyValueFile([&look](PersistStream& stream) { WriteDeckStyle(stream, look); }));
    // The picker's picture of the style (without it the picker shows the
    // generic style picture, a house).
    out.WriteImage(QStringLiteral("deck_fence/deck_style/preview/preview_Deck Style%1.bmp")
                       .arg(number),
                   DeckStylePreview(look));
    ++number;
  }
  out.WriteFile(QStringLiteral("deck_fence/fence_style/fence style1.sty"),
                KeyValueFile(WriteFenceStyle));
}

}  // namespace objectmodels
