// The parental area: the parent gate (a three-digit code tapped in order on four shuffled digit
// buttons, one of them a decoy) and the grown-up panels behind it, with the privacy acceptance,
// the exit panel that the back key brings up and the no-internet notice.
#pragma once

#include <array>
#include <functional>
#include <string>
#include <string_view>

#include "platform/runtime.h"
#include "services/link_gate.h"

namespace nb::parental {

class ParentGate : public ComponentOf<ParentGate>, public services::LinkGate {
 public:
  // The code in the order it must be tapped, and the decoy, which is none of the three.
  int code1 = 0, code2 = 0, code3 = 0;
  int code4 = 0;
  // Digit taps since the code was made.
  int type_count = 0;
  CompRef<Text> C_1, C_2, C_3;
  ObjRef Code_Parent;
  ObjRef Setting_Panel, Moreapp_panel;
  // The child's progress, opened from the settings panel and closed with it.
  ObjRef Progress_panel;
  ObjRef Exit_panel;
  ObjRef privacyPanel;
  ObjRef NoInternet_panel;
  ObjRef parentCode_panel;
  // The point the gate's window hangs from; a link out of the game puts the window in the middle.
  ObjRef window_anchor;
  // Digit-button templates, element d for digit d; the markers that receive the four buttons.
  std::array<ObjRef, 10> code_num;
  std::array<ObjRef, 4> code_pos;
  // The purpose flags: which function the open gate leads to.
  bool Setting_Bool = false, Moreapp_Bool = false, Share_Bool = false, Rate_Bool = false;
  // A link out of the game (a web page, a store page, another app) waits for the code.
  bool Link_Bool = false;
  // The back key may open the exit panel.
  bool esc_bool = true;
  static CompRef<ParentGate> instance_ParentGate;

  // --- The gate ---
  void new_Code();
  void checking(int digit);
  void code_right();
  void Close_ParentGate();
  void Bool_False();
  // Opens the gate with a link of its own behind it.
  void ask_before_leaving(std::function<void()> leave) override;
  // The first-start privacy panel's link, which is not behind the gate yet.
  void privacy_link_through_gate();

  // --- The panels ---
  void close_setting();
  void open_progress();
  void Close_moreapp();
  void shareBtnClick();
  Sequence TakeSSAndShare();
  void RateUsBtnClick();
  void privacyPolicyLinkOpen();
  void AcceptBtnClick();
  void Chimebox_link();
  void Critterhum_link();
  bool IsAppInstalled(const std::string& bundleID);
  void Exit_panel_opn();
  void Close_Exitpanel();
  void bye_bye();
  void no_click();
  void esc_on();
  void Exiting_app();
  void internet_off_panel_enable();
  void internet_off_panel_disable();

  void on_start() override;
  void on_update(double dt) override;
  void on_remove() override;
  const Operations& operations() const override;
  std::string_view type_name() const override { return "ParentGate"; }

  // The exit panel's fish flow is still running: the back key waits for `esc_on`, even where the
  // fish swim has already given navigation back.
  bool exit_flow_running() const { return m_exit_flow; }

 private:
  void open_sibling_app(const std::string& package);
  void fish_cover_flow();
  void show_notice_for(double seconds);
  // All three labels of the current code are green.
  bool code_given() const;
  bool m_exit_flow = false;
  std::function<void()> m_leave;
};

// The code labels' colours.
inline constexpr Color kFreshCode{1, 0.92156863f, 0.015686275f, 1};
inline constexpr Color kRightDigit{0, 1, 0, 1};
inline constexpr Color kWrongDigit{1, 0, 0, 1};

// Moments of the gate and the exit flow, in seconds.
inline constexpr double kCodeRightDelay = 1;
inline constexpr double kWrongDigitClose = 0.4;
inline constexpr double kExitCover = 1.6, kExitPanel = 2.6, kExitGoodbye = 3.2, kExitSettled = 5;
inline constexpr double kNoInternetSeconds = 2.5, kPrivacyNoInternetSeconds = 3;

// On each digit button; a tap on the button passes on the digit its TapArgument holds.
class CodeButton : public ComponentOf<CodeButton> {
 public:
  void code_click(int digit);
  void on_create() override;
  std::string_view type_name() const override { return "CodeButton"; }
};

// The argument a control's tap passes on, as the scene sets it (a digit button's own digit).
class TapArgument : public ComponentOf<TapArgument> {
 public:
  int value = 0;
  std::string_view type_name() const override { return "TapArgument"; }
};

// The privacy panel's checkbox: a tap flips it between its two sprites, and the accept button
// works only while it is ticked.
class privacyPolicy : public ComponentOf<privacyPolicy>, public ClickHandler {
 public:
  std::string selected;
  std::string unSelected;
  CompRef<Button> AcceptClick;

  void on_click(PointerEvent&) override;
  std::string_view type_name() const override { return "privacyPolicy"; }
};

// The word a digit button shows: a grown-up reads "7" on the label and taps "seven", while a
// child who cannot read yet finds no shape to match.
std::string_view digit_word(int digit);
// The digit a word names; -1 for anything else.
int digit_of_word(std::string_view word);

// The message a grown-up shares, before the link.
inline constexpr std::string_view kShareMessage =
    "Hey, Recently I have found an interesting Numbloom game. The app helps kids to build basic "
    "math skills and develop logical thinking. Check it out now. Your little one will definitely "
    "love it!";

// The store's app-details page of a package, with a referrer when one is given.
std::string store_page(std::string_view package, std::string_view referrer = {});

}  // namespace nb::parental
