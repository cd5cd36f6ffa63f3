#pragma once
// "VehicleRecordTest": the "VehicleLap" scene with the vehicle HUD and a second police car
// parked 100 m ahead. A reporter prints the HUD's texts and the parked car's level of detail
// each second, a line per recorder change (with where the replay ended beside where the
// recording did) and the audio log's counts every 10 s. The helper object
// "VehicleRecordTest" offers "ReplayFirstRecord" (the library's first clip through the facade).

namespace content {

inline constexpr const char* kVehicleRecordTestScene = "VehicleRecordTest";

void BuildVehicleRecordTestScene();
// Also registers the record library "Motrel_Records".
void RegisterVehicleRecordTestScene();

}  // namespace content
