// The arrangement scene's menu: the ascending button (the boy) and the descending button (the
// girl), the fish swim that hides the change to the activity inside the same scene, and the way
// back from the activity.
#pragma once

#include <string_view>

#include "core/back/back_btn.h"
#include "platform/runtime.h"

namespace nb::activities {

class AC_DC_Controller : public ComponentOf<AC_DC_Controller> {
 public:
  // At most one is true; both are false while the menu is shown.
  bool Ac_bool = false;
  bool Dc_bool = false;
  ObjRef ac_itom_obj;
  ObjRef dc_itom_obj;
  ObjRef Ac_boy;
  ObjRef Dc_girl;
  CompRef<Button> AC_Btn;
  CompRef<Button> DC_Btn;
  CompRef<Scrollbar> BackBtn;
  ObjRef ac_dc_menu;
  ObjRef ac_dc_canvas;
  // The activity's buttons above its win panel (skip, the back slider), shown with the activity.
  ObjRef ac_dc_hud;
  static CompRef<AC_DC_Controller> instance_AC_DC_Controller;

  void Ac_click();
  void Dc_click();
  void Ac_Open();
  void Dc_Open();
  void back_to_menu();

  bool menu_shown() const { return ac_dc_menu && ac_dc_menu->shown(); }
  bool activity_shown() const { return ac_dc_canvas && ac_dc_canvas->shown(); }

  void on_start() override;
  const Operations& operations() const override;
  std::string_view type_name() const override { return "AC_DC_Controller"; }

 private:
  struct Mode;
  static const Mode kAscending, kDescending;
  void click(const Mode& mode);
  void open(const Mode& mode);
  void show_activity(bool on);
};

// The activity's back slider: slid to 0.85 or the back key, it runs the fish swim and brings the
// menu back inside the scene.
class ac_dc_Back_Btn : public app::BackSliderOf<ac_dc_Back_Btn> {
 public:
  bool scene_bool = false;

  void menu_Load();
  const Operations& operations() const override;
  std::string_view type_name() const override { return "ac_dc_Back_Btn"; }

 protected:
  bool& armed() override { return scene_bool; }
  void value_changed(float value) override;
  void on_release() override;
  double fire_delay() const override { return 0.3; }
  void leave() override;
};

}  // namespace nb::activities
