#pragma once
// The layout epoch: what a canvas knows of its place on the screen holds
// while it stays. Internal to the run time.
#include <cstdint>

namespace rt::layoutEvents {

// Counts the events that may move, resize, show, hide, restack, reparent or
// rescale a widget anywhere in the application, or expose or hide a
// window; seen through an application-wide event filter, installed at the
// first question. Without an application every question is a new epoch.
uint64_t epoch();

// Counts every event: while it stays, the event loop has not run and Qt has
// drawn nothing.
uint64_t all();

} // namespace rt::layoutEvents
