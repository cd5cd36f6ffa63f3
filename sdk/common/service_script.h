#pragma once
// Scripts the stand-in services from one JSON document (the runner's --services file, or a
// test). Every key is optional; an unknown key, a value of the wrong type or a number out of
// range (every number is from 0; integers fit a 32-bit int) rejects the whole document
// (nothing is applied) and says which.
//
// {
//   "mediation": { "init_succeeds": true, "init_latency": 0.2, "user_consent": true,
//                  "interstitial": AD, "rewarded": AD, "app_open": AD, "banner": AD, "mrec": AD },
//   "direct":    { "interstitial": AD, "rewarded": AD, "app_open": AD, "banner": AD, "mrec": AD },
//   AD = { "fill": true, "load_latency": 0.5, "show": "completed"|"closed_early"|"fail_to_show",
//          "show_duration": 1.0, "click": false, "revenue": 0.002,
//          "reward_type": "coins", "reward_amount": 1 },
//   "consent":   { "in_region": false, "form_available": true, "dismissals": 0, "latency": 0.2,
//                  "update_error": "text", "load_error": "text", "show_error": "text" },
//   "remote_config": { "url": "http://...", "file": "path", "timeout": 10,
//                      "dependency": "available"|"unavailable" },
//   "attribution": { "outcome": "organic"|"campaign"|"no_channel"|"none", "latency": 1.0 },
//   "review": { "request_fails": false, "launch_fails": false, "latency": 0.3 }
// }
#include <string>

#include <nlohmann/json.hpp>

namespace sdk {

// Answers false and fills error when the document is refused.
bool ApplyServiceScript(const nlohmann::json& doc, std::string* error);

}  // namespace sdk
