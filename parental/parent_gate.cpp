/*
 * Runs the grown-up gate and the panels around it. Opening the gate draws a code; each tap on a
 * digit button raises type_count and goes to checking, which schedules code_right after a right
 * third digit or Close_ParentGate after a wrong one. The purpose flags, raised before the code is
 * given, tell code_right where to lead. The back key closes open panels first and otherwise runs a
 * timed exit flow behind the fish, during which m_exit_flow holds off further back keys. Timed
 * steps are scheduled by name and found in operations().
 */
#include "parental/parent_gate.h"

#include <exception>
#include <vector>

#include "core/audio/audio_controller.h"
#include "core/fish/fish_anim.h"
#include "core/frame/prefs_keys.h"
#include "services/app_services.h"
#include "services/build_settings.h"

namespace nb::parental {

// Set in on_start and emptied in on_remove, so code that reaches the gate through it has to test
// for null.
CompRef<ParentGate> ParentGate::instance_ParentGate;

namespace {

// One of the values left, uniformly, taken out of the list.
int draw_from(Random& random, std::vector<int>& left) {
  // The list must not be empty. new_Code keeps to that: it draws four times from ten digits and
  // three times from four markers.
  const auto i = static_cast<std::size_t>(random.range(0, static_cast<int>(left.size())));
  const int value = left[i];
  left.erase(left.begin() + static_cast<std::ptrdiff_t>(i));
  return value;
}

void set_label(const CompRef<Text>& label, Color color, int digit) {
  if (auto* text = label.get()) {
    text->color = color;
    text->set_text(std::to_string(digit));
  }
}

void paint(const CompRef<Text>& label, Color color) {
  if (auto* text = label.get()) text->color = color;
}

// An unset reference is skipped here and counts as hidden in shown below, so a scene may leave
// panels out.
void show(const ObjRef& object, bool shown) {
  if (object) object->set_shown(shown);
}

bool shown(const ObjRef& object) {
  return object && object->shown();
}

app::FishAnim* fish() {
  return app::FishAnim::instance_FishAnim.get();
}

// Without the services object the answer is false, so the game counts as offline.
bool online_flag() {
  auto* services = app::AppServices::instance.get();
  return services && services->Internet;
}

}  // namespace

// A word's index is its digit, and both lookups below rest on that order.
constexpr std::array<std::string_view, 10> kDigitWords{"zero", "one", "two",   "three", "four",
                                                       "five", "six", "seven", "eight", "nine"};

std::string_view digit_word(int digit) {
  return digit >= 0 && digit < 10 ? kDigitWords[static_cast<std::size_t>(digit)] : "";
}

// The match is exact: "seven" gives 7, while "Seven" gives -1.
int digit_of_word(std::string_view word) {
  for (std::size_t d = 0; d < kDigitWords.size(); ++d)
    if (kDigitWords[d] == word) return static_cast<int>(d);
  return -1;
}

// Both parts are appended as they come, so they must already be in URL form. Package "a.b" with
// referrer "r" ends in "?id=a.b&referrer=r".
std::string store_page(std::string_view package, std::string_view referrer) {
  std::string url = services::settings::kStorePage;
  url += "?id=";
  url += package;
  if (!referrer.empty()) {
    url += "&referrer=";
    url += referrer;
  }
  return url;
}

// --- The gate --------------------------------------------------------------------------------

void ParentGate::on_start() {
  instance_ParentGate = this;
  services::set_link_gate(this);
  show(privacyPanel, engine().prefs().get_int(app::key::Privacy) != 1);
  esc_bool = true;
}

void ParentGate::on_remove() {
  // Each registration is cleared only while it still points here, so a gate removed after another
  // has taken over does not unhook its successor.
  if (instance_ParentGate.get() == this) instance_ParentGate = {};
  if (services::link_gate() == this) services::set_link_gate(nullptr);
}

void ParentGate::new_Code() {
  // The buttons of the last code go first; otherwise they would stay tappable among the new ones.
  if (Code_Parent) Code_Parent->remove_children();
  type_count = 0;
  Random& random = engine().random();
  // Drawing without putting back keeps all four digits different, so the decoy can never be a
  // digit of the code.
  std::vector<int> digits{0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
  code1 = draw_from(random, digits);
  code2 = draw_from(random, digits);
  code3 = draw_from(random, digits);
  code4 = draw_from(random, digits);
  set_label(C_1, kFreshCode, code1);
  set_label(C_2, kFreshCode, code2);
  set_label(C_3, kFreshCode, code3);

  // The markers are shuffled the same way, and the decoy gets the one left over: draws of 2, 0 and
  // 3 leave marker 1.
  std::vector<int> markers{0, 1, 2, 3};
  std::array<int, 4> places{};
  for (int i = 0; i < 3; ++i) places[static_cast<std::size_t>(i)] = draw_from(random, markers);
  places[3] = markers.front();

  if (!Code_Parent) return;
  const std::array<int, 4> shown_digits{code1, code2, code3, code4};
  for (std::size_t i = 0; i < 4; ++i) {
    const ObjRef& tmpl = code_num[static_cast<std::size_t>(shown_digits[i])];
    const ObjRef& marker = code_pos[static_cast<std::size_t>(places[i])];
    if (!tmpl || !marker) continue;
    // The copies go under Code_Parent, where checking finds them to disable and the next new_Code
    // removes them.
    engine().instantiate(*tmpl, marker->world_position(), *Code_Parent);
  }
}

// Expects type_count to include this tap already: 1 checks against code1, 3 against code3. With
// any other count the tap changes nothing.
void ParentGate::checking(int digit) {
  engine().log(std::to_string(digit));
  const CompRef<Text>* label = nullptr;
  int expected = 0;
  switch (type_count) {
    case 1:
      label = &C_1, expected = code1;
      break;
    case 2:
      label = &C_2, expected = code2;
      break;
    case 3:
      label = &C_3, expected = code3;
      break;
    default:
      return;
  }
  if (digit == expected) {
    engine().log("right");
    paint(*label, kRightDigit);
    // The buttons are disabled at once, so that no fourth tap comes in during the second before
    // code_right.
    if (type_count == 3) {
      if (Code_Parent)
        for (auto& child : Code_Parent->children())
          if (auto* button = child->get<Button>()) button->interactable = false;
      invoke("code_right", kCodeRightDelay);
    }
    return;
  }
  engine().log("wrong");
  paint(*label, kWrongDigit);
  engine().device().vibrate();
  // The red digit stays in view for 0.4 seconds before the gate closes.
  invoke("Close_ParentGate", kWrongDigitClose);
}

// The flags are tested in a fixed order, so if two were up the earlier one would win. A branch
// that leads somewhere ends by clearing the flags and hiding the gate.
void ParentGate::code_right() {
  engine().log("code right done");
  if (Setting_Bool) {
    show(Setting_Panel, true);
  } else if (Moreapp_Bool) {
    if (online_flag()) {
      show(Moreapp_panel, true);
    } else {
      internet_off_panel_enable();
    }
  } else if (Share_Bool) {
    shareBtnClick();
  } else if (Rate_Bool) {
    RateUsBtnClick();
  } else if (Link_Bool) {
    // Only this opening's own code lets the link out: a late call left by an earlier, failed
    // code finds this one's labels not all green and leaves the gate as it is.
    if (!code_given()) return;
    // Taken out of the member before the call, as Bool_False empties it below. The gate is still
    // shown while the action runs, so a further ask_before_leaving from inside it is turned away.
    auto leave = std::move(m_leave);
    engine().log("Link out of the game opened");
    if (leave) leave();
  } else {
    // No purpose is set, as after Close_ParentGate has cleared the flags: nothing opens.
    return;
  }
  Bool_False();
  show(parentCode_panel, false);
}

void ParentGate::Close_ParentGate() {
  Bool_False();
  show(parentCode_panel, false);
}

// Drops the waiting link along with the flags, so that an abandoned question cannot open it later.
void ParentGate::Bool_False() {
  Setting_Bool = Moreapp_Bool = Share_Bool = Rate_Bool = Link_Bool = false;
  m_leave = nullptr;
}

// Reads the result off the label colours: green, red, green is not a given code, and neither is a
// code with an unset label.
bool ParentGate::code_given() const {
  for (const CompRef<Text>* label : {&C_1, &C_2, &C_3})
    if (!label->get() || !((*label)->color == kRightDigit)) return false;
  return true;
}

// The window's offset from its anchor puts it under the top-right buttons; for a link it stands
// in the middle, over whatever panel asked.
constexpr Vec2 kCentredAnchor{560, -450};

void ParentGate::ask_before_leaving(std::function<void()> leave) {
  // One question at a time: a second link while the gate is up opens nothing more.
  if (shown(parentCode_panel)) return;
  // Cancels the window's own offset: build_gate puts the window at (-560, 450) inside this object,
  // and the two add up to (0, 0).
  if (window_anchor) window_anchor->set_local_position(kCentredAnchor);
  show(parentCode_panel, true);
  new_Code();
  // Link_Bool comes last in code_right's order, so this relies on the other purpose flags being
  // down.
  Link_Bool = true;
  m_leave = std::move(leave);
}

void ParentGate::privacy_link_through_gate() {
  // The action holds a reference and looks the gate up again when it runs, so it does nothing if
  // the gate has gone by then.
  CompRef<ParentGate> self(this);
  ask_before_leaving([self] {
    if (auto* gate = self.get()) gate->privacyPolicyLinkOpen();
  });
}

// Needs the Button and the TapArgument on the object already; without either no listener is added.
// The digit is read once, so a later change to the argument has no effect.
void CodeButton::on_create() {
  auto* button = object().get<Button>();
  auto* argument = object().get<TapArgument>();
  if (!button || !argument) return;
  const int digit = argument->value;
  CompRef<CodeButton> self(this);
  button->add_listener([self, digit] {
    if (auto* code_button = self.get()) code_button->code_click(digit);
  });
}

void CodeButton::code_click(int digit) {
  if (auto* gate = ParentGate::instance_ParentGate.get()) {
    // Counted before checking, which numbers the taps from 1.
    ++gate->type_count;
    gate->checking(digit);
  }
  app::play_sound(&app::Audio_controller::Button_Clip);
}

// --- Settings, more apps, share and rate -----------------------------------------------------

void ParentGate::close_setting() {
  show(Setting_Panel, false);
  show(Progress_panel, false);
  Bool_False();
}

// Opens only over the settings panel, since closing that panel is also what closes this one.
void ParentGate::open_progress() {
  if (shown(Setting_Panel)) show(Progress_panel, true);
}

void ParentGate::Close_moreapp() {
  show(Moreapp_panel, false);
  Bool_False();
}

void ParentGate::shareBtnClick() {
  engine().log("Share link open");
  start_sequence(TakeSSAndShare());
}

Sequence ParentGate::TakeSSAndShare() {
  const std::string message = std::string(kShareMessage) + " " + services::settings::kShareLink;
  // The share starts once the current frame has ended; it passes on text only, no picture.
  co_await end_of_frame();
  engine().device().share_text("", message);
}

void ParentGate::RateUsBtnClick() {
  engine().log("RateUs link open");
  engine().device().open_url(store_page(services::settings::kAppId));
}

// --- Sibling apps ----------------------------------------------------------------------------

void ParentGate::Chimebox_link() {
  open_sibling_app(services::settings::kSiblingApp1);
}

void ParentGate::Critterhum_link() {
  open_sibling_app(services::settings::kSiblingApp2);
}

// IsAppInstalled has already launched the app when it returns true, so nothing is left to do;
// otherwise the store page opens.
void ParentGate::open_sibling_app(const std::string& package) {
  if (IsAppInstalled(package)) {
    engine().log("install");
    return;
  }
  engine().device().open_url(store_page(package, services::settings::kStoreReferrer));
}

// The test is the launch itself, not a mere query. An exception counts as not installed and so
// leads to the store page.
bool ParentGate::IsAppInstalled(const std::string& bundleID) {
  engine().log(" ********LaunchOtherApp ");
  try {
    return engine().device().launch_app(bundleID);
  } catch (const std::exception& e) {
    engine().log(std::string("exception") + e.what());
  }
  return false;
}

// --- Privacy ---------------------------------------------------------------------------------

void ParentGate::privacyPolicyLinkOpen() {
  // The device itself, not the connectivity flag, which may lag by up to one check.
  if (engine().device().internet_reachable()) {
    engine().log("privacyPolicy link open");
    engine().device().open_url(services::settings::kPrivacyPolicy);
    return;
  }
  // Called directly, because internet_off_panel_enable would show nothing while the flag still
  // says online.
  show_notice_for(kPrivacyNoInternetSeconds);
}

void ParentGate::AcceptBtnClick() {
  engine().prefs().set_int(app::key::Privacy, 1);
  show(privacyPanel, false);
}

void privacyPolicy::on_click(PointerEvent&) {
  auto* image = object().get<Image>();
  if (!image) return;
  // The sprite name is the only record of the tick, so the two names must differ. A sprite that is
  // neither leaves the box and the button unchanged.
  if (image->sprite == selected) {
    image->sprite = unSelected;
    if (auto* accept = AcceptClick.get()) accept->interactable = false;
  } else if (image->sprite == unSelected) {
    image->sprite = selected;
    if (auto* accept = AcceptClick.get()) accept->interactable = true;
  }
  app::play_sound(&app::Audio_controller::Button_Clip);
}

// --- Back key and the exit panel -------------------------------------------------------------

void ParentGate::on_update(double) {
  auto* f = fish();
  if (!f || !f->fish_Bool || m_exit_flow) return;
  if (!engine().input().back_released()) return;
  // With a panel open the key only closes panels; the exit flow takes another press.
  if (shown(parentCode_panel) || shown(Setting_Panel) || shown(Moreapp_panel)) {
    if (esc_bool) {
      Close_ParentGate();
      close_setting();
      Close_moreapp();
    }
  } else if (esc_bool) {
    fish_cover_flow();
    // Counted from the key press, the panel appears at 2.6 seconds, the goodbye sounds at 3.2 and
    // navigation returns at 5. The cover step at 1.6 is set in fish_cover_flow.
    invoke("Exit_panel_opn", kExitPanel);
    invoke("bye_bye", kExitGoodbye);
    invoke("esc_on", kExitSettled);
  }
  // In the frame that opened the flow this finds navigation off and does nothing.
  if (!esc_bool) Close_Exitpanel();
}

void ParentGate::fish_cover_flow() {
  auto* f = fish();
  if (!f) return;
  f->transition_start();
  show(f->Bluee, false);
  esc_bool = false;
  m_exit_flow = true;
  // Scheduled on the fish component, so the name is looked up among its operations and not the
  // gate's.
  f->invoke("BlueON", kExitCover);
}

void ParentGate::Exit_panel_opn() {
  show(Exit_panel, true);
  Close_ParentGate();
  close_setting();
  Close_moreapp();
}

// Also reached from the Stay button, hence the same guards as for the back key: a second tap
// during the flow does nothing. The panel goes at 2.6 seconds and navigation returns at 5.
void ParentGate::Close_Exitpanel() {
  auto* f = fish();
  if (!f || !f->fish_Bool || m_exit_flow) return;
  fish_cover_flow();
  invoke("no_click", kExitPanel);
  invoke("esc_on", kExitSettled);
}

void ParentGate::bye_bye() {
  app::play_sound(&app::Audio_controller::ByeBye);
}

void ParentGate::no_click() {
  show(Exit_panel, false);
  esc_bool = true;
}

// Ends both flows. It leaves esc_bool as it is: false after opening, so the back key then closes
// the exit panel, and true after closing.
void ParentGate::esc_on() {
  if (auto* f = fish()) f->fish_Bool = true;
  m_exit_flow = false;
}

void ParentGate::Exiting_app() {
  engine().device().quit();
}

// --- No-internet notice ----------------------------------------------------------------------

void ParentGate::internet_off_panel_enable() {
  if (online_flag()) return;
  show_notice_for(kNoInternetSeconds);
}

void ParentGate::show_notice_for(double seconds) {
  show(NoInternet_panel, true);
  invoke("internet_off_panel_disable", seconds);
}

void ParentGate::internet_off_panel_disable() {
  show(NoInternet_panel, false);
}

// The strings given to invoke must match the names here, so a renamed operation has to change in
// both places.
const Operations& ParentGate::operations() const {
  static const Operations ops = Operations::of<ParentGate>({
      {"new_Code", &ParentGate::new_Code},
      {"code_right", &ParentGate::code_right},
      {"Close_ParentGate", &ParentGate::Close_ParentGate},
      {"Bool_False", &ParentGate::Bool_False},
      {"close_setting", &ParentGate::close_setting},
      {"Close_moreapp", &ParentGate::Close_moreapp},
      {"shareBtnClick", &ParentGate::shareBtnClick},
      {"RateUsBtnClick", &ParentGate::RateUsBtnClick},
      {"privacyPolicyLinkOpen", &ParentGate::privacyPolicyLinkOpen},
      {"AcceptBtnClick", &ParentGate::AcceptBtnClick},
      {"Chimebox_link", &ParentGate::Chimebox_link},
      {"Critterhum_link", &ParentGate::Critterhum_link},
      {"Exit_panel_opn", &ParentGate::Exit_panel_opn},
      {"Close_Exitpanel", &ParentGate::Close_Exitpanel},
      {"bye_bye", &ParentGate::bye_bye},
      {"no_click", &ParentGate::no_click},
      {"esc_on", &ParentGate::esc_on},
      {"Exiting_app", &ParentGate::Exiting_app},
      {"internet_off_panel_enable", &ParentGate::internet_off_panel_enable},
      {"internet_off_panel_disable", &ParentGate::internet_off_panel_disable},
  });
  return ops;
}

}  // namespace nb::parental
