#pragma once
// Unattended runs for command-line users, who have no batch-file dialog:
//
//   velmora make_script=SESSION [script=FILE.sh] [logfile=FILE.log] + logon arguments
//       stores the logon in the session's [TargetDB] section (password encrypted)
//       and writes the shell script that runs the session;
//   velmora schedule=SCRIPT cron="30 2 * * *"     adds (or replaces) its crontab entry;
//   velmora unschedule=SCRIPT                     removes it;
//   velmora schedules=list                        lists Velmora's own entries.

#include <iosfwd>

namespace velmora {

class TCmdParams;

// True when the arguments name one of the commands above.
bool IsScheduleCommand(const TCmdParams& params);
// Runs it; returns the exit code (0, 1 on failure, 2 for bad arguments).
int RunScheduleCommand(const TCmdParams& params, std::ostream& out, std::ostream& err);

}  // namespace velmora
