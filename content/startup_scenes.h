#pragma once
// The scenes between the first scene and the menus: "Splash" (build index 1, where the first
// scene's timer leads) with its 15 s bar and start-up app-open ad, the transit scene "Loading"
// (build index 2), and the main menu "MainMenu" (build index 3) that the splash leads to and a
// hop without a valid target falls back to.
class SplashScene;
class LoadingScene;

namespace content {

inline constexpr int kSplashBuildIndex = 1;
inline constexpr int kLoadingBuildIndex = 2;
inline constexpr int kMainMenuBuildIndex = 3;

// Build the scenes' objects in the active scene (the scene builders and tests use them).
SplashScene& BuildSplashScene();
LoadingScene& BuildLoadingScene();

// Registers "Splash", "Loading" and "MainMenu".
void RegisterStartupScenes();

}  // namespace content
