// Designs name "Arial" as their default face and dialogs "MS Shell Dlg"; on
// this system they must come out as a face with the same metrics, not as
// whatever the fallback is.
#include <QFont>
#include <QFontInfo>
#include <QFontMetricsF>
#include <gtest/gtest.h>

TEST(DesignFontTest, WindowsFacesResolveToMetricCompatibleFaces) {
  for (const char* face : {"Arial", "MS Shell Dlg", "MS Shell Dlg 2"}) {
    SCOPED_TRACE(face);
    QFont font(QString::fromLatin1(face));
    font.setPixelSize(100);
    const QFontInfo info(font);
    EXPECT_EQ(info.family(), QStringLiteral("Liberation Sans"));
    // Text laid out in a design keeps its width: the advances of H, o, r, t,
    // a, n, e are 722, 556, 333, 278, 556, 556, 556 thousandths of the em.
    const QFontMetricsF metrics(font);
    EXPECT_NEAR(metrics.horizontalAdvance(QStringLiteral("Hortane")), 355.7, 1.0);
  }
}
