// The app frame: scene catalogue, voice choice, launch order and the persistent objects.
#include <gtest/gtest.h>

#include <map>

#include "app/catalogue/catalogue.h"
#include "core/audio/audio_controller.h"
#include "core/bubble/bubble_on.h"
#include "core/fish/fish_anim.h"
#include "core/frame/prefs_keys.h"
#include "core/frame/scenes.h"
#include "core/frame/voice.h"
#include "services/app_services.h"
#include "tests/app/game_world.h"

namespace nb::test {
namespace {

using namespace app;

// Checks the catalogue both ways, name to index and index to name. Rows with a literal number pin
// that number, while rows using a scene constant prove that the constant and the catalogue agree.
TEST(SceneCatalogue, EveryScenePlaysAtItsBuildIndexAndOpensByName) {
  Engine engine;
  register_scenes(engine);
  const struct {
    const char* name;
    int index;
  } expected[] = {
      {"Intro", 0},
      {"scene2", scene::Scene2},
      {"Home", 2},
      {"Counting", scene::Counting},
      {"Compare", scene::Compare},
      {"Arrangement", scene::Arrangement},
      {"AddSubMenu", scene::AddSubMenu},
      {"PuzzleQuiz", scene::PuzzleQuiz},
      {"Fun", scene::Fun},
      {"PracticeMenu", 7},
      {"PracticeTest", scene::PracticeTest},
      {"Playground", scene::Playground},
  };
  // Without the count, a scene registered but absent from the table would go unnoticed. Twelve
  // rows mean indices 0 to 11.
  EXPECT_EQ(engine.scenes().count(), static_cast<int>(std::size(expected)));
  for (const auto& e : expected) {
    EXPECT_EQ(engine.scenes().index_of(e.name), e.index) << e.name;
    EXPECT_EQ(engine.scenes().name(e.index), e.name);
  }
  // The runtime's own test scene comes after every scene of the game.
  EXPECT_EQ(scene::Playground, engine.scenes().count() - 1);
}

// One world goes through all scenes in turn, so each is also built after the one before it has
// been left. The index check after 0.1 s fails if a scene did not load or has already moved on to
// another.
TEST(SceneCatalogue, EverySceneBuildsAndRuns) {
  GameWorld world({.scene = ""});
  for (int i = 0; i < world.engine.scenes().count(); ++i) {
    world.engine.load_scene(i);
    world.run_for(0.1);
    EXPECT_EQ(world.engine.scene_index(), i);
  }
}

// In these rows the boy needs BOY to be exactly 1 and GIRl to be 0 or absent: {1, -1} gives Boy,
// while {1, 1} and {2, 0} give Girl.
TEST(Voice, ThePairReadsAsTheBoyOnlyWhenItSaysBoy) {
  const struct {
    int boy, girl;  // -1: absent
    Voice expected;
  } cases[] = {
      {1, 0, Voice::Boy},  {0, 1, Voice::Girl}, {-1, -1, Voice::Girl}, {1, 1, Voice::Girl},
      {0, 0, Voice::Girl}, {1, -1, Voice::Boy}, {2, 0, Voice::Girl},   {-1, 0, Voice::Girl},
  };
  for (const auto& c : cases) {
    PreferenceStore prefs;
    // A negative value skips the write, so the key is truly absent and does not hold -1.
    if (c.boy >= 0) prefs.set_int(key::BOY, c.boy);
    if (c.girl >= 0) prefs.set_int(key::GIRl, c.girl);
    EXPECT_EQ(voice_choice(prefs), c.expected) << "BOY " << c.boy << " GIRl " << c.girl;
  }
}

TEST(Voice, SelectingWritesBothKeysOpposite) {
  PreferenceStore prefs;
  // Going from girl to boy and back on one store shows a key left over from the previous choice:
  // after Boy the pair must be 1 and 0, after Girl 0 and 1.
  for (Voice v : {Voice::Girl, Voice::Boy, Voice::Girl}) {
    select_voice(prefs, v);
    EXPECT_EQ(prefs.get_int(key::BOY), v == Voice::Boy ? 1 : 0);
    EXPECT_EQ(prefs.get_int(key::GIRl), v == Voice::Boy ? 0 : 1);
    EXPECT_EQ(voice_choice(prefs), v);
  }
}

TEST(Launch, TheFirstSceneMakesThePersistentObjectsAndTheStartUpClipFollows) {
  GameWorld world({.scene = ""});
  EXPECT_EQ(world.engine.scene_index(), scene::Intro);
  ASSERT_TRUE(Audio_controller::instance_audioC);
  ASSERT_TRUE(FishAnim::instance_FishAnim);
  ASSERT_TRUE(bubbleON::instance_bubbleON);
  ASSERT_TRUE(AppServices::instance);
  // They survive the scene changes of the intro.
  for (const char* name : {"Audio_controller", "FishAnim", "bubbleON", "AppServices"})
    EXPECT_TRUE(world.engine.persistent_root().find_child(name)) << name;
  EXPECT_TRUE(FishAnim::instance_FishAnim->fish_Bool);
  // The music plays from the moment the audio controller exists; the start-up clip 1 s later.
  EXPECT_EQ(world.texts("sound").front(), "music BGMusic");
  // Runs past the one second delay, so the clip is already in the log when its time is looked up.
  // Both times come from that log, which allows a tolerance as small as 1e-6.
  world.run_for(1.5);
  EXPECT_NEAR(world.first("sound", "sound start_clip") - world.first("scene", "0 Intro"), 1.0,
              1e-6);
}

TEST(Launch, ReloadingTheFirstSceneKeepsTheFirstCopyOfEach) {
  GameWorld world({.scene = ""});
  // These plain pointers are kept just to compare identity later and are not dereferenced, so the
  // comparison still works if a reload replaced an object.
  auto* audio = Audio_controller::instance_audioC.get();
  auto* fish = FishAnim::instance_FishAnim.get();
  auto* bubble = bubbleON::instance_bubbleON.get();
  auto* services = AppServices::instance.get();
  world.engine.load_scene(scene::Intro);
  world.run_for(0.5);
  // With the load made by GameWorld this is the third time the first scene opens, so three copies
  // of each object have been made.
  world.engine.load_scene(scene::Intro);
  // Three seconds outlast the one second clip delay, so a later copy that wrongly started would
  // have left a second clip in the log by now.
  world.run_for(3);

  EXPECT_EQ(Audio_controller::instance_audioC.get(), audio);
  EXPECT_EQ(FishAnim::instance_FishAnim.get(), fish);
  EXPECT_EQ(bubbleON::instance_bubbleON.get(), bubble);
  EXPECT_EQ(AppServices::instance.get(), services);
  // Objects are counted by name and behaviours by type, because a duplicate may lose its behaviour
  // while its object stays. A name that was never met reads as 0, so a missing object fails the
  // checks too.
  std::map<std::string, int> objects, behaviours;
  for (const auto& o : world.engine.persistent_root().children()) {
    ++objects[o->name()];
    if (o->get<bubbleON>()) ++behaviours["bubbleON"];
  }
  EXPECT_EQ(objects["Audio_controller"], 1);
  EXPECT_EQ(objects["FishAnim"], 1);
  EXPECT_EQ(objects["AppServices"], 1);
  // A later bubbleON copy keeps its object, which also survives, but loses the behaviour.
  EXPECT_EQ(objects["bubbleON"], 3);
  EXPECT_EQ(behaviours["bubbleON"], 1);
  // Only the first copy starts: one start-up clip, one music track.
  EXPECT_EQ(world.times("sound", "sound start_clip").size(), 1u);
  EXPECT_EQ(world.times("sound", "music BGMusic").size(), 1u);
}

}  // namespace
}  // namespace nb::test
