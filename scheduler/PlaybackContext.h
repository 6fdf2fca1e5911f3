#pragma once
// What the time logic shares: the clock that decides, the player the records go to, and the play log
// when one is open (the owner replaces it when a schedule is reloaded).
#include "DateTime.h"
#include "PlayerLink.h"
#include "SchedulerLog.h"

struct PlaybackContext {
    const Clock& clock;
    PlayerLink& player;
    SchedulerLog* log = nullptr;
};
