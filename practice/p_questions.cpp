// The questions of the counting, compare and arrangement tests. Each question operation clears
// what the previous question of its kind left, raises the question counter, and lays out copies of
// templates at markers; the pieces and targets carry the values that the judge compares.
#include <algorithm>
#include <functional>

#include "activities/compare/compare_manager.h"
#include "activities/counting/count_manager.h"
#include "activities/framework/question_loop.h"
#include "practice/p_controller.h"
#include "practice/p_pieces.h"

namespace nb::practice {

using activities::at;
using activities::deal_kind;
using activities::deal_slots;
using activities::kAllKinds;
using activities::place;
using activities::take_random;

namespace {

// The value a compare box and its right sign carry: no number piece has it.
constexpr int kRightSign = activities::kRightSign;

// Both ends are included: values(0, 8) gives the nine numbers 0 to 8.
std::vector<int> values(int from, int to) {
  std::vector<int> out;
  for (int v = from; v <= to; ++v) out.push_back(v);
  return out;
}

// Copy i goes to child i of `layout`, so the layout needs at least `count` children. The container
// is not cleared here; the question operations do that first.
void place_group(const Object& tmpl, const Object& layout, int count, Object& container) {
  for (int i = 0; i < count; ++i) place(tmpl, *layout.child(at(i)), container);
}

}  // namespace

// P_drop::on_drop turns an answered target from judge to send-back, and this undoes it. Without
// it, a target that stays for the next question would go on returning pieces. The target must have
// a P_drop; a P_other_Drop is optional.
void P_Controller::open_target(Object& target, int size) {
  auto* drop = target.get<P_drop>();
  drop->set_enabled(true);
  drop->size = size;
  if (auto* other = target.get<P_other_Drop>()) other->set_enabled(false);
}

void P_Controller::random_Itom_Number() {
  Random_itom = deal_kind(engine().random(), rn, kAllKinds);
}

// --- Counting ---------------------------------------------------------------------------------

void P_Controller::randomNumber_Count() {
  aA = activities::draw_new_number(engine().random(), old);
}

// The values are list indices, one below the number: with aA = 4, val1 is 3 and the wrong choices
// come from 0 to 8 without 3. randomNumber_Count must run first, and aA must be 1 to 9, or the
// erase below finds nothing to take out.
void P_Controller::RandomPos_Count() {
  Random& random = engine().random();
  const std::vector<int> slots = deal_slots(random, 4);
  pos1 = slots[0];
  pos2 = slots[1];
  pos3 = slots[2];
  pos4 = slots[3];
  val1 = aA - 1;
  std::vector<int> others = values(0, 8);
  others.erase(std::find(others.begin(), others.end(), val1));
  val2 = take_random(random, others);
  val3 = take_random(random, others);
  val4 = take_random(random, others);
  const std::pair<int, int> pieces[] = {{val1, pos1}, {val2, pos2}, {val3, pos3}, {val4, pos4}};
  for (auto [value, slot] : pieces)
    place(*Count_mcq_countNo[at(value)], *Count_mcq_pos[at(slot)], *Count_Mcq_Parent);
}

void P_Controller::Count_Que() {
  Count_main_Obj->remove_children();
  Count_Mcq_Parent->remove_children();
  raise_que_no();
  randomNumber_Count();
  RandomPos_Count();
  open_target(*Count_ans_obj, aA);
  random_Itom_Number();
  const Object& item = *Count_itoms[at(Random_itom)];
  // The scale is set on the shared template before it is copied, and it stays there, so each
  // question has to set it again.
  Count_itoms[at(Random_itom)]->set_scale(activities::item_scale(aA));
  place_group(item, *Count_positions[at(aA - 1)], aA, *Count_main_Obj);
}

// --- Compare ----------------------------------------------------------------------------------

void P_Controller::random_compare_no() {
  compare_Number_1 = engine().random().range(1, 10);
  compare_Number_2 = engine().random().range(1, 10);
}

void P_Controller::compare_RandomPos() {
  const std::vector<int> slots = deal_slots(engine().random(), 3);
  pos1 = slots[0];
  pos2 = slots[1];
  pos3 = slots[2];
}

void P_Controller::compare_Que() {
  Win_Panel->set_shown(false);
  Compare_Left_obj_parent->remove_children();
  Compare_Right_obj_parent->remove_children();
  Compare_McqParent->remove_children();
  raise_que_no();
  Compare_Random_itomNo = engine().random().range(0, 9);
  random_compare_no();
  const int k = Compare_Random_itomNo;
  const int L = compare_Number_1;
  const int R = compare_Number_2;
  // The larger group sets the scale of both sides: with 3 against 8, both use group_scale(8).
  const float s = activities::group_scale(std::max(L, R));
  Compare_Left_obj[at(k)]->set_scale(s);
  Compare_Right_obj[at(k)]->set_scale(s);
  place_group(*Compare_Left_obj[at(k)], *Compare_position_obj1[at(L - 1)], L,
              *Compare_Left_obj_parent);
  place_group(*Compare_Right_obj[at(k)], *Compare_position_obj2[at(R - 1)], R,
              *Compare_Right_obj_parent);
  open_target(*Compare_ans_obj, kRightSign);

  const char* sign = L > R ? ">" : L < R ? "<" : "=";
  // The box expects kRightSign whatever the numbers are; the answer is chosen by giving that value
  // to one sign template and 0 to the other two. With L = 3 and R = 8, Compare_mcq3 gets it. This
  // must come before the signs are placed, because the player drops the copies.
  Compare_mcq1->get<P_Drag>()->size = L == R ? kRightSign : 0;
  Compare_mcq2->get<P_Drag>()->size = L > R ? kRightSign : 0;
  Compare_mcq3->get<P_Drag>()->size = L < R ? kRightSign : 0;
  engine().log(sign);

  compare_RandomPos();
  place(*Compare_mcq1, *Compare_McqPos[at(pos1)], *Compare_McqParent);
  place(*Compare_mcq2, *Compare_McqPos[at(pos2)], *Compare_McqParent);
  place(*Compare_mcq3, *Compare_McqPos[at(pos3)], *Compare_McqParent);
}

// --- Arrangement ------------------------------------------------------------------------------

void P_Controller::Arr_RandomPos(int direction) {
  Random& random = engine().random();
  std::vector<int> left = values(0, 9);
  val1 = take_random(random, left);
  val2 = take_random(random, left);
  val3 = take_random(random, left);
  val4 = take_random(random, left);
  // val1 to val4 keep the order of drawing for the pieces, and the boxes get the sorted copy: 7,
  // 2, 9, 4 opens them for 2, 4, 7, 9 when direction is 1, else for 9, 7, 4, 2.
  std::vector<int> sorted = {val1, val2, val3, val4};
  if (direction == 1)
    std::sort(sorted.begin(), sorted.end());
  else
    std::sort(sorted.begin(), sorted.end(), std::greater<>());
  for (std::size_t i = 0; i < 4; ++i) open_target(*Arr_ans_obj[i], sorted[i]);
  random_Itom_Number();
}

void P_Controller::Arrange_Que() {
  Arr_Mcq_parent->remove_children();
  // P_drop gives its verdict when this object has four live children, so placed pieces left from
  // the last question would upset the count.
  Empty_obj->remove_children();
  raise_que_no();
  const int direction = engine().random().range(0, 2);
  Arr_RandomPos(direction);
  const bool ascending = direction == 1;
  ac_obj->set_shown(ascending);
  Dc_obj->set_shown(!ascending);
  for (const ObjRef& image : ascending ? AC_Itoms_OBJ : DC_Itoms_OBJ)
    image->get<Image>()->sprite = Arr_Itoms_images[at(Random_itom)];
  // The draw is already random, so the pieces need no dealt slots. This list is indexed by the
  // number itself, unlike the counting list, where index 0 stands for 1.
  const int drawn[] = {val1, val2, val3, val4};
  for (std::size_t i = 0; i < 4; ++i)
    place(*Arr_mcq_numb[at(drawn[i])], *Arr_mcq_pos[i], *Arr_Mcq_parent);
}

}  // namespace nb::practice
