/*
 * Runs the menu from which a practice test is chosen and in which its medal is handed over. A
 * click stores the chosen test and voice in the preferences and speaks the topic; changing the
 * scene is a separate call that goes through the fish transition. On start, the stored medals are
 * shown, and a valid pending one starts a timed sequence that moves it to its place and then
 * records it. The per-frame update keeps the buttons usable only while the fish allows navigation.
 */
#include "practice/practice_menu_manager.h"

#include "activities/framework/question_loop.h"
#include "core/audio/audio_controller.h"
#include "core/fish/fish_anim.h"
#include "core/frame/prefs_keys.h"
#include "core/frame/voice.h"

namespace nb::practice {

using app::Audio_controller;
namespace key = app::key;

namespace {

// The index is the test number held in Win_medal and also the index into `medal`, so the orders
// must agree. kTestFlags differs at the end: here 5 is the random mix and 6 is true or false.
constexpr std::string_view kMedalKeys[] = {
    key::counting_medal,    key::compare_medal, key::arrangement_medal, key::addition_medal,
    key::subtraction_medal, key::random_medal,  key::t_f__medal};

// The test flags in the order they are written; a button writes 1 to its own and 0 to the others.
constexpr std::string_view kTestFlags[] = {
    key::Count_pBool,       key::Compare_pBool, key::Arrenge_pBool, key::Addition_pBool,
    key::Subtraction_pBool, key::T_F_pBool,     key::Random_pBool};

void choose_test(PreferenceStore& prefs, std::string_view flag, app::Voice voice,
                 const Clip& topic) {
  // The zeros matter as much as the 1: the test goes by the first flag that is set, so an old one
  // could win over the new choice.
  for (std::string_view f : kTestFlags) prefs.set_int(f, f == flag ? 1 : 0);
  app::play_sound(&Audio_controller::Button_Clip);
  app::select_voice(prefs, voice);
  app::play_sound(topic);
}

}  // namespace

// There is no range check, so a stored number has to pass names_a_test first.
std::string_view medal_key(int test) {
  return kMedalKeys[static_cast<std::size_t>(test)];
}

// 0 is the counting test, so a value for no pending medal must lie outside 0 to 6.
bool names_a_test(int pending) {
  return pending >= 0 && pending < static_cast<int>(std::size(kMedalKeys));
}

void practice_menu_manager::Count_Click() {
  choose_test(engine().prefs(), key::Count_pBool, app::Voice::Boy, Count_Clip);
}
void practice_menu_manager::Compare_Click() {
  choose_test(engine().prefs(), key::Compare_pBool, app::Voice::Girl, Compare_Clip);
}
void practice_menu_manager::Arrenge_Click() {
  choose_test(engine().prefs(), key::Arrenge_pBool, app::Voice::Girl, Arrange_Clip);
}
void practice_menu_manager::Addition_Click() {
  choose_test(engine().prefs(), key::Addition_pBool, app::Voice::Boy, Add_Clip);
}
void practice_menu_manager::Subtraction_Click() {
  choose_test(engine().prefs(), key::Subtraction_pBool, app::Voice::Girl, Sub_Clip);
}
void practice_menu_manager::TF_Click() {
  choose_test(engine().prefs(), key::T_F_pBool, app::Voice::Boy, t_f_Clip);
}
void practice_menu_manager::RANDOM_Click() {
  choose_test(engine().prefs(), key::Random_pBool, app::Voice::Girl, random_Clip);
}

void practice_menu_manager::sceneChange(int Scene_no) {
  auto* fish = app::FishAnim::instance_FishAnim.get();
  if (!fish || !fish->fish_Bool) return;
  for (auto& b : AllBtn)
    if (auto* button = b.get()) button->interactable = false;
  // on_update sets AllBtn again from fish_Bool, so the buttons stay off only while that flag is
  // false.
  fish->Next_Scene3(Scene_no);
  if (auto* bar = BackBtn->get<Scrollbar>()) bar->interactable = false;
}

void practice_menu_manager::WINNING_Clip_Play() {
  app::play_sound(&Audio_controller::WINNING_CLIP);
}

void practice_menu_manager::on_start() {
  PreferenceStore& prefs = engine().prefs();
  for (int k = 0; k < 7; ++k)
    medal[static_cast<std::size_t>(k)]->set_shown(prefs.get_int(medal_key(k)) == 1);
  // Only a pending medal that names a test is awarded; a damaged store's value shows nothing.
  if (!names_a_test(prefs.get_int(key::Win_medal))) return;
  medalPanel->set_shown(true);
  invoke("WINNING_Clip_Play", 0.7);
  start_sequence(medal_move());
}

Sequence practice_menu_manager::medal_move() {
  co_await wait(2);
  PreferenceStore& prefs = engine().prefs();
  // The pending number is read anew after each wait and checked before it is used as an index.
  int k = prefs.get_int(key::Win_medal);
  if (names_a_test(k)) {
    const Object& slot = *medal[static_cast<std::size_t>(k)];
    engine().tweens().play(*MEDAL, {move_to(slot.world_position(), 2)});
    // It shrinks on the way, so that it lands at the size of the medal that stays.
    const Vec2 landing = {slot.world_rect().w / MEDAL->world_rect().w * MEDAL->scale().x,
                          slot.world_rect().h / MEDAL->world_rect().h * MEDAL->scale().y};
    // Multiplying by the current scale makes the ratio hold for any starting scale: a slot 60 wide
    // and a medal 240 wide at scale 2 give 60 / 240 * 2 = 0.5. The medal's width and height must
    // not be zero.
    engine().tweens().play(*MEDAL, {scale_to(landing, 2)});
  }
  // This ends 0.2 s before the two-second glide does, and the medal is stored only after it.
  co_await wait(1.8);
  medalPanel->set_shown(false);
  k = prefs.get_int(key::Win_medal);
  if (!names_a_test(k)) co_return;
  prefs.set_int(medal_key(k), 1);
  medal[static_cast<std::size_t>(k)]->set_shown(true);
}

void practice_menu_manager::on_update(double dt) {
  auto* fish = app::FishAnim::instance_FishAnim.get();
  // Without a fish instance the buttons stay off, since sceneChange would do nothing.
  const bool navigable = fish && fish->fish_Bool;
  for (auto& b : AllBtn)
    if (auto* button = b.get()) button->interactable = navigable;
  if (activities::idle_elapsed(touchtime, dt, engine(), {})) activities::menu_idle_prompt(engine());
}

const Operations& practice_menu_manager::operations() const {
  // on_start invokes WINNING_Clip_Play by name, so that string and this entry must match.
  static const Operations ops = Operations::of<practice_menu_manager>({
      {"Count_Click", &practice_menu_manager::Count_Click},
      {"Compare_Click", &practice_menu_manager::Compare_Click},
      {"Arrenge_Click", &practice_menu_manager::Arrenge_Click},
      {"Addition_Click", &practice_menu_manager::Addition_Click},
      {"Subtraction_Click", &practice_menu_manager::Subtraction_Click},
      {"TF_Click", &practice_menu_manager::TF_Click},
      {"RANDOM_Click", &practice_menu_manager::RANDOM_Click},
      {"WINNING_Clip_Play", &practice_menu_manager::WINNING_Clip_Play},
  });
  return ops;
}

}  // namespace nb::practice
