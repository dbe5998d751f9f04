/*
 * Picks clips and hands them to the sound channel. Spoken lines choose a list by the stored voice
 * preference and step a rotation counter kept in the object. The free functions at the end reach
 * the kept controller through instance_audioC, so screens need no pointer of their own.
 * Sound_source has to be set before a clip plays, since play() dereferences it.
 */
#include "core/audio/audio_controller.h"

#include "core/frame/persistent.h"
#include "core/frame/voice.h"
#include "platform/engine.h"

namespace nb::app {

CompRef<Audio_controller> Audio_controller::instance_audioC;

void Audio_controller::on_create() {
  // A copy that is not kept returns here, so it never starts the music again.
  if (!keep_first(*this, instance_audioC)) return;
  if (BGMusic_source) BGMusic_source->play(BGMusic);
}

void Audio_controller::on_start() {
  // The string has to match a key in operations(), as calls by name are looked up there.
  invoke("play_awake_sound", 1.0);
}

void Audio_controller::play_awake_sound() {
  play(start_clip);
}

const std::vector<Clip>& Audio_controller::in_voice(const std::vector<Clip>& boy,
                                                    const std::vector<Clip>& girl) const {
  return voice_choice(engine().prefs()) == Voice::Boy ? boy : girl;
}

void Audio_controller::say_next(const std::vector<Clip>& boy, const std::vector<Clip>& girl,
                                int& counter) {
  const auto& list = in_voice(boy, girl);
  if (list.empty()) return;
  // The two sets are meant to be equally long; if they are not, wrap rather than read past one.
  if (counter < 0 || counter >= static_cast<int>(list.size())) counter = 0;
  play(list[static_cast<std::size_t>(counter)]);
  // The counter moves on after playing: with six lines, 5 plays the last one and goes back to 0.
  if (++counter >= static_cast<int>(list.size())) counter = 0;
}

void Audio_controller::RightAns_audioPlay() {
  say_next(Right_ans, G_Right_ans, right_clip);
}
void Audio_controller::WrongAns_audioPlay() {
  say_next(Wrong_ans, G_Wrong_ans, wrong_clip);
}
void Audio_controller::NoAns_audioPlay() {
  say_next(No_ans, G_No_ans, noAns_Clip);
}

void Audio_controller::wrongAns_practice() {
  const auto& list = in_voice(Wrong_ans, G_Wrong_ans);
  const auto index = static_cast<std::size_t>(wrong_practice);
  // With a single line in the list, every second call plays nothing, yet the toggle still flips.
  if (index < list.size()) play(list[index]);
  wrong_practice = wrong_practice == 0 ? 1 : 0;
}

void Audio_controller::backbtn_audioPlay() {
  if (BackBtn_clips.empty()) return;
  if (back_clip < 0 || back_clip >= static_cast<int>(BackBtn_clips.size())) back_clip = 0;
  play(BackBtn_clips[static_cast<std::size_t>(back_clip)]);
  if (++back_clip >= static_cast<int>(BackBtn_clips.size())) back_clip = 0;
}

const Operations& Audio_controller::operations() const {
  static const Operations ops = Operations::of<Audio_controller>({
      {"play_awake_sound", &Audio_controller::play_awake_sound},
      {"RightAns_audioPlay", &Audio_controller::RightAns_audioPlay},
      {"WrongAns_audioPlay", &Audio_controller::WrongAns_audioPlay},
      {"NoAns_audioPlay", &Audio_controller::NoAns_audioPlay},
      {"wrongAns_practice", &Audio_controller::wrongAns_practice},
      {"backbtn_audioPlay", &Audio_controller::backbtn_audioPlay},
  });
  return ops;
}

void play_sound(const Clip& clip) {
  if (auto* audio = Audio_controller::instance_audioC.get()) audio->play(clip);
}

void play_sound(Clip Audio_controller::*field) {
  if (auto* audio = Audio_controller::instance_audioC.get()) audio->play(audio->*field);
}

void play_sound(std::vector<Clip> Audio_controller::*list, int index) {
  auto* audio = Audio_controller::instance_audioC.get();
  if (!audio) return;
  const auto& clips = audio->*list;
  // The range test comes before the cast, so a negative index plays nothing instead of turning
  // into a huge one.
  if (index >= 0 && index < static_cast<int>(clips.size()))
    audio->play(clips[static_cast<std::size_t>(index)]);
}

void audio_later(std::string_view operation, double seconds) {
  // The delayed call is scheduled on the controller, not on the calling screen's component.
  if (auto* audio = Audio_controller::instance_audioC.get()) audio->invoke(operation, seconds);
}

bool sound_silent() {
  auto* audio = Audio_controller::instance_audioC.get();
  // No controller counts as silence, so a caller waiting for quiet is not held up.
  return !audio || !audio->is_playing();
}

}  // namespace nb::app
