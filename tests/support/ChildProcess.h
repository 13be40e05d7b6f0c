#pragma once

#include <string>
#include <vector>

// Programs that tests start as processes of their own, without a shell.
namespace testing_support {

// Starts PROGRAM with ARGUMENTS, reads the one-byte announcements it writes on its standard
// output and kills it (SIGKILL) once it has made `announcements` of them, wherever it then is.
// Returns how many it made: fewer when it ended on its own first; -1 when it could not start.
int killAfterAnnouncements(const std::string& program, const std::vector<std::string>& arguments,
                           int announcements);

// Runs PROGRAM with ARGUMENTS to its end, its standard error written to the file `errorLog`:
// returns its exit status, 128 and the signal that ended it, or -1 when it could not start.
int runToEnd(const std::string& program, const std::vector<std::string>& arguments,
             const std::string& errorLog);

} // namespace testing_support
