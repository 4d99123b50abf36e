#include "SimTestSupport.h"

#include <gtest/gtest.h>

#include "RtsCfg.h"
#include "RtsClt.h"
#include "SysSock.h"

#include <ctlproto/ByteIo.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include <arpa/inet.h>
#include <csignal>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace simtest {

using Clock = std::chrono::steady_clock;

TempDir::TempDir()
{
    const char* base = std::getenv("TMPDIR");
    std::string pattern = std::string(base && *base ? base : "/tmp") + "/softplc_XXXXXX";
    std::vector<char> buf(pattern.begin(), pattern.end());
    buf.push_back('\0');
    if (mkdtemp(buf.data()))
        m_path = buf.data();
}

TempDir::~TempDir()
{
    if (!m_path.empty()) {
        std::error_code ec;
        fs::remove_all(m_path, ec);
    }
}

uint16_t freePort()
{
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = 0;
    socklen_t len = sizeof a;
    uint16_t port = 0;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 &&
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len) == 0)
        port = ntohs(a.sin_port);
    ::close(fd);
    return port;
}

ReadySocketPair::ReadySocketPair()
{
    quiet = SysSockCreate(2, 2, 0);
    busy = SysSockCreate(2, 2, 0);
    SysSockAddr at{2, SysSockHtons(freePort()), SysSockInetAddr("127.0.0.1"), {}};
    sent = quiet >= 0 && busy >= 0 && SysSockBind(busy, &at) == 1 && SysSockSendTo(quiet, "x", 1, 0, &at) == 1;
}

ReadySocketPair::~ReadySocketPair()
{
    if (quiet >= 0)
        SysSockClose(quiet);
    if (busy >= 0)
        SysSockClose(busy);
}

bool ReadySocketPair::ok() const
{
    return sent;
}

void writeFile(const std::string& path, const std::string& content)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << content;
}

std::string readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

bool fileExists(const std::string& path)
{
    std::error_code ec;
    return fs::exists(path, ec);
}

void putU16(Bytes& b, uint16_t v)
{
    uint8_t raw[2];
    ctlproto::putU16(raw, v);
    b.insert(b.end(), raw, raw + 2);
}

void putU32(Bytes& b, uint32_t v)
{
    uint8_t raw[4];
    ctlproto::putU32(raw, v);
    b.insert(b.end(), raw, raw + 4);
}

// A field outside the bytes reads as all ones, which no test expects.
uint16_t getU16(const Bytes& b, size_t at)
{
    return at + 2 <= b.size() ? ctlproto::getU16(b.data() + at) : 0xFFFF;
}

uint32_t getU32(const Bytes& b, size_t at)
{
    return at + 4 <= b.size() ? ctlproto::getU32(b.data() + at) : 0xFFFFFFFFu;
}

Bytes request(uint16_t service, const Bytes& args)
{
    Bytes b;
    putU16(b, service);
    b.insert(b.end(), args.begin(), args.end());
    return b;
}

Bytes loginRequest(uint32_t type, uint32_t mode, const std::string* password)
{
    Bytes b;
    putU32(b, 2);
    putU32(b, type);
    putU32(b, mode);
    uint32_t n = password ? static_cast<uint32_t>(password->size()) : 0;
    putU32(b, n);
    if (password) {
        b.insert(b.end(), password->begin(), password->end());
        b.push_back(0);
    }
    return b;
}

namespace {

uint64_t powMod(uint64_t base, uint64_t exp, uint64_t mod)
{
    uint64_t result = 1 % mod;
    base %= mod;
    while (exp) {
        if (exp & 1)
            result = static_cast<uint64_t>((static_cast<unsigned __int128>(result) * base) % mod);
        base = static_cast<uint64_t>((static_cast<unsigned __int128>(base) * base) % mod);
        exp >>= 1;
    }
    return result;
}

} // namespace

std::string encryptLockCode(const std::string& code, const std::string& publicKey)
{
    std::istringstream in(publicKey);
    uint64_t e = 0, n = 0;
    in >> e >> n;
    std::string out;
    for (unsigned char ch : code) {
        std::string digits = std::to_string(powMod(ch, e, n));
        char count[3];
        std::snprintf(count, sizeof count, "%02zu", digits.size());
        out += '+';
        out += count;
        out.append(digits.rbegin(), digits.rend());
    }
    return out;
}

Bytes lockRequest(uint16_t service, const std::string& cipher)
{
    Bytes b;
    putU16(b, service);
    putU32(b, static_cast<uint32_t>(cipher.size()));
    b.insert(b.end(), cipher.begin(), cipher.end());
    b.push_back(0);
    return b;
}

std::string passwordSetting(const std::string& password)
{
    uint8_t record[CLT_PWD_RECORD_SIZE];
    CltMakePasswordRecord(password, record);
    std::vector<uint8_t> scrambled = CfgScramble(record, sizeof record);
    return CfgWriteHex(scrambled.data(), static_cast<uint32_t>(scrambled.size()));
}

std::string legacyPasswordSetting(const std::string& password)
{
    std::vector<uint8_t> scrambled =
        CfgScramble(reinterpret_cast<const uint8_t*>(password.data()), static_cast<uint32_t>(password.size()));
    return CfgWriteHex(scrambled.data(), static_cast<uint32_t>(scrambled.size()));
}

// ---------------------------------------------------------------------------

SimProcess::SimProcess(bool withFlashRoot)
{
    fs::create_directories(m_dir.path() + "/simrun");
    if (withFlashRoot)
        fs::create_directories(flashRoot());
    fs::copy_file(SOFTPLCHOST_PATH, m_dir.path() + "/SoftPlcHost", fs::copy_options::overwrite_existing);
    fs::permissions(m_dir.path() + "/SoftPlcHost", fs::perms::owner_all, fs::perm_options::add);
}

SimProcess::~SimProcess()
{
    stop();
    // A sanitizer report of the simulator process fails the test that ran it.
    std::string text = fileExists(m_dir.path() + "/console.log") ? log() : std::string();
    for (const char* report : {"ERROR: AddressSanitizer", "ERROR: LeakSanitizer", "runtime error:"}) {
        size_t at = text.find(report);
        if (at != std::string::npos)
            ADD_FAILURE() << "SoftPlcHost: " << text.substr(at, 2000);
    }
}

void SimProcess::writeConfig(const std::string& text)
{
    writeFile(flashRoot() + "/QervRTS.cfg", text);
}

bool SimProcess::start(uint16_t port)
{
    m_port = port ? port : freePort();
    if (!startWithArgs({std::to_string(m_port)}))
        return false;
    return waitForLog("->TCP/IP SERVER started");
}

bool SimProcess::startWithArgs(const std::vector<std::string>& args)
{
    std::string program = m_dir.path() + "/SoftPlcHost";
    std::string logPath = m_dir.path() + "/console.log";
    ::unlink(logPath.c_str()); // no line of an earlier run may count
    pid_t pid = ::fork();
    if (pid < 0)
        return false;
    if (pid == 0) {
        ::setpgid(0, 0);
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (::chdir(m_dir.path().c_str()) != 0)
            _exit(127);
        int fd = ::open(logPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        ::dup2(fd, 1);
        ::dup2(fd, 2);
        std::vector<char*> argv;
        argv.push_back(const_cast<char*>(program.c_str()));
        for (const std::string& a : args)
            argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        ::execv(program.c_str(), argv.data());
        _exit(127);
    }
    ::setpgid(pid, pid);
    m_pid = pid;
    return true;
}

std::string SimProcess::log() const
{
    return readFile(m_dir.path() + "/console.log");
}

bool SimProcess::waitForLog(const std::string& text, int timeoutMs) const
{
    auto end = Clock::now() + std::chrono::milliseconds(timeoutMs);
    while (Clock::now() < end) {
        if (log().find(text) != std::string::npos)
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return log().find(text) != std::string::npos;
}

size_t SimProcess::countInLog(const std::string& text) const
{
    std::string all = log();
    size_t n = 0;
    for (size_t at = all.find(text); at != std::string::npos; at = all.find(text, at + text.size()))
        ++n;
    return n;
}

int SimProcess::waitExit(int timeoutMs)
{
    if (m_pid <= 0)
        return -1;
    auto end = Clock::now() + std::chrono::milliseconds(timeoutMs);
    while (Clock::now() < end) {
        int status = 0;
        pid_t r = ::waitpid(m_pid, &status, WNOHANG);
        if (r == m_pid) {
            m_pid = -1;
            return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return -1;
}

void SimProcess::stop()
{
    if (m_pid > 0) {
        ::kill(-m_pid, SIGKILL);
        ::kill(m_pid, SIGKILL);
        int status;
        ::waitpid(m_pid, &status, 0);
        m_pid = -1;
    }
}

// ---------------------------------------------------------------------------

SimClient::~SimClient()
{
    close();
}

bool SimClient::connect(uint16_t port, int retryMs)
{
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(port);
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // The server reports its start before it listens, so on a busy machine the
    // first attempts may be refused for a moment.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(retryMs);
    for (;;) {
        close();
        m_fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (::connect(m_fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0)
            break;
        const bool refused = errno == ECONNREFUSED;
        close();
        if (!refused || std::chrono::steady_clock::now() >= deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    int on = 1;
    ::setsockopt(m_fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    return true;
}

void SimClient::close()
{
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
}

void SimClient::shutdownWrite()
{
    if (m_fd >= 0)
        ::shutdown(m_fd, SHUT_WR);
}

bool SimClient::sendRaw(const void* data, size_t size)
{
    const uint8_t* p = static_cast<const uint8_t*>(data);
    while (size > 0) {
        ssize_t n = ::send(m_fd, p, size, MSG_NOSIGNAL);
        if (n <= 0)
            return false;
        p += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

bool SimClient::sendBlock(uint16_t blockNo, uint32_t flags, const Bytes& payload)
{
    Bytes frame;
    putU16(frame, 0xBBBB);
    putU16(frame, blockNo);
    putU32(frame, static_cast<uint32_t>(payload.size()));
    putU32(frame, flags);
    frame.insert(frame.end(), payload.begin(), payload.end());
    return sendRaw(frame.data(), frame.size());
}

bool SimClient::readExact(uint8_t* out, size_t size, int timeoutMs)
{
    auto end = Clock::now() + std::chrono::milliseconds(timeoutMs);
    size_t got = 0;
    while (got < size) {
        int left = static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now()).count());
        if (left <= 0)
            return false;
        pollfd p{m_fd, POLLIN, 0};
        if (::poll(&p, 1, left) <= 0)
            return false;
        ssize_t n = ::recv(m_fd, out + got, size - got, 0);
        if (n <= 0)
            return false;
        got += static_cast<size_t>(n);
    }
    return true;
}

std::optional<Bytes> SimClient::readReply(int timeoutMs)
{
    uint8_t head[12];
    if (!readExact(head, sizeof head, timeoutMs))
        return std::nullopt;
    Bytes h(head, head + 12);
    if (getU16(h, 0) != 0x5555 || getU16(h, 2) != 1 || getU32(h, 8) != 1)
        return std::nullopt;
    Bytes payload(getU32(h, 4));
    if (!payload.empty() && !readExact(payload.data(), payload.size(), timeoutMs))
        return std::nullopt;
    return payload;
}

std::optional<Bytes> SimClient::call(const Bytes& payload, int timeoutMs)
{
    if (!sendBlock(1, 1, payload))
        return std::nullopt;
    return readReply(timeoutMs);
}

bool SimClient::closedByPeer(int timeoutMs)
{
    auto end = Clock::now() + std::chrono::milliseconds(timeoutMs);
    uint8_t buf[256];
    while (Clock::now() < end) {
        pollfd p{m_fd, POLLIN, 0};
        if (::poll(&p, 1, 50) > 0) {
            ssize_t n = ::recv(m_fd, buf, sizeof buf, 0);
            if (n == 0 || (n < 0 && errno == ECONNRESET))
                return true;
        }
    }
    return false;
}

std::pair<int, int> SimClient::login(uint32_t type, uint32_t mode, const std::string* password)
{
    std::optional<Bytes> reply = call(loginRequest(type, mode, password));
    if (!reply || reply->size() < 4)
        return {-1, -1};
    return {getU16(*reply, 0), getU16(*reply, 2)};
}

} // namespace simtest
