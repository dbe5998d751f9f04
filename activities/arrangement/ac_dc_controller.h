// The arrangement scene's menu: the ascending button (the boy) and the descending button (the
// girl), the fish swim that hides the change to the activity inside the same scene, and the way
// back from the activity.
#pragma once

#include <string_view>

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
class ac_dc_Back_Btn : public ComponentOf<ac_dc_Back_Btn>,
                       public PointerDownHandler,
                       public PointerUpHandler {
 public:
  CompRef<Scrollbar> scrollbar;
  // Armed: the slider or the back key may start leaving.
  bool scene_bool = false;

  void animOff();
  void load_syns();
  void menu_Load();

  void on_start() override;
  void on_update(double dt) override;
  void on_pointer_down(PointerEvent&) override;
  void on_pointer_up(PointerEvent&) override;
  const Operations& operations() const override;
  std::string_view type_name() const override { return "ac_dc_Back_Btn"; }

 private:
  void fire();
  void value_changed(float value);
};

}  // namespace nb::activities
