// Which asset each clip field of Audio_controller holds, in one table. What every asset says or is
// is written down in the voice and effect manifests beside the art (assets/voices.tsv and
// assets/sounds.tsv).
#pragma once

#include <span>
#include <string_view>
#include <vector>

#include "core/audio/audio_controller.h"

namespace nb::app {

struct ClipField {
  std::string_view field;
  std::string_view asset;
  Clip Audio_controller::*member;
};

// A list field: entry i is the asset `prefix` followed by i, named "field[i]".
struct ClipListField {
  std::string_view field;
  std::string_view prefix;
  int count;
  std::vector<Clip> Audio_controller::*member;
};

std::span<const ClipField> clip_fields();
std::span<const ClipListField> clip_list_fields();

// Fills every clip field from the library; each clip is named by its field, so that traces read
// "sound sound Right_ans[1]".
void fill_clips(Audio_controller& audio, const ClipLibrary& library);

// Builds the audio controller's object under `parent`, with both channels and every clip.
Object& add_audio_controller(Engine& engine, Object& parent);

}  // namespace nb::app
