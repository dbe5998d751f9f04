/*
 * Builds the more-apps panel and the promotion strip from the two texts left in JSON_URL and
 * more_URL. StartMethod runs one sequence for each text; the catalogue one creates a panel entry
 * and a strip icon for each app, kept at the same index in `icons` and `ICON`. Downloads finish
 * later and use that index to fill in picture, name and link, while Animations walks the same
 * lists for as long as the strip runs. RowLayout is independent of this and only places children.
 */
#include "services/json_controller.h"

#include "services/firebase_setup.h"
#include "services/link_gate.h"

namespace nb::services {

CompRef<JSon_Controller> JSon_Controller::instance_JSon_Controller;

void JSon_Controller::on_start() {
  instance_JSon_Controller = this;
}

void JSon_Controller::on_remove() {
  if (instance_JSon_Controller.get() == this) instance_JSon_Controller = {};
}

void JSon_Controller::StartMethod() {
  // Each sequence waits a frame and reads its field only then, so it uses the text that is there
  // at that time.
  start_sequence(get_more_data());
  start_sequence(getdata());
}

Sequence JSon_Controller::get_more_data() {
  co_await next_frame();
  processMoreData(more_URL);
}

Sequence JSon_Controller::getdata() {
  co_await next_frame();
  ProcessJsonData(JSON_URL);
}

void JSon_Controller::processMoreData(const std::string& text) {
  const auto root = parse_switch(text);
  const std::string ads = root ? root->ads : std::string();
  engine().log("more_data====" + ads);
  const auto value = parse_decimal(ads);
  // A text that gives no number leaves the strip shown or hidden as it was; 1 shows it and any
  // other number hides it.
  if (!value) return;
  if (Icon_parentobj) Icon_parentobj->set_shown(*value == 1);
}

void JSon_Controller::ProcessJsonData(const std::string& text) {
  const auto catalogue = parse_catalogue(text);
  if (!catalogue) {
    engine().log("The app catalogue is not valid JSON of the expected shape; nothing is built");
    return;
  }
  TotalApp = static_cast<int>(catalogue->otherapps.size());
  if (more_empty) more_empty->set_shown(TotalApp == 0);
  if (!more_ParentObj || !more_obj || !Icon_obj || !Icon_parentobj) return;
  // Only a catalogue with more apps than the panel has children is built: with 3 children, 3 apps
  // change nothing and 4 rebuild both lists.
  if (static_cast<int>(more_ParentObj->child_count()) >= TotalApp) return;
  // A catalogue that grew is built afresh: copying every app again beside the old entries would
  // list the first ones twice.
  more_ParentObj->remove_children();
  Icon_parentobj->remove_children();
  icons.clear();
  ICON.clear();
  for (int i = 0; i < TotalApp; ++i) {
    const Appdata& app = catalogue->otherapps[static_cast<std::size_t>(i)];
    icons.resize(static_cast<std::size_t>(i) + 1);
    ICON.resize(static_cast<std::size_t>(i) + 1);
    Object& entry = engine().instantiate(*more_obj, more_obj->world_position(), *more_ParentObj);
    entry.set_local_position({0, 0});
    icons[static_cast<std::size_t>(i)] = &entry;
    Object& icon = engine().instantiate(*Icon_obj, more_obj->world_position(), *Icon_parentobj);
    icon.set_local_position({0, 0});
    ICON[static_cast<std::size_t>(i)] = &icon;
    // Both references must be stored before this call, because the finished download finds its
    // objects through the index.
    icon_sprite_update(i, app.app_icon_url, app.app_name, app.app_short_url);
  }
  // One strip cycle at a time: it reads the lists afresh on every round.
  if (!m_animating) start_sequence(Animations());
}

void JSon_Controller::icon_sprite_update(int AppNo, std::string icon_url, std::string app_name,
                                         std::string app_url) {
  ImageDownloads* downloads = engine().service_layer().image_downloads();
  if (!downloads) {
    engine().log("No picture downloads in this build: " + icon_url);
    return;
  }
  CompRef<JSon_Controller> self(this);
  downloads->download(icon_url, [self, AppNo, app_name, app_url](const std::string& sprite,
                                                                 const std::string& error) {
    auto* controller = self.get();
    if (!controller) return;
    // An empty sprite means the download failed. show_icon also sets the name and the buttons, so
    // such an entry keeps what its template gave it.
    if (sprite.empty()) {
      controller->engine().log(error);
      return;
    }
    controller->show_icon(AppNo, sprite, app_name, app_url);
  });
}

void JSon_Controller::show_icon(int AppNo, const std::string& sprite, const std::string& app_name,
                                const std::string& app_url) {
  const auto i = static_cast<std::size_t>(AppNo);
  // The objects may have gone while the download ran. Only `icons` is checked for length, which
  // relies on both lists being resized together.
  if (i >= icons.size() || !icons[i] || !ICON[i]) return;
  Object& entry = *icons[i];
  auto set_sprite = [&sprite](Object* holder) {
    if (auto* image = holder ? holder->get<Image>() : nullptr) image->sprite = sprite;
  };
  Object* frame = entry.child(0);
  // The template's layout is fixed by position: the picture is the first child of child 0, the
  // name is child 1 and a button may sit on child 2. Missing parts are skipped.
  set_sprite(frame ? frame->child(0) : nullptr);
  if (Object* name = entry.child(1))
    if (auto* text = name->get<Text>()) text->set_text(app_name);
  // The listener captures the engine and a copy of the link, not this controller, so a click does
  // not depend on the controller still being there.
  Engine* e = &engine();
  // Behind the parent gate, and only a link that passed the check as the catalogue was read.
  auto open = [e, app_url] { leave_game(*e, [e, app_url] { e->device().open_url(app_url); }); };
  for (Object* holder : {&entry, entry.child(2), ICON[i].get()})
    if (auto* button = holder ? holder->get<Button>() : nullptr) button->add_listener(open);
  set_sprite(ICON[i]->child(0));
}

Sequence JSon_Controller::Animations() {
  m_animating = true;
  while (true) {
    co_await wait(kStripFirstWait);
    if (ICON.empty()) {
      // Cleared before the wait, so a catalogue processed during those 3 s can start a new cycle.
      m_animating = false;
      if (!icons.empty()) co_return;
      co_await wait(kStripRefetch);
      if (auto* setup = FireBaseSetup::instance_FireBaseSetup.get()) setup->FetchDataAsync();
      co_return;
    }
    // The sizes are read again on each turn and the lists are reached by index, because a rebuild
    // during the wait below would invalidate iterators.
    for (std::size_t i = 0; i < icons.size(); ++i) {
      if (i < ICON.size() && ICON[i]) {
        // The steps last 0.5 + 1 + 1 + 1 + 1 + 0.5 = 5 s, equal to kStripTurn, so one icon has
        // shrunk away when the next pops in. Change them together.
        engine().tweens().play(
            *ICON[i], {scale_to({1, 1}, 0.5), scale_to({0.9f, 0.9f}, 1), scale_to({1, 1}, 1),
                       scale_to({0.9f, 0.9f}, 1), scale_to({1, 1}, 1), scale_to({0, 0}, 0.5)});
      }
      co_await wait(kStripTurn);
    }
  }
}

void RowLayout::on_update(double) {
  // Hidden children and those being removed take no place, so the rest stay centred.
  std::vector<Object*> shown;
  for (auto& child : object().children())
    if (!child->removing() && child->shown_self()) shown.push_back(child.get());
  // Three children 300 apart start at -300 and end at 300; two sit at -150 and 150. The empty case
  // is handled apart because 0 - 1 would wrap round in an unsigned size.
  const float start = -spacing * static_cast<float>(shown.size() - (shown.empty() ? 0 : 1)) / 2;
  for (std::size_t i = 0; i < shown.size(); ++i)
    shown[i]->set_local_position({start + spacing * static_cast<float>(i), 0});
}

}  // namespace nb::services
