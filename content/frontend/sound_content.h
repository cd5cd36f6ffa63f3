#pragma once
// The process-wide sound manager with its music and effect sources and the clips of the
// menus, gameplay, buttons and garage. It belongs in the first scene, which the process
// loads once; it keeps itself across scene loads from its first frame.
class SoundManager;

namespace content {

// Builds "SoundManager" in the active scene: children "MusicSource" (looping, plays when
// enabled) and "SoundSource" (one-shots).
SoundManager& BuildSoundManager();

}  // namespace content
