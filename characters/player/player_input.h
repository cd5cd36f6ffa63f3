#pragma once
// Marks the component that turns the human player's input into motor requests (the
// third-person controller). A character carrying one becomes the main player when it
// registers first.
namespace Ostrim {

class IPlayerInput {
 public:
  virtual ~IPlayerInput() = default;
};

}  // namespace Ostrim
