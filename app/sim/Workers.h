// Runs tasks in child processes, a fresh child for each task forked from the caller, so that
// no task sees what another left in the process (statics, registered instances, the store
// scope) and the answers are the same whatever the number of children at once.
#pragma once
#include <functional>
#include <optional>
#include <string>
#include <vector>

struct TaskOutcome {
    std::optional<std::string> answer;  // the text the task returned
    std::string failure;                // why there is none: "killed by signal 11", ...
    bool stopped = false;               // not played to its end: the run was stopped first
    int signal = 0;                     // the signal that ended the child, if one did
};

// Tasks 0..count-1, at most `jobs` at once (at least one); `task` runs in the child and its
// text comes back through a pipe. `onDone(done)` runs in the caller after each task ends.
// The outcomes are in task order. Once `stop()` answers true no task starts, the running
// children are ended, and every task without an answer is marked stopped; `stop` is asked
// at least every fifth of a second.
std::vector<TaskOutcome> runInChildren(int count, int jobs,
                                       const std::function<std::string(int task)>& task,
                                       const std::function<void(int done)>& onDone = {},
                                       const std::function<bool()>& stop = {});

// The processors this process may run on.
int availableCores();
