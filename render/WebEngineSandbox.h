#pragma once
// The web engine refuses to start as root with its sandbox on. A program that hosts web views calls
// this at the top of main(), before its QApplication exists: as root it switches the sandbox off
// (saying so once in the log); as any other user it leaves the sandbox on.
namespace webengine {

// Returns whether the sandbox was switched off.
bool PrepareSandbox();

// The rule itself, for tests: whether a process with this effective user id must switch it off.
constexpr bool SandboxMustBeOff(unsigned effectiveUserId) { return effectiveUserId == 0; }

} // namespace webengine
