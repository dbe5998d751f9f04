// All sound of the game goes through one persistent object: the two channels, every clip a screen
// plays, and the spoken feedback of the activities in the boy's or the girl's voice.
#pragma once

#include <vector>

#include "platform/audio.h"
#include "platform/object.h"

namespace nb::app {

class Audio_controller : public ComponentOf<Audio_controller> {
 public:
  // The music channel; its track loops on its own from the moment the object exists.
  AudioChannel* BGMusic_source = nullptr;
  Clip BGMusic;
  // The sound channel: every effect and voice, one-shots that may overlap.
  AudioChannel* Sound_source = nullptr;
  Clip start_clip;
  Clip Button_Clip;
  Clip BubbleEffect_Clip;
  Clip AC_Clip, DC_clip;
  Clip Puzzle_Clip, Fun_Clip, Quiz_Clip;
  Clip plus, minus, less, equal;
  Clip Drop_clip;
  Clip ByeBye;
  Clip G_plus, G_minus, G_greater, G_less, G_equal;
  Clip WINNING_CLIP;
  Clip puzzle_in, fun_in, Adition_quiz_in, sub_quiz_in, AC_in, DC_in;
  std::vector<Clip> number_sound;
  std::vector<Clip> Right_ans, Wrong_ans, No_ans;
  std::vector<Clip> BackBtn_clips;
  std::vector<Clip> G_number_sound;
  std::vector<Clip> G_Right_ans, G_Wrong_ans, G_No_ans;
  // One rotation per kind of line, shared by both voices, so that switching voice does not
  // restart a child's praise from the first line.
  int right_clip = 0, wrong_clip = 0, noAns_Clip = 0;
  int wrong_practice = 0;
  int back_clip = 0;

  static CompRef<Audio_controller> instance_audioC;

  void play_awake_sound();
  void RightAns_audioPlay();
  void WrongAns_audioPlay();
  void NoAns_audioPlay();
  // Alternates between the first two encouragement lines, leaving `wrong_clip` alone.
  void wrongAns_practice();
  void backbtn_audioPlay();

  // Direct uses by the screens.
  void play(const Clip& clip) { Sound_source->play(clip); }
  void stop() { Sound_source->stop(); }
  bool is_playing() const { return Sound_source->is_playing(); }
  void set_music_muted(bool muted) { BGMusic_source->set_muted(muted); }
  void set_sound_muted(bool muted) { Sound_source->set_muted(muted); }

  void on_create() override;
  void on_start() override;
  const Operations& operations() const override;
  std::string_view type_name() const override { return "Audio_controller"; }

 private:
  void say_next(const std::vector<Clip>& boy, const std::vector<Clip>& girl, int& counter);
  const std::vector<Clip>& in_voice(const std::vector<Clip>& boy,
                                    const std::vector<Clip>& girl) const;
};

// Plays a clip on the sound channel, if the audio controller exists yet.
void play_sound(const Clip& clip);
// Plays one of the audio controller's clips: play_sound(&Audio_controller::Drop_clip).
void play_sound(Clip Audio_controller::*field);
// Plays entry `index` of one of its lists, if the list has it: the number 3 is
// play_sound(&Audio_controller::number_sound, 3).
void play_sound(std::vector<Clip> Audio_controller::*list, int index);
// Schedules one of the audio controller's operations by name.
void audio_later(std::string_view operation, double seconds);
// The sound channel has fallen silent.
bool sound_silent();

}  // namespace nb::app
