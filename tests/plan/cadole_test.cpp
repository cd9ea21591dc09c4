// Embedded documents: the stored document written back byte for byte,
// damaged stored blocks, the size that keeps the document's proportions,
// undo of a size change, mirroring, picking and the refused verbs.

#include "objects/plan/cadole.h"

#include <gtest/gtest.h>

#include <QStringList>
#include <memory>
#include <string>
#include <vector>

#include "core/document.h"
#include "core/proprecord.h"
#include "core/sceneobjectlist.h"
#include "geometry/pickcontext.h"
#include "plan/fakeplanrenderer.h"
#include "plan/plansupport.h"
#include "support/fakeapp.h"
#include "support/savedlines.h"

namespace {

// A vertical ray from 1000 above the plan to 1000 below it at (x, z), so a hit depends on the plan
// position alone. The last argument is the pick kind.
PickContext PickAt(float x, float z) {
  PickContext context;
  context.Init(Point3(x, 1000.0f, z), Point3(x, -1000.0f, z), PickContext::kFiltered, nullptr,
               nullptr, nullptr, 2);
  return context;
}

// The test framework builds a new fixture for each test, so ids start again at 1 and the log lines
// and recorded draw calls of one test cannot reach the next.
class CadOleTest : public testing::Test {
 protected:
  // An object showing an item of the extent with the bytes, at the origin.
  std::unique_ptr<CadOle> MakeEmbedded(int width, int height, std::vector<uint8_t> bytes = {1, 2}) {
    auto embedded = std::make_unique<CadOle>(++nextId_, 1);
    auto item = std::make_unique<OleItem>(nullptr);
    item->SetExtent(width, height);
    item->SetStoredBytes(std::move(bytes));
    // Ownership of the item passes to the object here and the local pointer is empty afterwards,
    // so extent and bytes are filled in first. The item is in place before SetupAt, which lets the
    // set-up work from its extent: 200 by 100 gives a size of 600 by 300.
    embedded->SetItem(std::move(item));
    embedded->SetupAt(Point3());
    return embedded;
  }

  FakeApp app_;
  FakePlanRenderer renderer_;
  StubObjectScene scene_;
  PlanMainView view_;
  int nextId_ = 0;
};

TEST_F(CadOleTest, TheStoredDocumentIsWrittenBackByteForByte) {
  std::vector<uint8_t> bytes(700);
  // 37 is odd, so 256 consecutive positions run through every byte value, zeros and high bits
  // included: 11, 48, 85 and so on, with position 7 wrapping from 270 to 14. The 700 bytes go
  // round more than twice.
  for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<uint8_t>(i * 37 + 11);
  auto embedded = MakeEmbedded(200, 100, bytes);
  embedded->SetProp(CadOle::kPropAngle, QStringLiteral("30"));
  const QStringList lines = SavedLines(*embedded);
  const QStringList keys = KeysOf(lines);
  const QStringList expected = {"Pos",  "Size",   "Angle",     "Aspect",    "TranspBack",
                                "Transp", "LineStyle", "Extent", "FlipHoriz", "FlipVert",
                                "NumBytes"};
  int at = keys.indexOf(QStringLiteral("RenderPriority"));
  // indexOf gives -1 for a missing key. Without this stop the loop would compare from the first
  // key on and report misleading differences.
  ASSERT_GE(at, 0);
  // The index moves up by one before each comparison, so the keys must follow RenderPriority
  // directly, in this order and with nothing between them. value() returns an empty string past
  // the end, so a short list fails without an invalid access.
  for (const QString& key : expected) EXPECT_EQ(keys.value(++at), key);
  EXPECT_TRUE(lines.contains(QStringLiteral("Extent=200,100")));

  // The copy has another id than the original, so the equal lines at the end also show that the id
  // leaves no trace in them.
  CadOle copy(50, 1);
  LoadLines(copy, lines);
  ASSERT_NE(copy.GetItem(), nullptr);
  EXPECT_EQ(copy.GetItem()->StoredBytes(), bytes);
  EXPECT_EQ(copy.GetItem()->Width(), 200);
  // Saving again compares everything that was stored, including values not read one by one above,
  // such as the angle of 30.
  EXPECT_EQ(SavedLines(copy), lines);
}

TEST_F(CadOleTest, DamagedStoredBlocksLeaveNoDocumentAndTheObjectGoes) {
  // Forty bytes, so that the stored count of 41 below is just one more than the data lines hold.
  auto embedded = MakeEmbedded(100, 100, std::vector<uint8_t>(40, 0xAB));
  const QStringList lines = SavedLines(*embedded);
  // Edits a copy, so every case starts from the same good lines. The match includes the equals
  // sign and therefore cannot hit a longer key that begins the same way; a key that is not there
  // leaves the lines as they were.
  const auto replaced = [&](const QString& key, const QString& value) {
    QStringList edited = lines;
    for (QString& line : edited) {
      if (line.startsWith(key + u'=')) line = key + u'=' + value;
    }
    return edited;
  };
  QStringList noData = lines;
  // Matches the bare prefix, without number or equals sign, so that every data line goes.
  noData.removeIf([](const QString& line) { return line.startsWith(QLatin1String("Data")); });
  const struct {
    const char* what;
    QStringList lines;
  } cases[] = {
      {"a size far beyond the file", replaced(QStringLiteral("NumBytes"), QStringLiteral("4000000000"))},
      {"more bytes than its lines", replaced(QStringLiteral("NumBytes"), QStringLiteral("41"))},
      {"a negative size", replaced(QStringLiteral("NumBytes"), QStringLiteral("-5"))},
      {"no data lines", noData},
      {"not hexadecimal", replaced(QStringLiteral("Data0"), QStringLiteral("zz"))},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case has its own scene, because the update at the end of the case is expected to delete
    // the object.
    PlanScene plan;
    plan.registry.Register(GetCreatorCadOle());
    auto* loaded = plan.Create<CadOle>(kClassCadOle);
    ASSERT_NE(loaded, nullptr);
    LoadLines(*loaded, c.lines);
    EXPECT_EQ(loaded->GetItem(), nullptr);
    // Saving an object without a document still works.
    EXPECT_FALSE(SavedLines(*loaded).isEmpty());
    plan.Add(*loaded);
    // The log is emptied just before the update, so the message can only come from there. The test
    // does not touch the object after Update and judges the outcome by the log alone.
    app_.logLines.clear();
    loaded->Update();
    EXPECT_TRUE(app_.logLines.contains(QStringLiteral("Deleting empty CadOle")));
  }
}

TEST_F(CadOleTest, StoredValuesThatAreMissingOrNoNumbersLoadAsZeroOrOff) {
  auto embedded = MakeEmbedded(100, 100);
  // Every value that a case damages or drops is saved as something other than the expected result.
  // A line that was ignored by mistake would then show, for example, 30 instead of 0 for the
  // angle.
  for (int id : {CadOle::kPropTransparentBack, CadOle::kPropFlipHoriz, CadOle::kPropFlipVert}) {
    embedded->SetProp(id, QStringLiteral("1"));
  }
  embedded->SetProp(CadOle::kPropAngle, QStringLiteral("30"));
  embedded->SetProp(CadOle::kPropTransparency, QStringLiteral("40"));
  embedded->SetProp(CadOle::kPropLineStyle, QStringLiteral("3,2.5000,2,4282400832"));
  const QStringList lines = SavedLines(*embedded);
  // A stored line replaced (or left out, without a value), and what the
  // property then reads.
  const struct {
    const char* key;
    const char* stored;
    int id;
    const char* value;
  } cases[] = {
      {"Angle", "nan", CadOle::kPropAngle, "0.000000"},
      {"Angle", "-inf", CadOle::kPropAngle, "0.000000"},
      {"Angle", nullptr, CadOle::kPropAngle, "0.000000"},
      {"Angle", "400", CadOle::kPropAngle, "400.000000"},
      {"Transp", "inf", CadOle::kPropTransparency, "0.000000"},
      {"Transp", nullptr, CadOle::kPropTransparency, "0.000000"},
      {"Aspect", nullptr, CadOle::kPropScaleEvenly, "0"},
      {"TranspBack", nullptr, CadOle::kPropTransparentBack, "0"},
      {"FlipHoriz", nullptr, CadOle::kPropFlipHoriz, "0"},
      {"FlipVert", nullptr, CadOle::kPropFlipVert, "0"},
      {"FlipVert", "2", CadOle::kPropFlipVert, "1"},
      {"LineStyle", nullptr, CadOle::kPropLineStyle, "1,0.1000,1,4278190080"},
      {"LineStyle", "2,1.2500,0,4286611584", CadOle::kPropLineStyle, "2,1.2500,0,4286611584"},
  };
  // Not every bad value ends as zero: a missing line style gives the default of type 1, width 0.1
  // and opaque black. An angle of 400 is a valid number and stays 400 without being brought below
  // 360, and a stored switch of 2 reads back as 1.
  for (const auto& c : cases) {
    // The check comes first because a std::string cannot be built from the null pointer that marks
    // a left-out line.
    SCOPED_TRACE(std::string(c.key) + "=" + (c.stored ? c.stored : "(none)"));
    // The equals sign keeps the key Transp from also matching the TranspBack line.
    const QString key = QString::fromUtf8(c.key) + u'=';
    QStringList stored = lines;
    if (c.stored) {
      for (QString& line : stored) {
        if (line.startsWith(key)) line = key + QString::fromUtf8(c.stored);
      }
    } else {
      stored.removeIf([&key](const QString& line) { return line.startsWith(key); });
    }
    CadOle loaded(60, 1);
    LoadLines(loaded, stored);
    QString value;
    loaded.GetProp(c.id, value);
    EXPECT_EQ(value, QString::fromUtf8(c.value));
  }
}

TEST_F(CadOleTest, ScaleEvenlyKeepsTheDocumentsProportions) {
  auto embedded = MakeEmbedded(200, 100);
  // A new object is 600 wide and takes its height from the document: 600 * 100 / 200 = 300.
  // Setting the height works the other way round, so 150 gives a width of 300.
  EXPECT_EQ(embedded->GetSize().x, 600.0f);
  EXPECT_EQ(embedded->GetSize().y, 300.0f);
  embedded->SetProp(CadOle::kPropHeight, QStringLiteral("150"));
  EXPECT_EQ(embedded->GetSize().x, 300.0f);

  // Undo of a width change brings back both sides from the saved block.
  QString before;
  BlobList blocks;
  // The text holds the width alone; the block list filled by the same call carries the rest of the
  // old size for the undo.
  embedded->GetProp(CadOle::kPropWidth, before, &blocks);
  embedded->SetProp(CadOle::kPropWidth, QStringLiteral("800"));
  EXPECT_EQ(embedded->GetSize().y, 400.0f);
  embedded->SetProp(CadOle::kPropWidth, before, &blocks);
  EXPECT_EQ(embedded->GetSize().x, 300.0f);
  EXPECT_EQ(embedded->GetSize().y, 150.0f);

  // Without scale evenly the sides are free; a new object without a width
  // gets 600 and the document's proportions.
  embedded->SetProp(CadOle::kPropScaleEvenly, QStringLiteral("0"));
  embedded->SetProp(CadOle::kPropHeight, QStringLiteral("500"));
  EXPECT_EQ(embedded->GetSize().x, 300.0f);
  // A width of 0 counts as no width. The object goes back to 600 by 300 and gives up the free
  // height of 500, although scale evenly is off.
  embedded->SetProp(CadOle::kPropWidth, QStringLiteral("0"));
  EXPECT_EQ(embedded->GetSize().x, 600.0f);
  EXPECT_EQ(embedded->GetSize().y, 300.0f);
}

TEST_F(CadOleTest, AMirrorFlipsThePictureAndKeepsSizeAndAngle) {
  auto embedded = MakeEmbedded(100, 100);
  // Switched off first, since the height of 200 would otherwise pull the width down from 600 to
  // 200 as well.
  embedded->SetProp(CadOle::kPropScaleEvenly, QStringLiteral("0"));
  embedded->SetProp(CadOle::kPropHeight, QStringLiteral("200"));
  // A negative x scale could also be read as a negative width or a half turn. It has to end up in
  // the horizontal flip flag alone, with a positive size and an angle of 0.
  embedded->BakeTransform(Matrix4::Scaling(-1.0f, 1.0f, 1.0f));
  EXPECT_TRUE(embedded->GetFlipHoriz());
  EXPECT_FALSE(embedded->GetFlipVert());
  EXPECT_EQ(embedded->GetSize().x, 600.0f);
  EXPECT_EQ(embedded->GetSize().y, 200.0f);
  EXPECT_NEAR(embedded->GetAngleDegrees(), 0.0f, 1e-3f);
}

// A square of side 100 turned by 45 degrees reaches 50 * 1.414 = 70.7 from its centre along each
// axis, so its upright rectangle runs from -70.7 to 70.7. The point (69, 69) is inside that
// rectangle though far outside the turned square, and (72, 0) is just beyond it.
TEST_F(CadOleTest, ATurnedDocumentIsPickedByItsUprightRectangle) {
  auto embedded = MakeEmbedded(100, 100);
  embedded->SetProp(CadOle::kPropWidth, QStringLiteral("100"));
  embedded->SetProp(CadOle::kPropAngle, QStringLiteral("45"));
  // A corner of the upright rectangle, outside the turned square.
  const struct {
    float x, z;
    bool hit;
  } cases[] = {{0, 0, true}, {65, 65, true}, {69, 69, true}, {72, 0, false}};
  for (const auto& c : cases) {
    PickContext pick = PickAt(c.x, c.z);
    embedded->HitTest(pick);
    EXPECT_EQ(pick.hasHit, c.hit) << c.x << "," << c.z;
  }
}

TEST_F(CadOleTest, VerbsAreRefusedWithAMessage) {
  auto embedded = MakeEmbedded(100, 100);
  // Messages from the set-up are dropped, so the text found below comes from the refused verb.
  app_.logLines.clear();
  embedded->RunVerb(OleItem::kVerbOpen);
  EXPECT_TRUE(app_.logLines.contains(QStringLiteral("Embedded documents cannot be opened on this system.")))
      << app_.logLines.join(u'|').toStdString();
  // The card shows the kind of object it is.
  renderer_.Clear();
  embedded->Draw(&FakeRenderContext());
  // The count is asserted because the next line reads the first entry.
  ASSERT_EQ(renderer_.texts.size(), 1u);
  EXPECT_EQ(renderer_.texts[0].text, QStringLiteral("Embedded Object"));
}

}  // namespace
