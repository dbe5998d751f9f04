// The more-apps catalogue: the two JSON texts the remote configuration publishes become the list
// of the maker's other apps in the more-apps panel and the promotion strip on the home screen,
// whose icons pop in, pulse and shrink away in turn. Icons are downloaded from the web.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/runtime.h"
#include "services/catalogue_parse.h"

namespace nb::services {

class JSon_Controller : public ComponentOf<JSon_Controller> {
 public:
  // The JSON texts themselves, despite the names.
  std::string JSON_URL;
  std::string more_URL;
  int TotalApp = 0;
  ObjRef more_obj;
  ObjRef more_ParentObj;
  // What the more-apps panel says while it has no entry to list.
  ObjRef more_empty;
  ObjRef Icon_obj;
  ObjRef Icon_parentobj;
  std::vector<ObjRef> icons;
  std::vector<ObjRef> ICON;
  static CompRef<JSon_Controller> instance_JSon_Controller;

  void StartMethod();
  Sequence get_more_data();
  Sequence getdata();
  void processMoreData(const std::string& text);
  void ProcessJsonData(const std::string& text);
  void icon_sprite_update(int AppNo, std::string icon_url, std::string app_name,
                          std::string app_url);
  Sequence Animations();

  void on_start() override;
  void on_remove() override;
  std::string_view type_name() const override { return "JSon_Controller"; }

 private:
  void show_icon(int AppNo, const std::string& sprite, const std::string& app_name,
                 const std::string& app_url);
  bool m_animating = false;
};

// Lays its children out in a centred row, `spacing` canvas units apart (the list of entries).
class RowLayout : public ComponentOf<RowLayout> {
 public:
  float spacing = 300;
  void on_update(double dt) override;
  std::string_view type_name() const override { return "RowLayout"; }
};

// Moments of the promotion strip.
inline constexpr double kStripFirstWait = 0.5, kStripTurn = 5, kStripRefetch = 3;

}  // namespace nb::services
