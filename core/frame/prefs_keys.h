// Every key of the preference store, spelled exactly as the saved data has it (keys are
// case-sensitive, and "GIRl" and "t_f__medal" are spelled that way on players' devices).
#pragma once

#include <string_view>

namespace nb::app::key {

// The voice choice: a pair, always written together and opposite.
inline constexpr std::string_view BOY = "BOY";
inline constexpr std::string_view GIRl = "GIRl";

// Hints seen, one per activity and mode.
inline constexpr std::string_view Count_hint = "Count_hint";
inline constexpr std::string_view Comp_hint = "Comp_hint";
inline constexpr std::string_view AC_hint = "AC_hint";
inline constexpr std::string_view DC_hint = "DC_hint";
inline constexpr std::string_view AP_hint = "AP_hint";
inline constexpr std::string_view SP_hint = "SP_hint";
inline constexpr std::string_view AQ_hint = "AQ_hint";
inline constexpr std::string_view SQ_hint = "SQ_hint";
inline constexpr std::string_view AF_hint = "AF_hint";
inline constexpr std::string_view SF_hint = "SF_hint";

// Choices that travel from one scene to the next.
inline constexpr std::string_view Addition_bool = "Addition_bool";
inline constexpr std::string_view Subtraction_bool = "Subtraction_bool";
inline constexpr std::string_view Puzzle_bool = "Puzzle_bool";
inline constexpr std::string_view Quiz_bool = "Quiz_bool";

// The practice topic: one of seven is 1.
inline constexpr std::string_view Count_pBool = "Count_pBool";
inline constexpr std::string_view Compare_pBool = "Compare_pBool";
inline constexpr std::string_view Arrenge_pBool = "Arrenge_pBool";
inline constexpr std::string_view Addition_pBool = "Addition_pBool";
inline constexpr std::string_view Subtraction_pBool = "Subtraction_pBool";
inline constexpr std::string_view T_F_pBool = "T_F_pBool";
inline constexpr std::string_view Random_pBool = "Random_pBool";

// The medal just won (20: none pending), and the medals held.
inline constexpr std::string_view Win_medal = "Win_medal";
inline constexpr int kNoMedalPending = 20;
inline constexpr std::string_view counting_medal = "counting_medal";
inline constexpr std::string_view compare_medal = "compare_medal";
inline constexpr std::string_view arrangement_medal = "arrangement_medal";
inline constexpr std::string_view addition_medal = "addition_medal";
inline constexpr std::string_view subtraction_medal = "subtraction_medal";
inline constexpr std::string_view random_medal = "random_medal";
inline constexpr std::string_view t_f__medal = "t_f__medal";

// Settings; absent means on.
inline constexpr std::string_view music_val = "music_val";
inline constexpr std::string_view sound_val = "sound_val";

inline constexpr std::string_view Privacy = "Privacy";

}  // namespace nb::app::key
