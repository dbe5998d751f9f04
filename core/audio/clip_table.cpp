/*
 * Ties the controller's clip fields to asset names through pointers to members, so that two loops
 * can fill them. add_audio_controller creates the object, connects its channels and then calls
 * fill_clips, which walks both tables and asks the library for each asset.
 */
#include "core/audio/clip_table.h"

#include <string>

#include "platform/engine.h"

namespace nb::app {

namespace {

using A = Audio_controller;

// The compiler does not check that a row's field name, asset and member belong together; a wrong
// member pointer would overwrite another clip and leave its own field unfilled.
const ClipField kClips[] = {
    {"BGMusic", "music", &A::BGMusic},
    {"start_clip", "start", &A::start_clip},
    {"Button_Clip", "button", &A::Button_Clip},
    {"BubbleEffect_Clip", "bubble", &A::BubbleEffect_Clip},
    {"AC_Clip", "ac_clip", &A::AC_Clip},
    {"DC_clip", "dc_clip", &A::DC_clip},
    {"Puzzle_Clip", "puzzle_clip", &A::Puzzle_Clip},
    {"Fun_Clip", "fun_clip", &A::Fun_Clip},
    {"Quiz_Clip", "quiz_clip", &A::Quiz_Clip},
    {"plus", "plus", &A::plus},
    {"minus", "minus", &A::minus},
    {"less", "less", &A::less},
    {"equal", "equal", &A::equal},
    {"Drop_clip", "drop", &A::Drop_clip},
    {"ByeBye", "bye_bye", &A::ByeBye},
    {"G_plus", "g_plus", &A::G_plus},
    {"G_minus", "g_minus", &A::G_minus},
    {"G_greater", "g_greater", &A::G_greater},
    {"G_less", "g_less", &A::G_less},
    {"G_equal", "g_equal", &A::G_equal},
    {"WINNING_CLIP", "winning", &A::WINNING_CLIP},
    {"puzzle_in", "puzzle_in", &A::puzzle_in},
    {"fun_in", "fun_in", &A::fun_in},
    {"Adition_quiz_in", "adition_quiz_in", &A::Adition_quiz_in},
    {"sub_quiz_in", "sub_quiz_in", &A::sub_quiz_in},
    {"AC_in", "ac_in", &A::AC_in},
    {"DC_in", "dc_in", &A::DC_in},
};

// Numbers reach 9, the highest any activity speaks; the menus play the fifth idle prompt, so the
// prompt lists hold more than five.
const ClipListField kLists[] = {
    {"number_sound", "number_", 10, &A::number_sound},
    {"Right_ans", "right_", 6, &A::Right_ans},
    {"Wrong_ans", "wrong_", 3, &A::Wrong_ans},
    {"No_ans", "noans_", 6, &A::No_ans},
    {"BackBtn_clips", "back_", 4, &A::BackBtn_clips},
    {"G_number_sound", "g_number_", 10, &A::G_number_sound},
    {"G_Right_ans", "g_right_", 6, &A::G_Right_ans},
    {"G_Wrong_ans", "g_wrong_", 3, &A::G_Wrong_ans},
    {"G_No_ans", "g_noans_", 6, &A::G_No_ans},
};

}  // namespace

// The span views an array with static storage, so it stays valid for the whole run.
std::span<const ClipField> clip_fields() {
  return kClips;
}
std::span<const ClipListField> clip_list_fields() {
  return kLists;
}

void fill_clips(Audio_controller& audio, const ClipLibrary& library) {
  for (const auto& c : kClips) audio.*c.member = library.clip(c.asset, std::string(c.field));
  for (const auto& l : kLists) {
    auto& list = audio.*l.member;
    // Clearing first lets a second fill replace the entries; otherwise number_sound would grow
    // from 10 to 20.
    list.clear();
    for (int i = 0; i < l.count; ++i) {
      // For number_sound, i = 3 asks for asset "number_3" under the name "number_sound[3]".
      const std::string asset = std::string(l.prefix) + std::to_string(i);
      list.push_back(library.clip(asset, std::string(l.field) + "[" + std::to_string(i) + "]"));
    }
  }
}

// The loop marks asset names, not field names: "drop" is the asset behind Drop_clip.
Object& add_audio_controller(Engine& engine, Object& parent) {
  // The music and the effects of assets/sounds.tsv; every other clip speaks, and they make way.
  for (const char* asset : {"music", "button", "bubble", "drop", "winning", "bye_bye"})
    engine.audio().library().mark_unspoken(asset);
  Object& object = parent.add_child("Audio_controller");
  auto& audio = object.add<Audio_controller>();
  // The controller only points at the engine's channels and does not own them, so they have to
  // outlive it.
  audio.BGMusic_source = &engine.audio().music();
  audio.Sound_source = &engine.audio().sound();
  fill_clips(audio, engine.audio().library());
  return object;
}

}  // namespace nb::app
