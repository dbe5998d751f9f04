// The audio controller: rotation of the feedback lines across both voice sets, the practice
// encouragement, farewells, muting, and the clip table against the assets and their manifests.
#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <sstream>

#include "core/audio/audio_controller.h"
#include "core/audio/clip_table.h"
#include "core/frame/prefs_keys.h"
#include "core/frame/voice.h"
#include "tests/app/game_world.h"

namespace nb::test {
namespace {

using namespace app;

class AudioControllerTest : public ::testing::Test {
 protected:
  GameWorld world{{.scene = "Home"}};
  Audio_controller& audio = *Audio_controller::instance_audioC.get();

  // Past the start-up clip, so that only what a test asks for is said.
  void SetUp() override { world.run_for(2.5); }

  // Runs one feedback operation the way the screens do, by delayed call, in the given voice,
  // and returns the clip it said.
  std::string say(const char* operation, Voice voice) {
    select_voice(world.engine.prefs(), voice);
    const double since = world.now();
    audio.invoke(operation, 0.1);
    world.run_for(0.15);
    auto said = world.texts("sound", since);
    return said.empty() ? "" : said.back();
  }
};

TEST_F(AudioControllerTest, EachKindRotatesOnOneCounterSharedByBothVoices) {
  const struct {
    const char* operation;
    Voice voice;
    const char* said;
  } steps[] = {
      {"RightAns_audioPlay", Voice::Boy, "sound Right_ans[0]"},
      {"RightAns_audioPlay", Voice::Boy, "sound Right_ans[1]"},
      // The girl's next praise is her third line, not her first.
      {"RightAns_audioPlay", Voice::Girl, "sound G_Right_ans[2]"},
      // Other kinds keep their own place.
      {"WrongAns_audioPlay", Voice::Girl, "sound G_Wrong_ans[0]"},
      {"NoAns_audioPlay", Voice::Boy, "sound No_ans[0]"},
      {"RightAns_audioPlay", Voice::Boy, "sound Right_ans[3]"},
      {"WrongAns_audioPlay", Voice::Boy, "sound Wrong_ans[1]"},
      {"WrongAns_audioPlay", Voice::Girl, "sound G_Wrong_ans[2]"},
      // Past the last line, back to the first.
      {"WrongAns_audioPlay", Voice::Boy, "sound Wrong_ans[0]"},
      {"RightAns_audioPlay", Voice::Girl, "sound G_Right_ans[4]"},
      {"RightAns_audioPlay", Voice::Boy, "sound Right_ans[5]"},
      {"RightAns_audioPlay", Voice::Boy, "sound Right_ans[0]"},
  };
  for (const auto& s : steps) EXPECT_EQ(say(s.operation, s.voice), s.said) << s.operation;
}

TEST_F(AudioControllerTest, PracticeEncouragementAlternatesTheFirstTwoLinesAlone) {
  audio.WrongAns_audioPlay();  // wrong_clip now 1
  EXPECT_EQ(say("wrongAns_practice", Voice::Girl), "sound G_Wrong_ans[0]");
  EXPECT_EQ(say("wrongAns_practice", Voice::Boy), "sound Wrong_ans[1]");
  EXPECT_EQ(say("wrongAns_practice", Voice::Boy), "sound Wrong_ans[0]");
  // The ordinary encouragement went on where it was.
  EXPECT_EQ(say("WrongAns_audioPlay", Voice::Boy), "sound Wrong_ans[1]");
}

TEST_F(AudioControllerTest, FarewellsRotateWithoutVoiceSets) {
  std::vector<std::string> said;
  for (int i = 0; i < 5; ++i)
    said.push_back(say("backbtn_audioPlay", i % 2 ? Voice::Boy : Voice::Girl));
  EXPECT_EQ(said, (std::vector<std::string>{"sound BackBtn_clips[0]", "sound BackBtn_clips[1]",
                                            "sound BackBtn_clips[2]", "sound BackBtn_clips[3]",
                                            "sound BackBtn_clips[0]"}));
}

TEST_F(AudioControllerTest, WithSoundOffEverythingOnTheSoundChannelIsLostAndMusicPlaysOn) {
  audio.set_sound_muted(true);
  EXPECT_EQ(say("RightAns_audioPlay", Voice::Boy), "sound Right_ans[0] muted");
  audio.play(audio.Button_Clip);
  EXPECT_EQ(world.texts("sound").back(), "sound Button_Clip muted");
  EXPECT_FALSE(world.engine.audio().music().muted());
  EXPECT_TRUE(world.engine.audio().music().is_playing());
  audio.set_sound_muted(false);
  EXPECT_EQ(say("RightAns_audioPlay", Voice::Boy), "sound Right_ans[1]");
}

TEST_F(AudioControllerTest, StopSilencesTheSoundChannelAtOnce) {
  audio.play(audio.start_clip);
  EXPECT_TRUE(audio.is_playing());
  audio.stop();
  EXPECT_FALSE(audio.is_playing());
  EXPECT_TRUE(sound_silent());
}

// Asset ids listed in one of the manifests next to the art.
std::set<std::string> manifest_ids(const std::string& file) {
  std::ifstream in(std::string(NUMBLOOM_TEST_DATA) + "/../../assets/" + file);
  std::set<std::string> ids;
  std::string line;
  std::getline(in, line);  // header
  while (std::getline(in, line))
    if (!line.empty()) ids.insert(line.substr(0, line.find('\t')));
  return ids;
}

TEST(ClipTable, EveryClipIsARealAssetThatAManifestDescribes) {
  auto described = manifest_ids("voices.tsv");
  for (const auto& id : manifest_ids("sounds.tsv")) described.insert(id);
  ASSERT_FALSE(described.empty());
  ClipLibrary library;
  ASSERT_TRUE(library.load_index(std::string(NUMBLOOM_ASSETS) + "/audio/index.tsv"));

  Audio_controller audio;
  fill_clips(audio, library);
  std::set<std::string> names;
  auto check = [&](const Clip& clip, const std::string& field) {
    EXPECT_TRUE(clip.valid()) << field << " has no asset";
    EXPECT_GT(clip.seconds, 0) << field;
    EXPECT_TRUE(described.count(clip.asset)) << field << ": " << clip.asset << " is in no manifest";
    EXPECT_EQ(clip.name, field);
    EXPECT_TRUE(names.insert(clip.name).second) << field << " named twice";
  };
  for (const auto& f : clip_fields()) check(audio.*f.member, std::string(f.field));
  for (const auto& l : clip_list_fields()) {
    const auto& list = audio.*l.member;
    ASSERT_EQ(static_cast<int>(list.size()), l.count) << l.field;
    for (int i = 0; i < l.count; ++i)
      check(list[static_cast<std::size_t>(i)],
            std::string(l.field) + "[" + std::to_string(i) + "]");
  }
  // What the screens rely on: equal boy and girl lists, five idle prompts, two encouragements.
  EXPECT_EQ(audio.Right_ans.size(), audio.G_Right_ans.size());
  EXPECT_EQ(audio.Wrong_ans.size(), audio.G_Wrong_ans.size());
  EXPECT_EQ(audio.No_ans.size(), audio.G_No_ans.size());
  EXPECT_GE(audio.No_ans.size(), 5u);
  EXPECT_GE(audio.Wrong_ans.size(), 2u);
  EXPECT_GE(audio.number_sound.size(), 10u);
  EXPECT_GE(audio.G_number_sound.size(), 10u);
}

}  // namespace
}  // namespace nb::test
