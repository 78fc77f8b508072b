#pragma once
// Marks what the Tracksew library exports; everything else inside it stays hidden.
#define TRACKSEW_EXPORT __attribute__((visibility("default")))
