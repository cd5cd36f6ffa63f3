#pragma once
// The enemy overlay of the "ActorsTest" scene: a main camera behind the officer, the overlay
// canvas with its bar and arrow templates, and a reporter of bars and arrows.
namespace Ostrim {
class BaseActor;
}

namespace content {

void BuildEnemyDisplay(Ostrim::BaseActor* player);

}  // namespace content
