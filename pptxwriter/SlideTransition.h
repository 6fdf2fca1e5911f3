// A slide's automatic advance time and transition effect.
#pragma once

#include "PresentationState.h"
#include "XmlDomHelper.h"

#include <string>
#include <utility>
#include <vector>

// The effect element of a transition code (1 to 57) and its attributes in the order written.
struct TransitionEffect {
    std::string element; // empty: no effect for this code
    std::vector<std::pair<std::string, std::string>> attributes;
};
TransitionEffect TransitionEffectFor(int transitionCode);

// The advance time in milliseconds as written: the delay clamped to 0 .. 2147483 seconds.
long long AdvanceTime_ms(int delay_s);

// Writes "mc:AlternateContent" (a PowerPoint 2010 "p:transition" with "p14:dur" and a plain
// fallback) and a root "p:timing" after "p:clrMapOvr" when the delays-set flag is set or the
// slide has a transition.
void WriteTransitionAndTiming(const SlideSpec& slide, bool delaysSet, XmlDocument& slideDocument);
