// Helpers of the simulator tests: temporary folders, free ports, the started
// SoftPlcHost process and a small client of the block protocol.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <sys/types.h>

namespace simtest {

using Bytes = std::vector<uint8_t>;

// A fresh folder below $TMPDIR (or /tmp), removed with everything in it.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::string& path() const { return m_path; }

private:
    std::string m_path;
};

uint16_t freePort();

// Two UDP sockets of the OS layer's pool on 127.0.0.1: a datagram waits on
// `busy`, none on `quiet`. Both are closed with the pair.
struct ReadySocketPair {
    ReadySocketPair();
    ~ReadySocketPair();
    ReadySocketPair(const ReadySocketPair&) = delete;
    ReadySocketPair& operator=(const ReadySocketPair&) = delete;
    bool ok() const;
    int32_t quiet = -1, busy = -1;
    bool sent = false;
};
void writeFile(const std::string& path, const std::string& content);
std::string readFile(const std::string& path);
bool fileExists(const std::string& path);

// Little-endian payload building and reading.
void putU16(Bytes& b, uint16_t v);
void putU32(Bytes& b, uint32_t v);
uint16_t getU16(const Bytes& b, size_t at);
uint32_t getU32(const Bytes& b, size_t at);
Bytes request(uint16_t service, const Bytes& args = {});
Bytes loginRequest(uint32_t type, uint32_t mode, const std::string* password = nullptr);

// Encrypts a lock code with a public key text "e n" as the clients do:
// per character "+", two digits of length, the digits of c^e mod n least
// significant first.
std::string encryptLockCode(const std::string& code, const std::string& publicKey);
// The service payload of a lock (0x0805) or unlock (0x0806) request.
Bytes lockRequest(uint16_t service, const std::string& cipher);

// A "PWD" line value holding the salted digest of the password.
std::string passwordSetting(const std::string& password);
// The same in the old form: the password itself, scrambled.
std::string legacyPasswordSetting(const std::string& password);

// SoftPlcHost copied into a folder of its own (with simrun/ffx0 unless told
// otherwise) and started there; killed with its process group at the end.
class SimProcess {
public:
    explicit SimProcess(bool withFlashRoot = true);
    ~SimProcess();
    SimProcess(const SimProcess&) = delete;
    SimProcess& operator=(const SimProcess&) = delete;

    const std::string& dir() const { return m_dir.path(); }
    std::string flashRoot() const { return m_dir.path() + "/simrun/ffx0"; }
    // Writes the runtime configuration file (simrun/ffx0/QervRTS.cfg).
    void writeConfig(const std::string& text);

    // Starts with the port as argument (a free one when 0) and waits for the
    // TCP server's start line.
    bool start(uint16_t port = 0);
    bool startWithArgs(const std::vector<std::string>& args);
    uint16_t port() const { return m_port; }
    pid_t pid() const { return m_pid; }
    std::string log() const;
    bool waitForLog(const std::string& text, int timeoutMs = 10000) const;
    size_t countInLog(const std::string& text) const;
    // Waits for the process to end by itself; its exit status or -1.
    int waitExit(int timeoutMs);
    void stop();

private:
    TempDir m_dir;
    pid_t m_pid = -1;
    uint16_t m_port = 0;
};

// A TCP client of the service protocol.
class SimClient {
public:
    SimClient() = default;
    ~SimClient();
    SimClient(const SimClient&) = delete;
    SimClient& operator=(const SimClient&) = delete;

    // Retries a refused connection for up to retryMs (the server reports its
    // start a moment before it listens).
    bool connect(uint16_t port, int retryMs = 5000);
    void close();
    void shutdownWrite();
    bool sendRaw(const void* data, size_t size);
    bool sendBlock(uint16_t blockNo, uint32_t flags, const Bytes& payload);
    bool readExact(uint8_t* out, size_t size, int timeoutMs = 5000);
    // A complete reply (header checked: 0x5555, 1, length, 1), or none.
    std::optional<Bytes> readReply(int timeoutMs = 5000);
    std::optional<Bytes> call(const Bytes& payload, int timeoutMs = 5000);
    // True when the server closed the connection within the time.
    bool closedByPeer(int timeoutMs = 5000);
    // Logs in and returns the result and access level (-1 when no reply).
    std::pair<int, int> login(uint32_t type, uint32_t mode, const std::string* password = nullptr);

private:
    int m_fd = -1;
};

} // namespace simtest
