/*
 * Reads the addresses of test servers from environment variables named by a prefix plus a suffix,
 * and can kill and restart a server process named in a pid file. FromEnvironment sets ok only when
 * host, port, user and password are all present. KillHard sends SIGKILL to the pid read from the
 * file and polls /proc until the process stops running. Start runs the start script through the
 * shell.
 */
#include "TestServer.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>

namespace velmora::test {

namespace {
// An unset variable reads as an empty string, so callers test for emptiness instead of null; for
// example, prefix VELMORA_TEST_MYSQL with name _HOST reads VELMORA_TEST_MYSQL_HOST.
std::string Env(const std::string& prefix, const char* name) {
    const char* v = std::getenv((prefix + name).c_str());
    return v ? v : "";
}
}  // namespace

TestServer TestServer::FromEnvironment(const std::string& prefix) {
    TestServer s;
    std::string host = Env(prefix, "_HOST"), port = Env(prefix, "_PORT"),
                user = Env(prefix, "_USER"), password = Env(prefix, "_PASSWORD");
    s.pidFile = Env(prefix, "_PIDFILE");
    s.startScript = Env(prefix, "_START");
    // The pid file and start script are filled in before this check, so a server without login
    // variables still carries them while ok stays false.
    if (host.empty() || port.empty() || user.empty() || password.empty()) return s;
    s.host = host;
    s.port = static_cast<unsigned>(std::atoi(port.c_str()));
    s.user = user;
    s.password = password;
    s.ok = true;
    return s;
}

SshServer SshServer::FromEnvironment() {
    SshServer s;
    std::string host = Env("VELMORA_TEST_SSH", "_HOST"), port = Env("VELMORA_TEST_SSH", "_PORT"),
                user = Env("VELMORA_TEST_SSH", "_USER"),
                password = Env("VELMORA_TEST_SSH", "_PASSWORD");
    if (host.empty() || port.empty() || user.empty() || password.empty()) return s;
    // The braced values follow the field order of SshServer: host, user, password, port, ok.
    s = {host, user, password, std::atoi(port.c_str()), true};
    return s;
}

bool TestServer::KillHard() const {
    std::ifstream in(pidFile);
    pid_t pid = 0;
    // An unreadable, empty or non-positive pid returns false without signalling anything.
    if (!(in >> pid) || pid <= 0) return false;
    if (::kill(pid, SIGKILL) != 0) return false;
    // Gone once it no longer runs (a zombie whose parent has not reaped it
    // counts as gone); it is not our child, so no wait.
    auto running = [pid] {
        std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
        std::string id, name, state;
        // The third field of /proc/<pid>/stat is the state letter; once the process is reaped the
        // file is gone, the read fails and the process counts as not running.
        return static_cast<bool>(stat >> id >> name >> state) && state != "Z";
    };
    // Polls every 10 ms for at most 500 rounds, about five seconds, before giving up.
    for (int i = 0; i < 500 && running(); ++i) ::usleep(10000);
    return !running();
}

bool TestServer::Start() const {
    // The double quotes make the shell take a path with spaces as one word; only exit status 0
    // counts as started.
    return !startScript.empty() && std::system(("\"" + startScript + "\"").c_str()) == 0;
}

}  // namespace velmora::test
