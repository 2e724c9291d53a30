// What every fuzz target runs in: logging silenced, standard output discarded and a private
// folder for temporary files, set up before the target's first input and removed at exit.
#pragma once

#include <filesystem>

// The private folder; TMPDIR names it too.
const std::filesystem::path& fuzzTemporaryFolder();
