#pragma once
// What the command line says to a person: the usage text, the versions, and
// the refusal of an argument this program does not know (a mistyped name
// would otherwise be ignored, and the run would go on without it).

#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

namespace velmora {

// The forms of a call, one line per argument, and the exit codes.
std::string UsageText();
// "velmora <version>" and the versions of the libraries it runs on.
std::string VersionText();

// The argument this program does not know, by its name ("foo" for "foo=1");
// empty when every argument is known.
std::string UnknownArgument(const std::vector<std::string>& args);

// Answers "--help", "-h", "help" and "--version" (given alone) on `out`, and
// refuses an unknown argument on `err`; returns the exit code when it
// answered, nothing when the arguments are for a run.
std::optional<int> AnswerHelpWords(const std::vector<std::string>& args, std::ostream& out,
                                   std::ostream& err);

}  // namespace velmora
