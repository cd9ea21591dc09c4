// The stream in Hortane Pro, run whole: the menu's "Stream" starts its add
// tool with the stream's options; clicks in the view draw a centre line and
// the stream is the band of the default width around it, with rocks along
// every edge; the stream's panel deepens it, lowers its water and changes
// its rock texture, Undo and Redo take the changes back and forth, the
// border mode of the panel edits the rock edges, and the design saved and
// opened again holds the same stream.

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "programfixture.h"
#include "app/app.h"
#include "app/appwin.h"
#include "app/view.h"
#include "core/proprecord.h"
#include "core/scene.h"
#include "geometry/shape.h"
#include "objects/water/stream.h"
#include "ui/smallpanels.h"
#include "util/materialslist.h"

namespace {

constexpr int kCmdStream = 1536;
constexpr int kCmdUndo = 57643;
constexpr int kCmdRedo = 57644;

// What the materials list gives under "Stream" with the kind of quantity.
float Listed(const QString& item, const QString& source) {
  MaterialsList list;
  GetScene()->Materials().BuildMaterialsList(list, false, false);
  float total = 0.0f;
  for (const MaterialsCategory& category : list.Categories()) {
    for (const MaterialsItem& entry : category.items) {
      if (entry.kindDescription == item && entry.source == source) total += entry.quantity;
    }
  }
  return total;
}

// The same key with the same value, numbers in a list equal within 0.01.
bool SameKey(const QString& a, const QString& b) {
  if (a == b) return true;
  if (a.section(u'=', 0, 0) != b.section(u'=', 0, 0)) return false;
  const QStringList x = a.section(u'=', 1).split(u',');
  const QStringList y = b.section(u'=', 1).split(u',');
  if (x.size() != y.size()) return false;
  for (qsizetype i = 0; i < x.size(); ++i) {
    bool okX = false;
    bool okY = false;
    const double u = x[i].toDouble(&okX);
    const double v = y[i].toDouble(&okY);
    if (!okX || !okY || std::fabs(u - v) > 0.01) return false;
  }
  return true;
}

void Drive(App& app, const QString& file, bool& done) {
  AppWin& frame = *app.GetMainFrame();
  frame.activateWindow();
  ASSERT_TRUE(Frames(3)) << "the program draws no frames";
  ASSERT_NE(ViewWindow(), nullptr);
  ASSERT_TRUE(frame.IsCommandAvailable(kCmdStream)) << "the Stream button is not live";

  ASSERT_TRUE(Trigger(frame, kCmdStream)) << "no live \"Stream\" menu item";
  auto* options = dynamic_cast<StreamPropDlg*>(frame.GetPropDlg());
  ASSERT_NE(options, nullptr) << "the tool shows no stream options";
  EXPECT_TRUE(options->IsListForm());
  ASSERT_NE(options->FindControl(Stream::kPropWidth), nullptr);

  const QSize size = GetView()->ClientSize();
  ClickInView(QPoint(size.width() * 3 / 10, size.height() / 2), Qt::LeftButton);
  ClickInView(QPoint(size.width() * 5 / 10, size.height() / 2), Qt::LeftButton);
  ClickInView(QPoint(size.width() * 7 / 10, size.height() * 6 / 10), Qt::RightButton);
  ASSERT_TRUE(Frames(3));
  std::vector<Stream*> streams = SceneObjectsOf<Stream>();
  ASSERT_EQ(streams.size(), 1u) << "the clicks made no stream";
  Stream* stream = streams[0];
  EXPECT_TRUE(stream->IsSelected());
  // The band around the three centre points, rocks along every edge.
  ASSERT_EQ(stream->GetShape()->curves[0]->points.size(), 6u);
  for (const CurvePoint& p : stream->GetShape()->curves[0]->points)
    EXPECT_EQ(p.params[Stream::kParamRocks], 1.0f);
  EXPECT_FLOAT_EQ(stream->GetDepth(), 24.0f);
  EXPECT_GT(stream->OutlineArea(), 0.0f);
  EXPECT_GT(stream->GetRockBorderLength(), 0.0f) << "no rocks were laid";
  EXPECT_NE(stream->GetWater(), nullptr) << "the stream has no water";
  const QString fill = stream->GetMaterial().GetMainMaterial().GetTextureName();
  EXPECT_EQ(fill, QString::fromLatin1(Stream::kFillTexture));
  EXPECT_NEAR(Listed(QStringLiteral("Stream"), fill),
              stream->OutlineArea() + stream->GetShape()->outline.length +
                  24.0f * stream->OutlineArea() * 0.75f,
              1.0f);

  // The panel of the selected stream: deeper, less water, other rocks;
  // each one undo step.
  auto* panel = dynamic_cast<StreamPropDlg*>(frame.GetPropDlg());
  ASSERT_NE(panel, nullptr) << "the selected stream shows no stream panel";
  EXPECT_FALSE(panel->IsListForm());
  ASSERT_NE(panel->FindControl(Stream::kPropDepth), nullptr);
  panel->OnControl(Stream::kPropDepth, QStringLiteral("36"), true);
  ASSERT_TRUE(Frames(3));
  EXPECT_FLOAT_EQ(stream->GetDepth(), 36.0f);
  panel->OnControl(Stream::kPropWaterLevel, QStringLiteral("50"), true);
  ASSERT_TRUE(Frames(3));
  EXPECT_FLOAT_EQ(stream->GetWaterLevel(), 50.0f);
  const QString rocks = QStringLiteral("data\\rock\\rock6.jpg");
  panel->OnControl(Stream::kPropRockMaterial, rocks, true);
  ASSERT_TRUE(Frames(3));
  EXPECT_EQ(stream->GetRockMaterial().GetTextureName(), rocks);

  ASSERT_TRUE(Trigger(frame, kCmdUndo));
  EXPECT_EQ(stream->GetRockMaterial().GetTextureName(), QString::fromLatin1(Stream::kRockTexture));
  ASSERT_TRUE(Trigger(frame, kCmdUndo));
  EXPECT_FLOAT_EQ(stream->GetWaterLevel(), 100.0f);
  ASSERT_TRUE(Trigger(frame, kCmdUndo));
  EXPECT_FLOAT_EQ(stream->GetDepth(), 24.0f);
  ASSERT_TRUE(Trigger(frame, kCmdRedo));
  ASSERT_TRUE(Trigger(frame, kCmdRedo));
  ASSERT_TRUE(Trigger(frame, kCmdRedo));
  EXPECT_FLOAT_EQ(stream->GetDepth(), 36.0f);
  EXPECT_FLOAT_EQ(stream->GetWaterLevel(), 50.0f);
  EXPECT_EQ(stream->GetRockMaterial().GetTextureName(), rocks);
  ASSERT_TRUE(Frames(3));

  // "Edit Border": the stream's border mode, off again on a second press.
  panel = dynamic_cast<StreamPropDlg*>(frame.GetPropDlg());
  ASSERT_NE(panel, nullptr);
  panel->OnButton(StreamPropDlg::kEditBorderId);
  ASSERT_TRUE(Frames(2));
  EXPECT_EQ(stream->GetEditMode(), StreamPropDlg::kBorderMode);
  panel = dynamic_cast<StreamPropDlg*>(frame.GetPropDlg());
  ASSERT_NE(panel, nullptr);
  panel->OnButton(StreamPropDlg::kEditBorderId);
  ASSERT_TRUE(Frames(2));
  EXPECT_EQ(stream->GetEditMode(), 0);

  // Saved and opened again: the same keys.
  const QStringList before = SavedLines(*stream);
  ASSERT_TRUE(SaveAndReopen(app, file));
  ASSERT_TRUE(Frames(3));
  streams = SceneObjectsOf<Stream>();
  ASSERT_EQ(streams.size(), 1u);
  EXPECT_EQ(streams[0]->GetClassName(), "Stream");
  // The spline handles of the outline are worked out again from the
  // draped outline once the reopened terrain is dug: equal to a hundredth.
  const QStringList after = SavedLines(*streams[0]);
  ASSERT_EQ(after.size(), before.size());
  for (qsizetype i = 0; i < before.size(); ++i) {
    EXPECT_TRUE(SameKey(after[i], before[i]))
        << after[i].toStdString() << " against " << before[i].toStdString();
  }
  EXPECT_FLOAT_EQ(streams[0]->GetDepth(), 36.0f);
  EXPECT_EQ(streams[0]->GetRockMaterial().GetTextureName(), rocks);
  done = true;
}

}  // namespace

TEST(StreamInTheProgram, DrawEditUndoSaveAndReopen) {
  TestHome home;
  ASSERT_TRUE(home.isValid());
  bool done = false;
  EXPECT_EQ(DriveProgram(home.path() + QStringLiteral("/stream.hzp"), &Drive, done), 0);
  EXPECT_TRUE(done);
}
