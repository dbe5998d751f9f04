#include "practice/p_pieces.h"

#include "core/audio/audio_controller.h"
#include "core/frame/voice.h"
#include "practice/p_controller.h"

namespace nb::practice {

using app::Audio_controller;

namespace {

P_Controller* controller_of_test() {
  return P_Controller::instance_P_Controller.get();
}

P_Drag* dropped_piece(const PointerEvent& event) {
  activities::AnswerPiece* piece = activities::AnswerPiece::dropped(event);
  return piece ? piece->object().get<P_Drag>() : nullptr;
}

std::size_t live_children(const Object& parent) {
  std::size_t n = 0;
  for (const auto& child : parent.children())
    if (!child->removing()) ++n;
  return n;
}

}  // namespace

// --- P_Drag -----------------------------------------------------------------------------------

void P_Drag::touched() {
  P_Controller* c = controller_of_test();
  if (!c) return;
  c->mcq_orderChange(object());
  if (c->Compare_pBool || c->random_asks(QuestionKind::Compare)) {
    // The signs speak in the girl's voice whatever the test's voice set.
    if (name_ == "Less")
      app::play_sound(&Audio_controller::G_less);
    else if (name_ == "Greater")
      app::play_sound(&Audio_controller::G_greater);
    else if (name_ == "Equal")
      app::play_sound(&Audio_controller::G_equal);
    return;
  }
  const bool boy = app::voice_choice(engine().prefs()) == app::Voice::Boy;
  app::play_sound(boy ? &Audio_controller::number_sound : &Audio_controller::G_number_sound, size);
}

Component* P_Drag::controller() const {
  return controller_of_test();
}

const Canvas* P_Drag::canvas() const {
  P_Controller* c = controller_of_test();
  return c ? c->MyCanvas.get() : nullptr;
}

void P_Drag::raise_on_drag() {
  P_Controller* c = controller_of_test();
  if (!c || !c->Count_Mcq_Parent) return;
  object().set_sibling_index(c->Count_Mcq_Parent->child_count());
}

void P_Drag::follow(Vec2 delta) {
  object().set_anchored_position(object().anchored_position() + delta);
}

void P_Drag::ResetPos() {
  // A placed arrangement piece that goes home would otherwise still count as one of the four
  // placed pieces, with the mark of the box it left.
  P_Controller* c = controller_of_test();
  if (c && c->Empty_obj && object().parent() == c->Empty_obj.get()) {
    name_.clear();
    object().set_parent(*c->Arr_Mcq_parent);
  }
  if (being_dragged()) refused();
  set_trail(false);
  engine().tweens().play(object(), {move_to(initPos, 0.2)});
  catch_touches(true);
}

// --- P_drop -----------------------------------------------------------------------------------

void P_drop::on_drop(PointerEvent& event) {
  P_Drag* piece = dropped_piece(event);
  P_Controller* c = controller_of_test();
  if (!piece || !c) return;
  // A piece that a late unlock let loose after the answer goes home uncounted.
  if (c->question_decided()) return;

  if (Image* image = piece->touch_image()) image->set_enabled(false);
  app::play_sound(&Audio_controller::Drop_clip);

  const QuestionKind kind = c->drop_kind();
  Object& p = piece->object();
  const bool right = piece->size == size;
  bool decided = false;
  if (kind != QuestionKind::None) p.set_world_position(object().world_position());
  switch (kind) {
    case QuestionKind::Counting:
    case QuestionKind::Compare:
      c->STOP_drag();
      engine().log(right ? "~~~~ RIGHT ANS ~~~~" : "*** WRONG ANS ***");
      if (right)
        piece->set_dragging(false);
      else
        piece->refused();
      c->count_answer(right);
      decided = true;
      break;
    case QuestionKind::Arrangement: {
      p.set_parent(*c->Empty_obj);
      engine().log(right ? "~~~~ RIGHT ANS ~~~~" : "*** WRONG ANS ***");
      piece->name_ = right ? "right" : "";
      if (live_children(*c->Empty_obj) != 4) break;
      c->STOP_drag();
      bool all_right = true;
      for (std::size_t i = 0; i < 4 && all_right; ++i) {
        auto* placed = c->Empty_obj->child(i)->get<P_Drag>();
        all_right = placed && placed->name_ == "right";
      }
      // Only the verdict tells: before it, a child may still move a piece to another box.
      if (!all_right)
        for (std::size_t i = 0; i < 4; ++i)
          if (auto* placed = c->Empty_obj->child(i)->get<P_Drag>();
              placed && placed->name_ != "right")
            placed->refused();
      c->count_answer(all_right);
      decided = true;
      break;
    }
    case QuestionKind::Sums:
      ++c->Drop_Count;
      engine().log(right ? "~~~~ RIGHT ANS ~~~~" : "*** WRONG ANS ***");
      c->Score += right ? 1 : -1;
      piece->set_dragging(false);
      if (!right) piece->refused();
      if (c->Drop_Count != 3) break;
      c->count_answer(c->Score == 3);
      decided = true;
      break;
    case QuestionKind::None:
      break;
  }
  if (decided) c->decided(*this);

  // Every target but an arrangement box takes one piece and then sends further ones back. The
  // random mix keeps its arrangement boxes open, as the arrangement test does; a filled counting
  // box or sums slot stays closed there too, so that no question is answered twice or decided
  // while a slot is still empty.
  if (!c->Arrenge_pBool) {
    set_enabled(false);
    if (auto* other = object().get<P_other_Drop>()) other->set_enabled(true);
  }
  if (c->Random_pBool && kind == QuestionKind::Arrangement) set_enabled(true);
}

void P_drop::animatiom_off() {
  if (P_Controller* c = controller_of_test()) c->animatiom_off();
}

const Operations& P_drop::operations() const {
  static const Operations ops = Operations::of<P_drop>({{"animatiom_off", &P_drop::animatiom_off}});
  return ops;
}

// --- P_other_Drop -----------------------------------------------------------------------------

void P_other_Drop::on_enable() {
  m_opened_frame = engine().frame_count();
}

void P_other_Drop::on_drop(PointerEvent& event) {
  P_Drag* piece = dropped_piece(event);
  P_Controller* c = controller_of_test();
  if (!piece || !c || engine().frame_count() == m_opened_frame) return;
  if (piece->size == size) {
    engine().log("~~~~ RIGHT other ~~~~");
    piece->name_.clear();
    return;
  }
  engine().log("*** WRONG OTHER ***");
  if (c->Arrenge_pBool || c->random_asks(QuestionKind::Arrangement)) {
    piece->name_.clear();
    piece->object().set_parent(*c->Arr_Mcq_parent);
  }
  piece->ResetPos();
}

}  // namespace nb::practice
