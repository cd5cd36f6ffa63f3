#pragma once
// The ad objects of the first scene: the ad manager (with its "Loading AD" panel and the ad
// unit identifiers of both networks) and the placement facade. Both live for the whole
// process once built.
class AdsManager;
class AdsCalling;
class FirebaseData;

namespace content {

struct AdsServices {
  AdsManager* adsManager = nullptr;
  AdsCalling* adsCalling = nullptr;
};

// Builds the ad objects in the active scene, linked to the remote-value store (which may be
// missing: every remote value then reads its fallback). The first scene's builder calls it.
AdsServices BuildAdsServices(FirebaseData* firebaseData);

}  // namespace content
