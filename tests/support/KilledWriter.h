#pragma once

#include <string>
#include <vector>

namespace testing_support {

// Starts PROGRAM with ARGUMENTS, reads the one-byte announcements it writes on its standard
// output and kills it (SIGKILL) once it has made `announcements` of them, wherever it then is.
// Returns how many it made: fewer when it ended on its own first; -1 when it could not start.
int killAfterAnnouncements(const std::string& program, const std::vector<std::string>& arguments,
                           int announcements);

} // namespace testing_support
