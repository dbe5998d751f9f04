/*
 * Implements a tree of objects that carry components, and reports changes to the engine. A parent
 * owns its children through shared pointers, while the links back to parent and object are raw.
 * Visibility, size, scale, world position and draw order are not cached but worked out by walking
 * up the parents at each call. Removal goes through the engine's marking, and lookups by name pass
 * over marked objects.
 */
#include "platform/object.h"

#include <algorithm>
#include <charconv>

#include "platform/engine.h"
#include "platform/ui.h"

namespace nb {

ObjRef::ObjRef(Object* object) {
  if (object) m_object = object->weak_from_this();
}

// The lock ends on return, so the raw pointer does not keep the object alive; use it at once and
// ask again later.
Object* ObjRef::get() const {
  auto locked = m_object.lock();
  if (!locked || locked->removing()) return nullptr;
  return locked.get();
}

const Operations::Fn* Operations::find(std::string_view name) const {
  for (auto& [n, fn] : m_ops)
    if (n == name) return &fn;
  return nullptr;
}

// --- Component -----------------------------------------------------------------------------

Engine& Component::engine() const {
  // Needs an attached component: m_object is followed without a null check.
  return m_object->engine();
}

void Component::set_enabled(bool enabled) {
  if (m_enabled == enabled) return;
  m_enabled = enabled;
  if (m_object) engine().component_enabled_changed(*this);
}

bool Component::active() const {
  return m_enabled && !m_removed && m_object && m_object->shown();
}

bool Component::removed() const {
  return m_removed || !m_object || m_object->removing();
}

const Operations& Component::operations() const {
  static const Operations none;
  return none;
}

void Component::call(std::string_view operation) {
  if (const auto* fn = operations().find(operation)) {
    (*fn)(*this);
    return;
  }
  std::string line = "No operation \"";
  line += operation;
  line += "\" on ";
  line += type_name();
  line += " of ";
  line += m_object ? m_object->name() : std::string("?");
  engine().log(line);
}

void Component::invoke(std::string_view operation, double seconds) {
  engine().invoke(*this, operation, seconds);
}

void Component::drop_calls() {
  engine().drop_calls(*this);
}

void Component::start_sequence(Sequence sequence) {
  engine().start_sequence(*this, std::move(sequence));
}

void Component::stop_sequences() {
  engine().stop_sequences(*this);
}

// --- Object --------------------------------------------------------------------------------

Object::Object(Engine& engine, std::string name) : m_engine(&engine), m_name(std::move(name)) {}

Object::~Object() = default;

bool Object::shown() const {
  for (const Object* o = this; o; o = o->m_parent)
    if (!o->m_shown) return false;
  return true;
}

// Reports a change of the object's own flag, even when a hidden ancestor means that shown() gives
// the same answer as before.
void Object::set_shown(bool shown) {
  if (m_shown == shown) return;
  m_shown = shown;
  m_engine->object_shown_changed(*this);
}

Object* Object::child(std::size_t index) const {
  return index < m_children.size() ? m_children[index].get() : nullptr;
}

Object& Object::add_child(std::string name) {
  auto child = std::make_shared<Object>(*m_engine, std::move(name));
  Object& ref = *child;
  insert_child(std::move(child), m_children.size());
  return ref;
}

// The child must already be out of its former parent's list, or two parents would own it. An index
// past the end appends: 9 among 3 children becomes 3.
void Object::insert_child(std::shared_ptr<Object> child, std::size_t index) {
  child->m_parent = this;
  m_engine->tree_changed();
  index = std::min(index, m_children.size());
  m_children.insert(m_children.begin() + static_cast<std::ptrdiff_t>(index), std::move(child));
}

std::shared_ptr<Object> Object::detach_from_parent() {
  if (!m_parent) return shared_from_this();
  auto& siblings = m_parent->m_children;
  auto it =
      std::find_if(siblings.begin(), siblings.end(), [this](auto& c) { return c.get() == this; });
  // This copy must be taken before the erase, since the list may hold the last owning pointer and
  // erasing it would destroy the object in the middle of its own method.
  std::shared_ptr<Object> self = *it;
  siblings.erase(it);
  m_engine->tree_changed();
  m_parent = nullptr;
  return self;
}

// The new parent must not be this object or one of its descendants, or the walks up the parents
// would not end. World position and visibility are read first because both depend on the old
// parent. Without keep_world_position the anchored offset stays and applies to the new parent.
void Object::set_parent(Object& parent, bool keep_world_position) {
  const Vec2 world = world_position();
  const bool was_shown = shown();
  auto self = detach_from_parent();
  parent.insert_child(std::move(self), parent.m_children.size());
  if (keep_world_position) set_world_position(world);
  if (was_shown != shown()) m_engine->object_shown_changed(*this);
}

std::size_t Object::sibling_index() const {
  if (!m_parent) return 0;
  auto& siblings = m_parent->m_children;
  for (std::size_t i = 0; i < siblings.size(); ++i)
    if (siblings[i].get() == this) return i;
  return 0;
}

// The index counts the siblings after this object has been taken out: in A B C D, moving B to 2
// gives A C B D.
void Object::set_sibling_index(std::size_t index) {
  if (!m_parent) return;
  Object* parent = m_parent;
  auto self = detach_from_parent();
  parent->insert_child(std::move(self), index);
}

Object* Object::find_child(std::string_view name) const {
  for (auto& c : m_children)
    if (c->m_name == name && !c->m_removing) return c.get();
  return nullptr;
}

// Searches depth first, so a match deep under an earlier child wins over a direct child that comes
// later.
Object* Object::find_descendant(std::string_view name) const {
  for (auto& c : m_children) {
    if (c->m_removing) continue;
    if (c->m_name == name) return c.get();
    if (Object* found = c->find_descendant(name)) return found;
  }
  return nullptr;
}

// Follows steps such as "panel/2/label". A step is tried as a name first and then as a child
// index, so a child named "2" wins over the child at index 2. An empty path gives this object.
Object* Object::find_path(std::string_view path) const {
  const Object* at = this;
  while (!path.empty()) {
    const auto slash = path.find('/');
    const std::string_view step = path.substr(0, slash);
    path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
    Object* next = at->find_child(step);
    if (!next) {
      std::size_t index = 0;
      auto [end, err] = std::from_chars(step.data(), step.data() + step.size(), index);
      // The whole step must be digits, so "2b" is not taken as index 2.
      if (err == std::errc{} && end == step.data() + step.size()) next = at->child(index);
    }
    if (!next || next->m_removing) return nullptr;
    at = next;
  }
  return const_cast<Object*>(at);
}

void Object::remove() {
  m_engine->mark_removal(*this);
}

void Object::remove_children() {
  // Walks the list in place, so mark_removal must not add or erase children during the call.
  for (auto& c : m_children) c->remove();
}

Vec2 Object::parent_size() const {
  return m_parent ? m_parent->size() : Vec2{};
}

Vec2 Object::size() const {
  // For a stretched object m_size is a difference from the parent: a parent of 800 by 600 and an
  // m_size of -40, -20 give 760 by 580.
  if (m_stretch && m_parent) return m_parent->size() + m_size;
  return m_size;
}

Vec2 Object::anchored_position() const {
  return m_anchored;
}

void Object::set_anchored_position(Vec2 position) {
  m_anchored = position;
}

Vec2 Object::local_position() const {
  // Measured from the parent's centre: with a parent 800 wide, anchor x 1 and an anchored x of
  // -50, the result is -50 + 0.5 * 800 = 350. set_local_position is the inverse, and both must
  // change together.
  return m_anchored + (m_anchor - Vec2{0.5f, 0.5f}).times(parent_size());
}

void Object::set_local_position(Vec2 position) {
  m_anchored = position - (m_anchor - Vec2{0.5f, 0.5f}).times(parent_size());
}

Vec2 Object::world_scale() const {
  return m_parent ? m_parent->world_scale().times(m_scale) : m_scale;
}

Vec2 Object::world_position() const {
  if (!m_parent) return m_anchored;
  // The object's own scale plays no part in its position. A parent at 100 with scale 2 and a local
  // 30 give 160; set_world_position turns that back into (160 - 100) / 2 = 30.
  return m_parent->world_position() + m_parent->world_scale().times(local_position());
}

void Object::set_world_position(Vec2 position) {
  if (!m_parent) {
    m_anchored = position;
    return;
  }
  set_local_position((position - m_parent->world_position()).over(m_parent->world_scale()));
}

Rect Object::world_rect() const {
  const Vec2 s = world_scale();
  // A negative scale mirrors the object, so its absolute value keeps the rectangle's size
  // positive: 100 at scale -1.5 is 150.
  return Rect::centered(world_position(), {size().x * std::abs(s.x), size().y * std::abs(s.y)});
}

int Object::draw_order() const {
  for (const Object* o = this; o; o = o->m_parent)
    if (o->m_has_draw_order) return o->m_draw_order;
  return 0;
}

void Object::attach(std::shared_ptr<Component> component) {
  // Set before component_added, so that the engine receives a component whose engine() and
  // active() already work.
  component->m_object = this;
  m_components.push_back(component);
  m_engine->component_added(*component);
}

void Object::remove_component(Component& component) {
  m_engine->mark_removal(component);
}

bool Object::send(std::string_view operation) {
  bool any = false;
  // Copy: an operation may add components.
  auto components = m_components;
  for (auto& c : components) {
    // Checked at each component's turn, because an earlier operation may have removed it. The
    // copied pointers keep it alive until then. Disabled components still receive the operation.
    if (c->m_removed) continue;
    if (const auto* fn = c->operations().find(operation)) {
      (*fn)(*c);
      any = true;
    }
  }
  if (!any) {
    std::string line = "No operation \"";
    line += operation;
    line += "\" on ";
    line += m_name;
    m_engine->log(line);
  }
  return any;
}

}  // namespace nb
