// Scene objects and their components.
//
// An Object is a node of the scene tree: a name, a tag, shown or hidden, a parent and ordered
// children, a rectangle (size, anchor) placed by its position and scale. Behaviour lives in
// Components attached to objects. Objects are owned by their parent; everything else refers to
// them through ObjRef, which goes empty once the object is gone, so no pointer can dangle.
//
// Lifecycle of a component (the engine drives it):
//   on_create   once, the first time its object is shown in the live tree (after a scene or a
//               copy is fully built, so fields that point at other objects are already wired)
//   on_enable   whenever it becomes enabled on a shown object; on_disable the reverse
//   on_start    once, before its first on_update ("scene started")
//   on_update   every frame while enabled on a shown object
//   on_remove   when its object is removed (at the end of the frame that asked for it)
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeinfo>
#include <utility>
#include <vector>

#include "platform/math.h"
#include "platform/sequence.h"

namespace nb {

class Engine;
class Object;
class Component;

// A handle on an object that may be removed. Empty when default-constructed or once the object
// has been removed (or marked for removal at the end of this frame).
class ObjRef {
 public:
  ObjRef() = default;
  ObjRef(Object* object);  // NOLINT: implicit on purpose, scene wiring reads naturally
  Object* get() const;
  Object* operator->() const { return get(); }
  Object& operator*() const { return *get(); }
  explicit operator bool() const { return get() != nullptr; }
  void reset() { m_object.reset(); }

 private:
  std::weak_ptr<Object> m_object;
};

// A handle on a component of a given type, empty once the component or its object is gone.
template <class T>
class CompRef {
 public:
  CompRef() = default;
  CompRef(T* component);  // NOLINT: implicit like ObjRef
  T* get() const;
  T* operator->() const { return get(); }
  explicit operator bool() const { return get() != nullptr; }

 private:
  std::weak_ptr<Component> m_component;
};

// The named operations of a component class, by which delayed calls and animations reach it.
class Operations {
 public:
  using Fn = std::function<void(Component&)>;

  template <class T>
  static Operations of(std::initializer_list<std::pair<const char*, void (T::*)()>> ops) {
    Operations table;
    for (auto& [name, method] : ops) {
      auto m = method;
      table.m_ops.emplace_back(name, [m](Component& c) { (static_cast<T&>(c).*m)(); });
    }
    return table;
  }
  // A derived class's table: the base class's operations, then its own.
  template <class T>
  static Operations of(const Operations& inherited,
                       std::initializer_list<std::pair<const char*, void (T::*)()>> ops) {
    Operations table = of<T>(ops);
    table.m_ops.insert(table.m_ops.begin(), inherited.m_ops.begin(), inherited.m_ops.end());
    return table;
  }
  const Fn* find(std::string_view name) const;

 private:
  std::vector<std::pair<std::string, Fn>> m_ops;
};

class Component : public std::enable_shared_from_this<Component> {
 public:
  virtual ~Component() = default;

  Object& object() const { return *m_object; }
  bool has_object() const { return m_object != nullptr; }
  Engine& engine() const;

  // A switched-off component receives no lifecycle calls and no input events.
  bool enabled() const { return m_enabled; }
  void set_enabled(bool enabled);
  // Enabled, on an object that is shown in the live tree.
  bool active() const;
  // Removed from its object, or its object removed (both take effect at the end of the frame).
  bool removed() const;

  // Runs the named operation now; an unknown name writes a debug-log line and does nothing.
  void call(std::string_view operation);
  // Runs the named operation of this component after `seconds` of virtual time. Never merged;
  // dropped if the object is removed first, and otherwise cancelled only by drop_calls(). A zero
  // delay runs in a later frame.
  void invoke(std::string_view operation, double seconds);
  // Cancels every delayed call still pending on this component, for a screen that stays while
  // one of its parts is abandoned (the arrangement activity, left for its menu).
  void drop_calls();
  // Starts a timed sequence owned by this component (see sequence.h).
  void start_sequence(Sequence sequence);
  // Ends all of this component's sequences; its delayed calls stay pending.
  void stop_sequences();

  // The class's callable operations; classes that are reached by name override this.
  virtual const Operations& operations() const;
  // Class name for log lines and trees.
  virtual std::string_view type_name() const { return "Component"; }

  // Lifecycle hooks, see the top of this file.
  virtual void on_create() {}
  virtual void on_enable() {}
  virtual void on_disable() {}
  virtual void on_start() {}
  virtual void on_update(double /*dt*/) {}
  virtual void on_remove() {}

  // Copies this component for a template copy; fields keep their current values.
  virtual std::shared_ptr<Component> clone() const = 0;

  // One address per concrete component class: lookups by class compare it instead of paying for
  // a dynamic_cast (which showed up as most of the cost of building a frame's draw list).
  template <class T>
  static const void* type_tag() {
    static const char tag = 0;
    return &tag;
  }
  const void* type_tag_of_this() const { return m_type_tag; }
  // False when the class keeps the empty on_update: the engine need not visit it every frame.
  bool updates() const { return m_updates; }

 protected:
  const void* m_type_tag = nullptr;
  bool m_updates = true;

 private:
  friend class Object;
  friend class Engine;
  Object* m_object = nullptr;
  bool m_enabled = true;
  bool m_created = false;
  bool m_started = false;
  bool m_live = false;  // on_enable delivered and not yet matched by on_disable
  bool m_removed = false;
};

// Base for concrete components: supplies clone() from the copy constructor and a type name.
template <class Derived>
class ComponentOf : public Component {
 public:
  ComponentOf() {
    m_type_tag = type_tag<Derived>();
    // Naming an inherited member gives a pointer to the base's member: Component's means none.
    m_updates = !std::is_same_v<decltype(&Derived::on_update), void (Component::*)(double)>;
  }

  std::shared_ptr<Component> clone() const override {
    auto copy = std::make_shared<Derived>(static_cast<const Derived&>(*this));
    return copy;
  }
};

class Object : public std::enable_shared_from_this<Object> {
 public:
  Object(Engine& engine, std::string name);
  Object(const Object&) = delete;
  Object& operator=(const Object&) = delete;
  ~Object();

  Engine& engine() const { return *m_engine; }

  const std::string& name() const { return m_name; }
  void set_name(std::string name) { m_name = std::move(name); }
  const std::string& tag() const { return m_tag; }
  void set_tag(std::string tag) { m_tag = std::move(tag); }

  // Shown state of this object alone, and whether it and all its ancestors are shown.
  bool shown_self() const { return m_shown; }
  bool shown() const;
  void set_shown(bool shown);

  // --- Tree ---------------------------------------------------------------------------------
  Object* parent() const { return m_parent; }
  std::size_t child_count() const { return m_children.size(); }
  Object* child(std::size_t index) const;
  const std::vector<std::shared_ptr<Object>>& children() const { return m_children; }
  // Creates an empty shown child at the end of the child list.
  Object& add_child(std::string name);
  // Moves this object under `parent` (last child). Keeps the world position unless told not to.
  void set_parent(Object& parent, bool keep_world_position = true);
  std::size_t sibling_index() const;
  // An index past the end places the object last.
  void set_sibling_index(std::size_t index);
  void move_to_last() { set_sibling_index(m_parent ? m_parent->child_count() : 0); }
  // First direct child with this name, or null.
  Object* find_child(std::string_view name) const;
  // First descendant (depth first) with this name, or null.
  Object* find_descendant(std::string_view name) const;
  // Slash-separated path of child names or indices ("McqParent/0"); null if any step is missing.
  Object* find_path(std::string_view path) const;

  // Marks this object and its subtree for removal at the end of the current frame.
  void remove();
  // Marks every child (and their subtrees) for removal.
  void remove_children();
  bool removing() const { return m_removing; }

  // --- Placement ----------------------------------------------------------------------------
  // Local position: the centre's offset from the parent's centre, in the parent's units.
  Vec2 local_position() const;
  void set_local_position(Vec2 position);
  // Anchored position: the centre's offset from the anchor point of the parent's rectangle.
  Vec2 anchored_position() const;
  void set_anchored_position(Vec2 position);
  // Anchor in the parent's rectangle, (0,0) its top left, (1,1) its bottom right.
  Vec2 anchor() const { return m_anchor; }
  // Keeps the anchored position, so the object moves with its new anchor.
  void set_anchor(Vec2 anchor) { m_anchor = anchor; }
  // World position: screen pixels, origin at the top left, y down.
  Vec2 world_position() const;
  void set_world_position(Vec2 position);
  Vec2 scale() const { return m_scale; }
  void set_scale(Vec2 scale) { m_scale = scale; }
  void set_scale(float uniform) { m_scale = {uniform, uniform}; }
  Vec2 world_scale() const;
  // Rectangle size in local units; with `stretch` the object takes its parent's size.
  Vec2 size() const;
  void set_size(Vec2 size) { m_size = size; }
  bool stretch() const { return m_stretch; }
  void set_stretch(bool stretch) { m_stretch = stretch; }
  // The rectangle in screen pixels.
  Rect world_rect() const;

  // Draw order: higher draws later (on top) and is hit first; children inherit it unless they set
  // their own. Among equal orders the tree order decides.
  int draw_order() const;
  void set_draw_order(int order) {
    m_draw_order = order;
    m_has_draw_order = true;
  }
  bool has_own_draw_order() const { return m_has_draw_order; }

  // --- Components ---------------------------------------------------------------------------
  template <class T, class... Args>
  T& add(Args&&... args) {
    auto component = std::make_shared<T>(std::forward<Args>(args)...);
    T& ref = *component;
    attach(std::move(component));
    return ref;
  }
  // First component of type T, enabled or not; null if none. For a concrete component class
  // (ComponentOf<T>) that is exactly T; for an interface, anything that implements it.
  template <class T>
  T* get() const {
    for (auto& c : m_components)
      if (auto* t = as<T>(c.get()); t && !c->m_removed) return t;
    return nullptr;
  }
  template <class T>
  std::vector<T*> get_all() const {
    std::vector<T*> out;
    for (auto& c : m_components)
      if (auto* t = as<T>(c.get()); t && !c->m_removed) out.push_back(t);
    return out;
  }
  template <class T>
  static T* as(Component* c) {
    if constexpr (std::is_base_of_v<ComponentOf<T>, T>) {
      return c->type_tag_of_this() == Component::type_tag<T>() ? static_cast<T*>(c) : nullptr;
    } else {
      return dynamic_cast<T*>(c);
    }
  }
  const std::vector<std::shared_ptr<Component>>& components() const { return m_components; }
  // Removes one component at the end of the frame, leaving the object.
  void remove_component(Component& component);

  // Sends an operation by name to every component that has it (animation events use this).
  // Returns false, after a debug-log line, when none has it.
  bool send(std::string_view operation);

 private:
  friend class Engine;
  void attach(std::shared_ptr<Component> component);
  std::shared_ptr<Object> detach_from_parent();
  void insert_child(std::shared_ptr<Object> child, std::size_t index);
  Vec2 parent_size() const;

  Engine* m_engine;
  std::string m_name;
  std::string m_tag;
  bool m_shown = true;
  bool m_removing = false;
  Object* m_parent = nullptr;
  std::vector<std::shared_ptr<Object>> m_children;
  std::vector<std::shared_ptr<Component>> m_components;
  Vec2 m_anchored;  // stored anchored, so that a parent's resize keeps anchored children in place
  Vec2 m_anchor{0.5f, 0.5f};
  Vec2 m_scale{1, 1};
  Vec2 m_size{100, 100};
  bool m_stretch = false;
  int m_draw_order = 0;
  bool m_has_draw_order = false;
};

template <class T>
CompRef<T>::CompRef(T* component) {
  if (component) m_component = component->weak_from_this();
}

template <class T>
T* CompRef<T>::get() const {
  auto locked = m_component.lock();
  if (!locked || locked->removed()) return nullptr;
  return static_cast<T*>(locked.get());
}

}  // namespace nb
