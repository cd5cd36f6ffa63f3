#pragma once
// Autoplay actions for the mouse buttons and for controls set to a value:
//   {"at": 1, "do": "mouse", "button": 0, "for": 2.5}          hold a button (0 left, 1 right,
//                                                              2 middle) down for seconds
//   {"at": 1, "do": "slider", "widget": "Intensity", "value": 12}  a slider dragged to a value
//   {"at": 1, "do": "toggle", "widget": "Optimization", "on": false}
// A slider or toggle that is missing, inactive or not interactable fails the action.
#include <string>
#include <utility>
#include <vector>

#include "content/autoplay/vehicle_autoplay.h"

namespace content {

std::vector<std::pair<std::string, AutoplayHandler>> ControlsAutoplayActions();

}  // namespace content
