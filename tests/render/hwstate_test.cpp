// The state cache: what reaches the sink, what is dropped, and the counters.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "render/hwstate.h"
#include "render/renderstates.h"

namespace {

// Records every call as text ("rs 22=3") and answers `answer`.
class RecordingSink : public StateSink {
 public:
  // Kept in call order, so a test can compare the whole sequence and not just the number of calls.
  std::vector<std::string> calls;
  // Tests switch this to an error code to play a device that refuses a value.
  long answer = kDeviceOk;

  long SetRenderState(uint32_t state, uint32_t value) override {
    return Note("rs " + std::to_string(state) + "=" + std::to_string(value));
  }
  long SetSamplerState(uint32_t sampler, uint32_t type, uint32_t value) override {
    return Note("samp " + std::to_string(sampler) + "." + std::to_string(type) + "=" +
                std::to_string(value));
  }
  long SetTextureStageState(uint32_t stage, uint32_t type, uint32_t value) override {
    return Note("tss " + std::to_string(stage) + "." + std::to_string(type) + "=" +
                std::to_string(value));
  }
  long SetTexture(uint32_t stage, uint32_t tex) override {
    return Note("tex " + std::to_string(stage) + "=" + std::to_string(tex));
  }
  long SetProgram(uint32_t program) override { return Note("prog=" + std::to_string(program)); }
  long SetPixelShader(uint32_t shader) override { return Note("ps=" + std::to_string(shader)); }
  long SetFVF(uint32_t fvf) override { return Note("fvf=" + std::to_string(fvf)); }

 private:
  // Refused calls are recorded too: the text is stored before the answer is returned, whatever
  // that answer is.
  long Note(std::string call) {
    calls.push_back(std::move(call));
    return answer;
  }
};

// One kind of cached entry: how to set it and how to forget it.
struct CachedKind {
  const char* name;
  // Returns what the HwState setter returned, so a test can check the result as well as the sink's
  // record.
  std::function<long(HwState&, uint32_t)> set;
  std::function<void(HwState&)> forget;
};

// Each setter has its index or type fixed, leaving the value as the one thing that varies. That
// lets one loop put all seven kinds through the same steps; the set and forget of an entry must
// name the same slot.
std::vector<CachedKind> Kinds() {
  return {
      {"render state", [](HwState& s, uint32_t v) { return s.SetRenderState(kRsCullMode, v); },
       [](HwState& s) { s.ForgetRenderState(kRsCullMode); }},
      {"sampler state",
       [](HwState& s, uint32_t v) { return s.SetSamplerState(3, kSampMinFilter, v); },
       [](HwState& s) { s.ForgetSamplerState(3, kSampMinFilter); }},
      {"stage state",
       [](HwState& s, uint32_t v) { return s.SetTextureStageState(7, kTssColorOp, v); },
       [](HwState& s) { s.ForgetStageState(7, kTssColorOp); }},
      {"texture", [](HwState& s, uint32_t v) { return s.SetTexture(5, v); },
       [](HwState& s) { s.ForgetTexture(5); }},
      {"program", [](HwState& s, uint32_t v) { return s.SetVertexShader(v); },
       [](HwState& s) { s.ForgetProgram(); }},
      {"pixel shader", [](HwState& s, uint32_t v) { return s.SetPixelShader(v); },
       [](HwState& s) { s.ForgetPixelShader(); }},
      {"vertex format", [](HwState& s, uint32_t v) { return s.SetFVF(v); },
       [](HwState& s) { s.ForgetFVF(); }},
  };
}

class HwStateTest : public testing::Test {
 protected:
  void SetUp() override { state.Reset(&sink); }
  // Declared before state, which holds its address, so that it is destroyed after state.
  RecordingSink sink;
  HwState state;
};

TEST_F(HwStateTest, EqualValueIsDroppedOtherValuesAndForgottenOnesGoThrough) {
  for (const CachedKind& kind : Kinds()) {
    SCOPED_TRACE(kind.name);
    state.Reset(&sink);
    // Reset clears the cache and the counters of state, but the recorder keeps its own list, which
    // has to be emptied separately for each kind.
    sink.calls.clear();
    EXPECT_EQ(kind.set(state, 2), kDeviceOk);
    EXPECT_EQ(kind.set(state, 2), kDeviceOk);  // dropped
    EXPECT_EQ(sink.calls.size(), 1u);
    kind.set(state, 3);  // another value
    EXPECT_EQ(sink.calls.size(), 2u);
    kind.forget(state);
    kind.set(state, 3);  // equal, but forgotten
    EXPECT_EQ(sink.calls.size(), 3u);
    kind.set(state, 3);
    EXPECT_EQ(sink.calls.size(), 3u);
    // Dropped calls count as calls too: the values 2, 2, 3, 3, 3 make five, of which the second 2
    // and the last 3 were skipped.
    EXPECT_EQ(state.CallCount(), 5u);
    EXPECT_EQ(state.SkippedCount(), 2u);
  }
}

TEST_F(HwStateTest, TwoPassesWithTheSameStatesReachTheSinkOnce) {
  auto pass = [&] {
    state.SetRenderState(kRsZEnable, 1);
    state.SetRenderState(kRsAlphaBlendEnable, 1);
    state.SetRenderState(kRsSrcBlend, kBlendSrcAlpha);
    state.SetSamplerState(0, kSampAddressU, kAddressClamp);
    state.SetSamplerState(1, kSampAddressU, kAddressClamp);  // another sampler: its own entry
    state.SetTextureStageState(0, kTssColorOp, kTopModulate);
    state.SetTexture(0, 12);
    state.SetVertexShader(40);
  };
  pass();
  // The second pass sets the same eight values again, so the sink's list must stay as the first
  // pass left it while the counters reach 16 calls and 8 skipped.
  pass();
  EXPECT_EQ(sink.calls, (std::vector<std::string>{"rs 7=1", "rs 27=1", "rs 19=5", "samp 0.1=3",
                                                  "samp 1.1=3", "tss 0.1=4", "tex 0=12",
                                                  "prog=40"}));
  EXPECT_EQ(state.CallCount(), 16u);
  EXPECT_EQ(state.SkippedCount(), 8u);
}

TEST_F(HwStateTest, ForgetTouchesOnlyItsOwnEntry) {
  state.SetSamplerState(2, kSampAddressU, kAddressWrap);
  state.SetSamplerState(2, kSampAddressV, kAddressWrap);
  state.SetSamplerState(3, kSampAddressU, kAddressWrap);
  state.SetTextureStageState(2, kSampAddressU, kAddressWrap);  // same numbers, stage table
  sink.calls.clear();
  // All four entries hold the value about to be set again, so just the forgotten one can reach the
  // sink. A forget that cleared the whole sampler, or the stage entry with the same numbers, would
  // add more calls.
  state.ForgetSamplerState(2, kSampAddressU);
  state.SetSamplerState(2, kSampAddressU, kAddressWrap);
  state.SetSamplerState(2, kSampAddressV, kAddressWrap);
  state.SetSamplerState(3, kSampAddressU, kAddressWrap);
  state.SetTextureStageState(2, kSampAddressU, kAddressWrap);
  EXPECT_EQ(sink.calls, std::vector<std::string>{"samp 2.1=1"});
}

TEST_F(HwStateTest, ResetForgetsEverythingAndZeroesTheCounters) {
  // The value must not be 0 here, because a vertex format of 0 is already in force after a reset
  // and would be dropped by both sinks' checks.
  for (const CachedKind& kind : Kinds()) kind.set(state, 6);
  // Repeats a value already set, so that the skipped counter is above zero and the check after the
  // reset means something.
  state.SetRenderState(kRsCullMode, 6);
  ASSERT_GT(state.SkippedCount(), 0u);
  RecordingSink other;
  state.Reset(&other);
  EXPECT_EQ(state.Sink(), &other);
  EXPECT_EQ(state.CallCount(), 0u);
  EXPECT_EQ(state.SkippedCount(), 0u);
  // These equal the values given to the first sink, yet each must reach the new one, which has not
  // been told any of them.
  for (const CachedKind& kind : Kinds()) kind.set(state, 6);
  EXPECT_EQ(other.calls.size(), Kinds().size());
}

// The vertex format differs from the other kinds: after a reset it counts as known to be 0 and not
// as unknown, so setting 0 is dropped at once.
TEST_F(HwStateTest, VertexFormatIsZeroAfterReset) {
  EXPECT_EQ(state.SetFVF(0), kDeviceOk);
  EXPECT_TRUE(sink.calls.empty());
  EXPECT_EQ(state.SkippedCount(), 1u);
  state.SetFVF(0x142);
  EXPECT_EQ(sink.calls, std::vector<std::string>{"fvf=322"});
}

TEST_F(HwStateTest, AllOnesIsAValueNotTheUnknownMark) {
  // A stencil mask of all ones set after a reset, and after a direct change
  // the cache was told to forget, must reach the sink.
  state.SetRenderState(kRsStencilMask, 0xFFFFFFFFu);
  state.SetRenderState(kRsStencilMask, 0xFFu);
  state.ForgetRenderState(kRsStencilMask);
  state.SetRenderState(kRsStencilMask, 0xFFFFFFFFu);
  // The repeat is dropped, which shows that all ones is also cached like an ordinary value once
  // the sink has accepted it.
  state.SetRenderState(kRsStencilMask, 0xFFFFFFFFu);
  EXPECT_EQ(sink.calls, (std::vector<std::string>{"rs 58=4294967295", "rs 58=255",
                                                  "rs 58=4294967295"}));
}

TEST_F(HwStateTest, OutOfRangeIndicesAreForwardedUncached) {
  struct Case {
    const char* name;
    std::function<long(HwState&)> set;
    const char* call;
  };
  // Samplers, stages and texture stages are tried at 8, one past the 7 that Kinds uses as a cached
  // stage. The huge render state would index far outside a table if the range were not checked
  // first.
  const std::vector<Case> cases = {
      {"render state 255", [](HwState& s) { return s.SetRenderState(255, 1); }, "rs 255=1"},
      {"render state huge", [](HwState& s) { return s.SetRenderState(0x7FFFFFFF, 1); },
       "rs 2147483647=1"},
      {"sampler 8", [](HwState& s) { return s.SetSamplerState(8, 1, 1); }, "samp 8.1=1"},
      {"sampler type 255", [](HwState& s) { return s.SetSamplerState(0, 255, 1); },
       "samp 0.255=1"},
      {"stage 8", [](HwState& s) { return s.SetTextureStageState(8, 1, 1); }, "tss 8.1=1"},
      {"stage type 300", [](HwState& s) { return s.SetTextureStageState(0, 300, 1); },
       "tss 0.300=1"},
      {"texture stage 8", [](HwState& s) { return s.SetTexture(8, 1); }, "tex 8=1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    state.Reset(&sink);
    sink.calls.clear();
    sink.answer = kErrInvalidCall;
    EXPECT_EQ(c.set(state), kErrInvalidCall);  // the sink's answer comes back
    sink.answer = kDeviceOk;
    EXPECT_EQ(c.set(state), kDeviceOk);
    // The same value was set twice and both calls arrived, so neither was dropped.
    EXPECT_EQ(sink.calls, (std::vector<std::string>{c.call, c.call}));
    EXPECT_EQ(state.CallCount(), 2u);
    EXPECT_EQ(state.SkippedCount(), 0u);
    // Forgetting out of range is harmless.
    state.ForgetRenderState(0x7FFFFFFF);
    state.ForgetSamplerState(8, 300);
    state.ForgetStageState(9, 1);
    state.ForgetTexture(100);
  }
}

TEST_F(HwStateTest, RefusedValueIsNotKept) {
  for (const CachedKind& kind : Kinds()) {
    SCOPED_TRACE(kind.name);
    state.Reset(&sink);
    sink.calls.clear();
    // Puts a known, accepted value in the cache first, so the last step can tell whether the
    // refusal wiped it.
    kind.set(state, 1);
    sink.answer = kErrInvalidCall;
    EXPECT_EQ(kind.set(state, 99), kErrInvalidCall);
    EXPECT_EQ(kind.set(state, 99), kErrInvalidCall);  // asked again, not dropped
    sink.answer = kDeviceOk;
    // The value in force is unknown after a refusal: the old one goes through.
    EXPECT_EQ(kind.set(state, 1), kDeviceOk);
    // The sink sees 1, 99, 99, 1. Had the cache still held 1 after the refusals, the last call
    // would have been dropped and the count would be 3.
    EXPECT_EQ(sink.calls.size(), 4u);
    EXPECT_EQ(state.SkippedCount(), 0u);
  }
}

// Uses no fixture, since SetUp there would attach a sink.
TEST(HwStateNoSink, CallsFailAndCacheNothing) {
  HwState state;
  EXPECT_EQ(state.Sink(), nullptr);
  EXPECT_EQ(state.SetRenderState(kRsZEnable, 1), kErrInvalidCall);
  EXPECT_EQ(state.SetSamplerState(0, kSampAddressU, kAddressClamp), kErrInvalidCall);
  // The comparison with the cached format comes before the sink is needed, so this succeeds where
  // the two calls above fail.
  EXPECT_EQ(state.SetFVF(0), kDeviceOk);  // equal to the format in force: nothing to do
  // Failed calls are counted as well as the dropped one.
  EXPECT_EQ(state.CallCount(), 3u);
  RecordingSink sink;
  state.Reset(&sink);
  state.SetRenderState(kRsZEnable, 1);
  state.SetSamplerState(0, kSampAddressU, kAddressClamp);
  // The values that failed without a sink go through now, so the failures left nothing behind that
  // would make them look already set.
  EXPECT_EQ(sink.calls, (std::vector<std::string>{"rs 7=1", "samp 0.1=3"}));
}

}  // namespace
