/*
 * Runs the fun scene's question loop. on_start() reads the operation and queues next_Fun_que(),
 * which clears the last question, draws a sum, scales the picture templates and starts spawn_obj()
 * to lay everything out. After a win, itom_spawn() replays the sum as a list of timed steps and
 * ends by starting read_sum() with the name of the next question's method. The sum, Random_itomNo
 * and pos1 are shared along this path, so they must stay unchanged until the next draw.
 */
#include "activities/addsub/fun_manager.h"

#include <algorithm>

#include "activities/addsub/fun_pieces.h"
#include "activities/framework/question_loop.h"
#include "core/audio/audio_controller.h"
#include "core/frame/prefs_keys.h"

namespace nb::activities {

using app::Audio_controller;

CompRef<Fun_manager> Fun_manager::instance_Fun_manager;

const QuestionRules Fun_manager::kRules = {
    .next_question = "next_Fun_que",
    // One key for each operation: hint_key().
    .hint_key = {},
    .rest_order = 2,
    .top_order = 3,
    .right_flag = "Drop",
    .wrong_flag = "Drop",
    .wait_flag = "Drop",
    .idle_voice_after = 0.6,
};

// The result must not grow with `larger`: the scene builder spaces a layout of n pictures for
// fun_scale(n), and a small group drawn at the larger group's scale still has to fit. For 2 + 5
// both groups use 0.25, though the layout of two is spaced for 0.4.
float fun_scale(int larger) {
  if (larger <= 1) return 0.5f;
  if (larger == 2) return 0.4f;
  if (larger <= 4) return 0.3f;
  return 0.25f;
}

void Fun_manager::on_start() {
  instance_Fun_manager = this;
  const PreferenceStore& prefs = engine().prefs();
  const int add = prefs.get_int(app::key::Addition_bool);
  const int sub = prefs.get_int(app::key::Subtraction_bool);
  // Exactly one flag must be 1; another pair chooses no operation here. The hint is on while the
  // operation's own key reads 0.
  if (add == 1 && sub == 0) {
    Addition_bool = true;
    Subtraction_bool = false;
    Hint_on = prefs.get_int(app::key::AF_hint) == 0;
  } else if (add == 0 && sub == 1) {
    Addition_bool = false;
    Subtraction_bool = true;
    Hint_on = prefs.get_int(app::key::SF_hint) == 0;
  }
  invoke("next_Fun_que", 1.3);
  invoke("playAwakeSound", 1.1);
}

Clip Fun_manager::instruction() const {
  auto* audio = Audio_controller::instance_audioC.get();
  return audio ? audio->fun_in : Clip{};
}

void Fun_manager::random_Addition_no() {
  // The layouts are looked up by number minus one, so neither number of an addition may be 0 in
  // this scene.
  take_sum(*this, draw_addition(engine().random(), Old2, 1), '+');
  win_middle_Symbol->get<Text>()->set_text("+");
}

void Fun_manager::random_Subtracion_no() {
  take_sum(*this, draw_subtraction(engine().random(), Old2), '-');
  win_middle_Symbol->get<Text>()->set_text("-");
}

void Fun_manager::RandomPos() {
  const std::vector<int> slots = deal_slots(engine().random());
  pos1 = slots[0];
  pos2 = slots[1];
  pos3 = slots[2];
}

void Fun_manager::next_Fun_que() {
  begin_question();
  for (ObjRef* container :
       {&Mcq_Parent, &L_Obj_Parent, &R_Obj_parent, &Sub_obj_parent, &win_L_itom_parent,
        &win_R_itom_parent, &win_Sub_itom_parent, &win_SO_itom_parent})
    (*container)->remove_children();
  CountNo = 0;
  if (Addition_bool) {
    plusObj->set_shown(true);
    plus_2Obj->set_shown(true);
    minusObj->set_shown(false);
    random_Addition_no();
  }
  if (Subtraction_bool) {
    minusObj->set_shown(true);
    plusObj->set_shown(false);
    plus_2Obj->set_shown(false);
    random_Subtracion_no();
  }
  A->get<Text>()->set_text(std::to_string(Number_1));
  B->get<Text>()->set_text(std::to_string(Number_2));
  Random_itomNo = deal_kind(engine().random(), rn, kAllKinds);
  // A subtraction shows one group of Number_1 pictures, the taken-away ones included, so that
  // number alone sets the scale. Scaling comes before spawn_obj(), which places pictures from
  // these templates.
  const float s = fun_scale(Addition_bool ? std::max(Number_1, Number_2) : Number_1);
  for (auto* templates : {&add_Obj, &Sub_Obj, &win_itom})
    (*templates)[at(Random_itomNo)]->set_scale(s);
  Quiz_ans_obj->get<Fun_Drop>()->size = Ans;
  start_sequence(spawn_obj());
}

Sequence Fun_manager::spawn_obj() {
  const Object& picture = *add_Obj[at(Random_itomNo)];
  if (Addition_bool) {
    const Object& left = *L_Obj_Pos[at(Number_1 - 1)];
    for (int i = 0; i < Number_1; ++i) {
      place_with_bubble(picture, *left.child(at(i)), *L_Obj_Parent);
      co_await wait(0.1);
    }
    const Object& right = *R_Obj_Pos[at(Number_2 - 1)];
    for (int i = 0; i < Number_2; ++i) {
      place_with_bubble(picture, *right.child(at(i)), *R_Obj_parent);
      co_await wait(0.1);
    }
  }
  if (Subtraction_bool) {
    const Object& taken = *Sub_Obj[at(Random_itomNo)];
    const Object& group = *Sub_Obj_Pos[at(Number_1 - 1)];
    for (int i = 0; i < Number_1; ++i) {
      // For 5 - 2 the first three places get pictures that can be tapped, and the last two get the
      // taken-away look.
      place_with_bubble(i < Number_1 - Number_2 ? picture : taken, *group.child(at(i)),
                        *Sub_obj_parent);
      co_await wait(0.1);
    }
  }
  RandomPos();
  const int val1 = Ans;
  const auto [val2, val3] = other_digits(engine().random(), val1);
  // The answer goes to pos1, the place that Hint() passes on; the two wrong digits take pos2 and
  // pos3.
  place_with_bubble(*mcq_number[at(val2)], *Mcq_Pos[at(pos2)], *Mcq_Parent);
  co_await wait(0.1);
  place_with_bubble(*mcq_number[at(val1)], *Mcq_Pos[at(pos1)], *Mcq_Parent);
  co_await wait(0.1);
  place_with_bubble(*mcq_number[at(val3)], *Mcq_Pos[at(pos3)], *Mcq_Parent);
  layout_done();
  if (!hint_due(app::key::AF_hint, app::key::SF_hint)) co_return;
  co_await wait(1.0);
  start_sequence(Hint());
}

std::string_view Fun_manager::hint_key() const {
  return Addition_bool ? app::key::AF_hint : app::key::SF_hint;
}

Sequence Fun_manager::Hint() {
  return hint_cycle(*Mcq_Pos[at(pos1)], *Quiz_ans_obj);
}

void Fun_manager::stop_tapping() {
  set_tapping(*L_Obj_Parent, false);
  set_tapping(*R_Obj_parent, false);
  set_tapping(*Sub_obj_parent, false);
}

void Fun_manager::on_win_panel_open() {
  // An addition's replay brings the middle sign back between its two groups; a subtraction leaves
  // it hidden.
  win__itom_text->set_shown(false);
  win_middle_Symbol->set_shown(false);
}

// This is not a coroutine: the whole list of steps is built during the call, and the steps run
// after the locals are gone. That is why the lambdas copy n1, n2, i and numbers instead of
// referring to them.
Sequence Fun_manager::itom_spawn() {
  const Object& item = *win_itom[at(Random_itomNo)];
  const int n1 = Number_1;
  const int n2 = Number_2;
  const auto numbers = &Audio_controller::G_number_sound;
  ReadOut out{{.wait = 1.2}};
  if (Addition_bool) {
    count_aloud(out, item, *win_L_itom_pos[at(n1 - 1)], n1, *win_L_itom_parent, numbers);
    out.push_back({.wait = 0.25});
    out.push_back({.act =
                       [this] {
                         win_middle_Symbol->set_shown(true);
                         app::play_sound(&Audio_controller::plus);
                       },
                   .until_silent = true});
    // The right group is counted from 1 again.
    count_aloud(out, item, *win_R_itom_pos[at(n2 - 1)], n2, *win_R_itom_parent, numbers);
  }
  if (Subtraction_bool) {
    // Taken-away pictures get a container of their own so that the second count can find them by
    // index. For 5 - 2, pictures 0 to 2 go to win_Sub_itom_parent, while 3 and 4 become children 0
    // and 1 of win_SO_itom_parent. This needs the container empty at the start, which
    // next_Fun_que() sees to.
    const auto into = [this, n1, n2](int i) -> Object& {
      return i < n1 - n2 ? *win_Sub_itom_parent : *win_SO_itom_parent;
    };
    count_aloud(out, item, *win_Sub_Obj_Pos[at(n1 - 1)], n1, into, numbers);
    out.push_back({.wait = 0.25});
    out.push_back({.act = [] { app::play_sound(&Audio_controller::minus); }, .until_silent = true});
    // The taken-away pictures are counted 1 up again as they grey.
    for (int i = 0; i < n2; ++i) {
      out.push_back({.wait = 0.15});
      out.push_back({.act =
                         [this, i, numbers] {
                           Object& picture = *win_SO_itom_parent->child(at(i));
                           engine().tweens().play(picture, {color_to(Sub_Color, 0.3)});
                           // The grey alone is easy to miss: the mark says "gone" as it changes.
                           if (Object* mark = picture.find_child(kTakenAwayMark))
                             mark->set_shown(true);
                           app::play_sound(numbers, i + 1);
                         },
                     .until_silent = true});
    }
  }
  out.push_back({.wait = 0.5});
  out.push_back({.act = [this, n1, n2] {
    auto* audio = Audio_controller::instance_audioC.get();
    if (!audio) return;
    const SumVoice voice{&audio->G_number_sound, Addition_bool ? &audio->G_plus : &audio->G_minus,
                         &audio->G_equal};
    // The next question is passed by name, which has to match the entry in operations().
    start_sequence(read_sum(*this, *win__itom_text, {n1, n2, Ans}, Addition_bool ? '+' : '-', voice,
                            "next_Fun_que"));
  }});
  return read_out(std::move(out));
}

const Operations& Fun_manager::operations() const {
  static const Operations ops = Operations::of<Fun_manager>(
      QuestionController::operations(), {{"next_Fun_que", &Fun_manager::next_Fun_que}});
  return ops;
}

}  // namespace nb::activities
