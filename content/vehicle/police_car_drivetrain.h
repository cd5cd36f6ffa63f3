#pragma once
// The police car's drivetrain: engine, clutch, gearbox and differential on direct children of
// the car, the axle and wheel parts on the template's axle and wheel objects, and the wheel
// models. A mid-size saloon: 300 N·m peak near 4,200 rpm, five forward gears, rear-wheel drive
// through a limited-slip differential, about 225 km/h at the red line in top gear.

namespace eng {
class GameObject;
}

namespace content {

// Completes a car template that already carries the body, the car controller and an axle
// manager child "Axles" with "Axle_Front" and "Axle_Rear", each holding "WheelCollider_L" and
// "WheelCollider_R" physics wheels.
void AddPoliceCarDrivetrain(eng::GameObject& root);

}  // namespace content
