// Designs name "Arial" as their default face; on this system it must come
// out as a face with the same metrics, not as whatever the fallback is.
#include <QFont>
#include <QFontInfo>
#include <QFontMetricsF>
#include <gtest/gtest.h>

TEST(DesignFontTest, ArialResolvesToAMetricCompatibleFace) {
  QFont arial(QStringLiteral("Arial"));
  arial.setPixelSize(100);
  const QFontInfo info(arial);
  EXPECT_EQ(info.family(), QStringLiteral("Liberation Sans"));
  // Text laid out in a design keeps its width: the advances of H, o, r, t,
  // a, n, e are 722, 556, 333, 278, 556, 556, 556 thousandths of the em.
  const QFontMetricsF metrics(arial);
  EXPECT_NEAR(metrics.horizontalAdvance(QStringLiteral("Hortane")), 355.7, 1.0);
}
