/*
 * Start only schedules; the load runs in the method named by the string, so renaming a method
 * means changing its Invoke string too.
 */
#include "frontend/startup/bootstrap_timers.h"

#include "engine/core/ops.h"
#include "engine/core/scene.h"

ENG_OP(GameInitializer, LoadScene);
ENG_OP(DataFetching, LoadSplashScene);

void GameInitializer::Start() { Invoke("LoadScene", kDelay); }

void GameInitializer::LoadScene() { eng::SceneManager::LoadSceneAsync(NextSceneIndex); }

void DataFetching::Start() { Invoke("LoadSplashScene", kDelay); }

void DataFetching::LoadSplashScene() { eng::SceneManager::LoadScene(kSplashScene); }
