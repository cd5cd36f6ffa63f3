#pragma once
// The trailer template and the body test scenes:
//  - "CrashTest": the police car drives into a wall beside a swinging crash hammer, backs out
//    through a repair station; the damage snapshot is saved before and loaded after the repair.
//  - "TrailerTest": the police car with a trailer parked behind it, for the player or the
//    autoplay script content/autoplay/trailer.json (hitch, tow through a turn, unhitch).
// Both print a report each second and one line per damage, part, lamp, repair or hitch event.

namespace eng {
class GameObject;
}

namespace content {

inline constexpr const char* kTrailerTemplate = "Trailer";

eng::GameObject& BuildTrailerTemplate();
void BuildCrashTestScene();
void BuildTrailerTestScene();
void RegisterBodyTestScenes();

}  // namespace content
