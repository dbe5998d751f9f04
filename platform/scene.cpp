/*
 * Holds scenes in a vector whose positions are their build indices, so nothing here moves or
 * removes an entry.
 */
#include "platform/scene.h"

namespace nb {

int SceneCatalogue::add(std::string name, SceneBuilder builder) {
  m_scenes.push_back({std::move(name), std::move(builder)});
  return count() - 1;
}

void SceneCatalogue::set(int index, std::string name, SceneBuilder builder) {
  if (index < 0) return;
  // With two scenes held, index 5 also makes entries 2 to 4, which have no builder; valid() and
  // index_of() pass over them.
  if (index >= count()) m_scenes.resize(static_cast<std::size_t>(index) + 1);
  m_scenes[static_cast<std::size_t>(index)] = {std::move(name), std::move(builder)};
}

int SceneCatalogue::index_of(std::string_view name) const {
  for (int i = 0; i < count(); ++i)
    if (m_scenes[static_cast<std::size_t>(i)].name == name &&
        m_scenes[static_cast<std::size_t>(i)].builder)
      return i;
  return -1;
}

bool SceneCatalogue::valid(int index) const {
  return index >= 0 && index < count() &&
         m_scenes[static_cast<std::size_t>(index)].builder != nullptr;
}

const std::string& SceneCatalogue::name(int index) const {
  // at() throws for an index outside the catalogue, a negative one included.
  return m_scenes.at(static_cast<std::size_t>(index)).name;
}

const SceneBuilder& SceneCatalogue::builder(int index) const {
  return m_scenes.at(static_cast<std::size_t>(index)).builder;
}

}  // namespace nb
