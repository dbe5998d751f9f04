// The scene catalogue and scene loads. A scene is built by code: its builder creates the scene's
// objects under the scene root and wires controller fields. Scenes are addressed by build index
// (their place in the catalogue) or by name.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace nb {

class Object;
class Engine;

using SceneBuilder = std::function<void(Engine&, Object& scene_root)>;

class SceneCatalogue {
 public:
  // Appends a scene; its build index is its place in the catalogue.
  int add(std::string name, SceneBuilder builder);
  // Puts a scene at a fixed build index, growing the catalogue as needed.
  void set(int index, std::string name, SceneBuilder builder);
  int count() const { return static_cast<int>(m_scenes.size()); }
  // -1 when no scene has that name.
  int index_of(std::string_view name) const;
  bool valid(int index) const;
  const std::string& name(int index) const;
  const SceneBuilder& builder(int index) const;

 private:
  struct Entry {
    std::string name;
    SceneBuilder builder;
  };
  std::vector<Entry> m_scenes;
};

// A background scene load. Loading takes a few frames; while activation is held back the loaded
// scene waits. Once allowed and loaded it replaces the current scene at the start of the next
// frame.
class SceneLoad {
 public:
  int index() const { return m_index; }
  // The scene's data is ready (it may still be held back).
  bool loaded() const { return m_frames_left <= 0; }
  // The scene has replaced the previous one.
  bool done() const { return m_done; }
  bool activation_allowed() const { return m_allowed; }
  void allow_activation() { m_allowed = true; }

 private:
  friend class Engine;
  int m_index = -1;
  int m_frames_left = 0;
  bool m_allowed = false;
  bool m_done = false;
};

}  // namespace nb
