#pragma once
// The SSH tunnel to a database that is only reachable through an SSH server:
// password authentication, a known_hosts file in the settings folder, and local
// port forwarding on 127.0.0.1 (never on other interfaces: that would open the
// database to the network) from LocalPort upward.
//
// A host key that is not yet known goes to ConfirmUnknownKey with the question
// to show; without that callback (command-line runs: nobody to ask) the key is
// refused. A key that differs from the stored one is always refused.

#include <functional>
#include <memory>
#include <string>

struct ssh_session_struct;

namespace velmora {

class TSSHConnection {
public:
    static constexpr int kFirstLocalPort = 4217;
    static constexpr int kPortTries = 20;

    TSSHConnection();
    ~TSSHConnection();
    TSSHConnection(const TSSHConnection&) = delete;
    TSSHConnection& operator=(const TSSHConnection&) = delete;

    // Connects, checks the host key, authenticates, finds a free local port and
    // starts forwarding 127.0.0.1:LocalPort to DestPort on the SSH host.
    void Connect();
    void Disconnect();
    // True while the forwarding runs.
    bool IsOpen() const;

    // The question shown for an unknown host key.
    static std::string UnknownKeyQuestion(const std::string& fingerprint, int bits);

    std::string Host;
    int Port = 22;
    std::string UserName;
    std::string AuthKind = "Password";
    std::string Password;
    int LocalPort = kFirstLocalPort;
    int DestPort = 0;
    // The known-hosts file; empty: "known_hosts" in the settings folder.
    std::string KnownHostsFile;
    // Answers the unknown-key question; true accepts and stores the key.
    std::function<bool(const std::string& question)> ConfirmUnknownKey;

private:
    struct Impl;
    // Accepts a known host key; asks ConfirmUnknownKey about an unknown one
    // and stores it when confirmed; raises otherwise.
    void CheckHostKey(ssh_session_struct* session, const std::string& knownHosts);
    // A loopback socket listening on LocalPort, or on the next free port
    // after it (LocalPort follows).
    int ListenLocally();
    std::unique_ptr<Impl> impl_;
};

}  // namespace velmora
