#include <gtest/gtest.h>

#include <cstdio>

#include "platform/messagebox.h"
#include "support/fakeapp.h"
#include "util/dxerror.h"

namespace {

TEST(PixelFormatName, NamesKnownFormatsAndHexForOthers) {
  struct Case {
    uint32_t format;
    const char* name;
  };
  const Case cases[] = {
      {20, "R8G8B8"},   {21, "A R8 G8 B8"}, {22, "X R8 G8 B8"},
      {23, "R5 G5 B5"}, {32, "A B8 R8 G8"}, {33, "X B8 R8 G8"},
      {50, "32H"},      {0, "0H"},          {0x31545844u, "31545844H"},
  };
  for (const Case& c : cases) EXPECT_EQ(PixelFormatName(c.format), QString::fromUtf8(c.name));
}

TEST(DirectXErrorDescription, NamesTheCode) {
  EXPECT_STREQ(DirectXErrorDescription(0x8876086Cl),
               "D3DERR_INVALIDCALL: The method call is invalid; a parameter may be wrong.");
  // A negative 32-bit code widened to long is the same code.
  const long negative = static_cast<int32_t>(0x88760868u);
  EXPECT_EQ(QByteArray(DirectXErrorDescription(negative)).left(17), "D3DERR_DEVICELOST");
  EXPECT_EQ(QByteArray(DirectXErrorDescription(0x88760B55l)).left(19), "D3DXERR_INVALIDMESH");
  EXPECT_STREQ(DirectXErrorDescription(0x8876FFFFl), "Unknown error");
}

// Sends the log lines and message boxes of the dying process to stderr,
// where the death test can see them.
class StderrApp : public FakeApp {
 public:
  StderrApp() {
    platform::SetMessageBoxHandler([](const platform::MessageBoxRequest& r) {
      std::fprintf(stderr, "box[%s]: %s\n", r.caption.toUtf8().constData(),
                   r.text.toUtf8().constData());
      return static_cast<int>(platform::kIdOk);
    });
  }
  void Log(const QString& message) override {
    std::fprintf(stderr, "log: %s\n", message.toUtf8().constData());
  }
  // The real fatal path, not the fake's record.
  void FatalError(const QString& message) override { AppServices::FatalError(message); }
};

TEST(ReportDirectXErrorDeathTest, LogsTheCodeAndEndsThroughTheFatalPath) {
  const long hr = static_cast<int32_t>(0x8876086Cu);
  EXPECT_EXIT(
      {
        StderrApp app;
        ReportDirectXError(hr);
      },
      testing::ExitedWithCode(1),
      "log: DirectX error 8876086CH: D3DERR_INVALIDCALL[^\n]*\n"
      "(.|\n)*box\\[Error\\]: Your video card reported an error\\.");
}

}  // namespace
