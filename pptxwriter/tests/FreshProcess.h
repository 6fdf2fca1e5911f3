// Runs library calls in a child process, so that each test starts from the state the
// library has when it is loaded (its flags and document properties are process-wide and
// never cleared). The test process itself must never call into the library.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

// Forks; the child runs `body`, which records the results of its calls, and exits. Returns
// the recorded values, or nothing when the child did not end normally (a crash).
// `tmpdir`, when given, becomes the child's TMPDIR.
std::optional<std::vector<int>> RunFresh(const std::function<void(std::vector<int>&)>& body,
                                         const std::string& tmpdir = std::string());
