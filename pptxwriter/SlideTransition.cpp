/*
 * Turns a slide's transition code and delay into the p:transition and p:timing elements of its
 * slide part. TransitionEffectFor maps a code to an effect element and its attributes, and
 * AdvanceTime_ms turns seconds into the advTm value. WriteTransitionAndTiming inserts an
 * mc:AlternateContent after p:clrMapOvr, whose Choice branch carries the p14 duration and whose
 * Fallback branch does not, followed by a root p:timing node.
 */
#include "SlideTransition.h"

#include "OoxmlNames.h"

#include <algorithm>

using X = XmlDomHelper;

// Codes outside 1 to 57, including -1, fall to the default case and give an empty element name,
// which WriteTransition reads as no effect child.
TransitionEffect TransitionEffectFor(int code)
{
    using A = std::vector<std::pair<std::string, std::string>>;
    // Builds the single dir attribute used by most directional cases; cases with {} write the
    // element with no attributes at all.
    const auto dir = [](const char* d) { return A{{"dir", d}}; };
    switch (code) {
    case 1: return {"p:fade", {}};
    case 2: return {"p:fade", {{"thruBlk", "1"}}};
    case 3: return {"p:cut", {}};
    case 4: return {"p:cut", {{"thruBlk", "1"}}};
    case 5: return {"p:dissolve", {}};
    case 6: return {"p:wipe", dir("d")};
    case 7: return {"p:wipe", {}};
    case 8: return {"p:wipe", dir("r")};
    case 9: return {"p:wipe", dir("u")};
    case 10: return {"p:wedge", {}};
    case 11: return {"p:pull", dir("d")};
    case 12: return {"p:pull", {}};
    case 13: return {"p:pull", dir("r")};
    case 14: return {"p:pull", dir("u")};
    case 15: return {"p:pull", dir("ld")};
    case 16: return {"p:pull", dir("lu")};
    case 17: return {"p:pull", dir("rd")};
    case 18: return {"p:pull", dir("ru")};
    case 19: return {"p:zoom", dir("in")};
    case 20: return {"p:zoom", {}};
    case 21: return {"p:wheel", {{"spokes", "1"}}};
    case 22: return {"p:wheel", {{"spokes", "2"}}};
    case 23: return {"p:wheel", {{"spokes", "3"}}};
    case 24: return {"p:wheel", {}};
    case 25: return {"p:wheel", {{"spokes", "8"}}};
    case 26: return {"p:split", dir("in")};
    case 27: return {"p:split", {}};
    case 28: return {"p:split", {{"orient", "vert"}, {"dir", "in"}}};
    case 29: return {"p:split", {{"orient", "vert"}}};
    case 30: return {"p:strips", dir("ld")};
    case 31: return {"p:strips", {}};
    case 32: return {"p:strips", dir("rd")};
    case 33: return {"p:strips", dir("ru")};
    case 34: return {"p:circle", {}};
    case 35: return {"p:diamond", {}};
    case 36: return {"p:plus", {}};
    case 37: return {"p:newsflash", {}};
    case 38: return {"p:push", dir("d")};
    case 39: return {"p:push", {}};
    case 40: return {"p:push", dir("r")};
    case 41: return {"p:push", dir("u")};
    case 42: return {"p:cover", dir("d")};
    case 43: return {"p:cover", {}};
    case 44: return {"p:cover", dir("r")};
    case 45: return {"p:cover", dir("u")};
    case 46: return {"p:cover", dir("ld")};
    case 47: return {"p:cover", dir("lu")};
    case 48: return {"p:cover", dir("rd")};
    case 49: return {"p:cover", dir("ru")};
    case 50: return {"p:blinds", {}};
    case 51: return {"p:blinds", dir("vert")};
    case 52: return {"p:checker", {}};
    case 53: return {"p:checker", dir("vert")};
    case 54: return {"p:comb", {}};
    case 55: return {"p:comb", dir("vert")};
    case 56: return {"p:randomBar", {}};
    case 57: return {"p:randomBar", dir("vert")};
    default: return {};
    }
}

// The product is taken in long long, so it cannot overflow int. For example, 10 s gives 10000,
// 3000000 s would give 3000000000 and is cut to 2147483000, and a negative delay gives 0.
long long AdvanceTime_ms(int delay_s)
{
    // advTm is an unsigned count that readers take as a signed 32-bit number.
    return std::clamp<long long>(static_cast<long long>(delay_s) * 1000, 0, 2147483000LL);
}

namespace {

// Called once for each branch. It puts the transition first in its parent and the effect element
// first inside the transition. advTm appears only when delaysSet is on, and then every slide gets
// one from its own delay_s, which is 10 by default.
void WriteTransition(X::Node parent, const SlideSpec& slide, bool delaysSet, bool withDuration)
{
    X::Node transition = X::InsertElementAt(parent, 0, "p:transition", ooxml::kPresentationMl);
    X::SetAttribute(transition, "spd", "slow");
    if (delaysSet) {
        if (withDuration)
            X::SetAttribute(transition, "p14:dur", "2000");
        X::SetAttribute(transition, "advTm", std::to_string(AdvanceTime_ms(slide.delay_s)));
    }
    const TransitionEffect effect = TransitionEffectFor(slide.transition);
    if (effect.element.empty())
        return;
    X::Node element = X::InsertElementAt(transition, 0, effect.element, "");
    for (const auto& [name, value] : effect.attributes)
        X::SetAttribute(element, name, value);
}

} // namespace

void WriteTransitionAndTiming(const SlideSpec& slide, bool delaysSet, XmlDocument& slideDocument)
{
    // A slide gets neither element only when delays are unset and the transition is -1; otherwise
    // both the transition and the timing node are written.
    if (!delaysSet && slide.transition == -1)
        return;
    X::Node root = X::DocumentElement(slideDocument);
    X::Node colourMap = X::SelectChild(root, "p:clrMapOvr");
    // p:clrMapOvr is the anchor for the insertion, so a slide part without it throws instead of
    // placing the elements elsewhere.
    if (!colourMap)
        throw XmlDomError("the slide has no p:clrMapOvr");
    X::Node alternate = X::InsertElementAfter(root, colourMap, "mc:AlternateContent", ooxml::kMarkupCompatibility);
    X::Node choice = X::InsertElementAt(alternate, 0, "mc:Choice", ooxml::kMarkupCompatibility);
    X::SetAttribute(choice, "xmlns:p14", ooxml::kPowerPoint2010);
    X::SetAttribute(choice, "Requires", "p14");
    WriteTransition(choice, slide, delaysSet, true);
    X::Node fallback = X::InsertElementAt(alternate, 1, "mc:Fallback", ooxml::kMarkupCompatibility);
    WriteTransition(fallback, slide, delaysSet, false);

    // Inserting after the AlternateContent keeps the root children in the order clrMapOvr,
    // transition, timing.
    X::Node timing = X::InsertElementAfter(root, alternate, "p:timing", ooxml::kPresentationMl);
    X::Node list = X::InsertElementAt(timing, 0, "p:tnLst", "");
    X::Node parallel = X::InsertElementAt(list, 0, "p:par", "");
    X::Node timeNode = X::InsertElementAt(parallel, 0, "p:cTn", "");
    // A single root time node with indefinite duration and no child animations.
    X::SetAttribute(timeNode, "id", "1");
    X::SetAttribute(timeNode, "dur", "indefinite");
    X::SetAttribute(timeNode, "restart", "never");
    X::SetAttribute(timeNode, "nodeType", "tmRoot");
}
