// A small scene that exercises the runtime end to end: a draggable tile, a target, a button and a
// label. The runner's smoke scripts, the reference-image check and the benchmarks use it.
#pragma once

#include "platform/runtime.h"

namespace nb::app {

// A tile that follows the finger and glides home unless a target kept it.
class PlaygroundPiece : public ComponentOf<PlaygroundPiece>,
                        public BeginDragHandler,
                        public DragHandler,
                        public EndDragHandler {
 public:
  int value = 0;
  bool placed = false;

  void on_create() override;
  void on_begin_drag(PointerEvent&) override;
  void on_drag(PointerEvent& event) override;
  void on_end_drag(PointerEvent&) override;
  std::string_view type_name() const override { return "PlaygroundPiece"; }

 private:
  Vec2 m_home;
};

// Accepts a piece of its own value.
class PlaygroundTarget : public ComponentOf<PlaygroundTarget>, public DropHandler {
 public:
  int value = 0;
  ObjRef label;

  void on_drop(PointerEvent& event) override;
  void reset_label();
  const Operations& operations() const override;
  std::string_view type_name() const override { return "PlaygroundTarget"; }
};

void build_playground(Engine& engine, Object& scene_root);

}  // namespace nb::app
