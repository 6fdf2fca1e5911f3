/*
 * Builds the notice a scheduler shows when its window for the folder cannot be opened: a shared
 * head, then the endpoint's own words and, for a taken endpoint, the advice that each unit needs
 * its own folder.
 */
#include "StartRefusal.h"

#include "TextRules.h"

std::string StartRefusalText(const std::string& folder, ipc::EndpointProblem problem, const std::string& error)
{
    const std::string head =
        "This scheduler does not start: its window for the folder " + PrintableText(folder) + " cannot be opened";
    switch (problem) {
    case ipc::EndpointProblem::Taken:
        return head + " (" + PrintableText(error) +
               "). Another scheduler of this folder runs already; each display unit needs a scheduler folder of "
               "its own.";
    case ipc::EndpointProblem::PathTooLong:
        // The endpoint's words name the path, its length, the limit and the variable to shorten.
        return head + ": " + PrintableText(error) + ".";
    // None and Other fall through to the plain form, with the error in parentheses.
    case ipc::EndpointProblem::None:
    case ipc::EndpointProblem::Other: break;
    }
    return head + " (" + PrintableText(error) + ").";
}
