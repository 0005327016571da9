/*
 * Opens an SSH session with password login, checks the server's host key against a known_hosts
 * file, and forwards a loopback TCP port through it to DestPort on Host. Connect builds an Impl
 * holding the session, binds the listening socket and starts the Pump thread. From then on only
 * that thread calls libssh: it accepts local clients, opens a forward channel for each and copies
 * bytes both ways. An unknown host key is shown to ConfirmUnknownKey with its MD5 fingerprint and
 * key length, and is stored once accepted.
 */
#include "mysql/connect/USSHConnection.h"

#include <arpa/inet.h>
#include <libssh/libssh.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <list>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <vector>

#include "log/ULog.h"
#include "text/UFileUtil.h"

namespace velmora {

namespace {

// Disconnects before freeing, so resetting the session pointer also ends the link.
struct SessionFree {
    void operator()(ssh_session s) const {
        ssh_disconnect(s);
        ssh_free(s);
    }
};
struct KeyFree {
    void operator()(ssh_key k) const { ssh_key_free(k); }
};

// Maps one character of the base64 alphabet to its 6-bit value; anything else, including the '='
// padding, gives -1.
int Base64Value(char c) {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '+') return 62;
    if (c == '/') return 63;
    return -1;
}

// Adds 6 bits per character and emits a byte whenever 8 are available. bits starts at -8, so the
// first byte comes out after the second character. Decoding stops at the first character outside
// the alphabet, so padding ends it.
std::string Base64Decode(const std::string& text) {
    std::string out;
    int value = 0, bits = -8;
    for (char c : text) {
        int d = Base64Value(c);
        if (d < 0) break;
        value = (value << 6) + d;
        bits += 6;
        if (bits >= 0) {
            out += static_cast<char>((value >> bits) & 0xFF);
            bits -= 8;
        }
    }
    return out;
}

// Length in bits of the server's key: fixed for the curve types, the modulus
// length for RSA (read from the key's public blob).
int KeyBits(ssh_key key) {
    switch (ssh_key_type(key)) {
        case SSH_KEYTYPE_ED25519:
            return 256;
        case SSH_KEYTYPE_ECDSA_P256:
            return 256;
        case SSH_KEYTYPE_ECDSA_P384:
            return 384;
        case SSH_KEYTYPE_ECDSA_P521:
            return 521;
        default:
            break;
    }
    // For other key types, the public key is exported as base64 and decoded into its wire blob of
    // length-prefixed fields.
    char* b64 = nullptr;
    if (ssh_pki_export_pubkey_base64(key, &b64) != SSH_OK) return 0;
    std::string blob = Base64Decode(b64);
    ssh_string_free_char(b64);
    // string type, mpint e, mpint n
    std::size_t pos = 0;
    // Reads one field: a 4-byte big-endian length, then that many bytes. A length running past the
    // blob fails.
    auto next = [&](std::string& field) {
        if (pos + 4 > blob.size()) return false;
        std::uint32_t len = (std::uint8_t(blob[pos]) << 24) | (std::uint8_t(blob[pos + 1]) << 16) |
                            (std::uint8_t(blob[pos + 2]) << 8) | std::uint8_t(blob[pos + 3]);
        pos += 4;
        if (pos + len > blob.size()) return false;
        field = blob.substr(pos, len);
        pos += len;
        return true;
    };
    std::string type, e, n;
    if (!next(type) || !next(e) || !next(n)) return 0;
    // The modulus is a signed mpint, so a value whose top bit is set carries a leading zero byte;
    // those bytes are skipped before counting.
    std::size_t i = 0;
    while (i < n.size() && n[i] == '\0') ++i;
    if (i == n.size()) return 0;
    int bits = static_cast<int>((n.size() - i) * 8);
    // Subtracts the zero bits above the first set bit. For example, n of 257 bytes starting 0x00
    // 0x80 gives (257-1)*8 = 2048 bits.
    for (unsigned char top = static_cast<unsigned char>(n[i]); !(top & 0x80); top <<= 1) --bits;
    return bits;
}

bool PortFree(int port) {
    if (IsPortListening(port)) return false;
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0) return false;
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(static_cast<std::uint16_t>(port));
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bool ok = ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
    ::close(fd);
    return ok;
}

// Loops because send may write only part of the data. MSG_NOSIGNAL turns a closed peer into an
// error return instead of SIGPIPE, and any return of 0 or less gives false.
bool SendAll(int fd, const char* data, std::size_t size) {
    while (size > 0) {
        ssize_t n = ::send(fd, data, size, MSG_NOSIGNAL);
        if (n <= 0) return false;
        data += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

}  // namespace

// stop is atomic because Close sets it from another thread while Pump reads it.
struct TSSHConnection::Impl {
    std::unique_ptr<ssh_session_struct, SessionFree> session;
    int listenFd = -1;
    std::thread pump;
    std::atomic<bool> stop{false};

    struct Client {
        int fd;
        ssh_channel channel;
    };

    ~Impl() { Close(); }

    // The thread is joined before the socket and session are released, since Pump uses both until
    // it sees stop. A second call finds the thread already joined and listenFd at -1.
    void Close() {
        stop = true;
        if (pump.joinable()) pump.join();
        if (listenFd >= 0) ::close(listenFd);
        listenFd = -1;
        session.reset();
    }

    // Runs on its own thread after Connect: only this thread uses the
    // session from then on, so libssh is never called from two threads.
    void Pump(std::string destHost, int destPort) {
        std::list<Client> clients;
        std::vector<char> buffer(64 * 1024);
        // Sends EOF and closes the channel before freeing it, then closes the local socket.
        auto drop = [](Client& c) {
            ssh_channel_send_eof(c.channel);
            ssh_channel_close(c.channel);
            ssh_channel_free(c.channel);
            ::close(c.fd);
        };
        while (!stop) {
            std::vector<pollfd> fds;
            fds.push_back({listenFd, POLLIN, 0});
            fds.push_back({ssh_get_fd(session.get()), POLLIN, 0});
            for (auto& c : clients) fds.push_back({c.fd, POLLIN, 0});
            ::poll(fds.data(), fds.size(), 20);
            if (fds[0].revents & POLLIN) {
                // Each accepted connection gets its own forward channel. If that fails, the local
                // socket is closed at once.
                int fd = ::accept(listenFd, nullptr, nullptr);
                if (fd >= 0) {
                    ssh_channel channel = ssh_channel_new(session.get());
                    if (channel && ssh_channel_open_forward(channel, destHost.c_str(), destPort,
                                                            "127.0.0.1", 0) == SSH_OK) {
                        clients.push_back({fd, channel});
                    } else {
                        TLog::Global().Debug(std::string("SSH forward failed: ") +
                                             ssh_get_error(session.get()));
                        if (channel) ssh_channel_free(channel);
                        ::close(fd);
                    }
                }
            }
            // pollfd entries from index 2 follow clients in list order, so index advances in step
            // with the iterator. A client accepted in this round has no entry yet and is only
            // checked for channel data.
            std::size_t index = 2;
            for (auto it = clients.begin(); it != clients.end(); ++index) {
                bool closed = false;
                if (index < fds.size() && (fds[index].revents & (POLLIN | POLLHUP | POLLERR))) {
                    // One recv of up to 64 KiB per round goes to the channel. A zero return
                    // (client closed) or a channel write error ends the client.
                    ssize_t n = ::recv(it->fd, buffer.data(), buffer.size(), 0);
                    if (n <= 0 || ssh_channel_write(it->channel, buffer.data(),
                                                    static_cast<std::uint32_t>(n)) == SSH_ERROR)
                        closed = true;
                }
                // Drains what is waiting on the channel into the local socket until a read returns
                // 0 or an error.
                while (!closed) {
                    int n = ssh_channel_read_nonblocking(
                        it->channel, buffer.data(), static_cast<std::uint32_t>(buffer.size()), 0);
                    if (n == SSH_ERROR) closed = true;
                    if (n <= 0) break;
                    if (!SendAll(it->fd, buffer.data(), static_cast<std::size_t>(n))) closed = true;
                }
                // A channel the remote side ended is dropped only after the loop above has
                // forwarded its remaining data.
                if (!closed &&
                    (ssh_channel_is_eof(it->channel) || ssh_channel_is_closed(it->channel)))
                    closed = true;
                if (closed) {
                    drop(*it);
                    it = clients.erase(it);
                } else {
                    ++it;
                }
            }
        }
        // On stop, every remaining client is closed.
        for (auto& c : clients) drop(c);
    }
};

TSSHConnection::TSSHConnection() = default;

TSSHConnection::~TSSHConnection() {
    Disconnect();
}

// impl_ is set only after every step of Connect succeeded, so a failed Connect leaves this false.
bool TSSHConnection::IsOpen() const {
    return impl_ && impl_->session && impl_->listenFd >= 0;
}

std::string TSSHConnection::UnknownKeyQuestion(const std::string& fingerprint, int bits) {
    return "The authenticity of server can not be verified.\r\nFingerprint for the key received "
           "from server: " +
           fingerprint + ".\r\n" + "Key length: " + std::to_string(bits) + " bits.\r\n" +
           "Are you sure you want to continue connecting?";
}

// Any earlier tunnel is closed first. The new Impl stays local until every step has succeeded; on
// a throw it is destroyed with its session, and impl_ stays empty.
void TSSHConnection::Connect() {
    Disconnect();
    auto impl = std::make_unique<Impl>();
    impl->session.reset(ssh_new());
    ssh_session s = impl->session.get();
    if (!s) throw std::runtime_error("Can not create SSH session");
    // Without KnownHostsFile, the store is known_hosts in the application data folder.
    std::string knownHosts =
        KnownHostsFile.empty() ? AppDataFolder("Velmora") + "known_hosts" : KnownHostsFile;
    long timeout = 15;
    ssh_options_set(s, SSH_OPTIONS_HOST, Host.c_str());
    ssh_options_set(s, SSH_OPTIONS_PORT, &Port);
    ssh_options_set(s, SSH_OPTIONS_USER, UserName.c_str());
    ssh_options_set(s, SSH_OPTIONS_KNOWNHOSTS, knownHosts.c_str());
    // Only our own store decides: the system-wide one is not consulted.
    ssh_options_set(s, SSH_OPTIONS_GLOBAL_KNOWNHOSTS, "/dev/null");
    ssh_options_set(s, SSH_OPTIONS_TIMEOUT, &timeout);
    if (ssh_connect(s) != SSH_OK)
        throw std::runtime_error(std::string("SSH connect to ") + Host + ":" +
                                 std::to_string(Port) + " failed: " + ssh_get_error(s));

    // The host key is checked before the password is sent, so the password goes only to a server
    // that passed the check.
    CheckHostKey(s, knownHosts);

    if (ssh_userauth_password(s, nullptr, Password.c_str()) != SSH_AUTH_SUCCESS)
        throw std::runtime_error("SSH authentication of " + UserName + "@" + Host +
                                 " failed: " + ssh_get_error(s));

    impl->listenFd = ListenLocally();
    // The thread gets copies of Host and DestPort, so later changes to those members leave a
    // running tunnel alone.
    impl->pump = std::thread(&Impl::Pump, impl.get(), Host, DestPort);
    impl_ = std::move(impl);
}

// A stored key that differs, or a key of another type stored for the host, refuses the connection.
// A host not in the store is put to ConfirmUnknownKey and, on yes, added to the store. With no
// ConfirmUnknownKey set, an unknown key is refused.
void TSSHConnection::CheckHostKey(ssh_session_struct* s, const std::string& knownHosts) {
    switch (ssh_session_is_known_server(s)) {
        case SSH_KNOWN_HOSTS_OK:
            break;
        case SSH_KNOWN_HOSTS_CHANGED:
        case SSH_KNOWN_HOSTS_OTHER:
            throw std::runtime_error("The host key of " + Host +
                                     " differs from the one stored in " + knownHosts +
                                     "; the connection is refused.");
        case SSH_KNOWN_HOSTS_NOT_FOUND:
        case SSH_KNOWN_HOSTS_UNKNOWN: {
            ssh_key raw = nullptr;
            if (ssh_get_server_publickey(s, &raw) != SSH_OK)
                throw std::runtime_error(std::string("SSH server key: ") + ssh_get_error(s));
            std::unique_ptr<ssh_key_struct, KeyFree> key(raw);
            unsigned char* hash = nullptr;
            std::size_t hashLength = 0;
            if (ssh_get_publickey_hash(key.get(), SSH_PUBLICKEY_HASH_MD5, &hash, &hashLength) != 0)
                throw std::runtime_error("SSH server key: no fingerprint");
            char* hex = ssh_get_hexa(hash, hashLength);
            std::string fingerprint = hex ? hex : "";
            ssh_string_free_char(hex);
            ssh_clean_pubkey_hash(&hash);
            std::string question = UnknownKeyQuestion(fingerprint, KeyBits(key.get()));
            if (!ConfirmUnknownKey) {
                throw std::runtime_error("The host key of " + Host + " (fingerprint " +
                                         fingerprint +
                                         ") is not known and nobody can confirm it here; add it "
                                         "to " +
                                         knownHosts + " first (connect once from the window).");
            }
            if (!ConfirmUnknownKey(question))
                throw std::runtime_error("The host key of " + Host + " was refused.");
            if (ssh_session_update_known_hosts(s) != SSH_OK)
                throw std::runtime_error(std::string("Can not store the host key: ") +
                                         ssh_get_error(s));
            break;
        }
        default:
            throw std::runtime_error(std::string("SSH host key check failed: ") + ssh_get_error(s));
    }
}

// Checks ports upward from LocalPort and leaves the first free one in LocalPort, where callers
// read the chosen port. It throws once kPortTries checks have failed.
int TSSHConnection::ListenLocally() {
    int tries = 0;
    while (!PortFree(LocalPort)) {
        if (++tries >= kPortTries)
            throw std::runtime_error("Can not use SSH tunneling: bing listen port error.");
        ++LocalPort;
    }
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(static_cast<std::uint16_t>(LocalPort));
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    int yes = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
        ::listen(fd, 16) != 0) {
        if (fd >= 0) ::close(fd);
        throw std::runtime_error("Can not use SSH tunneling: bing listen port error.");
    }
    return fd;
}

void TSSHConnection::Disconnect() {
    // Close joins the pump thread before impl_ is released.
    if (impl_) impl_->Close();
    impl_.reset();
}

}  // namespace velmora
