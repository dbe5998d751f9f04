// The engine: the frame loop and everything it drives.
//
// One frame, in this fixed order:
//   1. time advances by the frame's duration
//   2. a scene change that is due happens (the old scene goes, the new one is built)
//   3. queued input is delivered (pointer events, taps, the back key)
//   4. components not yet started get on_start, then every active component gets on_update
//      (animations advance here: an Animator is a component)
//   5. results handed back from off the frame loop (the mailbox) run, in the order posted; then
//      delayed calls that are due run, in order of due time, then of scheduling
//   6. timed sequences whose wait is over resume
//   7. tweens advance
//   8. sequences waiting for the end of the frame resume
//   9. objects and components marked for removal are removed, last, so that anything processed
//      earlier in the frame still finds them
// The front end draws after the frame. Nothing here reads the wall clock: the caller says how
// long each frame lasted, so a run is reproducible from its seed and its inputs. Between frames a
// front end may sleep for as long as quiet_ticks() says nothing is due.
#pragma once

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/audio.h"
#include "platform/device.h"
#include "platform/input.h"
#include "platform/object.h"
#include "platform/online.h"
#include "platform/prefs.h"
#include "platform/random.h"
#include "platform/scene.h"
#include "platform/sequence.h"
#include "platform/time.h"
#include "platform/trace.h"
#include "platform/tween.h"

namespace nb {

class Engine {
 public:
  struct Options {
    std::uint64_t seed = 1;
    // Frames a background scene load takes before it counts as loaded.
    int load_frames = 2;
  };

  explicit Engine(Options options);
  Engine() : Engine(Options{}) {}
  ~Engine();
  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;

  // Runs one frame of `dt` ticks.
  void frame(Tick dt);

  // --- Time --------------------------------------------------------------------------------
  Tick now() const { return m_now; }
  // Seconds since start.
  double time() const { return seconds_from_ticks(m_now); }
  // Duration of the current frame in seconds.
  double frame_seconds() const { return seconds_from_ticks(m_dt); }
  Tick frame_ticks() const { return m_dt; }
  std::uint64_t frame_count() const { return m_frame; }

  // --- Services ----------------------------------------------------------------------------
  Trace& trace() { return m_trace; }
  // Writes a line to the debug log.
  void log(std::string_view text) { m_trace.log(text); }
  Random& random() { return m_random; }
  Input& input() { return m_input; }
  Audio& audio() { return m_audio; }
  PreferenceStore& prefs() { return m_prefs; }
  DeviceServices& device() { return *m_device; }
  TweenRunner& tweens() { return m_tweens; }
  // Where threads of the platform post their results for the frame loop.
  Mailbox& mailbox() { return m_mailbox; }
  ServiceLayer& service_layer() { return *m_service_layer; }
  // The engine does not own these; they must outlive it. Null restores the headless ones.
  void set_device(DeviceServices* device);
  void set_service_layer(ServiceLayer* layer);
  LocalServiceLayer& local_service_layer() { return *m_local_service_layer; }
  void set_audio_backend(AudioBackend* backend);
  Vec2 screen_size() const { return m_device->screen_size(); }

  // --- Scenes ------------------------------------------------------------------------------
  SceneCatalogue& scenes() { return m_scenes; }
  // Replaces the current scene at the start of the next frame.
  void load_scene(int index);
  void load_scene(std::string_view name);
  // Loads in the background; the scene appears once loaded and allowed (SceneLoad).
  std::shared_ptr<SceneLoad> load_scene_async(int index);
  std::shared_ptr<SceneLoad> load_scene_async(std::string_view name);
  int scene_index() const { return m_scene_index; }
  // The scene a background load is bringing in, -1 while none is under way.
  int coming_scene() const;
  const std::string& scene_name() const;
  Object& scene_root() { return *m_scene_root; }
  Object& persistent_root() { return *m_persistent_root; }
  // Moves a top-level object of the scene to the persistent objects, which survive scene changes.
  void keep_across_scenes(Object& object);

  // --- Idle ---------------------------------------------------------------------------------
  // Something of the caller's moves on its own (an animation, a fling, a trail): the next frame
  // is wanted as soon as the screen can show it. Asked in on_update, for the frame after.
  void request_frame() { m_wake_at = std::min(m_wake_at, m_now); }
  // Slow ambient motion asks for its next frame only when it will have moved a visible step.
  void request_frame_at(Tick when) { m_wake_at = std::min(m_wake_at, when); }
  // How long the engine can go without a frame. Zero when the next frame has work: queued input,
  // a scene change or load under way, a tween, a sequence waiting for a frame or a condition, a
  // requested frame, or anything that happened in the last frame (components polling in
  // on_update react to it a frame later). Otherwise the time until the next delayed call, timed
  // wait or requested frame, and kNever when nothing at all is due. A component whose on_update
  // counts time (an idle timer) asks for the frame at which it will act: nothing polls.
  Tick quiet_ticks() const;

  // --- Objects -----------------------------------------------------------------------------
  // Copies a template (object, children, components with their current field values) into
  // `container` with its centre at `world_position`. The copy keeps the template's name.
  Object& instantiate(const Object& tmpl, Vec2 world_position, Object& container);
  // Script lookup: a name or a path ("Parent/Child", a child may be an index); the first shown
  // match in the current scene, then among the persistent objects. Null if none.
  Object* find(std::string_view path) const;

  // --- Timing (Component::invoke and start_sequence forward here) --------------------------
  void invoke(Component& target, std::string_view operation, double seconds);
  // Cancels the delayed calls pending on `target`; those of other components keep their order.
  void drop_calls(Component& target);
  void start_sequence(Component& owner, Sequence sequence);
  // Ends every sequence of `owner`; its delayed calls stay pending.
  void stop_sequences(Component& owner);
  std::size_t pending_calls() const { return m_calls.size(); }
  std::size_t running_sequences() const;

  // Shown objects in drawing order, back to front, with what their ancestors' touch groups make of
  // them (gathered on the way down, so nobody walks back up the tree per object).
  struct Drawn {
    Object* object;
    float alpha;     // product of the touch groups' alpha
    bool touchable;  // no touch group above blocks nothing
  };
  std::vector<Drawn> draw_list() const;

  // Lifecycle plumbing used by Object.
  void object_shown_changed(Object& object);
  void component_enabled_changed(Component& component);
  void component_added(Component& component);
  void mark_removal(Object& object);
  void mark_removal(Component& component);
  // The tree's shape or order changed: the list of components to update is made anew.
  void tree_changed() { m_updaters_stale = true; }

 private:
  struct Call {
    Tick due;
    std::uint64_t order;
    std::uint64_t frame;
    std::weak_ptr<Component> target;
    std::string operation;
  };
  struct CallLater {
    bool operator()(const Call& a, const Call& b) const {
      return a.due != b.due ? a.due > b.due : a.order > b.order;
    }
  };

  void change_scene(int index);
  void build_scene(int index);
  void wake(Object& object);
  void enable_subtree(Object& object, bool live);
  void set_live(Component& component, bool live);
  // Each says whether it did anything.
  bool run_starts_and_updates();
  bool run_calls();
  bool flush_removals();
  void destroy(Object& object);
  void fit_canvases();
  Object* find_in(Object& root, std::string_view path) const;
  std::shared_ptr<Object> clone_tree(const Object& from);

  Options m_options;
  Tick m_now = 0;
  Tick m_dt = 0;
  std::uint64_t m_frame = 0;
  Trace m_trace;
  Random m_random;
  Input m_input;
  Audio m_audio;
  PreferenceStore m_prefs;
  std::unique_ptr<HeadlessDevice> m_headless_device;
  DeviceServices* m_device = nullptr;
  Mailbox m_mailbox;
  std::unique_ptr<LocalServiceLayer> m_local_service_layer;
  ServiceLayer* m_service_layer = nullptr;
  TweenRunner m_tweens;
  std::unique_ptr<SequenceRunner> m_sequences;
  SceneCatalogue m_scenes;
  std::shared_ptr<Object> m_scene_root;
  std::shared_ptr<Object> m_persistent_root;
  int m_scene_index = -1;
  int m_pending_scene = -1;
  std::vector<std::shared_ptr<SceneLoad>> m_loads;
  std::vector<Call> m_calls;  // heap ordered by CallLater
  std::uint64_t m_call_order = 0;
  std::vector<std::weak_ptr<Component>> m_to_start;
  std::vector<std::weak_ptr<Object>> m_removals;
  std::vector<std::weak_ptr<Component>> m_component_removals;
  int m_building = 0;  // >0 while a scene or copy is assembled: lifecycle calls wait
  // Live, started components with an on_update of their own, in tree order; kept between frames
  // while the tree stays as it is, so that a quiet frame does not walk every object.
  std::vector<std::weak_ptr<Component>> m_updaters;
  bool m_updaters_stale = true;
  bool m_busy = true;  // the last frame delivered input, ran calls, resumed sequences, ...
  Tick m_wake_at = 0;  // the earliest frame requested during the last frame
};

}  // namespace nb
