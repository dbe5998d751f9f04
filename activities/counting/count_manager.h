// The counting activity's controller: one to nine pictures of a kind, three number pieces, and
// the win panel that counts the pictures aloud.
#pragma once

#include <string>
#include <vector>

#include "activities/framework/question_controller.h"
#include "platform/runtime.h"

namespace nb::activities {

// Counting is the question loop as it stands, with the boy's voice, one drop to win and the
// pictures that count by tapping. Its other fields come from QuestionController: Win_Panel,
// Hint_hand, Hint_on, Hand_obj, touchtime, MyCanvas, win_title_text, win_titlename, rightDrop.
class CountManager : public QuestionControllerOf<CountManager> {
 public:
  int CountNo = 0;
  std::vector<ObjRef> positions;
  std::vector<ObjRef> itoms;
  std::vector<ObjRef> mcq_countNo;
  std::vector<ObjRef> mcq_pos;
  std::vector<ObjRef> win_itom_pos;
  std::vector<ObjRef> win_itom;
  ObjRef Main_obj;
  ObjRef McqParent;
  ObjRef ans_obj;
  ObjRef win_itom_parent;
  ObjRef countImageNo;
  int pos1 = 0, pos2 = 1, pos3 = 2;
  int val1 = 0, val2 = 1, val3 = 2;
  int aA = 0;
  int old = 0;
  int Random_itom = 0;
  ObjRef win__itom_text;
  ObjRef Count_Charecter;
  // Kinds still to deal: kinds 2 to 6 come in groups, 0, 1, 7 and 8 only alone.
  std::vector<int> rn = {2, 3, 4, 5, 6};
  std::vector<int> One = {0, 1, 7, 8};
  std::vector<Clip> itom_sound;
  Clip count_the_obj;

  static CompRef<CountManager> instance_CountManager;
  static const QuestionRules kRules;

  void NextQue();
  void randomNumber();
  void RandomPos();
  Sequence spawn_obj();
  Sequence Hint();
  Sequence itom_spawn() override;
  void ResetCounting();
  void countAudio_play();

  void on_start() override;
  const Operations& operations() const override;
  std::string_view type_name() const override { return "CountManager"; }

 protected:
  // The question's pictures stop counting.
  void stop_tapping() override;
  const QuestionRules& rules() const override { return kRules; }
  Object& row() const override { return *McqParent; }
  Characters characters() const override { return {Count_Charecter}; }
  Clip instruction() const override { return count_the_obj; }
  void on_win_panel_open() override { win__itom_text->set_shown(false); }
};

// Picture scale for a question of `count` pictures.
float item_scale(int count);

}  // namespace nb::activities
