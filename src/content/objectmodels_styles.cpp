// Style files of decks and fences: key=value text in the persistence
// format (UTF-16 with a byte-order mark), the keys in the order their
// readers take them. Values name the generated models and textures.
//
// Also the light effect definitions that the lamps' "fx_" parts name
// ("fx_pointlight", "fx_spotlight"): plain key=value text in data/effect.
// The light objects set colour, reach and beam from their own properties;
// these are the values of a lamp that is used as it comes.
#include <QByteArray>
#include <QString>
#include <functional>
#include <vector>

#include "content/contentgen.h"
#include "content/objectmodels_parts.h"
#include "core/datastream.h"
#include "core/persist.h"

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

// The default deck style: wooden posts with pyramid caps, 2 x 4 rails and
// the square metal balusters, a plain fascia and no skirting. The material
// blocks are left out: the deck keeps its default decking, fascia and
// skirting materials.
void WriteDeckStyle(PersistStream& out) {
  const QString wood = QStringLiteral("data\\deck_fence\\wood8.jpg");
  out.WriteInt("Version", 201);
  out.WriteFloat("FasciaHeight", 9.5f);
  out.WriteFloat("BoardDir", 0);
  out.WriteFloat("BalusterWidth", 0.75f);
  out.WriteFloat("TopRailHeight", 36);
  out.WriteFloat("BalusterSpacing", 4);
  out.WriteString("CapStyle", u"Pyramid1");
  out.WriteBool("DefaultRailPosts", 1);
  out.WriteString("RailPostTexture", wood);
  out.WriteFloat("RailPostSize", 3.5f);
  out.WriteFloat("RailPostSpacing", 72);
  out.WriteBool("RailPostInside", 0);
  out.WriteBool("DefaultTopRail", 1);
  out.WriteString("TopRailTexture", wood);
  out.WriteInt("TopRailIndex", 1);
  out.WriteBool("DefaultBottomRail", 1);
  out.WriteString("BottomRailTexture", wood);
  out.WriteInt("BottomRailIndex", 0);
  out.WriteBool("AddSupportBlocks", 1);
  out.WriteBool("DefaultBalusters", 1);
  out.WriteString("BalusterModel", u"data\\deck_fence\\baluster\\Metal5.qvm");
  out.WriteFloat("BalusterWidth", 0.75f);
  out.WriteFloat("BalusterSpacing", 4);
  out.WriteBool("DefaultFascia", 1);
  out.WriteFloat("FasciaHeight", 9.5f);
  out.WriteBool("DefaultFrame", 0);
  out.WriteString("FrameTexture", wood);
  out.WriteBool("AddSkirting", 0);
  out.WriteBool("AutoSkirtingHeight", 1);
  out.WriteFloat("SkirtingHeight", 36);
  out.WriteBool("AddSkirtingTrim", 1);
  out.WriteUInt("SkirtingTrimColor", 0xFFFFFFFFu);
  out.WriteString("PostTrimStyle", u"Pyramid1");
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
  out.WriteFile(QStringLiteral("effect/pointlight.txt"),
                LightDefinition("A lamp shining all round.", "Point", 360, 360, 6, 120));
  out.WriteFile(QStringLiteral("effect/spotlight.txt"),
                LightDefinition("A lamp shining in a cone along its part's normal.", "Spot", 40, 60,
                                12, 360));
  out.WriteFile(QStringLiteral("deck_fence/deck_style/Deck Style4.sty"),
                KeyValueFile(WriteDeckStyle));
  out.WriteFile(QStringLiteral("deck_fence/fence_style/fence style1.sty"),
                KeyValueFile(WriteFenceStyle));
}

}  // namespace objectmodels
