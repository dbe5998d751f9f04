/*
 * Runs the program a frame at a time over two object trees, one replaced at each scene change and
 * one that outlasts it. frame() moves the virtual clock, changes scene, then gives input, starts
 * and updates, messages, delayed calls, sequences, tweens and audio their turn, and takes removed
 * things out last. Component hooks follow from changes to the trees, mainly through wake() and
 * set_live(). The queues of components and objects hold weak pointers, so entries whose owner has
 * gone are skipped. After a frame, quiet_ticks() tells how long the next one can wait.
 */
#include "platform/engine.h"

#include <algorithm>

#include "platform/sequence_runner.h"
#include "platform/ui.h"

namespace nb {

// Tweens, trace, audio and sequences are given the address of m_now, and the callbacks capture
// this, so an engine has to stay where it was constructed.
Engine::Engine(Options options)
    : m_options(options),
      m_random(options.seed),
      m_input(*this),
      m_headless_device(std::make_unique<HeadlessDevice>(m_trace)),
      m_sequences(std::make_unique<SequenceRunner>(&m_now, &m_frame)) {
  m_device = m_headless_device.get();
  m_headless_device->set_elapsed([this] { return time(); });
  m_local_service_layer = std::make_unique<LocalServiceLayer>(m_mailbox, m_trace);
  m_service_layer = m_local_service_layer.get();
  m_trace.set_clock(&m_now);
  m_tweens.set_clock(&m_now);
  m_audio.attach(nullptr, &m_trace, &m_now);
  m_prefs.set_log([this](std::string_view line) { log(line); });
  m_prefs.set_on_write([this](std::string_view key, int value) {
    std::string text(key);
    text += ' ';
    text += std::to_string(value);
    m_trace.emit("pref", text);
  });
  m_scene_root = std::make_shared<Object>(*this, "Scene");
  m_persistent_root = std::make_shared<Object>(*this, "Persistent");
}

Engine::~Engine() {
  // Sequences hold pointers into components: end them before the objects go.
  m_sequences.reset();
  m_calls.clear();
  m_scene_root.reset();
  m_persistent_root.reset();
}

void Engine::set_device(DeviceServices* device) {
  m_device = device ? device : m_headless_device.get();
}

void Engine::set_service_layer(ServiceLayer* layer) {
  m_service_layer = layer ? layer : m_local_service_layer.get();
}

void Engine::set_audio_backend(AudioBackend* backend) {
  m_audio.attach(backend, &m_trace, &m_now);
}

const std::string& Engine::scene_name() const {
  static const std::string none;
  return m_scenes.valid(m_scene_index) ? m_scenes.name(m_scene_index) : none;
}

// --- Frame -----------------------------------------------------------------------------------

void Engine::frame(Tick dt) {
  // A negative step counts as 0, but the frame number still goes up, so a call made with no delay
  // gets its turn even when time stands still.
  m_dt = std::max<Tick>(dt, 0);
  m_now += m_dt;
  ++m_frame;
  m_wake_at = kNever;
  m_busy = false;  // starting a sequence anywhere in the frame sets it too
  // The frame's preference changes are saved once, as it ends.
  m_prefs.hold_saves();
  bool busy = m_input.pending() || m_tweens.active_count() > 0;

  for (auto& load : m_loads)
    if (load->m_frames_left > 0) --load->m_frames_left;
  for (auto it = m_loads.begin(); it != m_loads.end(); ++it) {
    if ((*it)->loaded() && (*it)->m_allowed) {
      // The copy keeps the load alive once it is erased from the list; the break below is needed
      // because the erase ends the iterator.
      auto load = *it;
      m_loads.erase(it);
      // One change per frame: a released background load takes precedence over a plain load
      // asked for in the same frame.
      m_pending_scene = -1;
      change_scene(load->m_index);
      load->m_done = true;
      busy = true;
      break;
    }
  }
  if (m_pending_scene >= 0) {
    const int index = m_pending_scene;
    // Cleared before the change, so that a scene asked for while the new one wakes up stays
    // pending for the next frame.
    m_pending_scene = -1;
    change_scene(index);
    busy = true;
  }

  fit_canvases();
  m_input.dispatch();
  // The |= operator calls its right side even when busy is already true; with || a busy frame
  // would skip the rest of its work.
  busy |= run_starts_and_updates();
  busy |= m_mailbox.deliver() > 0;
  busy |= run_calls();
  busy |= m_sequences->resume_due() > 0;
  m_tweens.update(m_now);
  busy |= m_sequences->resume_end_of_frame() > 0;
  request_frame_at(m_audio.update(m_now));
  busy |= flush_removals();
  m_busy = m_busy || busy;
  m_prefs.release_saves();
}

// 0 asks for a frame at once, kNever means that nothing is due, and any other value is the wait
// for the earliest of wake-up, delayed call and sequence. With the clock at 440, a due time of 500
// gives 60 and one of 400 gives 0.
Tick Engine::quiet_ticks() const {
  if (m_busy || m_input.pending() || m_pending_scene >= 0 || m_tweens.active_count() > 0 ||
      m_sequences->wants_frame() || !m_mailbox.empty())
    return 0;
  for (auto& load : m_loads)
    if (load->m_frames_left > 0 || (load->loaded() && load->m_allowed)) return 0;
  Tick due = m_wake_at;
  if (!m_calls.empty()) due = std::min(due, m_calls.front().due);
  due = std::min(due, m_sequences->next_due());
  // The frame after a change of the tree collects its updaters again.
  if (m_updaters_stale) return 0;
  return due == kNever ? kNever : std::max<Tick>(due - m_now, 0);
}

void Engine::fit_canvases() {
  const Vec2 screen = screen_size();
  for (Object* root : {m_scene_root.get(), m_persistent_root.get()})
    for (auto& child : root->children())
      if (auto* canvas = child->get<Canvas>()) canvas->fit(screen);
}

bool Engine::run_starts_and_updates() {
  // Starts first, in the order the components came to life; starting may create more.
  bool started = false;
  while (!m_to_start.empty()) {
    // Taking the list away first lets on_start queue more components without disturbing the loop;
    // the outer while starts those in the same frame.
    auto batch = std::move(m_to_start);
    m_to_start.clear();
    for (auto& weak : batch) {
      auto c = weak.lock();
      // A component that is inactive now is dropped from the queue; set_live() queues it again
      // when it comes back, since it has not started.
      if (!c || c->removed() || c->m_started || !c->active()) continue;
      c->m_started = true;
      started = true;
      c->on_start();
    }
  }
  if (started || m_updaters_stale) {
    m_updaters_stale = false;
    m_updaters.clear();
    auto collect = [this](auto&& self, Object& o) -> void {
      if (!o.shown_self() || o.removing()) return;
      for (auto& c : o.components())
        if (c->m_live && c->m_started && c->m_updates) m_updaters.push_back(c);
      for (auto& child : o.children()) self(self, *child);
    };
    // Gives the update order: the persistent tree before the scene, and within a tree each object
    // before its children.
    collect(collect, *m_persistent_root);
    collect(collect, *m_scene_root);
  }
  // The list stays as it is while updates run: objects created now get their first update in the
  // next frame, when the list is made anew.
  const double dt = frame_seconds();
  for (std::size_t i = 0; i < m_updaters.size(); ++i) {
    auto c = m_updaters[i].lock();
    // Asked again because an earlier update in this loop may have switched it off; the lock keeps
    // it alive during its own update.
    if (c && c->active()) c->on_update(dt);
  }
  return started;
}

// --- Delayed calls ---------------------------------------------------------------------------

void Engine::invoke(Component& target, std::string_view operation, double seconds) {
  // The frame number holds the call back to a later frame: made in frame 7 with 0 seconds, it runs
  // in frame 8 at the earliest.
  m_calls.push_back(Call{m_now + ticks_from_seconds(seconds), m_call_order++, m_frame,
                         target.weak_from_this(), std::string(operation)});
  std::push_heap(m_calls.begin(), m_calls.end(), CallLater{});
}

void Engine::drop_calls(Component& target) {
  const Component* owner = &target;
  std::erase_if(m_calls, [owner](const Call& call) {
    auto locked = call.target.lock();
    return !locked || locked.get() == owner;
  });
  // Erasing from the middle breaks the heap order, which run_calls() relies on to find the
  // earliest call in front.
  std::make_heap(m_calls.begin(), m_calls.end(), CallLater{});
}

bool Engine::run_calls() {
  bool ran = false;
  while (!m_calls.empty()) {
    const Call& top = m_calls.front();
    // Everything behind an ineligible head is due later or was scheduled later.
    if (top.due > m_now || top.frame >= m_frame) break;
    std::pop_heap(m_calls.begin(), m_calls.end(), CallLater{});
    // Moved out before it runs, because the operation may invoke() or drop_calls() and so change
    // m_calls under a reference.
    Call call = std::move(m_calls.back());
    m_calls.pop_back();
    auto target = call.target.lock();
    if (!target || target->removed()) continue;
    ran = true;
    target->call(call.operation);
  }
  return ran;
}

// --- Sequences -------------------------------------------------------------------------------

void Engine::start_sequence(Component& owner, Sequence sequence) {
  m_busy = true;
  m_sequences->start(owner, std::move(sequence));
}

void Engine::stop_sequences(Component& owner) {
  m_sequences->stop(owner);
}

std::size_t Engine::running_sequences() const {
  return m_sequences->size();
}

// --- Lifecycle -------------------------------------------------------------------------------

void Engine::set_live(Component& c, bool live) {
  // A repeated state does nothing, so on_enable and on_disable take turns. on_start is only queued
  // here, and a component that has started once is not queued again.
  if (c.m_live == live) return;
  c.m_live = live;
  m_updaters_stale = true;
  if (live) {
    c.on_enable();
    if (!c.m_started) m_to_start.push_back(c.weak_from_this());
  } else {
    c.on_disable();
  }
}

// Also used when a hidden object is shown again: m_created lets on_create run once only, while
// set_live() enables what is active. The raw pointers in order rely on removals being marked now
// and carried out at the end of the frame.
void Engine::wake(Object& object) {
  // Create every component of the subtree first, then enable: on_create may look at siblings.
  std::vector<Component*> order;
  auto visit = [&order](auto&& self, Object& o) -> void {
    if (!o.shown_self() || o.removing()) return;
    for (auto& c : o.components()) order.push_back(c.get());
    for (auto& child : o.children()) self(self, *child);
  };
  visit(visit, object);
  for (Component* c : order) {
    if (c->m_created || c->m_removed) continue;
    c->m_created = true;
    c->on_create();
  }
  for (Component* c : order)
    if (c->m_created && !c->m_removed && c->active()) set_live(*c, true);
}

void Engine::enable_subtree(Object& object, bool live) {
  for (auto& c : object.components())
    if (c->m_created) set_live(*c, live && c->active());
  for (auto& child : object.children())
    if (child->shown_self()) enable_subtree(*child, live);
}

// Climbs to the topmost ancestor. Trees under neither root, such as a copy before it is inserted,
// get no hooks from tree changes.
static bool in_live_tree(const Object& object, const Object& scene, const Object& persistent) {
  const Object* o = &object;
  while (o->parent()) o = o->parent();
  return o == &scene || o == &persistent;
}

void Engine::object_shown_changed(Object& object) {
  // During a build such changes pass without hooks; the wake() that follows covers the tree as a
  // whole.
  if (m_building > 0 || !in_live_tree(object, *m_scene_root, *m_persistent_root)) return;
  if (object.shown()) {
    wake(object);
  } else {
    enable_subtree(object, false);
  }
}

void Engine::component_enabled_changed(Component& c) {
  if (m_building > 0 || !c.m_created ||
      !in_live_tree(c.object(), *m_scene_root, *m_persistent_root))
    return;
  set_live(c, c.active());
}

void Engine::component_added(Component& c) {
  if (m_building > 0 || !in_live_tree(c.object(), *m_scene_root, *m_persistent_root)) return;
  if (!c.object().shown()) return;
  c.m_created = true;
  c.on_create();
  if (c.active()) set_live(c, true);
}

// --- Removal ---------------------------------------------------------------------------------

void Engine::mark_removal(Object& object) {
  // Marking reaches the whole subtree but queues only its top, so a later removal of anything
  // inside it returns here.
  if (object.m_removing) return;
  m_updaters_stale = true;
  auto mark = [](auto&& self, Object& o) -> void {
    o.m_removing = true;
    for (auto& child : o.children()) self(self, *child);
  };
  mark(mark, object);
  m_removals.push_back(object.weak_from_this());
}

void Engine::mark_removal(Component& component) {
  if (component.m_removed) return;
  component.m_removed = true;
  m_updaters_stale = true;
  m_component_removals.push_back(component.weak_from_this());
}

// Children go before their parent, and on_disable before on_remove. This runs the hooks only;
// letting go of the object is left to the caller.
void Engine::destroy(Object& object) {
  for (auto& child : object.children()) destroy(*child);
  for (auto& c : object.components()) {
    if (c->m_live) {
      c->m_live = false;
      c->on_disable();
    }
    if (c->m_created) c->on_remove();
  }
}

bool Engine::flush_removals() {
  // on_remove may remove more; keep going until nothing is left.
  const bool any = !m_removals.empty() || !m_component_removals.empty();
  while (!m_removals.empty() || !m_component_removals.empty()) {
    auto components = std::move(m_component_removals);
    m_component_removals.clear();
    // Components go before objects: one removed on its own is out of the list before destroy()
    // walks it, so on_remove runs once for it.
    for (auto& weak : components) {
      auto c = weak.lock();
      if (!c || !c->m_object) continue;
      if (c->m_live) {
        c->m_live = false;
        c->on_disable();
      }
      if (c->m_created) c->on_remove();
      auto& list = c->m_object->m_components;
      std::erase_if(list, [&](auto& p) { return p.get() == c.get(); });
    }
    auto objects = std::move(m_removals);
    m_removals.clear();
    for (auto& weak : objects) {
      auto o = weak.lock();
      if (!o) continue;
      destroy(*o);
      // Detached only after the hooks, which still find the object in its tree. A child queued
      // before its parent is gone from it by the time the parent is destroyed.
      o->detach_from_parent();
    }
  }
  return any;
}

// --- Scenes ----------------------------------------------------------------------------------

void Engine::load_scene(int index) {
  if (!m_scenes.valid(index)) {
    log("No scene with build index " + std::to_string(index));
    return;
  }
  // Only noted; frame() makes the change, so the last valid request before it wins.
  m_pending_scene = index;
}

void Engine::load_scene(std::string_view name) {
  const int index = m_scenes.index_of(name);
  if (index < 0) {
    log("No scene named " + std::string(name));
    return;
  }
  load_scene(index);
}

std::shared_ptr<SceneLoad> Engine::load_scene_async(int index) {
  auto load = std::make_shared<SceneLoad>();
  load->m_index = index;
  load->m_frames_left = m_options.load_frames;
  if (!m_scenes.valid(index)) {
    log("No scene with build index " + std::to_string(index));
    return load;  // never loads
  }
  m_loads.push_back(load);
  return load;
}

int Engine::coming_scene() const {
  for (const auto& load : m_loads)
    if (!load->done()) return load->index();
  return -1;
}

std::shared_ptr<SceneLoad> Engine::load_scene_async(std::string_view name) {
  const int index = m_scenes.index_of(name);
  if (index < 0) log("No scene named " + std::string(name));
  // count() is no valid index, so an unknown name still gives the caller a handle, one that never
  // finishes.
  return load_scene_async(index < 0 ? m_scenes.count() : index);
}

void Engine::change_scene(int index) {
  // The old scene goes at once: its delayed calls and sequences die with its components.
  m_updaters_stale = true;
  auto old_root = m_scene_root;
  destroy(*old_root);
  m_scene_root = std::make_shared<Object>(*this, "Scene");
  m_input.reset_for_scene_change();
  // Pending removals inside the old scene are moot now.
  std::erase_if(m_removals, [](auto& w) { return w.expired(); });
  // Lets go of the old objects, so that the weak entries pointing to them expire and the sweep
  // after it finds them.
  old_root.reset();
  std::erase_if(m_removals, [](auto& w) { return w.expired(); });
  build_scene(index);
}

void Engine::build_scene(int index) {
  m_scene_index = index;
  m_trace.emit("scene", std::to_string(index) + " " + m_scenes.name(index));
  // A counter, since the builder may call instantiate(), which raises it too.
  ++m_building;
  m_scenes.builder(index)(*this, *m_scene_root);
  --m_building;
  fit_canvases();
  wake(*m_scene_root);
}

void Engine::keep_across_scenes(Object& object) {
  Object* top = &object;
  // The whole branch moves: keeping a button inside a scene's menu keeps the menu.
  while (top->parent() && top->parent() != m_scene_root.get() &&
         top->parent() != m_persistent_root.get())
    top = top->parent();
  if (top->parent() == m_persistent_root.get()) return;
  top->set_parent(*m_persistent_root, true);
}

// --- Objects ---------------------------------------------------------------------------------

std::shared_ptr<Object> Engine::clone_tree(const Object& from) {
  auto copy = std::make_shared<Object>(*this, from.name());
  copy->set_tag(from.tag());
  copy->m_shown = from.shown_self();
  copy->m_anchored = from.m_anchored;
  copy->m_anchor = from.m_anchor;
  copy->m_scale = from.m_scale;
  copy->m_size = from.m_size;
  copy->m_stretch = from.m_stretch;
  copy->m_draw_order = from.m_draw_order;
  copy->m_has_draw_order = from.m_has_draw_order;
  for (auto& c : from.components()) {
    if (c->removed()) continue;
    auto cc = c->clone();
    // The copy starts a life of its own: with the flags cleared, it is created, enabled and
    // started like a new component.
    cc->m_object = nullptr;
    cc->m_created = cc->m_started = cc->m_live = cc->m_removed = false;
    copy->attach(std::move(cc));
  }
  for (auto& child : from.children()) {
    if (child->removing()) continue;
    copy->insert_child(clone_tree(*child), copy->child_count());
  }
  return copy;
}

Object& Engine::instantiate(const Object& tmpl, Vec2 world_position, Object& container) {
  ++m_building;
  auto copy = clone_tree(tmpl);
  Object& ref = *copy;
  container.insert_child(std::move(copy), container.child_count());
  // Placed while m_building is still raised and before wake(), so on_create sees the final parent
  // and position.
  ref.set_world_position(world_position);
  --m_building;
  if (ref.shown() && in_live_tree(ref, *m_scene_root, *m_persistent_root)) wake(ref);
  return ref;
}

// For "Menu/Play/Icon" each shown "Menu" in the tree is tried, depth first, with "Play/Icon" as
// the path below it. One that leads nowhere does not end the search, and the first hit wins.
Object* Engine::find_in(Object& root, std::string_view path) const {
  // A path's first step may stand anywhere in the tree; the rest follows children.
  const auto slash = path.find('/');
  const std::string_view first = path.substr(0, slash);
  const std::string_view rest =
      slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
  Object* found = nullptr;
  auto visit = [&](auto&& self, Object& o) -> void {
    if (found || o.removing()) return;
    if (o.name() == first && o.shown()) {
      Object* hit = rest.empty() ? &o : o.find_path(rest);
      if (hit && hit->shown()) {
        found = hit;
        return;
      }
    }
    for (auto& child : o.children()) self(self, *child);
  };
  for (auto& child : root.children()) visit(visit, *child);
  return found;
}

Object* Engine::find(std::string_view path) const {
  if (path.empty()) return nullptr;
  if (Object* o = find_in(*m_scene_root, path)) return o;
  return find_in(*m_persistent_root, path);
}

std::vector<Engine::Drawn> Engine::draw_list() const {
  struct Item {
    int canvas_order;
    int draw_order;
    std::size_t tree_order;
    Drawn drawn;
  };
  std::vector<Item> items;
  std::size_t counter = 0;
  // Orders, alpha and touchable are passed by value, so a change reaches the subtree but not the
  // siblings. Alphas multiply, 0.5 inside 0.5 giving 0.25, and once touchable is false it stays
  // false further down.
  auto visit = [&](auto&& self, Object& o, int canvas_order, int draw_order, float alpha,
                   bool touchable) -> void {
    if (!o.shown_self() || o.removing()) return;
    for (auto& c : o.components()) {
      if (c->removed()) continue;
      if (auto* canvas = Object::as<Canvas>(c.get())) canvas_order = canvas->sort_order;
      if (auto* group = Object::as<TouchGroup>(c.get()); group && group->enabled()) {
        alpha *= group->alpha;
        touchable = touchable && group->blocks_touches;
      }
    }
    if (o.has_own_draw_order()) draw_order = o.m_draw_order;
    items.push_back({canvas_order, draw_order, counter++, {&o, alpha, touchable}});
    for (auto& child : o.children()) self(self, *child, canvas_order, draw_order, alpha, touchable);
  };
  for (Object* root : {m_scene_root.get(), m_persistent_root.get()})
    for (auto& child : root->children()) visit(visit, *child, 0, 0, 1.f, true);
  // Canvas order outranks draw order: an item with 1 and 0 comes after one with 0 and 9. On equal
  // orders the tree decides, parent before child and scene before persistent.
  std::stable_sort(items.begin(), items.end(), [](const Item& a, const Item& b) {
    if (a.canvas_order != b.canvas_order) return a.canvas_order < b.canvas_order;
    if (a.draw_order != b.draw_order) return a.draw_order < b.draw_order;
    return a.tree_order < b.tree_order;
  });
  std::vector<Drawn> out;
  out.reserve(items.size());
  for (auto& item : items) out.push_back(item.drawn);
  return out;
}

}  // namespace nb
