// Delayed calls and timed sequences: the ordering and lifetime rules that the screens rely on.
#include <gtest/gtest.h>

#include "tests/platform/harness.h"

namespace nb::test {
namespace {

// Each test gets a fresh world and one journal shared by every probe it makes, so entries of
// several components land in a single list whose order can be compared.
struct Timing : ::testing::Test {
  World world;
  std::vector<std::string> journal;

  // Empties the shared journal on every call, so make all probes before scheduling or checking
  // anything; a later call would wipe earlier entries.
  Probe& probe(const std::string& label) {
    Object& o = world.canvas().add_child(label);
    Probe& p = o.add<Probe>();
    p.journal = &journal;
    p.label = label;
    journal.clear();
    return p;
  }
  std::vector<std::string> pings() const {
    std::vector<std::string> out;
    for (auto& j : journal)
      if (j.find(":ping@") != std::string::npos || j.find(":pong@") != std::string::npos)
        out.push_back(j);
    return out;
  }
};

TEST_F(Timing, SameDueTimeRunsInSchedulingOrderAndNothingIsMerged) {
  Probe& a = probe("a");
  Probe& b = probe("b");
  journal.clear();
  // An order that reads differently backwards, so that running same-time calls last-first fails.
  b.invoke("ping", 0.5);
  a.invoke("pong", 0.5);
  a.invoke("ping", 0.5);
  b.invoke("ping", 0.5);  // a second identical call is not merged into the first
  // Scheduled last but due first: 0.2 s is 12 frames at 60 a second, so it runs in frame 13, ahead
  // of the four calls due in frame 31.
  a.invoke("ping", 0.2);
  world.driver.run_for(1);
  const std::uint64_t f = 1;  // frames are counted from the scene's first frame
  EXPECT_EQ(pings(), (std::vector<std::string>{
                         "a:ping@" + std::to_string(f + 12), "b:ping@" + std::to_string(f + 30),
                         "a:pong@" + std::to_string(f + 30), "a:ping@" + std::to_string(f + 30),
                         "b:ping@" + std::to_string(f + 30)}));
}

// Reads the journal straight after the call to show nothing ran inside invoke, then after one step
// to show the wait is exactly one frame.
TEST_F(Timing, ZeroDelayRunsInALaterFrameNeverInsideTheCaller) {
  Probe& a = probe("a");
  journal.clear();
  const auto frame = world.engine.frame_count();
  a.invoke("ping", 0);
  EXPECT_TRUE(pings().empty());
  world.driver.step();
  ASSERT_EQ(pings().size(), 1u);
  EXPECT_EQ(pings()[0], "a:ping@" + std::to_string(frame + 1));
}

// A zero delay scheduled from inside a delayed call must not run in the same pass.
class Chain : public ComponentOf<Chain> {
 public:
  std::vector<std::uint64_t> frames;
  void first() { invoke("second", 0); }
  void second() { frames.push_back(engine().frame_count()); }
  // Maps the names that invoke takes to member functions. A name left out here would not be found,
  // so second must be listed although only first asks for it.
  const Operations& operations() const override {
    static const Operations ops =
        Operations::of<Chain>({{"first", &Chain::first}, {"second", &Chain::second}});
    return ops;
  }
};

TEST_F(Timing, ZeroDelayFromADelayedCallWaitsForTheNextFrame) {
  Chain& c = world.canvas().add_child("chain").add<Chain>();
  c.invoke("first", 0.1);
  world.driver.run_for(0.1);
  const auto first_frame = world.engine.frame_count();
  // Still empty after the sixth frame, in which first ran and asked for second; only the next step
  // may fill it.
  EXPECT_TRUE(c.frames.empty());
  world.driver.step();
  EXPECT_EQ(c.frames, std::vector<std::uint64_t>{first_frame + 1});
}

TEST_F(Timing, CallsAreDroppedWithTheirObjectAndUnknownNamesAreLogged) {
  Probe& a = probe("a");
  Probe& b = probe("b");
  journal.clear();
  a.invoke("ping", 0.1);
  b.invoke("ping", 0.1);
  b.invoke("no_such_thing", 0.1);
  // Both pings are already queued when the object of a goes, so only the one of b may arrive.
  a.object().remove();
  world.driver.run_for(0.2);
  ASSERT_EQ(pings().size(), 1u);
  EXPECT_EQ(pings()[0].substr(0, 7), "b:ping@");
  const auto logs = world.trace("log");
  EXPECT_NE(std::find(logs.begin(), logs.end(), "No operation \"no_such_thing\" on Probe of b"),
            logs.end());
}

TEST_F(Timing, OneSecondWaitsEndOnExactFrames) {
  std::vector<std::uint64_t> frames;
  Probe& a = probe("a");
  // The captures live in this closure, not in the coroutine frame, so it has to stay a named local
  // while the sequence can still resume.
  auto seq = [&]() -> Sequence {
    frames.push_back(world.engine.frame_count());
    co_await wait(1);
    frames.push_back(world.engine.frame_count());
    co_await wait(1);
    frames.push_back(world.engine.frame_count());
    co_await wait(0.1);
    frames.push_back(world.engine.frame_count());
  };
  a.start_sequence(seq());
  world.driver.run_for(3);
  ASSERT_EQ(frames.size(), 4u);
  EXPECT_EQ(frames[1] - frames[0], 60u);
  // The second wait starts in the frame where the first ended and still takes 60 frames, so no
  // rounding adds up.
  EXPECT_EQ(frames[2] - frames[1], 60u);
  EXPECT_EQ(frames[3] - frames[2], 6u);
}

TEST_F(Timing, StoppingSequencesLeavesDelayedCallsPending) {
  Probe& a = probe("a");
  int steps = 0;
  auto seq = [&]() -> Sequence {
    ++steps;
    co_await wait(0.5);
    ++steps;
  };
  a.start_sequence(seq());
  // Due at the same time as the sequence's wait, so the only difference is that stop_sequences
  // does not touch delayed calls.
  a.invoke("ping", 0.5);
  EXPECT_EQ(steps, 1);  // a sequence runs at once up to its first wait
  a.stop_sequences();
  world.driver.run_for(1);
  EXPECT_EQ(steps, 1);
  EXPECT_EQ(pings().size(), 1u);
  EXPECT_EQ(world.engine.running_sequences(), 0u);
}

TEST_F(Timing, DroppingCallsCancelsOnlyThatComponentsAndKeepsTheOthersInOrder) {
  Probe& a = probe("a");
  Probe& b = probe("b");
  journal.clear();
  b.invoke("ping", 0.5);
  a.invoke("ping", 0.2);
  a.invoke("pong", 0.5);
  b.invoke("pong", 0.5);
  b.invoke("ping", 0.1);
  // Removes a's ping at 0.2 and its pong at 0.5, which sat between b's two calls due at 0.5; those
  // must keep their order.
  a.drop_calls();
  // Dropped calls are gone for good; new ones run as usual.
  a.invoke("pong", 0.3);
  world.driver.run_for(1);
  const std::uint64_t f = 1;
  EXPECT_EQ(pings(), (std::vector<std::string>{
                         "b:ping@" + std::to_string(f + 6), "a:pong@" + std::to_string(f + 18),
                         "b:ping@" + std::to_string(f + 30), "b:pong@" + std::to_string(f + 30)}));
  EXPECT_EQ(world.engine.pending_calls(), 0u);
}

TEST_F(Timing, SequencesNeverResumeAfterTheirOwnerIsRemoved) {
  Probe& a = probe("a");
  int steps = 0;
  auto seq = [&]() -> Sequence {
    ++steps;
    co_await next_frame();
    ++steps;
  };
  // Runs to next_frame at once, so steps is 1 before the removal and would become 2 if the
  // sequence resumed.
  a.start_sequence(seq());
  a.object().remove();  // marked now, gone at the end of this frame
  world.driver.run_for(0.5);
  EXPECT_EQ(steps, 1);
  EXPECT_EQ(world.engine.running_sequences(), 0u);
}

TEST_F(Timing, WaitUntilIsTestedOncePerFrameAndFrameWaitsAreOrdered) {
  Probe& a = probe("a");
  int tests = 0;
  bool open = false;
  std::vector<std::string> events;
  auto gate = [&] {
    ++tests;
    return open;
  };
  auto seq = [&]() -> Sequence {
    co_await wait_until(gate);
    events.push_back("through@" + std::to_string(world.engine.frame_count()));
    co_await end_of_frame();
    events.push_back("end@" + std::to_string(world.engine.frame_count()));
  };
  a.start_sequence(seq());
  EXPECT_EQ(tests, 0);  // never tested inside the caller
  world.driver.run_for(0.5);
  // Half a second is 30 frames, one test in each.
  EXPECT_EQ(tests, 30);
  open = true;
  world.driver.step();
  // Read after the step: both events carry this number, so end_of_frame resumes within the frame
  // that passed the gate.
  const auto f = std::to_string(world.engine.frame_count());
  EXPECT_EQ(events, (std::vector<std::string>{"through@" + f, "end@" + f}));
}

TEST_F(Timing, EngineClockReportsFrameDurationAndTimeSinceStart) {
  world.driver.run_for(2);
  EXPECT_NEAR(world.engine.frame_seconds(), 1.0 / 60, 1e-9);
  EXPECT_NEAR(world.engine.time(), 2 + 1.0 / 60, 1e-9);  // the opening frame counts too
}

}  // namespace
}  // namespace nb::test
