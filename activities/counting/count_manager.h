// The counting activity's controller: one to nine pictures of a kind, three number pieces, and
// the win panel that counts the pictures aloud.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "platform/runtime.h"

namespace nb::activities {

class CountManager : public ComponentOf<CountManager> {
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
  ObjRef Win_Panel;
  ObjRef win_itom_parent;
  ObjRef countImageNo;
  ObjRef Hint_hand;
  bool Hint_on = false;
  ObjRef Hand_obj;
  int pos1 = 0, pos2 = 1, pos3 = 2;
  int val1 = 0, val2 = 1, val3 = 2;
  int rightDrop = 0;
  int aA = 0;
  int old = 0;
  int Random_itom = 0;
  ObjRef win__itom_text;
  ObjRef win_title_text;
  std::array<std::string, 6> win_titlename = {"Congratulations", "Three cheers!", "Kudos!",
                                              "Felicitations!",  "Keep Going!",   "Welldone!"};
  float touchtime = 0;
  ObjRef Count_Charecter;
  CompRef<Canvas> MyCanvas;
  // Kinds still to deal: kinds 2 to 6 come in groups, 0, 1, 7 and 8 only alone.
  std::vector<int> rn = {2, 3, 4, 5, 6};
  std::vector<int> One = {0, 1, 7, 8};
  std::vector<Clip> itom_sound;
  Clip count_the_obj;

  static CompRef<CountManager> instance_CountManager;

  void NextQue();
  void randomNumber();
  void RandomPos();
  Sequence spawn_obj();
  Sequence Hint();
  void win_panel_open();
  Sequence itom_spawn();
  void STOP_drag();
  void Stop_wrong_drag();
  void Start_wrong_drag();
  void restart_drag();
  void mcq_orderChange(Object& piece);
  void Skip_();
  void animatiom_off();
  void playAwakeSound();
  void ResetCounting();
  void countAudio_play();
  void sceneChange();

  void on_start() override;
  void on_update(double dt) override;
  const Operations& operations() const override;
  std::string_view type_name() const override { return "CountManager"; }
};

// Picture scale for a question of `count` pictures.
float item_scale(int count);

}  // namespace nb::activities
