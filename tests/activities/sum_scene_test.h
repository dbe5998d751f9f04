// What the tests of the addition and subtraction scenes share: opening a scene with the keys that
// the home screen and the menu write, and following its questions by their sum lines in the log.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <regex>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "activities/framework/question_controller.h"
#include "tests/app/game_world.h"

namespace nb::test {

inline bool is_sum_line(const std::string& line) {
  static const std::regex sum("[0-9][+-][0-9]=[0-9]");
  return std::regex_match(line, sum);
}

template <class Manager>
class SumSceneTest : public ::testing::Test {
 protected:
  using Keys = std::vector<std::pair<std::string_view, int>>;

  std::unique_ptr<GameWorld> world;
  double started = 0;

  // One game at a time: the persistent objects keep the first copy of the process.
  void open(const std::string& scene, const Keys& keys, std::uint64_t seed,
            const std::string& prefs_file) {
    world.reset();
    world = std::make_unique<GameWorld>(
        GameWorldOptions{.seed = seed, .scene = "", .prefs_file = prefs_file});
    for (const auto& [key, value] : keys) world->engine.prefs().set_int(key, value);
    world->engine.load_scene(scene);
    world->driver.step();
    started = world->now();
  }
  virtual Manager& manager() = 0;

  static std::vector<Object*> live_children(Object& parent) {
    std::vector<Object*> out;
    for (auto& c : parent.children())
      if (!c->removing()) out.push_back(c.get());
    return out;
  }
  std::vector<Object*> pieces() { return live_children(*manager().Mcq_Parent); }
  int questions_asked() {
    const auto lines = world->texts("log");
    return static_cast<int>(std::count_if(lines.begin(), lines.end(), is_sum_line));
  }
  void until_laid_out() {
    world->run_until([&] { return questions_asked() > 0 && pieces().size() == 3; });
    world->run_until(
        [&] { return manager().state() == activities::QuestionController::State::Answering; }, 1);
  }
  // Taps the skip button and runs until the new question has begun.
  void tap_skip() {
    const int before = questions_asked();
    world->driver.tap(*world->find("skip_button"));
    world->run_until([&] { return questions_asked() > before; }, 1);
  }
  // Skips until a question satisfies `wanted`, and runs until it is laid out.
  void find_question(const std::function<bool(const Manager&)>& wanted) {
    world->run_until([&] { return questions_asked() > 0; });
    for (int i = 0; i < 2000 && !wanted(manager()); ++i) tap_skip();
    ASSERT_TRUE(wanted(manager())) << "no such question in 2000";
    until_laid_out();
  }
  void drop(Object& piece, Object& target) {
    world->driver.drag(piece, world->driver.center_of(target));
  }
  // A moment between this frame and the next: events from `after_now()` on are those to come.
  double after_now() const { return world->now() + world->frame() / 2; }
};

}  // namespace nb::test
